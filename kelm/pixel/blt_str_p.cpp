/*
 * Instantiates BltStrP for each pair in the header's list, giving the extern template declarations
 * there their one definition.
 */
#include "kelm/pixel/blt_str_p.h"

namespace kelm {

#define KELM_BLT_STR_P_INSTANCE(D, S)                                                 \
  template bool BltStrP<D, S>(const CBltInfo<TBpp32>*, D*, double, double, double, \
                              double, const S&, double, double, double, double);
KELM_BLT_STR_P_PAIRS(KELM_BLT_STR_P_INSTANCE)
#undef KELM_BLT_STR_P_INSTANCE

}  // namespace kelm
