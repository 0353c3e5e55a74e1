/*
 * Turns accumulated sums into one pixel by truncating integer division, colour by the alpha sum
 * and alpha by the sample count; the zero tests come first so that no empty accumulator divides by
 * zero.
 */
#include "kelm/image/pixel_sum.h"

namespace kelm {

TBpp32 CBpp32Sum::Average() const {
  if (sumA == 0 || count == 0) return TBpp32{};
  // Blue 200 at alpha 255 plus blue 100 at alpha 0 gives 51000 / 255 = 200, with alpha 255 / 2 =
  // 127.
  return TBpp32{uint8_t(sumB / sumA), uint8_t(sumG / sumA), uint8_t(sumR / sumA),
                uint8_t(sumA / count)};
}

TBpp64 CBpp64Sum::Average() const {
  if (sumA == 0 || count == 0) return TBpp64{};
  return TBpp64{uint16_t(sumB / sumA), uint16_t(sumG / sumA), uint16_t(sumR / sumA),
                uint16_t(sumA / count)};
}

TBpp16 CBpp16Sum::Average() const {
  if (sum == 0 || count == 0) return TBpp16{};
  return TBpp16{uint16_t(sum / count)};
}

TBpp8 CBpp8Sum::Average() const {
  if (sum == 0 || count == 0) return TBpp8{};
  return TBpp8{uint8_t(sum / count)};
}

TBpp1 CBpp1Sum::Average() const { return TBpp1{uint8_t(set != 0 && count != 0 ? 1 : 0)}; }

}  // namespace kelm
