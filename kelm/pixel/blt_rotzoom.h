// Rotate-and-zoom blits: every destination pixel of a rectangle is mapped back through a
// rotation, a zoom and an optional per-axis scale (a negative factor mirrors that axis) into the
// source, sampled there and written. Source positions are 16.16 fixed point, stepped by integer
// additions along a row.
//
// Two families with their own geometry:
// - BltRotZoom32 (the canvas view): bool filter, integer centre; the centre of destination
//   pixel (X, Y) samples (cx, cy) + R(a) (k sx (X + 0.5 - W / 2), k sy (Y + 0.5 - H / 2)) with
//   k = 1 / zoom and W, H the whole destination's size. Nearest leaves pixels that map outside
//   the source alone; bilinear writes 0 there and over the source's outer half-pixel border,
//   and makes every interpolated pixel opaque.
// - BltRotZoom, BltRotZoomMT, BltRotZoomTiled: a TPixelGetFilter, double centre and offset;
//   destination pixel (X, Y) samples (cx + 0.5, cy + 0.5) + R(a) (ox, oy) +
//   R(a) ((X - W / 2) a', (Y - H / 2) b') with integer halves of the whole destination, a' and b'
//   the scaled inverse zoom. The plain forms store the sample; the tiled form composites every
//   sample that is not all zero over the destination at full opacity.
//
// Positions are kept in 64 bits, so sources and zooms that push a 16.16 position past 2^31
// still sample the right pixel instead of wrapping. A zero zoom, an empty rectangle after
// clipping to the destination, a null image or a filter outside 0 .. 2 draws nothing. A
// negative width or height covers the same pixels as its normalised rectangle, in every form.
//
// The multi-threaded forms cut the rows into bands, one job each through NRun (the canvas view's
// blit: short bands claimed one at a time through NRunClaimed), and give results
// bit-identical to their serial forms at any thread limit.
#pragma once

#include <cstdint>

#include "kelm/base/progress.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

// ---- The canvas view's blit ----

// Fills (x, y, w, h) of dst so that source point (cx, cy) lands on the centre of dst.
void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy);
// The same over the whole destination.
void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int cx, int cy);
// The same in short bands of rows claimed by up to NMaxThread() threads.
void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy);
void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int cx, int cy);

// BltRotZoom32 set up once and drawn by the caller in bands of rows, so that a band can go on to
// the caller's next step while its rows are still in cache. Draw(y0, y1) gives rows y0 .. y1 - 1
// (within the clipped rectangle) as the whole blit gives them; with `outside`, nearest sampling
// also writes that colour where no source pixel maps, the pixels the blit itself leaves alone,
// so that the caller need not fill the rectangle beforehand. Bilinear writes every pixel already.
class CBltRotZoom32Rows {
 public:
  CBltRotZoom32Rows(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy);
  // False when the blit draws nothing (a null image, a zero zoom, nothing left after clipping).
  bool Drawing() const { return drawing_; }
  // The clipped rectangle the blit draws.
  int Left() const { return x_; }
  int Top() const { return y_; }
  int Width() const { return w_; }
  int Height() const { return h_; }
  void Draw(int y0, int y1, const TBpp32* outside = nullptr) const;

 private:
  CImage32* dst_;
  const CImage32* src_;
  bool filter_;
  bool drawing_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  int64_t cX_ = 0, cY_ = 0, rX_ = 0, rY_ = 0, oX_ = 0, oY_ = 0;
};

// ---- Plain and tiled rotate-zoom ----

void BltRotZoom(CImage8* dst, const CImage8* src, double angle, double zoom,
                TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w, int h,
                double cx, double cy, double ox, double oy);
void BltRotZoom(CImage32* dst, const CImage32* src, double angle, double zoom,
                TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w, int h,
                double cx, double cy, double ox, double oy);

// One band per 128 rows, at most NMaxThread(); a single band runs BltRotZoom on this thread.
void BltRotZoomMT(CImage8* dst, const CImage8* src, double angle, double zoom,
                  TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                  int h, double cx, double cy, double ox, double oy);
void BltRotZoomMT(CImage32* dst, const CImage32* src, double angle, double zoom,
                  TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                  int h, double cx, double cy, double ox, double oy);

// Bands of BltRotZoomMT for a rectangle of h rows (h >= 0) under the present thread limit.
int BltRotZoomBandCount(int h);

template <class Img>
struct CBltRotZoomThread {
  struct Param {
    Img* dst;
    const Img* src;
    int32_t bandHeight;  // nominal
    int32_t band;
    double angle;
    double zoom;
    TPixelGetFilter filter;
    const CVector2<double>* scale;
    int32_t x, top, width, height;  // this band
    double cx, cy, ox, oy;
    // The whole normalised rectangle's rows: bands continue its row stepping, so that they
    // join without seams and match the serial blit bit for bit.
    int32_t rectY, rectHeight;
  };
  static void Func(void* job);
};

// Composites the non-zero samples with PixelSetDA at full opacity; reports after every row and
// cannot be cancelled. 1-bit images sample the nearest pixel for every filter 0 .. 2.
template <class T>
void BltRotZoomTiled(CImageTile<T, 128>* dst, const CImageTile<T, 128>* src, double angle,
                     double zoom, TPixelGetFilter filter, const CVector2<double>* scale, int x,
                     int y, int w, int h, double cx, double cy, double ox, double oy,
                     TProgressCallback callback);

// The screen surface over a plain 32-bit image (the rotate dialog's preview); the same rules.
void BltRotZoomTiled(CImageViewWin32* dst, const CImage32* src, double angle, double zoom,
                     TPixelGetFilter filter, const CVector2<double>* scale, int x, int y, int w,
                     int h, double cx, double cy, double ox, double oy,
                     TProgressCallback callback);

extern template void BltRotZoomTiled<CImage1>(CImageTile<CImage1, 128>*,
                                              const CImageTile<CImage1, 128>*, double, double,
                                              TPixelGetFilter, const CVector2<double>*, int, int,
                                              int, int, double, double, double, double,
                                              TProgressCallback);
extern template void BltRotZoomTiled<CImage8>(CImageTile<CImage8, 128>*,
                                              const CImageTile<CImage8, 128>*, double, double,
                                              TPixelGetFilter, const CVector2<double>*, int, int,
                                              int, int, double, double, double, double,
                                              TProgressCallback);
extern template void BltRotZoomTiled<CImage16>(CImageTile<CImage16, 128>*,
                                               const CImageTile<CImage16, 128>*, double, double,
                                               TPixelGetFilter, const CVector2<double>*, int,
                                               int, int, int, double, double, double, double,
                                               TProgressCallback);
extern template void BltRotZoomTiled<CImage32>(CImageTile<CImage32, 128>*,
                                               const CImageTile<CImage32, 128>*, double, double,
                                               TPixelGetFilter, const CVector2<double>*, int,
                                               int, int, int, double, double, double, double,
                                               TProgressCallback);
extern template void BltRotZoomTiled<CImage64>(CImageTile<CImage64, 128>*,
                                               const CImageTile<CImage64, 128>*, double, double,
                                               TPixelGetFilter, const CVector2<double>*, int,
                                               int, int, int, double, double, double, double,
                                               TProgressCallback);

}  // namespace kelm
