// Monochrome (by luma or by the mean of R, G and B) and line extraction. Both run on the calling
// thread; fully transparent pixels stay.
#pragma once

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_info.h"

namespace kelm {

// Tiles: the cells that hold pixels or a flat colour other than 0, a progress report before
// each; under a partial selection each channel mixes with the grey at 8-bit precision. Plain
// forms: the mask (of the image's size) skips 0 and otherwise mixes (grey m + c (255 - m)) / 255,
// truncating.
void FilterMonoY(const CFilterInfo* info, CImageTile<CImage32, 128>& image);
void FilterMonoY(const CFilterInfo* info, CImageTile<CImage64, 128>& image);
void FilterMonoRGB(const CFilterInfo* info, CImageTile<CImage32, 128>& image);
void FilterMonoRGB(const CFilterInfo* info, CImageTile<CImage64, 128>& image);
void FilterMonoY(CImage32* image, const CImage8* mask = nullptr);
void FilterMonoY(CImage64* image, const CImage8* mask = nullptr);
void FilterMonoRGB(CImage32* image, const CImage8* mask = nullptr);
void FilterMonoRGB(CImage64* image, const CImage8* mask = nullptr);

// Levels, then the pixel becomes black with alpha scaled by the inverted luma: light areas turn
// transparent, dark lines stay. The selection acts as a threshold at 128, not as a weight.
void FilterExtractingLines(const CFilterInfo* info, const CLevelTableInfo* level, CImageTile<CImage32, 128>& image);
void FilterExtractingLines(const CFilterInfo* info, const CLevelTableInfo* level, CImageTile<CImage64, 128>& image);

}  // namespace kelm
