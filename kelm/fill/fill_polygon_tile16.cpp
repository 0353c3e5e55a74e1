// The polygon kernels for the 16-bit tiled image.
#include "kelm/fill/fill_polygon_kernel.h"

namespace kelm {

KELM_FILL_POLYGON_INSTANCE(CImageTile16)

}  // namespace kelm
