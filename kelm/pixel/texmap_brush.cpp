// Texture mapping of plain 8- and 32-bit sources into tiled images (the roller brushes' strips).
#include "kelm/pixel/sample_loop8.h"
#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

#define KELM_TEXMAP_DEFINE(D, S)                                                     \
  template bool Texmap<D, S, CImageTile<CImage8>>(const CTexmapInfo*, D*, const S*, \
                                                  const CImageTile<CImage8>*,       \
                                                  const CTexmapVertex*);
KELM_TEXMAP_DEFINE(CImageTile<CImage16>, CImage8)
KELM_TEXMAP_DEFINE(CImageTile<CImage64>, CImage32)
KELM_TEXMAP_DEFINE(CImageTile<CImage32>, CImage32)
KELM_TEXMAP_DEFINE(CImageTile<CImage8>, CImage8)
#undef KELM_TEXMAP_DEFINE

}  // namespace kelm
