// Flood fills for the bucket and the magic wand: from a seed point, mark in an 8-bit tiled mask
// the 4-connected region of reference pixels that match the seed pixel within a tolerance.
//
// Scan-line fill: seeds are appended to a list and consumed by an index that runs over the
// growing list (no recursion, nothing removed). Each seed is scanned left, then right, from its
// own column; while a scan passes pixels it looks at the rows above and below and appends one
// seed per run of fillable pixels there (up and down flags). The span is written with one
// DrawXLine. A seed whose mask pixel is already non-zero is dropped, so the mask is the only
// record of progress: the mask value must not be 0 and the mask must be at least the reference's
// size. Every kernel refuses (returns false, writes nothing) when that does not hold, because the
// fill would otherwise never end.
//
// Tolerance rule, in 8-bit units for every depth; p stops a fill begun on the seed pixel s when
//   64-bit: p != s and (tol < 2, or |A(p) - A(s)| > 256 tol, or sum |dBGR| > 768 tol)
//   32-bit: p != s and (tol < 2, or |A(p) - A(s)| > tol,     or sum |dBGR| > 3 tol)
//   16-bit: |p - s| > 256 tol;  8-bit: |p - s| > tol;  1-bit: p != s.
// The alpha difference is taken on the raw pixels; the colour sum after composing each pixel
// over opaque white (the all-zero pixel is white, an opaque pixel is used as it is, any other is
// drawn over white with PixelSet at full opacity). A difference equal to the threshold passes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket_result.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

void BucketPushSeed(std::vector<NPOS>& seeds, int x, int y);
// Keeps a parallel list of flags beside the seeds.
void BucketPushSeedLeak(std::vector<NPOS>& seeds, int x, int y, std::vector<bool>& flags,
                        bool flag);

// The 64-bit rule: true when pixel stops the fill begun on seed.
bool BucketPixelBreak(TBpp64 pixel, TBpp64 seed, int tolerance);

// The per-pixel test of each depth with the seed's part worked out once.
template <class P>
class CBucketRule;

template <>
class CBucketRule<TBpp64> {
 public:
  CBucketRule(TBpp64 seed, int tolerance);
  bool Stops(TBpp64 p) const {
    if (p.Value() == seed_.Value()) return false;
    return exact_ || Differs(p);
  }

 private:
  bool Differs(TBpp64 p) const;
  TBpp64 seed_;
  TBpp64 white_;  // the seed over opaque white
  int64_t alphaMax_;
  int64_t colourMax_;
  bool exact_;
};

template <>
class CBucketRule<TBpp32> {
 public:
  CBucketRule(TBpp32 seed, int tolerance);
  bool Stops(TBpp32 p) const {
    if (p.Value() == seed_) return false;
    return exact_ || Differs(p);
  }
  // Below tolerance 2 only the seed's own value passes.
  bool Exact() const { return exact_; }
  uint32_t SeedValue() const { return seed_; }

 private:
  bool Differs(TBpp32 p) const;
  uint32_t seed_;
  TBpp32 white_;
  int32_t alphaMax_;
  int32_t colourMax_;
  bool exact_;
};

template <>
class CBucketRule<TBpp16> {
 public:
  CBucketRule(TBpp16 seed, int tolerance)
      : seed_(seed.v), max_(int64_t{tolerance} * 256) {}
  bool Stops(TBpp16 p) const { return p.v != seed_ && std::abs(int32_t(p.v) - seed_) > max_; }

 private:
  int32_t seed_;
  int64_t max_;
};

template <>
class CBucketRule<TBpp8> {
 public:
  CBucketRule(TBpp8 seed, int tolerance) : seed_(seed.v), max_(tolerance) {}
  bool Stops(TBpp8 p) const { return p.v != seed_ && std::abs(int32_t(p.v) - seed_) > max_; }
  // The values that pass form one range, Low() to High().
  int Low() const { return max_ < 0 ? seed_ : int(std::max<int64_t>(int64_t{seed_} - max_, 0)); }
  int High() const {
    return max_ < 0 ? seed_ : int(std::min<int64_t>(int64_t{seed_} + max_, 255));
  }

 private:
  int32_t seed_;
  int32_t max_;
};

template <>
class CBucketRule<TBpp1> {
 public:
  CBucketRule(TBpp1 seed, int /*tolerance*/) : seed_(seed.v & 1) {}
  bool Stops(TBpp1 p) const { return (p.v & 1) != seed_; }

 private:
  uint8_t seed_;
};

// Fills from (x, y) over src into dst with `value`. Instances: T = CImageTile over CImage64,
// CImage32, CImage16, CImage8 and CImage1, T8 = CImageTile<CImage8, 128>. False, writing
// nothing, for a start point outside src, a value of 0 or a dst smaller than src; else true.
// clip (may be null) bounds the rows of the seeds and the columns of the scans.
template <class T, class T8>
bool FillBucket(T& src, T8& dst, int x, int y, typename CImageTile<CImage8, 128>::PixelType value,
                int tolerance, const NRECT* clip, CBucketResult& result);

// Reads an 8-bit tiled image row by row for CFillBucketFast: rows are copied out of the tiles
// in blocks of 64 into buffers of (tiles across x 128) bytes, indexed by absolute x, and kept
// until the wrapper goes. A row whose buffer cannot be allocated reads as blankLine (all 0).
template <class T8>
class CBucketFastWrapper {
 public:
  explicit CBucketFastWrapper(T8* image);
  ~CBucketFastWrapper();
  CBucketFastWrapper(const CBucketFastWrapper&) = delete;
  CBucketFastWrapper& operator=(const CBucketFastWrapper&) = delete;

  // Row y, or null outside the image. The bool is ignored (the engine's row source uses it).
  uint8_t* CacheLine(int y, bool withSelection);
  int Width() const { return image->Width(); }
  int Height() const { return height; }

  T8* image;
  int32_t height;
  std::vector<uint8_t*> lines;
  std::vector<uint8_t> blankLine;
};

// The span fill over a row source: any type with Width(), Height() and CacheLine(y, bool)
// returning the row's pixels (8-bit rows as uint8_t or TBpp8, 32-bit rows as TBpp32), or null.
// Rows sy, sy - 1 and sy + 1 are fetched before each scan; a null neighbour row is skipped.
// No result record. Each span grows a bounding rectangle; after each seed, when areaLimit is
// given and that rectangle covers *areaLimit pixels or more, the fill stops and returns false
// with its spans written. False also for a start point outside the source, a null seed row,
// a value of 0 or a dst smaller than the source; true when the fill completes.
template <class Src, class T8>
class CFillBucketFast {
 public:
  static bool _FillBucket(Src& src, T8& dst, int x, int y, TBpp8 value, int tolerance,
                          bool withSelection, NRECT* clip, int* areaLimit);
};

}  // namespace kelm

#include "kelm/fill/fill_bucket_fast.h"
