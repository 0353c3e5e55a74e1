/*
 * Instantiates the tiled copy once per listed pair, matching the header's extern declarations.
 */
#include "kelm/pixel/blt_copy_tiled.h"

namespace kelm {

#define KELM_BLT_COPY_TILED_INSTANCE(D, S) template bool BltCopyTiled<D, S>(D&, S&);
KELM_BLT_COPY_TILED_PAIRS(KELM_BLT_COPY_TILED_INSTANCE)
#undef KELM_BLT_COPY_TILED_INSTANCE

}  // namespace kelm
