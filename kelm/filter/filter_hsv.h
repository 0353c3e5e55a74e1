// Hue, saturation and lightness filters in five colour models. Tile forms run one job per
// 128 x 128 tile on the job runner and honour the context's selection (mask 0 or outside: pixel
// unchanged; between 0 and 255: old and new mixed); fully transparent pixels keep their bytes;
// alpha never changes. The conversions back truncate, so neutral parameters may lower a channel
// by a step.
#pragma once

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Hue shift in degrees; saturation and value factors, 1 neutral, results capped at full.
// 32-bit layers convert in integer HSV (tenths of a degree, per mille), 64-bit ones in single
// precision.
void FilterHSV(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double saturation, double value);
void FilterHSV(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double saturation, double value);

// HLS with lightness and saturation factors, 1 neutral, capped at 1.
void FilterHLS(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double lightness, double saturation);
void FilterHLS(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double lightness, double saturation);

// HLS hue and saturation factor, then every channel pulled linearly toward black (lightness
// below 1, 0 black) or white (above 1, 2 white); lightness clamped into 0..2.
void FilterHLS2(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double lightness, double saturation);
void FilterHLS2(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double lightness, double saturation);

// Whole degrees and percent (-100..100, 0 neutral): saturation and lightness pushed toward their
// limits (positive) or toward 0 (negative) by that share.
void FilterHLS3(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int hue, int lightness, int saturation);
void FilterHLS3(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int hue, int lightness, int saturation);

// Hue shift in degrees; chroma and luma amounts in -1..1: above 0 toward 1 by that share of the
// distance left, below 0 scaled by (1 + amount). Greys keep no hue, so they stay grey under a
// hue shift and a raised chroma.
void FilterHCL(const CFilterInfo* info, CImageTile<CImage32, 128>& image, float hue, float chroma, float luma);
void FilterHCL(const CFilterInfo* info, CImageTile<CImage64, 128>& image, float hue, float chroma, float luma);

// Plain images: every pixel, transparent ones included, with hue shifts in 0..360 (a shifted
// hue loses 360 once it reaches 360 and is never raised). The mask forms take a mask of the
// image's size, skip pixels whose mask is 0 and write the others through the opacity setter
// (the mask value, widened to 16 bits for 64-bit images).
void FilterHSV(CImage32* image, double hue, double saturation, double value);
void FilterHSV(CImage32* image, const CImage8* mask, double hue, double saturation, double value);
void FilterHSV(CImage64* image, double hue, double saturation, double value);
void FilterHSV(CImage64* image, const CImage8* mask, double hue, double saturation, double value);
void FilterHLS(CImage32* image, double hue, double lightness, double saturation);
void FilterHLS(CImage32* image, const CImage8* mask, double hue, double lightness, double saturation);

}  // namespace kelm
