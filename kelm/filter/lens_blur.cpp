/*
 * Blurs an image with a disc: alpha is averaged plainly, colours as alpha-weighted means of c^W,
 * so a larger W lets bright pixels dominate. CLensBlur::Init copies the image into a source that
 * is only read and into a result; Process or ProcessMT is then called repeatedly, each call going
 * on at row_, until finished or cancelled is set. LensRow slides ring buffers along a row for any
 * exponent and both depths. LensExactRow takes differences of prefix sums instead, for 32-bit
 * images with W = 2, if StartPrefix accepts the size at Init.
 */
#include "kelm/filter/lens_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/image/math_circle.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelm {
namespace {

// Rows per parallel batch. It also sets the number of scratch rows and of prefix slots, so a
// change affects memory as well as how often progress is reported.
constexpr int kLensBatch = 16;
constexpr int kLensTile = 128;

// c^W, with W exactly 2 as c * c (the dialog's default, and exact).
inline double LensPower(double c, double w) { return w == 2.0 ? c * c : std::pow(c, w); }

// The channel from the alpha-weighted mean v of c^W: v^(1 / W), 0 for negative v; capped at the
// channel's top against rounding above it.
inline double LensRoot(double v, double w, double top) {
  // Ring-buffer sums that were added to and subtracted from many times can drift just below 0 for
  // fractional powers, and std::pow would then give NaN.
  if (v < 0) return 0;
  const double c = w == 2.0 ? std::sqrt(v) : std::pow(v, 1.0 / w);
  return std::min(c, top);
}

// Repeats the border pixel for positions outside, so a disc at the edge keeps its full pixel
// count. n must be at least 1.
inline int LensClamp(int v, int n) { return v < 0 ? 0 : v >= n ? n - 1 : v; }

// The mask merge of one channel: R(blurred m + source (255 - m)), R(t) = (t + ((t + 1) >> 8) + 1) >> 8.
template <class C>
inline C LensMerge(C f, C s, uint32_t m) {
  // For f = 200, s = 100 and m = 128, t is 38300 and the result is (38300 + 149 + 1) >> 8 = 150,
  // without a division.
  const uint32_t t = uint32_t(f) * m + uint32_t(s) * (255 - m);
  return static_cast<C>((t + ((t + 1) >> 8) + 1) >> 8);
}

// One row of the rectangle: the sampler loaded at its first column and slid along it.
template <class I>
void LensRow(const I& src, I& dst, CLensBlurSampler& sampler, double w, int row, int x0, int width,
             const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY) {
  using P = typename I::PixelType;
  using C = decltype(P{}.a);
  constexpr double kTop = sizeof(C) == 1 ? 255.0 : 65535.0;
  if (row < 0 || row >= dst.Height()) return;
  int n = 0;
  for (int x = x0; x < x0 + width; ++x) {
    // The sampler must step through every column, even those skipped below, because Next can only
    // move by one. Hence the bounds and mask tests come after it.
    if (x == x0) {
      n = sampler.InitCue(src, x, row, w);
    } else {
      sampler.Next(src, x, row, w);
    }
    if (x < 0 || x >= dst.Width()) continue;
    uint32_t m = 255;
    if (mask != nullptr) {
      m = mask->PixelGet(x + ofsX, row + ofsY).v;  // 0 outside the mask
      if (m == 0) continue;
    }
    double sa = 0, sr = 0, sg = 0, sb = 0;
    sampler.Sum(sa, sr, sg, sb);
    P out{};
    const double a = n > 0 ? sa / n : 0.0;
    // Alpha sums are whole numbers and thus exact, so a comparison with 0 is reliable. A fully
    // transparent disc leaves an all-zero pixel instead of dividing by 0.
    if (a != 0) {
      out.a = C(std::min(a, kTop));
      // The mean of a c^W over the mean alpha, so transparent pixels lend no colour. With W = 2,
      // red 100 at alpha 255 beside red 200 at alpha 0 gives 1275000 / 127.5 = 10000, whose root
      // is 100.
      out.r = C(LensRoot(sr / n / a, w, kTop));
      out.g = C(LensRoot(sg / n / a, w, kTop));
      out.b = C(LensRoot(sb / n / a, w, kTop));
    }
    if (m != 255) {
      const P s = src.PixelGet(x, row);
      out = P{LensMerge(out.b, s.b, m), LensMerge(out.g, s.g, m), LensMerge(out.r, s.r, m), LensMerge(out.a, s.a, m)};
    }
    // Init made every tile; counters are bumped by the calling thread after the row.
    dst.Tile(x / kLensTile, row / kLensTile)->PixelSetNC(x % kLensTile, row % kLensTile, out);
  }
}

// Limits of the square-mean path, beyond which the ring buffers run: under 2^28 padded columns
// every prefix stays below 2^52 and up to radius 4096 every disc sum below 2^50, so all are exact
// in a double; the slots stay under a quarter GiB.
constexpr int64_t kLensPrefixMaxColumns = int64_t{1} << 28;
constexpr int64_t kLensPrefixMaxBytes = int64_t{1} << 28;
constexpr int kLensPrefixMaxRadius = 4096;

using LensImg32 = CImageTile<CImage32, kLensTile>;

// Prefix sums of alpha and of a c c per channel along source row y (clamped columns from
// x0 - radius on), read a tile run at a time.
void LensFillPrefix(const LensImg32& src, CLensPrefixRows& pr, int y) {
  const size_t len = size_t(pr.length);
  double* pa = pr.sums.data() + size_t(pr.Slot(y)) * 4 * len;
  double* pred = pa + len;
  double* pg = pa + 2 * len;
  double* pb = pa + 3 * len;
  // Entry i of each plane is the sum over the first i padded columns. There is thus one entry more
  // than columns, and the sum over [lo, hi) is entry hi minus entry lo.
  pa[0] = pred[0] = pg[0] = pb[0] = 0;
  const int cols = pr.length - 1, first = pr.x0 - pr.radius, w = src.Width();
  int i = 0;
  auto add = [&](TBpp32 p) {
    const uint32_t a = p.a;
    pa[i + 1] = pa[i] + double(a);
    pred[i + 1] = pred[i] + double(a * p.r * p.r);
    pg[i + 1] = pg[i] + double(a * p.g * p.g);
    pb[i + 1] = pb[i] + double(a * p.b * p.b);
    ++i;
  };
  const int ty = y / kLensTile, py = y % kLensTile;
  while (i < cols) {
    const int x = first + i;
    // Columns outside the image take the border pixel one at a time. Inside, a run ends at the
    // tile edge, the image edge or the last padded column, whichever comes first.
    if (x < 0 || x >= w) {
      add(src.PixelGet(LensClamp(x, w), y));
      continue;
    }
    const int c = x / kLensTile;
    const int end = std::min({(c + 1) * kLensTile, w, first + cols});
    const CImage32* t = src.Tile(c, ty);
    if (t != nullptr) {
      const TBpp32* row = t->PixelAddressNC(0, py);
      for (int xx = x; xx < end; ++xx) add(row[xx % kLensTile]);
    } else {
      const TBpp32 v = src.Color(c, ty);
      for (int xx = x; xx < end; ++xx) add(v);
    }
  }
}

// One row on the square-mean path: the disc sums from the prefix rows, then the value of
// LensRow, stored a tile row at a time. Bit for bit LensRow's: its sums are the same exact
// integers and the value is the same expression.
void LensExactRow(const LensImg32& src, LensImg32& dst, CLensPrefixRows& pr, int scratch, int row,
                  const CImageTile<CImage8, 128>* mask, int ofsX, int ofsY) {
  constexpr double kTop = 255.0;
  if (row < 0 || row >= dst.Height() || pr.width <= 0) return;
  const size_t w = size_t(pr.width), len = size_t(pr.length);
  double* s = pr.scratch.data() + size_t(scratch) * 4 * w;
  TBpp32* out = pr.out.data() + size_t(scratch) * w;
  // Each disc row's span in its prefix row: [lo, hi) of the padded columns at column 0.
  const size_t rows = pr.edge.size() / 2;
  const double** span = pr.discRows.data() + size_t(scratch) * 2 * rows;
  for (size_t e = 0; e < rows; ++e) {
    // Disc rows above or below the image read the border row's slot. PreparePrefix must have
    // filled the slots for this row beforehand.
    const double* p = pr.Sums(pr.Slot(LensClamp(row + pr.edge[2 * e].y, src.Height())));
    // Padded column radius + dx is image column x0 + dx. With radius 3 and a disc row from dx = -2
    // to 2, lo is entry 1 and hi entry 6, so hi - lo sums five columns. The next result column
    // just moves both by one.
    span[2 * e] = p + (pr.radius + pr.edge[2 * e].x);
    span[2 * e + 1] = p + (pr.radius + pr.edge[2 * e + 1].x + 1);
  }
  // A small disc: four columns at a time, their sums held in registers across the disc rows. A
  // larger one reads more streams than the prefetchers follow: a pass over the row per disc row.
  constexpr size_t kRegisterRows = 16;
  for (int ch = 0; ch < 4; ++ch) {
    double* d = s + size_t(ch) * w;
    const size_t off = size_t(ch) * len;
    size_t j = 0;
#if defined(__SSE2__)
    if (rows <= kRegisterRows) {
      for (; j + 4 <= w; j += 4) {
        __m128d acc0 = _mm_setzero_pd(), acc1 = _mm_setzero_pd();
        for (size_t e = 0; e < rows; ++e) {
          const double* lo = span[2 * e] + off + j;
          const double* hi = span[2 * e + 1] + off + j;
          acc0 = _mm_add_pd(acc0, _mm_sub_pd(_mm_loadu_pd(hi), _mm_loadu_pd(lo)));
          acc1 = _mm_add_pd(acc1, _mm_sub_pd(_mm_loadu_pd(hi + 2), _mm_loadu_pd(lo + 2)));
        }
        _mm_storeu_pd(d + j, acc0);
        _mm_storeu_pd(d + j + 2, acc1);
      }
    }
#endif
    // Sums the columns left over from the groups of four, or the whole row when that loop did not
    // run. Whole numbers add exactly in any order, so both ways agree.
    std::fill(d + j, d + w, 0.0);
    for (size_t e = 0; e < rows; ++e) {
      const double* lo = span[2 * e] + off;
      const double* hi = span[2 * e + 1] + off;
      for (size_t k = j; k < w; ++k) d[k] += hi[k] - lo[k];
    }
  }
  const double* sa = s;
  const double* sr = s + w;
  const double* sg = s + 2 * w;
  const double* sb = s + 3 * w;
  const int n = pr.n;
  size_t j = 0;
#if defined(__SSE2__)
  // Two pixels at a time: the same correctly rounded divisions and square roots as the scalar
  // value below. v is never negative here (sums of non-negative terms), so max(v, 0) changes
  // nothing but keeps LensRoot's rule; lanes with A = 0 are masked to 0.
  const __m128d nd = _mm_set1_pd(double(n)), top = _mm_set1_pd(kTop), zero = _mm_setzero_pd();
  for (; n > 0 && j + 2 <= w; j += 2) {
    const __m128d a = _mm_div_pd(_mm_loadu_pd(sa + j), nd);
    const __m128d some = _mm_cmpneq_pd(a, zero);
    auto channel = [&](const double* sc) {
      const __m128d v = _mm_max_pd(_mm_div_pd(_mm_div_pd(_mm_loadu_pd(sc + j), nd), a), zero);
      return _mm_cvttpd_epi32(_mm_and_pd(_mm_min_pd(_mm_sqrt_pd(v), top), some));
    };
    const __m128i pa = _mm_cvttpd_epi32(_mm_min_pd(a, top));
    // Packs b, g, r and a from the low byte up, the memory order of TBpp32. Each lane is at most
    // 255, so no channel spills into the next.
    const __m128i px = _mm_or_si128(_mm_or_si128(channel(sb), _mm_slli_epi32(channel(sg), 8)),
                                    _mm_or_si128(_mm_slli_epi32(channel(sr), 16), _mm_slli_epi32(pa, 24)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), px);
  }
#endif
  for (; j < w; ++j) {
    TBpp32 o{};
    const double a = n > 0 ? sa[j] / n : 0.0;
    if (a != 0) {
      o.a = uint8_t(std::min(a, kTop));
      o.r = uint8_t(LensRoot(sr[j] / n / a, 2.0, kTop));
      o.g = uint8_t(LensRoot(sg[j] / n / a, 2.0, kTop));
      o.b = uint8_t(LensRoot(sb[j] / n / a, 2.0, kTop));
    }
    out[j] = o;
  }
  if (mask != nullptr) {
    // The whole row is copied into the result below, so pixels under a mask of 0 must be put into
    // out here, whereas LensRow just skips them.
    for (size_t j = 0; j < w; ++j) {
      const int x = pr.x0 + int(j);
      const uint32_t m = mask->PixelGet(x + ofsX, row + ofsY).v;  // 0 outside the mask
      if (m == 255) continue;
      // m = 0 keeps the source pixel, which the result held before the row.
      const TBpp32 v = src.PixelGet(x, row), f = out[j];
      out[j] = m == 0 ? v
                      : TBpp32{LensMerge(f.b, v.b, m), LensMerge(f.g, v.g, m), LensMerge(f.r, v.r, m),
                               LensMerge(f.a, v.a, m)};
    }
  }
  const int ty = row / kLensTile, py = row % kLensTile;
  for (int x = pr.x0; x < pr.x0 + pr.width;) {
    const int c = x / kLensTile;
    // With x0 = 100 and width 200 the runs are 100..127, 128..255 and 256..299. Jobs of a batch
    // own different rows, so no two write the same bytes.
    const int end = std::min((c + 1) * kLensTile, pr.x0 + pr.width);
    CImage32* t = dst.Tile(c, ty);  // Init made every tile
    if (t != nullptr) std::memcpy(t->PixelAddressNC(x % kLensTile, py), out + (x - pr.x0), size_t(end - x) * sizeof(TBpp32));
    x = end;
  }
}

// Fills one prefix slot: one job per source row.
struct LensPrefixJob {
  struct Param {
    const LensImg32* source = nullptr;
    CLensPrefixRows* prefix = nullptr;
    int row = 0;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    LensFillPrefix(*p->source, *p->prefix, p->row);
  }
};

template <class I>
void LensCopyCells(I& dst, const I& src) {
  dst.Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) dst.CopyTile(c, r, src);
  }
}

}  // namespace

// ---- Ring buffer ----

template <class I>
void CLensBlurRingBuffer::Load(const I& image, int x, int y, int n, double w) {
  n = std::max(n, 0);
  alpha_.assign(n, 0.0);
  red_.assign(n, 0.0);
  green_.assign(n, 0.0);
  blue_.assign(n, 0.0);
  length_ = n;
  // Column x sits at index 0, so pos_ starts at the oldest, leftmost entry.
  pos_ = 0;
  sa_ = sr_ = sg_ = sb_ = 0;
  const int cy = LensClamp(y, image.Height());
  for (int i = 0; i < n; ++i) {
    const auto p = image.PixelGet(LensClamp(x + i, image.Width()), cy);
    const double a = p.a;
    alpha_[i] = a;
    // The weighted value is stored rather than the raw channel, so Push can take off exactly what
    // was added without computing the power again.
    red_[i] = a * LensPower(p.r, w);
    green_[i] = a * LensPower(p.g, w);
    blue_[i] = a * LensPower(p.b, w);
    sa_ += alpha_[i];
    sr_ += red_[i];
    sg_ += green_[i];
    sb_ += blue_[i];
  }
}

void CLensBlurRingBuffer::Init(const CImageTile<CImage32, 128>& image, int x, int y, int n, double w) {
  Load(image, x, y, n, w);
}
void CLensBlurRingBuffer::Init(const CImageTile<CImage64, 128>& image, int x, int y, int n, double w) {
  Load(image, x, y, n, w);
}

void CLensBlurRingBuffer::Push(double a, double r, double g, double b, double w) {
  if (length_ == 0) return;
  const int p = pos_;
  // The leaving entry must come off the sums before it is overwritten; pos_ then moves on to the
  // next oldest one.
  sa_ -= alpha_[p];
  sr_ -= red_[p];
  sg_ -= green_[p];
  sb_ -= blue_[p];
  alpha_[p] = a;
  red_[p] = a * LensPower(r, w);
  green_[p] = a * LensPower(g, w);
  blue_[p] = a * LensPower(b, w);
  sa_ += alpha_[p];
  sr_ += red_[p];
  sg_ += green_[p];
  sb_ += blue_[p];
  pos_ = p + 1 == length_ ? 0 : p + 1;
}

void CLensBlurRingBuffer::GetSum(double& a, double& r, double& g, double& b) const {
  a = sa_;
  r = sr_;
  g = sg_;
  b = sb_;
}

void CLensBlurRingBuffer::AddSum(double& a, double& r, double& g, double& b) const {
  a += sa_;
  r += sr_;
  g += sg_;
  b += sb_;
}

// ---- Sampler ----

void CLensBlurSampler::InitEdge(int radius) {
  edge.clear();
  CCircleMisc::GetCircleEdge(edge, radius);
}

template <class I>
int CLensBlurSampler::Cue(const I& image, int x, int y, double w) {
  // Builds one ring buffer per disc row in edge order; Slide relies on lines_[i] belonging to the
  // pair at 2i. The count includes repeated border pixels, so it holds for every column of the
  // row.
  lines_.clear();
  int n = 0;
  for (size_t i = 0; i + 1 < edge.size(); i += 2) {
    const NPOS l = edge[i], r = edge[i + 1];
    lines_.emplace_back().Init(image, x + l.x, y + l.y, r.x - l.x + 1, w);
    n += lines_.back().Length();
  }
  return n;
}

template <class I>
void CLensBlurSampler::Slide(const I& image, int x, int y, double w) {
  // x is the new centre: only the pixel entering at the right end of each disc row is read, and
  // the ring drops the left one. x must therefore be one more than in the call before.
  for (size_t i = 0; i < lines_.size(); ++i) {
    const NPOS r = edge[2 * i + 1];
    const auto p = image.PixelGet(LensClamp(x + r.x, image.Width()), LensClamp(y + r.y, image.Height()));
    lines_[i].Push(p.a, p.r, p.g, p.b, w);
  }
}

int CLensBlurSampler::InitCue(const CImageTile<CImage32, 128>& image, int x, int y, double w) {
  return Cue(image, x, y, w);
}
int CLensBlurSampler::InitCue(const CImageTile<CImage64, 128>& image, int x, int y, double w) {
  return Cue(image, x, y, w);
}
void CLensBlurSampler::Next(const CImageTile<CImage32, 128>& image, int x, int y, double w) { Slide(image, x, y, w); }
void CLensBlurSampler::Next(const CImageTile<CImage64, 128>& image, int x, int y, double w) { Slide(image, x, y, w); }

void CLensBlurSampler::Sum(double& a, double& r, double& g, double& b) const {
  a = r = g = b = 0;
  for (const CLensBlurRingBuffer& line : lines_) line.AddSum(a, r, g, b);
}

// ---- Job ----

template <class I>
void CLensBlur::Start(const CFilterInfo* ctx, const I& image, I& source, I& result, int radius, double exponent,
                      int depth) {
  info = ctx != nullptr ? *ctx : CFilterInfo{};
  depth_ = depth;
  LensCopyCells(source, image);
  // The result starts as a copy, so pixels outside the rectangle or under a mask of 0 already have
  // their final value.
  LensCopyCells(result, image);
  for (int r = 0; r < result.Rows(); ++r) {
    // All result tiles are made before any job starts, so the workers only look them up.
    for (int c = 0; c < result.Columns(); ++c) result.TileAlloc(c, r);
  }
  radius_ = std::max(radius, 0);
  exponent_ = exponent > 0 ? exponent : 1.0;  // also NaN
  const NRECT whole(0, 0, image.Width(), image.Height());
  rect_ = info.rect;
  const int x0 = std::max(rect_.x, 0), y0 = std::max(rect_.y, 0);
  // Added in 64 bits, since x + width may overflow int. A rectangle from x = -10 with width 50
  // becomes columns 0 to 39.
  const int x1 = std::min<int64_t>(int64_t(rect_.x) + rect_.width, whole.width);
  const int y1 = std::min<int64_t>(int64_t(rect_.y) + rect_.height, whole.height);
  rect_ = x1 > x0 && y1 > y0 ? NRECT(x0, y0, x1 - x0, y1 - y0) : NRECT(x0, y0, 0, 0);
  row_ = rect_.y;
  finished = false;
  cancelled = false;
  // Comes last because StartPrefix reads exponent_, radius_ and the clipped rect_.
  exact_ = depth == 32 && StartPrefix();
}

bool CLensBlur::StartPrefix() {
  CLensPrefixRows& pr = prefix_;
  if (exponent_ != 2.0 || radius_ > kLensPrefixMaxRadius || rect_.width <= 0) return false;
  const int64_t length = int64_t(rect_.width) + 2 * int64_t(radius_) + 1;
  // A batch of 16 result rows reaches from radius rows above its first to radius rows below its
  // last, which is 2 radius + 16 source rows.
  const int64_t slots = 2 * int64_t(radius_) + kLensBatch;
  // Prefix slots plus the scratch of a batch. Width 1920 and radius 50 give 116 slots of 4 x 2021
  // doubles, 8607872 bytes with the scratch, well under the limit.
  const int64_t bytes = slots * 4 * length * int64_t(sizeof(double)) +
                        int64_t(kLensBatch) * rect_.width * int64_t(4 * sizeof(double) + sizeof(TBpp32));
  if (length >= kLensPrefixMaxColumns || bytes > kLensPrefixMaxBytes) return false;
  pr.edge.clear();
  CCircleMisc::GetCircleEdge(pr.edge, radius_);
  pr.n = 0;
  for (size_t i = 0; i + 1 < pr.edge.size(); i += 2) pr.n += pr.edge[i + 1].x - pr.edge[i].x + 1;
  pr.length = int(length);
  pr.x0 = rect_.x;
  pr.width = rect_.width;
  pr.radius = radius_;
  // Kept from an earlier job of the same size: resident already.
  pr.sums.resize(size_t(slots * 4 * length));
  // The kept buffer may still hold sums of another image. -1 matches no row, so each slot is
  // filled again before use.
  pr.rowOf.assign(size_t(slots), -1);
  pr.scratch.resize(size_t(kLensBatch) * 4 * size_t(rect_.width));
  pr.out.resize(size_t(kLensBatch) * size_t(rect_.width));
  pr.discRows.resize(size_t(kLensBatch) * pr.edge.size());
  return true;
}

void CLensBlur::PreparePrefix(int from, int to, bool parallel) {
  CLensPrefixRows& pr = prefix_;
  const int h = source32.Height();
  const int lo = LensClamp(from - radius_, h), hi = LensClamp(to - 1 + radius_, h);
  std::vector<LensPrefixJob::Param> params;
  for (int y = lo; y <= hi; ++y) {
    int& held = pr.rowOf[size_t(pr.Slot(y))];
    // Neighbouring batches share source rows, and a row still in its slot is not read again. With
    // radius 2, result rows 0 to 15 need source rows 0 to 17 and rows 16 to 31 need 14 to 33.
    if (held == y) continue;
    // Marked before the sums are there: in parallel mode NRun below fills the slot, so result rows
    // may start only after this method.
    held = y;
    if (parallel) {
      params.push_back({&source32, &pr, y});
    } else {
      LensFillPrefix(source32, pr, y);
    }
  }
  if (!params.empty()) NRun<LensPrefixJob>(params, 0, nullptr);
}

void CLensBlur::Init(const CFilterInfo* ctx, const CImageTile<CImage32, 128>& image, int radius, double exponent) {
  Start(ctx, image, source32, result32, radius, exponent, 32);
}
void CLensBlur::Init(const CFilterInfo* ctx, const CImageTile<CImage64, 128>& image, int radius, double exponent) {
  Start(ctx, image, source64, result64, radius, exponent, 64);
}

void CLensBlur::Row(CLensBlurSampler& sampler, int row) {
  if (depth_ == 32) {
    LensRow(source32, result32, sampler, exponent_, row, rect_.x, rect_.width, info.mask, info.ofsX, info.ofsY);
  } else if (depth_ == 64) {
    LensRow(source64, result64, sampler, exponent_, row, rect_.x, rect_.width, info.mask, info.ofsX, info.ofsY);
  }
}

void CLensBlur::CountRows(int from, int to) {
  if (to <= from || rect_.width <= 0) return;
  // Finds the tiles touched by rows from to to - 1: rows 120 to 135 lie in tile rows 0 and 1. The
  // jobs leave the change counters alone, so TileAlloc is called here once per tile.
  const int c0 = rect_.x / kLensTile, c1 = (rect_.x + rect_.width - 1) / kLensTile;
  for (int r = from / kLensTile; r <= (to - 1) / kLensTile; ++r) {
    for (int c = c0; c <= c1; ++c) {
      if (depth_ == 32) result32.TileAlloc(c, r);
      if (depth_ == 64) result64.TileAlloc(c, r);
    }
  }
}

// Progress before the row advances; false cancels.
bool CLensBlur::Report() {
  // row_ is still the first row of the step just done, so the value stays below 100: for 40 rows
  // ProcessMT reports 0, 40 and 80. Both callers return early at height 0, which keeps the
  // division valid.
  const double percent = double(row_ - rect_.y) / rect_.height * 100;
  if (CallbackPercent(info.callback, percent)) return true;
  cancelled = true;
  return false;
}

void CLensBlur::Process(uint64_t budgetMs) {
  if (finished) return;
  if (rect_.height <= 0) {
    finished = true;
    return;
  }
  CLensBlurSampler sampler;
  sampler.InitEdge(radius_);
  const uint64_t start = NTick();
  for (;;) {
    if (exact_) {
      PreparePrefix(row_, row_ + 1, false);
      LensExactRow(source32, result32, prefix_, 0, row_, info.mask, info.ofsX, info.ofsY);
    } else {
      Row(sampler, row_);
    }
    CountRows(row_, row_ + 1);
    if (!Report()) return;
    if (++row_ >= rect_.y + rect_.height) {
      finished = true;
      return;
    }
    // Tested after the row, so a call completes at least one row even with a budget of 0.
    if (NTick() - start >= budgetMs) return;
  }
}

void CLensBlur::ProcessMT(uint64_t budgetMs) {
  if (finished) return;
  if (rect_.height <= 0) {
    finished = true;
    return;
  }
  const uint64_t start = NTick();
  const int end = rect_.y + rect_.height;
  CLensBlurThread::Param base;
  base.depth = depth_;
  base.source32 = &source32;
  base.result32 = &result32;
  base.source64 = &source64;
  base.result64 = &result64;
  // The edge list is worked out once and copied into each job's own sampler, because the ring
  // buffers change with every column.
  base.sampler.InitEdge(radius_);
  base.exponent = exponent_;
  base.x = rect_.x;
  base.width = rect_.width;
  base.mask = info.mask;
  base.ofsX = info.ofsX;
  base.ofsY = info.ofsY;
  for (;;) {
    std::vector<CLensBlurThread::Param> params;
    const int last = std::min(row_ + kLensBatch, end);
    if (exact_) {
      // Must come before the jobs, which only read the prefix slots.
      PreparePrefix(row_, last, true);
      base.prefix = &prefix_;
    }
    for (int r = row_; r < last; ++r) {
      params.push_back(base);
      params.back().row = r;
      // Gives each job of the batch its own part of the scratch buffers, 0 to 15.
      params.back().scratch = r - row_;
    }
    NRun<CLensBlurThread>(params, 0, nullptr);
    CountRows(row_, last);
    if (!Report()) return;
    row_ = last;
    if (row_ >= end) {
      finished = true;
      return;
    }
    if (NTick() - start >= budgetMs) return;
  }
}

void CLensBlur::Clear() {
  source32.Clear();
  result32.Clear();
  source64.Clear();
  result64.Clear();
  exact_ = false;
  prefix_ = CLensPrefixRows{};
}

void CLensBlurThread::Func(void* job) {
  int slot = 0, count = 0, code = 0;
  auto* p = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
  // prefix is set only on the square-mean path, so a null pointer sends 32-bit rows to the ring
  // buffers.
  if (p->depth == 32 && p->prefix != nullptr) {
    LensExactRow(*p->source32, *p->result32, *p->prefix, p->scratch, p->row, p->mask, p->ofsX, p->ofsY);
  } else if (p->depth == 32) {
    LensRow(*p->source32, *p->result32, p->sampler, p->exponent, p->row, p->x, p->width, p->mask, p->ofsX, p->ofsY);
  } else if (p->depth == 64) {
    LensRow(*p->source64, *p->result64, p->sampler, p->exponent, p->row, p->x, p->width, p->mask, p->ofsX, p->ofsY);
  }
  p->sampler.FreeLines();
}

}  // namespace kelm
