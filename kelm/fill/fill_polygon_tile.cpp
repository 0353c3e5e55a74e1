// The polygon kernels for the 1- and 8-bit tiled images.
#include "kelm/fill/fill_polygon_kernel.h"

namespace kelm {

KELM_FILL_POLYGON_INSTANCE(CImageTile1)
KELM_FILL_POLYGON_INSTANCE(CImageTile8)

}  // namespace kelm
