// The common separable blend modes of 32-bit sources onto 32-bit rows, 16 or 8 pixels a block:
// the plain kernels and the _DA kernels of CBlt32 (blt_src32.h) for multiply, overlay, screen,
// lighten, darken, difference, exclusion, hard light and linear dodge. Each block computes every case in all
// lanes and picks per lane, with the formulas of pixel_blend.h written again on vectors; the tests
// hold every block to the per-pixel functions. Linear light and the short tail of a row take the
// per-pixel wrappers.
#include "kelm/pixel/blt_src32_modes.h"

// The mode formulas are instantiated on vectors here and inlined into the block rows of each
// instruction set; GCC's ABI note on vectors outside AVX code concerns calls, not these.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "kelm/pixel/blt_src32.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm::blt32::modes {
namespace {

namespace simd = blt32::simd;

// 8-bit channels on vectors of N 32-bit lanes, one channel per lane.
template <int N>
struct VDepth8 {
  using W = typename simd::VecOf<N>::u32;
  static KELM_SIMD_INLINE W Div(W x) { return simd::Div255(x); }
};

// The mode formulas B(d, s) of pixel_blend.h for 8-bit channels, on vectors (forced inline, so
// they compile for the instruction set of the row that uses them). kPairs: every intermediate
// stays below 65536, so two channels can share a 32-bit lane as 16-bit halves.
struct VMul {  // d·s / 255
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return K::Div(d * s);
  }
};
struct VOverlay {  // d >= 128 ? 255 - (255 - s)·(511 - 2d) / 255 : 2·d·s / 255
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return d >= 128u ? 255u - K::Div((255u - s) * (511u - 2u * d)) : K::Div(2u * d * s);
  }
};
struct VScreen {  // 255 - (255 - s)·(255 - d) / 255
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return 255u - K::Div((255u - s) * (255u - d));
  }
};
struct VLight {  // max(d, s)
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return d > s ? d : s;
  }
};
struct VDark {  // min(d, s)
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return d < s ? d : s;
  }
};
struct VDiff {  // |d - s|
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return d > s ? d - s : s - d;
  }
};
struct VExclusion {  // d + s - 2·d·s / 255
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return d + s - K::Div(2u * d * s);
  }
};
struct VHardLight {  // s >= 128 ? 255 - 2·(255 - s)·(255 - d) / 255 : 2·s·d / 255
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    return s >= 128u ? 255u - K::Div(2u * (255u - s) * (255u - d)) : K::Div(2u * s * d);
  }
};
struct VDodgeLinear {  // min(255, d + s)
  static constexpr bool kPairs = true;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    const typename K::W sum = d + s;
    return sum < 255u ? sum : 255u;
  }
};

// 8-bit channels two to a 32-bit lane, as 16-bit halves (0x00RR00BB and 0x00AA00GG).
template <class V>
struct VPairs8 {
  using W = V;
  static KELM_SIMD_INLINE W Div(W x) { return simd::Div255(x); }
};

// The plain result of every channel, destination alpha kept: e = div255(op·sA),
// c = div255(d·(255 - e) + B(d, s)·e). e = 0 gives d back, so it needs no case of its own, and
// neither does the white source that the scalar multiply skips (B(d, 255) = d).
template <class Mode, class U>
KELM_SIMD_INLINE U PlainColour(U s, U d, U e) {
  if constexpr (Mode::kPairs) {
    using V = simd::U16<U>;
    using K = VPairs8<V>;
    const V we = simd::Spread(e);
    const U m = U{} + 0x00FF00FFu;
    const V drb = (V)(d & m), srb = (V)(s & m), dga = (V)((d >> 8) & m), sga = (V)((s >> 8) & m);
    const V rb = simd::Div255(drb * (255 - we) + Mode::F(K{}, drb, srb) * we);
    const V ga = simd::Div255(dga * (255 - we) + Mode::F(K{}, dga, sga) * we);
    return (U)rb | (((U)ga << 8) & 0xFF00u) | (d & 0xFF000000u);
  } else {
    using K = VDepth8<simd::kLanesOf<U>>;
    U out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const U dc = (d >> shift) & 255u, sc = (s >> shift) & 255u;
      out |= simd::Div255(dc * (255u - e) + Mode::F(K{}, dc, sc) * e) << shift;
    }
    return out;
  }
}

template <class Mode, int N>
KELM_SIMD_INLINE void PlainBlock(TBpp32* dst, const TBpp32* src, uint32_t op) {
  const auto s = simd::Load<N>(src), d = simd::Load<N>(dst);
  // div255(sA·255) = sA.
  simd::Store(dst, PlainColour<Mode>(s, d, op == 255 ? s >> 24 : simd::Div255((s >> 24) * op)));
}

// The DA kernel per lane: sA = 0 keeps d; dA = 0 takes s at alpha div255(sA·op); dA = 255 the
// plain result; otherwise the DA blend of pixel_blend.h:
//   E = op·sA, e = div255(E), A = E + dA·255 - e·dA, F = (255 - e)·dA,
//   r the plain colour, w = div255(((A + 510) >> 8)·dA), n = (s·E + d·F) / A,
//   c = div255(r·w + n·(255 - w)) (w = 255 gives r), alpha div255(A).
// n divides numerators below 255·A by A <= 65025, the range of the quotient forms.
template <class Mode, int N, bool kFma>
KELM_SIMD_INLINE void DABlock(TBpp32* dst, const TBpp32* src, uint32_t op) {
  using U = typename simd::VecOf<N>::u32;
  using I = typename simd::VecOf<N>::i32;
  using F32 = typename simd::VecOf<N>::f32;
  const U s = simd::Load<N>(src), d = simd::Load<N>(dst);
  const U sA = s >> 24, dA = d >> 24;
  const U E = sA * op, e = op == 255 ? sA : simd::Div255(E);
  const U plain = PlainColour<Mode>(s, d, e);
  // 0 < dA < 255 as one unsigned comparison (dA = 0 wraps round): GCC lowers the AND of two
  // vector comparisons, and a select on its result, lane by lane in scalar code.
  const U dA1 = dA - 1u;
  const I partial = (I)(dA1 < 254u);
  U res = plain;
  if (simd::Any(partial)) {
    const U A = E + dA * 255u - e * dA, Fd = (255u - e) * dA;
    const U w = simd::Div255(((A + 510u) >> 8) * dA);
    const U A1 = A | ((U)(A == 0u) & 1u);  // A = 0 only outside the partial lanes
    const F32 Af = __builtin_convertvector((I)A1, F32);
    U blended = simd::Div255(A) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const U dc = (d >> shift) & 255u, sc = (s >> shift) & 255u;
      const U num = sc * E + dc * Fd;
      U n;
      if constexpr (kFma) {
        n = simd::QuotientFma(num, simd::TRecip<F32>(Af));
      } else {
        n = simd::Quotient(num, A1, (1.0f / Af) * (1.0f + 0x1p-21f));
      }
      const U r = (plain >> shift) & 255u;
      blended |= simd::Div255(r * w + n * (255u - w)) << shift;
    }
    res = dA1 < 254u ? blended : res;
  }
  res = dA == 0u ? (s & 0x00FFFFFFu) | (simd::Div255(E) << 24) : res;
  simd::Store(dst, sA == 0u ? d : res);
}

// Whole blocks of N, then of 8 where N is wider; returns how many pixels were done. Full
// opacity, the usual case, gets a loop of its own with the opacity a constant.
template <class Mode, int N, bool kFma, bool kDA, bool kFull>
KELM_SIMD_INLINE int BlocksAt(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  if constexpr (kFull) op = 255;
  int i = 0;
  for (; i + N <= count; i += N) {
    if constexpr (kDA) {
      DABlock<Mode, N, kFma>(dst + i, src + i, op);
    } else {
      PlainBlock<Mode, N>(dst + i, src + i, op);
    }
  }
  return i;
}
template <class Mode, int N, bool kFma, bool kDA>
KELM_SIMD_INLINE int Blocks(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = op == 255 ? BlocksAt<Mode, N, kFma, kDA, true>(dst, src, count, op)
                    : BlocksAt<Mode, N, kFma, kDA, false>(dst, src, count, op);
  if constexpr (N > simd::kLanes) i += Blocks<Mode, simd::kLanes, kFma, kDA>(dst + i, src + i, count - i, op);
  return i;
}

#define KELM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,fma")))

template <class Mode, bool kDA>
KELM_AVX512 int RowAvx512(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  return Blocks<Mode, 16, true, kDA>(dst, src, count, op);
}
template <class Mode, bool kDA>
__attribute__((target("avx2,fma"))) int RowAvx2(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  return Blocks<Mode, 8, true, kDA>(dst, src, count, op);
}
template <class Mode, bool kDA>
int RowBase(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  return Blocks<Mode, 8, false, kDA>(dst, src, count, op);
}

#undef KELM_AVX512

// 0 baseline, 1 AVX2 with FMA, 2 AVX-512 (with FMA), from what the processor reports.
int Level() {
  static const int level = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return 0;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")) {
      return 2;
    }
    return 1;
  }();
  return level;
}

template <class Mode, bool kDA>
TBlockRowFn FormFor(int level) {
  switch (level) {
    case 0:
      return RowBase<Mode, kDA>;
    case 1:
      return Level() >= 1 ? RowAvx2<Mode, kDA> : nullptr;
    case 2:
      return Level() >= 2 ? RowAvx512<Mode, kDA> : nullptr;
    default:
      return nullptr;
  }
}

// Indexed by TMode.
template <bool kDA>
TBlockRowFn FormOf(TMode mode, int level) {
  switch (mode) {
    case kMul:
      return FormFor<VMul, kDA>(level);
    case kOverlay:
      return FormFor<VOverlay, kDA>(level);
    case kScreen:
      return FormFor<VScreen, kDA>(level);
    case kLight:
      return FormFor<VLight, kDA>(level);
    case kDark:
      return FormFor<VDark, kDA>(level);
    case kDiff:
      return FormFor<VDiff, kDA>(level);
    case kExclusion:
      return FormFor<VExclusion, kDA>(level);
    case kHardLight:
      return FormFor<VHardLight, kDA>(level);
    case kDodgeLinear:
      return FormFor<VDodgeLinear, kDA>(level);
  }
  return nullptr;
}

// The row kernel of CBlt32 for one mode: blocks where the row is not in linear light, the
// per-pixel wrapper for the rest.
template <TMode kMode, bool kDA, CBlt32::PixelFn32 FDA, CBlt32::PixelFn32 F>
void Kernel(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count) {
  int done = 0;
  if (!info->linear && count > 0) {
    static const TBlockRowFn row = FormOf<kDA>(kMode, Level());
    done = row(dst, src, count, info->opacity);
  }
  if (done == count) return;
  if constexpr (kDA) {
    CBlt32::BlendDA<FDA, F>(info, dst + done, src + done, count - done);
  } else {
    CBlt32::Blend<F>(info, dst + done, src + done, count - done);
  }
}

}  // namespace

TBlockRowFn BlockRowFor(TMode mode, bool da, int level) {
  return da ? FormOf<true>(mode, level) : FormOf<false>(mode, level);
}

#define KELM_DEFINE(Name, Type)                                                                 \
  void Name(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count) {          \
    Kernel<k##Name, false, &PixelSet##Name##DA, &PixelSet##Name>(info, dst, src, count);        \
  }                                                                                             \
  void Name##DA(const CBltInfo<TBpp32>* info, TBpp32* dst, const TBpp32* src, int count) {      \
    Kernel<k##Name, true, &PixelSet##Name##DA, &PixelSet##Name>(info, dst, src, count);         \
  }
KELM_BLT32_BLOCK_MODES(KELM_DEFINE)
#undef KELM_DEFINE

}  // namespace kelm::blt32::modes
