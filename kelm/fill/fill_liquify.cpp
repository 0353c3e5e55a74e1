#include "kelm/fill/fill_liquify.h"

// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelm/base/target_clones.h"
#include "kelm/fill/fill_circle_pixel.h"

namespace kelm {

namespace {

// n / k truncated toward zero as int64 division gives it, k != 0 fixed for a row: a double
// estimate from inv = 1 / |k|, corrected to the exact quotient (|n| < 2^63 as the rule's own
// product).
inline int64_t DivTrunc(int64_t n, uint64_t b, double inv, bool negK) {
  const bool neg = (n < 0) != negK;
  const uint64_t a = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  uint64_t q = uint64_t(double(a) * inv);
  while (q > 0 && q * b > a) --q;
  while ((q + 1) * b <= a) ++q;
  return neg ? -int64_t(q) : int64_t(q);
}

typedef double D4 __attribute__((vector_size(64)));
typedef int64_t L4 __attribute__((vector_size(64)));
typedef int32_t I4 __attribute__((vector_size(32)));
constexpr int kLanes = 8;

// What a row of expansion, contraction or push holds fixed.
struct RowTerms {
  const uint64_t* src;  // the window's sample row, null when outside it
  int64_t srcX, srcW;   // its first column and width
  int type, cx;
  int64_t pushDX;       // push: S - P along x
  int64_t ty;           // (S - P) 65536 along y
  bool push;
  int64_t k;            // the divisor (push: below opacities above it)
  double b, inv;        // |k| and 1 / |k| (0 when k is 0)
  bool negK;
};

// Eight pixels at a time in doubles, exactly the rule's integers: with 2 <= |k| < 2^50 and
// |e| < 2^35 (e = (S - P) 65536 + field - displacement), v e is below 2^51 and exact, and so
// are the quotient and the wrapped sum (below). n is a multiple of kLanes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void Lanes(const RowTerms& t, TBpp64* d, const uint32_t* vs, int n, int x0) {
  const D4 zero = {};
  const D4 magic = zero + 6755399441055744.0;
  const I4 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const L4 negK = L4{} - int64_t{t.negK};
  for (int i = 0; i < n; i += kLanes) {
    I4 vi;
    std::memcpy(&vi, vs + i, sizeof(vi));
    const I4 x = x0 + i + lane;
    I4 sx;
    if (t.type == LIQUIFY_EXPANSION || t.type == LIQUIFY_CONTRACTION) {
      const I4 u = t.type == LIQUIFY_EXPANSION ? t.cx - x : x - t.cx;
      // trunc(12 u / 10): 6 u / 5 is an integer or at least 0.2 from one, so the rounded
      // quotient truncates alike.
      const D4 q = __builtin_convertvector(u, D4) * 12.0 / 10.0;
      sx = x + __builtin_convertvector(q, I4);
    } else {
      sx = x + int32_t(t.pushDX);
    }
    L4 f = {}, cur;
    std::memcpy(&cur, d + i, sizeof(cur));
    if (t.src != nullptr) {
      for (int l = 0; l < kLanes; ++l) {
        const int64_t at = int64_t{sx[l]} - t.srcX;
        f[l] = uint64_t(at) < uint64_t(t.srcW) ? int64_t(t.src[at]) : 0;
      }
    }
    const D4 v = __builtin_convertvector(vi, D4);
    const D4 ddx = __builtin_convertvector(__builtin_convertvector(cur, I4), D4);
    const D4 ddy = __builtin_convertvector(__builtin_convertvector(cur >> 32, I4), D4);
    const D4 fdx = __builtin_convertvector(__builtin_convertvector(f, I4), D4);
    const D4 fdy = __builtin_convertvector(__builtin_convertvector(f >> 32, I4), D4);
    const D4 ex = __builtin_convertvector(sx - x, D4) * 65536.0 + fdx - ddx;
    const D4 ey = double(t.ty) + fdy - ddy;
    // Per component the quotient as magic +- q: q = floor(a / |k|), a = |v e|, is the integer
    // nearest (a + 1/2) / |k| - 1/2, which lies within 1/2 - 1/(2 |k|) of it; the product's
    // rounding (a below 2^51) stays under 1/(2 |k|), so adding 1.5 2^52 rounds to it exactly.
    D4 sum[2];
    const D4 e[2] = {ex, ey};
    for (int c = 0; c < 2; ++c) {
      const D4 nv = v * e[c];
      const D4 a = nv < 0.0 ? -nv : nv;
      const D4 y = (a + 0.5) * t.inv - 0.5;
      D4 q = ((nv < 0.0) ^ negK) != 0 ? -y : y;
      if (t.push) q = v > double(t.k) ? e[c] : q;
      sum[c] = q + magic;
    }
    // magic +- q + displacement is an integer below 2^53: its low 32 mantissa bits are the
    // wrapped sum.
    const L4 nx = (L4)(sum[0] + ddx) & 0xFFFFFFFF;
    const L4 ny = (L4)(sum[1] + ddy) << 32;
    const L4 out = v == zero ? cur : (nx | ny);
    std::memcpy(static_cast<void*>(d + i), &out, sizeof(out));
  }
}

#if defined(__x86_64__)
#define KELM_LIQUIFY_512 __attribute__((target("avx512f,avx512dq,avx512vl")))

// Lanes in AVX-512 for any n, the last block under a lane mask: the same doubles as Lanes, with
// the integer parts kept in 64-bit lanes. e is exact in 64 bits and converts exactly (below
// 2^35); the quotient's sign goes with the rounded magnitude as in Lanes: sign(y) (|y| - 1/2)
// with y = (n + sign(n) / 2) / k' is Lanes' +-((a + 1/2) / |k| - 1/2) bit for bit (IEEE
// products and sums are sign-symmetric; n = -0 gives -y where Lanes gives y, |y| < 1/2, both
// 0), and rounding to nearest replaces the magic sum. The expansion's trunc(6 u / 5) is
// trunc(1.2 u + sign(u) / 10): 6 u / 5 is an integer or at least 1/5 from one, and 1.2 u in
// doubles is within 2^-33 of it for |u| <= 2^18. A sample column wraps in 32 bits: with the
// row's and the window's columns below 2^30 in size, a wrapped value below the window's width
// is a column inside it.
KELM_LIQUIFY_512 void Lanes512(const RowTerms& t, TBpp64* d, const uint32_t* vs, int n, int x0) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m512d half = _mm512_set1_pd(0.5), tenth = _mm512_set1_pd(0.1);
  const __m512d sixFifths = _mm512_set1_pd(1.2);
  const __m512i sign = _mm512_set1_epi64(INT64_MIN);
  const __m512d inv = _mm512_set1_pd(t.negK ? -t.inv : t.inv);
  const __m512d k = _mm512_set1_pd(double(t.k));
  const __m512i ty = _mm512_set1_epi64(t.ty);
  const __m256i srcX = _mm256_set1_epi32(int32_t(t.srcX)), srcW = _mm256_set1_epi32(int32_t(t.srcW));
  const __m256i cx = _mm256_set1_epi32(t.cx), pushDX = _mm256_set1_epi32(int32_t(t.pushDX));
  const bool scaled = t.type == LIQUIFY_EXPANSION || t.type == LIQUIFY_CONTRACTION;
  const bool expand = t.type == LIQUIFY_EXPANSION;
  auto* out = reinterpret_cast<uint64_t*>(d);
  // sign(x) / 2 or / 10 by x's sign bit.
  const auto signed_ = [&](__m512d x, __m512d m) KELM_LIQUIFY_512 {
    return _mm512_castsi512_pd(
        _mm512_ternarylogic_epi64(_mm512_castpd_si512(x), sign, _mm512_castpd_si512(m), 0xEA));
  };
  const auto quotient = [&](__m512d v, __m512i e, __m512d& ed) KELM_LIQUIFY_512 {
    ed = _mm512_cvtepi64_pd(e);
    const __m512d nv = _mm512_mul_pd(v, ed);
    const __m512d y = _mm512_mul_pd(_mm512_add_pd(nv, signed_(nv, half)), inv);
    return _mm512_cvt_roundpd_epi64(_mm512_sub_pd(y, signed_(y, half)),
                                    _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  };
  for (int i = 0; i < n; i += 8) {
    const __mmask8 live = n - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (n - i)) - 1);
    const __m256i vi = _mm256_maskz_loadu_epi32(live, vs + i);
    const __mmask8 moves = _mm256_test_epi32_mask(vi, vi);
    if (moves == 0) continue;
    const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(x0 + i), lane);
    __m256i ds = pushDX;
    if (scaled) {
      const __m512d u = _mm512_cvtepi32_pd(expand ? _mm256_sub_epi32(cx, x) : _mm256_sub_epi32(x, cx));
      ds = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(u, sixFifths), signed_(u, tenth)));
    }
    __m512i f = _mm512_setzero_si512();
    if (t.src != nullptr) {
      const __m256i at = _mm256_sub_epi32(_mm256_add_epi32(x, ds), srcX);
      f = _mm512_mask_i32gather_epi64(f, _mm256_cmplt_epu32_mask(at, srcW), at, t.src, 8);
    }
    const __m512i cur = _mm512_maskz_loadu_epi64(live, out + i);
    const __m512i curLo = _mm512_srai_epi64(_mm512_slli_epi64(cur, 32), 32);
    const __m512i fLo = _mm512_srai_epi64(_mm512_slli_epi64(f, 32), 32);
    const __m512i ex = _mm512_sub_epi64(
        _mm512_add_epi64(_mm512_slli_epi64(_mm512_cvtepi32_epi64(ds), 16), fLo), curLo);
    const __m512i ey = _mm512_sub_epi64(
        _mm512_add_epi64(ty, _mm512_srai_epi64(f, 32)), _mm512_srai_epi64(cur, 32));
    const __m512d v = _mm512_cvtepu32_pd(vi);
    __m512d exd, eyd;
    __m512i qx = quotient(v, ex, exd), qy = quotient(v, ey, eyd);
    if (t.push) {
      // Opacities above the divisor divide by themselves: v e / v = e.
      const __mmask8 over = _mm512_cmp_pd_mask(v, k, _CMP_GT_OQ);
      qx = _mm512_mask_mov_epi64(qx, over, ex);
      qy = _mm512_mask_mov_epi64(qy, over, ey);
    }
    // Each half wraps in 32 bits: the low one from cur + qx, the high one from cur + qy 2^32.
    const __m512i lo = _mm512_add_epi64(cur, qx);
    const __m512i hi = _mm512_add_epi64(cur, _mm512_slli_epi64(qy, 32));
    _mm512_mask_storeu_epi64(out + i, moves, _mm512_mask_blend_epi32(0xAAAA, lo, hi));
  }
}

#define KELM_LIQUIFY_256 __attribute__((target("avx2")))

// Lanes in AVX2, four pixels a step for any n, the last block under a lane mask: the same double
// operations as Lanes in the same order (the sample column as trunc(12 u / 10), the quotient as
// +-((a + 1/2) / |k| - 1/2) rounded by the magic sum, the wrapped halves from the magic sum plus
// the displacement), so every lane gives Lanes' bits. AVX2 has no 64-bit integer conversions:
// the 32-bit halves of the displacement and of the sampled field are converted apart, as Lanes
// converts them.
KELM_LIQUIFY_256 void Lanes256(const RowTerms& t, TBpp64* d, const uint32_t* vs, int n, int x0) {
  const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
  const __m256d magic = _mm256_set1_pd(6755399441055744.0), half = _mm256_set1_pd(0.5);
  const __m256d twelve = _mm256_set1_pd(12.0), ten = _mm256_set1_pd(10.0);
  const __m256d scale16 = _mm256_set1_pd(65536.0), zero = _mm256_setzero_pd();
  const __m256d signBit = _mm256_set1_pd(-0.0);
  const __m256d inv = _mm256_set1_pd(t.inv), k = _mm256_set1_pd(double(t.k));
  const __m256d ty = _mm256_set1_pd(double(t.ty));
  const __m256d negK = t.negK ? _mm256_castsi256_pd(_mm256_set1_epi64x(-1)) : zero;
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  const __m128i srcX = _mm_set1_epi32(int32_t(t.srcX));
  const __m128i srcW = _mm_xor_si128(_mm_set1_epi32(int32_t(t.srcW)), flip);
  const __m128i cx = _mm_set1_epi32(t.cx), pushDX = _mm_set1_epi32(int32_t(t.pushDX));
  // The low and the high 32-bit halves of four 64-bit lanes, each in order.
  const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const bool scaled = t.type == LIQUIFY_EXPANSION || t.type == LIQUIFY_CONTRACTION;
  const bool expand = t.type == LIQUIFY_EXPANSION;
  auto* out = reinterpret_cast<long long*>(d);
  const auto lowHigh = [&](__m256i v, __m256d& lo, __m256d& hi) KELM_LIQUIFY_256 {
    const __m256i split = _mm256_permutevar8x32_epi32(v, halves);
    lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(split));
    hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(split, 1));
  };
  const auto quotient = [&](__m256d v, __m256d e) KELM_LIQUIFY_256 {
    const __m256d nv = _mm256_mul_pd(v, e);
    const __m256d a = _mm256_andnot_pd(signBit, nv);
    const __m256d y = _mm256_sub_pd(_mm256_mul_pd(_mm256_add_pd(a, half), inv), half);
    const __m256d neg = _mm256_xor_pd(_mm256_cmp_pd(nv, zero, _CMP_LT_OQ), negK);
    __m256d q = _mm256_xor_pd(y, _mm256_and_pd(neg, signBit));
    if (t.push) q = _mm256_blendv_pd(q, e, _mm256_cmp_pd(v, k, _CMP_GT_OQ));
    return _mm256_add_pd(q, magic);
  };
  for (int i = 0; i < n; i += 4) {
    const __m128i live = _mm_cmpgt_epi32(_mm_set1_epi32(n - i), lane);
    const __m128i vi = _mm_maskload_epi32(reinterpret_cast<const int*>(vs + i), live);
    const __m128i still = _mm_cmpeq_epi32(vi, _mm_setzero_si128());
    if (_mm_movemask_epi8(still) == 0xFFFF) continue;
    const __m128i x = _mm_add_epi32(_mm_set1_epi32(x0 + i), lane);
    __m128i ds = pushDX;
    if (scaled) {
      const __m256d u = _mm256_cvtepi32_pd(expand ? _mm_sub_epi32(cx, x) : _mm_sub_epi32(x, cx));
      ds = _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(u, twelve), ten));
    }
    __m256i f = _mm256_setzero_si256();
    if (t.src != nullptr) {
      const __m128i at = _mm_sub_epi32(_mm_add_epi32(x, ds), srcX);
      const __m128i inside = _mm_cmplt_epi32(_mm_xor_si128(at, flip), srcW);
      f = _mm256_mask_i32gather_epi64(f, reinterpret_cast<const long long*>(t.src), at,
                                      _mm256_cvtepi32_epi64(inside), 8);
    }
    // Whole blocks load and store plainly (masked stores are slow on some processors), the
    // still pixels' displacements written back as they were.
    const bool whole = n - i >= 4;
    const __m256i moves = _mm256_cvtepi32_epi64(_mm_xor_si128(still, _mm_set1_epi32(-1)));
    const __m256i cur = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                              : _mm256_maskload_epi64(out + i, moves);
    __m256d ddx, ddy, fdx, fdy;
    lowHigh(cur, ddx, ddy);
    lowHigh(f, fdx, fdy);
    const __m256d ex = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(ds), scale16), fdx), ddx);
    const __m256d ey = _mm256_sub_pd(_mm256_add_pd(ty, fdy), ddy);
    const __m256d v = _mm256_cvtepi32_pd(vi);
    // magic +- q + displacement is an integer below 2^53: its low 32 mantissa bits are the
    // wrapped sum.
    const __m256i nx = _mm256_castpd_si256(_mm256_add_pd(quotient(v, ex), ddx));
    const __m256i ny = _mm256_slli_epi64(_mm256_castpd_si256(_mm256_add_pd(quotient(v, ey), ddy)), 32);
    const __m256i moved = _mm256_blend_epi32(nx, ny, 0xAA);
    if (whole) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(cur, moved, moves));
    } else {
      _mm256_maskstore_epi64(out + i, moves, moved);
    }
  }
}

bool HasLanes256() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool HasLanes512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl");
}
#endif

// The row kernel with the lanes of level (1 portable, 2 AVX2, 3 AVX-512).
void RowOf([[maybe_unused]] int level, const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs,
           int n, int x0, int y) {
  const CLiquifyWindow& w = *dab.window;
  const TLiquifyType type = dab.type;
  if (type != LIQUIFY_EXPANSION && type != LIQUIFY_CONTRACTION && type != LIQUIFY_PUSH) {
    // Rotation samples along a turned row: pixel by pixel.
    for (int i = 0; i < n; ++i) {
      if (vs[i] == 0) continue;
      PixelSetLiquify_Inline(w, d + i, type, x0 + i, dab.cx, y, dab.cy, dab.radius, int(vs[i]),
                             dab.strength, dab.dirX, dab.dirY);
    }
    return;
  }
  const CLiquifyDivisor div(dab.type, dab.strength, dab.radius);
  // Without push a divisor of 0 moves nothing; with it only opacities above it move.
  if (div.k == 0 && !div.push) return;
  const uint64_t b = div.k < 0 ? 0 - uint64_t(div.k) : uint64_t(div.k);
  const double inv = b != 0 ? 1.0 / double(b) : 0.0;
  // The sample row is the same for the whole row.
  int64_t sx0, sy;
  LiquifySample(type, x0, dab.cx, y, dab.cy, dab.dirX, dab.dirY, sx0, sy);
  const uint64_t* src = uint64_t(sy - w.y) < uint64_t(w.h) ? w.px + (sy - w.y) * w.w : nullptr;
  const int64_t ty = (sy - y) * 65536;
  int i = 0;
  // The lanes' bounds (see Lanes): |S - P| <= 1.2 |P - C| + 1 below 2^19 - 2^16 while
  // |P - C| <= 2^18 along the row, columns that stay in 32-bit lanes, and 2 <= |k| < 2^50.
  const int64_t far = std::max(std::abs(int64_t{x0} - dab.cx), std::abs(int64_t{x0} + n - 1 - dab.cx));
  const bool narrow = std::abs(int64_t{x0}) < (1 << 30) && std::abs(w.x) < (1 << 30) && w.w < (1 << 30);
  if (far <= (1 << 18) && narrow && b >= 2 && b < (uint64_t{1} << 50)) {
    const RowTerms terms{src, w.x, w.w, int(type), dab.cx, sx0 - x0, ty, div.push, div.k,
                         double(b), 1.0 / double(b), div.k < 0};
#if defined(__x86_64__)
    if (level >= 3) {
      Lanes512(terms, d, vs, n, x0);
      return;
    }
    if (level == 2) {
      Lanes256(terms, d, vs, n, x0);
      return;
    }
#endif
    i = n & ~(kLanes - 1);
    Lanes(terms, d, vs, i, x0);
    if (i < n) {
      // The last few pixels through the lanes too, padded with opacity 0.
      TBpp64 tail[kLanes] = {};
      uint32_t tailV[kLanes] = {};
      std::copy(d + i, d + n, tail);
      std::copy(vs + i, vs + n, tailV);
      Lanes(terms, tail, tailV, kLanes, x0 + i);
      std::copy(tail, tail + (n - i), d + i);
      i = n;
    }
  }
  for (; i < n; ++i) {
    const int64_t v = vs[i];
    if (v == 0) continue;
    const int x = x0 + i;
    int64_t sx;
    if (type == LIQUIFY_EXPANSION) {
      sx = x + (int64_t{dab.cx} - x) * 12 / 10;
    } else if (type == LIQUIFY_CONTRACTION) {
      sx = x + (int64_t{x} - dab.cx) * 12 / 10;
    } else {
      sx = sx0 + i;
    }
    const uint64_t f =
        src != nullptr && uint64_t(sx - w.x) < uint64_t(w.w) ? src[sx - w.x] : 0;
    const uint64_t cur = d[i].Value();
    const int64_t ddx = int32_t(uint32_t(cur)), ddy = int32_t(uint32_t(cur >> 32));
    // t - a with the pixel's own position taken out: (S - P) 65536 + field - displacement.
    const int64_t ex = (sx - x) * 65536 + int32_t(uint32_t(f)) - ddx;
    const int64_t ey = ty + int32_t(uint32_t(f >> 32)) - ddy;
    int64_t qx, qy;
    if (div.push && v > div.k) {
      // The divisor is v itself: v e / v = e.
      qx = ex;
      qy = ey;
    } else if (b == 0) {
      continue;
    } else {
      qx = DivTrunc(v * ex, b, inv, div.k < 0);
      qy = DivTrunc(v * ey, b, inv, div.k < 0);
    }
    d[i].SetValue(uint64_t(uint32_t(int32_t(qx + ddx))) |
                  (uint64_t(uint32_t(int32_t(qy + ddy))) << 32));
  }
}

}  // namespace

bool LiquifyRowAt(int level, const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs, int n,
                  int x0, int y) {
#if defined(__x86_64__)
  static const bool has256 = HasLanes256(), has512 = HasLanes512();
  if ((level == 2 && !has256) || (level >= 3 && !has512)) return false;
#else
  if (level >= 2) return false;
#endif
  if (n > 0) RowOf(level, dab, d, vs, n, x0, y);
  return true;
}

void LiquifyRow(const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs, int n, int x0, int y) {
#if defined(__x86_64__)
  static const int level = HasLanes512() ? 3 : HasLanes256() ? 2 : 1;
#else
  constexpr int level = 1;
#endif
  RowOf(level, dab, d, vs, n, x0, y);
}

NRECT LiquifyReach(TLiquifyType type, const NRECT& box, int cx, int cy, int dirX, int dirY) {
  if (box.IsNull()) return NRECT();
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (int k = 0; k < 4; ++k) {
    const int x = (k & 1) != 0 ? box.x + box.width - 1 : box.x;
    const int y = (k & 2) != 0 ? box.y + box.height - 1 : box.y;
    int64_t sx, sy;
    if (!LiquifySample(type, x, cx, y, cy, dirX, dirY, sx, sy)) return NRECT();
    x0 = std::min(x0, sx);
    x1 = std::max(x1, sx);
    y0 = std::min(y0, sy);
    y1 = std::max(y1, sy);
  }
  // A pixel of margin; held inside the int range (the caller cuts it to the image).
  const auto hold = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
  const int l = hold(x0 - 1), t = hold(y0 - 1), r = hold(x1 + 2), b = hold(y1 + 2);
  return NRECT(l, t, r - l, b - t);
}

bool FillLiquifyDab(CCircleInfo<TBpp64>* c, CTiledImage64* field, const CCirclePos& pos,
                    const NRECT& box, const CMaskTexture8& mt) {
  if (c == nullptr || field == nullptr || box.IsNull()) return false;
  int dirX = 0, dirY = 0;
  LiquifyDirection(c->dirX, c->dirY, dirX, dirY);
  const int cx = int(std::floor(pos.x)), cy = int(std::floor(pos.y));
  // The snapshot's cells: those box touches, within the field.
  constexpr int kN = 128;
  const NRECT image(0, 0, field->Width(), field->Height());
  const int64_t c0 = int64_t{box.x} / kN * kN, r0 = int64_t{box.y} / kN * kN;
  const int64_t c1 = (int64_t{box.x} + box.width + kN - 1) / kN * kN;
  const int64_t r1 = (int64_t{box.y} + box.height + kN - 1) / kN * kN;
  const NRECT cellRect(int(c0), int(r0), int(c1 - c0), int(r1 - r0));
  const NRECT cells = NRECT::And(&cellRect, &image);
  const NRECT reach = LiquifyReach(c->liquifyType, box, cx, cy, dirX, dirY);
  const NRECT part = NRECT::And(&cells, &reach);
  thread_local std::vector<uint64_t> buffer;
  CLiquifyWindow window;
  if (!part.IsNull()) {
    const size_t w = size_t(part.width);
    buffer.resize(w * size_t(part.height));
    for (int y = part.y; y < part.y + part.height; ++y) {
      uint64_t* out = buffer.data() + size_t(y - part.y) * w;
      for (int x = part.x; x < part.x + part.width;) {
        const int col = x / kN, row = y / kN;
        const int end = std::min(part.x + part.width, (col + 1) * kN);
        if (const CImage64* t = field->Tile(col, row)) {
          std::memcpy(out + (x - part.x), t->PixelAddress(x % kN, y % kN),
                      size_t(end - x) * sizeof(uint64_t));
        } else {
          std::fill(out + (x - part.x), out + (end - part.x), field->Color(col, row).Value());
        }
        x = end;
      }
    }
    window = CLiquifyWindow{buffer.data(), part.x, part.y, part.width, part.height};
  }
  c->liquify = nullptr;
  c->liquifyWindow = &window;
  const bool drawn = FillCircleTiled(c, field, pos, mt);
  c->liquifyWindow = nullptr;
  return drawn;
}

}  // namespace kelm
