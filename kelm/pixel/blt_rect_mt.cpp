/*
 * Provides the single explicit instantiation of BltRectTiledMT for each pair in
 * KELM_BLT_RECT_TILED_PAIRS, matching the header's extern template declarations.
 */
#include "kelm/pixel/blt_rect_mt.h"

namespace kelm {

#define KELM_BLT_RECT_MT_INSTANCE(D, S)                                                    \
  template bool BltRectTiledMT<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                     const NRECT*, const CBltTileHook<D::TileType>*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_MT_INSTANCE)
#undef KELM_BLT_RECT_MT_INSTANCE

}  // namespace kelm
