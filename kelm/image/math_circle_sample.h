// Pick-up under a whole-pixel disc of a tiled image (the disc of kelm/image/math_circle.h, top
// and bottom rows included). Pixels outside the image are not visited and not counted; a cell
// without a tile reads as its flat colour.
#pragma once

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// The average inside the disc; 0 for r <= 0 or when nothing is visited. Colour images weight
// the colour by alpha and average alpha over every visited pixel, transparent ones included:
// channel = sum(channel x alpha) / sum(alpha), alpha = sum(alpha) / count, truncated.
// Single-channel images average their values; a 1-bit image always gives 0.
TBpp64 GetCircleAverage(const CImageTile<CImage64, 128>& image, int cx, int cy, int r);
TBpp32 GetCircleAverage(const CImageTile<CImage32, 128>& image, int cx, int cy, int r);
TBpp16 GetCircleAverage(const CImageTile<CImage16, 128>& image, int cx, int cy, int r);
TBpp8 GetCircleAverage(const CImageTile<CImage8, 128>& image, int cx, int cy, int r);
TBpp1 GetCircleAverage(const CImageTile<CImage1, 128>& image, int cx, int cy, int r);

// Whether any pixel inside the disc is not zero (any channel); false for r <= 0.
bool GetCircleExists(const CImageTile<CImage64, 128>& image, int cx, int cy, int r);
bool GetCircleExists(const CImageTile<CImage16, 128>& image, int cx, int cy, int r);

}  // namespace kelm
