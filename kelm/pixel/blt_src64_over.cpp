// NormalDA of 64-bit sources into 64-bit rows: the layer compositor's hottest loop.
//
// Four pixels at a time. Onto an opaque block every pixel takes the Normal formula
//   c = div65535(a·s + (65535 - a)·d), alpha stays 65535,
// which also gives d back for a = 0 and s for a = 65535, so the block needs no per-pixel cases;
// every product and sum stays below 2^32, so 32-bit lanes hold them. A block whose sources are
// all opaque at full opacity is a copy; a block whose sources are all transparent is skipped.
// Anything else (partly transparent destinations, texture, linear light) goes through the scalar
// formula, which the tests compare with this loop bit for bit.
#include <cstring>

#include "kelm/base/target_clones.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/blt_src64_chain.h"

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

VELMIO_TARGET_CLONES("avx2", "default") void OverRow(TBpp64* d, const TBpp64* s, int n, uint32_t op) {
  const blt64::Lin16 noLinear;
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
    for (int j = i; j < i + 4; ++j) {
      if (s[j].a == 0) continue;
      const uint64_t a = op == 65535 ? s[j].a : kelm::Div65535(uint64_t{s[j].a} * op);
      blt64::Over(d + j, s[j], a, noLinear);
    }
  }
  for (; i < n; ++i) {
    if (s[i].a == 0) continue;
    const uint64_t a = op == 65535 ? s[i].a : kelm::Div65535(uint64_t{s[i].a} * op);
    blt64::Over(d + i, s[i], a, noLinear);
  }
}

}  // namespace

void CBlt64::NormalDA(const Rec64* info, TBpp64* d, const TBpp64* s, int n) {
  if (n <= 0) return;
  // The texture and linear light need the per-pixel chain.
  if (info->linear || info->texture != nullptr) {
    NormalDAScalar(info, d, s, n);
    return;
  }
  OverRow(d, s, n, info->opacity);
}

}  // namespace kelm

