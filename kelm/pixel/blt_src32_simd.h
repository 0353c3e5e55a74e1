// Eight-pixel vector forms of the hottest 32-bit per-pixel formulas (blt_src32.h), written with
// the compiler's generic vector types so that one source compiles for every instruction set the
// row loops are built for (AVX2 and the x86-64 baseline). Each form is bit-identical to its
// scalar formula; the tests compare the two over every alpha and opacity.
//
// Pixels are 32-bit lanes (0xAARRGGBB). Where two 8-bit channels share a 32-bit lane as 16-bit
// halves (0x00RR00BB and 0x00AA00GG) the products stay below 65536, so 16-bit lanes hold them.
#pragma once

#include <cstdint>
#include <cstring>

#include "kelm/image/pixel_types.h"

// The helpers below are always inlined into the row loops of each instruction set, so no vector
// ever crosses a call boundary; GCC's ABI note on 32-byte vectors outside AVX code does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Every helper is forced inline so that it is compiled for the instruction set of the loop
// that uses it.
#define KELM_SIMD_INLINE inline __attribute__((always_inline))

namespace kelm::blt32::simd {

using u32x8 = uint32_t __attribute__((vector_size(32)));
using i32x8 = int32_t __attribute__((vector_size(32)));
using u16x16 = uint16_t __attribute__((vector_size(32)));
using f32x8 = float __attribute__((vector_size(32)));

inline constexpr int kLanes = 8;

KELM_SIMD_INLINE u32x8 Load(const TBpp32* p) {
  u32x8 v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}
KELM_SIMD_INLINE void Store(TBpp32* p, u32x8 v) {
  std::memcpy(static_cast<void*>(p), &v, sizeof v);
}

// The alphas of eight pixels: all 0, all 255.
struct AlphaSummary {
  bool allZero, allOpaque;
  __attribute__((always_inline)) explicit AlphaSummary(const TBpp32* p) {
    uint64_t w[4];
    std::memcpy(w, static_cast<const void*>(p), sizeof w);
    constexpr uint64_t kA = 0xFF000000FF000000ull;
    allZero = ((w[0] | w[1] | w[2] | w[3]) & kA) == 0;
    allOpaque = ((w[0] & w[1] & w[2] & w[3]) & kA) == kA;
  }
};

// div255(x) = (x + 1 + ((x + 1) >> 8)) >> 8, for x <= 65025 in 16-bit lanes (no lane overflows:
// x + 1 + 254 <= 65280).
KELM_SIMD_INLINE u16x16 Div255(u16x16 x) {
  x += 1;
  return (x + (x >> 8)) >> 8;
}
KELM_SIMD_INLINE u32x8 Div255(u32x8 x) {
  x += 1;
  return (x + (x >> 8)) >> 8;
}

// The per-pixel weight w (0..255, one per 32-bit lane) in both 16-bit halves.
KELM_SIMD_INLINE u16x16 Spread(u32x8 w) { return (u16x16)(w | (w << 16)); }

// Colour channels div255(d·(255 - w) + s·w) with d's alpha kept; w per pixel in both halves.
KELM_SIMD_INLINE u32x8 MixColour(u32x8 s, u32x8 d, u16x16 w) {
  const u16x16 u = 255 - w;
  const u32x8 m = {0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF,
                   0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF};
  const u16x16 rb = Div255((u16x16)(d & m) * u + (u16x16)(s & m) * w);
  const u16x16 ga = Div255((u16x16)((d >> 8) & m) * u + (u16x16)((s >> 8) & m) * w);
  return (u32x8)rb | (((u32x8)ga << 8) & 0xFF00u) | (d & 0xFF000000u);
}

// The weight div255(sA·op) of every pixel, in both 16-bit halves; the product fits 16 bits.
KELM_SIMD_INLINE u16x16 SourceWeight(u32x8 s, uint32_t op) {
  const u32x8 a2 = (s >> 24) | ((s >> 8) & 0x00FF0000u);
  return Div255((u16x16)a2 * uint16_t(op));
}

// Normal (destination alpha kept): lanes with sA = 0 or dA = 0 come out unchanged because their
// weight is 0 (div255(d·255) = d); an opaque source at op 255 has weight 255 and copies exactly.
KELM_SIMD_INLINE u32x8 Normal(u32x8 s, u32x8 d, uint32_t op) {
  const u16x16 keep = (u16x16)((d >> 24) != 0);
  return MixColour(s, d, SourceWeight(s, op) & keep);
}

// Truncated n / t for 0 <= n <= 255·t and 1 <= t <= 65025. n and t are exact floats (below
// 2^24); the reciprocal is biased up by 2^-21, enough to outweigh its own rounding and the
// product's (3·2^-24), so the estimate is never below the quotient and at most 255·11·2^-24
// above it: truncated, it is the quotient or one more, and a negative remainder says which.
KELM_SIMD_INLINE u32x8 Quotient(u32x8 n, u32x8 t, f32x8 rtUp) {
  const u32x8 q = (u32x8)__builtin_convertvector(__builtin_convertvector((i32x8)n, f32x8) * rtUp,
                                                 i32x8);
  return q + (u32x8)((i32x8)(n - q * t) < 0);  // a true lane is -1
}

// True when any lane of the mask is set.
KELM_SIMD_INLINE bool Any(i32x8 mask) {
  uint64_t w[4];
  std::memcpy(w, &mask, sizeof w);
  return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// True when any of the eight destination alphas is neither 0 nor 255, read with scalar loads
// (cheaper than moving a vector mask out of its register): per alpha byte a, (a + 1) & 0xFE is
// zero exactly for a = 0 and a = 255.
KELM_SIMD_INLINE bool AnyPartialAlpha(const TBpp32* p) {
  uint64_t w[4];
  std::memcpy(w, static_cast<const void*>(p), sizeof w);
  constexpr uint64_t kA = 0xFF000000FF000000ull, kOne = 0x0100000001000000ull,
                     kHigh = 0xFE000000FE000000ull;
  return ((((w[0] & kA) + kOne) | ((w[1] & kA) + kOne) | ((w[2] & kA) + kOne) |
           ((w[3] & kA) + kOne)) & kHigh) != 0;
}

// Straight-alpha over of eight pixels at op 1..255 (op 0 is handled by the row loop):
//   sA = 0: unchanged; dA = 255: Normal's colour, alpha 255;
//   dA = 0: the colour of s, alpha div255(S) (what the general case gives with u = 0);
//   else t = 255·dA + S - dA·w, u = t - S, c = (d·u + s·S) / t, alpha div255(t).
// An opaque source at op 255 needs no case of its own: t = S and so d = s. A channel equal to
// the source's comes out unchanged because t = u + S.
// anyPartial says whether some lane has 0 < dA < 255. Blocks without one take the cheap 16-bit
// form. Blocks with one run every lane through the division: div255(x) is x / 255 truncated for
// x <= 65025, so dA = 255 lanes divide d·(255 - w) + s·w by 255, and dA = 0 lanes need no case
// (u = 0, t = S).
KELM_SIMD_INLINE u32x8 NormalDA(u32x8 s, u32x8 d, uint32_t op, bool anyPartial) {
  const u32x8 sa = s >> 24, da = d >> 24;
  const u32x8 S = sa * op;
  const u32x8 w = Div255(S);
  const i32x8 opaqueDst = (i32x8)(da == 255u);
  u32x8 res;
  if (!anyPartial) {
    // Lanes with dA = 255 keep alpha 255 here; onto dA = 0 the colour of s at alpha div255(S).
    res = Any(opaqueDst) ? MixColour(s, d, Spread(w)) : d;
    res = (da == 0u) ? (s & 0x00FFFFFFu) | (w << 24) : res;
  } else {
    const u32x8 k255 = {255, 255, 255, 255, 255, 255, 255, 255};
    const u32x8 tGeneral = da * 255 + S - da * w;
    // Per lane: the weights of d and s and the divisor.
    const u32x8 u = opaqueDst ? k255 - w : tGeneral - S;
    const u32x8 W = opaqueDst ? w : S;
    const u32x8 t = opaqueDst ? k255 : tGeneral;
    // t = 0 only where sA = 0, whose lanes are replaced below; 1 keeps the reciprocal finite.
    const f32x8 tf = __builtin_convertvector((i32x8)t | ((i32x8)(t == 0) & 1), f32x8);
    const f32x8 rtUp = (1.0f / tf) * (1.0f + 0x1p-21f);
    const u32x8 b = Quotient((d & k255) * u + (s & k255) * W, t, rtUp);
    const u32x8 g = Quotient(((d >> 8) & k255) * u + ((s >> 8) & k255) * W, t, rtUp);
    const u32x8 r = Quotient(((d >> 16) & k255) * u + ((s >> 16) & k255) * W, t, rtUp);
    res = b | (g << 8) | (r << 16) | ((opaqueDst ? k255 : Div255(t)) << 24);
  }
  return (sa == 0u) ? d : res;
}

KELM_SIMD_INLINE u32x8 NormalDA(u32x8 s, u32x8 d, uint32_t op) {
  TBpp32 p[kLanes];
  Store(p, d);
  return NormalDA(s, d, op, AnyPartialAlpha(p));
}

}  // namespace kelm::blt32::simd

#pragma GCC diagnostic pop
