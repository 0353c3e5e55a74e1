// Stretch for the 16-bit images.
#include "kelm/image/img_stretch_kernel.h"

namespace kelm {

using namespace stretch_detail;

// Instantiates the shared stretch templates for 16-bit pixels, flat or tiled source onto flat and
// tiled onto tiled, and forwards the tile-parallel entry to StretchTileParallel.
KELM_STRETCH_INSTANCE(CImage16, CImage16)
KELM_STRETCH_INSTANCE(CImage16, Tile16)
KELM_STRETCH_INSTANCE(Tile16, Tile16)

bool Stretch16Tile(Tile16* dst, const Tile16* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}

}  // namespace kelm
