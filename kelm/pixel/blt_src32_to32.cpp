// 32-bit sources onto 32-bit rows. Normal and NormalDA, which composite every layer, run eight
// pixels at a time (blt_src32_simd.h), built for AVX2 and the baseline, with shortcuts for runs
// of fully transparent and of opaque source pixels; the linear-light forms and the rarer kernels
// run the scalar formulas.
#include <cstring>

#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src32.h"
#include "kelm/pixel/blt_src32_simd.h"

namespace kelm {
namespace {

namespace simd = blt32::simd;

// Vectors stay inside the row bodies, which are inlined into each instruction-set variant (see
// blt_src32_simd.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Runs of skipped (transparent) blocks leave gaps in the destination stream that the hardware
// prefetcher does not bridge; asking half a kilobyte ahead keeps whole-image blits near memory
// speed.
KELM_SIMD_INLINE void PrefetchAhead(const TBpp32* dst, const TBpp32* src) {
  __builtin_prefetch(src + 128);
  __builtin_prefetch(dst + 128, 1);
}

// Normal without linear light.
KELM_SIMD_INLINE void NormalRowBody(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + simd::kLanes <= count; i += simd::kLanes) {
    PrefetchAhead(dst + i, src + i);
    const simd::AlphaSummary sum(src + i);
    if (sum.allZero) continue;
    const simd::u32x8 s = simd::Load(src + i), d = simd::Load(dst + i);
    if (sum.allOpaque && op == 255) {
      // The colour of s under the alpha of d, where d is not transparent.
      const simd::u32x8 painted = (s & 0x00FFFFFFu) | (d & 0xFF000000u);
      simd::Store(dst + i, (d >> 24) != 0u ? painted : d);
      continue;
    }
    simd::Store(dst + i, simd::Normal(s, d, op));
  }
  for (; i < count; ++i) blt32::Normal(dst + i, src + i, op, {});
}

// NormalDA without linear light, op 1..255.
KELM_SIMD_INLINE void NormalDARowBody(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + simd::kLanes <= count; i += simd::kLanes) {
    PrefetchAhead(dst + i, src + i);
    const simd::AlphaSummary sum(src + i);
    if (sum.allZero) continue;
    if (sum.allOpaque && op == 255) {
      std::memcpy(static_cast<void*>(dst + i), src + i, simd::kLanes * sizeof(TBpp32));
      continue;
    }
    const simd::u32x8 s = simd::Load(src + i), d = simd::Load(dst + i);
    simd::Store(dst + i, simd::NormalDA(s, d, op, simd::AnyPartialAlpha(dst + i)));
  }
  for (; i < count; ++i) blt32::NormalDA(dst + i, src + i, op, {});
}

// Each row body compiled for AVX2 and for the x86-64 baseline; the variant is picked once, at
// the first call, from what the processor reports. (A table rather than ifunc-based
// target_clones: ifunc resolvers run before sanitizer runtimes are up.)
using TRowFn = void (*)(TBpp32* dst, const TBpp32* src, int count, uint32_t op);

__attribute__((target("avx2"))) void NormalRowAvx2(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  NormalRowBody(d, s, n, op);
}
void NormalRowBase(TBpp32* d, const TBpp32* s, int n, uint32_t op) { NormalRowBody(d, s, n, op); }
__attribute__((target("avx2"))) void NormalDARowAvx2(TBpp32* d, const TBpp32* s, int n,
                                                     uint32_t op) {
  NormalDARowBody(d, s, n, op);
}
void NormalDARowBase(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  NormalDARowBody(d, s, n, op);
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

struct TRows {
  TRowFn normal, normalDA;
};
const TRows& Rows() {
  static const TRows rows =
      HasAvx2() ? TRows{NormalRowAvx2, NormalDARowAvx2} : TRows{NormalRowBase, NormalDARowBase};
  return rows;
}

// SubAlpha and SubAlpha2 take b = sA (op 255) or div255(sA·op); SubAlpha_I the same of 255 - sA.
inline uint32_t EraseAmount(uint32_t a, uint32_t op) { return op == 255 ? a : Div255(a * op); }

}  // namespace

void CBlt32::Copy(const Info32*, TBpp32* dst, const TBpp32* src, int count) {
  if (count <= 0) return;
  std::memmove(static_cast<void*>(dst), src, size_t(count) * sizeof(TBpp32));
}

void CBlt32::And(const Info32*, TBpp32* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) dst[i].SetValue(dst[i].Value() & src[i].Value());
}

void CBlt32::Or(const Info32*, TBpp32* dst, const TBpp32* src, int count) {
  for (int i = 0; i < count; ++i) dst[i].SetValue(dst[i].Value() | src[i].Value());
}

// PixelSet except where all four bytes equal the key colour.
void CBlt32::Key(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const uint32_t key = info->keyColor.Value();
  const unsigned char op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].Value() != key) PixelSet(dst + i, src + i, op);
  }
}

void CBlt32::Normal(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  if (count <= 0) return;
  if (!info->linear) {
    Rows().normal(dst, src, count, info->opacity);
    return;
  }
  const blt32::Gamma8 g = blt32::Gamma8::For(true);
  for (int i = 0; i < count; ++i) blt32::Normal(dst + i, src + i, info->opacity, g);
}

void CBlt32::NormalDA(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  if (count <= 0) return;
  const uint32_t op = info->opacity;
  if (!info->linear && op != 0) {
    Rows().normalDA(dst, src, count, op);
    return;
  }
  const blt32::Gamma8 g = blt32::Gamma8::For(info->linear);
  for (int i = 0; i < count; ++i) blt32::NormalDA(dst + i, src + i, op, g);
}

// d.A = 0 when b = 255, else d.A - b when positive, else 0; colour kept.
void CBlt32::SubAlpha(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 0) continue;
    const uint32_t b = EraseAmount(src[i].a, op);
    dst[i].a = uint8_t(b == 255 || dst[i].a <= b ? 0 : dst[i].a - b);
  }
}

// As SubAlpha with b taken from 255 - sA, for every pixel with sA != 255.
void CBlt32::SubAlpha_I(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 255) continue;
    const uint32_t b = EraseAmount(255u - src[i].a, op);
    dst[i].a = uint8_t(b == 255 || dst[i].a <= b ? 0 : dst[i].a - b);
  }
}

// d.A = 0 when b = 255, 255 - b when d.A = 255, else d.A - div255(b·d.A).
void CBlt32::SubAlpha2(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 0) continue;
    const uint32_t b = EraseAmount(src[i].a, op);
    const uint32_t a = dst[i].a;
    dst[i].a = uint8_t(b == 255 ? 0 : a == 255 ? 255 - b : a - Div255(b * a));
  }
}

// The record's colour at the source alpha; the opacity and the source colour play no part.
void CBlt32::A_Color(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const TBpp32 c = info->color;
  for (int i = 0; i < count; ++i) {
    if (src[i].a != 0) PixelSetDA(dst + i, &c, src[i].a);
  }
}

constinit const TBltKernelTable<CBltPair<TBpp32, TBpp32>::Func> CBltPair<TBpp32, TBpp32>::kernels =
    [] {
      TBltKernelTable<CBltPair<TBpp32, TBpp32>::Func> t;
      t.at[BLT_COPY] = &CBlt32::Copy;
      t.at[BLT_AND] = &CBlt32::And;
      t.at[BLT_OR] = &CBlt32::Or;
      t.at[BLT_NORMAL] = &CBlt32::Normal;
      t.at[BLT_NORMAL_DA] = &CBlt32::NormalDA;
      SetBltBlendModes<CBlt32>(t);
      t.at[BLT_SUB_ALPHA] = &CBlt32::SubAlpha;
      t.at[BLT_SUB_ALPHA_I] = &CBlt32::SubAlpha_I;
      t.at[BLT_SUB_ALPHA2] = &CBlt32::SubAlpha2;
      t.at[BLT_KEY] = &CBlt32::Key;
      t.at[BLT_A_COLOR] = &CBlt32::A_Color;
      return t;
    }();

}  // namespace kelm
