// Flood fills that must stay inside a prepared area: the leak fill of the gap-closing bucket and
// the two kernels of the closed-area lasso fill. They follow the scan structure of FillBucket
// (seed list consumed by index, left then right scan from the seed's column, up and down flags)
// but compare pixels only for equality with the seed pixel, read once at the start point, and
// are bounded by further images. A point outside an image reads as 0.
//
//   kernel                 reference   area (must be non-zero)   bank
//   FillBucketLeak         8-bit ref   8-bit closed              8-bit: non-zero stops the first
//                                                                pass, 255 is filled by the second
//   FillBucketLasso        1-bit src   8-bit lasso               none
//   FillBucketLassoLeak2   1-bit src   8-bit lasso               1-bit: non-zero stops the first
//                                                                pass, filled by the second unless
//                                                                the first leaked
//
// The two lasso kernels run on CLassoFlood (lasso_flood.h), which keeps their scan on bit rows
// and reports the spans they write; dst must be all 0 on entry.
//
// Each returns false, writing nothing, for a start point outside the reference, a value of 0 or
// a dst smaller than the reference (the mask is the fill's only record of progress); else true.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket.h"

namespace kelm {

// Writes pixel by pixel, since a scan may stop at a bank pixel or a leak inside a run. Each
// written pixel re-arms the up and down flags where the closed image changes along the rows
// above and below; extra seeds are taken above and below the leftmost and the rightmost
// written pixels. clip (may be null) bounds seed rows and scan columns.
//
// FillBucketLeakScan is that scan as it reads: pixel rows, seed by seed. FillBucketLeak gives
// the same mask, counts, flags and change counters; over an empty mask with a bank of the
// reference's size it takes the same seeds in the same order on bit rows, a run of the first
// pass at a time, and writes the mask once at the end; otherwise it is the scan.
template <class TR, class TD, class TB, class TC>
bool FillBucketLeak(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y,
                    typename CImageTile<CImage8, 128>::PixelType value, const NRECT* clip,
                    CBucketResult& result);
template <class TR, class TD, class TB, class TC>
bool FillBucketLeakScan(TR& ref, TD& dst, TB& bank, TC& closed, int x, int y,
                        typename CImageTile<CImage8, 128>::PixelType value, const NRECT* clip,
                        CBucketResult& result);

// One region of equal pixels inside the lasso; leak is set when a pixel of the region, or its
// 4-neighbour inside the reference, has lasso value 0. tolerance is ignored.
template <class TS, class TD, class TL>
bool FillBucketLasso(int x, int y, TS& src, TD& dst, TL& lasso,
                     typename CImageTile<CImage8, 128>::PixelType value, int tolerance,
                     CBucketResult& result);

// As FillBucketLasso, stopping at the bank; when the region did not leak, the bank pixels it met
// are filled too (bankCount).
template <class TS, class TD, class TL, class TB>
bool FillBucketLassoLeak2(int x, int y, TS& src, TD& dst, TL& lasso, TB& bank,
                          typename CImageTile<CImage8, 128>::PixelType value, int tolerance,
                          CBucketResult& result);

}  // namespace kelm
