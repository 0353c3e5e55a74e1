// The polygon kernels for the 32-bit tiled image.
#include "kelm/fill/fill_polygon_kernel.h"

namespace kelm {

KELM_FILL_POLYGON_INSTANCE(CImageTile32)

}  // namespace kelm
