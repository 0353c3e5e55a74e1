/*
 * Compiles the listed BltRect pairs once for all users of the header.
 */
#include "kelm/pixel/blt_rect.h"

namespace kelm {

#define KELM_BLT_RECT_INSTANCE(D, S)                                                 \
  template bool BltRect<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, S&, int, int, \
                              int, int, const CBltRectMask*);
// A pair outside the list is instantiated implicitly wherever it is used.
KELM_BLT_RECT_INSTANCES(KELM_BLT_RECT_INSTANCE)
#undef KELM_BLT_RECT_INSTANCE

}  // namespace kelm
