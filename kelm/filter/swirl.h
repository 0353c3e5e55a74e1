// Swirl: turns the inside of the ellipse inscribed in the image about its centre (cx, cy) =
// (W / 2, H / 2), by the full angle at the centre falling off linearly to nothing at the ellipse.
// A pixel at radius r in direction v, with F the ellipse's radius that way and t = r / F < 1,
// samples the point at the same relative radius in direction v + (1 - t) angle, bilinearly at
// 16.16 (truncated, 64-bit); pixels with r >= F are copied. The whole image is turned whatever
// the context's rectangle, and no progress is reported. With a selection mask the swirled image
// is merged through it (MergeWithMask), so unselected pixels keep their value. 8-bit images
// take the same mapping on single values.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

void FilterSwirl(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double angle);
void FilterSwirl(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double angle);
// Every pixel of target within the source's size is written (under a mask: the source's pixel
// where unselected).
void FilterSwirl(const CFilterInfo* info, const CImageTile<CImage32, 128>& source, CImageTile<CImage32, 128>& target,
                 double angle);
void FilterSwirl(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& target,
                 double angle);

}  // namespace kelm
