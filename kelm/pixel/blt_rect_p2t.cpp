/*
 * Instantiates the serial and the parallel blit together for each pair in KELM_BLT_RECT_P2T_PAIRS;
 * the header declares the same list extern, so a new pair is added there.
 */
#include "kelm/pixel/blt_rect_p2t.h"

namespace kelm {

#define KELM_BLT_RECT_P2T_INSTANCE(D, S)                                                  \
  template bool BltRectP2T<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, int,  \
                                 int, int, int);                                          \
  template bool BltRectP2T_MT<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, int, \
                                    int, int, int);
KELM_BLT_RECT_P2T_PAIRS(KELM_BLT_RECT_P2T_INSTANCE)
#undef KELM_BLT_RECT_P2T_INSTANCE

}  // namespace kelm
