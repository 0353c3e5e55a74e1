/*
 * Recolours pixels by looking up their luma in a gradient rendered once per call. The table has
 * 65536 entries for both pixel depths, and the tile jobs share it read-only. Colour follows the
 * mask, whereas alpha is scaled in full wherever the kernel runs.
 */
#include "kelm/filter/filter_gradmap.h"

#include <cstdint>
#include <type_traits>

#include "kelm/filter/color_tile_jobs.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

namespace {

template <class P>
struct GradmapTileKernel {
  using Params = const P*;
  static void Pixel(P& px, uint32_t m, const P* table, int, int) {
    if (px.a == 0) return;
    P e;
    using C = decltype(px.a);
    if constexpr (std::is_same_v<P, TBpp32>) {
      // The factor 257 stretches 8-bit luma over the whole table: 0 stays 0, 128 becomes 32896 and
      // 255 reaches the last entry, 65535.
      e = table[ARGB2Y(px) * 257];
      px.a = C(Div255(uint32_t(px.a) * e.a));
    } else {
      e = table[ARGB2Y(px)];
      // Divides the product by 65535 with shifts. The added 1 makes full times full come out as
      // 65535; without it the result would be 65534.
      const uint64_t h = uint64_t(px.a) * e.a + 1;
      px.a = C((h + (h >> 16)) >> 16);
    }
    if (m == 255) {
      px.r = e.r;
      px.g = e.g;
      px.b = e.b;
    } else {
      px.r = C(Blend8(px.r, e.r, m));
      px.g = C(Blend8(px.g, e.g, m));
      px.b = C(Blend8(px.b, e.b, m));
    }
  }
};

template <class I>
void Gradmap(const CFilterInfo* info, I& image, const CGradMapMaker* gradient, TBpp32 fore, TBpp32 bg) {
  using P = typename I::PixelType;
  if (info == nullptr || gradient == nullptr) return;
  CGradMap<P> map;
  gradient->Make(&map, fore, bg);
  // Every luma must find an entry, whatever the rendering left.
  map.colors.resize(65536);
  // The pointer is taken after the resize, which may move the storage, and stays valid only as
  // long as the local map.
  RunColorTiles<GradmapTileKernel<P>>(info, image, static_cast<const P*>(map.colors.data()));
}

}  // namespace

void FilterGradmap(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const CGradMapMaker* gradient,
                   TBpp32 foreColor, TBpp32 bgColor) {
  Gradmap(info, image, gradient, foreColor, bgColor);
}
void FilterGradmap(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const CGradMapMaker* gradient,
                   TBpp32 foreColor, TBpp32 bgColor) {
  Gradmap(info, image, gradient, foreColor, bgColor);
}

}  // namespace kelm
