// Pixel-by-pixel circle fills of plain images, the 32-bit tiled image, the screen surface and a
// tile's window onto a larger image, and the hard span fills of 1- and 16-bit tiled images.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon_window.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {

using circle_detail::CircleBox;
using circle_detail::R16;
using circle_detail::FloorFix;
using circle_detail::R8;
using circle_detail::TruncFix;

namespace {

// The circle at 1/32 pixel for the corner test and at 1/N pixel for sub-sampling.
struct CircleFix {
  int64_t x32, y32;
  uint64_t rr32;
  int N, stepX, stepY;
  int64_t xN, yN;
  uint64_t rrN;
  bool quick;  // r > 3: corner test first

  template <class P>
  CircleFix(const CCircleInfo<P>* info, const CCirclePos& pos) {
    const int64_t r32 = TruncFix(pos.r * 32.0);
    x32 = FloorFix(pos.x * 32.0);
    y32 = FloorFix(pos.y * 32.0);
    rr32 = uint64_t(r32 * r32);
    N = circle_detail::SampleGrid(info->sample);
    stepX = circle_detail::AtLeast1(info->sampleStepX);
    stepY = circle_detail::AtLeast1(info->sampleStepY);
    const int64_t rN = TruncFix(pos.r * N);
    rrN = uint64_t(rN * rN);
    xN = FloorFix(pos.x * N);
    yN = FloorFix(pos.y * N);
    quick = pos.r > 3.0;
  }

  // -1: all four corners inside; 0: skip; otherwise the coverage 0..255 (aa applied).
  int Coverage(int i, int j, bool aa) const {
    if (quick) {
      const int64_t dx = int64_t{i} * 32 - x32, dy = int64_t{j} * 32 - y32;
      const uint64_t ax = uint64_t(dx * dx), bx = uint64_t((dx + 32) * (dx + 32));
      const uint64_t ay = uint64_t(dy * dy), by = uint64_t((dy + 32) * (dy + 32));
      const int k = int(ax + ay < rr32) + int(bx + ay < rr32) + int(ax + by < rr32) +
                    int(bx + by < rr32);
      if (k == 4) return -1;
      if (k == 0) return 0;
    }
    int inside, count;
    circle_detail::CountSubSamples(int64_t{N} * i - xN, int64_t{N} * j - yN, N, stepX, stepY, rrN,
                                   inside, count);
    int u = inside * 255 / count;
    if (!aa) {
      if (u < 128) return 0;
      u = 255;
    }
    // Coverage 0 still reaches the setter (with opacity 0) when anti-aliased.
    return aa && u == 0 ? 256 : u;
  }
};

// Every destination writes the whole box, except a window onto a larger image: the circle is set
// up on the whole image, and only the window's own part of the box is walked.
template <class I>
void KeepWritten(const I&, TClipFillInfo*) {}

void KeepWritten(const CImageWindow32& window, TClipFillInfo* box) {
  const TClipFillInfo w = window.Bounds();
  const int64_t x0 = std::max<int64_t>(box->x, w.x), y0 = std::max<int64_t>(box->y, w.y);
  const int64_t x1 = std::min<int64_t>(int64_t{box->x} + box->width, int64_t{w.x} + w.width);
  const int64_t y1 = std::min<int64_t>(int64_t{box->y} + box->height, int64_t{w.y} + w.height);
  box->x = int(x0);
  box->y = int(y0);
  box->width = int(std::max<int64_t>(x1 - x0, 0));
  box->height = int(std::max<int64_t>(y1 - y0, 0));
}

// Calls write(i, j, V) for each pixel the circle paints on the image, V the opacity in the dab's
// scale.
template <class P, class I, class Write>
bool ForEachCirclePixel(const CCircleInfo<P>* info, const I& image, const CCirclePos& pos,
                        Write write) {
  TClipFillInfo box;
  if (!CircleBox(pos, image.Width(), image.Height(), &box)) return false;
  KeepWritten(image, &box);
  const CircleFix fix(info, pos);
  const uint32_t alpha = info->alpha;
  for (int j = box.y; j < box.y + box.height; ++j) {
    for (int i = box.x; i < box.x + box.width; ++i) {
      const int u = fix.Coverage(i, j, info->aa);
      if (u == 0) continue;
      const uint32_t v = u < 0 ? alpha : (u == 256 ? 0 : R8(alpha * uint32_t(u)));
      write(i, j, v);
    }
  }
  return true;
}

}  // namespace

template <class I>
bool FillCircle(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos) {
  if (info == nullptr || image == nullptr) return false;
  using P = TCirclePixel<I>;
  const P c = info->color;
  if constexpr (std::is_same_v<P, TBpp8>) {
    return ForEachCirclePixel(info, *image, pos,
                              [&](int i, int j, uint32_t v) {
                                TBpp8* p = image->PixelAddress(i, j);
                                p->v = uint8_t(R8(c.v * v + p->v * (255 - v)));
                              });
  } else {
    const bool da = info->destAlpha;
    return ForEachCirclePixel(info, *image, pos,
                              [&](int i, int j, uint32_t v) {
                                if (da) {
                                  image->PixelSetDA(i, j, c, static_cast<unsigned char>(v));
                                } else {
                                  image->PixelSetPA(i, j, c, static_cast<unsigned char>(v));
                                }
                              });
  }
}

template bool FillCircle<CImage8>(CCircleInfo<TBpp8>*, CImage8*, const CCirclePos&);
template bool FillCircle<CImage32>(CCircleInfo<TBpp32>*, CImage32*, const CCirclePos&);
template bool FillCircle<CImageViewWin32>(CCircleInfo<TBpp32>*, CImageViewWin32*,
                                          const CCirclePos&);
template bool FillCircle<CImageTile<CImage32, 128>>(CCircleInfo<TBpp32>*,
                                                    CImageTile<CImage32, 128>*,
                                                    const CCirclePos&);
template bool FillCircle<CImageWindow32>(CCircleInfo<TBpp32>*, CImageWindow32*, const CCirclePos&);

bool FillCircle16(CCircleInfo<TBpp16>* info, CImage16* image, const CCirclePos& pos) {
  if (info == nullptr || image == nullptr) return false;
  const uint64_t c = info->color.v;
  const bool above = info->above;
  return ForEachCirclePixel(info, *image, pos,
                            [&](int i, int j, uint32_t v) {
                              TBpp16* p = image->PixelAddress(i, j);
                              if (above) {
                                const uint64_t m = R16(c * v);
                                if (m > p->v) p->v = uint16_t(m);
                              } else {
                                const uint64_t t = c * v + (65535 - uint64_t{v}) * p->v + 1;
                                p->v = uint16_t(((t >> 16) + t) >> 16);
                              }
                            });
}

template <class I>
bool FillCircleSimple(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos) {
  using P = TCirclePixel<I>;
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const int width = image->Width();
  for (int y = box.y; y < box.y + box.height; ++y) {
    // Rows are measured at their top edge.
    const double dy = y - pos.y;
    const double t = pos.r * pos.r - dy * dy;
    if (t <= 0.0) continue;
    const double u = std::sqrt(t);
    const int64_t right = FloorFix(pos.x + u), left = FloorFix(pos.x - u);
    if (right < 0 || left >= width) continue;
    // The span includes its right end; the line call clamps it to the last column.
    const int l = int(std::max<int64_t>(left, 0)), r = int(std::min<int64_t>(right, width));
    if constexpr (std::is_same_v<P, TBpp1>) {
      image->DrawXLine(l, r, y, TBpp1{uint8_t(info->color.v & 1)}, 255);
    } else if (info->above) {
      image->DrawXLineAbove(l, r, y, info->color, info->alpha);
    } else {
      // Full opacity: the pixels become the colour.
      image->DrawXLine(l, r, y, info->color, 65535);
    }
  }
  return true;
}

template bool FillCircleSimple<CImageTile<CImage1, 128>>(CCircleInfo<TBpp1>*,
                                                         CImageTile<CImage1, 128>*,
                                                         const CCirclePos&);
template bool FillCircleSimple<CImageTile<CImage16, 128>>(CCircleInfo<TBpp16>*,
                                                          CImageTile<CImage16, 128>*,
                                                          const CCirclePos&);

}  // namespace kelm
