// The scan-line core shared by FillBucket and CFillBucketFast (included by fill_bucket.h).
#pragma once

#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/pixel_types.h"

namespace kelm {
namespace bucket_detail {

inline TBpp8 BucketPixel(uint8_t v) { return TBpp8{v}; }
inline TBpp8 BucketPixel(TBpp8 v) { return v; }
inline TBpp32 BucketPixel(TBpp32 v) { return v; }

// A row of a cached row source: a plain pointer, null when the source has no such row.
template <class Cell>
struct CCachedLine {
  const Cell* row = nullptr;
  bool Valid() const { return row != nullptr; }
  auto Get(int x) const { return BucketPixel(row[x]); }
};

template <class Src>
struct CCachedRows {
  using Cell = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<Src&>().CacheLine(0, false))>>;
  using Line = CCachedLine<Cell>;
  Src& src;
  bool withSelection;
  int Width() const { return src.Width(); }
  int Height() const { return src.Height(); }
  Line Fetch(int y) const {
    if (y < 0 || y >= src.Height()) return Line{};
    return Line{src.CacheLine(y, withSelection)};
  }
};

// The fill proper. Both scans test both clip columns: a seed left or right of the clip then
// gives an empty span and no seeds. (Testing only the bound ahead of each scan would write
// outside the clip and leave the seed pixel unwritten, so its neighbours would seed it again
// forever.) Rows: Width(), Height(), Fetch(y) -> Line with Valid() and Get(x). With a
// result record, an absent neighbour row is the reference's frame (border); without one it is
// only skipped. The caller has checked the start point, the value and dst's size.
template <class Rows, class Rule, class T8>
bool SpanFill(Rows& rows, T8& dst, int x, int y, uint8_t value, const Rule& rule,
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

}  // namespace bucket_detail

template <class Src, class T8>
bool CFillBucketFast<Src, T8>::_FillBucket(Src& src, T8& dst, int x, int y, TBpp8 value,
                                           int tolerance, bool withSelection, NRECT* clip,
                                           int* areaLimit) {
  bucket_detail::CCachedRows<Src> rows{src, withSelection};
  const int w = rows.Width();
  const int h = rows.Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  if (value.v == 0 || dst.Width() < w || dst.Height() < h) return false;
  const auto seedLine = rows.Fetch(y);
  if (!seedLine.Valid()) return false;
  const auto s = seedLine.Get(x);
  const CBucketRule<std::remove_cv_t<decltype(s)>> rule(s, tolerance);
  return bucket_detail::SpanFill(rows, dst, x, y, value.v, rule, clip, nullptr, areaLimit);
}

extern template class CBucketFastWrapper<CImageTile<CImage8, 128>>;
extern template class CFillBucketFast<CBucketFastWrapper<CImageTile<CImage8, 128>>,
                                      CImageTile<CImage8, 128>>;

}  // namespace kelm
