// The span fill as first written, one rule call per pixel and every seed kept in the order it
// was made, as the oracle of the run-based scan; and FillBucket and CFillBucketFast wrapped so
// that each call is also run through it and must give the same mask, answer, count and border.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/fill_bucket_rows.h"

namespace kelm::bucket_test {

template <class Rows, class Rule, class T8>
bool ScanFillByPixel(Rows& rows, T8& dst, int x, int y, uint8_t value, const Rule& rule,
              const NRECT* clip, CBucketResult* result, const int* areaLimit) {
  const int w = rows.Width();
  const int64_t clipX0 = clip != nullptr ? int64_t{clip->x} : INT64_MIN;
  const int64_t clipX1 = clip != nullptr ? int64_t{clip->x} + clip->width : INT64_MAX;
  const int64_t clipY0 = clip != nullptr ? int64_t{clip->y} : INT64_MIN;
  const int64_t clipY1 = clip != nullptr ? int64_t{clip->y} + clip->height : INT64_MAX;
  bool border = false;
  int64_t count = 0;
  NRECT box;
  std::vector<NPOS> seeds;
  seeds.push_back(NPOS{x, y});
  for (size_t i = 0; i < seeds.size(); ++i) {
    const NPOS seed = seeds[i];
    const int sy = seed.y;
    if (dst.PixelGet(seed.x, sy).v == 0 && sy >= clipY0 && sy < clipY1) {
      auto cur = rows.Fetch(sy);
      if (cur.Valid()) {
        auto up = rows.Fetch(sy - 1);
        auto down = rows.Fetch(sy + 1);
        bool upFlag = true;
        bool downFlag = true;
        // One seed per run of fillable pixels beside the span, per scan.
        auto check = [&](const auto& line, int c, int ny, bool& flag) {
          if (!line.Valid()) {
            if (result != nullptr) border = true;
            return;
          }
          if (rule.Stops(line.Get(c))) {
            flag = true;
          } else if (flag) {
            seeds.push_back(NPOS{c, ny});
            flag = false;
          }
        };
        int l = seed.x;
        for (;;) {
          if (l < clipX0 || l >= clipX1 || rule.Stops(cur.Get(l))) break;
          check(up, l, sy - 1, upFlag);
          check(down, l, sy + 1, downFlag);
          if (l == 0) {
            if (result != nullptr) border = true;
            l = -1;
            break;
          }
          --l;
        }
        cur = rows.Fetch(sy);
        up = rows.Fetch(sy - 1);
        down = rows.Fetch(sy + 1);
        upFlag = true;
        downFlag = true;
        int r = seed.x;
        for (;;) {
          if (r < clipX0 || r >= clipX1 || rule.Stops(cur.Get(r))) break;
          check(up, r, sy - 1, upFlag);
          check(down, r, sy + 1, downFlag);
          ++r;
          if (r == w) {
            if (result != nullptr) border = true;
            break;
          }
        }
        if (l + 1 <= r - 1) {
          dst.DrawXLine(l + 1, r - 1, sy, TBpp8{value}, 255);
          count += r - l - 1;
          const NRECT span(l + 1, sy, r - l - 1, 1);
          box.Add(&span);
        }
      }
    }
    if (areaLimit != nullptr && int64_t{box.width} * box.height >= *areaLimit) return false;
  }
  if (result != nullptr) {
    result->border = result->border || border;
    result->count = static_cast<int32_t>(result->count + count);
  }
  return true;
}


// A copy of a mask, pixel by pixel.
inline void CopyMask(const T8& from, T8& to) {
  to.Resize(from.Width(), from.Height());
  for (int y = 0; y < from.Height(); ++y) {
    for (int x = 0; x < from.Width(); ++x) {
      const TBpp8 v = from.PixelGet(x, y);
      if (v.v != 0) to.PixelSet(x, y, v);
    }
  }
}

// FillBucket, checked against the per-pixel scan on a copy of dst.
template <class T>
bool CheckedFillBucket(T& src, T8& dst, int x, int y, TBpp8 value, int tolerance,
                       const NRECT* clip, CBucketResult& result) {
  const bool valid = x >= 0 && y >= 0 && x < src.Width() && y < src.Height() && value.v != 0 &&
                     dst.Width() >= src.Width() && dst.Height() >= src.Height();
  T8 expected;
  CBucketResult expectedResult = result;
  bool expectedOk = false;
  if (valid) {
    CopyMask(dst, expected);
    const CBucketRule<typename T::PixelType> rule(src.PixelGet(x, y), tolerance);
    bucket_detail::CTileRows<T> rows{src};
    expectedOk = ScanFillByPixel(rows, expected, x, y, value.v, rule, clip, &expectedResult,
                                 nullptr);
  }
  const bool ok = FillBucket(src, dst, x, y, value, tolerance, clip, result);
  if (valid) {
    EXPECT_EQ(ok, expectedOk);
    EXPECT_EQ(Pixels(dst), Pixels(expected)) << "seed " << x << "," << y;
    EXPECT_EQ(result.count, expectedResult.count);
    EXPECT_EQ(result.border, expectedResult.border);
  }
  return ok;
}

// The source the oracle reads: the fill's own, or for the row cache a cache of its own over the
// same image, so that the fill under test still finds uncached rows.
template <class Src>
struct COracleSource {
  explicit COracleSource(Src& s) : src(s) {}
  Src& src;
};
template <class I8>
struct COracleSource<CBucketFastWrapper<I8>> {
  explicit COracleSource(CBucketFastWrapper<I8>& s) : src(s.image) {}
  CBucketFastWrapper<I8> src;
};

// CFillBucketFast's fill, checked against the per-pixel scan on a copy of dst.
template <class Src>
bool CheckedFast(Src& src, T8& dst, int x, int y, TBpp8 value, int tolerance, bool withSelection,
                 NRECT* clip, int* areaLimit) {
  COracleSource<Src> oracle(src);
  bucket_detail::CCachedRows<Src> rows{oracle.src, withSelection};
  const bool valid = x >= 0 && y >= 0 && x < src.Width() && y < src.Height() && value.v != 0 &&
                     dst.Width() >= src.Width() && dst.Height() >= src.Height() &&
                     rows.Fetch(y).Valid();
  T8 expected;
  bool expectedOk = false;
  if (valid) {
    CopyMask(dst, expected);
    const auto s = rows.Fetch(y).Get(x);
    const CBucketRule<std::remove_cv_t<decltype(s)>> rule(s, tolerance);
    expectedOk = ScanFillByPixel(rows, expected, x, y, value.v, rule, clip, nullptr, areaLimit);
  }
  const bool ok = CFillBucketFast<Src, T8>::_FillBucket(src, dst, x, y, value, tolerance,
                                                        withSelection, clip, areaLimit);
  if (valid) {
    EXPECT_EQ(ok, expectedOk);
    EXPECT_EQ(Pixels(dst), Pixels(expected)) << "seed " << x << "," << y;
  }
  return ok;
}

}  // namespace kelm::bucket_test
