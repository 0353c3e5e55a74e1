// Vector forms of the hottest 32-bit per-pixel formulas (blt_src32.h), 8 or 16 pixels at a time,
// written with the compiler's generic vector types so that one source compiles for every
// instruction set the row loops are built for (AVX-512, AVX2 and the x86-64 baseline). Each form
// is bit-identical to its scalar formula; the tests compare the two over every alpha and
// opacity.
//
// Pixels are 32-bit lanes (0xAARRGGBB). Where two 8-bit channels share a 32-bit lane as 16-bit
// halves (0x00RR00BB and 0x00AA00GG) the products stay below 65536, so 16-bit lanes hold them.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>  // declares the builtins of the FMA and AVX-512 forms

#include "kelm/image/pixel_types.h"

// The helpers below are always inlined into the row loops of each instruction set, so no vector
// ever crosses a call boundary; GCC's ABI note on 32-byte vectors outside AVX code does not apply.
// The note is issued where the templates are instantiated, in the including file, so it stays
// off there too (only the row kernels and their tests include this header).
#pragma GCC diagnostic ignored "-Wpsabi"

// Every helper is forced inline so that it is compiled for the instruction set of the loop
// that uses it.
#define KELM_SIMD_INLINE inline __attribute__((always_inline))

namespace kelm::blt32::simd {

// Vectors of N pixels: 8 for AVX2 and the baseline, 16 for AVX-512. Every helper below is a
// template over the pixel vector type U, so one source serves both widths.
template <int N>
struct VecOf {
  typedef uint32_t u32 __attribute__((vector_size(4 * N)));
  typedef int32_t i32 __attribute__((vector_size(4 * N)));
  typedef uint16_t u16 __attribute__((vector_size(4 * N)));
  typedef float f32 __attribute__((vector_size(4 * N)));
};
template <class U>
inline constexpr int kLanesOf = int(sizeof(U) / 4);
template <class U>
using I32 = typename VecOf<kLanesOf<U>>::i32;
template <class U>
using U16 = typename VecOf<kLanesOf<U>>::u16;
template <class U>
using F32 = typename VecOf<kLanesOf<U>>::f32;

using u32x8 = VecOf<8>::u32;
using i32x8 = VecOf<8>::i32;
using u16x16 = VecOf<8>::u16;
using f32x8 = VecOf<8>::f32;
using u32x16 = VecOf<16>::u32;

inline constexpr int kLanes = 8;

template <int N = kLanes>
KELM_SIMD_INLINE typename VecOf<N>::u32 Load(const TBpp32* p) {
  typename VecOf<N>::u32 v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
template <class U>
KELM_SIMD_INLINE void Store(TBpp32* p, U v) {
  std::memcpy(static_cast<void*>(p), &v, sizeof v);
}

// The alphas of N pixels: all 0, all 255.
template <int N = kLanes>
struct AlphaSummary {
  bool allZero, allOpaque;
  __attribute__((always_inline)) explicit AlphaSummary(const TBpp32* p) {
    uint64_t w[N / 2];
    std::memcpy(w, static_cast<const void*>(p), sizeof w);
    constexpr uint64_t kA = 0xFF000000FF000000ull;
    uint64_t any = 0, all = kA;
    for (int k = 0; k < N / 2; ++k) {
      any |= w[k];
      all &= w[k];
    }
    allZero = (any & kA) == 0;
    allOpaque = (all & kA) == kA;
  }
};

// div255(x) = (x + 1 + ((x + 1) >> 8)) >> 8, for x <= 65025 in 16-bit lanes (no lane overflows:
// x + 1 + 254 <= 65280), or in 32-bit lanes.
template <class V>
KELM_SIMD_INLINE V Div255(V x) {
  x += 1;
  return (x + (x >> 8)) >> 8;
}

// The per-pixel weight w (0..255, one per 32-bit lane) in both 16-bit halves.
template <class U>
KELM_SIMD_INLINE U16<U> Spread(U w) {
  return (U16<U>)(w | (w << 16));
}

// Colour channels div255(d·(255 - w) + s·w) with d's alpha kept; w per pixel in both halves.
template <class U>
KELM_SIMD_INLINE U MixColour(U s, U d, U16<U> w) {
  using V16 = U16<U>;
  const V16 u = 255 - w;
  const U m = U{} + 0x00FF00FFu;
  const V16 rb = Div255((V16)(d & m) * u + (V16)(s & m) * w);
  const V16 ga = Div255((V16)((d >> 8) & m) * u + (V16)((s >> 8) & m) * w);
  return (U)rb | (((U)ga << 8) & 0xFF00u) | (d & 0xFF000000u);
}

// The weight div255(sA·op) of every pixel, in both 16-bit halves; the product fits 16 bits.
template <class U>
KELM_SIMD_INLINE U16<U> SourceWeight(U s, uint32_t op) {
  const U a2 = (s >> 24) | ((s >> 8) & 0x00FF0000u);
  return Div255((U16<U>)a2 * uint16_t(op));
}

// Normal (destination alpha kept): lanes with sA = 0 or dA = 0 come out unchanged because their
// weight is 0 (div255(d·255) = d); an opaque source at op 255 has weight 255 and copies exactly.
template <class U>
KELM_SIMD_INLINE U Normal(U s, U d, uint32_t op) {
  const U16<U> keep = (U16<U>)((d >> 24) != 0);
  return MixColour(s, d, SourceWeight(s, op) & keep);
}

// Truncated n / t for 0 <= n <= 255·t and 1 <= t <= 65025. n and t are exact floats (below
// 2^24); the reciprocal is biased up by 2^-21, enough to outweigh its own rounding and the
// product's (3·2^-24), so the estimate is never below the quotient and at most 255·11·2^-24
// above it: truncated, it is the quotient or one more, and a negative remainder says which.
template <class U>
KELM_SIMD_INLINE U Quotient(U n, U t, F32<U> rtUp) {
  const U q = (U)__builtin_convertvector(__builtin_convertvector((I32<U>)n, F32<U>) * rtUp, I32<U>);
  return q + (U)((I32<U>)(n - q * t) < 0);  // a true lane is -1
}

// Truncated n / t for 0 <= n <= 65535·t and 1 <= t <= 65535: the quotients of 16-bit channels,
// whose numerators take all 32 bits. Same steps as Quotient with the numerator converted as
// unsigned; rtUp is (1/t)·(1 + 2^-21) rounded twice. Four roundings of at most 2^-24 each leave
// the estimate between n/t·(1 + 4·2^-24) and n/t·(1 + 12.01·2^-24): never below the quotient
// and, the quotient q being at most 65535, less than 0.047 above n/t < q + 1. Truncated it is q
// or q + 1, and the remainder n - q'·t, within [-t, t) and so exact in 32-bit lanes, says which.
template <class U>
KELM_SIMD_INLINE U QuotientWide(U n, U t, F32<U> rtUp) {
  const U q = (U)__builtin_convertvector(__builtin_convertvector(n, F32<U>) * rtUp, I32<U>);
  return q + (U)((I32<U>)(n - q * t) >> 31);
}

// a·b + c rounded once, for code compiled with FMA (AVX2 with FMA, or AVX-512).
template <class F>
KELM_SIMD_INLINE F Fma(F a, F b, F c) {
  if constexpr (sizeof(F) == 64) {
    return __builtin_ia32_vfmaddps512_mask(a, b, c, 0xFFFF, 4);  // 4: the current rounding
  } else {
    return __builtin_ia32_vfmaddps256(a, b, c);
  }
}

// 1/t as an unevaluated sum rh + rl, within 2^-47 of it: rh is the rounded reciprocal and
// rl = rh·(1 - rh·t), whose inner term the fused multiply-add gets exactly (rh·t lies within
// 2^-24 of 1 and is a multiple of ulp(rh) >= 2^-40, so 1 - rh·t has at most 16 bits).
template <class F>
struct TRecip {
  F rh, rl;
  KELM_SIMD_INLINE explicit TRecip(F t) {
    rh = 1.0f / t;
    rl = rh * Fma(-rh, t, F{} + 1.0f);
  }
};

// Truncated n / t for 0 <= n <= 255·t and 1 <= t <= 65025, with no remainder step: n·rh + n·rl
// rounded once is within 2^-38 of n / t, so an integer quotient k stays k (half an ulp below
// k >= 1 is at least 2^-25), and a quotient k + f with 1/t <= f <= 1 - 1/t neither falls below
// k nor reaches k + 1 (half an ulp below 256 is 2^-17, less than 1/65025).
// The numerator may come as an exact float (nf, below 2^24).
template <class F>
KELM_SIMD_INLINE F QuotientFmaOf(F nf, const TRecip<F>& r) {
  return Fma(nf, r.rh, nf * r.rl);
}
template <class U>
KELM_SIMD_INLINE U QuotientFma(U n, const TRecip<F32<U>>& r) {
  const F32<U> nf = __builtin_convertvector((I32<U>)n, F32<U>);
  return (U)__builtin_convertvector(QuotientFmaOf(nf, r), I32<U>);
}

// True when any lane of the mask is set.
template <class M>
KELM_SIMD_INLINE bool Any(M mask) {
  uint64_t w[sizeof(M) / 8];
  std::memcpy(w, &mask, sizeof w);
  uint64_t any = 0;
  for (uint64_t x : w) any |= x;
  return any != 0;
}

// True when any of N destination alphas is neither 0 nor 255, read with scalar loads (cheaper
// than moving a vector mask out of its register): per alpha byte a, (a + 1) & 0xFE is zero
// exactly for a = 0 and a = 255.
template <int N = kLanes>
KELM_SIMD_INLINE bool AnyPartialAlpha(const TBpp32* p) {
  uint64_t w[N / 2];
  std::memcpy(w, static_cast<const void*>(p), sizeof w);
  constexpr uint64_t kA = 0xFF000000FF000000ull, kOne = 0x0100000001000000ull,
                     kHigh = 0xFE000000FE000000ull;
  uint64_t any = 0;
  for (int k = 0; k < N / 2; ++k) any |= (w[k] & kA) + kOne;
  return (any & kHigh) != 0;
}

// Byte k of every 32-bit lane moved to the bottom of the lane: one byte shuffle at 16 lanes in
// code built for AVX-512 (kAvx512), a shift and a mask elsewhere.
template <int k, bool kAvx512, class U>
KELM_SIMD_INLINE U ByteOf(U v) {
  if constexpr (k == 0) {
    return v & 255u;
  } else if constexpr (kAvx512 && sizeof(U) == 64) {
    typedef char v64qi __attribute__((vector_size(64)));
    constexpr char z = -1;  // a cleared byte
    constexpr v64qi kPick = {k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z,
                             k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z,
                             k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z,
                             k, z, z, z, k + 4, z, z, z, k + 8, z, z, z, k + 12, z, z, z};
    return (U)__builtin_ia32_pshufb512_mask((v64qi)v, kPick, v64qi{}, ~0ull);
  } else {
    return (v >> (8 * k)) & 255u;
  }
}

// Straight-alpha over of N pixels at op 1..255 (op 0 is handled by the row loop):
//   sA = 0: unchanged; dA = 255: Normal's colour, alpha 255;
//   dA = 0: the colour of s, alpha div255(S) (what the general case gives with u = 0);
//   else t = 255·dA + S - dA·w, u = t - S, c = (d·u + s·S) / t, alpha div255(t).
// An opaque source at op 255 needs no case of its own: t = S and so d = s. A channel equal to
// the source's comes out unchanged because t = u + S.
// anyPartial says whether some lane has 0 < dA < 255. Blocks without one take the cheap 16-bit
// form. Blocks with one run every lane through the division: div255(x) is x / 255 truncated for
// x <= 65025, so dA = 255 lanes divide d·(255 - w) + s·w by 255, which is the general form with
// the weight of s taken as 255·w instead of S (both numerator and divisor 255 times larger:
// t = 65025, and the alpha div255(t) is 255); at op 255 S is 255·w, so those lanes need no case
// at all. dA = 0 lanes need none either (u = 0, t = S).
// kFma takes the quotients without a remainder step (QuotientFma); only code compiled with FMA
// may ask for it.
// kOpFull says op = 255 (a layer at full opacity, the usual case): then S = 255·sA and w = sA
// without a multiply or a division.
template <bool kFma = false, bool kOpFull = false, class U>
KELM_SIMD_INLINE U NormalDA(U s, U d, uint32_t op, bool anyPartial) {
  using I = I32<U>;
  const U sa = s >> 24, da = d >> 24;
  const U S = kOpFull ? (sa << 8) - sa : sa * op;
  const U w = kOpFull ? sa : Div255(S);
  const I opaqueDst = (I)(da == 255u);
  U res;
  if (!anyPartial) {
    // Lanes with dA = 255 keep alpha 255 here; onto dA = 0 the colour of s at alpha div255(S).
    res = Any(opaqueDst) ? MixColour(s, d, Spread(w)) : d;
    res = (da == 0u) ? (s & 0x00FFFFFFu) | (w << 24) : res;
  } else {
    const U k255 = U{} + 255u;
    // Per lane: the weights of d and s and the divisor (t = 255·dA + S - dA·w = u + S).
    const U iw = k255 - w;
    const U u = da * iw;
    const U W = kOpFull ? S : opaqueDst ? (w << 8) - w : S;
    const U t = u + W;
    // t = 0 only where sA = 0, whose lanes are replaced below; 1 keeps the reciprocal finite.
    const F32<U> tf = __builtin_convertvector((I)t | ((I)(t == 0) & 1), F32<U>);
    // (The FMA form at 16 lanes is built for AVX-512.)
    const U dg = ByteOf<1, kFma>(d), sg = ByteOf<1, kFma>(s), dr = ByteOf<2, kFma>(d), sr = ByteOf<2, kFma>(s);
    const U nb = (d & k255) * u + (s & k255) * W;
    const U ng = dg * u + sg * W;
    const U nr = dr * u + sr * W;
    U b, g, r;
    if constexpr (kFma) {
      const TRecip<F32<U>> rt(tf);
      b = QuotientFma(nb, rt);
      g = QuotientFma(ng, rt);
      r = QuotientFma(nr, rt);
    } else {
      const F32<U> rtUp = (1.0f / tf) * (1.0f + 0x1p-21f);
      b = Quotient(nb, t, rtUp);
      g = Quotient(ng, t, rtUp);
      r = Quotient(nr, t, rtUp);
    }
    res = b | (g << 8) | (r << 16) | (Div255(t) << 24);
  }
  return (sa == 0u) ? d : res;
}

template <bool kFma = false, bool kOpFull = false, class U>
KELM_SIMD_INLINE U NormalDA(U s, U d, uint32_t op) {
  TBpp32 p[kLanesOf<U>];
  Store(p, d);
  return NormalDA<kFma, kOpFull>(s, d, op, AnyPartialAlpha<kLanesOf<U>>(p));
}

}  // namespace kelm::blt32::simd

