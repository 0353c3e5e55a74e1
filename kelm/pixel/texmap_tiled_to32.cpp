// Texture mapping of tiled 64-, 16-, 8- and 1-bit sources onto a 32-bit tiled image (the view's
// preview of a floating selection on its display buffer).
#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

#define KELM_TEXMAP_DEFINE(D, S)                                                     \
  template bool Texmap<D, S, CImageTile<CImage8>>(const CTexmapInfo*, D*, const S*, \
                                                  const CImageTile<CImage8>*,       \
                                                  const CTexmapVertex*);
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImageTile<CImage64>)
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImageTile<CImage16>)
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImageTile<CImage8>)
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImageTile<CImage1>)
#undef KELM_TEXMAP_DEFINE

}  // namespace kelm
