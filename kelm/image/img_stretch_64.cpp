// Stretch for the 64-bit images.
#include "kelm/image/img_stretch_kernel.h"

namespace kelm {

using namespace stretch_detail;

// Instantiates the shared stretch templates for 64-bit pixels, flat or tiled source onto flat and
// tiled onto tiled, and forwards the tile-parallel entry to StretchTileParallel.
KELM_STRETCH_INSTANCE(CImage64, CImage64)
KELM_STRETCH_INSTANCE(CImage64, Tile64)
KELM_STRETCH_INSTANCE(Tile64, Tile64)

bool Stretch64Tile(Tile64* dst, const Tile64* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}

}  // namespace kelm
