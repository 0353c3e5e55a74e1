// Unsharp mask: every pixel pushed away from a blurred copy of the layer,
// c := clamp(c + amount (c - blurred) / 100) per colour channel (or the single channel), the
// division truncating toward zero; alpha kept. The copy is blurred by GaussBlurBox with the same
// context, so the selection is already merged into it: outside the selection the copy equals the
// layer and nothing changes, and partly selected pixels sharpen in proportion.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Tiles of GetFilterRange(rect): at 32 and 64 bits every tile with content or a non-zero flat
// value (made into a tile on the calling thread), one job per tile, progress through the
// context's callback; at 8 bits only tiles that exist, on the calling thread.
void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double radius, int amount);
void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double radius, int amount);
void FilterUnsharpMask(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double radius, int amount);

}  // namespace kelm
