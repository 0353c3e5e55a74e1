// Gaussian blur by standard deviation sigma of tiled 8-, 16-, 32- and 64-bit images and of plain
// 8- and 16-bit images, inside the context's rectangle and through its selection mask.
//
// Colour images have straight alpha: colours are averaged weighted by alpha (as if premultiplied
// and divided back), alpha plainly; single channels plainly. Integer sums, truncating divisions.
// Up to a box radius r = max(1, trunc sigma) of 8 a separable integer Gaussian table of
// trunc(3 sigma) + 1 weights w[i] = trunc(64 exp(-i^2 / (2 sigma^2))); above it three box passes
// of 2r + 1 pixels per axis, whose cost per pixel does not grow with the radius. The rectangle
// (clamped to the image) acts as the ends of the data: nothing outside it is read for the blur,
// so the image's border neither darkens nor fades. Lines that read all zero are skipped and
// leave their destination as it was. A sigma of 0 or less (or NaN) changes nothing.
//
// With a mask the blur goes to a temporary and is merged back by MergeWithMask. Progress reaches
// the context's callback; its answer is ignored (the blur always finishes).
#pragma once

#include "kelm/base/rect.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// In place: the Gaussian table for r <= 8, else the box passes. At 32 and 64 bits the box passes
// run per line B -> A, A -> B, B -> A along every row, then along every column, as parallel jobs
// over lines when multithreading is on and a pass has 512 lines or more; at 8 and 16 bits they
// run one box per line X, Y, X, Y, X, Y on the calling thread.
void GaussBlurBox(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double sigma);
void GaussBlurBox(const CFilterInfo* info, CImageTile<CImage16, 128>& image, double sigma);
void GaussBlurBox(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double sigma);
void GaussBlurBox(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double sigma);
// Plain images go through a temporary tiled copy.
void GaussBlurBox(const CFilterInfo* info, CImage8& image, double sigma);
void GaussBlurBox(const CFilterInfo* info, CImage16& image, double sigma);

// In place with the Gaussian table whatever sigma: one row pass and one column pass.
void GaussBlur(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double sigma);
void GaussBlur(const CFilterInfo* info, CImageTile<CImage16, 128>& image, double sigma);
void GaussBlur(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double sigma);
void GaussBlur(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double sigma);
void GaussBlur(const CFilterInfo* info, CImage8& image, double sigma);
void GaussBlur(const CFilterInfo* info, CImage16& image, double sigma);

// One Gaussian pass along rows (X) or columns (Y) of the rectangle from src into dst (same size;
// no mask). The 64-from-32 forms widen each source channel by 257 first.
void GaussBlurX(const CFilterInfo* info, CImageTile<CImage8, 128>& dst, const CImageTile<CImage8, 128>& src,
                double sigma);
void GaussBlurX(const CFilterInfo* info, CImageTile<CImage16, 128>& dst, const CImageTile<CImage16, 128>& src,
                double sigma);
void GaussBlurX(const CFilterInfo* info, CImageTile<CImage32, 128>& dst, const CImageTile<CImage32, 128>& src,
                double sigma);
void GaussBlurX(const CFilterInfo* info, CImageTile<CImage64, 128>& dst, const CImageTile<CImage64, 128>& src,
                double sigma);
void GaussBlurX(const CFilterInfo* info, CImageTile<CImage64, 128>& dst, const CImageTile<CImage32, 128>& src,
                double sigma);
void GaussBlurY(const CFilterInfo* info, CImageTile<CImage8, 128>& dst, const CImageTile<CImage8, 128>& src,
                double sigma);
void GaussBlurY(const CFilterInfo* info, CImageTile<CImage16, 128>& dst, const CImageTile<CImage16, 128>& src,
                double sigma);
void GaussBlurY(const CFilterInfo* info, CImageTile<CImage32, 128>& dst, const CImageTile<CImage32, 128>& src,
                double sigma);
void GaussBlurY(const CFilterInfo* info, CImageTile<CImage64, 128>& dst, const CImageTile<CImage64, 128>& src,
                double sigma);
void GaussBlurY(const CFilterInfo* info, CImageTile<CImage64, 128>& dst, const CImageTile<CImage32, 128>& src,
                double sigma);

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
