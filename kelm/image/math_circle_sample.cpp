#include "kelm/image/math_circle_sample.h"

#include <algorithm>
#include <cstdint>

#include "kelm/image/math_circle.h"
#include "kelm/image/math_circle_sum64.h"
#include "kelm/image/pixel_sum.h"

namespace kelm {
namespace {

constexpr int kCell = 128;

// Calls span(y, x0, x1) for the part inside the image of every disc row, x0 <= x1 inclusive,
// until span returns true. Rows and columns outside the image are never walked, so the work is
// bounded by the image whatever the radius; all coordinates are 64-bit, so no centre or radius
// can overflow.
template <class Image, class Span>
bool ForEachDiscSpan(const Image& image, int cx, int cy, int r, Span&& span) {
  if (r <= 0) return false;
  const int64_t y0 = std::max<int64_t>(int64_t{cy} - r, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{cy} + r, int64_t{image.Height()} - 1);
  const int64_t r2 = int64_t{r} * r;
  for (int64_t y = y0; y <= y1; ++y) {
    const int64_t dy = y - cy;
    const int64_t w = circle_detail::HalfWidth(r2 - dy * dy);
    const int64_t x0 = std::max<int64_t>(int64_t{cx} - w, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{cx} + w, int64_t{image.Width()} - 1);
    if (x0 > x1) continue;
    if (span(int(y), int(x0), int(x1))) return true;
  }
  return false;
}

// Splits the row span at cell borders: run(pixels, n) for a piece of a tile row, flat(colour, n)
// for a piece of a cell without a tile. Stops early when either returns true.
template <class Image, class Run, class Flat>
bool ForEachCellRun(const Image& image, int y, int x0, int x1, Run&& run, Flat&& flat) {
  const int row = y / kCell;
  const int ty = y % kCell;
  for (int x = x0; x <= x1;) {
    const int column = x / kCell;
    const int end = std::min(x1, column * kCell + kCell - 1);
    const int n = end - x + 1;
    const auto* tile = image.Tile(column, row);
    const auto* p = tile != nullptr ? tile->PixelAddress(x % kCell, ty) : nullptr;
    if (p != nullptr) {
      if (run(p, n)) return true;
    } else {
      if (flat(image.Color(column, row), n)) return true;
    }
    x = end + 1;
  }
  return false;
}

// Colour weighted by alpha. Within one piece of a tile row (at most 128 pixels) the 8-bit
// products fit 32 bits, so the 32-bit form sums a piece in 32 bits; everything is carried in the
// 64-bit sums.
template <class Pixel, class Sums, class Partial>
struct ColourSum {
  Sums s;
  bool Run(const Pixel* p, int n) {
    Partial b = 0, g = 0, r = 0, a = 0;
    for (int i = 0; i < n; ++i) {
      const Partial pa = p[i].a;
      b += p[i].b * pa;
      g += p[i].g * pa;
      r += p[i].r * pa;
      a += pa;
    }
    s.sumB += b, s.sumG += g, s.sumR += r, s.sumA += a;
    s.count += uint64_t(n);
    return false;
  }
  bool Flat(Pixel c, int n) {
    const uint64_t k = uint64_t(n), a = c.a;
    s.sumB += k * c.b * a, s.sumG += k * c.g * a, s.sumR += k * c.r * a, s.sumA += k * a;
    s.count += k;
    return false;
  }
  auto Result() const { return s.Average(); }
};
using Sum32 = ColourSum<TBpp32, CBpp32Sum, uint32_t>;

// The 64-bit runs are gathered and summed by the lanes form of circle_sample_detail a batch at
// a time, its sums kept across the runs of a batch.
struct Sum64 {
  static constexpr int kBatch = 64;
  // Provided, so that Sum64{} leaves the batch unset rather than clearing its 768 bytes per
  // pick-up: only the pieces gathered are read.
  Sum64() {}
  uint64_t sums[4] = {0, 0, 0, 0};
  uint64_t count = 0;
  const TBpp64* runs[kBatch];
  int lengths[kBatch];
  int pending = 0;
  bool Run(const TBpp64* p, int n) {
    if (pending == kBatch) Flush();
    runs[pending] = p;
    lengths[pending++] = n;
    count += uint64_t(n);
    return false;
  }
  bool Flat(TBpp64 c, int n) {
    const uint64_t k = uint64_t(n), a = c.a;
    sums[0] += k * c.b * a, sums[1] += k * c.g * a, sums[2] += k * c.r * a, sums[3] += k * a;
    count += k;
    return false;
  }
  void Flush() {
    if (pending > 0) circle_sample_detail::ColourSum64()(runs, lengths, pending, sums);
    pending = 0;
  }
  TBpp64 Result() {
    Flush();
    CBpp64Sum s;
    s.sumB = sums[0], s.sumG = sums[1], s.sumR = sums[2], s.sumA = sums[3], s.count = count;
    return s.Average();
  }
};

template <class Pixel, class Sum>
struct SumValue {
  Sum s;
  bool Run(const Pixel* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v += p[i].v;
    s.sum += v;
    s.count += uint64_t(n);
    return false;
  }
  bool Flat(Pixel c, int n) {
    s.sum += uint64_t(n) * c.v;
    s.count += uint64_t(n);
    return false;
  }
  auto Result() const { return s.Average(); }
};

template <class Image, class Acc>
auto Average(const Image& image, int cx, int cy, int r, Acc acc) {
  ForEachDiscSpan(image, cx, cy, r, [&](int y, int x0, int x1) {
    return ForEachCellRun(
        image, y, x0, x1, [&](const auto* p, int n) { return acc.Run(p, n); },
        [&](auto c, int n) { return acc.Flat(c, n); });
  });
  return acc.Result();
}

template <class Image>
bool Exists(const Image& image, int cx, int cy, int r) {
  return ForEachDiscSpan(image, cx, cy, r, [&](int y, int x0, int x1) {
    return ForEachCellRun(
        image, y, x0, x1,
        [](const auto* p, int n) {
          for (int i = 0; i < n; ++i) {
            if (tile_detail::Value(p[i]) != 0) return true;
          }
          return false;
        },
        [](auto c, int /*n*/) { return tile_detail::Value(c) != 0; });
  });
}

}  // namespace

TBpp64 GetCircleAverage(const CImageTile<CImage64, 128>& image, int cx, int cy, int r) {
  return Average(image, cx, cy, r, Sum64{});
}

TBpp32 GetCircleAverage(const CImageTile<CImage32, 128>& image, int cx, int cy, int r) {
  return Average(image, cx, cy, r, Sum32{});
}

TBpp16 GetCircleAverage(const CImageTile<CImage16, 128>& image, int cx, int cy, int r) {
  return Average(image, cx, cy, r, SumValue<TBpp16, CBpp16Sum>{});
}

TBpp8 GetCircleAverage(const CImageTile<CImage8, 128>& image, int cx, int cy, int r) {
  return Average(image, cx, cy, r, SumValue<TBpp8, CBpp8Sum>{});
}

// A 1-bit image has no value to average: its pick-up is always empty.
TBpp1 GetCircleAverage(const CImageTile<CImage1, 128>& /*image*/, int /*cx*/, int /*cy*/,
                       int /*r*/) {
  return TBpp1{};
}

bool GetCircleExists(const CImageTile<CImage64, 128>& image, int cx, int cy, int r) {
  return Exists(image, cx, cy, r);
}

bool GetCircleExists(const CImageTile<CImage16, 128>& image, int cx, int cy, int r) {
  return Exists(image, cx, cy, r);
}

}  // namespace kelm
