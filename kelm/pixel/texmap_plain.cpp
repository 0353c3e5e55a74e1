// Texture mapping of tiled sources into plain images of the same depth (one tile unit of the
// tile-parallel pipeline each).
#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

// Expands to an explicit instantiation, which needs the template's body in view, hence the kernel
// header above. The mask type is fixed to a tiled 8-bit image whatever the depths of D and S.
#define KELM_TEXMAP_DEFINE(D, S)                                                     \
  template bool Texmap<D, S, CImageTile<CImage8>>(const CTexmapInfo*, D*, const S*, \
                                                  const CImageTile<CImage8>*,       \
                                                  const CTexmapVertex*);
// Each destination is a plain image of the same pixel type as the source's tiles. A further pair
// needs a line of its own, and may be explicitly instantiated only once in the program.
KELM_TEXMAP_DEFINE(CImage64, CImageTile<CImage64>)
KELM_TEXMAP_DEFINE(CImage32, CImageTile<CImage32>)
KELM_TEXMAP_DEFINE(CImage16, CImageTile<CImage16>)
KELM_TEXMAP_DEFINE(CImage8, CImageTile<CImage8>)
KELM_TEXMAP_DEFINE(CImage1, CImageTile<CImage1>)
#undef KELM_TEXMAP_DEFINE

#define KELM_TEXMAP_TILE_DEFINE(D, S)                                                         \
  template bool TexmapTile<D, S>(const CTexmapInfo*, D*, const S*, const CTexmapVertex*, int, \
                                 int, int, int);
KELM_TEXMAP_TILE_DEFINE(CImage64, CImageTile<CImage64>)
KELM_TEXMAP_TILE_DEFINE(CImage32, CImageTile<CImage32>)
KELM_TEXMAP_TILE_DEFINE(CImage16, CImageTile<CImage16>)
KELM_TEXMAP_TILE_DEFINE(CImage8, CImageTile<CImage8>)
KELM_TEXMAP_TILE_DEFINE(CImage1, CImageTile<CImage1>)
#undef KELM_TEXMAP_TILE_DEFINE

}  // namespace kelm
