// Texture mapping into one window of whole cells of a 32-bit tiled image, so that windows of one
// destination can be drawn on different threads. The window draws exactly what Texmap on the
// whole image draws into its cells: every row is set up on the whole image, and its pixels are
// written through the same tiles, setters and counts (a cell lies in one window, so each cell sees
// the same writes in the same order as in the whole-image draw, its change counter included).
#pragma once

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// Draws the polygon of the corners from src into the cells [c0, c1) x [r0, r1) of dst (held to
// its grid; the last column and row may end at the image's edge), no mask. False as Texmap gives
// false.
bool TexmapCells(const CTexmapInfo* info, CImageTile<CImage32, 128>* dst,
                 const CImageTile<CImage32, 128>* src, const CTexmapVertex* corners, int c0, int c1,
                 int r0, int r1);

}  // namespace kelm
