// Texture mapping onto the screen surface: the surface instance of the texture-mapping kernel
// (kelm/pixel/texmap.h) for a plain 32-bit source.
#pragma once

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

extern template bool Texmap<CImageViewWin32, CImage32, CImageTile<CImage8>>(
    const CTexmapInfo*, CImageViewWin32*, const CImage32*, const CImageTile<CImage8>*,
    const CTexmapVertex*);

}  // namespace kelm
