// Channel filters: chromatic aberration (red and blue taken from shifted positions) and the
// channel operation (each output channel chosen from the source channels, their inverses,
// constants or the mean). One job a tile.
#pragma once

#include "kelm/filter/filter_info.h"

namespace kelm {

// source is an unchanged copy of image, of its size. Red comes from (x + dx, y + dy), blue from
// (x - dx, y + dy), transparent black beyond the source; green and alpha stay. Under a partial
// selection red and blue mix with the old values. Pixels transparent in the source stay.
void FilterChromaticAberration(const CFilterInfo* info, CImageTile<CImage32, 128>& image,
                               const CImageTile<CImage32, 128>& source, int dx, int dy);
void FilterChromaticAberration(const CFilterInfo* info, CImageTile<CImage64, 128>& image,
                               const CImageTile<CImage64, 128>& source, int dx, int dy);

// Selectors of the output alpha, red, green and blue: 0..3 source A, R, G, B; 4..7 their
// inverses (M - c); 8 zero; 9 full; 10 the mean floor((R + G + B) / 3); 11 its inverse; any
// other value keeps the channel. Transparent pixels are changed too. The selection applies like
// everywhere else: mask 0 or outside keeps the pixel, a partial mask mixes every channel.
void FilterChannelOp(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int alpha, int red, int green,
                     int blue);
void FilterChannelOp(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int alpha, int red, int green,
                     int blue);

}  // namespace kelm
