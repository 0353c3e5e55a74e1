// The canvas view's rotate-and-zoom blit of 32-bit images, serial and in bands of rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

#include "kelm/base/run_claim.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/pixel/blt_rotzoom_detail.h"

namespace kelm {

namespace {

using namespace rotzoom_detail;

struct Geom32 {
  Rect r;
  int64_t cX = 0, cY = 0;  // per destination column
  int64_t rX = 0, rY = 0;  // per destination row
  int64_t oX = 0, oY = 0;  // origin
};

bool Setup32(const CImage32* dst, const CImage32* src, double angle, double zoom,
             const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy,
             Geom32* g) {
  if (dst == nullptr || src == nullptr || zoom == 0.0) return false;
  if (!NormaliseClip(x, y, w, h, dst->Width(), dst->Height(), &g->r)) return false;
  const double k = 1.0 / zoom;
  const double sx = scale != nullptr ? scale->x : 1.0;
  const double sy = scale != nullptr ? scale->y : 1.0;
  const double width = dst->Width(), height = dst->Height();
  const double ca = std::cos(angle), sa = std::sin(angle);
  constexpr double kQuarter = 1.5707963267948966;
  g->cX = FixStep(k * sx * ca * 65536.0);
  g->cY = FixStep(k * sx * sa * 65536.0);
  g->rX = FixStep(k * sy * std::cos(angle + kQuarter) * 65536.0);
  g->rY = FixStep(k * sy * std::sin(angle + kQuarter) * 65536.0);
  const double o = -0.5 * width * sx * k, t = -0.5 * height * sy * k;
  g->oX = FixPos(65536.0 * (cx + ca * o - sa * t));
  g->oY = FixPos(65536.0 * (cy + sa * o + ca * t));
  return true;
}

inline uint32_t Load(const TBpp32* p) {
  uint32_t v;
  std::memcpy(&v, static_cast<const void*>(p), 4);
  return v;
}
inline void Store(TBpp32* p, uint32_t v) { std::memcpy(static_cast<void*>(p), &v, 4); }

// The four channels of 0xAARRGGBB, one per 16-bit lane (B lowest).
inline uint64_t Spread(uint32_t v) {
  uint64_t x = v;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}

// Bilinear blend of a 2 x 2 block, fx and fy the 8-bit fractions:
//   w00 = (256 - fx)(255 - fy) >> 8, w01 = (fx + 1)(255 - fy) >> 8, w10 = (256 - fx) fy >> 8,
//   w11 = 255 - w00 - w01 - w10; channel = (sum p w + 510) >> 8; alpha = 255.
// The weights sum to 255, so every lane stays below 65536 and the four channels are summed at
// once in one 64-bit word without carries between them.
inline uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  const uint32_t w00 = ((256 - fx) * (255 - fy)) >> 8;
  const uint32_t w01 = ((fx + 1) * (255 - fy)) >> 8;
  const uint32_t w10 = ((256 - fx) * fy) >> 8;
  const uint32_t w11 = 255 - w00 - w01 - w10;
  uint64_t s = Spread(p00) * w00 + Spread(p01) * w01 + Spread(p10) * w10 + Spread(p11) * w11 +
               0x01FE01FE01FE01FEull;
  s = (s >> 8) & 0x00FF00FF00FF00FFull;
  s = (s | (s >> 8)) & 0x0000FFFF0000FFFFull;
  s = (s | (s >> 16)) & 0xFFFFFFFFull;
  return uint32_t(s) | 0xFF000000u;
}

// Source pixels by direct indexing into one consecutive block.
struct BlockSource {
  const TBpp32* base;
  int64_t stride;
  const TBpp32* At(int64_t ix, int64_t iy) const { return base + iy * stride + ix; }
  int64_t Stride() const { return stride; }
};
// Any other source: through its unchecked pixel address.
struct VirtualSource {
  const CImage32* image;
  const TBpp32* At(int64_t ix, int64_t iy) const {
    return image->PixelAddressNC(int(ix), int(iy));
  }
};

#define KELM_AVX2 __attribute__((target("avx2"))) inline

// Pixel weight w (below 256, one per 32-bit lane) as 16-bit lanes w w w w, in the order
// unpack*_epi8 spreads pixels 0 1 | 4 5 (lo) or 2 3 | 6 7 (hi) into channels.
KELM_AVX2 __m256i SpreadLo(__m256i w) {
  const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  return _mm256_unpacklo_epi32(w2, w2);
}
KELM_AVX2 __m256i SpreadHi(__m256i w) {
  const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  return _mm256_unpackhi_epi32(w2, w2);
}

// Pixels 0..7 from loaded pairs (pixel, right neighbour) of pixels 0..3 in a and 4..7 in c:
// the even (left) or odd (right) dwords come out as 0 1 4 5 2 3 6 7, and swapping the middle
// quadwords restores the order.
template <int kOdd>
KELM_AVX2 __m256i Split(__m256i a, __m256i c) {
  const __m256 fa = _mm256_castsi256_ps(a), fc = _mm256_castsi256_ps(c);
  const __m256 e = kOdd ? _mm256_shuffle_ps(fa, fc, _MM_SHUFFLE(3, 1, 3, 1))
                        : _mm256_shuffle_ps(fa, fc, _MM_SHUFFLE(2, 0, 2, 0));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(e), _MM_SHUFFLE(3, 1, 2, 0));
}

// The channels of the pixels one unpack half holds, one per 16-bit lane.
template <bool kHigh>
KELM_AVX2 __m256i Channels(__m256i p) {
  if constexpr (kHigh) return _mm256_unpackhi_epi8(p, _mm256_setzero_si256());
  return _mm256_unpacklo_epi8(p, _mm256_setzero_si256());
}
template <bool kHigh>
KELM_AVX2 __m256i Weights(__m256i w) {
  if constexpr (kHigh) return SpreadHi(w);
  return SpreadLo(w);
}

// (sum of channel x weight + 510) >> 8 for the pixels one unpack half holds.
template <bool kHigh>
KELM_AVX2 __m256i MixHalf(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i w00,
                          __m256i w01, __m256i w10, __m256i w11) {
  __m256i sum = _mm256_add_epi16(_mm256_set1_epi16(510),
                                 _mm256_mullo_epi16(Channels<kHigh>(p00), Weights<kHigh>(w00)));
  sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Channels<kHigh>(p01), Weights<kHigh>(w01)));
  sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Channels<kHigh>(p10), Weights<kHigh>(w10)));
  sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(Channels<kHigh>(p11), Weights<kHigh>(w11)));
  return _mm256_srli_epi16(sum, 8);
}

// Bilinear samples of a run whose 2 x 2 blocks all lie inside one consecutive block, eight at a
// time: the scalar rule above, lane for lane. Weights and products stay in 16-bit lanes (each
// channel sum is at most 255 x 255 + 510), and a block of four equal pixels keeps its pixel.
// Positions are 32-bit lanes, exact because every position of the run lies inside the source
// (callers keep sources under 32768 pixels a side). Returns the samples written, a multiple of 8.
__attribute__((target("avx2"))) int64_t BilinearRunAvx2(TBpp32* d, const TBpp32* base,
                                                        int32_t stride, int64_t px, int64_t py,
                                                        int64_t cX, int64_t cY, int64_t n) {
  const int64_t blocks = n / 8;
  if (blocks == 0) return 0;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Wrapping 32-bit arithmetic: each lane's true position fits, so the wrapped one is it.
  __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(px))),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(uint32_t(cX)))));
  __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(py))),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(uint32_t(cY)))));
  const __m256i stepX = _mm256_set1_epi32(int32_t(uint32_t(cX) * 8u));
  const __m256i stepY = _mm256_set1_epi32(int32_t(uint32_t(cY) * 8u));
  const __m256i vstride = _mm256_set1_epi32(stride);
  const __m256i m255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
  const __m256i one = _mm256_set1_epi32(1), alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  const auto* bytes = reinterpret_cast<const char*>(base);
  const int64_t st = stride;
  for (int64_t b = 0; b < blocks; ++b, d += 8) {
    const __m256i ix = _mm256_srai_epi32(vx, 16), iy = _mm256_srai_epi32(vy, 16);
    const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(vx, 8), m255);
    const __m256i fy = _mm256_and_si256(_mm256_srai_epi32(vy, 8), m255);
    // Each pixel with its right neighbour as one 64-bit load: eight plain loads per row of the
    // block took half the time of the two 64-bit gathers on the machines measured.
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_mullo_epi32(iy, vstride), ix));
    auto pair = [bytes](int64_t k) {
      long long v;
      std::memcpy(&v, bytes + k * 4, 8);
      return v;
    };
    const __m256i t0 = _mm256_setr_epi64x(pair(at[0]), pair(at[1]), pair(at[2]), pair(at[3]));
    const __m256i t1 = _mm256_setr_epi64x(pair(at[4]), pair(at[5]), pair(at[6]), pair(at[7]));
    const __m256i u0 = _mm256_setr_epi64x(pair(at[0] + st), pair(at[1] + st), pair(at[2] + st),
                                          pair(at[3] + st));
    const __m256i u1 = _mm256_setr_epi64x(pair(at[4] + st), pair(at[5] + st), pair(at[6] + st),
                                          pair(at[7] + st));
    const __m256i p00 = Split<0>(t0, t1), p01 = Split<1>(t0, t1);
    const __m256i p10 = Split<0>(u0, u1), p11 = Split<1>(u0, u1);
    // Products below 65536 in the low halves of 32-bit lanes whose high halves are 0.
    const __m256i gx = _mm256_sub_epi32(c256, fx), hy = _mm256_sub_epi32(m255, fy);
    const __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi16(gx, hy), 8);
    const __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_add_epi32(fx, one), hy), 8);
    const __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi16(gx, fy), 8);
    const __m256i w11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(m255, w00), w01), w10);
    const __m256i lo = MixHalf<false>(p00, p01, p10, p11, w00, w01, w10, w11);
    const __m256i hi = MixHalf<true>(p00, p01, p10, p11, w00, w01, w10, w11);
    const __m256i mixed = _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha);
    const __m256i flat = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi32(p00, p01), _mm256_cmpeq_epi32(p00, p10)),
        _mm256_cmpeq_epi32(p00, p11));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(mixed, p00, flat));
    vx = _mm256_add_epi32(vx, stepX);
    vy = _mm256_add_epi32(vy, stepY);
  }
  return blocks * 8;
}

using TBilinearRun = int64_t (*)(TBpp32*, const TBpp32*, int32_t, int64_t, int64_t, int64_t,
                                 int64_t, int64_t);
TBilinearRun PickBilinearRun() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearRunAvx2 : nullptr;
}
const TBilinearRun kBilinearRun = PickBilinearRun();

inline void FillRun(TBpp32* d, int64_t n, TBpp32 c) { std::fill_n(d, n, c); }

// `outside`, when given with nearest sampling, is written where no source pixel maps.
template <bool kFilter, class Source>
void Rows(CImage32* dst, const Source& source, int sw, int sh, const Geom32& g, int y0, int y1,
          const TBpp32* outside) {
  const int n = g.r.w;
  // The vector run keeps positions and pixel offsets in 32-bit lanes and steps eight at once.
  constexpr int64_t kLaneLimit = int64_t{1} << 28;
  [[maybe_unused]] const bool wide = kBilinearRun != nullptr && sw < 32768 && sh < 32768 &&
                    int64_t{sw} * (int64_t{sh} + 1) < (int64_t{1} << 31) &&
                    std::abs(g.cX) < kLaneLimit && std::abs(g.cY) < kLaneLimit;
  for (int yy = y0; yy < y1; ++yy) {
    int64_t px = g.oX + int64_t{g.r.x} * g.cX + int64_t{yy} * g.rX + g.cX / 2 + g.rX / 2;
    int64_t py = g.oY + int64_t{g.r.x} * g.cY + int64_t{yy} * g.rY + g.cY / 2 + g.rY / 2;
    if constexpr (kFilter) {
      px -= 32768;
      py -= 32768;
    }
    TBpp32* d = dst->PixelAddress(g.r.x, yy);
    if (d == nullptr) continue;
    // Nearest reads columns 0 .. sw - 1; bilinear reads a 2 x 2 block, so its top-left pixel
    // stays within 0 .. sw - 2.
    int64_t first, last;
    InsideRun(px, py, g.cX, g.cY, sw - 1 - int(kFilter), sh - 1 - int(kFilter), n, &first,
              &last);
    if (last < first) {
      if constexpr (kFilter) {
        std::memset(static_cast<void*>(d), 0, size_t(n) * 4);
      } else if (outside != nullptr) {
        FillRun(d, n, *outside);
      }
      continue;
    }
    if constexpr (kFilter) {
      std::memset(static_cast<void*>(d), 0, size_t(first) * 4);
      std::memset(static_cast<void*>(d + last + 1), 0, size_t(n - 1 - last) * 4);
    } else if (outside != nullptr) {
      FillRun(d, first, *outside);
      FillRun(d + last + 1, n - 1 - last, *outside);
    }
    px += first * g.cX;
    py += first * g.cY;
    int64_t i = first;
    if constexpr (kFilter && std::is_same_v<Source, BlockSource>) {
      if (wide) {
        const int64_t done = kBilinearRun(d + i, source.base, int32_t(source.stride), px, py,
                                          g.cX, g.cY, last - first + 1);
        i += done;
        px += done * g.cX;
        py += done * g.cY;
      }
    }
    if constexpr (!kFilter && std::is_same_v<Source, BlockSource>) {
      // A row stepped one source pixel a column along a source row (no turn, zoom 1, no
      // mirror): its columns are one run of the source row, copied at once (unless the source
      // is the destination's own block).
      if (g.cX == 65536 && g.cY == 0 && source.base != dst->Pixels()) {
        std::memcpy(static_cast<void*>(d + i), source.At(px >> 16, py >> 16),
                    size_t(last - i + 1) * 4);
        continue;
      }
    }
    for (; i <= last; ++i, px += g.cX, py += g.cY) {
      const int64_t ix = px >> 16, iy = py >> 16;
      if constexpr (!kFilter) {
        d[i] = *source.At(ix, iy);
      } else {
        const TBpp32* row0 = source.At(ix, iy);
        const TBpp32* row1 = source.At(ix, iy + 1);
        const uint32_t p00 = Load(row0), p01 = Load(row0 + 1);
        const uint32_t p10 = Load(row1), p11 = Load(row1 + 1);
        if (p00 == p01 && p00 == p10 && p00 == p11) {
          Store(d + i, p00);
        } else {
          Store(d + i, Bilinear(p00, p01, p10, p11, uint32_t(px >> 8) & 255,
                                uint32_t(py >> 8) & 255));
        }
      }
    }
  }
}

void DrawRows(CImage32* dst, const CImage32* src, bool filter, const Geom32& g, int y0, int y1,
              const TBpp32* outside = nullptr) {
  const int sw = src->Width(), sh = src->Height();
  if (src->ConsecutiveMemory() && src->Pixels() != nullptr) {
    const BlockSource s{src->Pixels(), sw};
    filter ? Rows<true>(dst, s, sw, sh, g, y0, y1, outside)
           : Rows<false>(dst, s, sw, sh, g, y0, y1, outside);
  } else {
    const VirtualSource s{src};
    filter ? Rows<true>(dst, s, sw, sh, g, y0, y1, outside)
           : Rows<false>(dst, s, sw, sh, g, y0, y1, outside);
  }
}

}  // namespace

void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy) {
  Geom32 g;
  if (!Setup32(dst, src, angle, zoom, scale, x, y, w, h, cx, cy, &g)) return;
  DrawRows(dst, src, filter, g, g.r.y, g.r.y + g.r.h);
}

void BltRotZoom32(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                  const CVector2<double>* scale, int cx, int cy) {
  if (dst == nullptr) return;
  BltRotZoom32(dst, src, angle, zoom, filter, scale, 0, 0, dst->Width(), dst->Height(), cx, cy);
}

void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int x, int y, int w, int h, int cx, int cy) {
  // Bands are cut from the normalised, clipped rectangle, so a negative height is drawn as the
  // serial blit draws it, and no thread is started for rows outside the destination. Every row
  // is stepped from its own index, so any cut gives the serial rows; short bands claimed one
  // at a time keep a worker that wakes late or loses its processor from holding up the rest.
  Geom32 g;
  if (!Setup32(dst, src, angle, zoom, scale, x, y, w, h, cx, cy, &g)) return;
  constexpr int kRows = 16;
  const int64_t n = (int64_t{g.r.h} + kRows - 1) / kRows;
  NRunClaimed(n, 0, nullptr, [&](int64_t i, int) {
    const int y0 = g.r.y + int(i) * kRows;
    DrawRows(dst, src, filter, g, y0, std::min(g.r.y + g.r.h, y0 + kRows));
  });
}

CBltRotZoom32Rows::CBltRotZoom32Rows(CImage32* dst, const CImage32* src, double angle,
                                     double zoom, bool filter, const CVector2<double>* scale,
                                     int x, int y, int w, int h, int cx, int cy)
    : dst_(dst), src_(src), filter_(filter) {
  Geom32 g;
  drawing_ = Setup32(dst, src, angle, zoom, scale, x, y, w, h, cx, cy, &g);
  if (!drawing_) return;
  x_ = g.r.x, y_ = g.r.y, w_ = g.r.w, h_ = g.r.h;
  cX_ = g.cX, cY_ = g.cY, rX_ = g.rX, rY_ = g.rY, oX_ = g.oX, oY_ = g.oY;
}

void CBltRotZoom32Rows::Draw(int y0, int y1, const TBpp32* outside) const {
  if (!drawing_) return;
  y0 = std::max(y0, y_);
  y1 = std::min(y1, y_ + h_);
  if (y1 <= y0) return;
  Geom32 g;
  g.r = Rect{x_, y_, w_, h_};
  g.cX = cX_, g.cY = cY_, g.rX = rX_, g.rY = rY_, g.oX = oX_, g.oY = oY_;
  DrawRows(dst_, src_, filter_, g, y0, y1, outside);
}

void BltRotZoom32MT(CImage32* dst, const CImage32* src, double angle, double zoom, bool filter,
                    const CVector2<double>* scale, int cx, int cy) {
  if (dst == nullptr) return;
  BltRotZoom32MT(dst, src, angle, zoom, filter, scale, 0, 0, dst->Width(), dst->Height(), cx,
                 cy);
}

}  // namespace kelm
