// The point filters: each builds its tables (CColorTable) and applies them with FilterTable
// through the context's rectangle and mask. Colour filters take or build their tables in the
// order R, G, B.
#pragma once

#include <cstdint>

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Levels, one set of parameters per colour channel (R, G, B) or for the single channel.
void FilterLevel(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const CLevelTableInfo* r,
                 const CLevelTableInfo* g, const CLevelTableInfo* b);
void FilterLevel(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const CLevelTableInfo* r,
                 const CLevelTableInfo* g, const CLevelTableInfo* b);
void FilterLevel(const CFilterInfo* info, CImageTile<CImage16, 128>& image, const CLevelTableInfo* level);
void FilterLevel(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const CLevelTableInfo* level);

// The negative. The 1-bit form walks the rectangle's pixels: with a mask only those whose mask
// value is at least 128 flip; afterwards uniform tiles fold back to flat cells.
void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage64, 128>& image);
void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage32, 128>& image);
void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage16, 128>& image);
void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage8, 128>& image);
void FilterNegaPosi(const CFilterInfo* info, CImageTile<CImage1, 128>& image);

// Posterisation to `levels` levels (2..256 from the dialog).
void FilterPoster(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int levels);
void FilterPoster(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int levels);
void FilterPoster(const CFilterInfo* info, CImageTile<CImage16, 128>& image, int levels);
void FilterPoster(const CFilterInfo* info, CImageTile<CImage8, 128>& image, int levels);

// Channel amplification in percent (0..300 from the dialog).
void FilterMul(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int r, int g, int b);

// Tone curves: N + 1 values within 0..N per channel (65,536 at 64 bits, 256 at 32 and 8 bits).
void FilterCurve(const CFilterInfo* info, CImageTile<CImage64, 128>& image, const double* r, const double* g,
                 const double* b);
void FilterCurve(const CFilterInfo* info, CImageTile<CImage32, 128>& image, const double* r, const double* g,
                 const double* b);
void FilterCurve(const CFilterInfo* info, CImageTile<CImage8, 128>& image, const double* curve);

// Every non-zero value of an 8-bit layer becomes v; zero stays zero.
void FilterHomogen(const CFilterInfo* info, CImageTile<CImage8, 128>& image, uint8_t v);

}  // namespace kelm
