// The polygon kernels for the 64-bit tiled image.
#include "kelm/fill/fill_polygon_kernel.h"

namespace kelm {

KELM_FILL_POLYGON_INSTANCE(CImageTile64)

}  // namespace kelm
