/*
 * Reads 2 x 2 neighbourhoods, finds the value range, scales values and mirrors an 8-bit image in
 * place. MinMax and Mul walk pixels_ as one run of PixelCount() values, whereas the mirrors fetch
 * each row through PixelAddress. IsFlat, MinMax and Mul accept an image without pixels.
 */
#include "kelm/image/img_8.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kelm {

void CImage8::PixelGet2x2(int x, int y, TBpp8& a, TBpp8& b, TBpp8& c, TBpp8& d) const {
  // Widened to 64 bits because x + 1 would overflow at INT_MAX. In an image 10 wide, x = 8 can
  // take the direct path and x = 9 cannot.
  if (x >= 0 && y >= 0 && int64_t{x} + 1 < width_ && int64_t{y} + 1 < height_) {
    PixelGet2x2NC(x, y, a, b, c, d);
    return;
  }
  // The right and lower neighbours of the last int column or row lie outside.
  auto at = [this](int64_t px, int64_t py) {
    return px <= INT_MAX && py <= INT_MAX ? PixelGet(int(px), int(py)) : TBpp8{};
  };
  a = PixelGet(x, y);
  b = at(int64_t{x} + 1, y);
  c = at(x, int64_t{y} + 1);
  d = at(int64_t{x} + 1, int64_t{y} + 1);
}

void CImage8::PixelGet2x2NC(int x, int y, TBpp8& a, TBpp8& b, TBpp8& c, TBpp8& d) const {
  // Needs x + 1 and y + 1 inside the image too; p[width_] is the pixel below because rows follow
  // each other without padding.
  const TBpp8* p = pixels_ + Offset(x, y);
  a = p[0];
  b = p[1];
  c = p[width_];
  d = p[width_ + 1];
}

bool CImage8::IsFlat() const {
  return pixels_ == nullptr || IsFlat(pixels_[0]);
}

bool CImage8::IsNull() const { return IsFlat(TBpp8{0}); }

void CImage8::MinMax(TBpp8* min, TBpp8* max) const {
  // Starts with the extremes swapped, so the first pixel replaces both.
  uint8_t lo = 255, hi = 0;
  const ptrdiff_t n = pixels_ != nullptr ? PixelCount() : 0;
  for (ptrdiff_t i = 0; i < n; ++i) {
    lo = std::min(lo, pixels_[i].v);
    hi = std::max(hi, pixels_[i].v);
  }
  if (n == 0) lo = hi = 0;
  if (min != nullptr) min->v = lo;
  if (max != nullptr) max->v = hi;
}

void CImage8::Mul(double k) {
  // Written as a negation so that NaN, which fails every comparison, is turned away too.
  if (!(k >= 0) || pixels_ == nullptr) return;
  // One product per possible value instead of one per pixel.
  // 0 stays 0, also for an infinite k.
  uint8_t table[256] = {};
  for (int v = 1; v < 256; ++v) {
    const double r = std::trunc(v * k);
    // Clamped before the cast, since converting a double beyond the uint8_t range is undefined:
    // 200 x 1.5 = 300 gives 255.
    table[v] = r >= 255 ? 255 : static_cast<uint8_t>(r);
  }
  const ptrdiff_t n = PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) pixels_[i].v = table[pixels_[i].v];
}

void CImage8::InvertX() {
  for (int y = 0; y < height_; ++y) {
    TBpp8* row = PixelAddress(0, y);
    if (row != nullptr) std::reverse(row, row + width_);
  }
}

void CImage8::InvertY() {
  // The middle row of an odd height stays put: with 5 rows, 0 swaps with 4 and 1 with 3.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    TBpp8* a = PixelAddress(0, top);
    TBpp8* b = PixelAddress(0, bottom);
    if (a != nullptr && b != nullptr) std::swap_ranges(a, a + width_, b);
  }
}

}  // namespace kelm
