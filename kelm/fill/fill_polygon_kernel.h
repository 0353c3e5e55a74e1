// The polygon scan converter's pieces and kernels as templates, shared by the files that
// instantiate them per image family (fill_polygon*.cpp) so that no one file compiles every image
// type. Included only by those files.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "kelm/base/airbrush_table.h"
#include "kelm/base/numeric.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_plain.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm {
namespace polygon_scan {

// Lower and upper end of an edge's y extent, and the x of the end with the smaller y. The
// comparisons are written once so that the band filter, the crossing test and the kernels'
// precomputed edges agree even for points that are not numbers.
inline double EdgeYMin(const CVector2<double>& a, const CVector2<double>& b) {
  return std::min(a.y, b.y);
}
inline double EdgeYMax(const CVector2<double>& a, const CVector2<double>& b) {
  return std::max(a.y, b.y);
}
inline double EdgeXTop(const CVector2<double>& a, const CVector2<double>& b) {
  return b.y < a.y ? b.x : a.x;
}

// ---- Shared pieces of the kernels ----

constexpr int kCrossingCap = 256;  // storing the 256th crossing of a sample line fails
constexpr int kBandRows = 16;

// ((v + 1) + ((v + 1) >> 8)) >> 8: floor(v / 255) up to 65789.
inline uint64_t Div255u(uint64_t v) { return ((v + 1) + ((v + 1) >> 8)) >> 8; }

// A band edge ready for the crossing test: the same values FindIntersection computes.
struct TBandEdge {
  double ymin, ymax, xTop, dxdy;
  int dir;  // +1 downward (upper), -1 upward
};

// 16 bits for the 16- and 64-bit images, 8 otherwise.
template <class I>
using TOpacityOf = TPlainOpacity<TImagePixel<I>>;

// Per-call storage of a kernel: allocated once, never per row.
struct CScanState {
  std::vector<TBandEdge> band;
  std::vector<double> ymin, ymax;  // per edge of the caller's table
  std::unique_ptr<double[]> xs;
  std::unique_ptr<int8_t[]> dirs;
  double tmpX[kCrossingCap];
  int8_t tmpD[kCrossingCap];

  bool Init(const CPolySides& sides, int lines) {
    const size_t n = size_t(sides.Num());
    try {
      band.reserve(n);
      ymin.resize(n);
      ymax.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The y extents once per call, so that each band's filter is a pass over two arrays.
    for (size_t i = 0; i < n; ++i) {
      const CPolySides::TPolySide& e = sides.Side(int(i));
      ymin[i] = EdgeYMin(*e.p0, *e.p1);
      ymax[i] = EdgeYMax(*e.p0, *e.p1);
    }
    xs.reset(new (std::nothrow) double[size_t(lines) * kCrossingCap]);
    dirs.reset(new (std::nothrow) int8_t[size_t(lines) * kCrossingCap]);
    return xs != nullptr && dirs != nullptr;
  }

  // The edges whose closed y extent meets [y, y + 16], in table order; horizontal edges never
  // cross and are left out.
  void Rebuild(const CPolySides& sides, double y) {
    band.clear();
    const double y2 = y + double(kBandRows);
    const size_t n = ymin.size();
    const double* lo = ymin.data();
    const double* hi = ymax.data();
    for (size_t i = 0; i < n; ++i) {
      if (!(hi[i] >= y && lo[i] <= y2)) continue;
      const CPolySides::TPolySide& s = sides.Side(int(i));
      const CVector2<double>& a = *s.p0;
      const CVector2<double>& b = *s.p1;
      if (a.y == b.y) continue;
      band.push_back(TBandEdge{lo[i], hi[i], EdgeXTop(a, b), (b.x - a.x) / (b.y - a.y),
                               b.y > a.y ? 1 : -1});
    }
  }

  // Crossings of the line at nominal height v into line slot k; -1 on the 256th crossing.
  template <bool Dirs>
  int Collect(int k, double v) {
    const double ys = v + CPolySides::kSampleOffset;
    double* x = xs.get() + size_t(k) * kCrossingCap;
    int8_t* d = dirs.get() + size_t(k) * kCrossingCap;
    int n = 0;
    for (const TBandEdge& e : band) {
      if (ys >= e.ymin && ys <= e.ymax) {
        if (n == kCrossingCap - 1) return -1;
        x[n] = (ys - e.ymin) * e.dxdy + e.xTop;
        if constexpr (Dirs) d[n] = int8_t(e.dir);
        ++n;
      }
    }
    return n;
  }

  // Ascending and stable: the order the exchange sort of adjacent pairs (swap only when the left
  // is strictly greater) gives. Insertion sort for short lines, a merge sort for long ones; a
  // line holding a value that is not a number takes the exchange sort itself, whose result
  // then depends on the passes.
  template <bool Dirs>
  void Sort(int k, int n) {
    double* x = xs.get() + size_t(k) * kCrossingCap;
    int8_t* d = dirs.get() + size_t(k) * kCrossingCap;
    bool nan = false;
    for (int i = 0; i < n; ++i) nan |= std::isnan(x[i]);
    if (nan) {
      for (int pass = 0; pass < n - 1; ++pass) {
        for (int i = 0; i + 1 < n; ++i) {
          if (x[i] > x[i + 1]) {
            std::swap(x[i], x[i + 1]);
            if constexpr (Dirs) std::swap(d[i], d[i + 1]);
          }
        }
      }
      return;
    }
    if (n <= 32) {
      InsertionSort<Dirs>(x, d, 0, n);
      return;
    }
    // Runs of 16 by insertion, then bottom-up merges between x and the scratch arrays.
    for (int i = 0; i < n; i += 16) InsertionSort<Dirs>(x, d, i, std::min(n, i + 16));
    double* srcX = x;
    int8_t* srcD = d;
    double* dstX = tmpX;
    int8_t* dstD = tmpD;
    for (int w = 16; w < n; w *= 2) {
      for (int lo = 0; lo < n; lo += 2 * w) {
        const int mid = std::min(n, lo + w), hi = std::min(n, lo + 2 * w);
        int i = lo, j = mid, o = lo;
        while (i < mid && j < hi) {
          // Take from the right run only when strictly smaller: equal values keep their order.
          if (srcX[j] < srcX[i]) {
            dstX[o] = srcX[j];
            if constexpr (Dirs) dstD[o] = srcD[j];
            ++j;
          } else {
            dstX[o] = srcX[i];
            if constexpr (Dirs) dstD[o] = srcD[i];
            ++i;
          }
          ++o;
        }
        for (; i < mid; ++i, ++o) {
          dstX[o] = srcX[i];
          if constexpr (Dirs) dstD[o] = srcD[i];
        }
        for (; j < hi; ++j, ++o) {
          dstX[o] = srcX[j];
          if constexpr (Dirs) dstD[o] = srcD[j];
        }
      }
      std::swap(srcX, dstX);
      std::swap(srcD, dstD);
    }
    if (srcX != x) {
      std::memcpy(x, srcX, size_t(n) * sizeof(double));
      if constexpr (Dirs) std::memcpy(d, srcD, size_t(n));
    }
  }

  template <bool Dirs>
  static void InsertionSort(double* x, int8_t* d, int from, int to) {
    for (int i = from + 1; i < to; ++i) {
      const double v = x[i];
      int8_t dv = 0;
      if constexpr (Dirs) dv = d[i];
      int j = i;
      while (j > from && x[j - 1] > v) {
        x[j] = x[j - 1];
        if constexpr (Dirs) d[j] = d[j - 1];
        --j;
      }
      x[j] = v;
      if constexpr (Dirs) d[j] = dv;
    }
  }

  const double* X(int k) const { return xs.get() + size_t(k) * kCrossingCap; }
  const int8_t* D(int k) const { return dirs.get() + size_t(k) * kCrossingCap; }
};

// Calls span(l, r) for every span of a sorted sample line by the rule: even-odd pairs, or the
// non-zero intervals with the winding count and the "starts where the last one ended" rule.
// Spans whose right end is below 0, whose left end is at or past w, whose ends are equal or not
// numbers are skipped.
template <bool NZ, class Span>
inline void ForEachSpan(const double* x, const int8_t* d, int n, double w, Span&& span) {
  if constexpr (!NZ) {
    for (int i = 0; i + 1 < n; i += 2) {
      const double l = x[i], r = x[i + 1];
      if (r < 0 || l >= w || l == r || std::isnan(l) || std::isnan(r)) continue;
      span(l, r);
    }
  } else {
    double prev = -999.9;
    int winding = 0;
    for (int k = 1; k < n; ++k) {
      winding += d[k - 1];
      double l = x[k - 1];
      const double r = x[k];
      if (r < 0 || l >= w || l == r || std::isnan(l) || std::isnan(r)) continue;
      if (winding == 0) continue;
      // A span that starts exactly where the last drawn one ended takes that whole pixel, so the
      // meeting pixel is drawn in full by the second span instead of partly by both.
      if (l == prev) l = std::trunc(l);
      span(l, r);
      prev = r;
    }
  }
}

// Whole-pixel span ends: a = trunc(l + 0.5), b = trunc(r + 0.5), b lowered by one when above a,
// so the pixels whose centre lies in (l, r] are drawn, or pixel a alone when none does. The ends
// are clamped far outside any image first, which draws the same pixels.
inline void RoundSpan(double l, double r, int64_t* a, int64_t* b) {
  constexpr double kFar = 4.0e15;
  l = std::clamp(l, -kFar, kFar);
  r = std::clamp(r, -kFar, kFar);
  *a = int64_t(std::trunc(l + 0.5));
  *b = int64_t(std::trunc(r + 0.5));
  if (*b > *a) --*b;
}

// ---- Fast kernels ----

template <class I, bool NZ>
bool FillFast(const CPolygonInfo* info, I* image, const CPolySides& sides, TImagePixel<I> color,
              int opacity, int y0, int y1) {
  if (info == nullptr || image == nullptr) return false;
  if (y0 > y1) return true;
  CScanState s;
  if (!s.Init(sides, 1)) return false;
  const double w = double(image->Width());
  // The fast path passes the opacity in the image's own width (its low bits).
  const auto op = static_cast<TOpacityOf<I>>(opacity);
  // An opaque colour at full opacity: the anti-aliased span kernels of the 8- and 32-bit images
  // blend every middle pixel to exactly c, which the whole-pixel span drawing writes as a plain
  // copy. Long spans are drawn as their two end pieces through DrawXLineAA and the middle through
  // DrawXLine: the same pixels at memory speed.
  bool solid = false;
  if constexpr (std::is_same_v<TImagePixel<I>, TBpp32>) {
    solid = color.a == 255 && op == 255;
  } else if constexpr (std::is_same_v<TImagePixel<I>, TBpp8>) {
    solid = op == 255;
  }
  for (int64_t y = y0; y <= y1; ++y) {
    if (y == y0 || (y & (kBandRows - 1)) == 0) s.Rebuild(sides, double(y));
    const int n = s.Collect<NZ>(0, double(y));
    if (n < 0) return false;
    if (n == 0 || (n & 1) != 0 || !info->draw) continue;
    s.Sort<NZ>(0, n);
    const int row = int(y);
    ForEachSpan<NZ>(s.X(0), s.D(0), n, w, [&](double l, double r) {
      l = std::max(0.0, l);
      r = std::min(w, r);
      if (info->aaX) {
        if (solid) {
          // The kernel's end pixels: the one holding l, and the one holding r (or the last of
          // the row when r reaches the width).
          const int first = int(l);
          const int last = r >= w ? int(w) - 1 : int(r);
          if (last - first >= 3) {
            // Pixel first comes from the left piece as from the whole span (first + 1 gets no
            // coverage there); the middle is c; the right piece gives last - 1 full coverage,
            // which is c again, and last as the whole span would.
            image->DrawXLineAA(l, first + 1.0, row, color, op);
            image->DrawXLine(first + 1, last - 1, row, color, op);
            image->DrawXLineAA(last - 1.0, r, row, color, op);
            return;
          }
        }
        image->DrawXLineAA(l, r, row, color, op);
      } else {
        int64_t a, b;
        RoundSpan(l, r, &a, &b);
        image->DrawXLine(int(a), int(b), row, color, op);
      }
    });
  }
  return true;
}

// ---- Coverage of one row ----
//
// The sub-lines' coverage rows are what drawing each span into an 8-bit row of its own with
// value 255 at full opacity leaves there (anti-aliased ends composited over what the row holds),
// summed per column. Written out, that is n x width bytes drawn, read and cleared per row. Here
// the sum is kept as one difference row instead: a span adds its fully covered middle as +255 at
// its first pixel and -255 after its last, and its end pixels as single values. Within one
// sub-line the spans come sorted and disjoint, so a pixel can be drawn twice only where one span
// ends and the next begins; that pixel is held back (pending) until the sub-line moves past it,
// and the second drawing is composited onto it exactly as the 8-bit row would do. The sum is then
// the prefix sum of the difference row, over the pixels of the row's extent only; what spans
// drew outside it is dropped with the row. The tests keep the written-out byte rows as the
// reference.

class CCoverageRow {
 public:
  bool Init(int width) {
    width_ = width;
    diff_.reset(new (std::nothrow) int32_t[size_t(width) + 2]());
    return diff_ != nullptr;
  }

  void BeginLine() {
    pending_ = -1;
    runLo_ = 0;
    runHi_ = -1;
  }
  void EndLine() {
    Flush();
    FlushRun();
  }

  // What CImage8::DrawXLineAA(x0, x1, y, 255, 255) writes, pixel for pixel.
  void SpanAA(double x0, double x1) {
    const int width = width_;
    if (width <= 0 || std::isnan(x0) || std::isnan(x1)) return;
    double lo = x0 < x1 ? x0 : x1;
    double hi = x0 < x1 ? x1 : x0;
    if (hi < 0 || lo >= width) return;
    const double iLo = std::trunc(lo);
    const double iHi = std::trunc(hi);
    if (hi >= width) hi = width - 1;
    if (lo < 0) lo = 0;
    const int start = int(lo);
    auto frac = [](double z) { return z - std::floor(z); };
    if (iLo == iHi) {
      const uint32_t m = Div255(uint32_t(std::floor((frac(hi) - frac(lo)) * 255.0)) * 255);
      Touch(start, m);
      return;
    }
    const int last = int(std::floor(hi));
    auto cover = [&](int i) {
      uint32_t m = 255;
      if (i == iLo) m = Div255((255 - uint32_t(std::floor(frac(lo) * 255.0))) * 255);
      if (i == iHi) m = Div255(uint32_t(std::floor(frac(hi) * 255.0)) * 255);
      return m;
    };
    Touch(start, cover(start));
    if (last > start) {
      Run(start + 1, last - 1);
      Touch(last, cover(last));
    }
  }

  // What CImage8::DrawXLine(a, b, y, 255, 255) writes: 255 over a..b, clipped. Whole-pixel
  // spans of one sub-line start at most one pixel before the previous span's last pixel, so the
  // union of the spans is kept as one pending interval that grows while they touch or overlap.
  void Span(int64_t a, int64_t b) {
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    if (hi < 0 || lo >= width_) return;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, width_ - 1);
    if (runLo_ <= runHi_ && lo <= int64_t{runHi_} + 1 && hi >= int64_t{runLo_} - 1) {
      runLo_ = std::min(runLo_, int(lo));
      runHi_ = std::max(runHi_, int(hi));
      return;
    }
    FlushRun();
    runLo_ = int(lo);
    runHi_ = int(hi);
  }

  // Column sums over [xs, xe] into c (divided by n), and the row made clean again.
  template <int N>
  void Sum(int n, int xs, int xe, uint32_t* c) {
    int32_t acc = 0;
    // Runs that start left of the extent still count inside it.
    for (int x = lo_; x < xs; ++x) acc += diff_[x];
    int32_t* d = diff_.get();
    for (int x = xs; x <= xe; ++x) {
      acc += d[x];
      d[x] = 0;
      if constexpr (N > 0) {
        c[x - xs] = uint32_t(acc) / uint32_t(N);
      } else {
        c[x - xs] = uint32_t(acc) / uint32_t(n);
      }
    }
    // Only what lies outside the extent is left to clear.
    if (lo_ < xs) std::memset(d + lo_, 0, size_t(xs - lo_) * sizeof(int32_t));
    if (hi_ + 1 > xe) {
      const int from = std::max(xe + 1, lo_);
      if (from <= hi_ + 1) std::memset(d + from, 0, size_t(hi_ + 2 - from) * sizeof(int32_t));
    }
    lo_ = std::numeric_limits<int>::max();
    hi_ = -1;
  }

  // Forgets the row (also when nothing of it is composited).
  void Clear() {
    if (lo_ <= hi_) std::memset(diff_.get() + lo_, 0, size_t(hi_ - lo_ + 2) * sizeof(int32_t));
    lo_ = std::numeric_limits<int>::max();
    hi_ = -1;
  }

 private:
  // Pixel p drawn with coverage m (an end pixel): 255 replaces, else div255(255·m + D·(255 − m))
  // onto what this sub-line already holds there.
  void Touch(int p, uint32_t m) {
    if (p != pending_) {
      Flush();
      pending_ = p;
      pendingValue_ = 0;
    }
    pendingValue_ = m == 255 ? 255u : Div255(255 * m + pendingValue_ * (255 - m));
  }
  // Pixels a..b fully covered; never the pending pixel (it lies before a).
  void Run(int a, int b) {
    if (a > b) return;
    Add(a, 255);
    Add(b + 1, -255);
  }
  void FlushRun() {
    Run(runLo_, runHi_);
    runLo_ = 0;
    runHi_ = -1;
  }
  void Flush() {
    if (pending_ < 0) return;
    if (pendingValue_ != 0) {
      Add(pending_, int32_t(pendingValue_));
      Add(pending_ + 1, -int32_t(pendingValue_));
    } else {
      Mark(pending_);
    }
    pending_ = -1;
  }
  void Add(int x, int32_t v) {
    diff_[x] += v;
    Mark(x);
  }
  void Mark(int x) {
    lo_ = std::min(lo_, x);
    hi_ = std::max(hi_, x);
  }

  int width_ = 0;
  std::unique_ptr<int32_t[]> diff_;
  int lo_ = std::numeric_limits<int>::max(), hi_ = -1;
  int pending_ = -1;
  uint32_t pendingValue_ = 0;
  int runLo_ = 0, runHi_ = -1;  // pending whole-pixel interval, empty when lo > hi
};

// The mask value under row my from mx0 on, one value per pixel into m (0 outside the mask, the
// flat value of an absent tile).
inline void MaskRow(const CImageTile<CImage8, 128>* mask, int64_t mx0, int64_t my, int count,
                    uint32_t* m) {
  const int64_t W = mask->Width(), H = mask->Height();
  if (my < 0 || my >= H) {
    std::fill_n(m, count, 0u);
    return;
  }
  constexpr int N = 128;
  const int r = int(my / N), ty = int(my % N);
  int i = 0;
  while (i < count) {
    const int64_t mx = mx0 + i;
    if (mx < 0 || mx >= W) {
      // Run up to the mask's left edge or to the end.
      const int64_t stop = mx < 0 ? std::min<int64_t>(count, i + (-mx)) : count;
      for (; i < stop; ++i) m[i] = 0;
      continue;
    }
    const int c = int(mx / N);
    const int64_t run = std::min<int64_t>(count - i, std::min<int64_t>(N - mx % N, W - mx));
    if (const CImage8* t = mask->Tile(c, r)) {
      const TBpp8* p = t->PixelAddress(int(mx % N), ty);
      for (int64_t j = 0; j < run; ++j) m[i + j] = p[j].v;
    } else {
      const uint32_t v = mask->Color(c, r).v;
      for (int64_t j = 0; j < run; ++j) m[i + j] = v;
    }
    i += int(run);
  }
}

// ---- General kernels ----

template <class I, bool NZ>
bool FillFull(const CPolygonInfo* info, I* image, const CPolySides& sides, TImagePixel<I> color,
              int opacity, int y0, int y1) {
  if (info == nullptr || image == nullptr) return false;
  using Op = TOpacityOf<I>;
  constexpr bool kWide = sizeof(Op) == 2;
  const int mag = std::clamp(info->osaaMag, 1, 4);
  const int n = info->aaY ? 4 * mag : 1;
  const int W = image->Width();

  // The coverage of the n sub-lines, W x n 8-bit cells as an image would hold them, is refused
  // where such an image would be (2^31 cells or more), first, before anything else may return.
  if (int64_t{std::max(W, 1)} * n >= (int64_t{1} << 31)) return false;
  CCoverageRow coverage;
  if (!coverage.Init(std::max(W, 1))) return false;
  if (y0 > y1) return true;

  CScanState s;
  if (!s.Init(sides, n)) return false;
  std::unique_ptr<uint32_t[]> cov(new (std::nothrow) uint32_t[size_t(std::max(W, 1))]);
  std::unique_ptr<uint32_t[]> aux(new (std::nothrow) uint32_t[size_t(std::max(W, 1))]);
  if (cov == nullptr || aux == nullptr) return false;

  const double w = double(W);
  const CAirBrushTable* air = info->airBrush;
  if (air != nullptr && air->table == nullptr) air = nullptr;  // no table: no falloff
  const CImage8* texture = info->texture;
  if (texture != nullptr && (!texture->HasPixels() || texture->Width() <= 0)) texture = nullptr;
  const CImageTile<CImage8, 128>* mask = info->mask;
  const uint64_t opa = uint64_t(int64_t{opacity});
  const uint64_t effect = uint64_t(int64_t{info->textureEffect});

  for (int64_t y = y0; y <= y1; ++y) {
    if (y == y0 || (y & (kBandRows - 1)) == 0) s.Rebuild(sides, double(y));
    bool any = false;
    double L = 0, R = 0;
    for (int k = 0; k < n; ++k) {
      const double v = double(y) + (k + 0.5) / n;
      const int count = s.Collect<NZ>(k, v);
      if (count < 0) return false;
      if (count < 2) continue;
      s.Sort<NZ>(k, count);
      coverage.BeginLine();
      ForEachSpan<NZ>(s.X(k), s.D(k), count, w, [&](double l, double r) {
        if (!any) {
          L = l;
          R = r;
          any = true;
        } else {
          L = std::min(L, l);
          R = std::max(R, r);
        }
        if (!info->draw) return;
        if (info->aaX) {
          coverage.SpanAA(l, r);
        } else {
          int64_t a, b;
          RoundSpan(l, r, &a, &b);
          coverage.Span(a, b);
        }
      });
      coverage.EndLine();
    }
    if (!info->draw || !any || W <= 0) {
      coverage.Clear();
      continue;
    }
    const int xs = int(std::trunc(std::min(w - 1, std::max(0.0, L))));
    const int xe = int(std::trunc(std::min(w - 1, std::max(0.0, R))));
    const int count = xe - xs + 1;
    uint32_t* c = cov.get();
    switch (n) {
      case 1: coverage.Sum<1>(n, xs, xe, c); break;
      case 4: coverage.Sum<4>(n, xs, xe, c); break;
      case 8: coverage.Sum<8>(n, xs, xe, c); break;
      case 12: coverage.Sum<12>(n, xs, xe, c); break;
      case 16: coverage.Sum<16>(n, xs, xe, c); break;
      default: coverage.Sum<0>(n, xs, xe, c); break;
    }
    const int iy = int(y);
    // The per-pixel steps in their fixed order: opacity, falloff, texture, binarisation, mask.
    if (opacity != 255) {
      if constexpr (kWide) {
        // Widening to 16 bits divides exactly: full coverage at full opacity is 65535, which the
        // rounded division would make 65534, and an opaque colour painted at full strength must
        // be that colour.
        for (int i = 0; i < count; ++i) c[i] = uint32_t(uint64_t{c[i]} * opa / 255);
      } else {
        for (int i = 0; i < count; ++i) c[i] = uint32_t(Div255u(c[i] * opa));
      }
    }
    if (air != nullptr) {
      const int64_t dy = y - air->centerIY;
      const int64_t r2 = air->radiusSq;
      const int64_t ri = air->radiusInt;
      for (int i = 0; i < count; ++i) {
        const int64_t dx = int64_t{xs} + i - air->centerIX;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 < r2 && ri > 0) {
          c[i] = uint32_t(Div255u(uint64_t{c[i]} * air->table[(4 * d2) / ri]));
        } else {
          c[i] = 0;
        }
      }
    }
    if (texture != nullptr) {
      // Offsets wrap in 32 bits like the pixel coordinates they are added to; the texture
      // repeats (PixelGetLoop), walked here along its row.
      const uint32_t tw = uint32_t(texture->Width()), th = uint32_t(texture->Height());
      const int ty = int(IMod32(int(uint32_t(iy) + uint32_t(info->textureOfsY)), th));
      uint32_t tx = IMod32(int(uint32_t(xs) + uint32_t(info->textureOfsX)), tw);
      const TBpp8* trow = texture->PixelAddress(0, ty);
      const int op = info->textureOp;
      auto each = [&](auto&& f) {
        for (int i = 0; i < count; ++i) {
          c[i] = f(uint64_t{c[i]}, uint64_t{trow[tx].v});
          if (++tx == tw) tx = 0;
        }
      };
      if (op == 0) {
        each([&](uint64_t cv, uint64_t t) {
          return uint32_t(Div255u(Div255u(cv * t) * effect + cv * (255 - effect)));
        });
      } else if (op == 1) {
        uint64_t scale = 1;
        if constexpr (kWide) scale = 257;
        each([&](uint64_t cv, uint64_t t) {
          uint64_t sub = 255 - t;
          if (effect != 255) sub = Div255u(sub * effect);
          sub *= scale;
          return cv > sub ? uint32_t(cv - sub) : 0u;
        });
      } else if (op == 2) {
        each([&](uint64_t cv, uint64_t t) {
          uint64_t m = Div255u(cv * t);
          if (effect != 255) m = Div255u(m * effect);
          return uint32_t(m);
        });
      }
    }
    if (info->binarize) {
      for (int i = 0; i < count; ++i) c[i] = c[i] < 128 ? 0 : 255;
    }
    if (mask != nullptr) {
      uint32_t* m = aux.get();
      MaskRow(mask, int64_t{xs} + info->maskOfsX, y + info->maskOfsY, count, m);
      for (int i = 0; i < count; ++i) {
        if (m[i] != 255) c[i] = uint32_t(Div255u(uint64_t{c[i]} * m[i]));
      }
    }
    // One setter call per pixel, also for alpha 0.
    if (info->mix) {
      for (int i = 0; i < count; ++i) image->PixelSetMix(xs + i, iy, color, Op(c[i]));
    } else if (info->above) {
      for (int i = 0; i < count; ++i) image->PixelSetAbove(xs + i, iy, color, Op(c[i]));
    } else {
      for (int i = 0; i < count; ++i) image->PixelSetDA(xs + i, iy, color, Op(c[i]));
    }
  }
  return true;
}

// ---- Dispatch ----

// trunc(v) as an int, saturated; a value that is not a number counts as 0.
inline int TruncSat(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return int(v);
}

template <class I>
bool RunKernel(const CPolygonInfo* info, I* image, const CPolySides& sides,
               TImagePixel<I> color, int opacity, int y0, int y1) {
  const bool fast = info->CanFillFast();
  if (info->rule != 0) {
    return fast ? FillPolygonNZ_Fast(info, image, sides, color, opacity, y0, y1)
                : FillPolygonNZ(info, image, sides, color, opacity, y0, y1);
  }
  return fast ? FillPolygonEO_Fast(info, image, sides, color, opacity, y0, y1)
              : FillPolygonEO(info, image, sides, color, opacity, y0, y1);
}

// Adds the contour's edges, the closing one included, except those lying wholly above or below
// the image.
inline void AddContour(CPolySides* sides, const TPolygon& p, double h) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    const CVector2<double>& a = p[i];
    const CVector2<double>& b = p[(i + 1) % n];
    if (a.y < 0 && b.y < 0) continue;
    if (a.y > h && b.y > h) continue;
    sides->Add(&a, &b);
  }
}

// The edge table and the rows y0..y1 of one contour (of at least 3 points) on an image of height
// h; false when the contour lies wholly above or below it.
inline bool PrepareContour(const TPolygon& points, int h, CPolySides* sides, int* y0, int* y1) {
  int lo = TruncSat(points[0].y), hi = lo;
  for (size_t i = 1; i < points.size(); ++i) {
    const double y = points[i].y;
    if (double(lo) > y) lo = TruncSat(y);
    if (y > double(hi)) hi = TruncSat(y);
  }
  sides->Reserve(points.size());
  AddContour(sides, points, double(h));
  lo = std::max(lo, 0);
  if (hi < 0 || lo >= h) return false;
  *y0 = lo - 1;
  *y1 = std::min(hi, h - 1) + 1;
  return true;
}
}  // namespace polygon_scan

template <class I>
bool FillPolygon(const CPolygonInfo* info, I* image, const TPolygon& points,
                 TImagePixel<I> color, int opacity) {
  if (info == nullptr || image == nullptr || points.size() < 3) return false;
  CPolySides sides;
  int y0 = 0, y1 = 0;
  if (!polygon_scan::PrepareContour(points, image->Height(), &sides, &y0, &y1)) return false;
  return polygon_scan::RunKernel(info, image, sides, color, opacity, y0, y1);
}

template <class I>
bool FillPolygon(const CPolygonInfo* info, I* image, const TPolygonList& contours,
                 TImagePixel<I> color, int opacity) {
  if (info == nullptr || image == nullptr) return false;
  const int H = image->Height();
  int lo = 0, hi = 0;
  bool first = true;
  size_t total = 0;
  for (const TPolygon& p : contours) total += p.size();
  CPolySides sides;
  sides.Reserve(total);
  for (const TPolygon& p : contours) {
    if (p.size() < 3) continue;
    for (size_t i = 0; i < p.size(); ++i) {
      const double y = p[i].y;
      if (first) {
        lo = hi = polygon_scan::TruncSat(y);
        first = false;
        continue;
      }
      if (double(lo) > y) lo = polygon_scan::TruncSat(y);
      if (y > double(hi)) hi = polygon_scan::TruncSat(y);
    }
    lo = std::max(lo, 0);
    if (hi < 0 || lo >= H) continue;
    hi = std::min(hi, H - 1);
    polygon_scan::AddContour(&sides, p, double(H));
  }
  // Without edges (every contour below the image) nothing can be drawn, so the rows below the
  // image are not walked one by one; with edges hi is already inside.
  const int y0 = lo - 1;
  const int y1 = int(std::min<int64_t>(int64_t{hi} + 1, int64_t{H}));
  return polygon_scan::RunKernel(info, image, sides, color, opacity, y0, y1);
}

template <class I>
bool FillPolygonEO_Fast(const CPolygonInfo* info, I* image, const CPolySides& sides,
                        TImagePixel<I> color, int opacity, int y0, int y1) {
  return polygon_scan::FillFast<I, false>(info, image, sides, color, opacity, y0, y1);
}
template <class I>
bool FillPolygonNZ_Fast(const CPolygonInfo* info, I* image, const CPolySides& sides,
                        TImagePixel<I> color, int opacity, int y0, int y1) {
  return polygon_scan::FillFast<I, true>(info, image, sides, color, opacity, y0, y1);
}
template <class I>
bool FillPolygonEO(const CPolygonInfo* info, I* image, const CPolySides& sides,
                   TImagePixel<I> color, int opacity, int y0, int y1) {
  return polygon_scan::FillFull<I, false>(info, image, sides, color, opacity, y0, y1);
}
template <class I>
bool FillPolygonNZ(const CPolygonInfo* info, I* image, const CPolySides& sides,
                   TImagePixel<I> color, int opacity, int y0, int y1) {
  return polygon_scan::FillFull<I, true>(info, image, sides, color, opacity, y0, y1);
}

#define KELM_FILL_POLYGON_INSTANCE(I)                                                            \
  template bool FillPolygon<I>(const CPolygonInfo*, I*, const TPolygon&, TImagePixel<I>, int);  \
  template bool FillPolygon<I>(const CPolygonInfo*, I*, const TPolygonList&, TImagePixel<I>,    \
                               int);                                                             \
  template bool FillPolygonEO_Fast<I>(const CPolygonInfo*, I*, const CPolySides&,                \
                                      TImagePixel<I>, int, int, int);                          \
  template bool FillPolygonNZ_Fast<I>(const CPolygonInfo*, I*, const CPolySides&,                \
                                      TImagePixel<I>, int, int, int);                          \
  template bool FillPolygonEO<I>(const CPolygonInfo*, I*, const CPolySides&, TImagePixel<I>,   \
                                 int, int, int);                                                 \
  template bool FillPolygonNZ<I>(const CPolygonInfo*, I*, const CPolySides&, TImagePixel<I>,   \
                                 int, int, int);

}  // namespace kelm
