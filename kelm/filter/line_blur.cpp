#include "kelm/filter/line_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/base/target_clones.h"
#include "kelm/filter/weighted_rows.h"

namespace kelm {
namespace {

constexpr int kLineTile = 128;
constexpr double kMotionMaxDistance = 65536.0;
constexpr double kRadialMaxHalf = 1 << 20;

// One sample's offset along the line: (i * step) >> 16, floored. 64-bit because i * step passes
// 2^31 for long lines.
inline int LineOffset(int64_t i, int step) { return static_cast<int>((i * step) >> 16); }

// Half-pixel steps of a unit direction: trunc(d * 65536 * 0.5).
inline int HalfStep(double d) { return static_cast<int>(d * 65536.0 * 0.5); }

// Mask merge of one channel: (f m + s (255 - m)) / 255, truncating.
template <class C>
inline C MergeLine(C f, C s, uint32_t m) {
  return static_cast<C>((uint64_t(f) * m + uint64_t(s) * (255 - m)) / 255);
}
inline TBpp8 MergeLinePixel(TBpp8 f, TBpp8 s, uint32_t m) { return TBpp8{MergeLine(f.v, s.v, m)}; }
template <class P>
inline P MergeLinePixel(P f, P s, uint32_t m) {
  return P{MergeLine(f.b, s.b, m), MergeLine(f.g, s.g, m), MergeLine(f.r, s.r, m), MergeLine(f.a, s.a, m)};
}

// The job record shared by both blurs: the line parameters differ.
template <class I>
struct LineJob {
  using P = typename I::PixelType;
  using Tile = typename I::TileType;
  const I* source;
  Tile* tile;
  int tileX, tileY;
  const CImageTile<CImage8, 128>* mask;
  int ofsX, ofsY;

  // Computes every pixel of the tile inside the source with `blur(x, y)` and merges it.
  template <class F>
  void Run(F&& blur) const {
    const int w = std::min(kLineTile, source->Width() - tileX);
    const int h = std::min(kLineTile, source->Height() - tileY);
    for (int r = 0; r < h; ++r) {
      const int y = tileY + r;
      for (int k = 0; k < w; ++k) {
        const int x = tileX + k;
        Store(k, r, blur(x, y));
      }
    }
  }

  // Merges the blurred pixel (k, r) of the tile through the mask and writes it.
  void Store(int k, int r, P v) const {
    if (mask != nullptr) {
      const int x = tileX + k, y = tileY + r;
      const uint32_t m = mask->PixelGet(x + ofsX, y + ofsY).v;
      if (m != 255) v = MergeLinePixel(v, source->PixelGet(x, y), m);
    }
    tile->PixelSetNC(k, r, v);
  }
};

// Motion blur of one pixel of a colour image. Sums over kept samples of w, a w and c a w; alpha =
// A / W and colour = sum / A, truncating; with A = 0 the colour of the sample at i = c (0 when it
// is outside) and alpha 0.
template <class I>
typename I::PixelType MotionPixel(const I& src, int x, int y, int c, int sx, int sy, const uint32_t* w) {
  using P = typename I::PixelType;
  const int width = src.Width(), height = src.Height();
  if constexpr (std::is_same_v<P, TBpp8>) {
    uint64_t sum = 0, ws = 0;
    for (int i = -c; i <= c; ++i) {
      const int px = x + LineOffset(i, sx), py = y + LineOffset(i, sy);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const uint64_t wi = w[i < 0 ? -i : i];
      sum += src.PixelGet(px, py).v * wi;
      ws += wi;
    }
    return TBpp8{static_cast<uint8_t>(ws == 0 ? 0 : sum / ws)};
  } else {
    using C = decltype(P{}.a);
    uint64_t ws = 0, as = 0, rs = 0, gs = 0, bs = 0;
    P last{};
    for (int i = -c; i <= c; ++i) {
      const int px = x + LineOffset(i, sx), py = y + LineOffset(i, sy);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const P p = src.PixelGet(px, py);
      const uint64_t wi = w[i < 0 ? -i : i], aw = p.a * wi;
      ws += wi;
      as += aw;
      rs += p.r * aw;
      gs += p.g * aw;
      bs += p.b * aw;
      if (i == c) last = p;
    }
    if (ws == 0) return P{};
    if (as == 0) return P{last.b, last.g, last.r, 0};
    return P{C(bs / as), C(gs / as), C(rs / as), C(as / ws)};
  }
}

// ---- Motion blur by rows of merged samples ----
//
// The samples of every pixel lie at the same offsets, and neighbouring samples often fall on the
// same pixel, so a tile is summed as weighted rows: the source around the tile is loaded once as
// alpha-premultiplied 16-bit values, and each merged sample adds its weight times a shifted row
// of them to 32-bit sums. Used while the sums cannot pass 2^32 and the loaded area stays small;
// the per-pixel form above covers the rest.

// One merged sample: its offset in the loaded area (in values) and its summed weight.
struct MotionTap {
  int dx, dy;
  uint32_t w;
};

struct MotionLine {
  std::vector<MotionTap> taps;
  int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
  int lastDx = 0, lastDy = 0;  // the sample at i = c
  uint32_t total = 0;          // the weights of every sample
};

constexpr int64_t kMotionAreaMax = int64_t(1) << 20;  // loaded pixels per tile

// The merged samples of a line, or false when the row form does not apply.
template <int kCh>
bool MakeMotionLine(MotionLine& line, int c, int sx, int sy) {
  const std::vector<uint32_t> w = MotionBlurWeights(c);
  uint64_t total = 0;
  for (int i = -c; i <= c; ++i) {
    const int dx = LineOffset(i, sx), dy = LineOffset(i, sy);
    const uint32_t wi = w[size_t(i < 0 ? -i : i)];
    total += wi;
    if (!line.taps.empty() && line.taps.back().dx == dx && line.taps.back().dy == dy) {
      line.taps.back().w += wi;
    } else {
      line.taps.push_back(MotionTap{dx, dy, wi});
    }
    line.minDx = std::min(line.minDx, dx);
    line.maxDx = std::max(line.maxDx, dx);
    line.minDy = std::min(line.minDy, dy);
    line.maxDy = std::max(line.maxDy, dy);
  }
  line.lastDx = LineOffset(c, sx);
  line.lastDy = LineOffset(c, sy);
  line.total = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
  // A premultiplied value is at most 255 * 255 (255 at 8 bits).
  const uint64_t top = kCh == 4 ? 255 * 255 : 255;
  const int64_t area = int64_t(kLineTile + line.maxDx - line.minDx) * (kLineTile + line.maxDy - line.minDy);
  return total * top <= UINT32_MAX && area <= kMotionAreaMax;
}

// The pixels of one row from its sums: colour channels / alpha sum, alpha sum / weights, packed
// b, g, r, a (the value at 8 bits). A pixel with no alpha or no weight is left to the caller.
template <int kCh>
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void MotionFinishRow(uint32_t* __restrict out, const uint32_t* __restrict sums, const uint32_t* __restrict weights,
                     int n) {
  for (int k = 0; k < n; ++k) {
    const double ws = double(weights[k] | uint32_t(weights[k] == 0));
    const double invW = 1.0 / ws;
    if constexpr (kCh == 1) {
      out[k] = uint32_t(ExactDiv(double(sums[k]), ws, invW));
    } else {
      const uint32_t a = sums[4 * k + 3];
      const double as = double(a | uint32_t(a == 0));
      const double inv = 1.0 / as;
      const int32_t b = ExactDiv(double(sums[4 * k]), as, inv);
      const int32_t g = ExactDiv(double(sums[4 * k + 1]), as, inv);
      const int32_t r = ExactDiv(double(sums[4 * k + 2]), as, inv);
      const int32_t alpha = ExactDiv(double(a), ws, invW);
      out[k] = uint32_t(b | g << 8 | r << 16 | alpha << 24);
    }
  }
}

// Per-thread buffers of the row form, grown once.
struct MotionScratch {
  std::vector<uint16_t> area, inside;
  std::vector<uint32_t> sums, weights, packed;
  std::vector<int> ofs, insideOfs;
  std::vector<uint32_t> tapW;
};

// Premultiplied 16-bit values of n pixels.
inline void MotionLoadRun(uint16_t* __restrict o, const TBpp8* __restrict p, int n) {
  for (int j = 0; j < n; ++j) o[j] = p[j].v;
}
// Four pixels a step as 64-bit lanes of b, g, r, a widened to 16 bits: the alpha is spread over
// its lane by shifts and every channel multiplied by it, then the alpha put back. Left to the
// vectoriser, the interleaved channels became lane-by-lane inserts and extracts (worst in the
// AVX-512 clone, which ran slower than the AVX2 one).
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void MotionLoadRun(uint16_t* __restrict o, const TBpp32* __restrict p, int n) {
  using u8x16 = uint8_t __attribute__((vector_size(16)));
  using u16x16 = uint16_t __attribute__((vector_size(32)));
  using u64x4 = uint64_t __attribute__((vector_size(32)));
  constexpr uint64_t kAlpha = 0xFFFFull << 48;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    u8x16 bytes;
    std::memcpy(&bytes, static_cast<const void*>(p + j), sizeof bytes);
    const u16x16 x = __builtin_convertvector(bytes, u16x16);
    u64x4 a = u64x4(x) >> 48;
    a |= a << 16;
    a |= a << 32;
    const u64x4 r = (u64x4(x * u16x16(a)) & ~kAlpha) | (u64x4(x) & kAlpha);
    std::memcpy(o + 4 * j, &r, sizeof r);
  }
  for (; j < n; ++j) {
    o[4 * j + 0] = uint16_t(p[j].b * p[j].a);
    o[4 * j + 1] = uint16_t(p[j].g * p[j].a);
    o[4 * j + 2] = uint16_t(p[j].r * p[j].a);
    o[4 * j + 3] = p[j].a;
  }
}

// Loads the source over [x0, x0 + aw) x [y0, y0 + ah): b a, g a, r a, a per pixel (the value at 8
// bits), 0 outside; inside (when asked) 1 for pixels in the image.
template <class I, int kCh>
void LoadMotionArea(const I& src, int x0, int y0, int aw, int ah, uint16_t* area, uint16_t* inside) {
  using P = typename I::PixelType;
  const int width = src.Width(), height = src.Height();
  for (int ry = 0; ry < ah; ++ry) {
    uint16_t* out = area + size_t(ry) * aw * kCh;
    uint16_t* in = inside != nullptr ? inside + size_t(ry) * aw : nullptr;
    const int y = y0 + ry;
    const int xa = std::clamp(0 - x0, 0, aw), xb = std::clamp(width - x0, 0, aw);
    const bool rowIn = y >= 0 && y < height;
    if (!rowIn || xa >= xb) {
      std::fill(out, out + size_t(aw) * kCh, uint16_t(0));
      if (in != nullptr) std::fill(in, in + aw, uint16_t(0));
      continue;
    }
    std::fill(out, out + size_t(xa) * kCh, uint16_t(0));
    std::fill(out + size_t(xb) * kCh, out + size_t(aw) * kCh, uint16_t(0));
    if (in != nullptr) {
      std::fill(in, in + xa, uint16_t(0));
      std::fill(in + xa, in + xb, uint16_t(1));
      std::fill(in + xb, in + aw, uint16_t(0));
    }
    const int r = y / kLineTile, ty = y % kLineTile;
    for (int k = xa; k < xb;) {
      const int x = x0 + k, c = x / kLineTile;
      const int run = std::min(xb - k, (c + 1) * kLineTile - x);
      const auto* tile = src.Tile(c, r);
      const P flat = src.Color(c, r);
      const P* row = tile != nullptr ? tile->PixelAddress(x % kLineTile, ty) : nullptr;
      uint16_t* o = out + size_t(k) * kCh;
      if (row != nullptr) {
        MotionLoadRun(o, row, run);
      } else {
        for (int j = 0; j < run; ++j) MotionLoadRun(o + size_t(j) * kCh, &flat, 1);
      }
      k += run;
    }
  }
}

// One tile by the row form.
template <class I>
void MotionTileRows(const LineJob<I>& job, const MotionLine& line) {
  using P = typename I::PixelType;
  constexpr int kCh = std::is_same_v<P, TBpp8> ? 1 : 4;
  const I& src = *job.source;
  const int w = std::min(kLineTile, src.Width() - job.tileX);
  const int h = std::min(kLineTile, src.Height() - job.tileY);
  const int x0 = job.tileX + line.minDx, y0 = job.tileY + line.minDy;
  const int aw = w + line.maxDx - line.minDx, ah = h + line.maxDy - line.minDy;
  const bool edge = x0 < 0 || y0 < 0 || x0 + aw > src.Width() || y0 + ah > src.Height();
  thread_local MotionScratch s;
  s.area.resize(size_t(aw) * ah * kCh);
  if (edge) s.inside.resize(size_t(aw) * ah);
  s.sums.resize(size_t(w) * kCh);
  s.weights.resize(size_t(w));
  const int taps = int(line.taps.size());
  s.ofs.resize(size_t(taps));
  s.insideOfs.resize(size_t(taps));
  s.tapW.resize(size_t(taps));
  for (int t = 0; t < taps; ++t) {
    const MotionTap& tap = line.taps[size_t(t)];
    s.insideOfs[size_t(t)] = (tap.dy - line.minDy) * aw + (tap.dx - line.minDx);
    s.ofs[size_t(t)] = s.insideOfs[size_t(t)] * kCh;
    s.tapW[size_t(t)] = tap.w;
  }
  LoadMotionArea<I, kCh>(src, x0, y0, aw, ah, s.area.data(), edge ? s.inside.data() : nullptr);
  s.packed.resize(size_t(w));
  if (!edge) std::fill(s.weights.begin(), s.weights.end(), line.total);
  for (int r = 0; r < h; ++r) {
    const int y = job.tileY + r;
    WeightedRowSums(s.sums.data(), s.area.data() + size_t(r) * aw * kCh, s.ofs.data(), s.tapW.data(), taps, w * kCh);
    if (edge) {
      WeightedRowSums(s.weights.data(), s.inside.data() + size_t(r) * aw, s.insideOfs.data(), s.tapW.data(), taps, w);
    }
    MotionFinishRow<kCh>(s.packed.data(), s.sums.data(), s.weights.data(), w);
    P* row = job.mask == nullptr ? job.tile->PixelAddress(0, r) : nullptr;
    if constexpr (kCh == 4) {
      // Without a mask the packed row goes straight into the tile; only pixels without alpha
      // (or weight) are set apart.
      if (row != nullptr) {
        std::memcpy(static_cast<void*>(row), s.packed.data(), size_t(w) * sizeof(P));
        for (int k = 0; k < w; ++k) {
          if (s.weights[size_t(k)] == 0) {
            row[k] = P{};
          } else if (s.sums[size_t(k) * 4 + 3] == 0) {
            const P last = src.PixelGet(job.tileX + k + line.lastDx, y + line.lastDy);
            row[k] = P{last.b, last.g, last.r, 0};
          }
        }
        continue;
      }
    }
    for (int k = 0; k < w; ++k) {
      P v{};
      if constexpr (kCh == 1) {
        v = TBpp8{uint8_t(s.packed[size_t(k)])};
      } else if (s.weights[size_t(k)] == 0) {
        v = P{};
      } else if (s.sums[size_t(k) * 4 + 3] == 0) {
        const P last = src.PixelGet(job.tileX + k + line.lastDx, y + line.lastDy);
        v = P{last.b, last.g, last.r, 0};
      } else {
        v = P::FromValue(s.packed[size_t(k)]);
      }
      if (row != nullptr) {
        row[k] = v;
      } else {
        job.Store(k, r, v);
      }
    }
  }
}

template <class I>
struct CMotionBlurThread {
  struct Param {
    LineJob<I> job;
    int stepX, stepY, half;
    const MotionLine* line;  // the row form's samples, null for the per-pixel form
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, count, code));
    if constexpr (!std::is_same_v<I, CImageTile<CImage64, 128>>) {
      if (p->line != nullptr) {
        MotionTileRows(p->job, *p->line);
        return;
      }
    }
    const std::vector<uint32_t> w = MotionBlurWeights(p->half);
    const I& src = *p->job.source;
    p->job.Run([&](int x, int y) { return MotionPixel(src, x, y, p->half, p->stepX, p->stepY, w.data()); });
  }
};

// Radial blur of one pixel, kind 0: equal weights over 2n + 1 samples on the line to the centre.
// Colour: C kept samples, S_a the alpha sum; alpha = S_a / C, colour = sum(c a) / S_a. 8 bits: the
// plain mean.
template <class I>
typename I::PixelType RadialPixel(const I& src, int x, int y, int cx, int cy, double diagonal, double amount) {
  using P = typename I::PixelType;
  const double dx = double(x) - cx, dy = double(y) - cy;
  const double d = std::sqrt(dx * dx + dy * dy);
  double ratio = diagonal > 0 ? d / diagonal : 0.0;
  if constexpr (!std::is_same_v<P, TBpp8>) ratio = std::min(1.0, ratio);
  const double halfD = std::min(kRadialMaxHalf, amount * 2 * ratio);
  const int n = halfD > 0 ? static_cast<int>(halfD) : 0;
  const int sx = d > 0 ? HalfStep(dx / d) : 0, sy = d > 0 ? HalfStep(dy / d) : 0;
  const int width = src.Width(), height = src.Height();
  int64_t count = 0;
  if constexpr (std::is_same_v<P, TBpp8>) {
    int64_t sum = 0;
    for (int k = -n; k <= n; ++k) {
      const int px = x + LineOffset(k, sx), py = y + LineOffset(k, sy);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      sum += src.PixelGet(px, py).v;
      ++count;
    }
    return TBpp8{static_cast<uint8_t>(count == 0 ? 0 : sum / count)};
  } else {
    int64_t as = 0, rs = 0, gs = 0, bs = 0;
    for (int k = -n; k <= n; ++k) {
      const int px = x + LineOffset(k, sx), py = y + LineOffset(k, sy);
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      ++count;
      const P p = src.PixelGet(px, py);
      if (p.a == 0) continue;
      as += p.a;
      rs += int64_t(p.r) * p.a;
      gs += int64_t(p.g) * p.a;
      bs += int64_t(p.b) * p.a;
    }
    if (count == 0 || as == 0) return P{};
    return P{uint8_t(bs / as), uint8_t(gs / as), uint8_t(rs / as), uint8_t(as / count)};
  }
}

template <class I>
struct CRadialBlurThread {
  struct Param {
    LineJob<I> job;
    int centerX, centerY;
    double diagonal, amount;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    const auto* p = static_cast<const Param*>(GetParallelFuncParam(job, slot, count, code));
    const I& src = *p->job.source;
    p->job.Run([&](int x, int y) { return RadialPixel(src, x, y, p->centerX, p->centerY, p->diagonal, p->amount); });
  }
};

// Whether a cell of src within `margin` cells of (c, r) holds content: a tile, or a flat colour
// other than the clear colour.
template <class I>
bool LineContentNear(const I& src, int c, int r, int margin) {
  for (int j = std::max(0, r - margin); j <= std::min(src.Rows() - 1, r + margin); ++j) {
    for (int i = std::max(0, c - margin); i <= std::min(src.Columns() - 1, c + margin); ++i) {
      if (src.Tile(i, j) != nullptr || !(src.Color(i, j) == src.ClearColor())) return true;
    }
  }
  return false;
}

// The jobs of the tiles of the rectangle's range with content within the margin, rows outer; the
// calling thread allocates each result tile. `make` fills the line parameters.
template <class Job, class I, class F>
void RunLineJobs(const CFilterInfo* info, const I& source, I& result, int margin, F&& make) {
  int col = 0, row = 0, cols = 0, rows = 0;
  GetFilterRange(&info->rect, col, row, cols, rows);
  std::vector<typename Job::Param> params;
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c) {
      if (c < 0 || r < 0 || c >= source.Columns() || r >= source.Rows()) continue;
      if (!LineContentNear(source, c, r, margin)) continue;
      auto* tile = result.TileAlloc(c, r);
      if (tile == nullptr) continue;
      typename Job::Param p = make();
      p.job = LineJob<I>{&source, tile, c * kLineTile, r * kLineTile, info->mask, info->ofsX, info->ofsY};
      params.push_back(p);
    }
  }
  if (!params.empty()) NRun<Job>(params, 0, info->callback);
}

template <class I>
bool MotionBlurT(const CFilterInfo* info, const I& source, I& result, double distance, double angle) {
  if (info == nullptr) return true;
  if (!(distance >= 0.5)) distance = 0.5;
  distance = std::min(distance, kMotionMaxDistance);
  typename CMotionBlurThread<I>::Param base{};
  base.half = static_cast<int>(distance * 2);
  base.stepX = HalfStep(std::cos(angle));
  base.stepY = HalfStep(std::sin(angle));
  const int margin = base.half <= 127 ? 1 : base.half <= 255 ? 2 : 3;
  MotionLine line;
  if constexpr (!std::is_same_v<I, CImageTile<CImage64, 128>>) {
    constexpr int kCh = std::is_same_v<typename I::PixelType, TBpp8> ? 1 : 4;
    if (MakeMotionLine<kCh>(line, base.half, base.stepX, base.stepY)) base.line = &line;
  }
  RunLineJobs<CMotionBlurThread<I>>(info, source, result, margin, [&] { return base; });
  return true;
}

template <class I>
bool RadialBlurT(const CFilterInfo* info, const I& source, I& result, double amount, int cx, int cy) {
  if (info == nullptr) return true;
  typename CRadialBlurThread<I>::Param base{};
  base.centerX = cx;
  base.centerY = cy;
  base.amount = amount > 0 ? amount : 0.0;  // also NaN
  const double w = source.Width(), h = source.Height();
  base.diagonal = std::sqrt(w * w + h * h);
  const int margin = base.amount < 128 ? 1 : base.amount < 256 ? 2 : 3;
  RunLineJobs<CRadialBlurThread<I>>(info, source, result, margin, [&] { return base; });
  return true;
}

// The in-place forms blur a private copy into the image.
template <class I, class F>
bool LineInPlace(I& image, F&& blur) {
  const I copy(&image);
  return blur(copy);
}

}  // namespace

std::vector<uint32_t> MotionBlurWeights(int c) {
  std::vector<uint32_t> w(static_cast<size_t>(std::max(c, 0)) + 1);
  for (int i = 0; i <= c; ++i) {
    const double s = c * 0.33;
    w[i] = static_cast<uint32_t>(100.0 * std::exp(double(i) * i / (s * -2.0 * s)));
  }
  return w;
}

bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& result,
                double distance, double angle) {
  return MotionBlurT(info, source, result, distance, angle);
}
bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage32, 128>& source,
                CImageTile<CImage32, 128>& result, double distance, double angle) {
  return MotionBlurT(info, source, result, distance, angle);
}
bool MotionBlur(const CFilterInfo* info, const CImageTile<CImage64, 128>& source,
                CImageTile<CImage64, 128>& result, double distance, double angle) {
  return MotionBlurT(info, source, result, distance, angle);
}
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double distance, double angle) {
  return LineInPlace(image, [&](const auto& copy) { return MotionBlurT(info, copy, image, distance, angle); });
}
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double distance, double angle) {
  return LineInPlace(image, [&](const auto& copy) { return MotionBlurT(info, copy, image, distance, angle); });
}
bool MotionBlur(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double distance, double angle) {
  return LineInPlace(image, [&](const auto& copy) { return MotionBlurT(info, copy, image, distance, angle); });
}

bool RadialBlur(const CFilterInfo* info, const CImageTile<CImage8, 128>& source, CImageTile<CImage8, 128>& result,
                double amount, int centerX, int centerY, int /*kind: only 0 exists*/) {
  return RadialBlurT(info, source, result, amount, centerX, centerY);
}
bool RadialBlur(const CFilterInfo* info, const CImageTile<CImage32, 128>& source,
                CImageTile<CImage32, 128>& result, double amount, int centerX, int centerY, int /*kind*/) {
  return RadialBlurT(info, source, result, amount, centerX, centerY);
}
bool RadialBlur(const CFilterInfo* info, CImageTile<CImage8, 128>& image, double amount, int centerX, int centerY,
                int /*kind*/) {
  return LineInPlace(image, [&](const auto& copy) { return RadialBlurT(info, copy, image, amount, centerX, centerY); });
}
bool RadialBlur(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double amount, int centerX,
                int centerY, int /*kind*/) {
  return LineInPlace(image, [&](const auto& copy) { return RadialBlurT(info, copy, image, amount, centerX, centerY); });
}

}  // namespace kelm
