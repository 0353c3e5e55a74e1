/*
 * Blends a filtered image back over the unfiltered one, weighted by the selection mask.
 * MergeWithMask walks the clamped rectangle, looks up each mask value and hands partial ones to
 * MergePixel, which mixes the channels through MergeChannel. The target supplies the old value and
 * receives the result, so a second run moves partly masked pixels further towards the filtered
 * ones.
 */
#include "kelm/filter/merge_mask.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace kelm {

namespace {

// R(m F + (255 - m) O), R the rounded division by 255 of the 8-bit blends; equal values stay.
inline uint32_t MergeChannel(uint32_t f, uint32_t o, uint32_t m) {
  // The division alone would turn a 16-bit 65535 merged with itself into 65534.
  if (f == o) return f;
  const uint32_t v = m * f + (255 - m) * o;
  return (v + ((v + 1) >> 8) + 1) >> 8;
}

template <class P>
P MergePixel(const P& f, const P& o, uint32_t m) {
  if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
    using C = decltype(P{}.v);
    return P{C(MergeChannel(f.v, o.v, m))};
  } else {
    using C = decltype(P{}.a);
    P r;
    // Colour stored under zero alpha must not tint the result, so only alpha is mixed: o.a = 0,
    // f.a = 200, m = 128 gives alpha 100.
    if (o.a == 0) {
      r = f;
    } else {
      r.b = C(MergeChannel(f.b, o.b, m));
      r.g = C(MergeChannel(f.g, o.g, m));
      r.r = C(MergeChannel(f.r, o.r, m));
    }
    r.a = C(MergeChannel(f.a, o.a, m));
    return r;
  }
}

}  // namespace

template <class I>
void MergeWithMask(const CFilterInfo* info, I& target, const I& filtered) {
  if (info == nullptr || info->mask == nullptr) return;
  const CImageTile<CImage8, 128>& mask = *info->mask;
  const int w = filtered.Width(), h = filtered.Height();
  const NRECT& rc = info->rect;
  // Summed in 64 bits so a far right edge cannot overflow int.
  const int x0 = std::clamp(rc.x, 0, w), x1 = int(std::clamp<int64_t>(int64_t{rc.x} + rc.width, 0, w));
  const int y0 = std::clamp(rc.y, 0, h), y1 = int(std::clamp<int64_t>(int64_t{rc.y} + rc.height, 0, h));
  const uint32_t mw = uint32_t(mask.Width()), mh = uint32_t(mask.Height());
  for (int y = y0; y < y1; ++y) {
    const int64_t my = int64_t{y} + info->ofsY;
    if (my < 0 || uint64_t(my) >= mh) continue;
    for (int x = x0; x < x1; ++x) {
      const int64_t mx = int64_t{x} + info->ofsX;
      if (mx < 0 || uint64_t(mx) >= mw) continue;
      const uint32_t m = mask.PixelGet(int(mx), int(my)).v;
      if (m == 0) continue;
      const auto f = filtered.PixelGet(x, y);
      // Full mask values bypass the blend, which would give 65534 for a 16-bit 65535 over 0.
      target.PixelSet(x, y, m == 255 ? f : MergePixel(f, target.PixelGet(x, y), m));
    }
  }
}

template void MergeWithMask(const CFilterInfo*, CImageTile<CImage8, 128>&, const CImageTile<CImage8, 128>&);
template void MergeWithMask(const CFilterInfo*, CImageTile<CImage16, 128>&, const CImageTile<CImage16, 128>&);
template void MergeWithMask(const CFilterInfo*, CImageTile<CImage32, 128>&, const CImageTile<CImage32, 128>&);
template void MergeWithMask(const CFilterInfo*, CImageTile<CImage64, 128>&, const CImageTile<CImage64, 128>&);

}  // namespace kelm
