// Mosaic, seeded noise and the median placeholder. All run on the calling thread and cannot be
// cancelled: the progress callback's answer is not used.
#pragma once

#include <cstdint>

#include "kelm/filter/filter_info.h"

namespace kelm {

// Every cell of a grid aligned to the layer origin (cells touching info->rect) becomes the mean
// of its pixels inside the layer: colour weighted by alpha, alpha the sum over all of them (clear
// ones included). Mode 0 mixes each pixel by its own selection value; mode 1 ("keep the square")
// replaces the whole cell when the cell's mean selection over all its positions is at least 1.
// Unselected pixels keep the source value. Always true.
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage64, 128>& src, CImageTile<CImage64, 128>& dst,
                  int cellWidth, int cellHeight, int mode);
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage32, 128>& src, CImageTile<CImage32, 128>& dst,
                  int cellWidth, int cellHeight, int mode);
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage16, 128>& src, CImageTile<CImage16, 128>& dst,
                  int cellWidth, int cellHeight, int mode);
bool FilterMosaic(const CFilterInfo* info, const CImageTile<CImage8, 128>& src, CImageTile<CImage8, 128>& dst,
                  int cellWidth, int cellHeight, int mode);

// The process-wide seed every noise run restarts the calling thread's generator from, so that a
// preview and the final run, or several layers, get the same offsets at the same positions.
void NoiseSeed(unsigned long long seed);

// Offsets in -r/2 .. r - 1 - r/2 with r = max(1, trunc(amount x channel maximum)) added to every
// pixel inside info->rect, one draw a channel (colour mode 0) or a pixel (grey mode 1);
// fully transparent pixels draw nothing. 1-bit images invert a bit with the chance
// min(r, 128) / 256 and take the selection as a threshold at 128. The one-image forms filter
// a copy of the layer back into it. Always true.
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double amount, int mode);
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double amount, int mode);
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage16, 128>& image, double amount);
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double amount);
bool FilterNoise(const CFilterInfo* info, CImageTile<CImage1, 128>& image, double amount);
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage64, 128>& src, CImageTile<CImage64, 128>& dst,
                 double amount, int mode);
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage32, 128>& src, CImageTile<CImage32, 128>& dst,
                 double amount, int mode);
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage16, 128>& src, CImageTile<CImage16, 128>& dst,
                 double amount);
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage8, 128>& src, CImageTile<CImage8, 128>& dst,
                 double amount);
bool FilterNoise(const CFilterInfo* info, const CImageTile<CImage1, 128>& src, CImageTile<CImage1, 128>& dst,
                 double amount);

// Not implemented: touches neither image and returns false.
bool MedianFilter(const CFilterInfo* info, const CImageTile<CImage32, 128>& src, CImageTile<CImage32, 128>& dst,
                  int radius);

}  // namespace kelm
