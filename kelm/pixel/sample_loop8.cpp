#include "kelm/pixel/sample_loop8.h"

#include "kelm/image/img_sample_kernel.h"

namespace kelm {

template <>
void PixelGetAALoop<CImage8>(const CImage8* image, int64_t x, int64_t y, TBpp8& out) {
  // A freed image has nothing to repeat.
  if (image == nullptr || !image->HasPixels()) {
    out.v = 0;
    return;
  }
  // Arithmetic shifts: a negative position falls to the pixel at or left of it. Positions from
  // int keep ix + 1 inside int.
  const int64_t ix = x >> 16, iy = y >> 16;
  const auto at = [image](int64_t cx, int64_t cy) {
    return image->PixelGetLoop(int(cx % image->Width()), int(cy % image->Height()));
  };
  out = sample_detail::Bilinear(
      at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1),
      sample_detail::WeightsOf(uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255)));
}

}  // namespace kelm
