// Texture mapping between tiled images of one depth (the layer transforms).
#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

// The mask stays a tiled 8-bit image for each pair, the 1-bit and 64-bit ones included.
#define KELM_TEXMAP_DEFINE(D, S)                                                     \
  template bool Texmap<D, S, CImageTile<CImage8>>(const CTexmapInfo*, D*, const S*, \
                                                  const CImageTile<CImage8>*,       \
                                                  const CTexmapVertex*);
// The tiled 32-bit pair belongs to this list; texmap_tiled_to32.cpp leaves it out, since a program
// may hold only one explicit instantiation definition of it.
KELM_TEXMAP_DEFINE(CImageTile<CImage64>, CImageTile<CImage64>)
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImageTile<CImage32>)
KELM_TEXMAP_DEFINE(CImageTile<CImage16>, CImageTile<CImage16>)
KELM_TEXMAP_DEFINE(CImageTile<CImage8>, CImageTile<CImage8>)
KELM_TEXMAP_DEFINE(CImageTile<CImage1>, CImageTile<CImage1>)
#undef KELM_TEXMAP_DEFINE

}  // namespace kelm
