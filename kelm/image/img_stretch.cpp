#include "kelm/image/img_stretch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample_kernel.h"
#include "kelm/image/img_stretch_rows.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"

namespace kelm {

using namespace stretch_detail;
using sample_detail::Bicubic;
using sample_detail::Bilinear;
using sample_detail::Fraction;
using sample_detail::WeightsOf;

namespace {

// The common frame of both images; false when there is nothing to write (no image, an empty
// one, or a rectangle off the destination).
template <class Dst, class Src>
bool MakeFrame(const Dst* dst, const Src* src, int x, int y, int w, int h, int kind, Frame* f) {
  return dst != nullptr && src != nullptr &&
         Frame::Make(dst->Width(), dst->Height(), src->Width(), src->Height(), x, y, w, h, kind,
                     f);
}

void Progress(TProgressCallback cb, const Frame& f, int y) {
  // The answer is not used: a stretch always runs to the end.
  (void)CallbackPercent(cb, y - f.y0, f.h);
}

template <class Dst, class Src>
void StretchNearest(Dst* dst, const Src* src, const Frame& f, int64_t stepX, int64_t stepY,
                    TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  std::vector<int64_t> column(size_t(f.w));
  for (int i = 0; i < f.w; ++i) column[size_t(i)] = (stepX / 2 + (int64_t{f.x0} + i) * stepX) >> 16;
  const int64_t first = column.front(), count = column.back() - first + 1;
  // A run much wider than the row it feeds is read pixel by pixel instead.
  const bool run = count <= int64_t{4} * f.w + 64;
  std::vector<P> buf(run ? size_t(count) : 0);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t sy = (int64_t{Y} * stepY + stepY / 2) >> 16;
    out.Row(Y);
    if (run) {
      const P* row = rows.Get(sy, first, count, buf.data());
      for (int i = 0; i < f.w; ++i) out.Put(f.x0 + i, row[column[size_t(i)] - first]);
    } else {
      for (int i = 0; i < f.w; ++i) out.Put(f.x0 + i, rows.At(column[size_t(i)], sy));
    }
    Progress(cb, f, Y);
  }
}

// Source columns lo .. hi of rows, clipped to the image; At(row, c) reads 0 outside them and
// for a missing (null) row.
template <class P>
struct ClippedRuns {
  int64_t lo = 0, hi = -1;
  P At(const P* row, int64_t c) const {
    return row != nullptr && c >= lo && c <= hi ? row[c - lo] : P{};
  }
};

#if defined(__SSE2__)
// Destination pixels out[0] and out[1] from columns i0 and i1 with packed weights: both at once
// where their source alphas agree, else each pixel on its own.
[[gnu::always_inline]] inline void TwoBilinear(const TBpp32* a, const TBpp32* b, int64_t i0,
                                               int64_t i1, uint64_t w0, uint64_t w1,
                                               TBpp32* out) {
  uint64_t two;
  if (!sample_detail::BilinearTwo(a, b, i0, i1, w0, w1, &two)) {
    const uint32_t v0 = sample_detail::BilinearPairPacked(a + i0, b + i0, w0);
    const uint32_t v1 = sample_detail::BilinearPairPacked(a + i1, b + i1, w1);
    two = uint64_t{v0} | uint64_t{v1} << 32;
  }
  std::memcpy(static_cast<void*>(out), &two, 8);
}
#endif

#if defined(__x86_64__)
// The source pairs (r + c[k], r + c[k] + 1) of four pixels: k = 0, 1 in the low half, 2, 3 in
// the high half.
__attribute__((target("avx2"), always_inline)) inline __m256i Pairs4(const TBpp32* r,
                                                                     const int64_t* c) {
  auto pair = [](const TBpp32* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(r + c[0]), pair(r + c[1]))),
                                 _mm_unpacklo_epi64(pair(r + c[2]), pair(r + c[3])), 1);
}

// The Div255 expression (x + ((x + 1) >> 8) + 1) >> 8 in 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Div255x8(__m256i x) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(x, one), 8);
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, q), one), 8);
}

// Four destination pixels a step where all sixteen source alphas agree and are not 0: the same
// sums as the SSE2 lanes of BilinearTwo (each at most 255 x 255, so 32-bit lanes hold them
// exactly as 16-bit lanes do), two pixels per 128-bit half, with the weights made in the lanes
// from the column fractions. A step whose alphas differ takes the pair forms. The source lines
// of the next destination row (na, nb) are fetched as the row passes. Returns how many pixels it
// wrote (a multiple of 4).
__attribute__((target("avx2"))) int BilinearRowAvx2(const TBpp32* a, const TBpp32* b,
                                                    const int64_t* col, const uint32_t* frac,
                                                    uint32_t fy, int n, TBpp32* line,
                                                    const TBpp32* na, const TBpp32* nb) {
  // Per pair of pixels (B0 G0 R0 A0 B1 G1 R1 A1): channel by channel, left pixel first.
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i alphaBytes = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m128i up = _mm_set1_epi32(int32_t(255 - fy)), down = _mm_set1_epi32(int32_t(fy));
  const __m128i c255 = _mm_set1_epi32(255), c256 = _mm_set1_epi32(256), c1 = _mm_set1_epi32(1);
  // The next lines of the next row to ask for, one request per line.
  uintptr_t nextA = reinterpret_cast<uintptr_t>(na + col[0]) & ~uintptr_t{63};
  uintptr_t nextB = reinterpret_cast<uintptr_t>(nb + col[0]) & ~uintptr_t{63};
  auto fetch = [](uintptr_t& next, const TBpp32* end) {
    for (; next <= reinterpret_cast<uintptr_t>(end); next += 64) {
      _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
    }
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if ((i & 15) == 0) {
      const int64_t to = col[std::min(i + 15, n - 1)] + 1;
      fetch(nextA, na + to);
      fetch(nextB, nb + to);
    }
    const __m256i top = Pairs4(a, col + i), bottom = Pairs4(b, col + i);
    const __m256i alpha = _mm256_and_si256(top, alphaBytes);
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(alpha));
    const __m256i same = _mm256_and_si256(
        _mm256_cmpeq_epi32(alpha, first),
        _mm256_cmpeq_epi32(_mm256_and_si256(bottom, alphaBytes), first));
    if (_mm256_movemask_epi8(same) != -1 || _mm_cvtsi128_si32(_mm256_castsi256_si128(alpha)) == 0) {
      for (int k = i; k < i + 4; k += 2) {
        TwoBilinear(a, b, col[k], col[k + 1], sample_detail::PackWeights(WeightsOf(frac[k], fy)),
                    sample_detail::PackWeights(WeightsOf(frac[k + 1], fy)), line + k);
      }
      continue;
    }
    // WeightsOf in the lanes: w00 | w10 << 16 (top pair) and w01 | w11 << 16 (bottom pair).
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frac + i));
    const __m128i left = _mm_sub_epi32(c256, fx), right = _mm_add_epi32(fx, c1);
    const __m128i w00 = _mm_srli_epi32(_mm_mullo_epi32(up, left), 8);
    const __m128i w10 = _mm_srli_epi32(_mm_mullo_epi32(up, right), 8);
    const __m128i w01 = _mm_srli_epi32(_mm_mullo_epi32(left, down), 8);
    const __m128i w11 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(c255, w00), w10), w01);
    const __m128i tw = _mm_or_si128(w00, _mm_slli_epi32(w10, 16));
    const __m128i bw = _mm_or_si128(w01, _mm_slli_epi32(w11, 16));
    // As PackWeights lays them out for pixels i .. i + 3: (top, bottom) per 64 bits.
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(tw, bw)),
                                              _mm_unpackhi_epi32(tw, bw), 1);
    const __m256i t = _mm256_shuffle_epi8(top, order), u = _mm256_shuffle_epi8(bottom, order);
    // Pixels i and i + 2, then i + 1 and i + 3: B G R A sums in 32-bit lanes.
    const __m256i s0 = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi8(t, zero), _mm256_shuffle_epi32(w, 0x00)),
        _mm256_madd_epi16(_mm256_unpacklo_epi8(u, zero), _mm256_shuffle_epi32(w, 0x55)));
    const __m256i s1 = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi8(t, zero), _mm256_shuffle_epi32(w, 0xAA)),
        _mm256_madd_epi16(_mm256_unpackhi_epi8(u, zero), _mm256_shuffle_epi32(w, 0xFF)));
    const __m256i words = _mm256_packus_epi32(Div255x8(s0), Div255x8(s1));
    const __m256i bytes = _mm256_packus_epi16(words, words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
  }
  return i;
}

using TBilinearRowFn = int (*)(const TBpp32*, const TBpp32*, const int64_t*, const uint32_t*,
                               uint32_t, int, TBpp32*, const TBpp32*, const TBpp32*);
TBilinearRowFn BilinearRowForm() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearRowAvx2 : nullptr;
}
#endif

template <class Dst, class Src>
void StretchBilinear(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  const int64_t stepX = f.cornerX, stepY = f.cornerY;
  ClippedRuns<P> runs;
  runs.lo = std::max<int64_t>((int64_t{f.x0} * stepX) >> 16, 0);
  runs.hi = std::min<int64_t>((((int64_t{f.x0} + f.w - 1) * stepX) >> 16) + 1, f.srcW - 1);
  const int64_t count = runs.hi - runs.lo + 1;
  // Column and fraction of every destination column, once per call. Columns at or past the
  // source width are refused (the pixel is left as it was); a column whose right neighbour is
  // past the last source pixel reads 0 there.
  std::vector<int64_t> column(size_t(f.w));
  std::vector<uint32_t> fraction(size_t(f.w));
  int refusedFrom = f.w, plainTo = 0;
  for (int i = 0; i < f.w; ++i) {
    const int64_t px = (int64_t{f.x0} + i) * stepX;
    column[size_t(i)] = px >> 16;
    fraction[size_t(i)] = uint32_t((px >> 8) & 255);
    if (column[size_t(i)] >= f.srcW) refusedFrom = std::min(refusedFrom, i);
    if (column[size_t(i)] + 1 <= runs.hi) plainTo = i + 1;
  }
  plainTo = std::min(plainTo, refusedFrom);
  std::vector<P> buf0(size_t(std::max<int64_t>(count, 1))), buf1(buf0.size()), scratch;
  std::vector<uint64_t> packed(std::is_same_v<P, TBpp32> ? size_t(f.w) : 0);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t py = int64_t{Y} * stepY;
    const int64_t iy = py >> 16;
    // Rows past the source: every sample is refused and the row is left as it was.
    if (iy >= -1 && iy < f.srcH && count > 0) {
      const P* r0 = iy >= 0 ? rows.Get(iy, runs.lo, count, buf0.data()) : nullptr;
      const P* r1 = iy + 1 < f.srcH ? rows.Get(iy + 1, runs.lo, count, buf1.data()) : nullptr;
      const uint32_t fy = uint32_t((py >> 8) & 255);
      out.Row(Y);
      int i = 0;
      if (r0 != nullptr && r1 != nullptr && plainTo > 0) {
        // Both rows and both columns inside: no tests per pixel. Plain pointers in locals: the
        // byte-wise pixel stores could otherwise alias the tables and force reloads.
        const P* const a = r0 - runs.lo;
        const P* const b = r1 - runs.lo;
        const int64_t* const col = column.data();
        const uint32_t* const frac = fraction.data();
        P* const line = out.Line(f.x0, plainTo, scratch);
        const int n = plainTo;
        if constexpr (std::is_same_v<P, TBpp32>) {
#if defined(__SSE2__)
          // The next destination row's source rows are fetched while this one is computed: the
          // rows are far apart in memory, and the hardware only follows each one after a start.
          const int64_t ny = (int64_t{Y} + 1) * stepY >> 16;
          const P* na = rows.Peek(ny);
          const P* nb = rows.Peek(ny + 1);
          if (na == nullptr) na = a;
          if (nb == nullptr) nb = b;
#if defined(__x86_64__)
          static const TBilinearRowFn wide = BilinearRowForm();
          if (wide != nullptr) i = wide(a, b, col, frac, fy, n, line, na, nb);
#endif
#endif
          // The row's weights first, in a loop without branches that the compiler vectorises.
          uint64_t* const wt = packed.data();
          for (int k = i; k < n; ++k) wt[k] = sample_detail::PackWeights(WeightsOf(frac[k], fy));
#if defined(__SSE2__)
          for (; i + 1 < n; i += 2) {
            _mm_prefetch(reinterpret_cast<const char*>(na + col[i]), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(nb + col[i]), _MM_HINT_T0);
            TwoBilinear(a, b, col[i], col[i + 1], wt[i], wt[i + 1], line + i);
          }
#endif
          for (; i < n; ++i) {
            const int64_t ix = col[i];
            const uint32_t v = sample_detail::BilinearPairPacked(a + ix, b + ix, wt[i]);
            std::memcpy(static_cast<void*>(line + i), &v, 4);
          }
        } else {
          for (; i < n; ++i) {
            const int64_t ix = col[i];
            line[i] = Bilinear(a[ix], a[ix + 1], b[ix], b[ix + 1], WeightsOf(frac[i], fy));
          }
        }
        out.Flush(f.x0, plainTo, line);
      }
      for (; i < refusedFrom; ++i) {
        const int64_t ix = column[size_t(i)];
        out.Put(f.x0 + i, Bilinear(runs.At(r0, ix), runs.At(r0, ix + 1), runs.At(r1, ix),
                                   runs.At(r1, ix + 1), WeightsOf(fraction[size_t(i)], fy)));
      }
    }
    Progress(cb, f, Y);
  }
}

template <class Dst, class Src>
void StretchBicubic(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  const int64_t stepX = f.cornerX, stepY = f.cornerY;
  ClippedRuns<P> runs;
  runs.lo = std::max<int64_t>(((int64_t{f.x0} * stepX) >> 16) - 1, 0);
  runs.hi = std::min<int64_t>((((int64_t{f.x0} + f.w - 1) * stepX) >> 16) + 2, f.srcW - 1);
  const int64_t count = runs.hi - runs.lo + 1;
  std::vector<P> buf(size_t(std::max<int64_t>(count, 1)) * 4);
  Writer<Dst> out(dst);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t py = int64_t{Y} * stepY;
    const int64_t iy = py >> 16;
    const P* r[4];
    for (int j = 0; j < 4; ++j) {
      const int64_t sy = iy - 1 + j;
      r[j] = count > 0 && sy >= 0 && sy < f.srcH
                 ? rows.Get(sy, runs.lo, count, buf.data() + size_t(j) * size_t(count))
                 : nullptr;
    }
    const float ty = Fraction(py);
    out.Row(Y);
    for (int i = 0; i < f.w; ++i) {
      const int64_t px = (int64_t{f.x0} + i) * stepX;
      const int64_t ix = px >> 16;
      P q[16];
      for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) q[j * 4 + k] = runs.At(r[j], ix - 1 + k);
      }
      out.Put(f.x0 + i, Bicubic(q, Fraction(px), ty));
    }
    Progress(cb, f, Y);
  }
}

template <class Dst, class Src>
void StretchCover(Dst* dst, const Src* src, const Frame& f, TProgressCallback cb) {
  using P = TSamplePixel<Src>;
  const Rows<Src> rows(src);
  CoverLine<Src> line(rows, f.ratioX, f.ratioY, f.x0, f.w);
  Writer<Dst> out(dst);
  std::vector<P> scratch;
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    out.Row(Y);
    P* p = out.Line(f.x0, f.w, scratch);
    line.Run(Y, p);
    out.Flush(f.x0, f.w, p);
    Progress(cb, f, Y);
  }
}

// One job per destination tile: each writes only its own tile's pixel block.
template <class TileImage>
struct CStretchCoverThread {
  using Tile = typename TileImage::TileType;
  struct Param {
    Tile* tile;
    int tileX, tileY;
    const TileImage* source;
    int x, y, width, height;
    int64_t stepX, stepY;
  };

  static void Func(void* job) {
    int index = 0, count = 0, code = 0;
    auto* p = static_cast<Param*>(GetParallelFuncParam(job, index, count, code));
    constexpr int N = TileImage::kTileSize;
    const NRECT square(p->tileX, p->tileY, N, N);
    const NRECT rect(p->x, p->y, p->width, p->height);
    const NRECT r = NRECT::And(&square, &rect);
    if (r.IsNull() || r.width <= 0 || r.height <= 0) return;
    const Rows<TileImage> rows(p->source);
    CoverLine<TileImage> line(rows, p->stepX, p->stepY, r.x, r.width);
    for (int Y = r.y; Y < r.y + r.height; ++Y) {
      auto* row = p->tile->Pixels() + ptrdiff_t{Y - p->tileY} * N + (r.x - p->tileX);
      line.Run(Y, row);
    }
  }
};

template <class TileImage>
bool StretchTileParallel(TileImage* dst, const TileImage* src, int x, int y, int w, int h,
                         TStretchType kind, TProgressCallback cb) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  if (f.kind != STRETCH_AREA_COVER) {
    const bool ratio = f.kind == STRETCH_NEAREST;
    StretchNearest(dst, src, f, ratio ? f.ratioX : f.cornerX, ratio ? f.ratioY : f.cornerY, cb);
    return true;
  }
  using Job = CStretchCoverThread<TileImage>;
  constexpr int N = TileImage::kTileSize;
  NRECT cells(f.x0, f.y0, f.w, f.h);
  cells.AlignDiv(N);
  std::vector<typename Job::Param> params;
  for (int r = cells.y; r < cells.y + cells.height; ++r) {
    for (int c = cells.x; c < cells.x + cells.width; ++c) {
      // A tile that cannot be had (no memory) is skipped; the others are still written.
      auto* tile = dst->TileAlloc(c, r);
      if (tile == nullptr) continue;
      params.push_back({tile, c * N, r * N, src, f.x0, f.y0, f.w, f.h, f.ratioX, f.ratioY});
    }
  }
  std::vector<void*> list;
  list.reserve(params.size());
  for (auto& p : params) list.push_back(&p);
  NRunInfo info(&Job::Func, cb);
  NRun(&info, list);
  return true;
}

template <class Src>
bool StretchBits(CImage8* dst, const Src* src, int x, int y, int w, int h, TStretchType kind,
                 TProgressCallback cb) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  const bool ratio = f.kind == STRETCH_NEAREST;
  const int64_t sx = ratio ? f.ratioX : f.cornerX, sy = ratio ? f.ratioY : f.cornerY;
  const Rows<Src> rows(src);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    for (int X = f.x0; X < f.x0 + f.w; ++X) {
      TBpp8 v;
      if (f.kind == STRETCH_AREA_COVER) {
        CoveredPixel1(src, f.ratioX, f.ratioY, X, Y, v);
      } else {
        const TBpp1 bit = rows.At((sx / 2 + X * sx) >> 16, (int64_t{Y} * sy + sy / 2) >> 16);
        v.v = (bit.v & 1) != 0 ? 255 : 0;
      }
      dst->PixelSet(X, Y, v);
    }
    Progress(cb, f, Y);
  }
  return true;
}

}  // namespace

template <class Dst, class Src>
bool Stretch(Dst* dst, const Src* src, int x, int y, int w, int h, TStretchType kind,
             TProgressCallback callback) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, kind, &f)) return true;
  switch (f.kind) {
    case STRETCH_NEAREST:
      StretchNearest(dst, src, f, f.ratioX, f.ratioY, callback);
      break;
    case STRETCH_BILINEAR:
      StretchBilinear(dst, src, f, callback);
      break;
    case STRETCH_BICUBIC:
      StretchBicubic(dst, src, f, callback);
      break;
    case STRETCH_AREA_COVER:
      StretchCover(dst, src, f, callback);
      break;
    default:
      break;  // unknown kinds write nothing
  }
  return true;
}

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

#define KELM_STRETCH_INSTANCE(Dst, Src)                                                       \
  template bool Stretch<Dst, Src>(Dst*, const Src*, int, int, int, int, TStretchType, \
                                  TProgressCallback);

KELM_STRETCH_INSTANCE(CImage32, CImage32)
KELM_STRETCH_INSTANCE(CImage32, CImageViewWin32)
KELM_STRETCH_INSTANCE(CImage32, Tile32)
KELM_STRETCH_INSTANCE(Tile32, Tile32)
KELM_STRETCH_INSTANCE(CImage8, CImage8)
KELM_STRETCH_INSTANCE(CImage8, Tile8)
KELM_STRETCH_INSTANCE(Tile8, Tile8)
KELM_STRETCH_INSTANCE(CImage16, CImage16)
KELM_STRETCH_INSTANCE(CImage16, Tile16)
KELM_STRETCH_INSTANCE(Tile16, Tile16)
KELM_STRETCH_INSTANCE(CImage64, CImage64)
KELM_STRETCH_INSTANCE(CImage64, Tile64)
KELM_STRETCH_INSTANCE(Tile64, Tile64)
#undef KELM_STRETCH_INSTANCE

bool Stretch8Tile(Tile8* dst, const Tile8* src, int x, int y, int w, int h, TStretchType kind,
                  TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}
bool Stretch16Tile(Tile16* dst, const Tile16* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}
bool Stretch32Tile(Tile32* dst, const Tile32* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}
bool Stretch64Tile(Tile64* dst, const Tile64* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}

bool Stretch1(Tile1* dst, const Tile1* src, int x, int y, int w, int h,
              TProgressCallback callback) {
  Frame f;
  if (!MakeFrame(dst, src, x, y, w, h, STRETCH_NEAREST, &f)) return true;
  const Rows<Tile1> rows(src);
  for (int Y = f.y0; Y < f.y0 + f.h; ++Y) {
    const int64_t sy = (int64_t{Y} * f.ratioY + f.ratioY / 2) >> 16;
    for (int X = f.x0; X < f.x0 + f.w; ++X) {
      dst->PixelSet(X, Y, rows.At((f.ratioX / 2 + X * f.ratioX) >> 16, sy));
    }
    Progress(callback, f, Y);
  }
  return true;
}

bool Stretch1to8(CImage8* dst, const CImage1* src, int x, int y, int w, int h,
                 TStretchType kind, TProgressCallback callback) {
  return StretchBits(dst, src, x, y, w, h, kind, callback);
}
bool Stretch1to8(CImage8* dst, const Tile1* src, int x, int y, int w, int h, TStretchType kind,
                 TProgressCallback callback) {
  return StretchBits(dst, src, x, y, w, h, kind, callback);
}

}  // namespace kelm
