// Gaussian blur of tiled colour images with straight alpha (32- and 64-bit): colours averaged
// weighted by alpha, alpha averaged plainly, integer sums and truncating divisions. Up to a box
// radius of 8 (sigma below 9) a separable integer Gaussian table of trunc(3 sigma) + 1 weights
// w[i] = trunc(64 exp(-i^2 / (2 sigma^2))); above it three box passes per axis, whose cost per
// pixel does not grow with the radius. The blur works inside a rectangle, whose ends act as the
// ends of the data. Lines that read all zero are skipped (left as they were).
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// In place inside rect (clamped to the image). A sigma of 0 or less leaves the image as it is.
// The box passes run as parallel jobs over lines when multithreading is on and the rectangle
// has 512 lines or more.
void GaussBlurBoxRect(CImageTile<CImage32, 128>& image, const NRECT& rect, double sigma);
void GaussBlurBoxRect(CImageTile<CImage64, 128>& image, const NRECT& rect, double sigma);

// Blurs rect of src as if the pixels around it were data too (a margin of trunc(3 sigma) + 1 is
// read) and copies the blurred rectangle to (x, y) of dst; nothing else of dst changes. The
// 32-to-64-bit form widens each channel by 257 first.
void GaussBlurBox(CImageTile<CImage32, 128>& dst, int x, int y, CImageTile<CImage32, 128>& src,
                  const NRECT* rect, double sigma);
void GaussBlurBox(CImageTile<CImage64, 128>& dst, int x, int y, CImageTile<CImage64, 128>& src,
                  const NRECT* rect, double sigma);
void GaussBlurBox(CImageTile<CImage64, 128>& dst, int x, int y, CImageTile<CImage32, 128>& src,
                  const NRECT* rect, double sigma);

}  // namespace kelm
