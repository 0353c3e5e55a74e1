// NormalDA of 64-bit sources into 64-bit rows: the layer compositor's hottest loop.
//
// Onto an opaque destination every pixel takes the Normal formula
//   c = div65535(a·s + (65535 - a)·d), alpha stays 65535,
// which also gives d back for a = 0 and s for a = 65535, so the block needs no per-pixel cases;
// every product and sum stays below 2^32, so 32-bit lanes hold them. The AVX2 and plain forms
// take four pixels at a time and copy a block of opaque sources at full opacity and skip a
// transparent one; the AVX-512 form takes eight without those branches (they mispredict on layer
// alpha) and leaves transparent pixels unwritten through its store mask. Anything else (partly
// transparent destinations, texture, linear light) goes through the scalar formula, which the
// tests compare with every form bit for bit.
#include <cstring>

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"
#include "kelm/pixel/blt_src64_over.h"

// The vector helpers are always inlined into the cloned loop, so no vector crosses a call; the
// ABI note GCC gives for 32-byte vectors outside AVX code does not apply (it comes at the end of
// the file, so the whole file ignores it).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelm {

namespace {

using u16x16 = uint16_t __attribute__((vector_size(32)));
using u16x8 = uint16_t __attribute__((vector_size(16)));
using u32x8 = uint32_t __attribute__((vector_size(32)));

#define KELM_OVER_INLINE inline __attribute__((always_inline))

KELM_OVER_INLINE u32x8 Div65535(u32x8 x) {
  x += 1;
  return (x + (x >> 16)) >> 16;
}

// Two pixels (8 channels) of a block, widened to 32 bits.
KELM_OVER_INLINE u32x8 Widen(u16x8 v) { return __builtin_convertvector(v, u32x8); }

// Normal onto two opaque pixels: weights a per pixel from the source alpha and the opacity.
KELM_OVER_INLINE u16x8 OverOpaque2(u16x8 s16, u16x8 d16, uint32_t op) {
  const u32x8 s = Widen(s16), d = Widen(d16);
  u32x8 a = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
  if (op != 65535) a = Div65535(a * op);
  // a·s + (65535 - a)·d = (d << 16) - d + a·(s - d): one multiply. The true value lies in
  // 0 .. 65535², so the arithmetic modulo 2^32 of the lanes gives it exactly.
  u32x8 c = Div65535((d << 16) - d + a * (s - d));
  c = __builtin_shufflevector(c, d, 0, 1, 2, 11, 4, 5, 6, 15);  // alpha stays
  return __builtin_convertvector(c, u16x8);
}

struct BlockAlpha {
  bool srcZero, srcOpaque, dstOpaque;
};

// From the four alphas read straight from memory: going through a block copy on the stack
// stalls on store forwarding.
KELM_OVER_INLINE BlockAlpha Classify(const TBpp64* s, const TBpp64* d) {
  const uint32_t s0 = s[0].a, s1 = s[1].a, s2 = s[2].a, s3 = s[3].a;
  return {(s0 | s1 | s2 | s3) == 0, (s0 & s1 & s2 & s3) == 65535,
          (d[0].a & d[1].a & d[2].a & d[3].a) == 65535};
}

// One pixel through the scalar chain (a partly transparent destination, or the row's tail).
KELM_OVER_INLINE void OverPixel(TBpp64* d, const TBpp64& s, uint32_t op) {
  if (s.a == 0) return;
  const uint64_t a = op == 65535 ? s.a : kelm::Div65535(uint64_t{s.a} * op);
  blt64::Over(d, s, a, blt64::Lin16{});
}

KELM_OVER_INLINE void OverRowBody(TBpp64* d, const TBpp64* s, int n, uint32_t op) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const BlockAlpha k = Classify(s + i, d + i);
    if (k.srcZero) continue;
    if (k.srcOpaque && op == 65535) {
      std::memcpy(static_cast<void*>(d + i), s + i, 4 * sizeof(TBpp64));
      continue;
    }
    if (k.dstOpaque) {
      u16x16 sv, dv;
      std::memcpy(&sv, static_cast<const void*>(s + i), sizeof sv);
      std::memcpy(&dv, static_cast<const void*>(d + i), sizeof dv);
      const u16x8 lo = OverOpaque2(__builtin_shufflevector(sv, sv, 0, 1, 2, 3, 4, 5, 6, 7),
                                   __builtin_shufflevector(dv, dv, 0, 1, 2, 3, 4, 5, 6, 7), op);
      const u16x8 hi = OverOpaque2(__builtin_shufflevector(sv, sv, 8, 9, 10, 11, 12, 13, 14, 15),
                                   __builtin_shufflevector(dv, dv, 8, 9, 10, 11, 12, 13, 14, 15), op);
      const u16x16 r = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                               14, 15);
      std::memcpy(static_cast<void*>(d + i), &r, sizeof r);
      continue;
    }
    for (int j = i; j < i + 4; ++j) OverPixel(d + j, s[j], op);
  }
  for (; i < n; ++i) OverPixel(d + i, s[i], op);
}

void OverRowPlain(TBpp64* d, const TBpp64* s, int n, uint32_t op) { OverRowBody(d, s, n, op); }

__attribute__((target("avx2"))) void OverRowAvx2(TBpp64* d, const TBpp64* s, int n, uint32_t op) {
  OverRowBody(d, s, n, op);
}

#ifdef __x86_64__
// Eight pixels (one 64-byte line) a step, without a branch on the sources: onto an opaque
// destination every pixel takes the Normal formula, and the masked store writes only the pixels
// whose source alpha is not 0, so a transparent run leaves its lines clean. The 16-bit channels
// stay in their 32-bit lanes: the low halves (B, R) and the high halves (G, A) each get the
// formula in place, so nothing is widened or narrowed.
#define KELM_OVER_512 inline __attribute__((always_inline, target("avx512f,avx512bw")))

using u32x16 = uint32_t __attribute__((vector_size(64)));
using u64x8 = uint64_t __attribute__((vector_size(64)));

KELM_OVER_512 u32x16 Div65535(u32x16 x) {
  x += 1;
  return (x + (x >> 16)) >> 16;
}

// div65535((d << 16) - d + a·(s - d)), exact modulo 2^32 as in OverOpaque2.
KELM_OVER_512 u32x16 Normal16(u32x16 s, u32x16 d, u32x16 a) {
  return Div65535((d << 16) - d + a * (s - d));
}

// The arithmetic is plain lane code (shifts, adds, one multiply); the masks go through the
// intrinsics, which GCC would otherwise lower lane by lane for 512-bit selects.
__attribute__((target("avx512f,avx512bw"))) void OverRowAvx512(TBpp64* d, const TBpp64* s, int n,
                                                               uint32_t op) {
  const __m512i alpha64 = _mm512_set1_epi64(int64_t{0xFFFF} << 48);
  constexpr __mmask32 kAlphaLanes = 0x88888888u;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // The destination line is skipped under a transparent run: keep its stream fetched ahead,
    // which the hardware prefetcher stops doing once the loads have gaps.
    _mm_prefetch(reinterpret_cast<const char*>(d + i + 64), _MM_HINT_T0);
    const __m512i S = _mm512_loadu_si512(s + i);
    const __mmask8 write = _mm512_test_epi64_mask(S, alpha64);
    if (write == 0) continue;
    const __m512i D = _mm512_loadu_si512(d + i);
    if (_mm512_mask_cmpneq_epu16_mask(kAlphaLanes, D, alpha64) != 0) {
      for (int j = i; j < i + 8; ++j) OverPixel(d + j, s[j], op);
      continue;
    }
    // The source alpha in both 32-bit lanes of its pixel.
    const u64x8 a64 = u64x8(S) >> 48;
    u32x16 a = u32x16(a64 | a64 << 32);
    if (op != 65535) a = Div65535(a * op);
    const u32x16 sv = u32x16(S), dv = u32x16(D);
    const u32x16 lo = Normal16(sv & 0xFFFF, dv & 0xFFFF, a);
    const u32x16 hi = Normal16(sv >> 16, dv >> 16, a);
    const __m512i r = __m512i(lo | hi << 16);
    _mm512_mask_storeu_epi64(d + i, write, _mm512_mask_mov_epi16(r, kAlphaLanes, D));  // alpha stays
  }
  for (; i < n; ++i) OverPixel(d + i, s[i], op);
}

bool HasAvx512ForOver() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
#endif

bool HasAvx2ForOver() {
#ifdef __x86_64__
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

namespace blt64 {

TOverRow64Fn OverRow64For(int level) {
  switch (level) {
    case 0:
      return OverRowPlain;
    case 1:
      return HasAvx2ForOver() ? OverRowAvx2 : nullptr;
#ifdef __x86_64__
    case 2:
      return HasAvx512ForOver() ? OverRowAvx512 : nullptr;
#endif
    default:
      return nullptr;
  }
}

// A table, not an ifunc: sanitizer builds run it too.
TOverRow64Fn OverRow64() {
  static const TOverRow64Fn fn = [] {
    for (int level = 2; level > 0; --level) {
      if (const TOverRow64Fn f = OverRow64For(level)) return f;
    }
    return OverRow64For(0);
  }();
  return fn;
}

}  // namespace blt64

void CBlt64::NormalDA(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  // The texture and linear light need the per-pixel chain.
  if (info->linear || info->texture != nullptr) {
    NormalDAScalar(info, d, s, n);
    return;
  }
  blt64::OverRow64()(d, s, n, info->opacity);
}

}  // namespace kelm

