// Colour balance: a midtone-weighted pull toward six colours that keeps each pixel's luma.
#pragma once

#include <cstdint>

#include "kelm/filter/filter_info.h"

namespace kelm {

// Strengths toward red, yellow, green, cyan, blue and magenta; only values above 0 act.
struct TColorBalance {
  int32_t red = 0, yellow = 0, green = 0, cyan = 0, blue = 0, magenta = 0;
};

// One pixel in place: lightness L = (max + min) >> 1 below 2 or above 253 stays; otherwise each
// acting colour is blended in at opacity low 8 bits of (s (128 - |L - 128|)) >> 9, and the
// result's hue and chroma are combined with the original luma.
void ColorBalance(TBpp32& pixel, const TColorBalance& balance);

// Tiles: the balanced pixel is set at the mask's opacity (weighted by the pixel's alpha), one job
// a tile. Plain forms: every pixel with alpha above 0; the mask form skips mask 0 and sets the
// others at the mask value.
void FilterBalance(const CFilterInfo* info, CImageTile<CImage32, 128>& image, TColorBalance balance);
void FilterBalance(CImage32* image, TColorBalance balance);
void FilterBalance(CImage32* image, const CImage8* mask, TColorBalance balance);

}  // namespace kelm
