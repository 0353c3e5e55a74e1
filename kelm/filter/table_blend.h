// The per-pixel operations of the table filters: the lookup and the write under a selection.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

// A pixel through its tables: colour pixels R, G and B (alpha kept), single channels the value.
template <class P, class E>
P TableMap(P p, const E* r, const E* g, const E* b) {
  if constexpr (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>) {
    p.r = r[p.r];
    p.g = g[p.g];
    p.b = b[p.b];
  } else {
    p.v = r[p.v];
  }
  return p;
}

// The write under a selection value m (1..255): the depth's plain pixel blend, with m widened to
// 16 bits by 257 for 16- and 64-bit pixels. A colour pixel's new value keeps its own alpha, so a
// half-transparent pixel moves only in proportion to that alpha and a transparent one stays.
inline void TableBlend(TBpp8* d, TBpp8 s, uint8_t m) { PixelSet(d, &s, m); }
inline void TableBlend(TBpp16* d, TBpp16 s, uint8_t m) { PixelSet(d, &s, uint16_t(257u * m)); }
inline void TableBlend(TBpp32* d, TBpp32 s, uint8_t m) { PixelSet(d, &s, m); }
inline void TableBlend(TBpp64* d, TBpp64 s, uint8_t m) { PixelSet(d, &s, uint16_t(257u * m)); }

}  // namespace kelm
