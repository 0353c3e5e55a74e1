// The members of the 8-bit image that blend: the family's kernel-driven members, the clamped 2 x 2
// average and the spans of the polygon fills.
#include <algorithm>
#include <cmath>

#include "kelm/image/img_8.h"
#include "kelm/pixel/img_plain_blend.h"

namespace kelm {

template class CImagePlain<CImage8, TBpp8>;
template class CImageChannel<CImage8, TBpp8>;

TBpp8 CImage8::PixelGetAverage2x2Clamp(int x, int y) const {
  if (x < 0 || y < 0) return TBpp8{};
  if (int64_t{x} + 1 < width_ && int64_t{y} + 1 < height_) return PixelGetAverage2x2NC(x, y);
  return PixelGet(std::min(x, width_ - 1), std::min(y, height_ - 1));
}

bool CImage8::DrawXLine(int x1, int x2, int y, TBpp8 v, unsigned char o) {
  if (y < 0 || y >= height_) return false;
  int lo = std::min(x1, x2), hi = std::max(x1, x2);
  if (hi < 0 || lo >= width_) return false;
  lo = std::max(lo, 0);
  hi = std::min(hi, width_ - 1);
  const CBltInfo<TBpp8> info = plain_blend_detail::FillRecord(BLT_NORMAL, v, o);
  kelm::Fill(&info, PixelAddress(0, y), lo, hi - lo + 1);
  return true;
}

bool CImage8::DrawXLineAA(double x1, double x2, int y, TBpp8 v, unsigned char o) {
  if (y < 0 || y >= height_ || std::isnan(x1) || std::isnan(x2)) return false;
  CBltInfo<TBpp8> info;  // the kernel index stays at its default
  info.color = v;
  info.opacity = o;
  kelm::FillAA(&info, PixelAddress(0, y), width_, x1, x2);
  return true;
}

}  // namespace kelm
