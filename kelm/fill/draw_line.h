// One-pixel straight lines between double-precision end points: DrawLine, a hard line of one
// colour and opacity, and DrawLineAA, a line whose weight is split between the two rows (or
// columns) it straddles, with the opacity running from one end to the other. Both clip the
// segment along its major axis, step one pixel at a time and write through the image's
// destination-alpha setter, which ignores pixels outside the image.
//
// The same code serves every image type with `PixelSetDA(x, y, colour, opacity)`; the types the
// program uses are instantiated once in draw_line.cpp:
//   DrawLine:   CImage32, CImageViewWin32, CImageTile<CImage1>, CImageTile<CImage32>
//   DrawLineAA: CImage32, CImageViewWin32, CImageTile<CImage8>, CImageTile<CImage32>
//
// Both return false, drawing nothing, when both ends lie beyond the same side of the image (or a
// coordinate is not a finite number), and true otherwise, also when no pixel landed inside.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "kelm/base/rect.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

namespace line_detail {

// Truncation toward zero of a coordinate that may lie far outside the image. Clamped well past
// any image side, so the 16.16 products of DrawLineAA stay inside 64 bits.
inline int64_t Trunc(double v) {
  constexpr double kLimit = 35184372088832.0;  // 2^45
  return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

// Clips the segment to the image; false when nothing is to be drawn.
template <class T>
bool Clip(const T* image, double& x0, double& y0, double& x1, double& y1, bool* swapped,
          bool* xMajor) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    return false;
  }
  const NRECT rect(0, 0, image->Width(), image->Height());
  if (!ClipLine(x0, y0, x1, y1, &rect, swapped, xMajor)) return false;
  // Ends near the limits of double can turn into NaN while being cut to the image.
  return !std::isnan(x0) && !std::isnan(y0) && !std::isnan(x1) && !std::isnan(y1);
}

// PixelSetDA at (major, minor) of the line's axes; positions beyond int are outside anyway.
template <class T, class P>
inline void Plot(T* image, bool xMajor, int64_t major, int64_t minor, P c, unsigned char o) {
  constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (major < lo || major > hi || minor < lo || minor > hi) return;
  if (xMajor) {
    image->PixelSetDA(int(major), int(minor), c, o);
  } else {
    image->PixelSetDA(int(minor), int(major), c, o);
  }
}

}  // namespace line_detail

// The first pixel sits at the rounded first end while the count comes from the truncated ends,
// so a segment from x 2.7 to 5.2 writes columns 3 to 6. Rounding adds 0.5 and truncates toward
// zero (a minor coordinate of -0.7 lands in row 0).
template <class T>
bool DrawLine(T* image, double x0, double y0, double x1, double y1, TSamplePixel<T> c,
              unsigned char o) {
  using line_detail::Trunc;
  bool swapped = false, xMajor = true;
  if (image == nullptr || !line_detail::Clip(image, x0, y0, x1, y1, &swapped, &xMajor)) {
    return false;
  }
  // (a0, b0) .. (a1, b1): major and minor coordinates of the ordered, clipped ends.
  const double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
  const double b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
  const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
  const int64_t count = Trunc(a1) - Trunc(a0) + 1;
  int64_t major = Trunc(a0 + 0.5);
  double minor = b0;
  for (int64_t i = 0; i < count; ++i) {
    line_detail::Plot(image, xMajor, major, Trunc(minor + 0.5), c, o);
    minor += slope;
    ++major;
  }
  return true;
}

// The sub-pixel parts of the ends are dropped, so the split between the two rows comes from the
// slope alone: the line starts wholly in the first end's row. Each end keeps its own opacity when
// the ends are reordered; the ramp runs between the clipped ends in 16.16 steps.
template <class T>
bool DrawLineAA(T* image, double x0, double y0, unsigned char o0, double x1, double y1,
                unsigned char o1, TSamplePixel<T> c) {
  using line_detail::Trunc;
  bool swapped = false, xMajor = true;
  if (image == nullptr || !line_detail::Clip(image, x0, y0, x1, y1, &swapped, &xMajor)) {
    return false;
  }
  if (swapped) std::swap(o0, o1);
  const int64_t i0 = Trunc(xMajor ? x0 : y0), i1 = Trunc(xMajor ? x1 : y1);
  const int64_t j0 = Trunc(xMajor ? y0 : x0), j1 = Trunc(xMajor ? y1 : x1);
  const int64_t d = i1 - i0;
  // 64-bit 16.16: rows beyond 32767 and steep spans would overflow 32 bits.
  const int64_t step = d == 0 ? 0 : (j1 - j0) * 65536 / d;
  const int64_t opacityStep = d == 0 ? 0 : (int64_t{o1} - o0) * 65536 / d;
  int64_t pos = j0 * 65536;
  int64_t opacity = int64_t{o0} * 65536;
  for (int64_t major = i0; major <= i1; ++major) {
    const uint32_t f = uint32_t(pos >> 8) & 255;
    const int64_t row = pos >> 16;
    const uint32_t a = uint32_t(opacity >> 16);
    // Both pixels are written, also at opacity 0.
    line_detail::Plot(image, xMajor, major, row, c, uint8_t(Div255((255 - f) * a)));
    line_detail::Plot(image, xMajor, major, row + 1, c, uint8_t(Div255(f * a)));
    pos += step;
    opacity += opacityStep;
  }
  return true;
}

// Instantiated in draw_line.cpp.
#define KELM_DRAW_LINE_EXTERN(T)                                                        \
  extern template bool DrawLine<T>(T*, double, double, double, double, TSamplePixel<T>, \
                                   unsigned char);
#define KELM_DRAW_LINE_AA_EXTERN(T)                                                     \
  extern template bool DrawLineAA<T>(T*, double, double, unsigned char, double, double, \
                                     unsigned char, TSamplePixel<T>);
KELM_DRAW_LINE_EXTERN(CImage32)
KELM_DRAW_LINE_EXTERN(CImageViewWin32)
KELM_DRAW_LINE_EXTERN(CImageTile<CImage1>)
KELM_DRAW_LINE_EXTERN(CImageTile<CImage32>)
KELM_DRAW_LINE_AA_EXTERN(CImage32)
KELM_DRAW_LINE_AA_EXTERN(CImageViewWin32)
KELM_DRAW_LINE_AA_EXTERN(CImageTile<CImage8>)
KELM_DRAW_LINE_AA_EXTERN(CImageTile<CImage32>)
#undef KELM_DRAW_LINE_EXTERN
#undef KELM_DRAW_LINE_AA_EXTERN

}  // namespace kelm
