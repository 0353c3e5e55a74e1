#include "kelm/pixel/view_texmap.h"

#include "kelm/pixel/texmap_kernel.h"

namespace kelm {

template bool Texmap<CImageViewWin32, CImage32, CImageTile<CImage8>>(
    const CTexmapInfo*, CImageViewWin32*, const CImage32*, const CImageTile<CImage8>*,
    const CTexmapVertex*);

}  // namespace kelm
