// Texture mapping onto the screen surface: a convex polygon of three or four corners, each with
// a destination and a source position, is filled scan line by scan line with pixels sampled from
// the source (nearest, bilinear or bicubic, optionally wrapping), weighted by an optional 8-bit
// tiled mask and an optional repeating paper texture, and written through TexelSet at the
// options' opacity. Along each scan line the source position moves linearly (affine per span).
//
// Limits: a span that maps more than 1000 source pixels onto one destination pixel is skipped
// (nothing sensible can be sampled from it); corner positions that are not finite numbers draw
// nothing; far-away source positions are clamped before they become fixed point.
#pragma once

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// Draws the polygon of the corners (in order around the outline) into dst. False when an
// argument is missing or fewer than three corners are given; true otherwise, also when nothing
// was drawn. The mask (may be null) is read at destination positions.
bool Texmap(const CTexmapInfo* info, CImageViewWin32* dst, const CImage32* src,
            const CImageTile<CImage8>* mask, const CTexmapVertex* corners);

}  // namespace kelm
