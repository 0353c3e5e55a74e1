// Dab pixels a block at a time: every case of the 8-bit straight-alpha dab is computed in all
// lanes and the lane's case picks its result, so the loop has no data-dependent branch. The
// 16-bit dab runs eight pixels a block, compiled for AVX2 and for the baseline; the process picks
// one at load time (sanitizer builds take the baseline only). The 8-bit dab runs sixteen pixels
// a block on AVX-512 and eight on AVX2 with FMA and on the baseline, picked at the first call.
//
// 8-bit channels: the partial-alpha case divides by T per channel. T stays below 65025 + 255 and
// its numerators D·u + C·X below 255·T < 2^24, the range of the quotient forms of
// blt_src32_simd.h: one reciprocal per pixel, and with FMA no remainder step. An opaque colour
// (a stroke's) folds every case into that one quotient and needs no per-case selects.
//
// 16-bit channels: every product and sum of the 16-bit dab stays below 2^32 (the sums that pass
// it on the way come back below it, and unsigned lanes wrap), so 32-bit lanes hold them; the
// quotients (D·u + C·a) / N, numerators below 65535·N, are taken in double precision.
#include <immintrin.h>

#include <cstring>
#include <utility>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/blt_src8_lanes64.h"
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
// only into AVX-512 code), eight read their words, or with kAvx (code built for AVX or more)
// test in one instruction.
template <class U, bool kAvx = false>
KELM_SIMD_INLINE bool AnyLane(U m) {
  if constexpr (sizeof(U) == 64) {
    typedef int v16si __attribute__((vector_size(64)));
    return __builtin_ia32_ptestmd512((v16si)m, (v16si)m, 0xFFFF) != 0;
  } else if constexpr (kAvx) {
    typedef long long v4di __attribute__((vector_size(32)));
    return __builtin_ia32_ptestz256((v4di)m, (v4di)m) == 0;
  } else {
    return simd::Any(m);
  }
}

// Lane choices for Over64OpaqueLanes. Sixteen lanes take them through mask registers (AVX-512
// code only): the lanes function is built for the baseline and only inlined into AVX-512 code,
// and there GCC 12 lowered its generic selects and tests of 512-bit vectors lane by lane into
// scalar moves and conditional moves, which made the AVX-512 forms a third as fast as the AVX2
// ones. Eight lanes keep the generic forms.
// Where(c, a, b): a in the lanes where c != 0, b elsewhere.
template <class U>
KELM_SIMD_INLINE U Where(U c, U a, U b) {
  if constexpr (sizeof(U) == 64) {
    typedef int v16si __attribute__((vector_size(64)));
    const unsigned short k = __builtin_ia32_ptestmd512((v16si)c, (v16si)c, 0xFFFF);
    return (U)__builtin_ia32_blendmd_512_mask((v16si)b, (v16si)a, k);
  } else {
    return c != 0u ? a : b;
  }
}

// True when some lane with S != 0 holds a pixel of alpha (RA >> 16) below 65535.
template <bool kAvx, class U>
KELM_SIMD_INLINE bool AnyNotOpaque(U S, U RA) {
  if constexpr (sizeof(U) == 64) {
    typedef int v16si __attribute__((vector_size(64)));
    const unsigned short k = __builtin_ia32_ptestmd512((v16si)S, (v16si)S, 0xFFFF);
    const U x = ~RA >> 16;
    return __builtin_ia32_ptestmd512((v16si)x, (v16si)x, k) != 0;
  } else {
    return AnyLane<U, kAvx>((S != 0u ? ~RA : U{}) >> 16);
  }
}

// True when some lane has c != 0, y != 0 and x != 0 (sixteen lanes only).
template <class U>
KELM_SIMD_INLINE bool AnyWhere(U c, U y, U x) {
  typedef int v16si __attribute__((vector_size(64)));
  unsigned short k = __builtin_ia32_ptestmd512((v16si)c, (v16si)c, 0xFFFF);
  k = __builtin_ia32_ptestmd512((v16si)y, (v16si)y, k);
  return __builtin_ia32_ptestmd512((v16si)x, (v16si)x, k) != 0;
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
// One reciprocal per pixel serves its three channels (QuotientWide). A block whose every pixel
// blended is opaque (a painted layer) needs none: there N = 65535, and the quotient is div65535.
// Nor does a block whose every pixel blended is one of the C.k cases above (u = 0, or all three
// channels C's).
template <bool kAvx, class U>
KELM_SIMD_INLINE void Over64OpaqueLanes(U BG, U RA, U S, U V, const TBpp64& C, U& bg, U& ra) {
  using F = simd::F32<U>;
  using I = simd::I32<U>;
  const uint32_t cb = C.b, cg = C.g, cr = C.r;
  const U db = BG & 0xFFFF, dg = BG >> 16, dr = RA & 0xFFFF, dA = RA >> 16;
  // Selects straight from one comparison each, and no comparison made into a vector: the
  // all-ones vector that needs was made again in every block (registers run short with the
  // opaque form beside the general one), in a register the block before had written last,
  // which made each block wait on the one before.
  auto keep = [&](U fresh, U old) { return Where(S, fresh, old); };
  if (!AnyNotOpaque<kAvx>(S, RA)) {
    // u = 65535 - v, N = 65535.
    const U iv = 65535 - V;
    auto mix = [&](U dk, uint32_t ck) { return Div65535v(dk * iv + ck * V); };
    bg = keep(mix(db, cb) | mix(dg, cg) << 16, BG);
    ra = keep(mix(dr, cr) | 0xFFFF0000u, RA);
    return;
  }
  const U u = Div65535v((65535 - V) * dA);
  const U N = V + u;
  // Where u = 0 (a transparent pixel, or full coverage) or the pixel has the colour's channels
  // (a stroke's dabs over its own paint), the quotient is C.k: a block of only such live pixels
  // needs no reciprocal, only its alphas N.
  const U Cbg = U{} + (cb | cg << 16);
  U other = (BG ^ Cbg) | ((RA ^ cr) & 0xFFFF);
  bool anyOther;
  if constexpr (sizeof(U) == 64) {
    anyOther = AnyWhere(S, u, other);
  } else {
    // In place, not through a helper of eight lanes: that gave the AVX2 form other code.
    other = S != 0u ? other : U{};
    other = u != 0u ? other : U{};
    anyOther = AnyLane<U, kAvx>(other);
  }
  if (!anyOther) {
    bg = keep(Cbg, BG);
    ra = keep(cr | N << 16, RA);
    return;
  }
  const U V1 = N == 0u ? V + 1 : V;
  const U N1 = u + V1;
  const F rt = (1.0f / __builtin_convertvector((I)N1, F)) * (1.0f + 0x1p-21f);
  auto quot = [&](U dk, uint32_t ck) { return simd::QuotientWide(dk * u + ck * V1, N1, rt); };
  bg = keep(quot(db, cb) | quot(dg, cg) << 16, BG);
  ra = keep(quot(dr, cr) | N << 16, RA);
}

template <int L, bool kAvx>
KELM_SIMD_INLINE int Over64OpaqueBlocks(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  using U = typename simd::VecOf<L>::u32;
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
    U BG, RA;
    if constexpr (L == 16) {
      U32x16 p0, p1;
      std::memcpy(&p0, static_cast<const void*>(d + i), 64);
      std::memcpy(&p1, static_cast<const void*>(d + i + 8), 64);
      BG = __builtin_shufflevector(p0, p1, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
      RA = __builtin_shufflevector(p0, p1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    } else {
      U a, b;
      std::memcpy(&a, static_cast<const void*>(d + i), 32);
      std::memcpy(&b, static_cast<const void*>(d + i + 4), 32);
      BG = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
      RA = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
    }
    U V;
    std::memcpy(&V, v + i, sizeof V);
    U bg, ra;
    Over64OpaqueLanes<kAvx>(BG, RA, Widen<L>(s + i), V, C, bg, ra);
    if constexpr (L == 16) {
      const U32x16 lo = __builtin_shufflevector(bg, ra, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const U32x16 hi =
          __builtin_shufflevector(bg, ra, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      std::memcpy(static_cast<void*>(d + i), &lo, 64);
      std::memcpy(static_cast<void*>(d + i + 8), &hi, 64);
    } else {
      const U lo = __builtin_shufflevector(bg, ra, 0, 8, 1, 9, 2, 10, 3, 11);
      const U hi = __builtin_shufflevector(bg, ra, 4, 12, 5, 13, 6, 14, 7, 15);
      std::memcpy(static_cast<void*>(d + i), &lo, 32);
      std::memcpy(static_cast<void*>(d + i + 4), &hi, 32);
    }
  }
  return i;
}

// The plain dab (no texture, no falloff) in an opaque colour over a whole row, sixteen pixels a
// step: the coverage, Front16Plain's div65535(s·257·op), is made in the lanes, and the last
// step's lanes past n are masked off on every load and store, so a short row takes neither a
// separate front-end pass nor pixel-by-pixel tails. A masked lane reads s = 0 and keeps its
// (unstored) pixel, as a pixel of no coverage does.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) void Over64PlainOpaqueAvx512(
    TBpp64* d, const uint8_t* s, int n, TBpp64 C, uint32_t op) {
  const uint32_t k257 = 257u * op;
  for (int i = 0; i < n; i += 16) {
    const __mmask16 m = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
    const __m128i bytes = _mm_maskz_loadu_epi8(m, s + i);
    if (_mm_testz_si128(bytes, bytes)) continue;
    const U32x16 S = (U32x16)_mm512_maskz_cvtepu8_epi32(m, bytes);
    const U32x16 t = S * k257;
    const U32x16 V = (t + ((t + 1) >> 16) + 1) >> 16;
    const U32x16 p0 = (U32x16)_mm512_maskz_loadu_epi64(__mmask8(m), d + i);
    const U32x16 p1 = (U32x16)_mm512_maskz_loadu_epi64(__mmask8(m >> 8), d + i + 8);
    const U32x16 BG = __builtin_shufflevector(p0, p1, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const U32x16 RA = __builtin_shufflevector(p0, p1, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    U32x16 bg, ra;
    Over64OpaqueLanes<true>(BG, RA, S, V, C, bg, ra);
    const U32x16 lo = __builtin_shufflevector(bg, ra, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const U32x16 hi = __builtin_shufflevector(bg, ra, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    _mm512_mask_storeu_epi64(d + i, __mmask8(m), (__m512i)lo);
    _mm512_mask_storeu_epi64(d + i + 8, __mmask8(m >> 8), (__m512i)hi);
  }
}

// Over64PlainOpaqueAvx512 in AVX2, eight pixels a step, for processors without AVX-512: there
// the generic block form (Front16Plain, then Over64OpaqueBlocks<8> and a tail pixel by pixel)
// moves the pixels between its 512-bit vectors lane by lane through memory. The two words of a
// pixel are parted with one shuffle each, in the lane order 0 1 4 5 2 3 6 7 (the coverages are
// put in it too, and the unpacks undo it); the last step's lanes past n read s = 0 and are not
// stored. The same lanes as Over64OpaqueLanes, so the same bits as the other forms.
__attribute__((target("avx2"))) void Over64PlainOpaqueAvx2(TBpp64* d, const uint8_t* s, int n, TBpp64 C,
                                                          uint32_t op) {
  const uint32_t k257 = 257u * op;
  for (int i = 0; i < n; i += 8) {
    lanes64::Step st;
    if (!lanes64::Load(d + i, s + i, n - i, st)) continue;
    const U32x8 t = st.S * k257;
    const U32x8 V = (t + ((t + 1) >> 16) + 1) >> 16;
    U32x8 bg, ra;
    Over64OpaqueLanes<true>(st.BG, st.RA, st.S, V, C, bg, ra);
    lanes64::Store(st, bg, ra);
  }
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) int Over64OpaqueAvx512(
    TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  const int done = Over64OpaqueBlocks<16, true>(d, s, v, n, C);
  return done + Over64OpaqueBlocks<8, true>(d + done, s + done, v + done, n - done, C);
}
__attribute__((target("avx2"))) int Over64OpaqueAvx2(TBpp64* d, const uint8_t* s, const uint32_t* v, int n,
                                                     TBpp64 C) {
  return Over64OpaqueBlocks<8, true>(d, s, v, n, C);
}
int Over64OpaqueBase(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C) {
  return Over64OpaqueBlocks<8, false>(d, s, v, n, C);
}

// Over32Block for a colour of partial alpha (C.A < 255), N pixels a block. kFma takes the
// quotients without a remainder step (only code built with FMA may ask for it); otherwise one
// reciprocal per pixel and a remainder step serve the three channels. The divisors T stay below
// 65025 + 255 and the numerators below 255·T, in the range both quotient forms hold exactly.
template <int N, bool kFma>
KELM_SIMD_INLINE int Over32Blocks(TBpp32* d, const uint8_t* s, const uint8_t* v, int n,
                                  uint32_t colour, uint32_t op) {
  using U = typename simd::VecOf<N>::u32;
  using F = typename simd::VecOf<N>::f32;
  using I = typename simd::VecOf<N>::i32;
  const uint32_t cb = colour & 255, cg = (colour >> 8) & 255, cr = (colour >> 16) & 255, ca = colour >> 24;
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
    const U D = simd::Load<N>(d + i);
    const U live = (U)(Widen<N>(s + i) != 0u);
    const U V = s == v ? Widen<N>(s + i) : Widen<N>(v + i);
    const U dA = D >> 24;
    const U clear = live & (U)(dA == 0u);
    const U opaque = live & (U)(dA == 255u);
    const U partial = live & ~(clear | opaque);
    // div255(v·255) = v, so w is also the alpha a transparent pixel takes.
    const U w = simd::Div255(V * op);
    U r = D;
    if (AnyLane(opaque)) {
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
    r = select(clear, Crgb | (w << 24), r);
    simd::Store(d + i, r);
  }
  return i;
}

// True when none of the eight bytes of x is zero.
KELM_SIMD_INLINE bool NoZeroByte(uint64_t x) {
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0;
}

// Over32Block for an opaque colour (C.A = 255, the colour of a stroke), N pixels a block. There
// X = 255·w and a = w, and every covered pixel is the one quotient (D.k·u + C.k·X) / T at alpha
// div255(T), with u = (255 - w)·D.A and T = X + u <= 65025:
//   D.A = 255: T = 65025, and (D.k·255·(255 - w) + C.k·255·w) / 65025 is the truncated
//              (D.k·(255 - w) + C.k·w) / 255 that div255 gives below 65026, at alpha 255;
//   D.A = 0: u = 0 and T = X, the quotient is C.k at alpha div255(255·w) = w, what a transparent
//            pixel takes; only w = 0 there (an opacity or a texture) gives T = 0, and that pixel
//            takes C at alpha 0;
//   otherwise the partial case itself, where T >= u >= D.A > 0.
// kOpFull says op = 255, so w = v; kPositive that every covered pixel has w >= 1 as well (the
// coverage is the weight), so that T = 0 needs no case. The numerators are formed in floats:
// D.k·u, C.k·X and their sum stay below 255·65026 < 2^24, so each step is exact and gives the
// integer numerator itself, with or without fused operations.
template <int N, bool kFma, bool kOpFull, bool kPositive>
KELM_SIMD_INLINE int Over32OpaqueBlocks(TBpp32* d, const uint8_t* s, const uint8_t* v, int n,
                                        uint32_t colour, uint32_t op) {
  using U = typename simd::VecOf<N>::u32;
  using F = typename simd::VecOf<N>::f32;
  using I = typename simd::VecOf<N>::i32;
  const F cb = F{} + float(colour & 255), cg = F{} + float(colour >> 8 & 255), cr = F{} + float(colour >> 16 & 255);
  const U C = U{} + colour;
  const U Crgb = U{} + (colour & 0xFFFFFFu);
  const bool same = s == v;
  auto toF = [](U x) { return __builtin_convertvector((I)x, F); };
  int i = 0;
  for (; i + N <= n; i += N) {
    uint64_t sw[N / 8], any = 0;
    for (int k = 0; k < N / 8; ++k) {
      std::memcpy(&sw[k], s + i + 8 * k, 8);
      any |= sw[k];
    }
    if (any == 0) continue;
    if constexpr (kOpFull) {
      // The core of a dab: full coverage over every pixel paints the colour itself.
      uint64_t all = ~uint64_t{0};
      bool covered = true;
      for (int k = 0; k < N / 8; ++k) {
        uint64_t word = sw[k];
        if (!same) {
          std::memcpy(&word, v + i + 8 * k, 8);
          covered = covered && NoZeroByte(sw[k]);
        }
        all &= word;
      }
      if (all == ~uint64_t{0} && covered) {
        simd::Store(d + i, C);
        continue;
      }
    }
    const U S = Widen<N>(s + i);
    const U V = same ? S : Widen<N>(v + i);
    const U D = simd::Load<N>(d + i);
    const U dA = D >> 24;
    U w = V;
    if constexpr (!kOpFull) w = simd::Div255(V * op);
    const U X = (w << 8) - w;
    const U u = (255 - w) * dA;
    const U T = X + u;
    // Pixels left alone may have T = 0; 1 keeps their reciprocal finite.
    const U T1 = T > 1u ? T : U{} + 1u;
    const F Tf = toF(T1), uf = toF(u), Xf = toF(X);
    auto numerator = [&](U dk, F ck) {
      if constexpr (kFma) {
        return simd::Fma(toF(dk), uf, ck * Xf);
      } else {
        return toF(dk) * uf + ck * Xf;
      }
    };
    const F nb = numerator(simd::ByteOf<0, kFma>(D), cb), ng = numerator(simd::ByteOf<1, kFma>(D), cg),
            nr = numerator(simd::ByteOf<2, kFma>(D), cr);
    U qb, qg, qr;
    if constexpr (kFma) {
      const simd::TRecip<F> rt(Tf);
      qb = (U)__builtin_convertvector(simd::QuotientFmaOf(nb, rt), I);
      qg = (U)__builtin_convertvector(simd::QuotientFmaOf(ng, rt), I);
      qr = (U)__builtin_convertvector(simd::QuotientFmaOf(nr, rt), I);
    } else {
      const F rtUp = (1.0f / Tf) * (1.0f + 0x1p-21f);
      qb = simd::Quotient((U)__builtin_convertvector(nb, I), T1, rtUp);
      qg = simd::Quotient((U)__builtin_convertvector(ng, I), T1, rtUp);
      qr = simd::Quotient((U)__builtin_convertvector(nr, I), T1, rtUp);
    }
    // div255(T) straight to the alpha byte: T + 1 + ((T + 1) >> 8) stays below 2^16.
    const U t1 = T + 1;
    U p = qb | qg << 8 | qr << 16 | ((t1 + (t1 >> 8)) << 16 & 0xFF000000u);
    // Each select on one comparison: GCC 12 lowers a select on an AND of two AVX-512 comparisons
    // lane by lane in scalar code.
    if constexpr (!kPositive) p = T == 0u ? Crgb : p;
    simd::Store(d + i, S != 0u ? p : D);
  }
  return i;
}

// Over32Block for one width and instruction set.
template <int N, bool kFma>
KELM_SIMD_INLINE int Over32Forms(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour,
                                 uint32_t op) {
  if (colour >> 24 != 255) return Over32Blocks<N, kFma>(d, s, v, n, colour, op);
  if (op != 255) return Over32OpaqueBlocks<N, kFma, false, false>(d, s, v, n, colour, op);
  if (s != v) return Over32OpaqueBlocks<N, kFma, true, false>(d, s, v, n, colour, op);
  return Over32OpaqueBlocks<N, kFma, true, true>(d, s, v, n, colour, op);
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) int Over32Avx512(
    TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op) {
  const int done = Over32Forms<16, true>(d, s, v, n, colour, op);
  return done + Over32Forms<8, true>(d + done, s + done, v + done, n - done, colour, op);
}
__attribute__((target("avx2,fma"))) int Over32Avx2(TBpp32* d, const uint8_t* s, const uint8_t* v,
                                                   int n, uint32_t colour, uint32_t op) {
  return Over32Forms<8, true>(d, s, v, n, colour, op);
}
int Over32Base(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op) {
  return Over32Forms<8, false>(d, s, v, n, colour, op);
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

// Front16 without texture or falloff gives 0 for s = 0 by itself: a loop without branches that
// the compiler turns into lanes. s·257·op < 2^32 and so is the Div65535 expression of it.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void Front16Plain(const uint8_t* s, uint32_t* v, int m, uint32_t op) {
  if (op == 65535) {
    for (int j = 0; j < m; ++j) v[j] = uint32_t(s[j]) * 257u;
    return;
  }
  const uint32_t k257 = 257u * op;
  for (int j = 0; j < m; ++j) {
    const uint32_t t = uint32_t(s[j]) * k257;
    v[j] = (t + ((t + 1) >> 16) + 1) >> 16;
  }
}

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

TOver64PlainRowFn Over64PlainOpaqueRowFor(int level) {
  switch (level) {
    case 1:
      return HasAvx2() ? Over64PlainOpaqueAvx2 : nullptr;
    case 2:
      return HasAvx512() ? Over64PlainOpaqueAvx512 : nullptr;
    default:
      return nullptr;
  }
}

// Null where the processor lacks the masked form; a caller that runs before this is set (a
// static initialiser elsewhere) takes the chunked path, which gives the same bits.
const TOver64PlainRowFn kOver64PlainOpaqueRow =
    Over64PlainOpaqueRowFor(2) != nullptr ? Over64PlainOpaqueRowFor(2) : Over64PlainOpaqueRowFor(1);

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
