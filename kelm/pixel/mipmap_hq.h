// The high-quality pyramid of brush-tip materials: ten plain levels over a borrowed plain image
// (entry 0), each resampled directly from the full-size source by area cover instead of being
// chained from 2 x 2 averages. Level k is ceil(side / 2^k), at least 1. Once the levels reach
// 1 x 1 pixel, each further level keeps the colour of the one above and quarters its alpha (or,
// for 8-bit images, its value).
//
// The owner builds it: for k = 1..N, size level k by LevelSide, fill it with 0, and call
// CreateMipmap (level k, source, k).
#pragma once

#include <algorithm>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/mipmap_plain.h"

namespace kelm {

template <class I, int N, class P>
class CMipmapHQ : public CMipmap<I, N, P> {
 public:
  // ceil(side / 2^k), at least 1.
  static int LevelSide(int side, int k) {
    return std::max(int((int64_t(std::max(side, 0)) + (int64_t(1) << k) - 1) >> k), 1);
  }

  // dst becomes level `index` made from the full-size src. When the level above (the source for
  // index 1) is a single pixel, dst's pixel (0, 0) is that pixel with a quarter of its alpha
  // (8-bit: of its value); otherwise src is resampled by area cover into the whole of dst.
  // An index outside 1..N + 1 always resamples. Nothing when dst or src is null.
  void CreateMipmap(I* dst, I* src, int index) {
    if (dst == nullptr || src == nullptr) return;
    dst->Fill(P{});
    const I* prev = index >= 1 && index <= N + 1 ? this->levels[index - 1] : nullptr;
    if (prev != nullptr && prev->Width() == 1 && prev->Height() == 1) {
      P c = prev->PixelGet(0, 0);
      if constexpr (std::is_same_v<P, TBpp8>) {
        c.v = uint8_t(c.v / 4);
      } else {
        c.a = uint8_t(c.a / 4);
      }
      dst->PixelSet(0, 0, c);
      return;
    }
    Stretch(dst, static_cast<const I*>(src), 0, 0, dst->Width(), dst->Height(), STRETCH_AREA_COVER,
            nullptr);
  }
};

using CMipmapHQ32 = CMipmapHQ<CImage32, 10, TBpp32>;
using CMipmapHQ8 = CMipmapHQ<CImage8, 10, TBpp8>;

}  // namespace kelm
