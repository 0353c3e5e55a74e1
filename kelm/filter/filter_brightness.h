// Brightness and contrast: every value through CColorTable::MakeBright's table (brightness,
// contrast). Contrast 0 is neutral, -100 flattens to clamp(brightness + 128), 100 stretches every
// distance from the middle by 4.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

// A plain 8-bit image (brush textures), every pixel; nothing for a null image.
void FilterBrightness(CImage8* image, int brightness, int contrast);

// Tiled layers through the context (FilterTable); the 64-bit form uses the 16-bit table (the
// brightness counts 256 levels there), colour forms the same table for R, G and B.
void FilterBrightness(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int brightness, int contrast);
void FilterBrightness(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int brightness, int contrast);
void FilterBrightness(const CFilterInfo* info, CImageTile<CImage8, 128>& image, int brightness, int contrast);

}  // namespace kelm
