#include "kelm/filter/gauss_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/filter/merge_mask.h"
#include "kelm/filter/weighted_rows.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

using Tiled8 = CImageTile<CImage8, 128>;
using Tiled16 = CImageTile<CImage16, 128>;
using Tiled32 = CImageTile<CImage32, 128>;
using Tiled64 = CImageTile<CImage64, 128>;

template <class P>
constexpr bool kColor = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

template <class P>
bool IsZero(const P& p) {
  if constexpr (kColor<P>) {
    return p.Value() == 0;
  } else {
    return p.v == 0;
  }
}

// A source pixel as the destination's type: 32-bit colour widened by 257 for a 64-bit pass.
template <class P, class S>
P As(const S& s) {
  if constexpr (std::is_same_v<P, S>) {
    return s;
  } else {
    return Bpp64(s);
  }
}

// The running sums of a box window. Colour: alpha weights its colour; a pixel of alpha 0 adds
// nothing, so transparent neighbours never darken colours. The result divides the colours by the
// alpha sum and the alpha by the pixel count n; 0 without alpha.
template <class P, bool = kColor<P>>
struct Sums {
  uint64_t a = 0, b = 0, g = 0, r = 0;
  void Add(const P& p) {
    if (p.a == 0) return;
    a += p.a;
    b += uint64_t(p.a) * p.b;
    g += uint64_t(p.a) * p.g;
    r += uint64_t(p.a) * p.r;
  }
  void Sub(const P& p) {
    if (p.a == 0) return;
    a -= p.a;
    b -= uint64_t(p.a) * p.b;
    g -= uint64_t(p.a) * p.g;
    r -= uint64_t(p.a) * p.r;
  }
  P Result(uint64_t n) const {
    using C = decltype(P{}.b);
    if (a == 0 || n == 0) return P{};
    return P{C(b / a), C(g / a), C(r / a), C(a / n)};
  }
};

// Single channel: the plain average, 0 for a zero sum.
template <class P>
struct Sums<P, false> {
  uint64_t s = 0;
  void Add(const P& p) { s += p.v; }
  void Sub(const P& p) { s -= p.v; }
  P Result(uint64_t n) const {
    using C = decltype(P{}.v);
    if (s == 0 || n == 0) return P{};
    return P{C(s / n)};
  }
};

// Reads positions [from, to) of one row (kRow) or column `fixed` of src into buf at their own
// index: a cell without a tile gives its flat value, a position outside the image 0. True when
// any value read is not zero.
template <bool kRow, class P, class S>
bool ReadLine(const S& src, int fixed, int from, int to, P* buf) {
  const int length = kRow ? src.Width() : src.Height();
  const int across = kRow ? src.Height() : src.Width();
  bool any = false;
  int i = from;
  while (i < to) {
    if (fixed < 0 || fixed >= across || i < 0 || i >= length) {
      buf[i++] = P{};
      continue;
    }
    const int cell = i / 128;
    const int end = std::min({to, length, (cell + 1) * 128});
    const int c = kRow ? cell : fixed / 128, r = kRow ? fixed / 128 : cell;
    const auto* t = src.Tile(c, r);
    if (t == nullptr) {
      const P v = As<P>(src.Color(c, r));
      any = any || !IsZero(v);
      for (; i < end; ++i) buf[i] = v;
    } else {
      // Walk the tile's pixels by address: rows of a tile lie width pixels apart.
      const int f = fixed % 128;
      const auto* px = kRow ? t->PixelAddress(i % 128, f) : t->PixelAddress(f, i % 128);
      const ptrdiff_t stride = kRow ? 1 : t->Width();
      for (; i < end; ++i, px += stride) {
        const P v = As<P>(*px);
        any = any || !IsZero(v);
        buf[i] = v;
      }
    }
  }
  return any;
}

// Where one line writes: results are stored a tile segment at a time. Jobs of a parallel pass
// write straight into tiles the calling thread made (and counted) before the run: they must
// neither make tiles nor share the counters. The serial passes leave a flat cell flat where every
// result equals its flat value, as the tiled pixel setter does, and otherwise make or take the
// tile through TileAlloc, which counts one change of it.
template <bool kRow>
struct Line {
  int fixed;  // y of a row, x of a column
  bool direct = false;
  template <class I, class P>
  void Store(I& img, int s, int e, const P* out) const {
    const int f = fixed % 128;
    for (int i = s; i < e;) {
      const int cell = i / 128, end = std::min(e, (cell + 1) * 128);
      const int c = kRow ? cell : fixed / 128, r = kRow ? fixed / 128 : cell;
      auto* t = img.Tile(c, r);
      if (!direct) {
        const P flat = img.Color(c, r);
        bool keep = t == nullptr;
        for (int k = i; k < end && keep; ++k) keep = out[k] == flat;
        t = keep ? nullptr : img.TileAlloc(c, r);
      }
      if (t != nullptr) {
        if constexpr (kRow) {
          std::copy(out + i, out + end, t->PixelAddress(i % 128, f));  // one run of a tile row
        } else {
          for (int k = i; k < end; ++k) t->PixelSetNC(f, k % 128, out[k]);
        }
      }
      i = end;
    }
  }
};

// The Gaussian table spread over offsets -n .. n (k[t] is the weight of offset t - n, n =
// trunc(3 sigma) capped at the longest line: weights further out would never be read), with
// running sums of the weights for the ends of a range, where the kernel is cut off.
struct GaussKernel {
  int n = 0;
  std::vector<uint32_t> k;
  std::vector<uint64_t> prefix;  // prefix[t] = k[0] + ... + k[t - 1]
  std::vector<int> ofs;          // 0 .. 2n, the offsets of the row sums
  static int Reach(double sigma, int longest) {
    return int(std::min(3.0 * sigma, double(std::max(longest, 0))));
  }
  GaussKernel(double sigma, int longest) {
    n = Reach(sigma, longest);
    k.resize(size_t(2 * n + 1));
    for (int i = 0; i <= n; ++i) {
      const uint32_t w = uint32_t(64.0 * std::exp(-double(i) * i / (2.0 * sigma * sigma)));
      k[size_t(n + i)] = k[size_t(n - i)] = w;
    }
    prefix.assign(k.size() + 1, 0);
    for (size_t t = 0; t < k.size(); ++t) prefix[t + 1] = prefix[t] + k[t];
    ofs.resize(k.size());
    for (size_t t = 0; t < k.size(); ++t) ofs[t] = int(t);
  }
};

// A line's values as planes for the weighted sums: alpha and alpha times each colour channel, or
// the single channel in `a`. Alpha times a 16-bit channel stays below 2^32.
struct GaussPlanes {
  std::vector<uint32_t> a, b, g, r;
  std::vector<uint32_t> q, qb, qg, qr;  // the sums and results of the whole-kernel middle
  GaussPlanes() = default;
  explicit GaussPlanes(size_t length) { Fit(length); }
  // At least `length` values each; a line reads only what it loaded or summed.
  void Fit(size_t length) {
    for (std::vector<uint32_t>* v : {&a, &b, &g, &r, &q, &qb, &qg, &qr})
      if (v->size() < length) v->resize(length);
  }
  template <class P>
  void Load(const P* buf, int s, int e) {
    for (int j = s; j < e; ++j) {
      if constexpr (kColor<P>) {
        const uint32_t alpha = buf[j].a;
        a[size_t(j)] = alpha;
        b[size_t(j)] = alpha * buf[j].b;
        g[size_t(j)] = alpha * buf[j].g;
        r[size_t(j)] = alpha * buf[j].r;
      } else {
        a[size_t(j)] = buf[j].v;
      }
    }
  }
};

// The Gaussian over [s, e) of one line, cut off and renormalised at the range's ends: colours
// are sum(w a c) / sum(w a), alpha sum(w a) / sum(w), all 0 when sum(w a) is 0; a single channel
// sum(w v) / sum(w), 0 for a zero sum. False when the line read all zero (nothing written).
template <bool kRow, class P, class S>
bool GaussLineValues(int fixed, int s, int e, const GaussKernel& kernel, const S& src, P* buf, GaussPlanes& planes,
                     P* out) {
  if (!ReadLine<kRow>(src, fixed, s, e, buf)) return false;
  planes.Load(buf, s, e);
  const int n = kernel.n;
  const uint32_t* pa = planes.a.data();
  const uint32_t* pb = planes.b.data();
  const uint32_t* pg = planes.g.data();
  const uint32_t* pr = planes.r.data();
  // A single channel whose sums fit 32 bits: where the whole kernel lies inside the range the
  // weight is the full sum and the line is a row of weighted sums.
  int mid0 = s, mid1 = s;
  if constexpr (std::is_same_v<P, TBpp32>) {
    // 8-bit channels whose sums fit 32 bits, likewise: four rows of weighted sums, then quotients
    // in doubles, which are exact here (sums below 2^25, quotients below 2^8).
    const uint64_t total = kernel.prefix.back();
    if (total * 255 * 255 <= UINT32_MAX && e - s > 2 * n) {
      mid0 = s + n;
      mid1 = e - n;
      const int count = mid1 - mid0;
      uint32_t* qa = planes.q.data() + mid0;
      uint32_t* qb = planes.qb.data() + mid0;
      uint32_t* qg = planes.qg.data() + mid0;
      uint32_t* qr = planes.qr.data() + mid0;
      const int taps = 2 * n + 1;
      WeightedRowSums(qa, pa + s, kernel.ofs.data(), kernel.k.data(), taps, count);
      WeightedRowSums(qb, pb + s, kernel.ofs.data(), kernel.k.data(), taps, count);
      WeightedRowSums(qg, pg + s, kernel.ofs.data(), kernel.k.data(), taps, count);
      WeightedRowSums(qr, pr + s, kernel.ofs.data(), kernel.k.data(), taps, count);
      ColourQuotients(qa, qb, qg, qr, count, uint32_t(total));
      for (int i = 0; i < count; ++i) out[mid0 + i] = P{uint8_t(qb[i]), uint8_t(qg[i]), uint8_t(qr[i]), uint8_t(qa[i])};
    }
  }
  if constexpr (!kColor<P>) {
    using C = decltype(P{}.v);
    const uint64_t total = kernel.prefix.back();
    if (total * std::numeric_limits<C>::max() <= UINT32_MAX && e - s > 2 * n) {
      mid0 = s + n;
      mid1 = e - n;
      uint32_t* q = planes.q.data();
      WeightedRowSums(q + mid0, pa + s, kernel.ofs.data(), kernel.k.data(), 2 * n + 1, mid1 - mid0);
      DivideRow(q + mid0, mid1 - mid0, uint32_t(total));
      for (int i = mid0; i < mid1; ++i) out[i] = P{C(q[i])};
    }
  }
  for (int i = s; i < e; ++i) {
    if (i == mid0 && mid1 > mid0) {
      i = mid1 - 1;
      continue;
    }
    const int j0 = std::max(s, i - n), j1 = std::min(e - 1, i + n);
    const uint32_t* k = kernel.k.data() + (j0 - i + n);
    const uint64_t weight = kernel.prefix[size_t(j1 - i + n + 1)] - kernel.prefix[size_t(j0 - i + n)];
    uint64_t sa = 0;
    if constexpr (kColor<P>) {
      using C = decltype(P{}.a);
      uint64_t sb = 0, sg = 0, sr = 0;
      for (int j = j0; j <= j1; ++j) {
        const uint64_t w = k[j - j0];
        sa += w * pa[j];
        sb += w * pb[j];
        sg += w * pg[j];
        sr += w * pr[j];
      }
      out[i] = sa == 0 ? P{} : P{C(sb / sa), C(sg / sa), C(sr / sa), C(sa / weight)};
    } else {
      using C = decltype(P{}.v);
      for (int j = j0; j <= j1; ++j) sa += uint64_t(k[j - j0]) * pa[j];
      out[i] = sa == 0 ? P{} : P{C(sa / weight)};
    }
  }
  return true;
}

template <bool kRow, class D, class S>
bool GaussLine(const Line<kRow>& line, int s, int e, const GaussKernel& kernel, const S& src, D& dst,
               typename D::PixelType* buf, GaussPlanes& planes, typename D::PixelType* out) {
  if (!GaussLineValues<kRow>(line.fixed, s, e, kernel, src, buf, planes, out)) return false;
  line.Store(dst, s, e, out);
  return true;
}

// The box average over [p - r, p + r] cut to [s, e), a sliding window. Pixels from s - r to
// e + r (within the line) are read for the all-zero test only. False when nothing was written.
template <bool kRow, class I>
bool BoxLine(const Line<kRow>& line, int s, int e, int r, int length, const I& src, I& dst,
             typename I::PixelType* buf, typename I::PixelType* out) {
  using P = typename I::PixelType;
  // A radius past the line's length reads and averages the same pixels as the length does.
  r = std::min(r, std::max(length, 1));
  const int lo = std::clamp(s - r, 0, length - 1), hi = std::clamp(e + r, 0, length - 1);
  if (lo > hi || s >= e) return false;
  if (!ReadLine<kRow>(src, line.fixed, lo, hi + 1, buf)) return false;
  Sums<P> sum;
  uint64_t n = 0;
  for (int p = s - r; p <= e + r; ++p) {
    const int in = p + r;
    if (in >= s && in < e) {
      sum.Add(buf[in]);
      ++n;
    }
    if (p >= s && p < e) out[p] = sum.Result(n);
    const int out = p - r;
    if (out >= s && out < e) {
      sum.Sub(buf[out]);
      --n;
    }
  }
  line.Store(dst, s, e, out);
  return true;
}

// Lines [first, end) with the range [s, e) along each, of length `length`.
struct Range {
  int first, end;
  int s, e;
  int length;
};

template <bool kRow, class I>
Range RangeOf(const I& img, const NRECT& rect) {
  const int w = img.Width(), h = img.Height();
  const int x0 = std::clamp(rect.x, 0, w), x1 = int(std::clamp<int64_t>(int64_t{rect.x} + rect.width, 0, w));
  const int y0 = std::clamp(rect.y, 0, h), y1 = int(std::clamp<int64_t>(int64_t{rect.y} + rect.height, 0, h));
  return kRow ? Range{y0, y1, x0, x1, w} : Range{x0, x1, y0, y1, h};
}

// Where line l lies in the rectangle, 0..1, for progress.
template <bool kRow>
double Fraction(const NRECT& rect, int l) {
  const int origin = kRow ? rect.y : rect.x, size = kRow ? rect.height : rect.width;
  return size > 0 ? double(l - origin) / size : 0.0;
}

template <class P>
std::vector<P> LineBuffer(const Range& rg) {
  return std::vector<P>(size_t(std::max(rg.length, 1)));
}

// One T per thread, kept between calls and handed to one user at a time: the buffers of a pass
// over a large image are megabytes, and fresh ones each preview cost more in page faults and
// zeroing than the blur itself. A user that finds it taken (a progress callback starting another
// blur on the thread) gets a T of its own. T has Fit(n) and Trim(), which drops what is too much
// to keep.
template <class T>
class CThreadKept {
 public:
  CThreadKept() : slot_(Slot()) {
    if (!slot_.busy) {
      slot_.busy = true;
      p_ = &slot_.value;
    }
  }
  ~CThreadKept() {
    if (p_ != &slot_.value) return;
    slot_.value.Trim();
    slot_.busy = false;
  }
  CThreadKept(const CThreadKept&) = delete;
  CThreadKept& operator=(const CThreadKept&) = delete;
  T& operator*() { return *p_; }
  T* operator->() { return p_; }

 private:
  struct Kept {
    T value;
    bool busy = false;
  };
  static Kept& Slot() {
    thread_local Kept kept;
    return kept;
  }
  Kept& slot_;
  T own_;
  T* p_ = &own_;
};

// Kept buffers above this size are given back after use.
constexpr size_t kKeepBytes = size_t{16} << 20;

template <class V>
void FitVector(V& v, size_t n) {
  if (v.size() >= n) return;
  v.clear();  // nothing to carry over: no copy of the old values into the larger block
  v.resize(n);
}
template <class V>
size_t VectorBytes(const V& v) {
  return v.capacity() * sizeof(typename V::value_type);
}

// A job's line, its planes and its results.
template <class P>
struct GaussLineScratch {
  std::vector<P> buf, out;
  GaussPlanes planes;
  void Fit(size_t length) {
    FitVector(buf, length);
    FitVector(out, length);
    planes.Fit(length);
  }
  void Trim() {
    if (VectorBytes(buf) * 10 > kKeepBytes) *this = GaussLineScratch{};
  }
};

// The result block of a parallel pass's batches and the lines it wrote.
template <class P>
struct GaussBatchResults {
  std::vector<P> values;
  std::vector<uint8_t> wrote;
  void Fit(size_t count, size_t lines) {
    FitVector(values, count);
    FitVector(wrote, lines);
  }
  void Trim() {
    if (VectorBytes(values) > kKeepBytes) *this = GaussBatchResults{};
  }
};

// The jobs of a parallel Gaussian pass: job `part` of `parts` takes every parts-th chunk of
// kChunk lines, aligned on multiples of kChunk (neighbouring columns of one chunk share cache
// lines of a tile), and marks the lines it wrote. It computes each line into its row of a shared
// result block, or, for a direct pass, stores it straight into the destination's tiles.
template <bool kRow, class D, class S>
struct CGaussLinesThread {
  using P = typename D::PixelType;
  static constexpr int kChunk = 16;
  struct Param {
    const GaussKernel* kernel;
    const S* source;
    D* destination;    // direct: every cell the pass writes has its tile
    Range range;
    P* results;        // otherwise (end - first) rows of `length` values, indexed along the line
    uint8_t* wrote;    // per line
    int part, parts;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    const Range& rg = p->range;
    const size_t length = size_t(std::max(rg.length, 1));
    CThreadKept<GaussLineScratch<P>> scratch;
    scratch->Fit(length);
    const int from = rg.first / kChunk + p->part;
    for (int c = from; c * kChunk < rg.end; c += p->parts) {
      const int l0 = std::max(rg.first, c * kChunk), l1 = std::min(rg.end, (c + 1) * kChunk);
      for (int l = l0; l < l1; ++l) {
        P* out = p->results != nullptr ? p->results + size_t(l - rg.first) * length : scratch->out.data();
        const bool wrote =
            GaussLineValues<kRow>(l, rg.s, rg.e, *p->kernel, *p->source, scratch->buf.data(), scratch->planes, out);
        if (wrote && p->results == nullptr) Line<kRow>{l, true}.Store(*p->destination, rg.s, rg.e, out);
        p->wrote[l - rg.first] = wrote;
      }
    }
  }
};

// Whether every cell under the lines [first, end) and the range [s, e) along them has a tile.
template <bool kRow, class I>
bool AllTiles(const I& img, const Range& rg) {
  if (rg.first >= rg.end || rg.s >= rg.e) return false;
  const int l0 = rg.first / 128, l1 = (rg.end - 1) / 128, a0 = rg.s / 128, a1 = (rg.e - 1) / 128;
  for (int l = l0; l <= l1; ++l) {
    for (int a = a0; a <= a1; ++a) {
      if ((kRow ? img.Tile(a, l) : img.Tile(l, a)) == nullptr) return false;
    }
  }
  return true;
}

// A pass as T = NProperThread(lines / 256) jobs (at least 512 lines for two), run over batches
// of lines; tiles, flat cells, change counts and progress come out as in the serial pass. Where
// the destination has every tile the pass writes, the jobs store their lines and the calling
// thread counts one change per line written and cell, as the serial stores do. Otherwise the
// calling thread stores each batch's lines in order; a batch's results stay small enough to be
// reused from cache. False when it did not run.
template <bool kRow, class D, class S>
bool GaussPassMT(const CFilterInfo* info, D& dst, const S& src, const GaussKernel& kernel, const Range& rg) {
  using P = typename D::PixelType;
  if (!NMultiThread()) return false;
  const int lines = rg.end - rg.first;
  const int t = NProperThread(lines / 256);
  if (t <= 1) return false;
  const size_t length = size_t(std::max(rg.length, 1));
  const bool direct = AllTiles<kRow>(dst, rg);
  // About 4 MB of results a batch: few enough batches that handing them out costs little.
  const int batch = std::max(32 * t, int((size_t{1} << 22) / (length * sizeof(P))));
  CThreadKept<GaussBatchResults<P>> kept;
  kept->Fit(direct ? 0 : size_t(batch) * length, size_t(batch));
  P* const results = direct ? nullptr : kept->values.data();
  uint8_t* const wrote = kept->wrote.data();
  using Job = CGaussLinesThread<kRow, D, S>;
  std::vector<typename Job::Param> params;
  const int step = kColor<P> ? 100 : 10;
  for (int first = rg.first; first < rg.end; first += batch) {
    Range part = rg;
    part.first = first;
    part.end = std::min(rg.end, first + batch);
    params.clear();
    for (int i = 0; i < t; ++i) params.push_back({&kernel, &src, &dst, part, results, wrote, i, t});
    NRun<Job>(params, t, nullptr);
    for (int l = part.first; l < part.end; ++l) {
      const bool line = wrote[size_t(l - part.first)] != 0;
      if (line && direct) {
        for (int a = rg.s / 128; a * 128 < rg.e; ++a) {
          if constexpr (kRow) {
            dst.TileAlloc(a, l / 128);
          } else {
            dst.TileAlloc(l / 128, a);
          }
        }
      } else if (line) {
        Line<kRow>{l, false}.Store(dst, rg.s, rg.e, results + size_t(l - part.first) * length);
      }
      if ((kColor<P> || line) && l % step == 0)
        CallbackPercent(info->callback, Fraction<kRow>(info->rect, l) * 100 * 0.5 + (kRow ? 0 : 50));
    }
  }
  return true;
}

// The single-channel column pass a block of up to 128 columns [x0, x1) of one tile column at a
// time, row-major: a tile's rows are read and written whole instead of 128 bytes apart, and the
// middle of every column is one run of weighted row sums over the block. It yields what the line
// pass does column by column: the same values, columns that read all zero left alone, and the
// same tiles made and changes counted.
template <class P>
struct CColumnBlock {
  static constexpr int kWidth = 128;
  using C = decltype(P{}.v);
  int x0 = 0, x1 = 0, s = 0, e = 0;
  std::vector<uint16_t> plane;    // (e - s) rows of width()
  std::vector<P> out;             // the same layout
  std::vector<uint32_t> sums;     // a chunk of rows of the middle
  std::vector<uint64_t> wide;     // one row where the kernel is cut off
  std::vector<int> ofs;           // row offsets of the taps
  uint8_t any[kWidth] = {};       // per column: it read a value that is not zero

  int width() const { return x1 - x0; }

  template <class S>
  void Read(const S& src, int bx0, int bx1, int bs, int be) {
    x0 = bx0, x1 = bx1, s = bs, e = be;
    const int w = width();
    plane.resize(size_t(e - s) * size_t(w));
    out.resize(plane.size());
    uint16_t seen[kWidth] = {};
    const int c = x0 / kWidth;
    for (int y = s; y < e; ++y) {
      uint16_t* row = plane.data() + size_t(y - s) * size_t(w);
      const auto* t = src.Tile(c, y / kWidth);
      if (t == nullptr) {
        const uint16_t v = src.Color(c, y / kWidth).v;
        for (int x = 0; x < w; ++x) row[x] = v;
      } else {
        const auto* px = t->PixelAddress(x0 % kWidth, y % kWidth);
        for (int x = 0; x < w; ++x) row[x] = px[x].v;
      }
      for (int x = 0; x < w; ++x) seen[x] |= row[x];
    }
    for (int x = 0; x < w; ++x) any[x] = seen[x] != 0;
  }

  // Rows [y0, y1) where the kernel is cut off by the range's ends, in 64 bits.
  void CutRows(const GaussKernel& kernel, int y0, int y1) {
    const int n = kernel.n, w = width();
    wide.resize(size_t(w));
    for (int i = y0; i < y1; ++i) {
      const int j0 = std::max(s, i - n), j1 = std::min(e - 1, i + n);
      const uint32_t* k = kernel.k.data() + (j0 - i + n);
      const uint64_t weight = kernel.prefix[size_t(j1 - i + n + 1)] - kernel.prefix[size_t(j0 - i + n)];
      std::fill(wide.begin(), wide.end(), 0);
      for (int j = j0; j <= j1; ++j) {
        const uint64_t kw = k[j - j0];
        const uint16_t* row = plane.data() + size_t(j - s) * size_t(w);
        for (int x = 0; x < w; ++x) wide[size_t(x)] += kw * row[x];
      }
      P* o = out.data() + size_t(i - s) * size_t(w);
      for (int x = 0; x < w; ++x) o[x] = wide[size_t(x)] == 0 ? P{} : P{C(wide[size_t(x)] / weight)};
    }
  }

  void Compute(const GaussKernel& kernel) {
    const int n = kernel.n, w = width(), taps = 2 * n + 1;
    const uint64_t total = kernel.prefix.back();
    if (!(total * std::numeric_limits<C>::max() <= UINT32_MAX && e - s > 2 * n)) {
      CutRows(kernel, s, e);
      return;
    }
    CutRows(kernel, s, s + n);
    CutRows(kernel, e - n, e);
    ofs.resize(size_t(taps));
    for (int t = 0; t < taps; ++t) ofs[size_t(t)] = t * w;
    // Chunks of rows keep the sums in the first-level cache.
    const int chunk = std::max(1, 4096 / w);
    sums.resize(size_t(chunk) * size_t(w));
    for (int y = s + n; y < e - n; y += chunk) {
      const int rows = std::min(chunk, e - n - y), count = rows * w;
      WeightedRowSums(sums.data(), plane.data() + size_t(y - n - s) * size_t(w), ofs.data(), kernel.k.data(), taps,
                      count);
      DivideRow(sums.data(), count, uint32_t(total));
      P* o = out.data() + size_t(y - s) * size_t(w);
      for (int i = 0; i < count; ++i) o[i] = P{C(sums[size_t(i)])};
    }
  }

  // Into dst cell by cell, as column-by-column stores would: a flat cell stays flat while the
  // columns so far match its colour, and every column from the first that does not (or every
  // column, for an existing tile) makes or takes the tile through TileAlloc.
  template <class D>
  void Store(D& dst) const {
    const int w = width(), c = x0 / kWidth;
    for (int cell = s / kWidth; cell * kWidth < e; ++cell) {
      const int y0 = std::max(s, cell * kWidth), y1 = std::min(e, (cell + 1) * kWidth);
      bool made = dst.Tile(c, cell) != nullptr;
      uint8_t differs[kWidth] = {};
      if (!made) {
        const C flat = dst.Color(c, cell).v;
        for (int y = y0; y < y1; ++y) {
          const P* o = out.data() + size_t(y - s) * size_t(w);
          for (int x = 0; x < w; ++x) differs[x] |= uint8_t(o[x].v != flat);
        }
      }
      int allocs = 0;
      for (int x = 0; x < w; ++x) {
        if (!any[x]) continue;
        made = made || differs[x] != 0;
        allocs += made ? 1 : 0;
      }
      if (allocs == 0) continue;
      auto* t = dst.TileAlloc(c, cell);
      for (int i = 1; i < allocs && t != nullptr; ++i) dst.TileAlloc(c, cell);
      if (t == nullptr) continue;
      for (int y = y0; y < y1; ++y) {
        const P* o = out.data() + size_t(y - s) * size_t(w);
        auto* px = t->PixelAddress(x0 % kWidth, y % kWidth);
        for (int x = 0; x < w; ++x) {
          if (any[x]) px[x] = o[x];
        }
      }
    }
  }

  void Report(const CFilterInfo* info) const {
    for (int x = x0; x < x1; ++x) {
      if (any[x - x0] && x % 10 == 0) CallbackPercent(info->callback, Fraction<false>(info->rect, x) * 100 * 0.5 + 50);
    }
  }
};

// The blocks of a column pass: the tile columns cut to the range.
inline int ColumnBlocks(const Range& rg) {
  return rg.end > rg.first ? (rg.end - 1) / 128 - rg.first / 128 + 1 : 0;
}
inline void ColumnBlock(const Range& rg, int b, int& x0, int& x1) {
  const int c = rg.first / 128 + b;
  x0 = std::max(rg.first, c * 128);
  x1 = std::min(rg.end, (c + 1) * 128);
}

// The blocks of one wave of a parallel column pass, kept per calling thread: a wave's blocks are
// stored before the next wave computes into them, so a pass holds the buffers of as many blocks
// as it has jobs, made once, instead of fresh buffers for every block of the image.
template <class P>
struct GaussColumnWave {
  std::vector<CColumnBlock<P>> blocks;
  void Fit(size_t n) {
    if (blocks.size() < n) blocks.resize(n);
  }
  void Trim() {
    size_t bytes = 0;
    for (const CColumnBlock<P>& b : blocks)
      bytes += VectorBytes(b.plane) + VectorBytes(b.out) + VectorBytes(b.sums) + VectorBytes(b.wide);
    if (bytes > kKeepBytes) *this = GaussColumnWave{};
  }
};

// A job of a parallel column pass: one block into its slot of the wave.
template <class S, class P>
struct CGaussColumnsThread {
  struct Param {
    const GaussKernel* kernel;
    const S* source;
    Range range;
    CColumnBlock<P>* slot;
    int block;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    int x0 = 0, x1 = 0;
    ColumnBlock(p->range, p->block, x0, x1);
    p->slot->Read(*p->source, x0, x1, p->range.s, p->range.e);
    p->slot->Compute(*p->kernel);
  }
};

// The single-channel column pass by blocks; waves of as many jobs as GaussPassMT counts compute
// the blocks, the calling thread stores each wave's blocks in order.
template <class D, class S>
void GaussColumnsByBlocks(const CFilterInfo* info, D& dst, const S& src, const GaussKernel& kernel,
                          const Range& rg) {
  using P = typename D::PixelType;
  const int blocks = ColumnBlocks(rg);
  const int t = NMultiThread() ? std::min(NProperThread((rg.end - rg.first) / 256), blocks) : 1;
  if (t > 1) {
    CThreadKept<GaussColumnWave<P>> wave;
    wave->Fit(size_t(t));
    using Job = CGaussColumnsThread<S, P>;
    std::vector<typename Job::Param> params;
    for (int b0 = 0; b0 < blocks; b0 += t) {
      const int n = std::min(t, blocks - b0);
      params.clear();
      for (int i = 0; i < n; ++i) params.push_back({&kernel, &src, rg, &wave->blocks[size_t(i)], b0 + i});
      NRun<Job>(params, n, nullptr);
      for (int i = 0; i < n; ++i) {
        wave->blocks[size_t(i)].Store(dst);
        wave->blocks[size_t(i)].Report(info);
      }
    }
    return;
  }
  CColumnBlock<P> block;
  for (int b = 0; b < blocks; ++b) {
    int x0 = 0, x1 = 0;
    ColumnBlock(rg, b, x0, x1);
    block.Read(src, x0, x1, rg.s, rg.e);
    block.Compute(kernel);
    block.Store(dst);
    block.Report(info);
  }
}

// One Gaussian pass along rows (kRow) or columns. Colour passes report every 100th line,
// single-channel passes every 10th line that was not all zero.
template <bool kRow, class D, class S>
void GaussPass(const CFilterInfo* info, D& dst, const S& src, double sigma) {
  using P = typename D::PixelType;
  if (!(sigma > 0)) return;
  const GaussKernel kernel(sigma, std::max(src.Width(), src.Height()));
  const Range rg = RangeOf<kRow>(src, info->rect);
  if constexpr (!kColor<P> && !kRow) {
    GaussColumnsByBlocks(info, dst, src, kernel, rg);
    return;
  }
  if (GaussPassMT<kRow>(info, dst, src, kernel, rg)) return;
  std::vector<P> buf = LineBuffer<P>(rg), out = LineBuffer<P>(rg);
  GaussPlanes planes(buf.size());
  const int step = kColor<P> ? 100 : 10;
  for (int l = rg.first; l < rg.end; ++l) {
    const bool wrote = GaussLine(Line<kRow>{l, false}, rg.s, rg.e, kernel, src, dst, buf.data(), planes, out.data());
    if ((kColor<P> || wrote) && l % step == 0)
      CallbackPercent(info->callback, Fraction<kRow>(info->rect, l) * 100 * 0.5 + (kRow ? 0 : 50));
  }
}

// Three box passes over lines first + part, first + part + step, ...: B -> A, A -> B, B -> A.
// The serial form (step 1) reports every 100th line in phase `phase` of two.
template <bool kRow, class I>
void BoxLines(const CFilterInfo* info, const Range& rg, int part, int step, int r, I& a, I& b, bool direct,
              int phase) {
  using P = typename I::PixelType;
  std::vector<P> buf = LineBuffer<P>(rg), out = LineBuffer<P>(rg);
  for (int l = rg.first + part; l < rg.end; l += step) {
    const Line<kRow> line{l, direct};
    BoxLine(line, rg.s, rg.e, r, rg.length, b, a, buf.data(), out.data());
    BoxLine(line, rg.s, rg.e, r, rg.length, a, b, buf.data(), out.data());
    BoxLine(line, rg.s, rg.e, r, rg.length, b, a, buf.data(), out.data());
    if (!direct && l % 100 == 0)
      CallbackPercent(info->callback, Fraction<kRow>(info->rect, l) * 100 * 0.5 + 50 * phase);
  }
}

// The jobs of a parallel box pass. Job `part` of `parts` takes every parts-th line; the record
// carries its own index because a runner that finds the batch small runs it serially, where the
// slot it hands out is not the job's index.
template <bool kRow, class I>
struct CBoxBlurThread {
  struct Param {
    int first, count;  // lines
    int start, end;    // range along a line
    int radius;
    int length;        // buffer length: the line's length
    I* source;         // image B
    I* destination;    // image A
    int part, parts;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    const Range rg{p->first, p->first + p->count, p->start, p->end, p->length};
    BoxLines<kRow>(nullptr, rg, p->part, p->parts, p->radius, *p->destination, *p->source, true, 0);
  }
};

// The box passes of one axis, as T = NProperThread(lines / 256) line-interleaved jobs: at least
// 512 lines for two. The tiles of the rectangle in A and B exist already.
template <bool kRow, class I>
void BoxPassMT(const CFilterInfo* info, int r, I& a, I& b, int phase) {
  const Range rg = RangeOf<kRow>(b, info->rect);
  const int t = NProperThread((rg.end - rg.first) / 256);
  if (t <= 1) {
    BoxLines<kRow>(info, rg, 0, 1, r, a, b, false, phase);
    return;
  }
  using Job = CBoxBlurThread<kRow, I>;
  std::vector<typename Job::Param> params;
  for (int i = 0; i < t; ++i) params.push_back({rg.first, rg.end - rg.first, rg.s, rg.e, r, rg.length, &b, &a, i, t});
  NRun<Job>(params, t, nullptr);
}

// The box blur of a colour image, in place in `work`: rows S <- work, then columns work <- S.
template <class I>
void BoxBlurColor(const CFilterInfo* info, I& work, int r) {
  I s;
  if (!s.Resize(work.Width(), work.Height())) return;
  if (NMultiThread()) {
    // Jobs must not make tiles: the calling thread makes (and counts) every tile they write.
    work.TileAllocRect(&info->rect);
    s.TileAllocRect(&info->rect);
    BoxPassMT<true>(info, r, s, work, 0);
    CallbackStep(info->callback, 1, 2);
    BoxPassMT<false>(info, r, work, s, 1);
    CallbackStep(info->callback, 2, 2);
  } else {
    BoxLines<true>(info, RangeOf<true>(work, info->rect), 0, 1, r, s, work, false, 0);
    BoxLines<false>(info, RangeOf<false>(work, info->rect), 0, 1, r, work, s, false, 1);
  }
}

// One box per line from src into dst, single channel; every 10th line reports in phase p of 6.
template <bool kRow, class I>
void BoxPassGrey(const CFilterInfo* info, I& dst, const I& src, int r, int phase) {
  const Range rg = RangeOf<kRow>(src, info->rect);
  using P = typename I::PixelType;
  std::vector<P> buf = LineBuffer<P>(rg), out = LineBuffer<P>(rg);
  for (int l = rg.first; l < rg.end; ++l) {
    BoxLine(Line<kRow>{l, false}, rg.s, rg.e, r, rg.length, src, dst, buf.data(), out.data());
    if (l % 10 == 0) CallbackPercent(info->callback, Fraction<kRow>(info->rect, l) * 100 / 6 + 16 * phase);
  }
}

// The tiles of the row pass's scratch image that its lines may write: cells under the rectangle
// whose row of cells holds a tile or a coloured flat cell within the kernel's reach. Nothing
// reads the scratch image but the column pass, which reads a zero tile as it reads an empty cell;
// with its tiles made up front the row pass's jobs store their own lines.
template <class I>
void ScratchTiles(I& t1, const I& image, const NRECT& rect, double sigma) {
  const Range rg = RangeOf<true>(image, rect);
  if (rg.first >= rg.end || rg.s >= rg.e) return;
  const int reach = GaussKernel::Reach(sigma, std::max(image.Width(), image.Height())) / 128 + 1;
  const int columns = (image.Width() + 127) / 128;
  for (int r = rg.first / 128; r * 128 < rg.end; ++r) {
    for (int c = rg.s / 128; c * 128 < rg.e; ++c) {
      bool coloured = false;
      for (int k = std::max(0, c - reach); k <= std::min(columns - 1, c + reach) && !coloured; ++k)
        coloured = image.Tile(k, r) != nullptr || !IsZero(image.Color(k, r));
      if (coloured) t1.TileAlloc(c, r);
    }
  }
}

template <class I>
void BlurTable(const CFilterInfo* info, I& image, double sigma) {
  if (info == nullptr || !(sigma > 0)) return;
  I t1;
  if (!t1.Resize(image.Width(), image.Height())) return;
  if (NMultiThread()) ScratchTiles(t1, image, info->rect, sigma);
  GaussPass<true>(info, t1, image, sigma);
  if (info->mask == nullptr) {
    GaussPass<false>(info, image, t1, sigma);
    return;
  }
  I t2;
  if (!t2.Resize(image.Width(), image.Height())) return;
  GaussPass<false>(info, t2, t1, sigma);
  MergeWithMask(info, image, t2);
}

template <class I>
void BlurBox(const CFilterInfo* info, I& image, double sigma) {
  using P = typename I::PixelType;
  if (info == nullptr || !(sigma > 0)) return;
  const int r = int(std::min(std::max(1.0, sigma), 1.0e9));
  if (r <= 8) {
    BlurTable(info, image, sigma);
    return;
  }
  if constexpr (kColor<P>) {
    if (info->mask == nullptr) {
      BoxBlurColor(info, image, r);
    } else {
      I p(&image);
      if (p.Width() != image.Width() || p.Height() != image.Height()) return;
      BoxBlurColor(info, p, r);
      MergeWithMask(info, image, p);
    }
  } else {
    I p;
    if (!p.Resize(image.Width(), image.Height())) return;
    if (info->mask == nullptr) {
      for (int k = 0; k < 3; ++k) {
        BoxPassGrey<true>(info, p, image, r, 2 * k);
        BoxPassGrey<false>(info, image, p, r, 2 * k + 1);
      }
      return;
    }
    I s;
    if (!s.Resize(image.Width(), image.Height())) return;
    BoxPassGrey<true>(info, p, image, r, 0);
    BoxPassGrey<false>(info, s, p, r, 1);
    for (int k = 1; k < 3; ++k) {
      BoxPassGrey<true>(info, p, s, r, 2 * k);
      BoxPassGrey<false>(info, s, p, r, 2 * k + 1);
    }
    MergeWithMask(info, image, s);
  }
}

// A plain image blurred through a temporary tiled copy.
template <class I, class Plain, class Blur>
void BlurPlain(const CFilterInfo* info, Plain& image, Blur blur) {
  if (info == nullptr || !image.HasPixels()) return;
  I t;
  t.Copy(&image);
  if (t.Width() != image.Width() || t.Height() != image.Height()) return;
  blur(t);
  t.Export(&image);
}

// Copies m of src into t at the same place, widening 32-bit pixels to 64 bits by 257.
template <class T, class S>
void CopyInto(T& t, S& src, const NRECT& m) {
  if constexpr (std::is_same_v<typename T::PixelType, typename S::PixelType>) {
    CBltInfo<typename T::PixelType> copy;
    copy.type = BLT_COPY;
    BltRect(&copy, t, m.x, m.y, src, m.x, m.y, m.width, m.height);
  } else {
    const int x0 = std::max(m.x, 0), x1 = std::min(m.x + m.width, src.Width());
    const int y0 = std::max(m.y, 0), y1 = std::min(m.y + m.height, src.Height());
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const TBpp32 p = src.PixelGet(x, y);
        if (p.Value() != 0) t.PixelSet(x, y, Bpp64(p));
      }
    }
  }
}

template <class D, class S>
void BlurWithMargin(D& dst, int x, int y, S& src, const NRECT* rect, double sigma) {
  if (rect == nullptr) return;
  D t;
  if (!t.Resize(src.Width(), src.Height())) return;
  NRECT m = *rect;
  if (!m.IsNull()) {
    const int grow = sigma > 0 ? int(std::min(3.0 * sigma, 1.0e9)) + 1 : 1;
    m.Extend(grow, grow);
  }
  CopyInto(t, src, m);
  CFilterInfo info;
  info.Set(t, nullptr);
  info.SetRect(&m);
  GaussBlurBox(&info, t, sigma);
  CBltInfo<typename D::PixelType> copy;
  copy.type = BLT_COPY;
  BltRect(&copy, dst, x, y, t, rect->x, rect->y, rect->width, rect->height);
}

}  // namespace

void GaussBlurBox(const CFilterInfo* info, Tiled8& image, double sigma) { BlurBox(info, image, sigma); }
void GaussBlurBox(const CFilterInfo* info, Tiled16& image, double sigma) { BlurBox(info, image, sigma); }
void GaussBlurBox(const CFilterInfo* info, Tiled32& image, double sigma) { BlurBox(info, image, sigma); }
void GaussBlurBox(const CFilterInfo* info, Tiled64& image, double sigma) { BlurBox(info, image, sigma); }

void GaussBlurBox(const CFilterInfo* info, CImage8& image, double sigma) {
  BlurPlain<Tiled8>(info, image, [&](Tiled8& t) { BlurBox(info, t, sigma); });
}
void GaussBlurBox(const CFilterInfo* info, CImage16& image, double sigma) {
  BlurPlain<Tiled16>(info, image, [&](Tiled16& t) { BlurBox(info, t, sigma); });
}

void GaussBlur(const CFilterInfo* info, Tiled8& image, double sigma) { BlurTable(info, image, sigma); }
void GaussBlur(const CFilterInfo* info, Tiled16& image, double sigma) { BlurTable(info, image, sigma); }
void GaussBlur(const CFilterInfo* info, Tiled32& image, double sigma) { BlurTable(info, image, sigma); }
void GaussBlur(const CFilterInfo* info, Tiled64& image, double sigma) { BlurTable(info, image, sigma); }

void GaussBlur(const CFilterInfo* info, CImage8& image, double sigma) {
  BlurPlain<Tiled8>(info, image, [&](Tiled8& t) { BlurTable(info, t, sigma); });
}
void GaussBlur(const CFilterInfo* info, CImage16& image, double sigma) {
  BlurPlain<Tiled16>(info, image, [&](Tiled16& t) { BlurTable(info, t, sigma); });
}

void GaussBlurX(const CFilterInfo* info, Tiled8& dst, const Tiled8& src, double sigma) {
  if (info != nullptr) GaussPass<true>(info, dst, src, sigma);
}
void GaussBlurX(const CFilterInfo* info, Tiled16& dst, const Tiled16& src, double sigma) {
  if (info != nullptr) GaussPass<true>(info, dst, src, sigma);
}
void GaussBlurX(const CFilterInfo* info, Tiled32& dst, const Tiled32& src, double sigma) {
  if (info != nullptr) GaussPass<true>(info, dst, src, sigma);
}
void GaussBlurX(const CFilterInfo* info, Tiled64& dst, const Tiled64& src, double sigma) {
  if (info != nullptr) GaussPass<true>(info, dst, src, sigma);
}
void GaussBlurX(const CFilterInfo* info, Tiled64& dst, const Tiled32& src, double sigma) {
  if (info != nullptr) GaussPass<true>(info, dst, src, sigma);
}
void GaussBlurY(const CFilterInfo* info, Tiled8& dst, const Tiled8& src, double sigma) {
  if (info != nullptr) GaussPass<false>(info, dst, src, sigma);
}
void GaussBlurY(const CFilterInfo* info, Tiled16& dst, const Tiled16& src, double sigma) {
  if (info != nullptr) GaussPass<false>(info, dst, src, sigma);
}
void GaussBlurY(const CFilterInfo* info, Tiled32& dst, const Tiled32& src, double sigma) {
  if (info != nullptr) GaussPass<false>(info, dst, src, sigma);
}
void GaussBlurY(const CFilterInfo* info, Tiled64& dst, const Tiled64& src, double sigma) {
  if (info != nullptr) GaussPass<false>(info, dst, src, sigma);
}
void GaussBlurY(const CFilterInfo* info, Tiled64& dst, const Tiled32& src, double sigma) {
  if (info != nullptr) GaussPass<false>(info, dst, src, sigma);
}

void GaussBlurBox(Tiled32& dst, int x, int y, Tiled32& src, const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}
void GaussBlurBox(Tiled64& dst, int x, int y, Tiled64& src, const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}
void GaussBlurBox(Tiled64& dst, int x, int y, Tiled32& src, const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}

}  // namespace kelm
