// The common blend modes of 32-bit sources onto 32-bit rows, 16 or 8 pixels a block: the plain
// kernels and the _DA kernels of CBlt32 (blt_src32.h) for multiply, overlay, screen, lighten,
// darken, difference, exclusion, hard light, soft light, linear dodge, colour dodge, colour burn,
// and the HSL modes hue, saturation, colour and luminosity. Each block computes every case in
// all lanes and picks per lane, with the formulas of pixel_blend.h and pixel_color.h written
// again on vectors; the tests hold every block to the per-pixel functions. Linear light and the
// short tail of a row take the per-pixel wrappers.
//
// GCC 12 warns inside its own AVX-512 intrinsics, whose unmasked forms pass an undefined vector
// as the unused merge source (GCC bug 105593); the warning must be off where they are declared.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "kelm/pixel/blt_src32_modes.h"

#include <type_traits>

// The mode formulas are instantiated on vectors here and inlined into the block rows of each
// instruction set; GCC's ABI note on vectors outside AVX code concerns calls, not these.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "kelm/pixel/blt_src32.h"
#include "kelm/pixel/blt_src32_avx2.h"
#include "kelm/pixel/blt_src32_avx512.h"
#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm::blt32::modes {
namespace {

namespace simd = blt32::simd;
namespace avx2 = blt32::avx2;
namespace avx512 = blt32::avx512;

// 8-bit channels on vectors of N 32-bit lanes, one channel per lane; kAvx: compiled for AVX2
// or AVX-512, whose whole-vector square roots the baseline lacks (it takes four lanes at a time).
template <int N, bool kAvx>
struct VDepth8 {
  using W = typename simd::VecOf<N>::u32;
  using F = typename simd::VecOf<N>::f32;
  static KELM_SIMD_INLINE W Div(W x) { return simd::Div255(x); }
  static KELM_SIMD_INLINE F Sqrt(F x) {
    if constexpr (kAvx && N == 16) {
      return __builtin_ia32_sqrtps512_mask(x, x, 0xFFFF, 4);  // 4: the current rounding
    } else if constexpr (kAvx) {
      return __builtin_ia32_sqrtps256(x);
    } else {
      typedef float f4 __attribute__((vector_size(16)));
      f4 part[N / 4];
      __builtin_memcpy(part, &x, sizeof x);
      for (f4& p : part) p = __builtin_ia32_sqrtps(p);
      __builtin_memcpy(&x, part, sizeof x);
      return x;
    }
  }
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

// floor(n / t) for n < 2^16 and 1 <= t <= 256, from the correctly rounded float quotient: a
// quotient that is not an integer lies at least 1/t >= 2^-8 from one, more than its rounding
// (at most 2^-9 below 2^16), so truncation gives the floor; integers below 2^24 are exact.
template <class W>
KELM_SIMD_INLINE W SmallQuotient(W n, W t) {
  using I = simd::I32<W>;
  using F = simd::F32<W>;
  const F q = __builtin_convertvector((I)n, F) / __builtin_convertvector((I)t, F);
  return (W)__builtin_convertvector(q, I);
}
struct VDodge {  // min(255, d·256 / (256 - s)), truncating
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    const typename K::W q = SmallQuotient(d << 8, 256u - s);
    return q < 255u ? q : 255u;
  }
};
struct VBurn {  // 255 - min(255, (255 - d)·256 / (s + 1)), truncating
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    const typename K::W q = SmallQuotient((255u - d) << 8, s + 1u);
    return 255u - (q < 255u ? q : 255u);
  }
};

// The square-root table trunc(sqrt(i / 255)·255) is floor(sqrt(255·i)): 255·i is a square only
// for i = 0 and 255, and elsewhere its root lies at least 1/511 from an integer, far more than
// the rounding of a single-precision root below 256.
struct VSoftLight {  // s >= 128: (2s - 255)·sqrt[d] / 255 + 2·d·(255 - s) / 255
                     // s <  128: ((255 - 2s)·d·d / 255) / 255 + 2·d·s / 255
  static constexpr bool kPairs = false;
  template <class K> static KELM_SIMD_INLINE typename K::W F(K, typename K::W d, typename K::W s) {
    using W = typename K::W;
    using I = simd::I32<W>;
    const simd::F32<W> x = __builtin_convertvector((I)(d * 255u), simd::F32<W>);
    const W root = (W)__builtin_convertvector(K::Sqrt(x), I);
    return s >= 128u ? K::Div((2u * s - 255u) * root) + K::Div(2u * d * (255u - s))
                     : K::Div(K::Div((255u - 2u * s) * d * d)) + K::Div(2u * d * s);
  }
};

// ---- HSL modes: the hue-chroma-luma steps of pixel_color.h on vectors ----
// The same single-precision operations in the same order as RGB2HCL, LumaOf and HCL2RGB, so the
// same bits; branches become selects, and lanes that a branch does not concern compute finite
// values that are then dropped. Pixels are packed 0xAARRGGBB, results 0x00RRGGBB.

// The channel bytes of packed pixels as i / 255.0f.
template <class U>
KELM_SIMD_INLINE simd::F32<U> UnitOf(U p, int shift) {
  return __builtin_convertvector((simd::I32<U>)((p >> shift) & 255u), simd::F32<U>) / 255.0f;
}

// LumaOf: white exactly 1, else (0.3·r + 0.59·g) + 0.11·b.
template <class U>
KELM_SIMD_INLINE simd::F32<U> LumaOfV(U p) {
  using F = simd::F32<U>;
  const F l = (kLumaR * UnitOf(p, 16) + kLumaG * UnitOf(p, 8)) + kLumaB * UnitOf(p, 0);
  return (p & 0xFFFFFFu) == 0xFFFFFFu ? F{} + 1.0f : l;
}

// The hue and chroma of RGB2HCL. Grey lanes (black, white and r = g = b: hue -1) have chroma 0,
// and a finite hue that HclToPixel does not use.
template <class U>
struct VHueChroma {
  simd::F32<U> hue, chroma;
};
template <class U>
KELM_SIMD_INLINE VHueChroma<U> HueChromaOf(U p) {
  using F = simd::F32<U>;
  const F r = UnitOf(p, 16), g = UnitOf(p, 8), b = UnitOf(p, 0);
  const F mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const F mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  VHueChroma<U> out;
  out.chroma = mx - mn;
  const F c = out.chroma == 0.0f ? F{} + 1.0f : out.chroma;
  // Red first, then green, then blue for the maximum, as the scalar selects.
  const F num = r == mx ? g - b : (g == mx ? b - r : r - g);
  const F offset = r == mx ? F{} : (g == mx ? F{} + 120.0f : F{} + 240.0f);
  const F h = num * 60.0f / c + offset;
  out.hue = h < 0.0f ? h + 360.0f : h;
  return out;
}

// ChromaOf: the largest channel less the smallest.
template <class U>
KELM_SIMD_INLINE simd::F32<U> ChromaOfV(U p) {
  using F = simd::F32<U>;
  const F r = UnitOf(p, 16), g = UnitOf(p, 8), b = UnitOf(p, 0);
  return (r > g ? (r > b ? r : b) : (g > b ? g : b)) - (r < g ? (r < b ? r : b) : (g < b ? g : b));
}

// ToChannel's truncation, low 8 bits kept: at or below 0 (or NaN) 0, from 2^31 on INT32_MAX.
template <class F>
KELM_SIMD_INLINE auto ByteOf(F v) {
  using I = decltype(v < v);
  using U = simd::VecOf<int(sizeof(F) / 4)>::u32;
  const F inside = v < 0x1p31f ? v : F{};
  const U t = (U)__builtin_convertvector(inside, I);
  return (v > 0.0f ? (v < 0x1p31f ? t : U{} + 0x7FFFFFFFu) : U{}) & 255u;
}

template <class F>
KELM_SIMD_INLINE F AbsOf(F v) {
  using I = decltype(v < v);
  return (F)((I)v & 0x7FFFFFFF);
}

// Entry k (0..5) of a per-sector table, per lane.
template <class V, class I>
KELM_SIMD_INLINE V Sector(V table, I k) {
  return __builtin_shuffle(table, k);
}

// HCL2RGB at maximum 255 for a hue from HueChromaOf (so 0 <= hue <= 360 and q > -1), a chroma
// from 0 to 1 and any luma. A hue of -1 must come with chroma 0: both give the grey of the luma.
template <class U>
KELM_SIMD_INLINE U HclToPixel(simd::F32<U> hue, simd::F32<U> chroma, simd::F32<U> luma) {
  using F = simd::F32<U>;
  using I = simd::I32<U>;
  const F q = hue / 60.0f;
  const I inRange = q < 6.0f;  // a hue rounded up to 360 gives black
  const I k = __builtin_convertvector(inRange ? q : F{}, I);
  const F x = 1.0f - AbsOf((q - __builtin_convertvector(k & ~1, F)) - 1.0f);
  // The luma weights of the top and the middle channel of each sector, and the sectors whose
  // clipped denominator is (1 - wTop) - x·wMid rather than (1 - x·wMid) - wTop.
  const F wTop = Sector(F{kLumaR, kLumaG, kLumaG, kLumaB, kLumaB, kLumaR}, k);
  const F wMid = Sector(F{kLumaG, kLumaR, kLumaB, kLumaG, kLumaR, kLumaB}, k);
  const I topFirst = Sector(I{-1, 0, -1, 0, 0, -1}, k);
  const F cx = x * chroma;
  const F m = luma - (wTop * chroma + wMid * cx);
  // Clipped at 0 (m < 0) or at 1 (chroma + m > 1): one division serves both.
  const I low0 = m < 0.0f;
  const I high1 = chroma + m > 1.0f;
  const F den = topFirst ? (1.0f - wTop) - x * wMid : (1.0f - x * wMid) - wTop;
  const F quot = (low0 ? m : 1.0f - luma) / (low0 ? wMid * x + wTop : den);
  const F m2 = luma - (wTop * quot + wMid * (x * quot));
  const F topA = chroma + quot;
  const F top = low0 ? topA : (high1 ? quot + m2 : chroma + m);
  const F mid = low0 ? x * topA : (high1 ? x * quot + m2 : cx + m);
  const F low = low0 ? F{} : (high1 ? m2 : m);
  // Where each of top, middle and low goes in 0x00RRGGBB, by sector.
  const U shTop = Sector(U{16, 8, 8, 0, 0, 16}, k);
  const U shMid = Sector(U{8, 16, 0, 8, 16, 0}, k);
  const U shLow = Sector(U{0, 0, 16, 16, 8, 8}, k);
  const U colour = (ByteOf(top * 255.0f) << shTop) | (ByteOf(mid * 255.0f) << shMid) |
                   (ByteOf(low * 255.0f) << shLow);
  const U grey = ByteOf(255.0f * luma) * 0x010101u;
  return chroma == 0.0f ? grey : (inRange ? colour : U{});
}

// The HSL modes give a whole pixel (Pixel) rather than a function of each channel (F). Where
// Keeps is true, the plain mode leaves the destination as it is (the DA blend has no such test).
// A grey pixel whose hue is taken (hue -1) gives the grey of the luma, as chroma 0 does.
struct VHslHue {  // hue of s, chroma of d, luma of d; a grey destination kept
  template <class U> static KELM_SIMD_INLINE U Pixel(U d, U s) {
    const VHueChroma<U> hs = HueChromaOf(s);
    return HclToPixel<U>(hs.hue, hs.chroma == 0.0f ? hs.chroma : ChromaOfV(d), LumaOfV(d));
  }
  template <class U> static KELM_SIMD_INLINE simd::I32<U> Keeps(U d) {
    return ChromaOfV(d) == 0.0f;
  }
};
struct VHslSaturation {  // hue of d, chroma of s, luma of d
  template <class U> static KELM_SIMD_INLINE U Pixel(U d, U s) {
    const VHueChroma<U> hd = HueChromaOf(d);
    return HclToPixel<U>(hd.hue, hd.chroma == 0.0f ? hd.chroma : ChromaOfV(s), LumaOfV(d));
  }
};
struct VHslColor {  // hue and chroma of s, luma of d
  template <class U> static KELM_SIMD_INLINE U Pixel(U d, U s) {
    const VHueChroma<U> hs = HueChromaOf(s);
    return HclToPixel<U>(hs.hue, hs.chroma, LumaOfV(d));
  }
};
struct VHslLuminosity {  // hue and chroma of d, luma of s
  template <class U> static KELM_SIMD_INLINE U Pixel(U d, U s) {
    const VHueChroma<U> hd = HueChromaOf(d);
    return HclToPixel<U>(hd.hue, hd.chroma, LumaOfV(s));
  }
};
template <class Mode>
inline constexpr bool kWholePixel = requires(simd::u32x8 v) { Mode::Pixel(v, v); };
template <class Mode>
inline constexpr bool kKeepsSome = requires(simd::u32x8 v) { Mode::Keeps(v); };

// 8-bit channels two to a 32-bit lane, as 16-bit halves (0x00RR00BB and 0x00AA00GG).
template <class V>
struct VPairs8 {
  using W = V;
  static KELM_SIMD_INLINE W Div(W x) { return simd::Div255(x); }
};

// The plain result of every channel, destination alpha kept: e = div255(op·sA),
// c = div255(d·(255 - e) + B(d, s)·e). e = 0 gives d back, so it needs no case of its own, and
// neither does the white source that the scalar multiply skips (B(d, 255) = d).
template <class Mode, bool kAvx, class U>
KELM_SIMD_INLINE U PlainColour(U s, U d, U e) {
  if constexpr (kWholePixel<Mode>) {
    return simd::MixColour(Mode::Pixel(d, s), d, simd::Spread(e));
  } else if constexpr (Mode::kPairs) {
    using V = simd::U16<U>;
    using K = VPairs8<V>;
    const V we = simd::Spread(e);
    const U m = U{} + 0x00FF00FFu;
    const V drb = (V)(d & m), srb = (V)(s & m), dga = (V)((d >> 8) & m), sga = (V)((s >> 8) & m);
    const V rb = simd::Div255(drb * (255 - we) + Mode::F(K{}, drb, srb) * we);
    const V ga = simd::Div255(dga * (255 - we) + Mode::F(K{}, dga, sga) * we);
    return (U)rb | (((U)ga << 8) & 0xFF00u) | (d & 0xFF000000u);
  } else {
    using K = VDepth8<simd::kLanesOf<U>, kAvx>;
    U out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const U dc = (d >> shift) & 255u, sc = (s >> shift) & 255u;
      out |= simd::Div255(dc * (255u - e) + Mode::F(K{}, dc, sc) * e) << shift;
    }
    return out;
  }
}

// The plain result where the mode keeps the destination (the grey test of hue).
template <class Mode, class U>
KELM_SIMD_INLINE U Kept(U d, U plain) {
  if constexpr (kKeepsSome<Mode>) return Mode::Keeps(d) ? d : plain;
  return plain;
}

template <class Mode, int N, bool kAvx>
KELM_SIMD_INLINE void PlainBlock(TBpp32* dst, const TBpp32* src, uint32_t op) {
  const auto s = simd::Load<N>(src), d = simd::Load<N>(dst);
  const auto e = op == 255 ? s >> 24 : simd::Div255((s >> 24) * op);  // div255(sA·255) = sA
  simd::Store(dst, Kept<Mode>(d, PlainColour<Mode, kAvx>(s, d, e)));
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
  const U plain = PlainColour<Mode, kFma>(s, d, e);
  // 0 < dA < 255 as one unsigned comparison (dA = 0 wraps round): GCC lowers the AND of two
  // vector comparisons, and a select on its result, lane by lane in scalar code.
  const U dA1 = dA - 1u;
  const I partial = (I)(dA1 < 254u);
  U res = Kept<Mode>(d, plain);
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
      PlainBlock<Mode, N, kFma>(dst + i, src + i, op);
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

// Plain linear dodge on AVX2: the blend min(255, d + s) is the bytes' saturating add, and the
// mix with d the 16-bit lerp of blt_src32_avx2.h, d's alpha kept; about half the instructions
// of the generic pairs.
template <bool kOpFull>
KELM_AVX2_INLINE int DodgeLinearRowsAvx2(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = avx2::Load(src + i), d = avx2::Load(dst + i);
    const __m256i mixed = avx2::Lerp<kOpFull>(s, _mm256_adds_epu8(d, s), d, op);
    avx2::Store(dst + i, _mm256_blendv_epi8(mixed, d, avx2::AlphaBits()));
  }
  return i;
}
// The same on AVX-512, 16 pixels a block, with the lerp in fewer steps: div255 truncates x / 255
// exactly for x <= 65025, so div255(d·(255 - w) + b·w) = div255(255·d + (b - d)·w) is
// d + div255((b - d)·w), and b = min(255, d + s) >= d makes b - d a byte. Only the difference is
// widened, and d is added back as bytes. A weight of 0 in the alpha bytes keeps d's alpha. The
// last fewer than 16 pixels go as one block under a mask, so the row is done whole.
template <bool kOpFull>
KELM_AVX512_INLINE __m512i DodgeLinearAvx512(__m512i s, __m512i d, uint32_t op) {
  const __m512i pickLo = _mm512_broadcast_i32x4(
      _mm_setr_epi8(3, -1, 3, -1, 3, -1, -1, -1, 7, -1, 7, -1, 7, -1, -1, -1));
  const __m512i pickHi = _mm512_broadcast_i32x4(
      _mm_setr_epi8(11, -1, 11, -1, 11, -1, -1, -1, 15, -1, 15, -1, 15, -1, -1, -1));
  __m512i wl = _mm512_shuffle_epi8(s, pickLo), wh = _mm512_shuffle_epi8(s, pickHi);
  if constexpr (!kOpFull) {
    const __m512i o = _mm512_set1_epi16(int16_t(op));
    wl = avx512::Div255x16(_mm512_mullo_epi16(wl, o));
    wh = avx512::Div255x16(_mm512_mullo_epi16(wh, o));
  }
  const __m512i z = _mm512_setzero_si512();
  const __m512i diff = _mm512_subs_epu8(_mm512_adds_epu8(d, s), d);
  const __m512i lo = avx512::Div255x16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(diff, z), wl));
  const __m512i hi = avx512::Div255x16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(diff, z), wh));
  return _mm512_add_epi8(d, _mm512_packus_epi16(lo, hi));
}
template <bool kOpFull>
KELM_AVX512_INLINE int DodgeLinearRowsAvx512(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    avx512::Store(dst + i, DodgeLinearAvx512<kOpFull>(avx512::Load(src + i), avx512::Load(dst + i), op));
  }
  if (i < count) {
    const __mmask16 k = __mmask16((1u << (count - i)) - 1u);
    const __m512i s = _mm512_maskz_loadu_epi32(k, src + i), d = _mm512_maskz_loadu_epi32(k, dst + i);
    _mm512_mask_storeu_epi32(dst + i, k, DodgeLinearAvx512<kOpFull>(s, d, op));
  }
  return count;
}

template <class Mode, bool kDA>
KELM_AVX512 int RowAvx512(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  if constexpr (std::is_same_v<Mode, VDodgeLinear> && !kDA) {
    return op == 255 ? DodgeLinearRowsAvx512<true>(dst, src, count, op)
                     : DodgeLinearRowsAvx512<false>(dst, src, count, op);
  }
  return Blocks<Mode, 16, true, kDA>(dst, src, count, op);
}

template <class Mode, bool kDA>
__attribute__((target("avx2,fma"))) int RowAvx2(TBpp32* dst, const TBpp32* src, int count, uint32_t op) {
  if constexpr (std::is_same_v<Mode, VDodgeLinear> && !kDA) {
    return op == 255 ? DodgeLinearRowsAvx2<true>(dst, src, count, op)
                     : DodgeLinearRowsAvx2<false>(dst, src, count, op);
  }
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
    case kSoftLight:
      return FormFor<VSoftLight, kDA>(level);
    case kDodge:
      return FormFor<VDodge, kDA>(level);
    case kBurn:
      return FormFor<VBurn, kDA>(level);
    case kHslHue:
      return FormFor<VHslHue, kDA>(level);
    case kHslSaturation:
      return FormFor<VHslSaturation, kDA>(level);
    case kHslColor:
      return FormFor<VHslColor, kDA>(level);
    case kHslLuminosity:
      return FormFor<VHslLuminosity, kDA>(level);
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
