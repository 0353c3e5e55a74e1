// Normal, NormalDA and linear dodge blocks of 16 pixels written for AVX-512 (F, BW, VL, DQ) with
// FMA: the forms of blt_src32_avx2.h at twice the width. On processors that run a 512-bit
// operation as two 256-bit halves the generic vector forms of blt_src32_simd.h (one channel per
// 32-bit lane) cost more than those AVX2 forms; these keep their steps (bytes widened to 16-bit
// lanes for the lerps, exact float quotients for NormalDA) and halve the instructions a pixel,
// with the per-byte and per-pixel selects taken from mask registers. Every form gives the bits
// of its scalar formula (blt_src32.h); the tests compare them over every alpha pair.
#pragma once

#include <cstdint>
#include <immintrin.h>

#include "kelm/image/pixel_types.h"

#define KELM_AVX512_INLINE \
  inline __attribute__((always_inline, target("avx512f,avx512bw,avx512vl,avx512dq,fma")))

namespace kelm::blt32::avx512 {

KELM_AVX512_INLINE __m512i Load(const TBpp32* p) { return _mm512_loadu_si512(p); }
KELM_AVX512_INLINE void Store(TBpp32* p, __m512i v) { _mm512_storeu_si512(p, v); }

KELM_AVX512_INLINE __m512i AlphaBits() { return _mm512_set1_epi32(int(0xFF000000u)); }
// The alpha bytes of 16 pixels, as a byte mask.
inline constexpr __mmask64 kAlphaBytes = 0x8888888888888888ull;

// The pixels whose alpha is not 0; whose alpha is 255.
KELM_AVX512_INLINE __mmask16 NonZeroAlpha(__m512i v) {
  return _mm512_test_epi32_mask(v, AlphaBits());
}
KELM_AVX512_INLINE __mmask16 OpaqueAlpha(__m512i v) {
  return _mm512_cmpge_epu32_mask(v, AlphaBits());
}
// The pixels whose alpha is neither 0 nor 255: adding 1 to the alpha byte maps exactly those two
// to 0 or 1.
KELM_AVX512_INLINE __mmask16 PartialAlpha(__m512i v) {
  const __m512i a = _mm512_add_epi32(v, _mm512_set1_epi32(0x01000000));
  return _mm512_test_epi32_mask(a, _mm512_set1_epi32(int(0xFE000000u)));
}
KELM_AVX512_INLINE bool AnyPartialAlpha(__m512i d) { return PartialAlpha(d) != 0; }

// div255(x) for x <= 65025 in 16-bit lanes as one high multiply (see avx2::Div255x16).
KELM_AVX512_INLINE __m512i Div255x16(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(1)), _mm512_set1_epi16(257));
}

// c = div255(d·(255 - w) + b·w) for all four bytes of every pixel, w = div255(sA·op) of the
// source s (sA itself at op 255): avx2::Lerp on four 128-bit quarters.
template <bool kOpFull>
KELM_AVX512_INLINE __m512i Lerp(__m512i s, __m512i b, __m512i d, uint32_t op) {
  const __m512i z = _mm512_setzero_si512();
  const __m512i pickLo = _mm512_broadcast_i32x4(
      _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
  const __m512i pickHi = _mm512_broadcast_i32x4(
      _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
  __m512i wl = _mm512_shuffle_epi8(s, pickLo), wh = _mm512_shuffle_epi8(s, pickHi);
  if constexpr (!kOpFull) {
    const __m512i o = _mm512_set1_epi16(int16_t(op));
    wl = Div255x16(_mm512_mullo_epi16(wl, o));
    wh = Div255x16(_mm512_mullo_epi16(wh, o));
  }
  const __m512i k255 = _mm512_set1_epi16(255);
  const __m512i ul = _mm512_xor_si512(wl, k255), uh = _mm512_xor_si512(wh, k255);
  const __m512i lo = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(d, z), ul),
                                      _mm512_mullo_epi16(_mm512_unpacklo_epi8(b, z), wl));
  const __m512i hi = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(d, z), uh),
                                      _mm512_mullo_epi16(_mm512_unpackhi_epi8(b, z), wh));
  return _mm512_packus_epi16(Div255x16(lo), Div255x16(hi));
}

// Normal of 16 pixels (blt32::Normal): the lerp's colour, d's alpha; d itself where dA = 0 (and,
// through a weight of 0, where sA = 0).
template <bool kOpFull>
KELM_AVX512_INLINE __m512i Normal(__m512i s, __m512i d, uint32_t op) {
  const __m512i mixed = _mm512_mask_blend_epi8(kAlphaBytes, Lerp<kOpFull>(s, s, d, op), d);
  return _mm512_mask_blend_epi32(NonZeroAlpha(d), d, mixed);
}

// NormalDA of 16 pixels at op 255 whose destination alphas are all 0 or 255: onto 255 the lerp's
// colour at alpha 255, onto 0 the source itself; sA = 0 keeps d.
KELM_AVX512_INLINE __m512i NormalDAFullNoPartial(__m512i s, __m512i d) {
  __m512i res = _mm512_mask_blend_epi8(kAlphaBytes, Lerp<true>(s, s, d, 255), d);
  res = _mm512_mask_blend_epi32(NonZeroAlpha(d), s, res);
  return _mm512_mask_blend_epi32(NonZeroAlpha(s), d, res);
}

// NormalDA of 16 pixels at op 255, any destination alphas: avx2::NormalDAFull at twice the
// width (the same exact float steps, so the same reasoning and bits).
struct TDAParts {
  __m512 nb, ng, nr, t;
};
KELM_AVX512_INLINE TDAParts NormalDAFullFront(__m512i s, __m512i d) {
  const __m512 saf = _mm512_cvtepi32_ps(_mm512_srli_epi32(s, 24));
  const __m512 daf = _mm512_cvtepi32_ps(_mm512_srli_epi32(d, 24));
  const __m512 k255 = _mm512_set1_ps(255.0f), one = _mm512_set1_ps(1.0f);
  const __m512 S = _mm512_mul_ps(saf, k255);
  const __m512 t = _mm512_max_ps(_mm512_fmadd_ps(daf, _mm512_sub_ps(k255, saf), S), one);
  const __m512 u = _mm512_sub_ps(t, S);
  const __m512i m = _mm512_set1_epi32(255);
  const __m512i pickG = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1));
  const __m512i pickR = _mm512_broadcast_i32x4(
      _mm_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1));
  const __m512 nb = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_and_si512(d, m)), u,
                                    _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_and_si512(s, m)), S));
  const __m512 ng = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(d, pickG)), u,
                                    _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(s, pickG)), S));
  const __m512 nr = _mm512_fmadd_ps(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(d, pickR)), u,
                                    _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_shuffle_epi8(s, pickR)), S));
  return {nb, ng, nr, t};
}
KELM_AVX512_INLINE __m512i NormalDAFullBack(const TDAParts& p) {
  const __m512 nb = p.nb, ng = p.ng, nr = p.nr, t = p.t;
  // Truncated quotients (avx2::QuotientOf) and div255(t) (avx2::Div255OfFloat).
  const __m512i b = _mm512_cvttps_epi32(_mm512_div_ps(nb, t));
  const __m512i g = _mm512_cvttps_epi32(_mm512_div_ps(ng, t));
  const __m512i r = _mm512_cvttps_epi32(_mm512_div_ps(nr, t));
  const __m512i a = _mm512_cvttps_epi32(
      _mm512_fmadd_ps(t, _mm512_set1_ps(1.0f / 255.0f), _mm512_set1_ps(0.5f / 255.0f)));
  // Bytes b0..b3 g0..g3 r0..r3 a0..a3 in each quarter, then put back in pixel order.
  const __m512i planar = _mm512_packus_epi16(_mm512_packus_epi32(b, g), _mm512_packus_epi32(r, a));
  const __m512i order = _mm512_broadcast_i32x4(
      _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  return _mm512_shuffle_epi8(planar, order);
}
KELM_AVX512_INLINE __m512i NormalDAFull(__m512i s, __m512i d) {
  return NormalDAFullBack(NormalDAFullFront(s, d));
}

}  // namespace kelm::blt32::avx512
