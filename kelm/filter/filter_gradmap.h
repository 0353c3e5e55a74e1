// Gradient map: each pixel's luma picks a colour from the gradient's 65536-entry table.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/fill/grad_map_maker.h"

namespace kelm {

// The gradient is rendered once with the foreground and background colours its anchors may
// name (an empty rendering counts as transparent black). R, G and B take the entry's and, under
// a partial selection, mix with the old ones; alpha is multiplied by the entry's alpha at any
// mask value. Fully transparent pixels stay. One job a tile.
void FilterGradmap(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const CGradMapMaker* gradient,
                   TBpp32 foreColor, TBpp32 bgColor);
void FilterGradmap(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const CGradMapMaker* gradient,
                   TBpp32 foreColor, TBpp32 bgColor);

}  // namespace kelm
