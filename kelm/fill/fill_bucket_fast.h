// The scan-line core shared by FillBucket and CFillBucketFast (included by fill_bucket.h, after
// the rules and the wrapper it uses).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/fill/fill_bucket.h"
#include "kelm/fill/fill_bucket_rows.h"
#include "kelm/fill/fill_bucket_region.h"
#include "kelm/fill/fill_bucket_runs.h"
#include "kelm/image/pixel_types.h"

namespace kelm {
namespace bucket_detail {

// A row of a cached row source: a plain pointer, null when the source has no such row.
template <class Cell>
struct CCachedLine {
  const Cell* row = nullptr;
  int width = 0;
  bool Valid() const { return row != nullptr; }
  auto Get(int x) const { return RunPixel(row[x]); }
  CLineSegment<Cell, decltype(RunPixel(Cell{}))> SegmentAt(int /*x*/) const {
    return {row, 0, width, {}};
  }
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
    return Line{src.CacheLine(y, withSelection), src.Width()};
  }
};

template <class Img>
constexpr bool kPlainRows<CTileRows<Img>> = true;

// The rows of the 8-bit row cache for the region fill: a row the cache holds is read there, any
// other straight from the image's tiles, which hold the same pixels, so that a fill does not
// copy out every row it reads.
template <class I8>
struct CWrapperRows {
  struct Line {
    const TBpp8* cached;
    CTileLine<I8> tile;
    int width;
    bool Valid() const { return true; }
    CLineSegment<TBpp8, TBpp8> SegmentAt(int x) const {
      if (cached != nullptr) return {cached, 0, width, {}};
      return tile.SegmentAt(x);
    }
  };
  const CBucketFastWrapper<I8>& src;
  int Width() const { return src.Width(); }
  int Height() const { return src.Height(); }
  Line Fetch(int y) const {
    return Line{reinterpret_cast<const TBpp8*>(src.lines[size_t(y)]), CTileLine<I8>(src.image, y),
                src.Width()};
  }
};
template <class I8>
constexpr bool kPlainRows<CWrapperRows<I8>> = true;

// The row source the region fill reads: the source itself, or for the row cache the form above.
template <class Rows>
Rows& RegionRows(Rows& rows) {
  return rows;
}
template <class I8>
CWrapperRows<I8> RegionRows(CCachedRows<CBucketFastWrapper<I8>>& rows) {
  return {rows.src};
}

// The seeds still to scan, in the order they were appended, in a ring that doubles when full,
// so that a long fill holds only the seeds it has yet to scan.
class CSeedQueue {
 public:
  bool Empty() const { return size_ == 0; }
  void Push(int x, int y) {
    if (size_ == ring_.size()) Grow();
    ring_[(head_ + size_) & (ring_.size() - 1)] = NPOS{x, y};
    ++size_;
  }
  // The oldest seed.
  NPOS Pop() {
    const NPOS s = ring_[head_];
    head_ = (head_ + 1) & (ring_.size() - 1);
    --size_;
    return s;
  }

 private:
  void Grow() {
    std::vector<NPOS> bigger(ring_.empty() ? 1024 : ring_.size() * 2);
    for (size_t i = 0; i < size_; ++i) bigger[i] = ring_[(head_ + i) & (ring_.size() - 1)];
    ring_.swap(bigger);
    head_ = 0;
  }
  std::vector<NPOS> ring_;
  size_t head_ = 0;
  size_t size_ = 0;
};

// The seeds one scan gives a neighbour row: one per run of passing pixels between the scan's
// first column `from` and its last `to` (either order), at the run's end nearest `from`, in
// scan order.
template <class Line, class Rule>
void RunSeeds(const Line& line, const Rule& rule, int from, int to, std::vector<int>& out) {
  out.clear();
  if (from <= to) {
    if (to - from < 16) {  // one piece: its run starts from its pass bits
      const uint32_t bits = LineBits(line, rule, from, to - from + 1);
      for (uint32_t starts = bits & ~(bits << 1); starts != 0; starts &= starts - 1)
        out.push_back(from + __builtin_ctz(starts));
      return;
    }
    for (int x = from; x <= to;) {
      const int c = FindRight(line, rule, x, to + 1, true);
      if (c > to) break;
      out.push_back(c);
      if (c == to) break;
      x = FindRight(line, rule, c + 1, to + 1, false) + 1;
    }
  } else {
    if (from - to < 16) {  // one piece: its run ends from its pass bits, highest first
      const int n = from - to + 1;
      const uint32_t bits = LineBits(line, rule, to, n);
      for (uint32_t ends = bits & ~(bits >> 1); ends != 0;) {
        const int k = 31 - __builtin_clz(ends);
        out.push_back(to + k);
        ends &= ~(1u << k);
      }
      return;
    }
    for (int x = from; x >= to;) {
      const int c = FindLeft(line, rule, x, to - 1, true);
      if (c < to) break;
      out.push_back(c);
      if (c == to) break;
      x = FindLeft(line, rule, c - 1, to - 1, false) - 1;
    }
  }
}

// Whether every mask pixel over the w x h reference is 0: flat cells of 0, stored cells all 0.
template <class T8>
bool MaskEmpty(const T8& dst, int w, int h) {
  constexpr int N = T8::kTileSize;
  const int columns = std::min(dst.Columns(), (w + N - 1) / N);
  const int rowsOfCells = std::min(dst.Rows(), (h + N - 1) / N);
  for (int r = 0; r < rowsOfCells; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto* t = dst.Tile(c, r);
      if (t == nullptr) {
        if (dst.Color(c, r).v != 0) return false;
        continue;
      }
      for (int y = 0; y < N; ++y) {
        const auto* p = t->PixelAddress(0, y);
        for (int x = 0; x < N; ++x) {
          if (p[x].v != 0) return false;
        }
      }
    }
  }
  return true;
}

// The fill proper. Each seed is scanned left, then right, from its own column, three rows
// fetched before each scan; the scan passes pixels while they pass the rule and lie inside the
// clip's columns, and appends one seed per run of passing pixels it passes above and below, at
// the run's first pixel in scan order, the row above before the row below at the same column.
// Both scans test both clip columns: a seed left or right of the clip then gives an empty span
// and no seeds. (Testing only the bound ahead of each scan would write outside the clip and leave
// the seed pixel unwritten, so its neighbours would seed it again forever.) Rows: Width(),
// Height(), Fetch(y) -> Line with Valid(), Get(x) and SegmentAt(x). With a result record, an
// absent neighbour row is the reference's frame (border); without one it is only skipped. The
// caller has checked the start point, the value and dst's size.
//
// The seeds are taken oldest first. When the mask starts empty and no area limit can stop the
// fill half way, every span is a whole run of passing pixels of the fill's 4-connected region,
// each run is written once, and every run beside a written span gets a seed, so the fill writes
// that region, and counts and borders it, in any order: RegionFill then finds it on bit rows.
template <class Rows, class Rule, class T8>
bool SpanFill(Rows& rows, T8& dst, int x, int y, uint8_t value, const Rule& rule,
              const NRECT* clip, CBucketResult* result, const int* areaLimit) {
  const int w = rows.Width();
  const int64_t clipX0 = clip != nullptr ? int64_t{clip->x} : INT64_MIN;
  const int64_t clipX1 = clip != nullptr ? int64_t{clip->x} + clip->width : INT64_MAX;
  const int64_t clipY0 = clip != nullptr ? int64_t{clip->y} : INT64_MIN;
  const int64_t clipY1 = clip != nullptr ? int64_t{clip->y} + clip->height : INT64_MAX;
  // The columns a scan may pass.
  const int lo = int(std::max<int64_t>(clipX0, 0));
  const int hi = int(std::min<int64_t>(clipX1, w));
  bool border = false;
  int64_t count = 0;
  NRECT box;
  if (areaLimit == nullptr && MaskEmpty(dst, w, rows.Height())) {
    auto&& regionRows = RegionRows(rows);
    return RegionFill(regionRows, dst, x, y, value, rule, lo, hi, clipY0, clipY1, result);
  }
  CSeedQueue seeds;
  seeds.Push(x, y);
  std::vector<int> upSeeds, downSeeds;
  // Appends the seeds of one scan: by column in scan order, above before below. A seed whose
  // mask pixel is already set would be dropped when its turn came, having changed nothing, so
  // it is not kept; nor is the right scan's seed at the seed's own column, which repeats the
  // left scan's (the first of the two fills that pixel, the second then finds it set).
  auto append = [&](int sy, int seedX, bool leftward, const CTileLine<T8>& maskUp,
                    const CTileLine<T8>& maskDown) {
    size_t u = 0, d = 0;
    if (!leftward) {
      if (!upSeeds.empty() && upSeeds[0] == seedX) u = 1;
      if (!downSeeds.empty() && downSeeds[0] == seedX) d = 1;
    }
    while (u < upSeeds.size() || d < downSeeds.size()) {
      const bool takeUp =
          d == downSeeds.size() ||
          (u < upSeeds.size() &&
           (leftward ? upSeeds[u] >= downSeeds[d] : upSeeds[u] <= downSeeds[d]));
      if (takeUp) {
        const int c = upSeeds[u++];
        if (maskUp.Get(c).v == 0) seeds.Push(c, sy - 1);
      } else {
        const int c = downSeeds[d++];
        if (maskDown.Get(c).v == 0) seeds.Push(c, sy + 1);
      }
    }
  };
  while (!seeds.Empty()) {
    const NPOS seed = seeds.Pop();
    const int sy = seed.y;
    if (dst.PixelGet(seed.x, sy).v == 0 && sy >= clipY0 && sy < clipY1) {
      auto cur = rows.Fetch(sy);
      if (cur.Valid()) {
        auto up = rows.Fetch(sy - 1);
        auto down = rows.Fetch(sy + 1);
        const bool passes = seed.x >= lo && seed.x < hi && !rule.Stops(cur.Get(seed.x));
        int l = seed.x;
        int r = seed.x;
        const CTileLine<T8> maskUp(&dst, sy - 1), maskDown(&dst, sy + 1);
        if (passes) {
          if (result != nullptr && (!up.Valid() || !down.Valid())) border = true;
          l = FindLeft(cur, rule, seed.x, lo - 1, false);
          if (l < 0 && result != nullptr) border = true;
          upSeeds.clear();
          downSeeds.clear();
          if (up.Valid()) RunSeeds(up, rule, seed.x, l + 1, upSeeds);
          if (down.Valid()) RunSeeds(down, rule, seed.x, l + 1, downSeeds);
          append(sy, seed.x, true, maskUp, maskDown);
        }
        cur = rows.Fetch(sy);
        up = rows.Fetch(sy - 1);
        down = rows.Fetch(sy + 1);
        if (passes) {
          r = FindRight(cur, rule, seed.x, hi, false);
          if (r == w && result != nullptr) border = true;
          upSeeds.clear();
          downSeeds.clear();
          if (up.Valid()) RunSeeds(up, rule, seed.x, r - 1, upSeeds);
          if (down.Valid()) RunSeeds(down, rule, seed.x, r - 1, downSeeds);
          append(sy, seed.x, false, maskUp, maskDown);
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
