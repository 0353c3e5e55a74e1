// Line blurs of tiled images: the motion blur smears every pixel along one direction, the radial
// blur along the line joining it to a centre (a zoom blur). Both run one job per 128 x 128 tile of
// the context's rectangle that has content within a margin of tiles, read a source image and
// write only their own result tile, which the calling thread allocates before the run. Samples
// lie on a line at half-pixel steps (16.16 offsets, floored by arithmetic shifts) and are read
// without interpolation; samples outside the source are dropped and the kept ones renormalise.
//
// Every pixel of a chosen tile inside the image is written, also outside the rectangle. With a
// mask, value m (outside the mask 0) gives (blurred * m + source * (255 - m)) / 255, truncated.
// The in-place forms blur a private copy into the image. All forms return true; a cancel from the
// callback stops further batches and leaves the tiles not yet reached as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Distance in pixels to either side, angle in radians (0 along +x, pi/2 along +y, y downward).
// c = trunc(2 distance) samples a side with the weights w[i] = trunc(100 exp(-i^2 / (2 (0.33 c)^2)));
// colour channels are weighted by alpha too. A distance below 0.5 (or NaN) acts as 0.5, and one
// above 65536 as 65536.
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double distance, double angle);
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double distance, double angle);
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double distance, double angle);
// Reads source, writes the chosen tiles of result (same size).
bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& result,
                double distance, double angle);
bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage32, 128>& source,
                CImageTile<CImage32, 128>& result, double distance, double angle);
bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage64, 128>& source,
                CImageTile<CImage64, 128>& result, double distance, double angle);

// Equal weights over n = trunc(2 amount min(1, d / diagonal)) samples a side at 32 bits and
// n = trunc(2 amount d / diagonal) at 8 bits, d the distance to the centre (which may lie outside
// the image). Only kind 0 exists; other kinds act as 0. An amount of 0 or less (or NaN) copies,
// and n is capped at 2^20.
bool RadialBlur(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double amount, int centerX, int centerY,
                int kind);
bool RadialBlur(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double amount, int centerX,
                int centerY, int kind);
bool RadialBlur(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& result,
                double amount, int centerX, int centerY, int kind);
bool RadialBlur(const CFilterInfo* info, const CImageTile<CImage32, 128>& source,
                CImageTile<CImage32, 128>& result, double amount, int centerX, int centerY, int kind);

// The motion blur's weight table w[0..c] (exposed for tests).
std::vector<uint32_t> MotionBlurWeights(int c);

}  // namespace kelm
