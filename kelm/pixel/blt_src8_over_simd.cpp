// Dab pixels a block at a time: every case of the 8-bit straight-alpha dab is computed in all
// lanes and the lane's case picks its result, so the loop has no data-dependent branch. The
// 16-bit dab runs eight pixels a block, compiled for AVX2 and for the baseline; the process picks
// one at load time (sanitizer builds take the baseline only). The 8-bit dab runs sixteen pixels
// a block on AVX-512 and eight on AVX2 with FMA and on the baseline, picked at the first call.
//
// 8-bit channels: the partial-alpha case divides by T per channel. T stays below 65025 + 255 and
// its numerators D·u + C·X below 255·T < 2^24, the range of the quotient forms of
// blt_src32_simd.h: one reciprocal per pixel, and with FMA no remainder step.
//
// 16-bit channels: every product and sum of the 16-bit dab stays below 2^32 (the sums that pass
// it on the way come back below it, and unsigned lanes wrap), so 32-bit lanes hold them; the
// quotients (D·u + C·a) / N, numerators below 65535·N, are taken in double precision.
// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593); the warning must be off where they are declared.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/blt_src8_over.h"

// The helpers below pass vectors by value; they are internal and always inlined, so the ABI
// note about AVX vectors across calls does not concern them.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm::blt8_detail {

namespace {

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef float F32x8 __attribute__((vector_size(32)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));

inline U32x8 Div255v(U32x8 x) { return (x + ((x + 1) >> 8) + 1) >> 8; }
inline U32x8 Select(U32x8 mask, U32x8 a, U32x8 b) { return (a & mask) | (b & ~mask); }
inline U32x8 Mask(I32x8 m) { return U32x8(m); }

// Eight bytes widened to eight lanes: one 64-bit load, spread by variable shifts.
inline U32x8 Load8(const uint8_t* p) {
  uint64_t q;
  std::memcpy(&q, p, 8);
  const U32x8 lo = U32x8{} + uint32_t(q), hi = U32x8{} + uint32_t(q >> 32);
  const U32x8 both = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 8, 9, 10, 11);
  return (both >> U32x8{0, 8, 16, 24, 0, 8, 16, 24}) & 255;
}

inline bool Any(U32x8 m) {
  uint64_t q[4];
  std::memcpy(q, &m, 32);
  return (q[0] | q[1] | q[2] | q[3]) != 0;
}

// floor(n / t) for the partial case (t >= 1).
inline U32x8 Quot(U32x8 n, F32x8 t) {
  return U32x8(__builtin_convertvector(__builtin_convertvector(I32x8(n), F32x8) / t, I32x8));
}

typedef uint16_t U16x32 __attribute__((vector_size(64)));
typedef uint32_t U32x16 __attribute__((vector_size(64)));
typedef double F64x8 __attribute__((vector_size(64)));

template <class V>
inline V Div65535v(V x) {
  return (x + ((x + 1) >> 16) + 1) >> 16;
}

inline F64x8 ToF64(U32x8 x) { return __builtin_convertvector(I32x8(x), F64x8); }

// Channel k (0 B, 1 G, 2 R, 3 A) of eight 64-bit pixels.
template <int k>
inline U32x8 Channel(const U16x32& p) {
  const U16x8 c = __builtin_shufflevector(p, p, k, k + 4, k + 8, k + 12, k + 16, k + 20, k + 24, k + 28);
  return __builtin_convertvector(c, U32x8);
}

}  // namespace

namespace {

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
int Over64BlockAnyAlpha(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  const uint32_t cb = C.b, cg = C.g, cr = C.r, ca = C.a;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t any;
    std::memcpy(&any, s + i, 8);
    if (any == 0) continue;
    U16x32 P;
    std::memcpy(&P, static_cast<const void*>(d + i), 64);
    const U32x8 S = Load8(s + i);
    U32x8 V;
    std::memcpy(&V, v + i, 32);
    const U32x8 db = Channel<0>(P), dg = Channel<1>(P), dr = Channel<2>(P), dA = Channel<3>(P);
    const U32x8 a = Div65535v(V * ca);
    const U32x8 ia = 65535 - a;
    // Opaque destination, skipped by a block without opaque lanes (a layer of partial alpha).
    U32x8 rb = db, rg = dg, rr = dr, rA = dA;
    const U32x8 opaque = Mask(dA == 65535);
    if (Any(opaque)) {
      const U32x8 ob = Div65535v(db * ia + cb * a), og = Div65535v(dg * ia + cg * a),
                  or_ = Div65535v(dr * ia + cr * a);
      rb = Select(opaque, ob, rb), rg = Select(opaque, og, rg), rr = Select(opaque, or_, rr);
    }
    // Partly transparent destination (unsigned lanes wrap back into range); transparent lanes
    // are replaced below, and a block without partial lanes (a painted, opaque layer) skips it.
    const U32x8 partial = Mask(dA != 65535) & ~Mask(dA == 0);
    if (Any(partial)) {
      const U32x8 N = Div65535v(V * ca + 65535 * dA - a * dA);
      const U32x8 u = Div65535v(ia * dA);
      const U32x8 N1 = N + (Mask(N == 0) & 1);
      // One reciprocal per pixel instead of a division per channel: n·(1/N) is within 2^-52
      // relative of n / N, far less than the 2^-20 added, which in turn is far less than the
      // 1/N >= 1/65535 by which a quotient below an integer falls short of it; so the
      // truncation is the exact integer quotient.
      const F64x8 rN = 1.0 / ToF64(N1), uf = ToF64(u), af = ToF64(a);
      auto quot = [&](U32x8 dk, uint32_t ck) {
        const F64x8 q = (ToF64(dk) * uf + double(ck) * af) * rN + 0x1p-20;
        return Select(Mask(dk == ck), dk, U32x8(__builtin_convertvector(q, I32x8)));
      };
      const U32x8 pb = quot(db, cb), pg = quot(dg, cg), pr = quot(dr, cr);
      rb = Select(partial, pb, rb), rg = Select(partial, pg, rg), rr = Select(partial, pr, rr);
      rA = Select(partial, N, rA);
      // N = 0 keeps the pixel.
      const U32x8 keep0 = partial & Mask(N == 0);
      rb = Select(keep0, db, rb), rg = Select(keep0, dg, rg), rr = Select(keep0, dr, rr), rA = Select(keep0, dA, rA);
    }
    // Full coverage writes C; a transparent pixel takes C with alpha v.
    const U32x8 full = Mask(V == 65535);
    rb = Select(full, U32x8{} + cb, rb), rg = Select(full, U32x8{} + cg, rg), rr = Select(full, U32x8{} + cr, rr);
    rA = Select(full, U32x8{} + ca, rA);
    const U32x8 clear = Mask(dA == 0);
    rb = Select(clear, U32x8{} + cb, rb), rg = Select(clear, U32x8{} + cg, rg), rr = Select(clear, U32x8{} + cr, rr);
    rA = Select(clear, V, rA);
    // No coverage keeps the pixel.
    const U32x8 none = Mask(S == 0);
    rb = Select(none, db, rb), rg = Select(none, dg, rg), rr = Select(none, dr, rr), rA = Select(none, dA, rA);
    // Back to pixels: the channels narrowed to 16 bits and interleaved B, G, R, A.
    const U16x8 b16 = __builtin_convertvector(rb, U16x8), g16 = __builtin_convertvector(rg, U16x8),
                r16 = __builtin_convertvector(rr, U16x8), a16 = __builtin_convertvector(rA, U16x8);
    const U32x8 bg = U32x8(__builtin_shufflevector(b16, g16, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
    const U32x8 ra = U32x8(__builtin_shufflevector(r16, a16, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15));
    const U32x16 px = __builtin_shufflevector(bg, ra, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    std::memcpy(static_cast<void*>(d + i), &px, 64);
  }
  return i;
}

namespace simd = blt32::simd;

// True when any lane is set: sixteen lanes test into an AVX-512 mask register (and so compile
// only into AVX-512 code), eight read their words.
template <class U>
KELM_SIMD_INLINE bool AnyLane(U m) {
  if constexpr (sizeof(U) == 64) {
    typedef int v16si __attribute__((vector_size(64)));
    return __builtin_ia32_ptestmd512((v16si)m, (v16si)m, 0xFFFF) != 0;
  } else {
    return simd::Any(m);
  }
}

// N bytes widened to N lanes: sixteen by one zero-extending move (AVX-512 code only), eight by
// Load8 (a plain conversion is taken byte by byte).
template <int N>
KELM_SIMD_INLINE typename simd::VecOf<N>::u32 Widen(const uint8_t* p) {
  if constexpr (N == 16) {
    typedef char v16qi __attribute__((vector_size(16)));
    typedef int v16si __attribute__((vector_size(64)));
    v16qi b;
    std::memcpy(&b, p, 16);
    return (typename simd::VecOf<N>::u32)__builtin_ia32_pmovzxbd512_mask(b, v16si{}, 0xFFFF);
  } else {
    return Load8(p);
  }
}

// L pixels a block of the 16-bit dab in an opaque colour (C.A = 65535, a stroke's colour). There
// a = div65535(v·65535) = v, and with u = div65535((65535 - v)·D.A) the new alpha
// N = div65535(65535·(v + D.A) - v·D.A) is v + u: both are v + D.A - ceil(v·D.A/65535). So every
// case of the dab is the one quotient (D.k·u + C.k·v) / N at alpha N:
//   D.A = 65535: u = 65535 - v and N = 65535, a quotient by 65535, which is div65535's below 2^32;
//   D.A = 0: u = 0 and N = v, the quotient is C.k; with v = 0 as well N = 0, and the pixel takes
//            C at alpha 0, which a weight of 1 for C gives;
//   v = 65535: u = 0, the quotient is C.k at alpha 65535;
//   D.k = C.k: the quotient is C.k since N = u + v.
// One reciprocal per pixel serves its three channels (QuotientWide).
template <int L>
KELM_SIMD_INLINE int Over64OpaqueBlocks(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  using U = typename simd::VecOf<L>::u32;
  using F = typename simd::VecOf<L>::f32;
  using I = typename simd::VecOf<L>::i32;
  const uint32_t cb = C.b, cg = C.g, cr = C.r;
  int i = 0;
  for (; i + L <= n; i += L) {
    uint64_t any = 0;
    for (int k = 0; k < L; k += 8) {
      uint64_t word;
      std::memcpy(&word, s + i + k, 8);
      any |= word;
    }
    if (any == 0) continue;
    // A pixel is two 32-bit words, B | G << 16 and R | A << 16: the first words of the block's
    // pixels in one vector, the second in another.
    U32x16 p0, p1;
    std::memcpy(&p0, static_cast<const void*>(d + i), 64);
    U BG, RA;
    if constexpr (L == 16) {
      std::memcpy(&p1, static_cast<const void*>(d + i + 8), 64);
      BG = __builtin_shufflevector(p0, p1, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
      RA = __builtin_shufflevector(p0, p1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    } else {
      BG = __builtin_shufflevector(p0, p0, 0, 2, 4, 6, 8, 10, 12, 14);
      RA = __builtin_shufflevector(p0, p0, 1, 3, 5, 7, 9, 11, 13, 15);
    }
    U V;
    std::memcpy(&V, v + i, sizeof V);
    const U live = (U)(Widen<L>(s + i) != 0u);
    const U db = BG & 0xFFFF, dg = BG >> 16, dr = RA & 0xFFFF, dA = RA >> 16;
    const U u = Div65535v((65535 - V) * dA);
    const U N = V + u;
    const U V1 = V + ((U)(N == 0u) & 1);
    const U N1 = u + V1;
    const F rt = (1.0f / __builtin_convertvector((I)N1, F)) * (1.0f + 0x1p-21f);
    auto quot = [&](U dk, uint32_t ck) { return simd::QuotientWide(dk * u + ck * V1, N1, rt); };
    auto keep = [&](U fresh, U old) { return (fresh & live) | (old & ~live); };
    const U bg = keep(quot(db, cb) | quot(dg, cg) << 16, BG);
    const U ra = keep(quot(dr, cr) | N << 16, RA);
    if constexpr (L == 16) {
      const U32x16 lo = __builtin_shufflevector(bg, ra, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const U32x16 hi =
          __builtin_shufflevector(bg, ra, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      std::memcpy(static_cast<void*>(d + i), &lo, 64);
      std::memcpy(static_cast<void*>(d + i + 8), &hi, 64);
    } else {
      const U32x16 px = __builtin_shufflevector(bg, ra, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
      std::memcpy(static_cast<void*>(d + i), &px, 64);
    }
  }
  return i;
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) int Over64OpaqueAvx512(
    TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  const int done = Over64OpaqueBlocks<16>(d, s, v, n, C);
  return done + Over64OpaqueBlocks<8>(d + done, s + done, v + done, n - done, C);
}
__attribute__((target("avx2"))) int Over64OpaqueAvx2(TBpp64* d, const uint8_t* s, const uint32_t* v, int n,
                                                     TBpp64 C) {
  return Over64OpaqueBlocks<8>(d, s, v, n, C);
}
int Over64OpaqueBase(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  return Over64OpaqueBlocks<8>(d, s, v, n, C);
}

// Over32Block, N pixels a block. kFma takes the quotients without a remainder step (only code
// built with FMA may ask for it); otherwise one reciprocal per pixel and a remainder step serve
// the three channels. The divisors T stay below 65025 + 255 and the numerators below 255·T, in
// the range both quotient forms hold exactly.
template <int N, bool kFma>
KELM_SIMD_INLINE int Over32Blocks(TBpp32* d, const uint8_t* s, const uint8_t* v, int n,
                                  uint32_t colour, uint32_t op) {
  using U = typename simd::VecOf<N>::u32;
  using F = typename simd::VecOf<N>::f32;
  using I = typename simd::VecOf<N>::i32;
  const uint32_t cb = colour & 255, cg = (colour >> 8) & 255, cr = (colour >> 16) & 255, ca = colour >> 24;
  const bool fullAllowed = op == 255 && ca == 255;
  const U C = U{} + colour;
  const U Crgb = U{} + (colour & 0xFFFFFFu);
  auto select = [](U mask, U a, U b) { return (a & mask) | (b & ~mask); };
  int i = 0;
  for (; i + N <= n; i += N) {
    uint64_t any = 0;
    for (int k = 0; k < N; k += 8) {
      uint64_t word;
      std::memcpy(&word, s + i + k, 8);
      any |= word;
    }
    if (any == 0) continue;
    if (fullAllowed) {
      // The core of a dab: full coverage over every pixel paints the colour itself, whatever
      // lay there (onto a transparent pixel C takes alpha div255(255 · 255) = 255).
      uint64_t all = ~uint64_t{0};
      for (int k = 0; k < N; k += 8) {
        uint64_t word;
        std::memcpy(&word, v + i + k, 8);
        all &= word;
      }
      if (all == ~uint64_t{0} && (s == v || !AnyLane((U)(Widen<N>(s + i) == 0u)))) {
        simd::Store(d + i, C);
        continue;
      }
    }
    const U D = simd::Load<N>(d + i);
    const U live = (U)(Widen<N>(s + i) != 0u);
    const U V = s == v ? Widen<N>(s + i) : Widen<N>(v + i);
    const U dA = D >> 24;
    const U clear = live & (U)(dA == 0u);
    const U opaque = live & (U)(dA == 255u);
    // An opaque colour (C.A = 255) takes opaque pixels through the partial case too: there
    // X = 255·w, a = w, T = 65025, and (D·255·(255 - w) + C·255·w) / 65025 is the truncated
    // (D·(255 - w) + C·w) / 255 that div255 gives below 65026, at alpha div255(65025) = 255.
    const U partial = live & ~(clear | (ca == 255 ? U{} : opaque));
    // div255(v·255) = v, so w is also the alpha a transparent pixel takes.
    const U w = simd::Div255(V * op);
    U r = D;
    if (ca != 255 && AnyLane(opaque)) {
      const U iw = 255 - w;
      const U o = simd::Div255((D & 255) * iw + cb * w) | simd::Div255((D >> 8 & 255) * iw + cg * w) << 8 |
                  simd::Div255((D >> 16 & 255) * iw + cr * w) << 16 | 0xFF000000u;
      r = select(opaque, o, r);
    }
    if (AnyLane(partial)) {
      const U X = w * ca;
      const U a = simd::Div255(X);
      const U u = (255 - a) * dA;
      const U T = X + u;
      const U T0 = (U)(T == 0u);
      const F Tf = __builtin_convertvector((I)(T + (T0 & 1)), F);
      const U nb = (D & 255) * u + cb * X, ng = (D >> 8 & 255) * u + cg * X,
              nr = (D >> 16 & 255) * u + cr * X;
      U qb, qg, qr;
      if constexpr (kFma) {
        const simd::TRecip<F> rt(Tf);
        qb = simd::QuotientFma(nb, rt);
        qg = simd::QuotientFma(ng, rt);
        qr = simd::QuotientFma(nr, rt);
      } else {
        const F rtUp = (1.0f / Tf) * (1.0f + 0x1p-21f);
        const U T1 = T + (T0 & 1);
        qb = simd::Quotient(nb, T1, rtUp);
        qg = simd::Quotient(ng, T1, rtUp);
        qr = simd::Quotient(nr, T1, rtUp);
      }
      const U p = qb | qg << 8 | qr << 16 | simd::Div255(T) << 24;
      r = select(partial & ~T0, p, r);
    }
    if (fullAllowed) r = select((opaque | partial) & (U)(V == 255u), C, r);
    r = select(clear, Crgb | (w << 24), r);
    simd::Store(d + i, r);
  }
  return i;
}

#define KELM_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma")))

// True when none of the eight bytes of x is zero.
inline bool NoZeroByte(uint64_t x) {
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0;
}

// (D.k·u + C.k·X) / T truncated, 1/T being rh + rl: the steps of QuotientFma.
KELM_AVX512_TARGET inline __attribute__((always_inline)) __m512i OpaqueQuot(__m512i dk, __m512 ck, __m512 uf,
                                                                          __m512 Xf, __m512 rh, __m512 rl) {
  const __m512 nf = _mm512_fmadd_ps(_mm512_cvtepi32_ps(dk), uf, _mm512_mul_ps(ck, Xf));
  return _mm512_cvttps_epi32(_mm512_fmadd_ps(nf, rh, _mm512_mul_ps(nf, rl)));
}

// Over32Blocks for an opaque colour (C.A = 255, the colour of a stroke), sixteen pixels a block in
// AVX-512 mask registers. There X = 255·w and a = w, and every covered pixel is the one quotient
// (D.k·u + C.k·X) / T at alpha div255(T), with u = (255 - w)·D.A and T = X + u <= 65025:
//   D.A = 255: T = 65025, the quotient is div255(D.k·(255 - w) + C.k·w) (see Over32Blocks);
//   D.A = 0: u = 0 and T = X, the quotient is C.k at alpha div255(255·w) = w, what a transparent
//            pixel takes; only w = 0 there (an opacity or a texture) gives T = 0, and that pixel
//            takes C at alpha 0;
//   otherwise the partial case itself, where T >= u >= D.A > 0.
// kPositive says every covered pixel has w >= 1 (op = 255 with the coverage as weight), so that
// T = 0 never needs its own case. The numerators are formed in floats: D.k·u, C.k·X and their sum
// stay below 255·65026 < 2^24, so the products and the fused sum are exact, the very values that
// QuotientFma converts from integers in Over32Blocks.
template <bool kOpFull, bool kPositive>
KELM_AVX512_TARGET inline int Over32OpaqueAvx512(TBpp32* d, const uint8_t* s, const uint8_t* v, int n,
                                                 uint32_t colour, uint32_t op) {
  const __m512i C = _mm512_set1_epi32(int(colour));
  const __m512i Crgb = _mm512_set1_epi32(int(colour & 0xFFFFFFu));
  const __m512 cb = _mm512_set1_ps(float(colour & 255)), cg = _mm512_set1_ps(float(colour >> 8 & 255)),
               cr = _mm512_set1_ps(float(colour >> 16 & 255));
  const __m512i k255 = _mm512_set1_epi32(255), kOne = _mm512_set1_epi32(1);
  const __m512i kOp = _mm512_set1_epi32(int(op));
  const __m512 kOnef = _mm512_set1_ps(1.0f);
  // Byte picks of the green and red channels to the bottom of their lanes (-1 clears a byte).
  const __m512i pickG = _mm512_set4_epi32(int(0xFFFFFF0Du), int(0xFFFFFF09u), int(0xFFFFFF05u), int(0xFFFFFF01u));
  const __m512i pickR = _mm512_set4_epi32(int(0xFFFFFF0Eu), int(0xFFFFFF0Au), int(0xFFFFFF06u), int(0xFFFFFF02u));
  const bool same = s == v;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t s0, s1;
    std::memcpy(&s0, s + i, 8);
    std::memcpy(&s1, s + i + 8, 8);
    if ((s0 | s1) == 0) continue;
    if constexpr (kOpFull) {
      // The core of a dab: full coverage over every pixel paints the colour itself.
      uint64_t v0 = s0, v1 = s1;
      if (!same) {
        std::memcpy(&v0, v + i, 8);
        std::memcpy(&v1, v + i + 8, 8);
      }
      if ((v0 & v1) == ~uint64_t{0} && (same || (NoZeroByte(s0) && NoZeroByte(s1)))) {
        _mm512_storeu_si512(static_cast<void*>(d + i), C);
        continue;
      }
    }
    const __m512i S = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    const __m512i V =
        same ? S : _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)));
    const __mmask16 live = _mm512_test_epi32_mask(S, S);
    const __m512i D = _mm512_loadu_si512(static_cast<const void*>(d + i));
    const __m512i dA = _mm512_srli_epi32(D, 24);
    __m512i w = V;
    if constexpr (!kOpFull) {
      const __m512i x = _mm512_add_epi32(_mm512_mullo_epi32(V, kOp), kOne);
      w = _mm512_srli_epi32(_mm512_add_epi32(x, _mm512_srli_epi32(x, 8)), 8);
    }
    const __m512i X = _mm512_sub_epi32(_mm512_slli_epi32(w, 8), w);
    const __m512i u = _mm512_mullo_epi32(_mm512_sub_epi32(k255, w), dA);
    const __m512i T = _mm512_add_epi32(X, u);
    // Lanes left alone may have T = 0; 1 keeps their reciprocal finite.
    const __m512 Tf = _mm512_cvtepi32_ps(_mm512_max_epu32(T, kOne));
    const __m512 rh = _mm512_div_ps(kOnef, Tf);
    const __m512 rl = _mm512_mul_ps(rh, _mm512_fnmadd_ps(rh, Tf, kOnef));
    const __m512 uf = _mm512_cvtepi32_ps(u), Xf = _mm512_cvtepi32_ps(X);
    const __m512i qb = OpaqueQuot(_mm512_and_si512(D, k255), cb, uf, Xf, rh, rl);
    const __m512i qg = OpaqueQuot(_mm512_shuffle_epi8(D, pickG), cg, uf, Xf, rh, rl);
    const __m512i qr = OpaqueQuot(_mm512_shuffle_epi8(D, pickR), cr, uf, Xf, rh, rl);
    // div255(T) moved straight to the alpha byte: T + 1 + ((T + 1) >> 8) stays below 2^16.
    const __m512i t1 = _mm512_add_epi32(T, kOne);
    const __m512i a16 = _mm512_slli_epi32(_mm512_add_epi32(t1, _mm512_srli_epi32(t1, 8)), 16);
    const __m512i rgb = _mm512_ternarylogic_epi32(qb, _mm512_slli_epi32(qg, 8), _mm512_slli_epi32(qr, 16), 0xFE);
    const __m512i p = _mm512_ternarylogic_epi32(rgb, a16, _mm512_set1_epi32(int(0xFF000000u)), 0xF8);
    __m512i r = _mm512_mask_mov_epi32(D, live, p);
    if constexpr (!kPositive) r = _mm512_mask_mov_epi32(r, _mm512_mask_testn_epi32_mask(live, T, T), Crgb);
    _mm512_storeu_si512(static_cast<void*>(d + i), r);
  }
  return i;
}

KELM_AVX512_TARGET int Over32Avx512(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour,
                                    uint32_t op) {
  int done;
  if (colour >> 24 != 255) {
    done = Over32Blocks<16, true>(d, s, v, n, colour, op);
  } else if (op != 255) {
    done = Over32OpaqueAvx512<false, false>(d, s, v, n, colour, op);
  } else if (s != v) {
    done = Over32OpaqueAvx512<true, false>(d, s, v, n, colour, op);
  } else {
    done = Over32OpaqueAvx512<true, true>(d, s, v, n, colour, op);
  }
  return done + Over32Blocks<8, true>(d + done, s + done, v + done, n - done, colour, op);
}
#undef KELM_AVX512_TARGET
__attribute__((target("avx2,fma"))) int Over32Avx2(TBpp32* d, const uint8_t* s, const uint8_t* v,
                                                   int n, uint32_t colour, uint32_t op) {
  return Over32Blocks<8, true>(d, s, v, n, colour, op);
}
int Over32Base(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op) {
  return Over32Blocks<8, false>(d, s, v, n, colour, op);
}

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("fma");
}
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
bool HasAvx2Fma() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

}  // namespace

TOver64BlockFn Over64OpaqueBlockFor(int level) {
  switch (level) {
    case 0:
      return Over64OpaqueBase;
    case 1:
      return HasAvx2() ? Over64OpaqueAvx2 : nullptr;
    case 2:
      return HasAvx512() ? Over64OpaqueAvx512 : nullptr;
    default:
      return nullptr;
  }
}

int Over64Block(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  static const TOver64BlockFn opaque =
      HasAvx512() ? Over64OpaqueAvx512 : HasAvx2() ? Over64OpaqueAvx2 : Over64OpaqueBase;
  return C.a == 65535 ? opaque(d, s, v, n, C) : Over64BlockAnyAlpha(d, s, v, n, C);
}

TOver32BlockFn Over32BlockFor(int level) {
  switch (level) {
    case 0:
      return Over32Base;
    case 1:
      return HasAvx2Fma() ? Over32Avx2 : nullptr;
    case 2:
      return HasAvx512() ? Over32Avx512 : nullptr;
    default:
      return nullptr;
  }
}

// The widest form the processor has, picked once (a table, not an ifunc: sanitizer builds run
// it too).
int Over32Block(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op) {
  static const TOver32BlockFn fn = HasAvx512() ? Over32Avx512 : HasAvx2Fma() ? Over32Avx2 : Over32Base;
  return fn(d, s, v, n, colour, op);
}

}  // namespace kelm::blt8_detail
