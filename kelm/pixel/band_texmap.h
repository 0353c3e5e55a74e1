// Texture mapping into one band of whole cell rows of a 32-bit tiled image, so that bands of one
// destination can be drawn on different threads. The band draws exactly what Texmap on the whole
// image draws into the band's rows: every row is set up on the whole image, and its pixels are
// written through the same tiles, setters and counts (a cell lies in one band, so each cell sees
// the same writes in the same order as in the whole-image draw, its change counter included).
#pragma once

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// Draws the polygon of the corners from src into rows [cellRow0 * 128, cellRow1 * 128) of dst (the
// last band may end at the image's bottom), no mask. False as Texmap gives false.
bool TexmapBand(const CTexmapInfo* info, CImageTile<CImage32, 128>* dst,
                const CImageTile<CImage32, 128>* src, const CTexmapVertex* corners, int cellRow0,
                int cellRow1);

}  // namespace kelm
