// Writes a filtered copy back into the unfiltered image through the context's selection mask.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Inside info->rect clamped to the filtered image, each pixel of target takes the filtered pixel
// F by its mask value m (read at (x + ofsX, y + ofsY); outside the mask or m = 0: unchanged,
// m = 255: F) and otherwise, channel by channel, R(m F + (255 - m) O) with
// R(v) = (v + ((v + 1) >> 8) + 1) >> 8 and O the present value. A channel whose F and O are equal
// keeps its value: R(255 v) is v - 1 for most 16-bit v, and an opaque pixel or a full mask must
// not lose its top value under a partial selection. Colour pixels whose O is fully transparent take
// F's colour. Requires info->mask; both images have one size. Writes go through the tiled pixel
// setter (tiles made as needed, each write counted).
template <class I>
void MergeWithMask(const CFilterInfo* info, I& target, const I& filtered);

extern template void MergeWithMask(const CFilterInfo*, CImageTile<CImage8, 128>&, const CImageTile<CImage8, 128>&);
extern template void MergeWithMask(const CFilterInfo*, CImageTile<CImage16, 128>&, const CImageTile<CImage16, 128>&);
extern template void MergeWithMask(const CFilterInfo*, CImageTile<CImage32, 128>&, const CImageTile<CImage32, 128>&);
extern template void MergeWithMask(const CFilterInfo*, CImageTile<CImage64, 128>&, const CImageTile<CImage64, 128>&);

}  // namespace kelm
