#include "kelm/pixel/blt_rect_tiled.h"

namespace kelm {

#define KELM_BLT_RECT_TILED_INSTANCE(D, S)                                                  \
  template bool BltRectTiled<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                   const NRECT*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_TILED_INSTANCE)
#undef KELM_BLT_RECT_TILED_INSTANCE

}  // namespace kelm
