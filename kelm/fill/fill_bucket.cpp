/*
 * Sets up bucket fills over tiled images. FillBucket checks its arguments, builds a CBucketRule
 * from the seed pixel and passes it to SpanFill with a row reader over the source and the 8-bit
 * destination. The rules for 32-bit and 64-bit pixels compare alpha as stored and colour after
 * composing over white, against limits fixed at construction. Separately, the row wrapper gives an
 * 8-bit tiled image as flat rows, copied out in bands on first request and kept until the wrapper
 * is destroyed.
 */
#include "kelm/fill/fill_bucket.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "kelm/fill/fill_bucket_rows.h"
#include "kelm/image/img_base.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

void BucketPushSeed(std::vector<NPOS>& seeds, int x, int y) { seeds.push_back(NPOS{x, y}); }

void BucketPushSeedLeak(std::vector<NPOS>& seeds, int x, int y, std::vector<bool>& flags,
                        bool flag) {
  seeds.push_back(NPOS{x, y});
  try {
    // Growing the flag list can throw after the seed is already stored, so the seed is taken back
    // before the exception goes on.
    flags.push_back(flag);
  } catch (...) {
    seeds.pop_back();  // the two lists stay parallel
    throw;
  }
}

namespace {

// p composed over opaque white: 0 is white, an opaque pixel stays, any other is drawn over white.
TBpp32 OverWhite(TBpp32 p) {
  if (p.Value() == 0) return TBpp32::FromValue(0xFFFFFFFFu);
  if (p.a == 255) return p;
  TBpp32 d = TBpp32::FromValue(0xFFFFFFFFu);
  PixelSet(&d, &p, 255);
  return d;
}

TBpp64 OverWhite(TBpp64 p) {
  if (p.Value() == 0) return TBpp64::FromValue(~uint64_t{0});
  if (p.a == 0xFFFF) return p;
  TBpp64 d = TBpp64::FromValue(~uint64_t{0});
  PixelSet(&d, &p, 0xFFFF);
  return d;
}

// Sum of the absolute differences of the three colour channels, alpha left out: at most 765 for
// 8-bit channels and 196605 for 16-bit ones.
template <class P>
int64_t ColourSum(P a, P b) {
  return std::abs(int64_t{a.b} - b.b) + std::abs(int64_t{a.g} - b.g) +
         std::abs(int64_t{a.r} - b.r);
}

}  // namespace

// The tolerance is in 8-bit steps, scaled by 256 to 16-bit channels; the colour limit covers three
// channels summed. Tolerance 10 allows 2560 in alpha and 7680 in colour.
CBucketRule<TBpp64>::CBucketRule(TBpp64 seed, int tolerance)
    : seed_(seed),
      white_(OverWhite(seed)),
      alphaMax_(int64_t{tolerance} * 256),
      colourMax_(int64_t{tolerance} * 768),
      exact_(tolerance < 2) {}

bool CBucketRule<TBpp64>::Differs(TBpp64 p) const {
  if (std::abs(int64_t{p.a} - seed_.a) > alphaMax_) return true;
  return ColourSum(OverWhite(p), white_) > colourMax_;
}

CBucketRule<TBpp32>::CBucketRule(TBpp32 seed, int tolerance)
    : seed_(seed.Value()),
      white_(OverWhite(seed)),
      alphaMax_(tolerance),
      colourMax_(tolerance > INT32_MAX / 3 ? INT32_MAX : tolerance * 3),
      exact_(tolerance < 2) {}

bool CBucketRule<TBpp32>::Differs(TBpp32 p) const {
  if (std::abs(int32_t{p.a} - int32_t{TBpp32::FromValue(seed_).a}) > alphaMax_) return true;
  return ColourSum(OverWhite(p), white_) > colourMax_;
}

bool BucketPixelBreak(TBpp64 pixel, TBpp64 seed, int tolerance) {
  return CBucketRule<TBpp64>(seed, tolerance).Stops(pixel);
}

// Returns false, leaving result untouched, when the seed lies outside src, the value is zero or
// dst is smaller than src in either direction; a larger dst is accepted.
template <class T, class T8>
bool FillBucket(T& src, T8& dst, int x, int y, typename CImageTile<CImage8, 128>::PixelType value,
                int tolerance, const NRECT* clip, CBucketResult& result) {
  if (x < 0 || y < 0 || x >= src.Width() || y >= src.Height()) return false;
  if (value.v == 0 || dst.Width() < src.Width() || dst.Height() < src.Height()) return false;
  const CBucketRule<typename T::PixelType> rule(src.PixelGet(x, y), tolerance);
  bucket_detail::CTileRows<T> rows{src};
  return bucket_detail::SpanFill(rows, dst, x, y, value.v, rule, clip, &result, nullptr);
}

using T8 = CImageTile<CImage8, 128>;
template bool FillBucket(CImageTile<CImage64, 128>&, T8&, int, int, TBpp8, int, const NRECT*,
                         CBucketResult&);
template bool FillBucket(CImageTile<CImage32, 128>&, T8&, int, int, TBpp8, int, const NRECT*,
                         CBucketResult&);
template bool FillBucket(CImageTile<CImage16, 128>&, T8&, int, int, TBpp8, int, const NRECT*,
                         CBucketResult&);
template bool FillBucket(CImageTile<CImage8, 128>&, T8&, int, int, TBpp8, int, const NRECT*,
                         CBucketResult&);
template bool FillBucket(CImageTile<CImage1, 128>&, T8&, int, int, TBpp8, int, const NRECT*,
                         CBucketResult&);

// ---- The row cache of an 8-bit tiled image ----

template <class I8>
CBucketFastWrapper<I8>::CBucketFastWrapper(I8* img)
    : image(img),
      height(img != nullptr ? img->Height() : 0),
      lines(static_cast<size_t>(height), nullptr),
      blankLine(static_cast<size_t>(img != nullptr ? img->Columns() : 0) * I8::kTileSize, 0) {}

template <class I8>
CBucketFastWrapper<I8>::~CBucketFastWrapper() {
  // Rows never loaded are still null, which free ignores; blankLine belongs to its vector and is
  // never stored in lines.
  for (uint8_t* line : lines) std::free(line);
}

template <class I8>
uint8_t* CBucketFastWrapper<I8>::CacheLine(int y, bool /*withSelection*/) {
  if (y < 0 || y >= height) return nullptr;
  if (lines[size_t(y)] != nullptr) return lines[size_t(y)];
  const size_t bytes = size_t(image->Columns()) * I8::kTileSize;
  // Rows load in bands of 64: y = 130 in an image 150 high loads rows 128 to 149.
  const int first = y & ~63;
  const int last = std::min(first + 64, height);
  for (int row = first; row < last; ++row) {
    // A row already held keeps its buffer, so pointers handed out earlier stay valid.
    if (lines[size_t(row)] != nullptr) continue;
    auto* buf = static_cast<uint8_t*>(NImageMalloc(bytes));
    if (buf == nullptr) continue;
    image->CachePush(reinterpret_cast<TBpp8*>(buf), 0, row, image->Width());
    lines[size_t(row)] = buf;
  }
  // A row whose allocation failed stays null in lines, so the caller gets the shared blank row and
  // the next request tries again.
  return lines[size_t(y)] != nullptr ? lines[size_t(y)] : blankLine.data();
}

template class CBucketFastWrapper<T8>;
template class CFillBucketFast<CBucketFastWrapper<T8>, T8>;

}  // namespace kelm
