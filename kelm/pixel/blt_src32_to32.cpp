// 32-bit sources onto 32-bit rows. Normal and NormalDA, which composite every layer, run 16 or 8
// pixels at a time (blt_src32_simd.h; on AVX2 with FMA the forms of blt_src32_avx2.h, on AVX-512
// those of blt_src32_avx512.h for Normal and for NormalDA at full opacity), built for AVX-512,
// AVX2 and the baseline, with shortcuts for runs of fully transparent and of opaque source
// pixels; the linear-light forms and the rarer kernels run the scalar formulas.
//
// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593); the warning must be off where they are declared
// (as -Wuninitialized where they land in a function of their own, as NormalDARunAvx512Full).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <cstring>

#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src32.h"
#include "kelm/pixel/blt_src32_avx2.h"
#include "kelm/pixel/blt_src32_avx512.h"
#include "kelm/pixel/blt_src32_modes.h"
#include "kelm/pixel/blt_src32_simd.h"

namespace kelm {
namespace {

namespace simd = blt32::simd;
namespace avx2 = blt32::avx2;
namespace avx512 = blt32::avx512;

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

// What a block's source and destination alphas allow: nothing to do (every source alpha 0), a
// copy (every source alpha 255), and whether some destination alpha is neither 0 nor 255. Eight
// pixels read them with scalar loads (cheaper than moving a vector mask out of its register);
// sixteen test the vectors into AVX-512 mask registers, and compile only into AVX-512 code.
template <int N>
struct TBlockAlphas {
  bool allZero, allOpaque;
  KELM_SIMD_INLINE explicit TBlockAlphas(const TBpp32* src) {
    if constexpr (N == 16) {
      typedef int v16si __attribute__((vector_size(64)));
      const auto s = simd::Load<N>(src);
      constexpr unsigned short kAll = 0xFFFF;
      allZero = __builtin_ia32_ptestmd512((v16si)s, (v16si)(s & 0xFF000000u), kAll) == 0;
      allOpaque = __builtin_ia32_ptestmd512((v16si)~s, (v16si)(~s & 0xFF000000u), kAll) == 0;
    } else {
      const simd::AlphaSummary<N> sum(src);
      allZero = sum.allZero;
      allOpaque = sum.allOpaque;
    }
  }
  static KELM_SIMD_INLINE bool AnyPartial(const TBpp32* dst) {
    if constexpr (N == 16) {
      typedef int v16si __attribute__((vector_size(64)));
      const auto a = ((simd::Load<N>(dst) >> 24) + 1) & 0xFEu;
      return __builtin_ia32_ptestmd512((v16si)a, (v16si)a, 0xFFFF) != 0;
    } else {
      return simd::AnyPartialAlpha<N>(dst);
    }
  }
};

// Normal without linear light, N pixels a block; a wide row hands its remainder to the 8-pixel
// form.
template <int N>
KELM_SIMD_INLINE void NormalRowBody(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + N <= count; i += N) {
    PrefetchAhead(dst + i, src + i);
    const auto s = simd::Load<N>(src + i);
    const TBlockAlphas<N> sum(src + i);
    if (sum.allZero) continue;
    const auto d = simd::Load<N>(dst + i);
    if (sum.allOpaque && op == 255) {
      // The colour of s under the alpha of d, where d is not transparent.
      const auto painted = (s & 0x00FFFFFFu) | (d & 0xFF000000u);
      simd::Store(dst + i, (d >> 24) != 0u ? painted : d);
      continue;
    }
    simd::Store(dst + i, simd::Normal(s, d, op));
  }
  if constexpr (N > simd::kLanes) {
    NormalRowBody<simd::kLanes>(dst + i, src + i, count - i, op);
  } else {
    for (; i < count; ++i) blt32::Normal(dst + i, src + i, op, {});
  }
}

// NormalDA without linear light, op 1..255; kFma where the code is built with FMA, kOpFull where
// op is 255.
template <int N, bool kFma, bool kOpFull>
KELM_SIMD_INLINE void NormalDARows(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + N <= count; i += N) {
    PrefetchAhead(dst + i, src + i);
    const auto s = simd::Load<N>(src + i);
    const TBlockAlphas<N> sum(src + i);
    if (sum.allZero) continue;
    if (sum.allOpaque && op == 255) {
      std::memcpy(static_cast<void*>(dst + i), src + i, N * sizeof(TBpp32));
      continue;
    }
    const auto d = simd::Load<N>(dst + i);
    simd::Store(dst + i, simd::NormalDA<kFma, kOpFull>(s, d, op, TBlockAlphas<N>::AnyPartial(dst + i)));
  }
  if constexpr (N > simd::kLanes) {
    NormalDARows<simd::kLanes, kFma, kOpFull>(dst + i, src + i, count - i, op);
  } else {
    for (; i < count; ++i) blt32::NormalDA(dst + i, src + i, op, {});
  }
}
template <int N, bool kFma>
KELM_SIMD_INLINE void NormalDARowBody(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  if (op == 255) {
    NormalDARows<N, kFma, true>(dst, src, count, op);
  } else {
    NormalDARows<N, kFma, false>(dst, src, count, op);
  }
}

// The AVX2 rows, 8 pixels a block with the forms of blt_src32_avx2.h. Normal takes any op;
// NormalDA at op 255, the usual case, and the generic blocks below full opacity.
template <bool kOpFull>
KELM_AVX2_INLINE void NormalRowsAvx2(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    PrefetchAhead(dst + i, src + i);
    const __m256i s = avx2::Load(src + i);
    if (avx2::AllZeroAlpha(s)) continue;
    const __m256i d = avx2::Load(dst + i);
    if (kOpFull && avx2::AllOpaqueAlpha(s)) {
      // The colour of s under the alpha of d, where d is not transparent.
      const __m256i painted = _mm256_blendv_epi8(s, d, avx2::AlphaBits());
      avx2::Store(dst + i, _mm256_blendv_epi8(painted, d, avx2::IsZero(_mm256_srli_epi32(d, 24))));
      continue;
    }
    avx2::Store(dst + i, avx2::Normal<kOpFull>(s, d, op));
  }
  for (; i < count; ++i) blt32::Normal(dst + i, src + i, op, {});
}

// At op 255 the division form is right for every pixel (avx2::NormalDAFull), so the tests
// only choose the cheapest: pairs of blocks, one cache line, share them and the prefetch. The
// exact tests (vptest, on the vector pipes the division form saturates) run only where the
// alphas' top bits allow their answer; on pixels of mixed alphas the top bits alone send a
// pair to the division form. A destination pair mixing alphas 0 and 255 then takes the division
// form too, which is as exact as the cheaper one.
KELM_AVX2_INLINE void NormalDARowsAvx2Full(TBpp32* dst, const TBpp32* src, int count) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    PrefetchAhead(dst + i, src + i);
    const __m256i s0 = avx2::Load(src + i), s1 = avx2::Load(src + i + 8);
    const unsigned sTop = avx2::TopAlphaBits(s0, s1);
    if (sTop == 0 && avx2::AllZeroAlpha(_mm256_or_si256(s0, s1))) continue;
    if (sTop == 0xFFFF && avx2::AllOpaqueAlpha(_mm256_and_si256(s0, s1))) {
      avx2::Store(dst + i, s0);
      avx2::Store(dst + i + 8, s1);
      continue;
    }
    const __m256i d0 = avx2::Load(dst + i), d1 = avx2::Load(dst + i + 8);
    const unsigned dTop = avx2::TopAlphaBits(d0, d1);
    if ((dTop != 0 && dTop != 0xFFFF) || avx2::AnyPartialAlpha(d0, d1)) {
      // Both blocks' numerators and divisors first, then both quotients: the second block's
      // divisions then queue behind the first's at once instead of after its packing.
      const avx2::TDAParts p0 = avx2::NormalDAFullFront(s0, d0);
      const avx2::TDAParts p1 = avx2::NormalDAFullFront(s1, d1);
      avx2::Store(dst + i, avx2::NormalDAFullBack(p0));
      avx2::Store(dst + i + 8, avx2::NormalDAFullBack(p1));
    } else {
      avx2::Store(dst + i, avx2::NormalDAFullNoPartial(s0, d0));
      avx2::Store(dst + i + 8, avx2::NormalDAFullNoPartial(s1, d1));
    }
  }
  for (; i + 8 <= count; i += 8) {
    PrefetchAhead(dst + i, src + i);
    const __m256i s = avx2::Load(src + i);
    if (avx2::AllZeroAlpha(s)) continue;
    if (avx2::AllOpaqueAlpha(s)) {
      avx2::Store(dst + i, s);
      continue;
    }
    const __m256i d = avx2::Load(dst + i);
    avx2::Store(dst + i, avx2::AnyPartialAlpha(d) ? avx2::NormalDAFull(s, d)
                                                  : avx2::NormalDAFullNoPartial(s, d));
  }
  for (; i < count; ++i) blt32::NormalDA(dst + i, src + i, 255, {});
}

// The AVX-512 rows, 16 pixels a block with the forms of blt_src32_avx512.h, and the last
// fewer than 16 as one block loaded and stored under a mask (lanes outside it are zeros, which
// every form takes without fault). Normal takes any op; NormalDA at op 255.
KELM_AVX512_INLINE __mmask16 TailMask(int n) { return __mmask16((1u << n) - 1u); }

template <bool kOpFull>
KELM_AVX512_INLINE void NormalRowsAvx512(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    PrefetchAhead(dst + i, src + i);
    const __m512i s = avx512::Load(src + i);
    if (avx512::NonZeroAlpha(s) == 0) continue;
    const __m512i d = avx512::Load(dst + i);
    if (kOpFull && avx512::OpaqueAlpha(s) == 0xFFFF) {
      // The colour of s under the alpha of d, where d is not transparent.
      const __m512i painted = _mm512_mask_blend_epi8(avx512::kAlphaBytes, s, d);
      avx512::Store(dst + i, _mm512_mask_blend_epi32(avx512::NonZeroAlpha(d), d, painted));
      continue;
    }
    avx512::Store(dst + i, avx512::Normal<kOpFull>(s, d, op));
  }
  if (i < count) {
    const __mmask16 k = TailMask(count - i);
    const __m512i s = _mm512_maskz_loadu_epi32(k, src + i), d = _mm512_maskz_loadu_epi32(k, dst + i);
    _mm512_mask_storeu_epi32(dst + i, k, avx512::Normal<kOpFull>(s, d, op));
  }
}

// Some pixel of the block has both a partial source and a partial destination alpha, the usual
// case where layers overlap soft pixels: the block is then neither clear nor opaque, and the
// division form is the one to take.
KELM_AVX512_INLINE bool SoftOverSoft(__m512i s, __m512i d) {
  return _mm512_mask_test_epi32_mask(avx512::PartialAlpha(s),
                                     _mm512_add_epi32(d, _mm512_set1_epi32(0x01000000)),
                                     _mm512_set1_epi32(int(0xFE000000u))) != 0;
}
// A run of blocks for the division form from block i (whose pixels s and d are loaded), software-
// pipelined: the numerators and divisor of the next block are taken before this block's
// quotients, so its three divisions wait in the divider while this block packs, instead of
// holding their dependent steps in the scheduler (on processors that split a 512-bit operation
// in two, that window, not the pipes, bounds the loop). One test and one branch a block keep
// the run going while the blocks are soft over soft; returns where the run ended. Kept out of
// line: inlined, its registers and hoisted constants slowed the block tests of the caller,
// which layer-like rows of short soft runs spend most of their time in.
__attribute__((noinline, target("avx512f,avx512bw,avx512vl,avx512dq,fma"))) int NormalDARunAvx512Full(
    TBpp32* dst, const TBpp32* src, int i, int count, __m512i s, __m512i d) {
  avx512::TDAParts p = avx512::NormalDAFullFront(s, d);
  for (i += 16; i + 16 <= count; i += 16) {
    PrefetchAhead(dst + i, src + i);
    const __m512i sn = avx512::Load(src + i), dn = avx512::Load(dst + i);
    if (!SoftOverSoft(sn, dn)) break;
    const avx512::TDAParts pn = avx512::NormalDAFullFront(sn, dn);
    avx512::Store(dst + i - 16, avx512::NormalDAFullBack(p));
    p = pn;
  }
  avx512::Store(dst + i - 16, avx512::NormalDAFullBack(p));
  return i;
}
// The division form (avx512::NormalDAFull) is right for every pixel; a block's tests only pick
// the cheapest form: clear and opaque sources first, then the 16-bit lerp where no destination
// alpha is partial. The blocks left start a run of NormalDARunAvx512Full.
KELM_AVX512_INLINE void NormalDARowsAvx512Full(TBpp32* dst, const TBpp32* src, int count) {
  int i = 0;
  while (i + 16 <= count) {
    PrefetchAhead(dst + i, src + i);
    const __m512i s = avx512::Load(src + i);
    if (avx512::NonZeroAlpha(s) == 0) {
      i += 16;
      continue;
    }
    if (avx512::OpaqueAlpha(s) == 0xFFFF) {
      avx512::Store(dst + i, s);
      i += 16;
      continue;
    }
    const __m512i d = avx512::Load(dst + i);
    if (!avx512::AnyPartialAlpha(d)) {
      avx512::Store(dst + i, avx512::NormalDAFullNoPartial(s, d));
      i += 16;
      continue;
    }
    i = NormalDARunAvx512Full(dst, src, i, count, s, d);
  }
  if (i < count) {
    const __mmask16 k = TailMask(count - i);
    const __m512i s = _mm512_maskz_loadu_epi32(k, src + i), d = _mm512_maskz_loadu_epi32(k, dst + i);
    _mm512_mask_storeu_epi32(dst + i, k, avx512::NormalDAFull(s, d));
  }
}

// Each row body compiled for AVX-512 (16 pixels a block), AVX2 and the x86-64 baseline (8),
// NormalDA also for AVX2 with FMA; the variant is picked once, at the first call, from what the
// processor reports. (A table rather than ifunc-based target_clones: ifunc resolvers run before
// sanitizer runtimes are up.) The wide form halves the instructions per pixel, which is what
// bounds these kernels, and the fused multiply-add spares NormalDA its remainder steps.
using TRowFn = void (*)(TBpp32* dst, const TBpp32* src, int count, uint32_t op);

#define KELM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma")))
KELM_AVX512 void NormalRowAvx512(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  if (op == 255) {
    NormalRowsAvx512<true>(d, s, n, op);
  } else {
    NormalRowsAvx512<false>(d, s, n, op);
  }
}
KELM_AVX512 void NormalDARowAvx512(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  if (op == 255) {
    NormalDARowsAvx512Full(d, s, n);
  } else {
    NormalDARows<16, true, false>(d, s, n, op);
  }
}
#undef KELM_AVX512
__attribute__((target("avx2,fma"))) void NormalRowAvx2Fma(TBpp32* d, const TBpp32* s, int n,
                                                          uint32_t op) {
  if (op == 255) {
    NormalRowsAvx2<true>(d, s, n, op);
  } else {
    NormalRowsAvx2<false>(d, s, n, op);
  }
}
__attribute__((target("avx2,fma"))) void NormalDARowAvx2Fma(TBpp32* d, const TBpp32* s, int n,
                                                            uint32_t op) {
  if (op == 255) {
    NormalDARowsAvx2Full(d, s, n);
  } else {
    NormalDARows<8, true, false>(d, s, n, op);
  }
}
// Without FMA (AVX2 processors without it are rare): the generic blocks.
__attribute__((target("avx2"))) void NormalRowAvx2(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  NormalRowBody<8>(d, s, n, op);
}
__attribute__((target("avx2"))) void NormalDARowAvx2(TBpp32* d, const TBpp32* s, int n,
                                                     uint32_t op) {
  NormalDARowBody<8, false>(d, s, n, op);
}
void NormalRowBase(TBpp32* d, const TBpp32* s, int n, uint32_t op) { NormalRowBody<8>(d, s, n, op); }
void NormalDARowBase(TBpp32* d, const TBpp32* s, int n, uint32_t op) {
  NormalDARowBody<8, false>(d, s, n, op);
}

struct TRows {
  TRowFn normal, normalDA;
};
const TRows& Rows() {
  static const TRows rows = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("fma")) {
      return TRows{NormalRowAvx512, NormalDARowAvx512};
    }
    if (__builtin_cpu_supports("avx2")) {
      if (__builtin_cpu_supports("fma")) return TRows{NormalRowAvx2Fma, NormalDARowAvx2Fma};
      return TRows{NormalRowAvx2, NormalDARowAvx2};
    }
    return TRows{NormalRowBase, NormalDARowBase};
  }();
  return rows;
}

}  // namespace

blt32::TRowForm blt32::NormalRowForm(bool da, int level) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2");
  const bool fma = avx2 && __builtin_cpu_supports("fma");
  const bool avx512 = fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  switch (level) {
    case 0:
      return da ? NormalDARowBase : NormalRowBase;
    case 1:
      return !avx2 ? nullptr : da ? NormalDARowAvx2 : NormalRowAvx2;
    case 2:
      return !fma ? nullptr : da ? NormalDARowAvx2Fma : NormalRowAvx2Fma;
    case 3:
      return !avx512 ? nullptr : da ? NormalDARowAvx512 : NormalRowAvx512;
    default:
      return nullptr;
  }
}

namespace {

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
      // The common separable modes have block rows of their own.
#define KELM_BLOCK_MODE(Name, Type)             \
  t.at[BLT_##Type] = &blt32::modes::Name;       \
  t.at[BLT_##Type##_DA] = &blt32::modes::Name##DA;
      KELM_BLT32_BLOCK_MODES(KELM_BLOCK_MODE)
#undef KELM_BLOCK_MODE
      t.at[BLT_SUB_ALPHA] = &CBlt32::SubAlpha;
      t.at[BLT_SUB_ALPHA_I] = &CBlt32::SubAlpha_I;
      t.at[BLT_SUB_ALPHA2] = &CBlt32::SubAlpha2;
      t.at[BLT_KEY] = &CBlt32::Key;
      t.at[BLT_A_COLOR] = &CBlt32::A_Color;
      return t;
    }();

}  // namespace kelm
