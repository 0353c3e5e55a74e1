// The tile window and the polygon kernels drawing through it.
#include "kelm/fill/fill_polygon_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/fill/fill_polygon_kernel.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

CImageWindow32::CImageWindow32(CImage32* tile, int x0, int y0, int width, int height)
    : tile_(tile), x0_(x0), y0_(y0), width_(width), height_(height) {
  const int64_t cols = tile != nullptr ? std::min<int64_t>(tile->Width(), int64_t{width} - x0) : 0;
  const int64_t rows = tile != nullptr ? std::min<int64_t>(tile->Height(), int64_t{height} - y0) : 0;
  columns_ = x0 < 0 || y0 < 0 ? 0 : int(std::max<int64_t>(cols, 0));
  rows_ = x0 < 0 || y0 < 0 ? 0 : int(std::max<int64_t>(rows, 0));
}

bool CImageWindow32::TileRow(int y, int* ty) const {
  const int64_t t = int64_t{y} - y0_;
  if (t < 0 || t >= rows_ || columns_ <= 0) return false;
  *ty = int(t);
  return true;
}

bool CImageWindow32::TileColumn(int x, int* tx) const {
  const int64_t t = int64_t{x} - x0_;
  if (t < 0 || t >= columns_) return false;
  *tx = int(t);
  return true;
}

bool CImageWindow32::DrawXLine(int x1, int x2, int y, TBpp32 c, unsigned char o) {
  int ty = 0;
  if (!TileRow(y, &ty)) return false;
  const int64_t lo = std::max<int64_t>(std::min(x1, x2), x0_);
  const int64_t hi = std::min<int64_t>(std::max(x1, x2), int64_t{x0_} + columns_ - 1);
  if (lo > hi) return false;
  return tile_->DrawXLine(int(lo - x0_), int(hi - x0_), ty, c, o);
}

// The span moved by the window's whole-pixel origin: an end inside the window keeps its pixel and
// its fraction exactly, and an end at or past the window's right side is clamped there as the
// whole image clamps it at its own. A start left of a window that is not at the image's left edge
// becomes -1: on the whole image its pixel lies left of the window, so no window pixel is its end
// pixel; moved as it is, a start within one pixel of the window would truncate to the window's
// first pixel and make it a one-pixel span, which blends differently.
bool CImageWindow32::DrawXLineAA(double x1, double x2, int y, TBpp32 c, unsigned char o) {
  int ty = 0;
  if (!TileRow(y, &ty) || std::isnan(x1) || std::isnan(x2)) return false;
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  info.color = c;
  info.opacity = o;
  const double lo = std::min(x1, x2), hi = std::max(x1, x2);
  const double from = x0_ > 0 && lo < x0_ ? -1.0 : lo - x0_;
  kelm::FillAA(&info, tile_->PixelAddress(0, ty), columns_, from, hi - x0_);
  return true;
}

void CImageWindow32::PixelSetDA(int x, int y, TBpp32 c, unsigned char o) {
  int tx = 0, ty = 0;
  if (TileColumn(x, &tx) && TileRow(y, &ty)) tile_->PixelSetDA(tx, ty, c, o);
}

void CImageWindow32::PixelSetPA(int x, int y, TBpp32 c, unsigned char o) {
  int tx = 0, ty = 0;
  if (TileColumn(x, &tx) && TileRow(y, &ty)) tile_->PixelSetPA(tx, ty, c, o);
}

void CImageWindow32::PixelSetAbove(int x, int y, TBpp32 c, unsigned char o) {
  int tx = 0, ty = 0;
  if (TileColumn(x, &tx) && TileRow(y, &ty)) tile_->PixelSetAbove(tx, ty, c, o);
}

void CImageWindow32::PixelSetMix(int x, int y, TBpp32 c, unsigned char o) {
  int tx = 0, ty = 0;
  if (TileColumn(x, &tx) && TileRow(y, &ty)) tile_->PixelSetMix(tx, ty, c, o);
}

KELM_FILL_POLYGON_INSTANCE(CImageWindow32)

// Every row's crossings come from the band of edges near it in table order, wherever the walk
// starts, so starting at the window's first row draws what the whole walk draws there; only a
// row above with a 256th crossing, which ends the whole walk, could tell the two apart.
bool CImageWindow32::FillPolygon(const CPolygonInfo* info, const TPolygon& points, TBpp32 color,
                                 int opacity) {
  if (info == nullptr || points.size() < 3) return false;
  CPolySides sides;
  int y0 = 0, y1 = 0;
  if (!polygon_scan::PrepareContour(points, height_, &sides, &y0, &y1)) return false;
  if (sides.Num() < polygon_scan::kCrossingCap) y0 = std::max(y0, y0_);
  y1 = std::min<int64_t>(y1, int64_t{y0_} + rows_ - 1);
  if (y0 > y1) return true;
  return polygon_scan::RunKernel(info, this, sides, color, opacity, y0, y1);
}

}  // namespace kelm
