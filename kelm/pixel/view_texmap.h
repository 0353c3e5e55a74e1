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

// Draws the whole source so that its point (sx, sy) lands on (x, y) of dst, scaled by zoom and
// turned by rot radians (x' = cos·x − sin·y, y' = sin·x + cos·y), mirrored left to right about
// that point when mirror is set; no mask. The result of Texmap. Instance: surface <- plain 32.
template <class Dst, class Src>
bool TexmapAt(const CTexmapInfo* info, Dst* dst, double x, double y, double rot, double zoom,
              bool mirror, const Src* src, double sx, double sy);

extern template bool TexmapAt<CImageViewWin32, CImage32>(const CTexmapInfo*, CImageViewWin32*,
                                                         double, double, double, double, bool,
                                                         const CImage32*, double, double);

}  // namespace kelm
