#include "kelm/fill/fill_circle_tiled_util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "kelm/base/airbrush_table.h"
#include "kelm/base/numeric.h"
#include "kelm/base/target_clones.h"
#include "kelm/fill/fill_air_weights.h"
#include "kelm/fill/fill_circle_small_shape.h"
#include "kelm/fill/fill_circle_pixel.h"
#include "kelm/fill/fill_liquify.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/blt_src8_over.h"
#include "kelm/pixel/lanes64.h"
#include "kelm/pixel/pixel_blend.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelm {

using circle_detail::R16;
using circle_detail::SqrtBelow;
using circle_detail::R8;

void CFillCircleTiledUtil::ApplyAlpha(TBpp8& c, const CCircleInfo<TBpp8>* info) {
  c.v = uint8_t(R8(uint32_t(c.v) * info->alpha));
}
void CFillCircleTiledUtil::ApplyAlpha(TBpp16& c, const CCircleInfo<TBpp16>* info) {
  c.v = uint16_t(R16(uint64_t(c.v) * info->alpha));
}
void CFillCircleTiledUtil::ApplyAlpha(TBpp32& c, const CCircleInfo<TBpp32>* info) {
  c.a = uint8_t(R8(uint32_t(c.a) * info->alpha));
}
void CFillCircleTiledUtil::ApplyAlpha(TBpp64& c, const CCircleInfo<TBpp64>* info) {
  c.a = uint16_t(R16(uint64_t(c.a) * info->alpha));
}

namespace {

template <class P>
constexpr bool kWide = std::is_same_v<P, TBpp16> || std::is_same_v<P, TBpp64>;

// Falloff weight: v * w / full scale, rounded as the family rounds.
template <class P>
inline uint32_t ApplyWeight(uint32_t v, uint64_t w) {
  if constexpr (kWide<P>) {
    return uint32_t(R16(uint64_t{v} * w));
  } else {
    return R8(uint32_t(uint64_t{v} * w));
  }
}

// The brush texture at image position (ix, iy):
//   0 "mul":  v = R8(v (255 - o) + R8(v t) o)
//   1 "sub":  s = 255 - t, R8(s o) unless o is full, x257 on 16-bit channels; v = max(v - s, 0)
//   2 "mul2": v = R8(v t), then R8(v o) unless o is full
template <class P>
inline uint32_t ApplyTexture(uint32_t v, const CFillCircleTiledParam& prm, int ix, int iy) {
  const uint32_t t = prm.texture->PixelGetLoop(ix + prm.textureOfsX, iy + prm.textureOfsY).v;
  const uint32_t o = uint32_t(prm.textureEffect);
  switch (prm.textureOp) {
    case 0:
      return R8(v * (255 - o) + R8(v * t) * o);
    case 1: {
      uint32_t s = 255 - t;
      if (o != 255) s = R8(s * o);
      if constexpr (kWide<P>) s *= 257;
      return v > s ? v - s : 0;
    }
    case 2:
      v = R8(v * t);
      if (o != 255) v = R8(v * o);
      return v;
    default:
      return v;
  }
}

// Per-call state of the 64-bit writes (source and liquify need the pixel's image position).
struct Write64 {
  const CCircleInfo<TBpp64>* info;
  int mode;  // 0 paint, 1 source, 2 liquify
  int cx, cy, radius, dirX, dirY;
  int srcDX, srcDY, srcW, srcH;
  const CBlendTable* gamma;
};

// The mixing and source writes over a row: m pixels at p with their opacities vs and live
// flags, the colour per pixel (src) or one for all. Eight pixels a block, lane for lane the
// scalar rules (PixelSetMix64, PixelSetSource64): every alpha term stays below 2^32 (the new
// alpha's sum at most 65535^2 + 65535), so 32-bit lanes hold them, and the quotients are those
// of CMixTerms64::Blend in double lanes, exact whichever way the compiler rounds the last
// multiply-add (fused or not, the estimate stays within the bounds given there).
struct MixRowRule {
  bool source;     // the source write, else the mixing write
  bool keepAlpha;  // the source write's keepAlpha, or the mixing write's lockAlpha
};

using MixU32x8 = lanes64::U32x8;
using MixI32x8 = lanes64::I32x8;
using MixU64x8 = lanes64::U64x8;
using MixF64x8 = lanes64::F64x8;
typedef uint8_t MixU8x8 __attribute__((vector_size(8)));

void MixRow64Lanes(TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                   const uint8_t* live, int m, MixRowRule rule) {
  int j = 0;
  const MixU64x8 one = MixU64x8{} + colour.Value();
  for (; j + 8 <= m; j += 8) {
    MixU64x8 dp, cp = one;
    std::memcpy(&dp, static_cast<const void*>(p + j), sizeof dp);
    if (src != nullptr) std::memcpy(&cp, static_cast<const void*>(src + j), sizeof cp);
    MixU32x8 v;
    std::memcpy(&v, vs + j, sizeof v);
    MixU8x8 on8;
    std::memcpy(&on8, live + j, sizeof on8);
    const MixU32x8 on = __builtin_convertvector(on8, MixU32x8);
    using lanes64::Channel;
    const MixU32x8 pb = Channel(dp, 0), pg = Channel(dp, 1), pr = Channel(dp, 2), pa = Channel(dp, 3);
    const MixU32x8 cb = Channel(cp, 0), cg = Channel(cp, 1), cr = Channel(cp, 2), ca = Channel(cp, 3);
    const MixU32x8 x = ca * v;
    const MixU32x8 a = lanes64::R16(x);
    const MixU32x8 u = x + 1 + 65535 * pa - a * pa;
    const MixU32x8 na = ((u >> 16) + u) >> 16;
    const MixU32x8 f = lanes64::R16((65535 - a) * pa);
    const MixU32x8 newA = lanes64::R16(x + pa * (65535 - v));
    // Lanes: left alone, taking the colour (a transparent pixel under the mixing write), or
    // blended.
    const MixU32x8 clear = rule.source ? MixU32x8{} : MixU32x8(pa == 0);
    const MixU32x8 keep = MixU32x8(on == 0) | (~clear & MixU32x8(na == 0));
    const MixF64x8 inv = 1.0 / lanes64::F64(na | (MixU32x8(na == 0) & 1));
    const MixF64x8 af = lanes64::F64(a), ff = lanes64::F64(f);
    auto blend = [&](MixU32x8 c, MixU32x8 d) {
      const MixF64x8 q = (lanes64::F64(c) * af + lanes64::F64(d) * ff) * inv + 0x1p-20;
      const MixU32x8 b = MixU32x8(__builtin_convertvector(q, MixI32x8)) & 0xFFFF;
      const MixU32x8 t = MixU32x8(c == d) ? d : b;
      return keep ? d : (clear ? c : t);
    };
    const MixU32x8 ob = blend(cb, pb), og = blend(cg, pg), orr = blend(cr, pr);
    const MixU32x8 oa = rule.keepAlpha ? pa : (keep ? pa : (clear ? a : newA));
    const MixU64x8 out = __builtin_convertvector(ob, MixU64x8) |
                         (__builtin_convertvector(og, MixU64x8) << 16) |
                         (__builtin_convertvector(orr, MixU64x8) << 32) |
                         (__builtin_convertvector(oa, MixU64x8) << 48);
    std::memcpy(static_cast<void*>(p + j), &out, sizeof out);
  }
  for (; j < m; ++j) {
    if (!live[j]) continue;
    const TBpp64 c = src != nullptr ? src[j] : colour;
    if (rule.source) {
      PixelSetSource64(p + j, c, vs[j], rule.keepAlpha);
    } else {
      const uint16_t oldA = p[j].a;
      PixelSetMix64(p + j, c, vs[j]);
      if (rule.keepAlpha) p[j].a = oldA;
    }
  }
}

#if defined(__x86_64__)
#define KELM_MIXROW_256 __attribute__((target("avx2")))

// MixRow64Lanes in AVX2, eight pixels a step, without the generic lanes' spills and channel
// shuffles where the processor has no AVX-512: the same integer terms in 32-bit lanes and the
// same quotient estimate (the exact numerator times 1 / na, plus 2^-20, truncated), so every
// pixel gets the scalar rule's bits. The channels of eight pixels are taken apart with one
// shuffle each, in the lane order 0 1 4 5 2 3 6 7, which the opacities and live flags are put in
// too and the two unpacks at the end undo. The last 1 to 7 pixels (kTail, k of them) go through
// the same block under lane masks, the lanes past the row not live (left as they are, and not
// stored).
// The rule is a template argument (kSource, kKeep: MixRowRule's source and keepAlpha), so that
// each rule's block drops the blends the other rules need; so is whether the colour is per
// pixel (kPerPixel, src not null), which a test inside the loop had cost spills of the channels.
template <bool kTail, bool kSource, bool kKeep, bool kPerPixel>
KELM_MIXROW_256 __attribute__((always_inline)) inline void MixBlock256(
    TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs, const uint8_t* live,
    int k = 8) {
  const __m256i lo16 = _mm256_set1_epi32(0xFFFF), one = _mm256_set1_epi32(1);
  const __m256i full = _mm256_set1_epi32(65535), zero = _mm256_setzero_si256();
  __m256i m0 = zero, m1 = zero, m32 = zero;
  if constexpr (kTail) {
    const __m256i n = _mm256_set1_epi64x(k);
    m0 = _mm256_cmpgt_epi64(n, _mm256_setr_epi64x(0, 1, 2, 3));
    m1 = _mm256_cmpgt_epi64(n, _mm256_setr_epi64x(4, 5, 6, 7));
    m32 = _mm256_cmpgt_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  const auto load = [&](const TBpp64* q, __m256i& x0, __m256i& x1) KELM_MIXROW_256 {
    if constexpr (kTail) {
      x0 = _mm256_maskload_epi64(reinterpret_cast<const long long*>(q), m0);
      x1 = _mm256_maskload_epi64(reinterpret_cast<const long long*>(q + 4), m1);
    } else {
      x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 4));
    }
  };
  __m256i a0, a1;
  load(p, a0, a1);
  const auto split = [&](__m256i x0, __m256i x1, __m256i& b, __m256i& g, __m256i& r,
                         __m256i& a) KELM_MIXROW_256 {
    const __m256 l0 = _mm256_castsi256_ps(_mm256_and_si256(x0, lo16));
    const __m256 l1 = _mm256_castsi256_ps(_mm256_and_si256(x1, lo16));
    const __m256 h0 = _mm256_castsi256_ps(_mm256_srli_epi32(x0, 16));
    const __m256 h1 = _mm256_castsi256_ps(_mm256_srli_epi32(x1, 16));
    b = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, 0x88));
    r = _mm256_castps_si256(_mm256_shuffle_ps(l0, l1, 0xDD));
    g = _mm256_castps_si256(_mm256_shuffle_ps(h0, h1, 0x88));
    a = _mm256_castps_si256(_mm256_shuffle_ps(h0, h1, 0xDD));
  };
  __m256i pb, pg, pr, pa, cb, cg, cr, ca;
  split(a0, a1, pb, pg, pr, pa);
  if constexpr (kPerPixel) {
    __m256i s0, s1;
    load(src, s0, s1);
    split(s0, s1, cb, cg, cr, ca);
  } else {
    cb = _mm256_set1_epi32(colour.b);
    cg = _mm256_set1_epi32(colour.g);
    cr = _mm256_set1_epi32(colour.r);
    ca = _mm256_set1_epi32(colour.a);
  }
  __m256i v, on;
  if constexpr (kTail) {
    // The k flags in two overlapping loads, no byte past the row read (a flag's lane is live
    // when it is not 0, as in a whole block).
    uint64_t flags;
    if (k >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, live, 4);
      std::memcpy(&hi, live + k - 4, 4);
      flags = lo | uint64_t{hi} << (8 * (k - 4));
    } else {
      flags = live[0];
      if (k >= 2) {
        uint16_t hi;
        std::memcpy(&hi, live + k - 2, 2);
        flags |= uint64_t{hi} << (8 * (k - 2));
      }
    }
    v = _mm256_maskload_epi32(reinterpret_cast<const int*>(vs), m32);
    on = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(flags)));
  } else {
    v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs));
    on = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(live)));
  }
  v = _mm256_permute4x64_epi64(v, 0xD8);
  on = _mm256_permute4x64_epi64(on, 0xD8);
  const auto r16 = [&](__m256i t) KELM_MIXROW_256 {
    t = _mm256_add_epi32(t, one);
    return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 16)), 16);
  };
  const __m256i x = _mm256_mullo_epi32(ca, v);
  const __m256i a = r16(x);
  const __m256i u = _mm256_sub_epi32(
      _mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_mullo_epi32(full, pa)),
      _mm256_mullo_epi32(a, pa));
  const __m256i na = _mm256_srli_epi32(_mm256_add_epi32(_mm256_srli_epi32(u, 16), u), 16);
  const __m256i f = r16(_mm256_mullo_epi32(_mm256_sub_epi32(full, a), pa));
  const __m256i newA = r16(_mm256_add_epi32(x, _mm256_mullo_epi32(pa, _mm256_sub_epi32(full, v))));
  const __m256i naZero = _mm256_cmpeq_epi32(na, zero);
  const __m256i clear = kSource ? zero : _mm256_cmpeq_epi32(pa, zero);
  const __m256i keep =
      _mm256_or_si256(_mm256_cmpeq_epi32(on, zero), _mm256_andnot_si256(clear, naZero));
  const __m256i den = _mm256_or_si256(na, _mm256_and_si256(naZero, one));
  // The numerator c a + d f in 32-bit lanes is at most 65535 na (a + f <= na, the sum of two
  // floors being at most the floor of the sum) where it is used, so the double quotient of the
  // scalar rule is its exact floor, and so is QuotientWide's, from one float reciprocal for the
  // three channels instead of two double divisions.
  const blt32::simd::u32x8 den8 = (blt32::simd::u32x8)den;
  const blt32::simd::f32x8 rt =
      (1.0f / __builtin_convertvector((blt32::simd::i32x8)den8, blt32::simd::f32x8)) *
      (1.0f + 0x1p-21f);
  const auto blend = [&](__m256i c, __m256i d) KELM_MIXROW_256 {
    const __m256i num = _mm256_add_epi32(_mm256_mullo_epi32(c, a), _mm256_mullo_epi32(d, f));
    const __m256i b = _mm256_and_si256(
        (__m256i)blt32::simd::QuotientWide((blt32::simd::u32x8)num, den8, rt), lo16);
    const __m256i t = _mm256_blendv_epi8(b, d, _mm256_cmpeq_epi32(c, d));
    if constexpr (kSource) return _mm256_blendv_epi8(t, d, keep);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(t, c, clear), d, keep);
  };
  const __m256i ob = blend(cb, pb), og = blend(cg, pg), orr = blend(cr, pr);
  __m256i oa = pa;
  if constexpr (!kKeep) {
    oa = kSource ? _mm256_blendv_epi8(newA, pa, keep)
                 : _mm256_blendv_epi8(_mm256_blendv_epi8(newA, a, clear), pa, keep);
  }
  const __m256i bg = _mm256_or_si256(ob, _mm256_slli_epi32(og, 16));
  const __m256i ra = _mm256_or_si256(orr, _mm256_slli_epi32(oa, 16));
  if constexpr (kTail) {
    _mm256_maskstore_epi64(reinterpret_cast<long long*>(p), m0, _mm256_unpacklo_epi32(bg, ra));
    _mm256_maskstore_epi64(reinterpret_cast<long long*>(p + 4), m1, _mm256_unpackhi_epi32(bg, ra));
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi32(bg, ra));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4), _mm256_unpackhi_epi32(bg, ra));
  }
}

template <bool kSource, bool kKeep, bool kPerPixel>
KELM_MIXROW_256 void MixRow64Avx2Each(TBpp64* p, const TBpp64* src, TBpp64 colour,
                                      const uint32_t* vs, const uint8_t* live, int m) {
  int j = 0;
  for (; j + 8 <= m; j += 8) {
    MixBlock256<false, kSource, kKeep, kPerPixel>(p + j, kPerPixel ? src + j : nullptr, colour,
                                                  vs + j, live + j);
  }
  if (j < m) {
    MixBlock256<true, kSource, kKeep, kPerPixel>(p + j, kPerPixel ? src + j : nullptr, colour,
                                                 vs + j, live + j, m - j);
  }
}

template <bool kSource, bool kKeep>
KELM_MIXROW_256 void MixRow64Avx2Of(TBpp64* p, const TBpp64* src, TBpp64 colour,
                                    const uint32_t* vs, const uint8_t* live, int m) {
  if (src != nullptr) {
    MixRow64Avx2Each<kSource, kKeep, true>(p, src, colour, vs, live, m);
  } else {
    MixRow64Avx2Each<kSource, kKeep, false>(p, src, colour, vs, live, m);
  }
}

KELM_MIXROW_256 void MixRow64Avx2(TBpp64* p, const TBpp64* src, TBpp64 colour,
                                  const uint32_t* vs, const uint8_t* live, int m,
                                  MixRowRule rule) {
  if (rule.source) {
    if (rule.keepAlpha) {
      MixRow64Avx2Of<true, true>(p, src, colour, vs, live, m);
    } else {
      MixRow64Avx2Of<true, false>(p, src, colour, vs, live, m);
    }
  } else if (rule.keepAlpha) {
    MixRow64Avx2Of<false, true>(p, src, colour, vs, live, m);
  } else {
    MixRow64Avx2Of<false, false>(p, src, colour, vs, live, m);
  }
}

bool HasMixRow256() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#endif

// The row write with the lanes of level: 1 the generic lanes, 2 AVX2.
void MixRow64Of(int level, TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                const uint8_t* live, int m, MixRowRule rule) {
#if defined(__x86_64__)
  if (level == 2) {
    MixRow64Avx2(p, src, colour, vs, live, m, rule);
    return;
  }
#endif
  (void)level;
  MixRow64Lanes(p, src, colour, vs, live, m, rule);
}

// AVX2 where the processor has it, AVX-512 machines too: the generic lanes' AVX-512 clone took
// 1.3 to 1.8 times as long as the AVX2 form on rows of 7 to 67 pixels where a 512-bit operation
// runs as two halves, so the lanes are kept for the baseline only.
int MixRowLevel() {
#if defined(__x86_64__)
  static const int level = HasMixRow256() ? 2 : 1;
  return level;
#else
  return 1;
#endif
}

inline void MixRow64(TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                     const uint8_t* live, int m, MixRowRule rule) {
  MixRow64Of(MixRowLevel(), p, src, colour, vs, live, m, rule);
}

// MixRow64 for one rule and kind of colour (per pixel or not), picked once: a small dab's row
// pieces each took the level's, the rule's and the colour's dispatch on the way in.
using TMixRowFn = void (*)(TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                           const uint8_t* live, int m, MixRowRule rule);
#if defined(__x86_64__)
template <bool kSource, bool kKeep, bool kPerPixel>
KELM_MIXROW_256 void MixRow64Avx2Rule(TBpp64* p, const TBpp64* src, TBpp64 colour,
                                      const uint32_t* vs, const uint8_t* live, int m, MixRowRule) {
  MixRow64Avx2Each<kSource, kKeep, kPerPixel>(p, src, colour, vs, live, m);
}
#endif
TMixRowFn MixRowKernel(MixRowRule rule, bool perPixel) {
#if defined(__x86_64__)
  if (MixRowLevel() == 2) {
    static constexpr TMixRowFn kForms[2][2][2] = {
        {{MixRow64Avx2Rule<false, false, false>, MixRow64Avx2Rule<false, false, true>},
         {MixRow64Avx2Rule<false, true, false>, MixRow64Avx2Rule<false, true, true>}},
        {{MixRow64Avx2Rule<true, false, false>, MixRow64Avx2Rule<true, false, true>},
         {MixRow64Avx2Rule<true, true, false>, MixRow64Avx2Rule<true, true, true>}}};
    return kForms[rule.source][rule.keepAlpha][perPixel];
  }
#endif
  (void)perPixel;
  return [](TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs, const uint8_t* live,
            int m, MixRowRule r) { MixRow64Lanes(p, src, colour, vs, live, m, r); };
}

inline void BlendGamma64(TBpp64* p, const TBpp64& c, uint64_t v, const CBlendTable* g) {
  const CMixTerms64 t(*p, c.a, v);
  if (t.na == 0) return;
  const uint64_t* to = g->toLinear16;
  const uint64_t* from = g->fromLinear16;
  if (p->b != c.b) p->b = uint16_t(from[(to[c.b] * t.a + to[p->b] * t.f) / t.na]);
  if (p->g != c.g) p->g = uint16_t(from[(to[c.g] * t.a + to[p->g] * t.f) / t.na]);
  if (p->r != c.r) p->r = uint16_t(from[(to[c.r] * t.a + to[p->r] * t.f) / t.na]);
  p->a = uint16_t(t.na);
}

// The source pixel for image position (ix, iy), clamped to the source.
inline TBpp64 SourceAt(const Write64& w, int ix, int iy) {
  int sx = ix + w.srcDX, sy = iy + w.srcDY;
  sx = sx < 0 ? 0 : (sx >= w.srcW ? w.srcW - 1 : sx);
  sy = sy < 0 ? 0 : (sy >= w.srcH ? w.srcH - 1 : sy);
  return w.info->source->PixelGet(sx, sy);
}

// The source pixels of image positions [ix, ix + n) on row iy, as SourceAt gives them: within
// the source, each cell's piece of the row at once. A row lying in one tile of the source, away
// from the n pixels at dst that it is blended into, is read where it is (no copy); otherwise it
// is gathered into out. The pieces are copied through the library's copy: inlined, a short
// variable copy became a slow string move.
inline const TBpp64* SourceRow(const Write64& w, int ix, int n, int iy, TBpp64* out,
                               const TBpp64* dst) {
  int sy = iy + w.srcDY;
  sy = sy < 0 ? 0 : (sy >= w.srcH ? w.srcH - 1 : sy);
  const CTiledImage64& source = *w.info->source;
  constexpr int kCell = CTiledImage64::kTileSize;
  if (const int sx = ix + w.srcDX; n > 0 && sx >= 0 && sx + n <= w.srcW && sx % kCell + n <= kCell) {
    TBpp64 flat;
    const TBpp64* p = source.PixelAddressTC(sx, sy, &flat);
    const uintptr_t a = reinterpret_cast<uintptr_t>(p), d = reinterpret_cast<uintptr_t>(dst);
    const uintptr_t bytes = sizeof(TBpp64) * uintptr_t(n);
    if (p != nullptr && (a + bytes <= d || d + bytes <= a)) return p;
  }
  for (int i = 0; i < n;) {
    const int sx = ix + i + w.srcDX;
    if (sx < 0 || sx >= w.srcW) {
      out[i] = SourceAt(w, ix + i, iy);
      ++i;
      continue;
    }
    const int k = std::min({n - i, kCell - sx % kCell, w.srcW - sx});
    TBpp64 flat;
    const TBpp64* p = source.PixelAddressTC(sx, sy, &flat);
    if (p != nullptr) {
      NMemCpy(out + i, p, sizeof(TBpp64) * size_t(k));
    } else {
      std::fill_n(out + i, k, flat);
    }
    i += k;
  }
  return out;
}

// Whether 64-bit pixels are written by the mixing or source rule, a row at a time (MixRow64).
template <class P>
bool MixRule(const CCircleInfo<P>* info, const Write64& w) {
  if constexpr (std::is_same_v<P, TBpp64>) {
    return w.mode == 1 || (w.mode == 0 && info->mix);
  } else {
    (void)info;
    (void)w;
    return false;
  }
}

// The pixel rule of each depth.
inline void WritePixel(const CCircleInfo<TBpp8>* info, TBpp8* p, uint32_t v, int, int, const void*) {
  const uint32_t c = info->color.v;
  if (info->above) {
    const uint32_t u = v == 255 ? c : R8(c * v);
    if (u > p->v) p->v = uint8_t(u);
  } else if (v == 255) {
    p->v = uint8_t(c);
  } else {
    p->v = uint8_t(R8(c * v + p->v * (255 - v)));
  }
}
inline void WritePixel(const CCircleInfo<TBpp16>* info, TBpp16* p, uint32_t v, int, int, const void*) {
  const uint64_t c = info->color.v;
  if (info->above) {
    const uint64_t u = v == 65535 ? c : R16(c * v);
    if (u > p->v) p->v = uint16_t(u);
  } else if (v == 65535) {
    p->v = uint16_t(c);
  } else {
    const uint64_t t = uint64_t{v} * c + 1 + (65535 - uint64_t{v}) * p->v;
    p->v = uint16_t(((t >> 16) + t) >> 16);
  }
}
inline void WritePixel(const CCircleInfo<TBpp32>* info, TBpp32* p, uint32_t v, int, int, const void*) {
  PixelSetFastDA_Inline(p, info->color, int(v));
}
inline void WritePixel(const CCircleInfo<TBpp64>* info, TBpp64* p, uint32_t v, int ix, int iy,
                       const void* state) {
  const Write64& w = *static_cast<const Write64*>(state);
  if (w.mode == 2) {
    if (info->liquifyWindow != nullptr) {
      PixelSetLiquify_Inline(*info->liquifyWindow, p, info->liquifyType, ix, w.cx, iy, w.cy,
                             w.radius, int(v), info->liquifyStrength, w.dirX, w.dirY);
    } else {
      PixelSetLiquify_Inline(info->liquify, p, info->liquifyType, ix, w.cx, iy, w.cy, w.radius,
                             int(v), info->liquifyStrength, w.dirX, w.dirY);
    }
    return;
  }
  if (w.mode == 1) {
    PixelSetSource64(p, SourceAt(w, ix, iy), v, info->keepAlpha);
    return;
  }
  const uint16_t oldA = p->a;
  if (info->mix) {
    PixelSetMix64(p, info->color, v);
  } else if (info->above) {
    PixelSetAbove(p, &info->color, uint16_t(v));
  } else if (info->gamma) {
    BlendGamma64(p, info->color, v, w.gamma);
  } else {
    PixelSetFastDA_Inline(p, info->color, uint64_t{v});
  }
  if (info->lockAlpha) p->a = oldA;
}

template <class P>
inline uint32_t Value(const P& p) {
  if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
    return p.v;
  } else {
    return 0;
  }
}

template <class P>
Write64 MakeWrite64(const CCircleInfo<P>* info, const CFillCircleTiledParam& prm) {
  Write64 w{};
  if constexpr (std::is_same_v<P, TBpp64>) {
    w.info = info;
    if (info->liquify != nullptr || info->liquifyWindow != nullptr) {
      w.mode = 2;
      w.cx = int(std::floor(prm.x));
      w.cy = int(std::floor(prm.y));
      w.radius = int(prm.r);
      LiquifyDirection(info->dirX, info->dirY, w.dirX, w.dirY);
    } else if (info->source != nullptr) {
      w.mode = 1;
      w.srcDX = info->sourceX - int(prm.x);
      w.srcDY = info->sourceY - int(prm.y);
      w.srcW = info->source->Width();
      w.srcH = info->source->Height();
      // An empty source has nothing to blend.
      if (w.srcW <= 0 || w.srcH <= 0) w.mode = -1;
    } else if (info->gamma) {
      w.gamma = BlendTable();
    }
  }
  return w;
}

// Whether a 64-bit dab updates a liquify field through a window, and its terms for the row
// kernel.
template <class P>
bool LiquifyRows(const CCircleInfo<P>* info, const Write64& w, CLiquifyRowDab& dab) {
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (w.mode != 2 || info->liquifyWindow == nullptr) return false;
    dab = {info->liquifyWindow, info->liquifyType, w.cx, w.cy, w.radius, info->liquifyStrength,
           w.dirX, w.dirY};
    return true;
  } else {
    (void)info;
    (void)w;
    (void)dab;
    return false;
  }
}

// Pixels [xa, xb) of a 64-bit row by the mixing or source rule: each one's opacity from
// value(x, v) (false leaves the pixel), and its source pixel, first; then the writes at once.
// The pixels of a run [ra, rb] within the row take their opacities from run[x - ra] instead, all
// live: copied at once, not asked for one by one.
template <class Value>
__attribute__((always_inline)) inline void MixRowOf(const CCircleInfo<TBpp64>* info,
                                                    const Write64& w, MixRowRule rule,
                                                    TBpp64* row, int64_t xa, int64_t xb, int y,
                                                    const CFillCircleTiledParam& prm,
                                                    const Value& value,
                                                    const uint32_t* run = nullptr,
                                                    int64_t ra = 1, int64_t rb = 0) {
  uint32_t vs[128];
  uint8_t live[128];
  // Raw storage: an array of TBpp64 would be zeroed per row (its members have initialisers);
  // every entry read is written first.
  alignas(TBpp64) unsigned char srcRaw[sizeof(TBpp64) * 128];
  TBpp64* const src = reinterpret_cast<TBpp64*>(srcRaw);
  // One call site of value: with two, it was no longer inlined.
  if (run == nullptr || ra > rb) ra = xb;
  for (int64_t x = xa; x < xb; ++x) {
    const int i = int(x - xa);
    if (x == ra) {
      std::memcpy(vs + i, run, sizeof(uint32_t) * size_t(rb - ra + 1));
      std::memset(live + i, 1, size_t(rb - ra + 1));
      x = rb;
      continue;
    }
    vs[i] = 0;
    live[i] = value(x, vs[i]);
  }
  const TBpp64* const from =
      w.mode == 1 ? SourceRow(w, prm.tileX + int(xa), int(xb - xa), prm.tileY + y, src, row + xa)
                  : nullptr;
  MixRow64(row + xa, from, info->color, vs, live, int(xb - xa), rule);
}

}  // namespace

bool MixRow64At(int level, TBpp64* p, const TBpp64* src, TBpp64 colour, const uint32_t* vs,
                const uint8_t* live, int m, bool source, bool keepAlpha) {
  if (level == 2) {
#if defined(__x86_64__)
    if (!HasMixRow256()) return false;
#else
    return false;
#endif
  } else if (level != 1) {
    return false;
  }
  MixRow64Of(level, p, src, colour, vs, live, m, MixRowRule{source, keepAlpha});
  return true;
}

template <class Tile>
void CFillCircleTiledUtil::Fill(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                                const CFillCircleTiledParam& param) {
  using P = typename Tile::Pixel;
  if constexpr (std::is_same_v<P, TBpp1>) {
    return;
  } else {
    if (param.whole != 0) {
      CBltInfo<P> blt;
      blt.color = info->color;
      blt.opacity = info->alpha;
      blt.linear = info->gamma;
      if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
        blt.type = info->above ? BLT_ABOVE : BLT_NORMAL;
      } else {
        blt.type = BLT_NORMAL_DA;
      }
      tile->Fill(&blt);
      return;
    }
    if (param.r >= 50.0) {
      FillLarge(info, tile, param);
    } else {
      FillSmall(info, tile, param);
    }
  }
}

namespace {

inline int64_t FloorDiv8Signed(int64_t a) { return a >= 0 ? a / 8 : -((-a + 7) / 8); }
inline int64_t CeilDiv8Signed(int64_t a) { return -FloorDiv8Signed(-a); }

// n / d truncated, for 0 <= n < 2^53 and d >= 1: a double estimate corrected to the exact
// quotient, which costs far less than a 64-bit division per pixel.
__attribute__((always_inline)) inline uint64_t DivExact(uint64_t n, uint64_t d, double inv) {
  uint64_t q = uint64_t(double(n) * inv);
  while (q > 0 && q * d > n) --q;
  while ((q + 1) * d <= n) ++q;
  return q;
}

// Every pixel of a tile row live, for the block kernel of the 8-bit coverage rows.
constexpr auto kLive = [] {
  std::array<uint8_t, 128> live{};
  live.fill(1);
  return live;
}();

// Runs of constant opacity: the pixel rule of the depth over n pixels. Only the plain paint
// rules (and raise-only on single channels) come here.
template <class P>
void RunWrite(const CCircleInfo<P>* info, P* p, int64_t n, uint32_t v) {
  const P c = info->color;
  if constexpr (std::is_same_v<P, TBpp8>) {
    const uint32_t cv = c.v;
    if (info->above) {
      const uint32_t u = v == 255 ? cv : R8(cv * v);
      for (int64_t i = 0; i < n; ++i) p[i].v = uint8_t(p[i].v < u ? u : p[i].v);
    } else if (v == 255) {
      std::memset(static_cast<void*>(p), cv, size_t(n));
    } else {
      for (int64_t i = 0; i < n; ++i) p[i].v = uint8_t(R8(cv * v + p[i].v * (255 - v)));
    }
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    const uint32_t cv = c.v;
    if (info->above) {
      const uint32_t u = v == 65535 ? cv : uint32_t(R16(uint64_t{cv} * v));
      for (int64_t i = 0; i < n; ++i) p[i].v = uint16_t(p[i].v < u ? u : p[i].v);
    } else if (v == 65535) {
      for (int64_t i = 0; i < n; ++i) p[i] = c;
    } else {
      // t = v c + 1 + (65535 - v) p, p = ((t >> 16) + t) >> 16; fits 32 bits.
      const uint32_t vc = v * cv + 1, w = 65535 - v;
      for (int64_t i = 0; i < n; ++i) {
        const uint32_t t = vc + w * p[i].v;
        p[i].v = uint16_t(((t >> 16) + t) >> 16);
      }
    }
  } else if constexpr (std::is_same_v<P, TBpp32>) {
    if (v == 255 && c.a == 255) {
      for (int64_t i = 0; i < n; ++i) p[i] = c;
    } else {
      for (int64_t i = 0; i < n; ++i) PixelSetFastDA_Inline(p + i, c, int(v));
    }
  } else {
    if (v == 65535 && c.a == 65535) {
      for (int64_t i = 0; i < n; ++i) p[i] = c;
    } else if (c.a == 65535 && n >= 8) {
      // An opaque colour (the usual brush) is the dab operation of the 8-bit coverage rows at a
      // constant coverage (see AirRun), eight pixels at a time.
      uint32_t vs[128];
      std::fill_n(vs, n < 128 ? n : 128, v);
      while (n > 0) {
        const int m = int(n < 128 ? n : 128);
        const int done = blt8_detail::Over64Block(p, kLive.data(), vs, m, c);
        for (int i = done; i < m; ++i) PixelSetFastDA_Inline(p + i, c, uint64_t{v});
        p += m;
        n -= m;
      }
    } else {
      for (int64_t i = 0; i < n; ++i) PixelSetFastDA_Inline(p + i, c, uint64_t{v});
    }
  }
}

// One pixel of the plain rules, for the soft runs whose opacity changes from pixel to pixel.
template <class P>
__attribute__((always_inline)) inline void WritePlain1(const CCircleInfo<P>* info, P* p,
                                                       uint32_t v) {
  const P c = info->color;
  if constexpr (std::is_same_v<P, TBpp8>) {
    if (info->above) {
      const uint32_t u = v == 255 ? c.v : R8(c.v * v);
      if (u > p->v) p->v = uint8_t(u);
    } else {
      p->v = v == 255 ? c.v : uint8_t(R8(c.v * v + p->v * (255 - v)));
    }
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    if (info->above) {
      const uint32_t u = v == 65535 ? c.v : uint32_t(R16(uint64_t{c.v} * v));
      if (u > p->v) p->v = uint16_t(u);
    } else if (v == 65535) {
      *p = c;
    } else {
      const uint32_t t = v * c.v + 1 + (65535 - v) * p->v;
      p->v = uint16_t(((t >> 16) + t) >> 16);
    }
  } else if constexpr (std::is_same_v<P, TBpp32>) {
    PixelSetFastDA_Inline(p, c, int(v));
  } else {
    PixelSetFastDA_Inline(p, c, uint64_t{v});
  }
}

// A soft run of the plain 8/16-bit rules (kAbove: raise only) in blocks of up to 128 pixels (a
// tile row): the opacities first, then the writes, a loop without loads from the table. v at
// full scale needs no special case: R8(255 c) = c and the 16-bit rounding gives c back at
// v = 65535.
template <class P, bool kAbove>
__attribute__((always_inline)) inline void AirRunSingle(uint32_t c, P* p, const uint32_t* vs,
                                                        int m) {
  for (int i = 0; i < m; ++i) {
    const uint32_t v = vs[i];
    if constexpr (std::is_same_v<P, TBpp8>) {
      if constexpr (kAbove) {
        const uint32_t u = R8(c * v);
        p[i].v = uint8_t(u > p[i].v ? u : p[i].v);
      } else {
        p[i].v = uint8_t(R8(c * v + p[i].v * (255 - v)));
      }
    } else {
      if constexpr (kAbove) {
        const uint32_t u = uint32_t(R16(uint64_t{c} * v));
        p[i].v = uint16_t(u > p[i].v ? u : p[i].v);
      } else {
        const uint32_t t = v * c + 1 + (65535 - v) * p[i].v;
        p[i].v = uint16_t(((t >> 16) + t) >> 16);
      }
    }
  }
}

// A soft run of the plain rules: the falloff weight of each pixel applied to `base` (or taken as
// the opacity itself when `weightIsV`, valid at full base), written by the depth's rule. The
// weights of up to a tile row come first (AirWeights), then the writes.
template <class P>
void AirRun(const CCircleInfo<P>* info, P* p, int64_t n, uint32_t base, bool weightIsV,
            const uint64_t* table, const CAirWords* words, CAirIndex idx) {
  const TAirWeight kind = weightIsV ? TAirWeight::kEntry
                          : kWide<P> ? TAirWeight::kScale16
                                     : TAirWeight::kScale8;
  // With an opaque 64-bit colour the pixel rule is the dab operation of the 8-bit coverage rows
  // (every pixel live, coverage v: a transparent pixel takes the colour at alpha v, as
  // div65535(65535 v) = v), which runs eight pixels at a time.
  bool block64 = false;
  if constexpr (std::is_same_v<P, TBpp64>) block64 = info->color.a == 65535;
  uint32_t vs[128];
  while (n > 0) {
    const int m = int(n < 128 ? n : 128);
    AirWeights(vs, m, table, idx, base, kind, words);
    if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
      if (info->above) {
        AirRunSingle<P, true>(info->color.v, p, vs, m);
      } else {
        AirRunSingle<P, false>(info->color.v, p, vs, m);
      }
    } else {
      int done = 0;
      if constexpr (std::is_same_v<P, TBpp64>) {
        if (block64) done = blt8_detail::Over64Block(p, kLive.data(), vs, m, info->color);
      }
      for (int i = done; i < m; ++i) WritePlain1(info, p + i, vs[i]);
    }
    idx = idx.Advanced(m);
    p += m;
    n -= m;
  }
}

// Whether a run of constant opacity may be written with RunWrite.
template <class P>
bool PlainRule(const CCircleInfo<P>* info, const Write64& w) {
  if constexpr (std::is_same_v<P, TBpp64>) {
    return w.mode == 0 && !info->mix && !info->above && !info->gamma && !info->lockAlpha;
  } else {
    (void)info;
    (void)w;
    return true;
  }
}

// Radii up to which the small kernel's fast form runs (Fill sends it those below 50).
constexpr double kSmallShapeLimit = 64.0;

// Largest sub-sample count per pixel whose coverages are tabled (the default grid has 25).
constexpr int kCovTable = 64;

// covOf[i] = R8((i 255 / count) alpha) for i in [0, count]: the edge coverage of i sub-samples
// inside, looked up instead of divided per rim pixel. The table of the last grid and opacity on
// this thread is kept, as a stroke's dabs share them and the tiles of a dab always do.
inline const uint32_t* CoverageTable(int count, uint32_t alpha) {
  struct Cache {
    int count = -1;
    uint32_t alpha = 0;
    uint32_t covOf[kCovTable + 1];
  };
  thread_local Cache cache;
  if (cache.count != count || cache.alpha != alpha) {
    for (int i = 0; i <= count; ++i) {
      cache.covOf[i] = R8((uint32_t(i) * 255u / uint32_t(count)) * alpha);
    }
    cache.count = count;
    cache.alpha = alpha;
  }
  return cache.covOf;
}

// The sampled rows (or columns) of a grid of n at steps of `step`: the brushes' grids mostly
// sample every one, and a division per count was a fair part of a tiny dab's set-up.
inline int SampledOf(int n, int step) { return step == 1 ? n : (n + step - 1) / step; }

// What the small kernel derives once per call.
template <class P>
struct SmallSetup {
  double r, lx, ly;
  float rf;
  int N, stepX, stepY;
  bool small;
  int64_t fxN, fyN, fx8, fy8, r4;
  uint64_t rr8, rrN;
  int E;
  uint64_t innerSq;
  uint32_t alpha, aboveLimit;
  bool useTable;
  double tableInv;
  // The edge coverage R8((inside 255 / count) alpha) of every sub-sample count, when the fast
  // form asks for it and the grid is small: a lookup instead of a division per rim pixel.
  const uint32_t* covOf = nullptr;
  // Larger grids divide by the count through its reciprocal (DivExact), in the fast form.
  double countInv = 0.0;
  int64_t r8 = 0, rN = 0;
  bool plainWrite = false;

  // The integer geometry, worked out as the shared shapes work it out.
  CSmallDabShape::Key key;

  // Inline: out of line it cost the soft dabs' rows walk a call and its spills.
  __attribute__((always_inline)) SmallSetup(const CCircleInfo<P>* info,
                                            const CFillCircleTiledParam& prm, bool covTable) {
    constexpr uint32_t kMax = CircleFull<P>();
    r = prm.r;
    rf = float(r);
    lx = prm.x - prm.tileX;
    ly = prm.y - prm.tileY;
    N = circle_detail::SampleGrid(info->sample);
    stepX = circle_detail::AtLeast1(info->sampleStepX);
    stepY = circle_detail::AtLeast1(info->sampleStepY);
    small = r <= 3.0;
    key = CSmallDabShape::Key::Of(lx, ly, r, N);
    fxN = key.fxN;
    fyN = key.fyN;
    fx8 = key.fx8;
    fy8 = key.fy8;
    r8 = key.r8;
    rr8 = key.rr8;
    rN = key.rN;
    rrN = key.rrN;
    r4 = int64_t(4.0 * r);
    E = info->aa ? info->softEdge : 0;
    if (E >= 1 && E > int(r) + 1) E = int(r) + 1;
    const int64_t innerR = r8 - 8 - 8 * int64_t{info->softEdge};
    innerSq = innerR >= 1 ? uint64_t(innerR * innerR) : 0;
    alpha = info->alpha;
    aboveLimit = uint32_t(uint64_t{alpha} * Value(info->color) / kMax);
    useTable = info->air && !small && prm.airTable != nullptr;
    tableInv = rr8 > 0 ? 1.0 / double(rr8) : 0.0;
    const int count = SampledOf(N, stepY) * SampledOf(N, stepX);
    if (covTable && count <= kCovTable) covOf = CoverageTable(count, alpha);
    if (covTable) countInv = 1.0 / double(count);
  }
};

// Sub-sample counts of one pixel: the plain double loop over the grid.
struct LoopSampler {
  int N, stepX, stepY;
  int64_t fxN, fyN;
  uint64_t rrN;
  int64_t byN = 0;
  template <class S>
  explicit LoopSampler(const S& s)
      : N(s.N), stepX(s.stepX), stepY(s.stepY), fxN(s.fxN), fyN(s.fyN), rrN(s.rrN) {
    perPixel = SampledOf(N, stepY) * SampledOf(N, stepX);
  }
  int perPixel = 0;
  void Row(int y) { byN = int64_t{N} * y - fyN; }
  void Count(int x, int& inside, int& count) const {
    circle_detail::CountSubSamples(int64_t{N} * x - fxN, byN, N, stepX, stepY, rrN, inside, count);
  }
};

typedef int32_t I32x8 __attribute__((vector_size(32)));

// Sub-sample hits of the pixels whose left grid column is bx0 + N j, j in [0, n), eight pixels
// a lane each: per sample row i the sampled columns (multiples of stepX) among 0..N-1 within
// [-k - bx, k - bx]. With lo and hi clamped to [0, N] and [-1, N - 1] they number
// floor(hi / stepX) - floor((lo - 1) / stepX) when positive, and floor(v / stepX) is
// (v M) >> 16 with M = ceil(65536 / stepX) for every v in [-1, 255] and step up to 256 (the
// error v (M - 65536 / stepX) / 65536 stays below the distance to the next multiple), so no
// lane divides.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void CountRow(int32_t* counts, int n, const int32_t* k, int rows, int stepY, int N, int32_t M,
              int32_t bx0) {
  const I32x8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int j = 0; j < n; j += 8) {
    const I32x8 bx = bx0 + N * (j + lane);
    I32x8 hits = {};
    for (int i = 0; i < rows; ++i) {
      const int32_t ki = k[i * stepY];
      I32x8 lo = -ki - bx;
      lo = lo < 0 ? 0 : lo;
      lo = lo > N ? N : lo;
      I32x8 hi = ki - bx;
      hi = hi > N - 1 ? N - 1 : hi;
      hi = hi < -1 ? -1 : hi;
      const I32x8 c = ((hi * M) >> 16) - (((lo - 1) * M) >> 16);
      hits += c < 0 ? 0 : c;
    }
    const int m = n - j < 8 ? n - j : 8;
    for (int l = 0; l < m; ++l) counts[j + l] = hits[l];
  }
}

// The sub-sample counts of a dab of radius 3 or less, whose every pixel is counted. They depend
// on the grid, the radius on it and where the centre falls within its grid cell (fxN mod N,
// fyN mod N) alone, so a stroke's dabs of one size share at most N^2 blocks: a pixel's count is
// then a lookup instead of a pass over its sample rows. Pixel (qx + dx, qy + dy), with
// qx = floor(fxN / N), has its grid columns at N dx - (fxN mod N) + [0, N): with rN <= 3 N
// nothing is inside beyond |dx| or |dy| of 4, within the block's reach.
struct SmallCounts {
  static constexpr int kReach = 5;
  static constexpr int kSide = 2 * kReach + 1;
  static constexpr int kSlots = 256;
  int N = 0, stepX = 0, stepY = 0, mx = -1, my = -1;
  int64_t rN = -1;
  uint8_t c[kSide][kSide];

  bool Is(int n, int sx, int sy, int64_t r, int x, int y) const {
    return N == n && stepX == sx && stepY == sy && rN == r && mx == x && my == y;
  }
  // Sample row sy holds the columns within [-k, k] (k the largest with k^2 < rrN - sy^2); of
  // those, pixel column dx has the multiples of stepX among N dx - mx + [0, N).
  void Build(int n, int sx, int sy, int64_t r, uint64_t rr, int x, int y) {
    N = n;
    stepX = sx;
    stepY = sy;
    rN = r;
    mx = x;
    my = y;
    std::memset(c, 0, sizeof(c));
    for (int dy = -kReach; dy <= kReach; ++dy) {
      for (int a = 0; a < N; a += stepY) {
        const int64_t v = int64_t{N} * dy - my + a;
        const int64_t k = circle_detail::SqrtBelow(int64_t(rr) - v * v);
        if (k < 0) continue;
        for (int dx = -kReach; dx <= kReach; ++dx) {
          const int64_t bx = int64_t{N} * dx - mx;
          const int64_t lo = std::max<int64_t>(0, -k - bx), hi = std::min<int64_t>(N - 1, k - bx);
          if (hi >= lo) c[dy + kReach][dx + kReach] += uint8_t(hi / stepX - (lo + stepX - 1) / stepX + 1);
        }
      }
    }
  }
  // The block of this thread for the dab whose integer geometry is `key`, and the pixel (qx, qy)
  // its middle stands for.
  static const SmallCounts* For(const CSmallDabShape::Key& key, int stepX, int stepY,
                                int64_t& qx, int64_t& qy) {
    const int N = key.N;
    qx = key.fxN >= 0 ? key.fxN / N : -((-key.fxN + N - 1) / N);
    qy = key.fyN >= 0 ? key.fyN / N : -((-key.fyN + N - 1) / N);
    const int mx = int(key.fxN - qx * N), my = int(key.fyN - qy * N);
    thread_local SmallCounts blocks[kSlots];
    SmallCounts& b = blocks[(my * N + mx) % kSlots];
    if (!b.Is(N, stepX, stepY, key.rN, mx, my)) b.Build(N, stepX, stepY, key.rN, key.rrN, mx, my);
    return &b;
  }
};

// The same counts from one interval per sample row: (bxN + b)^2 + sy^2 < rrN exactly when
// |bxN + b| <= k with k the largest integer whose square is below rrN - sy^2, so a row's hits
// are the grid columns inside [-k - bxN, k - bxN]. The k depend only on the pixel row and come
// from the dab's shape.
struct IntervalSampler {
  int N, stepX, stepY;
  int64_t fxN;
  int rows = 0, perPixel = 0;
  const CSmallDabShape* shape;
  int64_t oy;
  const int32_t* k = nullptr;
  // A dab of radius 3 or less: its counts block (no shape then) and the row of it for the
  // current pixel row, null where the row has no sub-sample inside.
  const SmallCounts* block = nullptr;
  int64_t qx = 0, qy = 0;
  const uint8_t* blockRow = nullptr;
  // upTo[v]: the sampled columns (multiples of stepX) below v, so no division per sample row.
  int16_t upTo[kMaxSampleGrid + 1];
  template <class S>
  IntervalSampler(const S& s, const CSmallDabShape* shape, int64_t oy)
      : N(s.N), stepX(s.stepX), stepY(s.stepY), fxN(s.fxN), shape(shape), oy(oy) {
    rows = SampledOf(N, stepY);
    perPixel = rows * SampledOf(N, stepX);
    if (CFillCircleTiledUtil::SmallCounted(s.r, N, stepX, stepY)) {
      block = SmallCounts::For(s.key, stepX, stepY, qx, qy);
      return;
    }
    if (stepX > 1) {
      for (int v = 0; v <= N; ++v) upTo[v] = int16_t((v + stepX - 1) / stepX);
    }
  }
  __attribute__((always_inline)) void Row(int y) {
    if (block != nullptr) {
      const int64_t dy = y - qy;
      blockRow = dy >= -SmallCounts::kReach && dy <= SmallCounts::kReach
                     ? block->c[dy + SmallCounts::kReach]
                     : nullptr;
      return;
    }
    k = shape->SampleRow(y + oy);
  }
  int BlockCount(int64_t x) const {
    const int64_t dx = x - qx;
    return blockRow != nullptr && dx >= -SmallCounts::kReach && dx <= SmallCounts::kReach
               ? blockRow[dx + SmallCounts::kReach]
               : 0;
  }
  // The hits of pixels x0 .. x0 + n - 1 into counts, when their grid columns fit 32-bit lanes;
  // false otherwise (Count then serves pixel by pixel).
  bool CountRun(int x0, int n, int32_t* counts) const {
    if (block != nullptr) {
      for (int j = 0; j < n; ++j) counts[j] = BlockCount(int64_t{x0} + j);
      return true;
    }
    const int64_t bx0 = int64_t{N} * x0 - fxN;
    if (n <= 0 || bx0 <= -(int64_t{1} << 29) || bx0 + int64_t{N} * n >= (int64_t{1} << 29)) {
      return false;
    }
    const int32_t M = stepX == 1 ? 65536 : (65536 + stepX - 1) / stepX;
    CountRow(counts, n, k, rows, stepY, N, M, int32_t(bx0));
    return true;
  }
  void Count(int x, int& inside, int& count) const {
    const int64_t bxN = int64_t{N} * x - fxN;
    int64_t hits = 0;
    count = perPixel;
    if (block != nullptr) {
      inside = BlockCount(x);
      return;
    }
    if (stepX == 1 && stepY == 1 && bxN > -(int64_t{1} << 30) && bxN < (int64_t{1} << 30)) {
      // Every sample row, in 32-bit lanes.
      inside = Hits(k, N, int32_t(bxN));
      return;
    }
    if (stepX == 1) {
      for (int i = 0; i < rows; ++i) {
        const int64_t ki = k[i * stepY];
        const int64_t lo = std::max<int64_t>(0, -ki - bxN);
        const int64_t hi = std::min<int64_t>(N - 1, ki - bxN);
        hits += std::max<int64_t>(0, hi - lo + 1);
      }
    } else {
      // The columns 0, stepX, ... within [lo, hi]: upTo[hi + 1] - upTo[lo].
      for (int i = 0; i < rows; ++i) {
        const int64_t ki = k[i * stepY];
        const int64_t lo = std::max<int64_t>(0, -ki - bxN);
        const int64_t hi = std::min<int64_t>(N - 1, ki - bxN);
        if (hi >= lo) hits += upTo[hi + 1] - upTo[lo];
      }
    }
    inside = int(hits);
  }
  // Sum over the N rows of the grid columns 0..N-1 within [-k[i] - bx, k[i] - bx].
  template <int kN>
  static int HitsOf(const int32_t* k, int N, int32_t bx) {
    if constexpr (kN > 0) N = kN;
    int32_t hits = 0;
    for (int i = 0; i < N; ++i) {
      const int32_t lo = std::max<int32_t>(0, -k[i] - bx);
      const int32_t hi = std::min<int32_t>(N - 1, k[i] - bx);
      hits += std::max<int32_t>(0, hi - lo + 1);
    }
    return hits;
  }
  // The brushes' usual grid unrolled: a rim pixel's count is a few instructions then, and a
  // small dab has tens of rim pixels.
  static int Hits(const int32_t* k, int N, int32_t bx) {
    return N == 5 ? HitsOf<5>(k, N, bx) : HitsOf<0>(k, N, bx);
  }
};

// The shape of the dab for this tile: the caller's (built once for all the tiles of the dab in
// image coordinates) when its integer geometry is this tile's shifted by the tile's position,
// else one built here in tile coordinates. (ox, oy) take tile rows and columns to the shape's.
inline bool ShapeFits(const CSmallDabShape& shape, const CSmallDabShape::Key& local, int64_t ox,
                      int64_t oy) {
  CSmallDabShape::Key shifted = local;
  shifted.fx8 += 8 * ox;
  shifted.fy8 += 8 * oy;
  shifted.fxN += int64_t{local.N} * ox;
  shifted.fyN += int64_t{local.N} * oy;
  return shifted == shape.key;
}
inline const CSmallDabShape* ShapeFor(const CFillCircleTiledParam& prm,
                                      const CSmallDabShape::Key& local, int64_t& ox,
                                      int64_t& oy) {
  if (prm.shape != nullptr) {
    ox = prm.tileX;
    oy = prm.tileY;
    if (ShapeFits(*prm.shape, local, ox, oy)) return prm.shape;
  }
  ox = oy = 0;
  thread_local CSmallDabShape own;
  own.Build(local, prm.clip.y, int64_t{prm.clip.y} + prm.clip.height);
  return &own;
}

// Steps a to h of the small kernel for one pixel whose corner count is known (1 stands for
// "some but not all", 4 for all): its opacity v, or false when the pixel is left as it is.
// Always inline: the kernel loops grew past GCC's limit, and a call per rim pixel cost about 9 %
// of a soft dab.
template <class P, class Sampler>
__attribute__((always_inline)) inline bool SmallValue(const CCircleInfo<P>* info, const CFillCircleTiledParam& prm,
                       const SmallSetup<P>& s, const Sampler& sampler, const P* p, int x, int y,
                       int corners, const TBpp8* mrow, uint32_t& out, int known = -1,
                       bool falloff = true) {
  if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
    if (info->above && Value(*p) >= s.aboveLimit) return false;
  }
  uint32_t cov = s.alpha;
  if (corners != 4 && (s.small || info->aa)) {
    int inside, count;
    if (known >= 0) {
      inside = known;
      count = sampler.perPixel;
    } else {
      sampler.Count(x, inside, count);
    }
    if (s.covOf != nullptr) {
      cov = s.covOf[inside];
    } else if (s.countInv > 0.0) {
      cov = R8(uint32_t(DivExact(uint64_t(inside) * 255u, uint64_t(count), s.countInv)) * s.alpha);
    } else {
      cov = R8((uint32_t(inside) * 255u / uint32_t(count)) * s.alpha);
    }
  }
  if (s.E > 0) {
    const int64_t dx8 = 8 * int64_t{x} - s.fx8, dy8 = 8 * int64_t{y} - s.fy8;
    if (uint64_t(dx8 * dx8 + dy8 * dy8) > s.innerSq) {
      const float ex = float(x + 0.5 - s.lx), ey = float(y + 0.5 - s.ly);
      const float q = ex * ex + ey * ey;
      const float d = q > 0.0f ? std::sqrt(q) : 0.0f;
      if (d >= s.rf) {
        cov = 0;
      } else if (s.rf - d < float(s.E + 1)) {
        cov = uint32_t(int((s.rf - d) * float(cov) / float(s.E + 1)));
      }
    }
  }
  uint32_t v = cov;
  if (s.small && !info->aa) v = cov < s.alpha / 2 ? 0 : s.alpha;
  if (mrow != nullptr) {
    const uint32_t m = mrow[x].v;
    if (m == 0) return false;
    v = R8(v * m);
  } else if (prm.maskFlat != 255) {
    v = R8(v * prm.maskFlat);
  }
  if (info->air && falloff) {
    if (s.small) {
      const double ex = x + 0.5 - s.lx, ey = y + 0.5 - s.ly;
      const double q = ex * ex + ey * ey;
      const double t = q == 0.0 ? 0.0 : std::sqrt(q) / s.r;
      v = t >= 1.0 ? 0 : SmallFalloff(v, t, info->airPower);
    } else if (s.useTable) {
      const int64_t d8 = s.fx8 - (8 * int64_t{x} + 4), e8 = s.fy8 - (8 * int64_t{y} + 4);
      const uint64_t dsq = uint64_t(d8 * d8 + e8 * e8);
      if (dsq >= s.rr8) return false;
      v = ApplyWeight<P>(v, prm.airTable[DivExact(dsq * uint64_t(s.r4), s.rr8, s.tableInv)]);
    }
  }
  if (prm.texture != nullptr) v = ApplyTexture<P>(v, prm, prm.tileX + x, prm.tileY + y);
  out = v;
  return true;
}

// Steps a to i of the small kernel for one pixel, and its write.
template <class P, class Sampler>
inline void SmallPixel(const CCircleInfo<P>* info, const CFillCircleTiledParam& prm,
                       const SmallSetup<P>& s, const Sampler& sampler, const Write64& w64, P* p,
                       int x, int y, int corners, const TBpp8* mrow, int known = -1) {
  uint32_t v;
  if (!SmallValue(info, prm, s, sampler, p, x, y, corners, mrow, v, known)) return;
  if (s.plainWrite) {
    WritePlain1(info, p, v);
  } else {
    WritePixel(info, p, v, prm.tileX + x, prm.tileY + y, &w64);
  }
}

// The pixels of several rows of a 64-bit tile gathered side by side, with their opacities and
// live flags, for one pass of the block kernel: a small dab's rows are a few pixels each, and the
// kernel, a long dependent chain per block, then ran one sparsely filled block per row. The
// pass pads the gathered pixels to whole blocks with dead ones and copies the rows back.
// m pixels (a tile row at most) copied inline: a library call per short row cost more than the
// copy.
inline void CopyPixels64(TBpp64* d, const TBpp64* s, int m) {
  int i = 0;
  for (; i + 4 <= m; i += 4) std::memcpy(static_cast<void*>(d + i), s + i, 4 * sizeof(TBpp64));
  for (; i < m; ++i) d[i] = s[i];
}

// CopyPixels64 for the pieces of a small dab's rows (d and s apart): whole 4- or 2-pixel
// moves only, the last one ending at m and overlapping the one before, which writes the same
// pixels again. The pixel by pixel end of every piece took a loop of a varying count.
inline void CopyPiece64(TBpp64* d, const TBpp64* s, int m) {
  if (m >= 4) {
    for (int i = 0; i + 4 < m; i += 4) {
      std::memcpy(static_cast<void*>(d + i), s + i, 4 * sizeof(TBpp64));
    }
    std::memcpy(static_cast<void*>(d + m - 4), s + m - 4, 4 * sizeof(TBpp64));
  } else if (m >= 2) {
    std::memcpy(static_cast<void*>(d), s, 2 * sizeof(TBpp64));
    std::memcpy(static_cast<void*>(d + m - 2), s + m - 2, 2 * sizeof(TBpp64));
  } else if (m == 1) {
    *d = *s;
  }
}

// The gathered pixels padded to whole blocks with dead ones and blended in place; shared by both
// forms of the pass, which differ only in their copies.
__attribute__((always_inline)) inline void PadBlendPieces64(TBpp64* px, int n, uint32_t* vs, uint8_t* live,
                                                            const TBpp64& colour) {
  const int total = (n + 7) & ~7;
  for (int j = n; j < total; ++j) {
    std::memset(static_cast<void*>(px + j), 0, sizeof(TBpp64));
    vs[j] = 0;
    live[j] = 0;
  }
  const int done = blt8_detail::Over64Block(px, live, vs, total, colour);
  for (int j = done; j < total; ++j) {
    if (live[j]) PixelSetFastDA_Inline(px + j, colour, uint64_t{vs[j]});
  }
}

// The gathered pieces' pass, in two steps: Gather copies the n pixels of the rows at rowAt
// (rowLen pixels each) side by side into px, from where they lie; Blend pads them to whole blocks
// with dead ones, blends them by the block kernel at their opacities vs and flags live (with
// room for 7 past n), and copies them back. The batch gathers before it makes the opacities it
// queued, so that the copy's stores are done with when the kernel loads the blocks (loaded at
// once, a block over two pieces' stores waited for both). The AVX2 forms are the same steps in
// 32-byte moves (a 32-byte copy is two 16-byte ones otherwise): a piece of 5 to 8 pixels takes
// two loads and two stores each way instead of four.
__attribute__((always_inline)) inline void GatherPieces64Body(TBpp64* px, TBpp64* const* rowAt,
                                                              const int* rowLen, int rows) {
  int at = 0;
  for (int r = 0; r < rows; ++r) {
    CopyPiece64(px + at, rowAt[r], rowLen[r]);
    at += rowLen[r];
  }
}
__attribute__((always_inline)) inline void BlendPieces64Body(TBpp64* px, TBpp64* const* rowAt,
                                                             const int* rowLen, int rows, int n,
                                                             uint32_t* vs, uint8_t* live,
                                                             const TBpp64& colour) {
  PadBlendPieces64(px, n, vs, live, colour);
  int at = 0;
  for (int r = 0; r < rows; ++r) {
    CopyPiece64(rowAt[r], px + at, rowLen[r]);
    at += rowLen[r];
  }
}

void GatherPieces64Base(TBpp64* px, TBpp64* const* rowAt, const int* rowLen, int rows) {
  GatherPieces64Body(px, rowAt, rowLen, rows);
}
void BlendPieces64Base(TBpp64* px, TBpp64* const* rowAt, const int* rowLen, int rows, int n,
                       uint32_t* vs, uint8_t* live, const TBpp64& colour) {
  BlendPieces64Body(px, rowAt, rowLen, rows, n, vs, live, colour);
}

#if defined(__x86_64__)
// CopyPiece64 in 32-byte moves.
__attribute__((target("avx2"), always_inline)) inline void CopyPieceAvx2(TBpp64* d,
                                                                         const TBpp64* s, int m) {
  auto move4 = [](TBpp64* to, const TBpp64* from) __attribute__((target("avx2"), always_inline)) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  };
  if (m >= 4) {
    for (int i = 0; i + 4 < m; i += 4) move4(d + i, s + i);
    move4(d + m - 4, s + m - 4);
  } else if (m >= 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + m - 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + m - 2), b);
  } else if (m == 1) {
    *d = *s;
  }
}

__attribute__((target("avx2"))) void GatherPieces64Avx2(TBpp64* px, TBpp64* const* rowAt,
                                                        const int* rowLen, int rows) {
  int at = 0;
  for (int r = 0; r < rows; ++r) {
    CopyPieceAvx2(px + at, rowAt[r], rowLen[r]);
    at += rowLen[r];
  }
}
__attribute__((target("avx2"))) void BlendPieces64Avx2(TBpp64* px, TBpp64* const* rowAt,
                                                       const int* rowLen, int rows, int n,
                                                       uint32_t* vs, uint8_t* live,
                                                       const TBpp64& colour) {
  PadBlendPieces64(px, n, vs, live, colour);
  int at = 0;
  for (int r = 0; r < rows; ++r) {
    CopyPieceAvx2(rowAt[r], px + at, rowLen[r]);
    at += rowLen[r];
  }
}
#endif

bool HasPieces64Avx2() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// The steps of level: 0 the baseline, 2 AVX2 (the processor must have it).
inline void GatherPieces64(int level, TBpp64* px, TBpp64* const* rowAt, const int* rowLen,
                           int rows) {
#if defined(__x86_64__)
  if (level == 2) return GatherPieces64Avx2(px, rowAt, rowLen, rows);
#endif
  (void)level;
  GatherPieces64Base(px, rowAt, rowLen, rows);
}
inline void BlendPieces64(int level, TBpp64* px, TBpp64* const* rowAt, const int* rowLen,
                          int rows, int n, uint32_t* vs, uint8_t* live, const TBpp64& colour) {
#if defined(__x86_64__)
  if (level == 2) return BlendPieces64Avx2(px, rowAt, rowLen, rows, n, vs, live, colour);
#endif
  (void)level;
  BlendPieces64Base(px, rowAt, rowLen, rows, n, vs, live, colour);
}

// The widest steps the processor has.
inline int PiecesLevel() {
  static const int level = HasPieces64Avx2() ? 2 : 0;
  return level;
}

struct DabRowBatch64 {
  static constexpr int kPixels = 256;
  static constexpr int kRows = 64;
  static constexpr int kScalarBelow = 8;
  // Raw storage: an array of TBpp64 would be zeroed (its members have initialisers) on every
  // call, which cost more than a small dab's pixels. Pixels are copied in before they are read.
  alignas(TBpp64) unsigned char raw[sizeof(TBpp64) * (kPixels + 16)];
  uint32_t vs[kPixels + 16];
  uint8_t live[kPixels + 16];
  TBpp64* rowAt[kRows];
  int rowLen[kRows];
  int rows = 0, n = 0;
  // Falloff weights of the gathered rows' runs, worked out together at the pass (raw storage
  // again: the records have initialisers).
  alignas(CAirRun) unsigned char airRaw[sizeof(CAirRun) * kRows];
  int airCount = 0;
  const uint64_t* airTable = nullptr;
  const CAirWords* airWords = nullptr;
  uint32_t airBase = 0;
  TAirWeight airKind = TAirWeight::kEntry;

  // Rows whose opacities EdgeRows16 makes at the pass, in one call (a call per row cost about
  // as much as the row): jobs on this batch's vs and live, back to back. That form stores whole
  // vectors past a row's end, which the next row, made after it, overwrites; a row whose
  // opacities are made at once must first have these made (FlushEdges).
  CEdgeRowJob edgeJobs[kRows];
  int edgeCount = 0;
  const CEdgeRow16* edgeRow = nullptr;
  // A tiny soft dab's pixels whose falloff is made at the pass, all in one call: [fallFrom,
  // fallTo) of vs, each with the square of its distance from the centre in fallQ.
  double fallQ[kPixels + 16];
  int fallFrom = 0, fallTo = 0;
  double fallR = 0.0, fallPower = 1.0;

  TBpp64* Px() { return reinterpret_cast<TBpp64*>(raw); }
  void FlushFalloffs() {
    if (fallTo > fallFrom) {
      SmallFalloffs(vs + fallFrom, fallQ + fallFrom, fallTo - fallFrom, fallR, fallPower);
    }
    fallFrom = fallTo = 0;
  }
  // The m pixels from vs + at (their squares at fallQ + at) to the falloff at the pass, or at
  // once when not `queue`.
  void AddFalloffs(int at, int m, double r, double power, bool queue) {
    if (fallTo != at || r != fallR || power != fallPower) {
      FlushFalloffs();
      fallFrom = fallTo = at;
      fallR = r;
      fallPower = power;
    }
    fallTo = at + m;
    if (!queue) FlushFalloffs();
  }
  void FlushEdges() {
    if (edgeCount == 0) return;
    EdgeRows16(*edgeRow, edgeJobs, edgeCount);
    edgeCount = 0;
  }
  // Room for a row of m pixels (m <= kPixels) in up to `pieces` rows of tiles, passing what is
  // gathered first if need be.
  void Reserve(int m, const TBpp64& colour, int pieces = 1) {
    if (n + m > kPixels || rows + pieces > kRows) Pass(colour);
  }
  // Takes the row's m pixels at p, read at the pass (nothing else writes them before it); their
  // opacities and flags go to vs + n and live + n.
  void Add(TBpp64* p, int m) {
    rowAt[rows] = p;
    rowLen[rows] = m;
    ++rows;
    n += m;
  }
  // The weights of m pixels into at (inside this batch's opacities), worked out at the pass.
  void AddWeights(uint32_t* at, int m, const uint64_t* table, const CAirWords* words,
                  CAirIndex idx, uint32_t base, TAirWeight kind) {
    new (airRaw + sizeof(CAirRun) * size_t(airCount++)) CAirRun{at, m, idx};
    airTable = table;
    airWords = words;
    airBase = base;
    airKind = kind;
  }
  void Pass(const TBpp64& colour) {
    const int level = PiecesLevel();
    if (n >= kScalarBelow) GatherPieces64(level, Px(), rowAt, rowLen, rows);
    FlushEdges();
    if (airCount > 0) {
      AirWeightsRuns(reinterpret_cast<const CAirRun*>(airRaw), airCount, airTable, airBase,
                     airKind, airWords);
      airCount = 0;
    }
    FlushFalloffs();
    if (n == 0) return;
    if (n < kScalarBelow) {
      // Too few for a block: the pixel rule in place.
      int at = 0;
      for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < rowLen[r]; ++j, ++at) {
          if (live[at]) PixelSetFastDA_Inline(rowAt[r] + j, colour, uint64_t{vs[at]});
        }
      }
      rows = n = 0;
      return;
    }
    BlendPieces64(level, Px(), rowAt, rowLen, rows, n, vs, live, colour);
    rows = n = 0;
  }
};

// Rows from this length on are blended in place, but for their last few pixels.
constexpr int kInPlaceFrom = 32;

// Fully covered pixels of a soft dab: the run opacity weighted by the falloff entry of the pixel
// centre's squared distance (in eighths). The centre of a pixel with all four corners inside is
// inside (the squared distance is convex), so every pixel of the run has an entry. From one
// pixel to the next d8 falls by 8: the index numerator r4 d8^2 + r4 e8^2 changes by
// r4 (64 - 16 d8), and that by 128 r4; this is the index of the run from pixel ia of row y. At
// full opacity the weight is the opacity (R8(255 w) = w, R16(65535 w) = w).
template <class P>
inline CAirIndex RunIndex(const SmallSetup<P>& s, int64_t y, int64_t ia) {
  const int64_t e8 = s.fy8 - (8 * y + 4);
  const int64_t d0 = s.fx8 - (8 * ia + 4);
  return CAirIndex{int64_t(s.rr8), (d0 * d0 + e8 * e8) * s.r4, s.r4 * (64 - 16 * d0), 128 * s.r4};
}

// A row's piece of m pixels at p, whose opacities and flags are at vs and live (at or after
// the batch's end): from kInPlaceFrom pixels on its whole blocks are blended in place, and only
// its last few pixels join the gathered ones (copying long rows in and out cost more than the
// blocks saved). The opacities of those are moved to the batch's end.
__attribute__((always_inline)) inline void AddPiece64(DabRowBatch64& batch, TBpp64* p, int m,
                                                      const uint32_t* vs, const uint8_t* live,
                                                      const TBpp64& colour) {
  const int inPlace = m >= kInPlaceFrom ? m & ~7 : 0;
  if (inPlace > 0) {
    const int done = blt8_detail::Over64Block(p, live, vs, inPlace, colour);
    for (int j = done; j < inPlace; ++j) {
      if (live[j]) PixelSetFastDA_Inline(p + j, colour, uint64_t{vs[j]});
    }
  }
  const int rest = m - inPlace;
  if (rest == 0) return;
  if (vs + inPlace != batch.vs + batch.n) {
    std::memmove(batch.vs + batch.n, vs + inPlace, sizeof(uint32_t) * size_t(rest));
    std::memmove(batch.live + batch.n, live + inPlace, size_t(rest));
  }
  batch.Add(p + inPlace, rest);
}

// The pixels of row y (in the shape's frame less (ox, oy)) within [x0, x1] that the fast form
// visits: [oa, ob] have some corner inside, [ia, ib] all four (none when ia > ib). False when
// the row has none.
__attribute__((always_inline)) inline bool SmallRowSpan(const CSmallDabShape& shape, int64_t y,
                                                        int64_t ox, int64_t oy, int64_t x0,
                                                        int64_t x1, int64_t& oa, int64_t& ob,
                                                        int64_t& ia, int64_t& ib) {
  oa = x0;
  ob = x1;
  ia = 1;
  ib = 0;
  const CSmallDabShape::Row* span = shape.PixelRow(y + oy);
  if (span == nullptr || span->oa > span->ob) return false;
  oa = std::max<int64_t>(oa, span->oa - ox);
  ob = std::min<int64_t>(ob, span->ob - ox);
  if (oa > ob) return false;
  if (span->ia <= span->ib) {
    ia = std::max<int64_t>(oa, span->ia - ox);
    ib = std::min<int64_t>(ob, span->ib - ox);
  }
  return true;
}

// The rim pixels' sub-sample hits of a row, eight pixels at a time where a rim is that wide (a
// rim of a pixel or two is cheaper counted pixel by pixel).
struct RimCounts {
  int32_t counts[128];
  int64_t oa = 0, cl = 1, cr = 0, dl = 1, dr = 0;  // counted: [cl, cr] and [dl, dr]
  template <class P>
  void Count(const CCircleInfo<P>* info, const SmallSetup<P>& s, const IntervalSampler& sampler,
             int64_t a0, int64_t ob, int64_t ia, int64_t ib) {
    oa = a0;
    cl = dl = 1;
    cr = dr = 0;
    if (!s.small && !info->aa) return;
    constexpr int64_t kWide = 4;
    auto run = [&](int64_t a, int64_t b, int64_t& l, int64_t& r) {
      if (b - a + 1 >= kWide && sampler.CountRun(int(a), int(b - a + 1), counts + (a - oa))) {
        l = a;
        r = b;
      }
    };
    if (ia <= ib) {
      run(oa, ia - 1, cl, cr);
      run(ib + 1, ob, dl, dr);
    } else {
      run(oa, ob, cl, cr);
    }
  }
  // The hits of pixel x, or -1 when it was not counted here.
  int Known(int64_t x) const {
    return (x >= cl && x <= cr) || (x >= dl && x <= dr) ? int(counts[x - oa]) : -1;
  }
};

// Rows of the usual brush on the 16-bit-scale depths (counted rim coverage on a grid of up to
// 5 x 5 without steps, runs, nothing per pixel but the falloff): the opacities of a row, rim and
// run, through EdgeRow16 in one pass.
template <class P>
struct SmallEdge16 {
  const SmallSetup<P>& s;
  const IntervalSampler& sampler;
  bool on = false;
  CEdgeRow16 edgeRow;

  SmallEdge16(const CCircleInfo<P>* info, const CFillCircleTiledParam& prm,
              const SmallSetup<P>& s, const IntervalSampler& sampler, bool runs, bool airRuns,
              uint32_t runV)
      : s(s), sampler(sampler) {
    // The vector form's conditions, checked once per dab.
    on = (runs || airRuns) && info->aa && !s.small && s.E == 0 && s.covOf != nullptr &&
         prm.maskTile == nullptr && prm.texture == nullptr && s.stepX == 1 && s.stepY == 1 &&
         s.N * s.N < CEdgeRow16::kCovers && runV <= 0xFFFF;
    if (on && airRuns) {
      const CAirWords* w = prm.airEntries;
      on = w != nullptr && w->For(prm.airTable, w->base, TAirWeight::kEntry) && s.r4 <= w->count;
    }
    if (!on) return;
    // SmallValue's steps for a rim pixel before the falloff: coverage, then the flat mask.
    // covOf holds counts 0..N^2 (N^2 < kCovers); unmasked they are copied at once.
    const int last = s.N * s.N;
    if (prm.maskFlat == 255) {
      std::memcpy(edgeRow.cover, s.covOf, sizeof(uint32_t) * size_t(last + 1));
    } else {
      for (int i = 0; i <= last; ++i) edgeRow.cover[i] = R8(s.covOf[i] * prm.maskFlat);
    }
    std::fill(edgeRow.cover + last + 1, edgeRow.cover + CEdgeRow16::kCovers, 0u);
    edgeRow.run = runV;
    edgeRow.N = s.N;
    edgeRow.table = airRuns ? prm.airTable : nullptr;
    edgeRow.entries = prm.airEntries;
    edgeRow.limit = s.r4;
  }

  // Row y's pixels oa..ob (sampler.Row(y) called), when this dab's rows take it and the row's
  // sub-sample columns fit 32-bit lanes; false (nothing written) otherwise. A rim pixel whose
  // centre is outside a soft dab is not live, with opacity 0.
  bool Row(int y, int64_t oa, int64_t ob, int64_t ia, int64_t ib, uint32_t* vs,
           uint8_t* live) const {
    CEdgeRowJob j;
    if (!Job(y, oa, ob, ia, ib, vs, live, j)) return false;
    EdgeRow16(edgeRow, j.k, vs, live, j.m, j.j0, j.j1, j.bx0, j.Index());
    return true;
  }
  // The same row as a job of EdgeRows16.
  bool Job(int y, int64_t oa, int64_t ob, int64_t ia, int64_t ib, uint32_t* vs, uint8_t* live,
           CEdgeRowJob& job) const {
    if (!on) return false;
    const int m = int(ob - oa + 1);
    const int64_t bx0 = int64_t{s.N} * oa - s.fxN;
    if (bx0 <= -(int64_t{1} << 29) || bx0 + int64_t{s.N} * m >= (int64_t{1} << 29)) return false;
    job.k = sampler.k;
    job.vs = vs;
    job.live = live;
    job.m = m;
    job.j0 = ia <= ib ? int(ia - oa) : m;
    job.j1 = ia <= ib ? int(ib - oa) : m - 1;
    job.bx0 = int32_t(bx0);
    const CAirIndex idx = RunIndex(s, y, oa);
    job.d = idx.d;
    job.n = idx.n;
    job.delta = idx.delta;
    job.s = idx.s;
    return true;
  }
};

// The opacities and live flags of the 64-bit row y's pixels oa..ob (in the frame of s and prm)
// into vs and live, rim and run. A soft run's weights are worked out at once, or queued on the
// batch (for its pass) when `queue`.
struct SmallRow64 {
  const CCircleInfo<TBpp64>* info;
  const CFillCircleTiledParam& prm;
  const SmallSetup<TBpp64>& s;
  const IntervalSampler& sampler;
  bool runs, airRuns;
  uint32_t runV;
  SmallEdge16<TBpp64> edge;

  SmallRow64(const CCircleInfo<TBpp64>* info, const CFillCircleTiledParam& prm,
             const SmallSetup<TBpp64>& s, const IntervalSampler& sampler, bool runs,
             bool airRuns, uint32_t runV)
      : info(info), prm(prm), s(s), sampler(sampler), runs(runs), airRuns(airRuns), runV(runV),
        edge(info, prm, s, sampler, runs, airRuns, runV) {}

  // Edge's opacities into the batch at vs (its end), made at the batch's pass when `queue` (the
  // row is not blended in place), else at once. False, with the queued rows made, when the row
  // goes pixel by pixel.
  bool Edge(int y, int64_t oa, int64_t ob, int64_t ia, int64_t ib, uint32_t* vs, uint8_t* live,
            bool queue, DabRowBatch64& batch) const {
    if (queue && edge.Job(y, oa, ob, ia, ib, vs, live, batch.edgeJobs[batch.edgeCount])) {
      batch.edgeRow = &edge.edgeRow;
      ++batch.edgeCount;
      return true;
    }
    batch.FlushEdges();
    // A row made at once goes through the rows form too (its steps are the cheaper ones): it
    // stores whole vectors past the row, into the batch's room past its end.
    CEdgeRowJob job;
    if (!edge.Job(y, oa, ob, ia, ib, vs, live, job)) return false;
    EdgeRows16(edge.edgeRow, &job, 1);
    return true;
  }

  // Values' steps for a row of a tiny soft dab with nothing per pixel but its rim count and
  // falloff (every pixel is rim there), the count of pixel k from insideOf(k): the dab's settings
  // held in locals, where SmallValue's reloaded them after each store of a live flag (a byte
  // store may alias them).
  template <class InsideOf>
  __attribute__((always_inline)) void TinyRowValues(int y, int64_t oa, int64_t ob,
                                                    DabRowBatch64& batch, uint32_t* vs,
                                                    uint8_t* live, bool queue,
                                                    InsideOf insideOf) const {
    const uint32_t* const covOf = s.covOf;
    const uint32_t alpha = s.alpha, half = s.alpha / 2, maskFlat = prm.maskFlat;
    const bool aa = info->aa;
    const double lx = s.lx, ey = y + 0.5 - s.ly;
    const int at = int(vs - batch.vs), m = int(ob - oa + 1);
    double* const q = batch.fallQ + at;
    for (int k = 0; k < m; ++k) {
      const uint32_t cov = covOf[insideOf(k)];
      uint32_t v = aa ? cov : (cov < half ? 0 : alpha);
      if (maskFlat != 255) v = R8(v * maskFlat);
      vs[k] = v;
      live[k] = 1;
      const double ex = int(oa) + k + 0.5 - lx;
      q[k] = ex * ex + ey * ey;
    }
    batch.AddFalloffs(at, m, s.r, info->airPower, queue);
  }
  void TinySoftValues(const RimCounts& rc, int y, int64_t oa, int64_t ob, DabRowBatch64& batch,
                      uint32_t* vs, uint8_t* live, bool queue) const {
    TinyRowValues(y, oa, ob, batch, vs, live, queue, [&](int k) {
      const int x = int(oa) + k;
      int inside = rc.Known(x);
      if (inside < 0) {
        int count;
        sampler.Count(x, inside, count);
      }
      return inside;
    });
  }

  // Whether TinySoftValues takes every row of this dab (no mask tile, no interior runs, as the
  // rows walk across tiles gives them) with its counts from the sampler's block: then
  // TinyBlockValues serves, without counting the rim first.
  bool TinyFromBlock() const {
    return info->air && s.small && prm.texture == nullptr && !runs && !airRuns && s.E <= 0 &&
           s.covOf != nullptr && sampler.block != nullptr;
  }
  // TinySoftValues for such a dab's row y, pixels oa..ob (sampler.Row(y) called): each pixel's
  // count read from the block's row, which the rim count only copied, in one pass the compiler
  // can keep in registers.
  void TinyBlockValues(int y, int64_t oa, int64_t ob, DabRowBatch64& batch, uint32_t* vs,
                       uint8_t* live, bool queue) const {
    const uint8_t* const blockRow = sampler.blockRow;
    constexpr int64_t kReach = SmallCounts::kReach;
    const int64_t dx0 = oa - sampler.qx;
    TinyRowValues(y, oa, ob, batch, vs, live, queue, [=](int k) {
      const int64_t dx = dx0 + k;
      return blockRow != nullptr && dx >= -kReach && dx <= kReach ? int(blockRow[dx + kReach]) : 0;
    });
  }

  void Values(const RimCounts& rc, int y, int64_t oa, int64_t ob, int64_t ia, int64_t ib,
              const TBpp8* mrow, bool queue, DabRowBatch64& batch, uint32_t* vs,
              uint8_t* live) const {
    // A tiny soft dab's falloff over the row at once (texture would come after it); the
    // interior runs never take it.
    const bool rowFalloff =
        info->air && s.small && prm.texture == nullptr && !runs && !airRuns;
    if (rowFalloff && !(ia <= ib) && s.E <= 0 && mrow == nullptr && s.covOf != nullptr) {
      TinySoftValues(rc, y, oa, ob, batch, vs, live, queue);
      return;
    }
    for (int64_t x = oa; x <= ob; ++x) {
      const int j = int(x - oa);
      if (x == ia && ia <= ib) {
        const int len = int(ib - ia + 1);
        if (runs || airRuns) {
          if (runs) {
            std::fill_n(vs + j, len, runV);
          } else {
            const TAirWeight kind =
                runV == CircleFull<TBpp64>() ? TAirWeight::kEntry : TAirWeight::kScale16;
            const CAirIndex idx = RunIndex(s, y, ia);
            if (queue) {
              batch.AddWeights(vs + j, len, prm.airTable, prm.airWords, idx, runV, kind);
            } else {
              AirWeights(vs + j, len, prm.airTable, idx, runV, kind, prm.airWords);
            }
          }
          std::fill_n(live + j, len, uint8_t{1});
        } else {
          // The pixel is not read at 64 bits (only the raise-only rule of single channels does).
          for (int k = j; k < j + len; ++k) {
            live[k] = SmallValue(info, prm, s, sampler, static_cast<const TBpp64*>(nullptr),
                                 int(oa) + k, y, 4, mrow, vs[k], -1, !rowFalloff);
            if (!live[k]) vs[k] = 0;
          }
        }
        x = ib;
        continue;
      }
      live[j] = SmallValue(info, prm, s, sampler, static_cast<const TBpp64*>(nullptr), int(x), y,
                           1, mrow, vs[j], rc.Known(x), !rowFalloff);
      if (!live[j]) vs[j] = 0;
    }
    if (rowFalloff) {
      // The squares as SmallValue takes them; the roots and the rest at the pass.
      const int at = int(vs - batch.vs), m = int(ob - oa + 1);
      const double ey = y + 0.5 - s.ly;
      for (int k = 0; k < m; ++k) {
        const double ex = int(oa) + k + 0.5 - s.lx;
        batch.fallQ[at + k] = ex * ex + ey * ey;
      }
      batch.AddFalloffs(at, m, s.r, info->airPower, queue);
    }
  }
};

// The opacity of a pixel of a counted small dab (see SmallCounts) with i of its `count`
// sub-samples inside, for every i: SmallValue's steps for such a pixel when nothing else varies
// from pixel to pixel (no soft edge, falloff, mask tile or texture). The coverage is
// R8((i 255 / count) alpha) however SmallValue divides. A stroke's dabs share the table.
inline const uint32_t* SmallCountedValues(int count, uint32_t alpha, bool aa, uint8_t maskFlat) {
  struct Cache {
    int count = -1;
    uint32_t alpha = 0;
    bool aa = false;
    uint8_t maskFlat = 0;
    uint32_t v[256];
  };
  thread_local Cache cache;
  if (cache.count != count || cache.alpha != alpha || cache.aa != aa ||
      cache.maskFlat != maskFlat) {
    for (int i = 0; i <= count; ++i) {
      uint32_t v = R8((uint32_t(i) * 255u / uint32_t(count)) * alpha);
      if (!aa) v = v < alpha / 2 ? 0 : alpha;
      if (maskFlat != 255) v = R8(v * maskFlat);
      cache.v[i] = v;
    }
    cache.count = count;
    cache.alpha = alpha;
    cache.aa = aa;
    cache.maskFlat = maskFlat;
  }
  return cache.v;
}

// Row y's pixels oa..ob of a hard dab on an 8- or 16-bit tile (see hardRims in FillSmallImpl;
// sampler.Row(y) called): each rim pixel's opacity rimV[count], the run [ia, ib] (none when
// ia > ib) at runV. Raise-only rim pixels at or above the dab's limit are passed over uncounted
// as SmallValue passes them; a blended rim's counts are taken a row at a time.
template <class P>
__attribute__((always_inline)) inline void SmallHardRow(const CCircleInfo<P>* info,
                                                        const IntervalSampler& sampler,
                                                        const uint32_t* rimV, P* row, int64_t oa,
                                                        int64_t ob, int64_t ia, int64_t ib,
                                                        uint32_t runV, uint32_t limit) {
  auto rim = [&](int64_t a, int64_t b) {
    const int n = int(b - a + 1);
    if (n <= 0) return;
    if (info->above) {
      // A stroke's dabs overlap: most rim pixels are at the limit already, and are passed
      // over before they are counted.
      for (int64_t x = a; x <= b; ++x) {
        if (Value(row[x]) >= limit) continue;
        int inside, count;
        sampler.Count(int(x), inside, count);
        WritePlain1(info, row + x, rimV[inside]);
      }
      return;
    }
    int32_t counts[128];
    if (n < 3 || !sampler.CountRun(int(a), n, counts)) {
      for (int j = 0; j < n; ++j) {
        int inside, count;
        sampler.Count(int(a) + j, inside, count);
        counts[j] = inside;
      }
    }
    for (int j = 0; j < n; ++j) WritePlain1(info, row + a + j, rimV[counts[j]]);
  };
  if (ia > ib) return rim(oa, ob);
  rim(oa, ia - 1);
  RunWrite(info, row + ia, ib - ia + 1, runV);
  rim(ib + 1, ob);
}

// The pixels within clip of one 8- or 16-bit tile of a counted small dab (SmallCounts; the
// sampler's block and pixel are the tile's, (lx, ly) the centre in its frame): each pixel's
// opacity vOf[count], then, on a soft dab, its falloff (SmallValue's steps for such a pixel when
// nothing else varies per pixel). A pixel at opacity 0 stays at 0 whatever its falloff, which is
// finite for a positive power, so its square root and exponential are not taken; a power of 0
// or below, or not a number, can make the falloff not a number, whose conversion is kept as it
// is.
// The rows of a counted small dab's tile: each pixel kept by the above rule written at
// value(x, y, its count's opacity). Stamped out per value so that the hard dabs' loop carries no
// falloff branch, which cost the pen's dabs.
template <class P, class Tile, class Value>
__attribute__((always_inline)) inline void CountedSmallRows(const CCircleInfo<P>* info, Tile* tile,
                                                            const NRECT& clip,
                                                            IntervalSampler& sampler,
                                                            const uint32_t* vOf,
                                                            uint32_t aboveLimit, Value value) {
  const int xEnd = clip.x + clip.width, yEnd = clip.y + clip.height;
  for (int y = clip.y; y < yEnd; ++y) {
    P* row = tile->PixelAddress(0, y);
    if (row == nullptr) continue;
    sampler.Row(y);
    for (int x = clip.x; x < xEnd; ++x) {
      P* p = row + x;
      if (info->above && p->v >= aboveLimit) continue;
      WritePlain1(info, p, value(x, y, vOf[sampler.BlockCount(x)]));
    }
  }
}

template <class P, class Tile>
__attribute__((always_inline)) inline void CountedSmallTile(const CCircleInfo<P>* info, Tile* tile,
                                                            const NRECT& clip,
                                                            IntervalSampler& sampler,
                                                            const uint32_t* vOf,
                                                            uint32_t aboveLimit, double lx,
                                                            double ly, double r) {
  if (!info->air) {
    CountedSmallRows(info, tile, clip, sampler, vOf, aboveLimit,
                     [](int, int, uint32_t v) __attribute__((always_inline)) { return v; });
    return;
  }
  const bool anyPower = !(info->airPower > 0.0);
  const double power = info->airPower;
  CountedSmallRows(info, tile, clip, sampler, vOf, aboveLimit,
                   [=](int x, int y, uint32_t v) __attribute__((always_inline)) -> uint32_t {
                     if (v == 0 && !anyPower) return v;
                     const double ex = x + 0.5 - lx, ey = y + 0.5 - ly;
                     const double q = ex * ex + ey * ey;
                     const double t = q == 0.0 ? 0.0 : std::sqrt(q) / r;
                     return t >= 1.0 ? 0 : SmallFalloff(v, t, power);
                   });
}

// The small kernel. kFast: only the pixels the corner test keeps are visited, rows are split
// into rim pixels and a run of fully covered ones (written at once where the rule allows), and
// sub-samples are counted by intervals. The plain form tests every pixel's corners and samples
// point by point; both give the same pixels.
template <bool kFast, class Tile>
void FillSmallImpl(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                   const CFillCircleTiledParam& prm) {
  using P = typename Tile::Pixel;
  const Write64 w64 = MakeWrite64(info, prm);
  SmallSetup<P> s(info, prm, kFast);
  // Liquify through a window: row by row, as the large kernel does.
  CLiquifyRowDab liquify;
  const bool liquifyRows = kFast && LiquifyRows(info, w64, liquify);
  // The plain rules are written inline; WritePixel carries every mode.
  s.plainWrite = kFast && PlainRule(info, w64);
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (w64.mode < 0) return;
  }
  int64_t ox = 0, oy = 0;
  const CSmallDabShape* shape = nullptr;
  if constexpr (kFast) {
    if (!CFillCircleTiledUtil::SmallCounted(s.r, s.N, s.stepX, s.stepY)) shape = ShapeFor(prm, s.key, ox, oy);
  }
  auto sampler = [&] {
    if constexpr (kFast) {
      return IntervalSampler(s, shape, oy);
    } else {
      return LoopSampler(s);
    }
  }();
  if constexpr (kFast && (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>)) {
    // The density buffers' small dabs (a thin pen's or airbrush's): see CountedSmallTile.
    if (sampler.block != nullptr && s.E == 0 && prm.texture == nullptr &&
        prm.maskTile == nullptr) {
      const uint32_t* vOf = SmallCountedValues(sampler.perPixel, s.alpha, info->aa, prm.maskFlat);
      CountedSmallTile(info, tile, prm.clip, sampler, vOf, s.aboveLimit, s.lx, s.ly, s.r);
      return;
    }
  }
  // A fully covered pixel's opacity is the same everywhere when nothing varies per pixel. The
  // raise-only early skip (pixel at or above colour x alpha / full) needs no test in a run: such
  // a pixel is at or above the run's target already, so raising leaves it as it is.
  const bool plainPixels = kFast && !s.small && s.E == 0 && prm.maskTile == nullptr &&
                           prm.texture == nullptr && PlainRule(info, w64);
  const bool runs = plainPixels && !info->air;
  const bool airRuns = plainPixels && s.useTable;
  uint32_t runV = s.alpha;
  if (prm.maskFlat != 255) runV = R8(runV * prm.maskFlat);
  // 64-bit tiles painted in an opaque colour by the plain rule: a row's pixels are the dab
  // operation of the 8-bit coverage rows at their opacities (see AirRun), whose block kernel
  // takes eight at a time.
  bool rowBlock = false;
  if constexpr (std::is_same_v<P, TBpp64>) {
    rowBlock = kFast && s.plainWrite && info->color.a == 65535;
  }
  const bool mixRows = kFast && MixRule(info, w64);
  const MixRowRule mixRule{w64.mode == 1, w64.mode == 1 ? info->keepAlpha : info->lockAlpha};
  const bool mixAirRuns = mixRows && !s.small && s.E == 0 && prm.maskTile == nullptr &&
                          prm.texture == nullptr && s.useTable;
  // A hard dab's fully covered pixels all take runV (SmallValue's answer for them).
  const bool mixRuns = mixRows && !s.small && s.E == 0 && prm.maskTile == nullptr &&
                       prm.texture == nullptr && !info->air;
  // Only the 64-bit rows are gathered; the struct is small enough for the stack.
  struct NoBatch {};
  std::conditional_t<std::is_same_v<P, TBpp64>, DabRowBatch64, NoBatch> batch;
  struct NoRow {};
  const auto row64 = [&] {
    if constexpr (std::is_same_v<P, TBpp64> && kFast) {
      return SmallRow64{info, prm, s, sampler, runs, airRuns, runV};
    } else {
      return NoRow{};
    }
  }();
  // 16-bit rows of the usual soft brush in one pass (see SmallEdge16). A hard dab's rows are
  // quicker as they are: their runs are one value, and rim pixels already at the dab's value
  // are skipped unweighed.
  struct NoEdge {
    bool on = false;
  };
  const auto edge16 = [&] {
    if constexpr (std::is_same_v<P, TBpp16> && kFast) {
      return SmallEdge16<TBpp16>{info, prm, s, sampler, false, airRuns, runV};
    } else {
      return NoEdge{};
    }
  }();
  RimCounts rc;
  // The density buffers' hard dabs (a pen's): a rim pixel's opacity is a lookup by its count,
  // the flat mask folded in (SmallValue's steps for it when nothing else varies per pixel), so
  // a row's rims take a loop of their own instead of a call per pixel.
  constexpr bool kSingle = std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>;
  const bool hardRims = kFast && kSingle && runs && info->aa && s.covOf != nullptr;
  uint32_t rimOf[kCovTable + 1];
  const uint32_t* rimV = s.covOf;
  if (hardRims && prm.maskFlat != 255) {
    for (int i = 0; i <= sampler.perPixel; ++i) rimOf[i] = R8(s.covOf[i] * prm.maskFlat);
    rimV = rimOf;
  }

  const int x0 = prm.clip.x, xEnd = prm.clip.x + prm.clip.width;
  const int yEnd = prm.clip.y + prm.clip.height;
  for (int y = prm.clip.y; y < yEnd; ++y) {
    P* row = tile->PixelAddress(0, y);
    if (row == nullptr) continue;
    const TBpp8* mrow = prm.maskTile != nullptr ? prm.maskTile->PixelAddress(0, y) : nullptr;
    if constexpr (!kFast) {
      const int64_t dy8 = 8 * int64_t{y} - s.fy8;
      const uint64_t ay = uint64_t(dy8 * dy8), by = uint64_t((dy8 + 8) * (dy8 + 8));
      sampler.Row(y);
      for (int x = x0; x < xEnd; ++x) {
        int corners = 1;
        if (!s.small) {
          const int64_t dx8 = 8 * int64_t{x} - s.fx8;
          const uint64_t ax = uint64_t(dx8 * dx8), bx = uint64_t((dx8 + 8) * (dx8 + 8));
          corners = int(ax + ay < s.rr8) + int(bx + ay < s.rr8) + int(ax + by < s.rr8) +
                    int(bx + by < s.rr8);
          if (corners == 0) continue;
        }
        SmallPixel(info, prm, s, sampler, w64, row + x, x, y, corners, mrow);
      }
    } else {
      int64_t oa = x0, ob = xEnd - 1, ia = 1, ib = 0;
      // Some corner inside: dx8 or dx8 + 8 within [-K, K], K the largest with K^2 below
      // rr8 - (nearer row corner)^2; all inside: dx8 in [-K', K' - 8] with the farther one. The
      // shape holds both spans of the row.
      if (!s.small && !SmallRowSpan(*shape, y, ox, oy, x0, xEnd - 1, oa, ob, ia, ib)) continue;
      sampler.Row(y);
      if constexpr (kSingle && kFast) {
        if (hardRims) {
          SmallHardRow(info, sampler, rimV, row, oa, ob, ia, ib, runV, s.aboveLimit);
          continue;
        }
      }
      if constexpr (std::is_same_v<P, TBpp64>) {
        if (rowBlock) {
          // The whole row's opacities first, rim and run, gathered for a pass of the block kernel
          // over several rows.
          const int m = int(ob - oa + 1);
          batch.Reserve(m, info->color);
          uint32_t* const vs = batch.vs + batch.n;
          uint8_t* const live = batch.live + batch.n;
          if (!row64.Edge(y, oa, ob, ia, ib, vs, live, m < kInPlaceFrom, batch)) {
            rc.Count(info, s, sampler, oa, ob, ia, ib);
            row64.Values(rc, y, oa, ob, ia, ib, mrow, m < kInPlaceFrom, batch, vs, live);
          }
          if (m < kInPlaceFrom) {
            batch.Add(row + oa, m);  // as AddPiece64 takes a short row
          } else {
            AddPiece64(batch, row + oa, m, vs, live, info->color);
          }
          continue;
        }
      }
      if constexpr (std::is_same_v<P, TBpp16>) {
        if (edge16.on) {
          uint32_t vs[128];
          uint8_t live[128];
          if (edge16.Row(y, oa, ob, ia, ib, vs, live)) {
            // A pixel that is not live has opacity 0, which leaves it as it is under both rules.
            const int m = int(ob - oa + 1);
            if (info->above) {
              AirRunSingle<TBpp16, true>(info->color.v, row + oa, vs, m);
            } else {
              AirRunSingle<TBpp16, false>(info->color.v, row + oa, vs, m);
            }
            continue;
          }
        }
      }
      rc.Count(info, s, sampler, oa, ob, ia, ib);
      if constexpr (std::is_same_v<P, TBpp64>) {
        if (liquifyRows && ob - oa + 1 >= 16) {
          // The row's opacities (0 for a pixel left alone), then the row kernel; the rows of
          // the smallest dabs cost less pixel by pixel.
          uint32_t vs[128];
          for (int64_t x = oa; x <= ob; ++x) {
            const bool inner = ia <= ib && x >= ia && x <= ib;
            uint32_t v = 0;
            if (!SmallValue(info, prm, s, sampler, row + x, int(x), y, inner ? 4 : 1, mrow, v,
                            inner ? -1 : rc.Known(x))) {
              v = 0;
            }
            vs[x - oa] = v;
          }
          LiquifyRow(liquify, row + oa, vs, int(ob - oa + 1), prm.tileX + int(oa), prm.tileY + y);
          continue;
        }
        if (mixRows) {
          // A soft dab's fully covered pixels take their falloff weights as the plain rules'
          // soft runs do (see AirRun): the same opacities, stepped instead of divided; a hard
          // dab's take runV. airRun: the run's opacities are in runVs.
          uint32_t runVs[128];
          const bool airRun = (mixAirRuns || mixRuns) && ia <= ib;
          if (airRun && !mixAirRuns) {
            std::fill_n(runVs, int(ib - ia + 1), runV);
          } else if (airRun) {
            AirWeights(runVs, int(ib - ia + 1), prm.airTable, RunIndex(s, y, ia), runV,
                       runV == CircleFull<P>() ? TAirWeight::kEntry : TAirWeight::kScale16,
                       prm.airWords);
          }
          // The run's pixels within [oa, ob] are copied from runVs by MixRowOf.
          const int64_t ra = std::max(ia, oa), rb = std::min(ib, ob);
          MixRowOf(
              info, w64, mixRule, row, oa, ob + 1, y, prm,
              [&](int64_t x, uint32_t& v) {
                const bool in = ia <= ib && x >= ia && x <= ib;
                return SmallValue(info, prm, s, sampler, row + x, int(x), y, in ? 4 : 1, mrow, v,
                                  in ? -1 : rc.Known(x));
              },
              airRun ? runVs + (ra - ia) : nullptr, ra, rb);
          continue;
        }
      }
      for (int64_t x = oa; x <= ob; ++x) {
        if (x == ia && ia <= ib) {
          if (runs) {
            RunWrite(info, row + ia, ib - ia + 1, runV);
          } else if (airRuns) {
            AirRun(info, row + ia, ib - ia + 1, runV, runV == CircleFull<P>(), prm.airTable,
                   prm.airWords, RunIndex(s, y, ia));
          } else {
            for (int64_t i = ia; i <= ib; ++i) {
              SmallPixel(info, prm, s, sampler, w64, row + i, int(i), y, 4, mrow);
            }
          }
          x = ib;
          continue;
        }
        SmallPixel(info, prm, s, sampler, w64, row + x, int(x), y, 1, mrow, rc.Known(x));
      }
    }
  }
  if constexpr (std::is_same_v<P, TBpp64>) batch.Pass(info->color);
}

// The opacity of pixel x of a large dab's row y, d2 its squared distance from the centre. A
// pixel the mask hides gets 0.
template <class P>
__attribute__((always_inline)) inline uint32_t PixelWeight(
    const CCircleInfo<P>* info, const CFillCircleTiledParam& prm, const TBpp8* mrow, int64_t x,
    int y, int64_t d2, uint32_t base, int64_t RR, uint64_t ring, bool useTable, int64_t R,
    double tableInv) {
  uint32_t v = base;
  if (mrow != nullptr) {
    const uint32_t m = mrow[x].v;
    if (m == 0) return 0;
    v = R8(m * uint32_t(info->alpha));
  }
  if (useTable) v = ApplyWeight<P>(v, prm.airTable[DivExact(uint64_t(4 * d2), uint64_t(R), tableInv)]);
  if (prm.texture != nullptr) v = ApplyTexture<P>(v, prm, prm.tileX + int(x), prm.tileY + y);
  if (info->aa && uint64_t(RR - d2) < ring) {
    v = uint32_t(uint64_t{v} * uint64_t(RR - d2) / ring);
  }
  return v;
}

// The 16-bit opacities of pixels [xa, xb) of a large dab's row dy (cx the centre's column) with
// a falloff table and neither mask nor texture: the table's weights at base, stepped as the plain
// rules' soft runs step them (index 4 d2 / R, see AirRun), then the ramp's pixels scaled one by
// one. [ra, rb]: the pixels off the ramp, which keep their weights (empty when ra > rb).
void RowOpacities(bool aa, const CFillCircleTiledParam& prm, uint32_t* vs, int64_t xa, int64_t xb,
                  int64_t cx, int64_t dy, int64_t R, int64_t RR, uint64_t ring, uint32_t base,
                  int64_t& ra, int64_t& rb) {
  const int64_t d0 = xa - cx;
  AirWeights(vs, int(xb - xa), prm.airTable, CAirIndex{R, 4 * (d0 * d0 + dy * dy), 4 * (2 * d0 + 1), 8},
             base, TAirWeight::kScale16, prm.airWords);
  ra = xa;
  rb = xb - 1;
  if (!aa) return;
  // Off the ramp: RR - d2 >= ring, i.e. (x - cx)^2 < RR - ring - dy^2 + 1.
  const int64_t k2 = SqrtBelow(RR - int64_t(ring) - dy * dy + 1);
  ra = k2 >= 0 ? std::max<int64_t>(xa, cx - k2) : xb;
  rb = k2 >= 0 ? std::min<int64_t>(xb - 1, cx + k2) : xa - 1;
  for (int64_t x = xa; x < xb; ++x) {
    if (x == ra && ra <= rb) {
      x = rb;
      continue;
    }
    const int64_t d2 = (x - cx) * (x - cx) + dy * dy;
    if (uint64_t(RR - d2) < ring) vs[x - xa] = uint32_t(uint64_t{vs[x - xa]} * uint64_t(RR - d2) / ring);
  }
}

// The same without a falloff table: base, scaled on the ramp as PixelWeight scales it.
void RowOpacitiesFlat(bool aa, uint32_t* vs, int64_t xa, int64_t xb, int64_t cx, int64_t dy,
                      int64_t RR, uint64_t ring, uint32_t base) {
  std::fill(vs, vs + (xb - xa), base);
  if (!aa) return;
  const int64_t k2 = SqrtBelow(RR - int64_t(ring) - dy * dy + 1);
  const int64_t ra = k2 >= 0 ? std::max<int64_t>(xa, cx - k2) : xb;
  const int64_t rb = k2 >= 0 ? std::min<int64_t>(xb - 1, cx + k2) : xa - 1;
  for (int64_t x = xa; x < xb; ++x) {
    if (x == ra && ra <= rb) {
      x = rb;
      continue;
    }
    const int64_t d2 = (x - cx) * (x - cx) + dy * dy;
    if (uint64_t(RR - d2) < ring) vs[x - xa] = uint32_t(uint64_t{base} * uint64_t(RR - d2) / ring);
  }
}

// The large kernel. kFast: within each row's span the pixels off the ramp take one constant
// opacity when nothing varies per pixel, written as a run.
template <bool kFast, class Tile>
void FillLargeImpl(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                   const CFillCircleTiledParam& prm) {
  using P = typename Tile::Pixel;
  const double lx = prm.x - prm.tileX, ly = prm.y - prm.tileY;
  const int64_t cx = int64_t(std::floor(lx)), cy = int64_t(std::floor(ly));
  const int64_t R = int64_t(prm.r);
  const int64_t RR = R * R;
  uint64_t ring = uint64_t(RR - (R - 1) * (R - 1));
  if (info->aa) ring *= uint64_t(int64_t{info->softEdge} + 1);
  const uint32_t alpha = info->alpha;
  const uint32_t base = prm.maskFlat == 255 ? alpha : R8(uint32_t(prm.maskFlat) * alpha);
  const bool useTable = info->air && prm.airTable != nullptr && R > 0;
  const double tableInv = R > 0 ? 1.0 / double(R) : 0.0;
  const Write64 w64 = MakeWrite64(info, prm);
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (w64.mode < 0) return;
  }
  const bool plainPixels =
      kFast && prm.maskTile == nullptr && prm.texture == nullptr && PlainRule(info, w64);
  const bool runs = plainPixels;
  // Liquify through a window: each row's opacities first, then the row kernel.
  CLiquifyRowDab liquify;
  const bool liquifyRows = kFast && LiquifyRows(info, w64, liquify);
  if constexpr (std::is_same_v<P, TBpp64>) {
    // Most liquify tiles take their opacities from a stamp of the dab instead (the same rows).
    if (liquifyRows && LiquifyLargeTile(liquify, *info, tile, prm)) return;
  }
  uint32_t vs[128];
  const bool mixRows = kFast && MixRule(info, w64);
  const MixRowRule mixRule{w64.mode == 1, w64.mode == 1 ? info->keepAlpha : info->lockAlpha};
  const int yEnd = prm.clip.y + prm.clip.height;
  for (int y = prm.clip.y; y < yEnd; ++y) {
    const int64_t dy = y - cy;
    // Only the pixels with (x - cx)^2 < RR - dy^2 are inside.
    const int64_t k = SqrtBelow(RR - dy * dy);
    if (k < 0) continue;
    const int64_t xa = std::max<int64_t>(prm.clip.x, cx - k);
    const int64_t xb = std::min<int64_t>(int64_t{prm.clip.x} + prm.clip.width, cx + k + 1);
    if (xa >= xb) continue;
    P* row = tile->PixelAddress(0, y);
    const TBpp8* mrow = prm.maskTile != nullptr ? prm.maskTile->PixelAddress(0, y) : nullptr;
    // Off the ramp: RR - d2 >= ring, i.e. (x - cx)^2 < RR - ring - dy^2 + 1.
    int64_t ia = 1, ib = 0;
    if (runs) {
      const int64_t lim = info->aa ? RR - int64_t(ring) - dy * dy + 1 : RR - dy * dy;
      const int64_t k2 = SqrtBelow(lim);
      if (k2 >= 0) {
        ia = std::max<int64_t>(xa, cx - k2);
        ib = std::min<int64_t>(xb - 1, cx + k2);
      }
    }
    if (liquifyRows) {
      if (useTable && mrow == nullptr && prm.texture == nullptr) {
        int64_t ra, rb;
        RowOpacities(info->aa, prm, vs, xa, xb, cx, dy, R, RR, ring, base, ra, rb);
      } else {
        for (int64_t x = xa; x < xb; ++x) {
          const int64_t d2 = (x - cx) * (x - cx) + dy * dy;
          vs[x - xa] = PixelWeight<P>(info, prm, mrow, x, y, d2, base, RR, ring, useTable, R, tableInv);
        }
      }
      if constexpr (std::is_same_v<P, TBpp64>) {
        LiquifyRow(liquify, row + xa, vs, int(xb - xa), prm.tileX + int(xa), prm.tileY + y);
      }
      continue;
    }
    // The opacity of a pixel off the run, or false when it is left as it is.
    auto value = [&](int64_t x, uint32_t& out) {
      if (mrow != nullptr && mrow[x].v == 0) return false;
      const int64_t d2 = (x - cx) * (x - cx) + dy * dy;
      out = PixelWeight<P>(info, prm, mrow, x, y, d2, base, RR, ring, useTable, R, tableInv);
      return true;
    };
    if constexpr (std::is_same_v<P, TBpp64>) {
      if (mixRows) {
        if (useTable && mrow == nullptr && prm.texture == nullptr) {
          int64_t ra, rb;
          RowOpacities(info->aa, prm, vs, xa, xb, cx, dy, R, RR, ring, base, ra, rb);
          MixRowOf(
              info, w64, mixRule, row, xa, xb, y, prm,
              [&](int64_t x, uint32_t& out) {
                out = vs[x - xa];
                return true;
              },
              ra <= rb ? vs + (ra - xa) : nullptr, ra, rb);
        } else if (mrow == nullptr && prm.texture == nullptr) {
          // PixelWeight without table, mask or texture: base, scaled on the ramp; every pixel
          // live, so the row's opacities go to the write at once.
          RowOpacitiesFlat(info->aa, vs, xa, xb, cx, dy, RR, ring, base);
          MixRowOf(
              info, w64, mixRule, row, xa, xb, y, prm,
              [&](int64_t x, uint32_t& out) {
                out = vs[x - xa];
                return true;
              },
              vs, xa, xb - 1);
        } else {
          MixRowOf(info, w64, mixRule, row, xa, xb, y, prm, value);
        }
        continue;
      }
    }
    for (int64_t x = xa; x < xb; ++x) {
      if (x == ia && ia <= ib) {
        if (!useTable) {
          RunWrite(info, row + ia, ib - ia + 1, base);
        } else {
          // Index 4 d2 / R with d2 = (i - cx)^2 + dy^2: 4 d2 changes by 4 (2 (i - cx) + 1)
          // from one pixel to the next, and that by 8.
          const int64_t d0 = ia - cx;
          const CAirIndex index{R, 4 * (d0 * d0 + dy * dy), 4 * (2 * d0 + 1), 8};
          AirRun(info, row + ia, ib - ia + 1, base, false, prm.airTable, prm.airWords, index);
        }
        x = ib;
        continue;
      }
      uint32_t v;
      if (!value(x, v)) continue;
      WritePixel(info, row + x, v, prm.tileX + int(x), prm.tileY + y, &w64);
    }
  }
}

}  // namespace

template <class Tile>
void CFillCircleTiledUtil::FillSmall(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                                     const CFillCircleTiledParam& prm) {
  if constexpr (!std::is_same_v<typename Tile::Pixel, TBpp1>) {
    // The shapes hold a row of half-widths as long as the dab is wide: beyond the radii Fill
    // sends here, a direct call takes the plain form (the same pixels).
    if (prm.r < kSmallShapeLimit) {
      FillSmallImpl<true>(info, tile, prm);
    } else {
      FillSmallImpl<false>(info, tile, prm);
    }
  }
}

namespace {

// PixelAddress(0, y) of a tile without its virtual call (a row of a small dab asks for two), or
// nullptr past the tile.
template <class Image>
auto TileRowAt(Image* t, int64_t y) -> decltype(t->Pixels()) {
  return y >= 0 && y < t->Height() && t->Width() > 0 ? t->Pixels() + y * t->Width() : nullptr;
}

// The 16-bit rows of a small dab gathered for one EdgeRows16 call, then written piece by piece
// (a row's left and right tile). Each row's opacities take a multiple of 16 entries, the room
// EdgeRows16 asks for.
struct DensityRow16 {
  TBpp16* left;
  TBpp16* right;
  int mLeft, m;
  int leftCol, rightCol;  // the pieces' first columns in their tile rows
};

// AirRunSingle on the 16-bit pieces of gathered rows, the opacities of row i at jobs[i].vs, in
// the widest vector form the processor has (the baseline has no 32-bit lane multiply): one call
// for them all, as a call per piece of a few pixels cost about as much as its writes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void WriteRows16(const DensityRow16* rows, const CEdgeRowJob* jobs, int count, uint32_t c,
                 bool above) {
  for (int i = 0; i < count; ++i) {
    const DensityRow16& r = rows[i];
    const uint32_t* v = jobs[i].vs;
    if (above) {
      if (r.left != nullptr) AirRunSingle<TBpp16, true>(c, r.left, v, r.mLeft);
      if (r.right != nullptr) AirRunSingle<TBpp16, true>(c, r.right, v + r.mLeft, r.m - r.mLeft);
    } else {
      if (r.left != nullptr) AirRunSingle<TBpp16, false>(c, r.left, v, r.mLeft);
      if (r.right != nullptr) AirRunSingle<TBpp16, false>(c, r.right, v + r.mLeft, r.m - r.mLeft);
    }
  }
}

#if defined(__x86_64__)
// WriteRows16 on AVX2: each piece in steps of eight pixels, as few as hold it, placed within its
// tile row (a piece is 4-9 pixels, which fell to the scalar tail of the vector loop). The
// columns of a step outside the piece are read and written back unchanged: their opacity is 0,
// under which both rules give the pixel back (the pieces of one pass are each the only writer of
// their columns). The opacities are loaded under the step's mask, from before the piece too
// where a step starts before it: the room before a row's opacities is the batch's own
// (DensityRows16::kHead).
__attribute__((target("avx2"), always_inline)) inline void WritePiece16Avx2(TBpp16* p, int col,
                                                                             int m,
                                                                             const uint32_t* v,
                                                                             __m256i c,
                                                                             bool above) {
  if (m <= 0) return;
  const int steps = (m + 7) >> 3;
  const int first = std::min(col, 128 - 8 * steps);  // the first step's column
  uint16_t* q = reinterpret_cast<uint16_t*>(p) - (col - first);
  const uint32_t* vq = v - (col - first);
  const __m256i one = _mm256_set1_epi32(1), full = _mm256_set1_epi32(65535),
                vm = _mm256_set1_epi32(m), eight = _mm256_set1_epi32(8);
  // Lane l of a step stands for the piece's pixel at - the step's pixels before the piece.
  __m256i at = _mm256_add_epi32(_mm256_set1_epi32(first - col),
                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  for (int i = 0; i < steps; ++i, q += 8, vq += 8) {
    const __m256i in = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), at),
                                           _mm256_cmpgt_epi32(vm, at));
    const __m256i vv = _mm256_maskload_epi32(reinterpret_cast<const int*>(vq), in);
    const __m256i px = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<__m128i*>(q)));
    __m256i out;
    if (above) {
      // max(R16(c v), p), R16(t) = (t + 1 + ((t + 1) >> 16)) >> 16 within 32 bits (c, v <= 65535).
      const __m256i t1 = _mm256_add_epi32(_mm256_mullo_epi32(c, vv), one);
      out = _mm256_max_epu32(
          _mm256_srli_epi32(_mm256_add_epi32(t1, _mm256_srli_epi32(t1, 16)), 16), px);
    } else {
      // t = v c + 1 + (65535 - v) p, then ((t >> 16) + t) >> 16, all below 2^32.
      const __m256i t = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(vv, c), one),
                                         _mm256_mullo_epi32(_mm256_sub_epi32(full, vv), px));
      out = _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 16)), 16);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q),
                     _mm_packus_epi32(_mm256_castsi256_si128(out),
                                      _mm256_extracti128_si256(out, 1)));
    at = _mm256_add_epi32(at, eight);
  }
}

__attribute__((target("avx2"))) void WriteRows16Avx2(const DensityRow16* rows,
                                                     const CEdgeRowJob* jobs, int count,
                                                     uint32_t c, bool above) {
  const __m256i vc = _mm256_set1_epi32(int32_t(c));
  for (int i = 0; i < count; ++i) {
    const DensityRow16& r = rows[i];
    const uint32_t* v = jobs[i].vs;
    if (r.left != nullptr) WritePiece16Avx2(r.left, r.leftCol, r.mLeft, v, vc, above);
    if (r.right != nullptr) {
      WritePiece16Avx2(r.right, r.rightCol, r.m - r.mLeft, v + r.mLeft, vc, above);
    }
  }
}

bool HasWriteRows16Avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

// The pieces' writes in the widest form the processor has.
inline void WriteDensityRows16(const DensityRow16* rows, const CEdgeRowJob* jobs, int count,
                               uint32_t c, bool above) {
#if defined(__x86_64__)
  static const bool avx2 = HasWriteRows16Avx2();
  if (avx2) return WriteRows16Avx2(rows, jobs, count, c, above);
#endif
  WriteRows16(rows, jobs, count, c, above);
}

struct DensityRows16 {
  static constexpr int kRows = 64;
  static constexpr int kRoom = 2048;
  // Room before the first row's opacities, which the vector writes may address (masked off).
  static constexpr int kHead = 8;
  using Row = DensityRow16;
  alignas(32) uint32_t vsRoom[kHead + kRoom];
  uint32_t* Vs() { return vsRoom + kHead; }
  alignas(32) uint8_t live[kRoom];
  CEdgeRowJob jobs[kRows];
  Row rows[kRows];
  int count = 0, used = 0;

  static int Room(int m) { return (m + 15) & ~15; }
  // Room for a row of m pixels (m <= 256), writing what is gathered first if need be.
  void Reserve(int m, const CEdgeRow16& e, uint32_t c, bool above) {
    if (count == kRows || used + Room(m) > kRoom) Pass(e, c, above);
  }
  void Add(int m) {
    ++count;
    used += Room(m);
  }
  // A pixel that is not live has opacity 0, which leaves it as it is under both rules.
  void Pass(const CEdgeRow16& e, uint32_t c, bool above) {
    if (count == 0) return;
    EdgeRows16(e, jobs, count);
    WriteDensityRows16(rows, jobs, count, c, above);
    count = used = 0;
  }
};

// FillSmallCountedRows: the tiles of a counted small dab, or of a hard one whose rims are
// looked up by count (FillSmallImpl's hardRims), one after another, the set-up that is the same
// for all of them made once (FillSmallImpl's for each tile: the dab's constants, the opacity of
// every count; each tile's frame, counts block or shape offset, and clip are its own).
template <class P, class Tile>
bool FillSmallCountedOf(const CCircleInfo<P>* info, Tile* const* tiles,
                        const CFillCircleTiledParam* const* params, int n) {
  if (n < 2 || n > 4) return false;
  const CFillCircleTiledParam& p0 = *params[0];
  // FillSmall's fast form only (Fill sends the whole tiles and those from radius 50 elsewhere).
  if (!(p0.r < kSmallShapeLimit) || !(p0.r < 50.0)) return false;
  // Told apart before the set-up: the soft dabs above radius 3 have a walk of their own.
  const int N = circle_detail::SampleGrid(info->sample);
  const bool counted = CFillCircleTiledUtil::SmallCounted(
      p0.r, N, circle_detail::AtLeast1(info->sampleStepX),
      circle_detail::AtLeast1(info->sampleStepY));
  const bool hard = !counted && !info->air && info->aa && p0.shape != nullptr && p0.r > 3.0;
  if (!counted && !hard) return false;
  for (int i = 0; i < n; ++i) {
    const CFillCircleTiledParam& q = *params[i];
    if (q.whole != 0 || q.r != p0.r || q.texture != nullptr || q.maskTile != nullptr ||
        q.maskFlat != p0.maskFlat || q.shape != p0.shape) {
      return false;
    }
  }
  const SmallSetup<P> s(info, p0, hard);
  if (s.E != 0 || (hard && s.covOf == nullptr)) return false;
  if (counted) {
    IntervalSampler sampler(s, nullptr, 0);
    const uint32_t* vOf = SmallCountedValues(sampler.perPixel, s.alpha, info->aa, p0.maskFlat);
    for (int i = 0; i < n; ++i) {
      const CFillCircleTiledParam& q = *params[i];
      const double lx = q.x - q.tileX, ly = q.y - q.tileY;
      if (i > 0) {
        // The tile's own frame, as SmallSetup and IntervalSampler make it.
        const CSmallDabShape::Key key = CSmallDabShape::Key::Of(lx, ly, q.r, s.N);
        sampler.block = SmallCounts::For(key, s.stepX, s.stepY, sampler.qx, sampler.qy);
        sampler.fxN = key.fxN;
      }
      CountedSmallTile(info, tiles[i], q.clip, sampler, vOf, s.aboveLimit, lx, ly, q.r);
    }
    return true;
  }
  // Every tile's frame must be the shape's shifted by the tile (as ShapeFor takes the shape)
  // before a pixel is written.
  const CSmallDabShape& shape = *p0.shape;
  int64_t fxN[4];
  for (int i = 0; i < n; ++i) {
    const CFillCircleTiledParam& q = *params[i];
    const CSmallDabShape::Key key =
        i == 0 ? s.key : CSmallDabShape::Key::Of(q.x - q.tileX, q.y - q.tileY, q.r, s.N);
    if (!ShapeFits(shape, key, q.tileX, q.tileY)) return false;
    fxN[i] = key.fxN;
  }
  IntervalSampler sampler(s, &shape, 0);
  uint32_t rimOf[kCovTable + 1];
  const uint32_t* rimV = s.covOf;
  uint32_t runV = s.alpha;
  if (p0.maskFlat != 255) {
    for (int i = 0; i <= sampler.perPixel; ++i) rimOf[i] = R8(s.covOf[i] * p0.maskFlat);
    rimV = rimOf;
    runV = R8(runV * p0.maskFlat);
  }
  for (int i = 0; i < n; ++i) {
    const CFillCircleTiledParam& q = *params[i];
    sampler.fxN = fxN[i];
    sampler.oy = q.tileY;
    const int x0 = q.clip.x, xEnd = q.clip.x + q.clip.width, yEnd = q.clip.y + q.clip.height;
    for (int y = q.clip.y; y < yEnd; ++y) {
      P* row = tiles[i]->PixelAddress(0, y);
      if (row == nullptr) continue;
      int64_t oa, ob, ia, ib;
      if (!SmallRowSpan(shape, y, q.tileX, q.tileY, x0, xEnd - 1, oa, ob, ia, ib)) continue;
      sampler.Row(y);
      SmallHardRow(info, sampler, rimV, row, oa, ob, ia, ib, runV, s.aboveLimit);
    }
  }
  return true;
}

// FillSmallRows of both depths: 64-bit tiles through the block kernel, 16-bit ones (the
// density of 16- and 64-bit layers) for the usual soft brush's rows (SmallEdge16).
// One dab's records in one 2 x 2 block of cells: the same dab (position, radius, shape, mask
// and falloff, and alike(q) for what a caller also needs equal), each record's own geometry the
// shape's, and two tiles side by side cutting the same rows at the edge between them. Fills
// at[row][column] with the records' indices (-1 where the block has none) and (x0, y0) with the
// block's corner; false where the records are no such block.
template <class Alike>
bool SmallDabBlock(const CFillCircleTiledParam* const* params, int n, const CSmallDabShape& shape,
                   int subN, const Alike& alike, int (&at)[2][2], int32_t& x0, int32_t& y0) {
  const CFillCircleTiledParam& p0 = *params[0];
  x0 = p0.tileX, y0 = p0.tileY;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, params[i]->tileX);
    y0 = std::min(y0, params[i]->tileY);
  }
  at[0][0] = at[0][1] = at[1][0] = at[1][1] = -1;
  // Each record's key is the shape's shifted by its cell when its x parts and its y parts are:
  // its radius is the first record's, and the callers hold the shape's key to that record's (in
  // image coordinates) on the grid subN. The records of a column share the x parts, those of a
  // row the y parts, so each column and row is checked once.
  if (shape.key.N != subN) return false;
  int columnFits[2] = {-1, -1}, rowFits[2] = {-1, -1};
  for (int i = 0; i < n; ++i) {
    const CFillCircleTiledParam& q = *params[i];
    const bool same = q.x == p0.x && q.y == p0.y && q.r == p0.r && q.whole == 0 &&
                      q.shape == p0.shape && q.maskTile == nullptr && q.maskFlat == p0.maskFlat &&
                      q.airTable == p0.airTable && q.airWords == p0.airWords &&
                      q.airEntries == p0.airEntries && alike(q);
    const int64_t cx = int64_t{q.tileX} - x0, cy = int64_t{q.tileY} - y0;
    if (!same || (cx != 0 && cx != 128) || (cy != 0 && cy != 128)) return false;
    int& slot = at[cy / 128][cx / 128];
    if (slot >= 0) return false;
    slot = i;
    int& columnFit = columnFits[cx / 128];
    if (columnFit < 0) {
      int64_t fN, f8;
      CSmallDabShape::Key::PartsOf(q.x - q.tileX, subN, fN, f8);
      columnFit = fN + int64_t{subN} * q.tileX == shape.key.fxN &&
                  f8 + 8 * int64_t{q.tileX} == shape.key.fx8;
    }
    int& rowFit = rowFits[cy / 128];
    if (rowFit < 0) {
      int64_t fN, f8;
      CSmallDabShape::Key::PartsOf(q.y - q.tileY, subN, fN, f8);
      rowFit = fN + int64_t{subN} * q.tileY == shape.key.fyN &&
               f8 + 8 * int64_t{q.tileY} == shape.key.fy8;
    }
    if (columnFit == 0 || rowFit == 0) return false;
    if (q.clip.width <= 0 || q.clip.height <= 0) return false;
  }
  for (auto& band : at) {
    if (band[0] < 0 || band[1] < 0) continue;
    const NRECT& l = params[band[0]]->clip;
    const NRECT& r = params[band[1]]->clip;
    if (l.y != r.y || l.height != r.height || l.x + l.width != 128 || r.x != 0) return false;
  }
  return true;
}

// A row of the block: its left tile li and right tile ri (-1 where none), the image rows it
// covers [y0, y1), its tiles' top ty and the image columns [xa, xb] of their clips, the right
// tile's from x0 + 128. False where the row of the block is empty.
struct SmallDabBand {
  int64_t ty, y0, y1, xa, xb;
};
inline bool BandOf(const CFillCircleTiledParam* const* params, int li, int ri, int32_t x0,
                   SmallDabBand* b) {
  if (li < 0 && ri < 0) return false;
  const CFillCircleTiledParam& any = *params[li >= 0 ? li : ri];
  const int64_t edge = int64_t{x0} + 128;
  b->ty = any.tileY;
  b->y0 = b->ty + any.clip.y;
  b->y1 = b->y0 + any.clip.height;
  b->xa = li >= 0 ? x0 + params[li]->clip.x : edge + params[ri]->clip.x;
  b->xb = ri >= 0 ? edge + params[ri]->clip.x + params[ri]->clip.width - 1
                  : x0 + params[li]->clip.x + params[li]->clip.width - 1;
  return true;
}

// A row of EdgeRowsAcross64 with a piece of kInPlaceFrom pixels or more: its opacities made at
// once (its job's vs and live at the batch's end) and its whole blocks blended in place
// (AddPiece64). Out of line: a small dab has few.
__attribute__((noinline)) void WideEdgeRow64(const CEdgeRow16& e, DabRowBatch64& batch,
                                             const CEdgeRowJob& job, TBpp64* pl, TBpp64* pr,
                                             int mLeft, const TBpp64& colour) {
  batch.FlushEdges();
  EdgeRows16(e, &job, 1);
  if (pl != nullptr) AddPiece64(batch, pl, mLeft, job.vs, job.live, colour);
  if (pr != nullptr) {
    AddPiece64(batch, pr, job.m - mLeft, job.vs + mLeft, job.live + mLeft, colour);
  }
}

// A row's pixels oa..ob over the rows of the tiles left and right of edge: a row a tile does not
// have (none should be missing) is left out, as tile by tile, and the interior ia..ib (empty where
// ia > ib) kept within what is left. False where nothing is left.
template <class P>
__attribute__((always_inline)) inline bool ClipRowToTiles(int64_t edge, const P* left,
                                                          const P* right, int64_t& oa, int64_t& ob,
                                                          int64_t& ia, int64_t& ib) {
  if (oa < edge && left == nullptr) oa = edge;
  if (ob >= edge && right == nullptr) ob = edge - 1;
  if (oa > ob) return false;
  if (ia <= ib) {
    ia = std::max(ia, oa);
    ib = std::min(ib, ob);
  }
  return true;
}

// FillSmallRowsOf's rows for the usual soft 64-bit dab (opacities from EdgeRows16 alone, the
// block's sub-sample columns checked to fit 32-bit lanes): each row a job queued for the pass
// and its two pieces gathered. Apart from the other row forms, whose locals crowded the
// registers there, and with the dab's and the tiles' values read once into locals: each row
// reloaded them through pointers, since the batch's stores may alias them.
template <class Tile>
__attribute__((noinline)) void EdgeRowsAcross64(const SmallRow64& row64,
                                                const CSmallDabShape& shape, Tile* const* tiles,
                                                const CFillCircleTiledParam* const* params,
                                                const int (&at)[2][2], int32_t x0,
                                                const TBpp64& colour, DabRowBatch64& batch) {
  const SmallSetup<TBpp64>& s = row64.s;
  const CEdgeRow16* const edgeRow = &row64.edge.edgeRow;
  const int64_t edge = int64_t{x0} + 128;
  const int64_t N = s.N, fxN = s.fxN, fx8 = s.fx8, fy8 = s.fy8, r4 = s.r4;
  const int64_t rr8 = int64_t(s.rr8);
  // PixelRow and SampleRow of the shape (its key is s.key).
  const CSmallDabShape::Row* const spans = shape.rows.data();
  const int64_t spanCount = int64_t(shape.rows.size()), spanY0 = shape.y0;
  const int32_t* const kN = shape.kN.data();
  const int32_t* const kNone = shape.none.data();
  const int64_t kLim = shape.key.rN + shape.key.N, fyN = shape.key.fyN;
  // A tile's row y - ty as TileRowAt gives it.
  struct TileRows {
    TBpp64* px = nullptr;
    int64_t w = 0, h = 0;
    TBpp64* At(int64_t r) const { return r >= 0 && r < h && w > 0 ? px + r * w : nullptr; }
  };
  for (const auto& band : at) {
    const int li = band[0], ri = band[1];
    SmallDabBand b;
    if (!BandOf(params, li, ri, x0, &b)) continue;
    const int64_t ty = b.ty, xa = b.xa, xb = b.xb;
    TileRows lt, rt;
    if (li >= 0) lt = {tiles[li]->Pixels(), tiles[li]->Width(), tiles[li]->Height()};
    if (ri >= 0) rt = {tiles[ri]->Pixels(), tiles[ri]->Width(), tiles[ri]->Height()};
    // The batch's counts in locals, written back before anything else reads them: kept in the
    // batch, each row's stores and loads of them waited on one another.
    int rows = batch.rows, n = batch.n, edgeCount = batch.edgeCount;
    const auto sync = [&] {
      batch.rows = rows;
      batch.n = n;
      batch.edgeCount = edgeCount;
    };
    const auto reload = [&] {
      rows = batch.rows;
      n = batch.n;
      edgeCount = batch.edgeCount;
    };
    for (int64_t y = b.y0; y < b.y1; ++y) {
      const int64_t j = y - spanY0;
      if (j < 0 || j >= spanCount) continue;
      const CSmallDabShape::Row& span = spans[j];
      if (span.oa > span.ob) continue;
      int64_t oa = std::max<int64_t>(xa, span.oa), ob = std::min<int64_t>(xb, span.ob);
      if (oa > ob) continue;
      int64_t ia = 1, ib = 0;
      if (span.ia <= span.ib) {
        ia = std::max<int64_t>(oa, span.ia);
        ib = std::min<int64_t>(ob, span.ib);
      }
      TBpp64* left = oa < edge ? lt.At(y - ty) : nullptr;
      TBpp64* right = ob >= edge ? rt.At(y - ty) : nullptr;
      if (!ClipRowToTiles(edge, left, right, oa, ob, ia, ib)) continue;
      const int m = int(ob - oa + 1);
      const int mLeft = oa < edge ? int(std::min(ob + 1, edge) - oa) : 0;
      TBpp64* const pl = mLeft > 0 ? left + (oa - x0) : nullptr;
      TBpp64* const pr = m > mLeft ? right + (oa + mLeft - edge) : nullptr;
      // DabRowBatch64::Reserve(m, colour, 2).
      if (n + m > DabRowBatch64::kPixels || rows + 2 > DabRowBatch64::kRows) {
        sync();
        batch.Pass(colour);
        reload();
      }
      const bool wide = mLeft >= kInPlaceFrom || m - mLeft >= kInPlaceFrom;
      // SmallEdge16::Job's values, its lane check done for the block.
      CEdgeRowJob wideJob;
      CEdgeRowJob& job = wide ? wideJob : batch.edgeJobs[edgeCount];
      const int64_t sy = N * y - fyN;
      job.k = sy < -kLim || sy + N - 1 > kLim ? kNone : kN + (sy + kLim);
      job.vs = batch.vs + n;
      job.live = batch.live + n;
      job.m = m;
      job.j0 = ia <= ib ? int(ia - oa) : m;
      job.j1 = ia <= ib ? int(ib - oa) : m - 1;
      job.bx0 = int32_t(N * oa - fxN);
      // RunIndex(s, y, oa).
      const int64_t e8 = fy8 - (8 * y + 4), d0 = fx8 - (8 * oa + 4);
      job.d = rr8;
      job.n = (d0 * d0 + e8 * e8) * r4;
      job.delta = r4 * (64 - 16 * d0);
      job.s = 128 * r4;
      if (wide) {
        sync();
        WideEdgeRow64(*edgeRow, batch, job, pl, pr, mLeft, colour);
        reload();
        continue;
      }
      ++edgeCount;
      batch.edgeRow = edgeRow;
      // DabRowBatch64::Add of each piece.
      if (pl != nullptr) {
        batch.rowAt[rows] = pl;
        batch.rowLen[rows++] = mLeft;
        n += mLeft;
      }
      if (pr != nullptr) {
        batch.rowAt[rows] = pr;
        batch.rowLen[rows++] = m - mLeft;
        n += m - mLeft;
      }
    }
    sync();
  }
}

template <class P, class Tile>
bool FillSmallRowsOf(const CCircleInfo<P>* info, Tile* const* tiles,
                     const CFillCircleTiledParam* const* params, int n) {
  if (n < 2 || n > 4) return false;
  const CFillCircleTiledParam& p0 = *params[0];
  if (p0.r >= 50.0 || p0.shape == nullptr) return false;
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (info->color.a != 65535) return false;
  } else {
    // The 16-bit rows take the one pass only with falloff runs (SmallEdge16): a hard dab (a
    // pen's) goes tile by tile, told so before the set-up below.
    if (!info->air || p0.airTable == nullptr) return false;
  }
  // The dab in image coordinates: the frame of the shared shape.
  CFillCircleTiledParam prm = p0;
  prm.tileX = prm.tileY = 0;
  if (prm.maskTile != nullptr || !PlainRule(info, MakeWrite64(info, prm))) return false;
  SmallSetup<P> s(info, prm, true);
  const CSmallDabShape& shape = *prm.shape;
  if (!(shape.key == s.key)) return false;
  // The tiles: one dab's records, in one 2 x 2 block of cells, each of whose own geometry is the
  // shape's (so the tile by tile form would use the shape too).
  const auto alike = [&p0](const CFillCircleTiledParam& q) {
    return q.texture == p0.texture && q.textureOfsX == p0.textureOfsX &&
           q.textureOfsY == p0.textureOfsY && q.textureOp == p0.textureOp &&
           q.textureEffect == p0.textureEffect;
  };
  int at[2][2];
  int32_t x0, y0;
  if (!SmallDabBlock(params, n, shape, s.N, alike, at, x0, y0)) return false;

  IntervalSampler sampler(s, &shape, 0);
  const bool plainPixels = !s.small && s.E == 0 && prm.texture == nullptr;
  uint32_t runV = s.alpha;
  if (prm.maskFlat != 255) runV = R8(runV * prm.maskFlat);
  struct NoRow {};
  const auto row64 = [&] {
    if constexpr (std::is_same_v<P, TBpp64>) {
      return SmallRow64{info, prm, s, sampler, plainPixels && !info->air,
                        plainPixels && s.useTable, runV};
    } else {
      return NoRow{};
    }
  }();
  // A hard counted dab (radius 3 or less) without soft edge or texture: each pixel's opacity is
  // its count's (SmallValue's steps for it, as SmallCountedValues tables them), every pixel
  // live, looked up instead of taken through SmallValue pixel by pixel.
  const uint32_t* countedV = nullptr;
  if constexpr (std::is_same_v<P, TBpp64>) {
    if (sampler.block != nullptr && !info->air && s.E == 0 && prm.texture == nullptr) {
      countedV = SmallCountedValues(sampler.perPixel, s.alpha, info->aa, prm.maskFlat);
    }
  }
  const SmallEdge16<P> edgeRows(info, prm, s, sampler, false,
                                std::is_same_v<P, TBpp16> && plainPixels && s.useTable, runV);
  if constexpr (std::is_same_v<P, TBpp16>) {
    // Every row of the block must take the one pass, its sub-sample columns within 32-bit lanes,
    // before a pixel is written.
    if (!edgeRows.on || int64_t{s.N} * x0 - s.fxN <= -(int64_t{1} << 29) ||
        int64_t{s.N} * (int64_t{x0} + 256) - s.fxN >= (int64_t{1} << 29)) {
      return false;
    }
  }
  const P& colour = info->color;
  struct NoBatch {
    void Pass(const P&) {}
  };
  std::conditional_t<std::is_same_v<P, TBpp64>, DabRowBatch64, NoBatch> batch;
  struct NoRows {};
  std::conditional_t<std::is_same_v<P, TBpp16>, DensityRows16, NoRows> rows16;
  RimCounts rc;
  const bool tinyFromBlock = [&] {
    if constexpr (std::is_same_v<P, TBpp64>) {
      return row64.TinyFromBlock();
    } else {
      return false;
    }
  }();
  if constexpr (std::is_same_v<P, TBpp64>) {
    // The usual soft dab: every row's opacities from EdgeRows16, whose lane check then holds for
    // the whole block.
    if (countedV == nullptr && !tinyFromBlock && row64.edge.on && !s.small &&
        sampler.block == nullptr && int64_t{s.N} * x0 - s.fxN > -(int64_t{1} << 29) &&
        int64_t{s.N} * (int64_t{x0} + 256) - s.fxN < (int64_t{1} << 29)) {
      EdgeRowsAcross64(row64, shape, tiles, params, at, x0, colour, batch);
      batch.Pass(colour);
      return true;
    }
  }
  const int64_t edge = int64_t{x0} + 128;
  for (const auto& band : at) {
    const int li = band[0], ri = band[1];
    SmallDabBand b;
    if (!BandOf(params, li, ri, x0, &b)) continue;
    const int64_t ty = b.ty, xa = b.xa, xb = b.xb;
    for (int64_t y = b.y0; y < b.y1; ++y) {
      int64_t oa = xa, ob = xb, ia = 1, ib = 0;
      if (!s.small && !SmallRowSpan(shape, y, 0, 0, xa, xb, oa, ob, ia, ib)) continue;
      P* left = oa < edge ? TileRowAt(tiles[li], y - ty) : nullptr;
      P* right = ob >= edge ? TileRowAt(tiles[ri], y - ty) : nullptr;
      if (!ClipRowToTiles(edge, left, right, oa, ob, ia, ib)) continue;
      sampler.Row(int(y));
      const int m = int(ob - oa + 1);
      const int mLeft = oa < edge ? int(std::min(ob + 1, edge) - oa) : 0;
      if constexpr (std::is_same_v<P, TBpp16>) {
        rows16.Reserve(m, edgeRows.edgeRow, colour.v, info->above);
        DensityRows16::Row& at = rows16.rows[rows16.count];
        if (!edgeRows.Job(int(y), oa, ob, ia, ib, rows16.Vs() + rows16.used,
                          rows16.live + rows16.used, rows16.jobs[rows16.count])) {
          continue;  // not reached: the block's columns were checked above
        }
        at.left = mLeft > 0 ? left + (oa - x0) : nullptr;
        at.right = m > mLeft ? right + (oa + mLeft - edge) : nullptr;
        at.mLeft = mLeft;
        at.m = m;
        at.leftCol = int(oa - x0);
        at.rightCol = int(oa + mLeft - edge);
        rows16.Add(m);
      } else {
        batch.Reserve(m, colour, 2);
        uint32_t* const vs = batch.vs + batch.n;
        uint8_t* const live = batch.live + batch.n;
        const bool queue = mLeft < kInPlaceFrom && m - mLeft < kInPlaceFrom;
        if (countedV != nullptr) {
          for (int j = 0; j < m; ++j) {
            vs[j] = countedV[sampler.BlockCount(oa + j)];
            live[j] = 1;
          }
        } else if (tinyFromBlock) {
          row64.TinyBlockValues(int(y), oa, ob, batch, vs, live, queue);
        } else if (!row64.Edge(int(y), oa, ob, ia, ib, vs, live, queue, batch)) {
          rc.Count(info, s, sampler, oa, ob, ia, ib);
          row64.Values(rc, int(y), oa, ob, ia, ib, nullptr, queue, batch, vs, live);
        }
        if (queue) {
          // Both pieces gathered, their opacities where the batch's next pixels take them (as
          // AddPiece64 leaves a short piece).
          if (mLeft > 0) batch.Add(left + (oa - x0), mLeft);
          if (m > mLeft) batch.Add(right + (oa + mLeft - edge), m - mLeft);
        } else {
          if (mLeft > 0) AddPiece64(batch, left + (oa - x0), mLeft, vs, live, colour);
          if (m > mLeft) {
            AddPiece64(batch, right + (oa + mLeft - edge), m - mLeft, vs + mLeft, live + mLeft,
                       colour);
          }
        }
      }
    }
  }
  batch.Pass(colour);
  if constexpr (std::is_same_v<P, TBpp16>) rows16.Pass(edgeRows.edgeRow, colour.v, info->above);
  return true;
}

// The rows of a small mixing or source dab, kept until a pass: their opacities are made at the
// pass in one EdgeRows16 call (a call per row cost about as much as the row), then each row
// piece's whole blocks are written where they are, and only its last few pixels are gathered
// side by side, their source pixels and opacities beside them, for the row kernel: a small dab's
// row pieces are a few pixels each, and the kernel then ran one sparsely filled block (or two, at
// a tile edge) per piece, while gathering whole pieces cost three copies of every pixel.
// EdgeRows16 stores whole vectors past a row's end, which the next row, made after it,
// overwrites: the rows are kept in order, with room for the last one's overrun. The pixels of one
// pass are independent of each other (the source holds none of the dab's tiles), so the order
// of the writes does not matter.
struct MixRowBatch64 {
  static constexpr int kRowPixels = 1024;
  static constexpr int kRows = 32;
  static constexpr int kPieces = 2 * kRows;
  static constexpr int kPixels = 8 * kPieces;  // the gathered last pixels, at most 7 a piece
  static constexpr int kOverrun = 16;           // EdgeRows16's whole-vector stores past a row
  // The rows: their pieces (null when empty), source (null: the colour) and opacities.
  struct Row {
    TBpp64* left;
    TBpp64* right;
    const TBpp64* from;
    int mLeft, m, at;
  };
  // Raw storage, as in DabRowBatch64: every entry read is written first.
  alignas(Row) unsigned char rowRaw[sizeof(Row) * kRows];
  alignas(TBpp64) unsigned char rowSrcRaw[sizeof(TBpp64) * kRowPixels];
  uint32_t rowVs[kRowPixels + kOverrun];
  uint8_t rowLive[kRowPixels + kOverrun];
  int rows = 0, rowN = 0;
  CEdgeRowJob jobs[kRows];
  // The gathered pixels.
  alignas(TBpp64) unsigned char raw[sizeof(TBpp64) * kPixels];
  alignas(TBpp64) unsigned char srcRaw[sizeof(TBpp64) * kPixels];
  uint32_t vs[kPixels + 8];
  uint8_t live[kPixels + 8];
  TBpp64* pieceAt[kPieces];
  int pieceLen[kPieces];
  int pieces = 0, n = 0;

  TBpp64* Px() { return reinterpret_cast<TBpp64*>(raw); }
  TBpp64* Src() { return reinterpret_cast<TBpp64*>(srcRaw); }
  TBpp64* RowSrc() { return reinterpret_cast<TBpp64*>(rowSrcRaw); }
  Row* Rows() { return reinterpret_cast<Row*>(rowRaw); }
  // Room for a row of m pixels (m <= kRowPixels), passing first if need be.
  void Reserve(int m, const CEdgeRow16& e, const TBpp64& colour, MixRowRule rule) {
    if (rowN + m > kRowPixels || rows == kRows) Pass(e, colour, rule);
  }
  // A row whose job is jobs[rows] and whose opacities go to rowVs + rowN: pieces of mLeft and
  // m - mLeft pixels (either null when empty), its sources at from (null: the colour).
  void Add(TBpp64* left, TBpp64* right, const TBpp64* from, int mLeft, int m) {
    new (rowRaw + sizeof(Row) * size_t(rows++)) Row{left, right, from, mLeft, m, rowN};
    rowN += m;
  }
  // A piece of len pixels at p: its whole blocks in place, its last pixels gathered.
  void Piece(TBpp64* p, const TBpp64* from, const uint32_t* v, const uint8_t* on, int len,
             const TBpp64& colour, MixRowRule rule, TMixRowFn perPixel, TMixRowFn oneColour) {
    const int whole = len & ~7;
    if (whole > 0) (from != nullptr ? perPixel : oneColour)(p, from, colour, v, on, whole, rule);
    const int k = len - whole;
    if (k == 0) return;
    CopyPixels64(Px() + n, p + whole, k);
    if (from != nullptr) {
      CopyPixels64(Src() + n, from + whole, k);
    } else {
      std::fill_n(Src() + n, k, colour);
    }
    // Eight of each, fixed: the row storage has room past every row, the gathered one past its
    // last piece, and what lies past k is overwritten by the next piece or never read.
    std::memcpy(vs + n, v + whole, sizeof(uint32_t) * 8);
    std::memcpy(live + n, on + whole, 8);
    pieceAt[pieces] = p + whole;
    pieceLen[pieces] = k;
    ++pieces;
    n += k;
  }
  void Pass(const CEdgeRow16& e, const TBpp64& colour, MixRowRule rule) {
    if (rows == 0) return;
    EdgeRows16(e, jobs, rows);
    const TMixRowFn perPixel = MixRowKernel(rule, true), oneColour = MixRowKernel(rule, false);
    for (int i = 0; i < rows; ++i) {
      const Row& r = Rows()[i];
      const uint32_t* v = rowVs + r.at;
      const uint8_t* on = rowLive + r.at;
      if (r.left != nullptr) Piece(r.left, r.from, v, on, r.mLeft, colour, rule, perPixel, oneColour);
      if (r.right != nullptr) {
        Piece(r.right, r.from != nullptr ? r.from + r.mLeft : nullptr, v + r.mLeft,
              on + r.mLeft, r.m - r.mLeft, colour, rule, perPixel, oneColour);
      }
    }
    rows = rowN = 0;
    if (n == 0) return;
    perPixel(Px(), Src(), colour, vs, live, n, rule);
    int at = 0;
    for (int i = 0; i < pieces; ++i) {
      CopyPixels64(pieceAt[i], Px() + at, pieceLen[i]);
      at += pieceLen[i];
    }
    pieces = n = 0;
  }
};

// The source pixels of SourceRow: where they lie when the row lies in one tile of the source,
// else into out, each cell's piece copied inline (the pieces of a small dab's rows are a few
// pixels, for which the library call cost more than the copy). The source holds none of the
// dab's tiles, so its pixels may be read in place until the pass.
inline const TBpp64* MixSourceRow(const Write64& w, int ix, int n, int iy, TBpp64* out) {
  int sy = iy + w.srcDY;
  sy = sy < 0 ? 0 : (sy >= w.srcH ? w.srcH - 1 : sy);
  const CTiledImage64& source = *w.info->source;
  constexpr int kCell = CTiledImage64::kTileSize;
  // The cell and place found with unsigned steps (the row is inside the source): PixelAddressTC
  // took a signed division for the row's cell and place, and the tile's virtual call.
  if (const int sx = ix + w.srcDX; sx >= 0 && sx + n <= w.srcW) {
    const unsigned ux = unsigned(sx), uy = unsigned(sy);
    if (ux % kCell + unsigned(n) <= unsigned(kCell)) {
      if (const CImage64* t = source.Tile(int(ux / kCell), int(uy / kCell)); t != nullptr) {
        return t->Pixels() + size_t(uy % kCell) * kCell + ux % kCell;  // tiles are kCell wide
      }
    }
  }
  for (int i = 0; i < n;) {
    const int sx = ix + i + w.srcDX;
    if (sx < 0 || sx >= w.srcW) {
      out[i] = SourceAt(w, ix + i, iy);
      ++i;
      continue;
    }
    const int k = std::min({n - i, kCell - sx % kCell, w.srcW - sx});
    TBpp64 flat;
    const TBpp64* p = source.PixelAddressTC(sx, sy, &flat);
    if (p != nullptr) {
      CopyPixels64(out + i, p, k);
    } else {
      std::fill_n(out + i, k, flat);
    }
    i += k;
  }
  return out;
}

// Whether the source of a source dab holds one of the dab's own tiles among the cells its rows
// [y0, y1] and columns [x0, x1] read (clamped as SourceAt clamps): the writes would then show
// through in later rows, which the tile by tile form reads in order.
bool SourceReadsTiles(const Write64& w, CImage64* const* tiles, int n, int64_t x0, int64_t x1,
                      int64_t y0, int64_t y1) {
  constexpr int kCell = CTiledImage64::kTileSize;
  auto clampTo = [](int64_t v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); };
  const int64_t c0 = clampTo(x0 + w.srcDX, w.srcW) / kCell, c1 = clampTo(x1 + w.srcDX, w.srcW) / kCell;
  const int64_t r0 = clampTo(y0 + w.srcDY, w.srcH) / kCell, r1 = clampTo(y1 + w.srcDY, w.srcH) / kCell;
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      const CImage64* t = w.info->source->Tile(int(c), int(r));
      if (t == nullptr) continue;
      for (int i = 0; i < n; ++i) {
        if (t == tiles[i]) return true;
      }
    }
  }
  return false;
}

// FillSmallMixRows: the tile block checks of FillSmallRowsOf, the opacities of a row in one pass
// (SmallEdge16, as the plain 64-bit walk takes them), and the writes through MixRowBatch64.
bool FillSmallMixRowsOf(const CCircleInfo<TBpp64>* info, CImage64* const* tiles,
                        const CFillCircleTiledParam* const* params, int n) {
  if (n < 2 || n > 4) return false;
  const CFillCircleTiledParam& p0 = *params[0];
  if (p0.r >= 50.0 || p0.shape == nullptr) return false;
  CFillCircleTiledParam prm = p0;
  prm.tileX = prm.tileY = 0;
  if (prm.maskTile != nullptr || prm.texture != nullptr) return false;
  const Write64 w = MakeWrite64(info, prm);
  if (!MixRule(info, w)) return false;
  SmallSetup<TBpp64> s(info, prm, true);
  if (s.small || s.E != 0) return false;
  const CSmallDabShape& shape = *prm.shape;
  if (!(shape.key == s.key)) return false;
  int at[2][2];
  int32_t x0, y0;
  const auto untextured = [](const CFillCircleTiledParam& q) { return q.texture == nullptr; };
  if (!SmallDabBlock(params, n, shape, s.N, untextured, at, x0, y0)) return false;
  int64_t boxX0 = INT64_MAX, boxX1 = INT64_MIN, boxY0 = INT64_MAX, boxY1 = INT64_MIN;
  for (int i = 0; i < n; ++i) {
    const CFillCircleTiledParam& q = *params[i];
    boxX0 = std::min<int64_t>(boxX0, int64_t{q.tileX} + q.clip.x);
    boxX1 = std::max<int64_t>(boxX1, int64_t{q.tileX} + q.clip.x + q.clip.width - 1);
    boxY0 = std::min<int64_t>(boxY0, int64_t{q.tileY} + q.clip.y);
    boxY1 = std::max<int64_t>(boxY1, int64_t{q.tileY} + q.clip.y + q.clip.height - 1);
  }
  if (w.mode == 1 && SourceReadsTiles(w, tiles, n, boxX0, boxX1, boxY0, boxY1)) return false;

  IntervalSampler sampler(s, &shape, 0);
  uint32_t runV = s.alpha;
  if (prm.maskFlat != 255) runV = R8(runV * prm.maskFlat);
  const SmallEdge16<TBpp64> edgeRows(info, prm, s, sampler, !info->air, s.useTable, runV);
  // Every row must take the one pass, its sub-sample columns within 32-bit lanes, before a pixel
  // is written.
  if (!edgeRows.on || int64_t{s.N} * x0 - s.fxN <= -(int64_t{1} << 29) ||
      int64_t{s.N} * (int64_t{x0} + 256) - s.fxN >= (int64_t{1} << 29)) {
    return false;
  }
  const MixRowRule rule{w.mode == 1, w.mode == 1 ? info->keepAlpha : info->lockAlpha};
  const TBpp64& colour = info->color;
  MixRowBatch64 batch;
  const int64_t edge = int64_t{x0} + 128;
  for (const auto& band : at) {
    const int li = band[0], ri = band[1];
    SmallDabBand b;
    if (!BandOf(params, li, ri, x0, &b)) continue;
    const int64_t ty = b.ty, xa = b.xa, xb = b.xb;
    for (int64_t y = b.y0; y < b.y1; ++y) {
      int64_t oa = xa, ob = xb, ia = 1, ib = 0;
      if (!SmallRowSpan(shape, y, 0, 0, xa, xb, oa, ob, ia, ib)) continue;
      TBpp64* left = oa < edge ? TileRowAt(tiles[li], y - ty) : nullptr;
      TBpp64* right = ob >= edge ? TileRowAt(tiles[ri], y - ty) : nullptr;
      if (oa < edge && left == nullptr) oa = edge;
      if (ob >= edge && right == nullptr) ob = edge - 1;
      if (oa > ob) continue;
      if (ia <= ib) {
        ia = std::max(ia, oa);
        ib = std::min(ib, ob);
      }
      sampler.Row(int(y));
      const int m = int(ob - oa + 1);
      const int mLeft = oa < edge ? int(std::min(ob + 1, edge) - oa) : 0;
      TBpp64* const pl = mLeft > 0 ? left + (oa - x0) : nullptr;
      TBpp64* const pr = m > mLeft ? right + (oa + mLeft - edge) : nullptr;
      batch.Reserve(m, edgeRows.edgeRow, colour, rule);
      if (!edgeRows.Job(int(y), oa, ob, ia, ib, batch.rowVs + batch.rowN,
                        batch.rowLive + batch.rowN, batch.jobs[batch.rows])) {
        continue;  // not reached: the block's columns were checked above
      }
      const TBpp64* from =
          w.mode == 1 ? MixSourceRow(w, int(oa), m, int(y), batch.RowSrc() + batch.rowN) : nullptr;
      batch.Add(pl, pr, from, mLeft, m);
    }
  }
  batch.Pass(edgeRows.edgeRow, colour, rule);
  return true;
}

}  // namespace

bool BlendPieces64At(int level, TBpp64* const* rowAt, const int* rowLen, int count,
                     const uint32_t* vs, const uint8_t* live, TBpp64 colour) {
  if (level == 2 && !HasPieces64Avx2()) return false;
  if (level != 0 && level != 2) return false;
  constexpr int kMax = DabRowBatch64::kPixels;
  int n = 0;
  for (int r = 0; r < count; ++r) n += rowLen[r];
  if (count < 0 || n > kMax) return false;
  if (n == 0) return true;
  alignas(TBpp64) unsigned char raw[sizeof(TBpp64) * (kMax + 8)];
  uint32_t v[kMax + 8];
  uint8_t l[kMax + 8];
  std::memcpy(v, vs, sizeof(uint32_t) * size_t(n));
  std::memcpy(l, live, size_t(n));
  TBpp64* px = reinterpret_cast<TBpp64*>(raw);
  GatherPieces64(level, px, rowAt, rowLen, count);
  BlendPieces64(level, px, rowAt, rowLen, count, n, v, l, colour);
  return true;
}

bool CFillCircleTiledUtil::FillSmallMixRows(const CCircleInfo<TBpp64>* info,
                                            CImage64* const* tiles,
                                            const CFillCircleTiledParam* const* params, int n) {
  return FillSmallMixRowsOf(info, tiles, params, n);
}

bool CFillCircleTiledUtil::FillSmallRows(const CCircleInfo<TBpp64>* info, CImage64* const* tiles,
                                         const CFillCircleTiledParam* const* params, int n) {
  return FillSmallRowsOf(info, tiles, params, n);
}

bool CFillCircleTiledUtil::FillSmallRows(const CCircleInfo<TBpp16>* info, CImage16* const* tiles,
                                         const CFillCircleTiledParam* const* params, int n) {
  return FillSmallRowsOf(info, tiles, params, n);
}

bool CFillCircleTiledUtil::FillSmallCountedRows(const CCircleInfo<TBpp8>* info,
                                                CImage8* const* tiles,
                                                const CFillCircleTiledParam* const* params,
                                                int n) {
  return FillSmallCountedOf(info, tiles, params, n);
}

bool CFillCircleTiledUtil::FillSmallCountedRows(const CCircleInfo<TBpp16>* info,
                                                CImage16* const* tiles,
                                                const CFillCircleTiledParam* const* params,
                                                int n) {
  return FillSmallCountedOf(info, tiles, params, n);
}

template <class Tile>
void CFillCircleTiledUtil::FillLarge(const CCircleInfo<typename Tile::Pixel>* info, Tile* tile,
                                     const CFillCircleTiledParam& prm) {
  if constexpr (!std::is_same_v<typename Tile::Pixel, TBpp1>) FillLargeImpl<true>(info, tile, prm);
}

template <class Tile>
void CFillCircleTiledUtil::FillSmallReference(const CCircleInfo<typename Tile::Pixel>* info,
                                              Tile* tile, const CFillCircleTiledParam& prm) {
  if constexpr (!std::is_same_v<typename Tile::Pixel, TBpp1>) FillSmallImpl<false>(info, tile, prm);
}

template <class Tile>
void CFillCircleTiledUtil::FillLargeReference(const CCircleInfo<typename Tile::Pixel>* info,
                                              Tile* tile, const CFillCircleTiledParam& prm) {
  if constexpr (!std::is_same_v<typename Tile::Pixel, TBpp1>) FillLargeImpl<false>(info, tile, prm);
}

#define KELM_TILED_UTIL(Tile)                                                                 \
  template void CFillCircleTiledUtil::Fill<Tile>(const CCircleInfo<Tile::Pixel>*, Tile*,      \
                                                 const CFillCircleTiledParam&);               \
  template void CFillCircleTiledUtil::FillSmall<Tile>(const CCircleInfo<Tile::Pixel>*, Tile*, \
                                                      const CFillCircleTiledParam&);          \
  template void CFillCircleTiledUtil::FillLarge<Tile>(const CCircleInfo<Tile::Pixel>*, Tile*, \
                                                      const CFillCircleTiledParam&);          \
  template void CFillCircleTiledUtil::FillSmallReference<Tile>(                               \
      const CCircleInfo<Tile::Pixel>*, Tile*, const CFillCircleTiledParam&);                  \
  template void CFillCircleTiledUtil::FillLargeReference<Tile>(                               \
      const CCircleInfo<Tile::Pixel>*, Tile*, const CFillCircleTiledParam&);
KELM_TILED_UTIL(CImage1)
KELM_TILED_UTIL(CImage8)
KELM_TILED_UTIL(CImage16)
KELM_TILED_UTIL(CImage32)
KELM_TILED_UTIL(CImage64)
#undef KELM_TILED_UTIL

}  // namespace kelm
