#include "kelm/filter/gauss_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

template <class P>
bool IsZero(const P& p) {
  return p.Value() == 0;
}

// Running sums of alpha-weighted colour.
struct Sums {
  uint64_t a = 0, b = 0, g = 0, r = 0;
  template <class P>
  void Add(const P& p, uint64_t w) {
    const uint64_t m = w * p.a;
    if (m == 0) return;
    a += m;
    b += m * p.b;
    g += m * p.g;
    r += m * p.r;
  }
  template <class P>
  void Sub(const P& p, uint64_t w) {
    const uint64_t m = w * p.a;
    if (m == 0) return;
    a -= m;
    b -= m * p.b;
    g -= m * p.g;
    r -= m * p.r;
  }
  // Colours divided by the alpha weight, alpha by the plain weight n; 0 without alpha.
  template <class P>
  P Result(uint64_t n) const {
    using C = decltype(P{}.b);
    if (a == 0 || n == 0) return P{};
    return P{C(b / a), C(g / a), C(r / a), C(a / n)};
  }
};

// One line of an image: a row (kRow) or a column. Jobs of a parallel pass write straight into
// tiles made beforehand without counting changes (the counters are not shared safely); the
// serial passes go through the tiled setters.
template <bool kRow>
struct Line {
  int fixed;  // y of a row, x of a column
  bool direct = false;
  template <class I>
  auto Get(const I& img, int i) const {
    return kRow ? img.PixelGet(i, fixed) : img.PixelGet(fixed, i);
  }
  template <class I, class P>
  void Set(I& img, int i, const P& p) const {
    const int x = kRow ? i : fixed, y = kRow ? fixed : i;
    if (direct) {
      if (auto* t = img.Tile(x / 128, y / 128)) t->PixelSetNC(x % 128, y % 128, p);
    } else {
      img.PixelSet(x, y, p);
    }
  }
};

std::vector<int> GaussTable(double sigma) {
  const int n = int(3.0 * sigma);
  std::vector<int> w(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) w[size_t(i)] = int(64.0 * std::exp(-double(i) * i / (2.0 * sigma * sigma)));
  return w;
}

// The Gaussian over [s, e) of one line, cut off and renormalised at the range's ends.
template <bool kRow, class I>
void GaussLine(const Line<kRow>& line, int s, int e, const std::vector<int>& w, const I& src,
               I& dst, std::vector<typename I::PixelType>& buf) {
  using P = typename I::PixelType;
  bool any = false;
  for (int i = s; i < e; ++i) {
    buf[size_t(i)] = line.Get(src, i);
    any = any || !IsZero(buf[size_t(i)]);
  }
  if (!any) return;
  const int n = int(w.size()) - 1;
  for (int i = s; i < e; ++i) {
    Sums sum;
    uint64_t weight = 0;
    for (int j = std::max(s, i - n); j <= std::min(e - 1, i + n); ++j) {
      const uint64_t k = uint64_t(w[size_t(std::abs(j - i))]);
      weight += k;
      sum.Add(buf[size_t(j)], k);
    }
    line.Set(dst, i, sum.template Result<P>(weight));
  }
}

// The box average over [p - r, p + r] cut to [s, e), a sliding window per line. Pixels from
// s - r to e + r are read for the all-zero test only.
template <bool kRow, class I>
void BoxLine(const Line<kRow>& line, int s, int e, int r, int length, const I& src, I& dst,
             std::vector<typename I::PixelType>& buf) {
  using P = typename I::PixelType;
  const int lo = std::clamp(s - r, 0, length - 1), hi = std::clamp(e + r, 0, length - 1);
  if (lo > hi) return;
  bool any = false;
  for (int i = lo; i <= hi; ++i) {
    buf[size_t(i)] = line.Get(src, i);
    any = any || !IsZero(buf[size_t(i)]);
  }
  if (!any) return;
  Sums sum;
  uint64_t n = 0;
  for (int p = s - r; p <= e + r; ++p) {
    const int in = p + r;
    if (in >= s && in < e) {
      sum.Add(buf[size_t(in)], 1);
      ++n;
    }
    if (p >= s && p < e) line.Set(dst, p, sum.template Result<P>(n));
    const int out = p - r;
    if (out >= s && out < e) {
      sum.Sub(buf[size_t(out)], 1);
      --n;
    }
  }
}

struct Range {
  int first, end;  // lines
  int s, e;        // range along a line
  int length;      // line length
};

template <bool kRow, class I>
Range RangeOf(const I& img, const NRECT& rect) {
  const int w = img.Width(), h = img.Height();
  const int x0 = std::clamp(rect.x, 0, w), x1 = std::clamp(rect.x + rect.width, 0, w);
  const int y0 = std::clamp(rect.y, 0, h), y1 = std::clamp(rect.y + rect.height, 0, h);
  return kRow ? Range{y0, y1, x0, x1, w} : Range{x0, x1, y0, y1, h};
}

// Three box passes over lines first + part, first + part + step, ...: B -> A, A -> B, B -> A.
template <bool kRow, class I>
void BoxLines(const Range& rg, int part, int step, int r, I& a, I& b, bool direct) {
  std::vector<typename I::PixelType> buf(size_t(std::max(rg.length, 1)));
  for (int l = rg.first + part; l < rg.end; l += step) {
    const Line<kRow> line{l, direct};
    BoxLine(line, rg.s, rg.e, r, rg.length, b, a, buf);
    BoxLine(line, rg.s, rg.e, r, rg.length, a, b, buf);
    BoxLine(line, rg.s, rg.e, r, rg.length, b, a, buf);
  }
}

// The jobs of a parallel box pass: job `part` of `parts` takes every parts-th line.
template <bool kRow, class I>
struct CBoxBlurThread {
  struct Param {
    Range range;
    int radius;
    I* source;       // image B
    I* destination;  // image A
    int part, parts;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    BoxLines<kRow>(p->range, p->part, p->parts, p->radius, *p->destination, *p->source, true);
  }
};

template <bool kRow, class I>
void BoxPass(const NRECT& rect, int r, I& a, I& b) {
  const Range rg = RangeOf<kRow>(b, rect);
  const int count = rg.end - rg.first;
  const int t = NMultiThread() ? NProperThread(count / 256) : 1;
  if (t <= 1) {
    BoxLines<kRow>(rg, 0, 1, r, a, b, false);
    return;
  }
  using Job = CBoxBlurThread<kRow, I>;
  std::vector<typename Job::Param> params;
  for (int i = 0; i < t; ++i) params.push_back({rg, r, &b, &a, i, t});
  NRun<Job>(params, t, nullptr);
}

template <class I>
void BlurRect(I& image, const NRECT& rect, double sigma) {
  if (!(sigma > 0)) return;
  const int r = std::max(1, int(sigma));
  I tmp;
  if (!tmp.Resize(image.Width(), image.Height())) return;
  if (r <= 8) {
    const std::vector<int> w = GaussTable(sigma);
    std::vector<typename I::PixelType> buf(size_t(std::max(image.Width(), image.Height())) + 1);
    const Range rows = RangeOf<true>(image, rect), cols = RangeOf<false>(image, rect);
    for (int y = rows.first; y < rows.end; ++y) GaussLine(Line<true>{y, false}, rows.s, rows.e, w, image, tmp, buf);
    for (int x = cols.first; x < cols.end; ++x) GaussLine(Line<false>{x, false}, cols.s, cols.e, w, tmp, image, buf);
    return;
  }
  if (NMultiThread()) {
    // Jobs write pixels into existing tiles only.
    image.TileAllocRect(&rect);
    tmp.TileAllocRect(&rect);
  }
  BoxPass<true>(rect, r, tmp, image);   // rows: result in tmp
  BoxPass<false>(rect, r, image, tmp);  // columns: result in image
  // Reading the tiles again counts the jobs' writes, once per cell, on this thread.
  if (NMultiThread()) image.TileAllocRect(&rect);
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
  if (!(m.x == 0 && m.y == 0 && m.width == 0 && m.height == 0)) {
    const int grow = sigma > 0 ? int(3.0 * sigma) + 1 : 1;
    m.Extend(grow, grow);
  }
  CopyInto(t, src, m);
  BlurRect(t, m, sigma);
  CBltInfo<typename D::PixelType> copy;
  copy.type = BLT_COPY;
  BltRect(&copy, dst, x, y, t, rect->x, rect->y, rect->width, rect->height);
}

}  // namespace

void GaussBlurBoxRect(CImageTile<CImage32, 128>& image, const NRECT& rect, double sigma) {
  BlurRect(image, rect, sigma);
}

void GaussBlurBoxRect(CImageTile<CImage64, 128>& image, const NRECT& rect, double sigma) {
  BlurRect(image, rect, sigma);
}

void GaussBlurBox(CImageTile<CImage32, 128>& dst, int x, int y, CImageTile<CImage32, 128>& src,
                  const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}

void GaussBlurBox(CImageTile<CImage64, 128>& dst, int x, int y, CImageTile<CImage64, 128>& src,
                  const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}

void GaussBlurBox(CImageTile<CImage64, 128>& dst, int x, int y, CImageTile<CImage32, 128>& src,
                  const NRECT* rect, double sigma) {
  BlurWithMargin(dst, x, y, src, rect, sigma);
}

}  // namespace kelm
