// Normal and NormalDA blocks of 8 pixels written for AVX2 with FMA. The generic vector forms of
// blt_src32_simd.h are laid out for AVX-512 (one channel per 32-bit lane, alphas tested in mask
// registers); on AVX2 they cost about twice the instructions per pixel. Here the 8-bit lerps run
// on bytes widened to 16-bit lanes, with div255 as one high multiply; NormalDA's quotient works
// on exact floats from the start, so its numerators need no integer multiplies, and is one
// correctly rounded division a channel; the alpha tests of a block are one vptest each, where
// the alphas' top bits leave them to decide. Every form gives the bits of its scalar formula
// (blt_src32.h); the tests compare them over every alpha pair.
#pragma once

#include <cstdint>
#include <immintrin.h>

#include "kelm/image/pixel_types.h"

#define KELM_AVX2_INLINE inline __attribute__((always_inline, target("avx2,fma")))

namespace kelm::blt32::avx2 {

KELM_AVX2_INLINE __m256i Load(const TBpp32* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
KELM_AVX2_INLINE void Store(TBpp32* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

KELM_AVX2_INLINE __m256i AlphaBits() { return _mm256_set1_epi32(int(0xFF000000u)); }

// Every source alpha 0; every source alpha 255.
KELM_AVX2_INLINE bool AllZeroAlpha(__m256i s) { return _mm256_testz_si256(s, AlphaBits()) != 0; }
KELM_AVX2_INLINE bool AllOpaqueAlpha(__m256i s) { return _mm256_testc_si256(s, AlphaBits()) != 0; }

// The top bit of each of the 16 alphas of two blocks (a0 in bit 0, b's from bit 8): one sign-bit
// move per block, far cheaper than a vptest. All sixteen are 0 where every alpha is 0 and all
// are 1 where every alpha is 255; a mix of both rules out either, and every destination of the
// two blocks being 0 or 255.
KELM_AVX2_INLINE unsigned TopAlphaBits(__m256i a, __m256i b) {
  return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(a))) |
         (unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(b))) << 8);
}

// Some alpha neither 0 nor 255: adding 1 to the alpha byte maps exactly those two to 0 or 1.
KELM_AVX2_INLINE bool AnyPartialAlpha(__m256i d) {
  const __m256i a = _mm256_add_epi32(d, _mm256_set1_epi32(0x01000000));
  return _mm256_testz_si256(a, _mm256_set1_epi32(int(0xFE000000u))) == 0;
}
KELM_AVX2_INLINE bool AnyPartialAlpha(__m256i d0, __m256i d1) {
  const __m256i one = _mm256_set1_epi32(0x01000000);
  const __m256i a = _mm256_or_si256(_mm256_add_epi32(d0, one), _mm256_add_epi32(d1, one));
  return _mm256_testz_si256(a, _mm256_set1_epi32(int(0xFE000000u))) == 0;
}

// div255(x) for x <= 65025 in 16-bit lanes: (y + (y >> 8)) >> 8 with y = x + 1 is y·257 >> 16
// (the 256·(y >> 8) and y·257 sums differ by y mod 256, which never carries past a multiple of
// 65536), so one high multiply does both steps.
KELM_AVX2_INLINE __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}

// c = div255(d·(255 - w) + b·w) for all four bytes of every pixel, w = div255(sA·op) of the
// source s (sA itself at op 255): the bytes widened to 16-bit lanes, two pixels per 128-bit half.
template <bool kOpFull>
KELM_AVX2_INLINE __m256i Lerp(__m256i s, __m256i b, __m256i d, uint32_t op) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i pickLo = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1,
                                          3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  const __m256i pickHi =
      _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                       -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
  __m256i wl = _mm256_shuffle_epi8(s, pickLo), wh = _mm256_shuffle_epi8(s, pickHi);
  if constexpr (!kOpFull) {
    const __m256i o = _mm256_set1_epi16(int16_t(op));
    wl = Div255x16(_mm256_mullo_epi16(wl, o));
    wh = Div255x16(_mm256_mullo_epi16(wh, o));
  }
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i ul = _mm256_xor_si256(wl, k255), uh = _mm256_xor_si256(wh, k255);
  const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, z), ul),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, z), wl));
  const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, z), uh),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, z), wh));
  return _mm256_packus_epi16(Div255x16(lo), Div255x16(hi));
}
template <bool kOpFull>
KELM_AVX2_INLINE __m256i LerpBySourceAlpha(__m256i s, __m256i d, uint32_t op) {
  return Lerp<kOpFull>(s, s, d, op);
}

// Where the 32-bit lanes of v are zero: the pixels whose alpha is 0, given v = pixel >> 24.
KELM_AVX2_INLINE __m256i IsZero(__m256i v) { return _mm256_cmpeq_epi32(v, _mm256_setzero_si256()); }

// Normal of 8 pixels (blt32::Normal): the lerp's colour, d's alpha; d itself where dA = 0 (and,
// through a weight of 0, where sA = 0).
template <bool kOpFull>
KELM_AVX2_INLINE __m256i Normal(__m256i s, __m256i d, uint32_t op) {
  const __m256i keep = _mm256_or_si256(IsZero(_mm256_srli_epi32(d, 24)), AlphaBits());
  return _mm256_blendv_epi8(LerpBySourceAlpha<kOpFull>(s, d, op), d, keep);
}

// NormalDA of 8 pixels at op 255 whose destination alphas are all 0 or 255: onto 255 the lerp's
// colour at alpha 255, onto 0 the source itself (alpha div255(sA·255) = sA); sA = 0 keeps d.
KELM_AVX2_INLINE __m256i NormalDAFullNoPartial(__m256i s, __m256i d) {
  __m256i res = _mm256_blendv_epi8(LerpBySourceAlpha<true>(s, d, 255), d, AlphaBits());
  res = _mm256_blendv_epi8(res, s, IsZero(_mm256_srli_epi32(d, 24)));
  return _mm256_blendv_epi8(res, d, IsZero(_mm256_srli_epi32(s, 24)));
}

// Truncated n / t for integers 0 <= n <= 255·t and 1 <= t <= 65025 as exact floats, from the
// correctly rounded quotient: where n / t = q exactly it is q; otherwise it lies at least 1/t >
// 2^-16 from either integer around it, and rounding to the nearest float below 256 moves it by
// at most 2^-17, so it truncates to the integer below. One division a channel costs fewer
// operations on the multiply pipes than a reciprocal with its correction (the divider is a unit
// of its own), which is what bounds this form.
KELM_AVX2_INLINE __m256i QuotientOf(__m256 n, __m256 t) {
  return _mm256_cvttps_epi32(_mm256_div_ps(n, t));
}

// div255(t) for integers 0 <= t <= 65025 as exact floats: (t + 0.5)/255 lies at least 0.5/255
// from an integer, and fl(1/255)·t and the rounding of the fused sum move it by less than
// 2^-15, so it truncates to the quotient.
KELM_AVX2_INLINE __m256i Div255OfFloat(__m256 t) {
  return _mm256_cvttps_epi32(
      _mm256_fmadd_ps(t, _mm256_set1_ps(1.0f / 255.0f), _mm256_set1_ps(0.5f / 255.0f)));
}

// NormalDA of 8 pixels at op 255, any destination alphas: S = 255·sA, u = dA·(255 - sA),
// t = u + S, c = (d·u + s·S) / t truncated, alpha div255(t). This is the general form of
// simd::NormalDA at op 255, which needs no case for dA = 0 or 255. Every product and sum is an
// integer below 2^24, so exact in floats: the numerators come from one multiply and one fused
// multiply-add. sA = 0 needs no case either: t = 255·dA divides d·t back to d, alpha
// div255(255·dA) = dA, and where dA is 0 too t is taken as 1 (t is 0 only there, and 255 or
// more elsewhere) so that u = t - S = 1 and the colour of d comes back at alpha 0. t comes from
// one fused multiply-add and u from t, an operation fewer than u first.
// The form in two steps, so that a pair of blocks can start both sets of divisions before it
// packs either: the numerators and divisor of a block, then its quotients in pixel order.
// What bounds the form is its own arithmetic, about 40 vector operations a block spread over
// all four pipes, not the divider: with a multiply in place of each division the rows are only
// 6 % faster. So a quotient from vrcpps and a remainder step (more operations) is slower, and so
// is carrying a pair's parts into the next pair (they spill); taking the source as 2^23 + x bit
// patterns saves conversions but not operations.
struct TDAParts {
  __m256 nb, ng, nr, t;
};
KELM_AVX2_INLINE TDAParts NormalDAFullFront(__m256i s, __m256i d) {
  const __m256 saf = _mm256_cvtepi32_ps(_mm256_srli_epi32(s, 24));
  const __m256 daf = _mm256_cvtepi32_ps(_mm256_srli_epi32(d, 24));
  const __m256 k255 = _mm256_set1_ps(255.0f), one = _mm256_set1_ps(1.0f);
  const __m256 S = _mm256_mul_ps(saf, k255);
  const __m256 t = _mm256_max_ps(_mm256_fmadd_ps(daf, _mm256_sub_ps(k255, saf), S), one);
  const __m256 u = _mm256_sub_ps(t, S);
  const __m256i m = _mm256_set1_epi32(255);
  const __m256i pickG = _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1,
                                         1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1);
  const __m256i pickR = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,
                                         2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
  const __m256 nb = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_and_si256(d, m)), u,
                                    _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(s, m)), S));
  const __m256 ng = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(d, pickG)), u,
                                    _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(s, pickG)), S));
  const __m256 nr = _mm256_fmadd_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(d, pickR)), u,
                                    _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(s, pickR)), S));
  return {nb, ng, nr, t};
}
KELM_AVX2_INLINE __m256i NormalDAFullBack(const TDAParts& p) {
  const __m256i b = QuotientOf(p.nb, p.t), g = QuotientOf(p.ng, p.t), r = QuotientOf(p.nr, p.t);
  const __m256i a = Div255OfFloat(p.t);
  // Bytes b0..b3 g0..g3 r0..r3 a0..a3 in each half, then put back in pixel order.
  const __m256i planar = _mm256_packus_epi16(_mm256_packus_epi32(b, g), _mm256_packus_epi32(r, a));
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                         0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(planar, order);
}
KELM_AVX2_INLINE __m256i NormalDAFull(__m256i s, __m256i d) {
  return NormalDAFullBack(NormalDAFullFront(s, d));
}

}  // namespace kelm::blt32::avx2
