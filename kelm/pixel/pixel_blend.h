// One source pixel blended onto one destination pixel in each of the layer blend modes, for
// 8-bit channels (TBpp32, opacity 0..255) and 16-bit channels (TBpp64, opacity 0..65535).
//
// Every mode's formula is written once below, as a small function with the formula in a comment
// above it; the plain and destination-alpha (DA) templates stamp out the pixel functions, and
// the pixel functions are inline so that the row kernels' loops inline them in turn. The kernels
// also take their addresses, so each is an ordinary function with the fixed parameter list.
//
// Notation: d, s one colour channel of destination and source; M the channel maximum (255 or
// 65535); divM the truncating Div255 / Div65535 (never rounding). The three colour channels are
// blended alike and independently; alpha is never a blend-mode input.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm {

// ---- The old-add switch: while set, add behaves exactly like add-2 (plain and DA) ----

namespace blend_detail {
inline std::atomic<bool> g_oldPixelAdd{false};
}  // namespace blend_detail

inline bool UseOldPixelAdd() { return blend_detail::g_oldPixelAdd.load(std::memory_order_relaxed); }
inline void SetUseOldPixelAdd(bool on) {
  blend_detail::g_oldPixelAdd.store(on, std::memory_order_relaxed);
}

namespace blend_detail {

// ---- Channel depths ----

struct Depth8 {
  using Px = TBpp32;
  using W = uint32_t;  // every 8-bit product below stays under 2^32
  using S = int32_t;
  using Op = unsigned char;
  static constexpr W M = 255, Half = 128, Unit = 256;
  static W Div(W x) { return Div255(x); }
  // The same formula on a signed value: the shifts are arithmetic (round toward minus infinity).
  static S DivS(S x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }
};

struct Depth16 {
  using Px = TBpp64;
  using W = uint64_t;
  using S = int64_t;
  using Op = unsigned short;
  static constexpr W M = 65535, Half = 32768, Unit = 65536;
  static W Div(W x) { return Div65535(x); }
  static S DivS(S x) { return (x + 1 + ((x + 1) >> 16)) >> 16; }
};

#if defined(__SSE2__)
// Div255 on eight 16-bit lanes, each at most 65025 (the sums below then stay under 65536).
inline __m128i Div255x8(__m128i x) {
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(1));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// The straight "over" colour floor((s·E + d·F) / A) of each channel, with E + F = A <= 65025,
// as 16-bit lanes. In single precision every product and sum is exact (below 255·A < 2^24),
// and a quotient below an integer k is at least 1/A >= 1/65025 below it, more than half a float
// step at 255, so the rounded quotient truncates to the exact floor.
inline __m128i OverColour8(__m128i dv16, uint32_t src, uint32_t E, uint32_t F, uint32_t A) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sv16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(src)), zero);
  const __m128 df = _mm_cvtepi32_ps(_mm_unpacklo_epi16(dv16, zero));
  const __m128 sf = _mm_cvtepi32_ps(_mm_unpacklo_epi16(sv16, zero));
  const __m128 num = _mm_add_ps(_mm_mul_ps(sf, _mm_set1_ps(float(E))), _mm_mul_ps(df, _mm_set1_ps(float(F))));
  const __m128i n = _mm_cvttps_epi32(_mm_div_ps(num, _mm_set1_ps(float(A))));
  return _mm_packs_epi32(n, zero);
}
#endif

template <class W>
inline W Min(W a, W b) { return a < b ? a : b; }
template <class W>
inline W Max(W a, W b) { return a > b ? a : b; }

// ---- Separable modes: B(d, s) for one channel, a value in 0..M ----
// Each is a struct so that the templates below can take it as a parameter; F is overloaded by
// depth only where the two depths differ in more than scale.

struct Separable {
  static constexpr bool kHsl = false;
  static constexpr bool kUsesCoverage = false;  // true: the result already includes e
};

// Add: B(d, s) = min(M, d + s)
struct ModeAdd : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Min(K::M, d + s);
  }
};

// Add-2: d + s·e / M, clamped; e is the effective opacity. No mix step follows.
struct ModeAdd2 : Separable {
  static constexpr bool kUsesCoverage = true;
  template <class K>
  static typename K::W F(K, typename K::W d, typename K::W s, typename K::W e) {
    return Min(K::M, d + K::Div(s * e));
  }
};

// Subtract: B(d, s) = max(0, d - s)
struct ModeSub : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d > s ? d - s : 0;
  }
};

// Multiply: B(d, s) = d·s / M
struct ModeMul : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return K::Div(d * s);
  }
};

// Divide: B(d, s) = min(M, d·(M + 1) / (s + 1)), truncating
struct ModeDiv : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Min(K::M, d * K::Unit / (s + 1));
  }
};

// Overlay: B(d, s) = d >= half ? M - (M - s)·(2M + 1 - 2d) / M : 2·d·s / M
// (2M + 1, not 2M: a white destination under a black source gives M - 1.)
struct ModeOverlay : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d >= K::Half ? K::M - K::Div((K::M - s) * (2 * K::M + 1 - 2 * d)) : K::Div(2 * d * s);
  }
};

// Screen: B(d, s) = M - (M - s)·(M - d) / M
struct ModeScreen : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return K::M - K::Div((K::M - s) * (K::M - d));
  }
};

// Lighten: B(d, s) = max(d, s)
struct ModeLight : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Max(d, s);
  }
};

// Darken: B(d, s) = min(d, s)
struct ModeDark : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Min(d, s);
  }
};

// Difference: B(d, s) = |d - s|
struct ModeDiff : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d > s ? d - s : s - d;
  }
};

// Exclusion: B(d, s) = d + s - 2·d·s / M
struct ModeExclusion : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d + s - K::Div(2 * d * s);
  }
};

// Colour dodge: B(d, s) = min(M, d·(M + 1) / (M + 1 - s)), truncating
struct ModeDodge : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Min(K::M, d * K::Unit / (K::Unit - s));
  }
};

// Colour burn: B(d, s) = M - min(M, (M - d)·(M + 1) / (s + 1)), truncating
struct ModeBurn : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return K::M - Min(K::M, (K::M - d) * K::Unit / (s + 1));
  }
};

// Linear dodge: B(d, s) = min(M, d + s)
struct ModeDodgeLinear : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return Min(K::M, d + s);
  }
};

// Linear burn: B(d, s) = max(0, d + s - M)
struct ModeBurnLinear : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d + s > K::M ? d + s - K::M : 0;
  }
};

// Soft light, 8-bit, integer with the square-root table:
//   s >= 128: (2s - 255)·sqrt[d] / 255 + 2·d·(255 - s) / 255
//   s <  128: ((255 - 2s)·d·d / 255) / 255 + 2·d·s / 255
// 16-bit, single precision in exactly this order, D = d / 65535, S = s / 65535:
//   S >= 0.5: (D + D)·(1 - S) + ((S + S) - 1)·sqrt(D)
//   S <  0.5: (D + D)·S + ((1 - (S + S))·D)·D
struct ModeSoftLight : Separable {
  static uint32_t F(Depth8, uint32_t d, uint32_t s) {
    if (s >= 128) return Div255((2 * s - 255) * BlendTable()->sqrtTable[d]) + Div255(2 * d * (255 - s));
    return Div255(Div255((255 - 2 * s) * d * d)) + Div255(2 * d * s);
  }
  static uint64_t F(Depth16, uint64_t d, uint64_t s) {
    const float D = float(d) / 65535.0f;
    const float S = float(s) / 65535.0f;
    float t;
    if (S >= 0.5f) {
      const float q = D == 0.0f ? 0.0f : __builtin_sqrtf(D);
      t = (D + D) * (1.0f - S) + ((S + S) - 1.0f) * q;
    } else {
      t = (D + D) * S + ((1.0f - (S + S)) * D) * D;
    }
    return hcl_detail::ToChannel(t * 65535.0f);
  }
};

// Hard light, 8-bit:
//   s >= 128: 255 - 2·(255 - s)·(255 - d) / 255
//   s <  128: 2·s·d / 255
// 16-bit, single precision in this order:
//   S >= 0.5: ((1 - D)·-2)·(1 - S) + 1
//   S <  0.5: S·(D + D)
struct ModeHardLight : Separable {
  static uint32_t F(Depth8, uint32_t d, uint32_t s) {
    if (s >= 128) return 255 - Div255(2 * (255 - s) * (255 - d));
    return Div255(2 * s * d);
  }
  static uint64_t F(Depth16, uint64_t d, uint64_t s) {
    const float D = float(d) / 65535.0f;
    const float S = float(s) / 65535.0f;
    const float t = S >= 0.5f ? ((1.0f - D) * -2.0f) * (1.0f - S) + 1.0f : S * (D + D);
    return hcl_detail::ToChannel(t * 65535.0f);
  }
};

// Hard mix: B(d, s) = d + s >= M ? M : 0
struct ModeHardmix : Separable {
  template <class K> static typename K::W F(K, typename K::W d, typename K::W s) {
    return d + s >= K::M ? K::M : 0;
  }
};

// ---- Non-separable modes in the hue-chroma-luma model ----
// Result(d, s) = HCL2RGB(hue, chroma, luma) with the three taken from d or s as each mode says.
// With kGreyTest, a grey destination (hue -1) makes the hue mode change nothing.

struct NonSeparable {
  static constexpr bool kHsl = true;
  static constexpr bool kUsesCoverage = false;
};

template <class Px>
struct Hcl {
  float h, c, l;
  explicit Hcl(const Px& p) { RGB2HCL(p, &h, &c, &l); }
};

// Each mode converts only what it uses; the partial conversions give the same values as the
// full one.

// Hue: (hue of s, chroma of d, luma of d). A grey destination has chroma 0 exactly when its hue
// is -1.
struct ModeHslHue : NonSeparable {
  template <bool kGreyTest, class Px> static bool Pixel(const Px& d, const Px& s, Px* out) {
    const float dc = hcl_detail::ChromaOf(d);
    if (kGreyTest && dc == 0.0f) return false;
    const Hcl<Px> sh(s);
    HCL2RGB(sh.h, dc, hcl_detail::LumaOf(d), *out);
    return true;
  }
};

// Saturation: (hue of d, chroma of s, luma of d)
struct ModeHslSaturation : NonSeparable {
  template <bool kGreyTest, class Px> static bool Pixel(const Px& d, const Px& s, Px* out) {
    const Hcl<Px> dh(d);
    HCL2RGB(dh.h, hcl_detail::ChromaOf(s), dh.l, *out);
    return true;
  }
};

// Colour: (hue of s, chroma of s, luma of d)
struct ModeHslColor : NonSeparable {
  template <bool kGreyTest, class Px> static bool Pixel(const Px& d, const Px& s, Px* out) {
    const Hcl<Px> sh(s);
    HCL2RGB(sh.h, sh.c, hcl_detail::LumaOf(d), *out);
    return true;
  }
};

// Luminosity: (hue of d, chroma of d, luma of s)
struct ModeHslLuminosity : NonSeparable {
  template <bool kGreyTest, class Px> static bool Pixel(const Px& d, const Px& s, Px* out) {
    const Hcl<Px> dh(d);
    HCL2RGB(dh.h, dh.c, hcl_detail::LumaOf(s), *out);
    return true;
  }
};

// The mode result r for R, G, B (in this order); false when the pixel must stay as it is.
template <class Mode, class K, bool kGreyTest>
inline bool ModeResult(const typename K::Px& d, const typename K::Px& s, typename K::W e,
                       typename K::W r[3]) {
  if constexpr (Mode::kHsl) {
    typename K::Px out{};
    if (!Mode::template Pixel<kGreyTest>(d, s, &out)) return false;
    r[0] = out.r;
    r[1] = out.g;
    r[2] = out.b;
  } else if constexpr (Mode::kUsesCoverage) {
    r[0] = Mode::F(K{}, d.r, s.r, e);
    r[1] = Mode::F(K{}, d.g, s.g, e);
    r[2] = Mode::F(K{}, d.b, s.b, e);
  } else {
    (void)e;
    r[0] = Mode::F(K{}, d.r, s.r);
    r[1] = Mode::F(K{}, d.g, s.g);
    r[2] = Mode::F(K{}, d.b, s.b);
  }
  return true;
}

// mix(d, r, e) = divM(d·(M - e) + r·e). For e = M this is exactly r (r <= M), so the
// "r when e = M" case needs no branch.
template <class K>
inline typename K::W Mix(typename K::W d, typename K::W r, typename K::W e) {
  return K::Div(d * (K::M - e) + r * e);
}

// ---- Plain template: the destination alpha is left as it was ----
// e = divM(op·sA); nothing when e = 0; then d = mix(d, B(d, s), e) per colour channel.
template <class Mode, class K>
inline void Plain(typename K::Px* d, const typename K::Px* s, typename K::Op op) {
  using W = typename K::W;
  const W e = K::Div(W(op) * s->a);
  if (e == 0) return;
  W r[3];
  if (!ModeResult<Mode, K, true>(*d, *s, e, r)) return;
  if constexpr (!Mode::kUsesCoverage) {
    r[0] = Mix<K>(d->r, r[0], e);
    r[1] = Mix<K>(d->g, r[1], e);
    r[2] = Mix<K>(d->b, r[2], e);
  }
  d->r = decltype(d->r)(r[0]);
  d->g = decltype(d->g)(r[1]);
  d->b = decltype(d->b)(r[2]);
}

// ---- DA template, 8-bit channels: composites the alpha too ----
//   E = op·sA, e = div255(E), A = E + dA·255 - e·dA (new alpha scaled by 255)
//   r = B(d, s) mixed by e; w = (A + 510) >> 8, times dA / 255 unless dA = 255
//   where w < 255: r = div255(r·w + n·(255 - w)), n the straight "over" colour
//   (s·E + d·(255 - e)·dA) / A. Opaque destination: the blend; transparent: plain over.
template <class Mode>
inline void DA8(TBpp32* d, const TBpp32* s, unsigned char op) {
  using K = Depth8;
  const uint32_t E = uint32_t(op) * s->a;
  const uint32_t e = Div255(E);
  const uint32_t dA = d->a;  // div255(dA·255) == dA
  const uint32_t A = E + dA * 255 - e * dA;
  if (A == 0) return;
  uint32_t r[3];
  ModeResult<Mode, K, false>(*d, *s, e, r);
#if defined(__SSE2__)
  // The same steps on the three channels at once, in 16-bit lanes B, G, R, A.
  const __m128i zero = _mm_setzero_si128();
  const __m128i dv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d->Value())), zero);
  __m128i rv = _mm_setr_epi16(short(r[2]), short(r[1]), short(r[0]), 0, 0, 0, 0, 0);
  if constexpr (!Mode::kUsesCoverage) {
    rv = Div255x8(_mm_add_epi16(_mm_mullo_epi16(dv, _mm_set1_epi16(short(255 - e))),
                                _mm_mullo_epi16(rv, _mm_set1_epi16(short(e)))));
  }
  uint32_t w = (A + 510) >> 8;
  if (dA != 255) w = Div255(w * dA);
  if (w < 255) {
    const __m128i n = OverColour8(dv, s->Value(), E, (255 - e) * dA, A);
    rv = Div255x8(_mm_add_epi16(_mm_mullo_epi16(rv, _mm_set1_epi16(short(w))),
                                _mm_mullo_epi16(n, _mm_set1_epi16(short(255 - w)))));
  }
  rv = _mm_insert_epi16(rv, int(Div255(A)), 3);
  d->SetValue(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(rv, zero))));
#else
  const uint32_t dr = d->r, dg = d->g, db = d->b;
  if constexpr (!Mode::kUsesCoverage) {
    // For e = 255 the formula gives r back; no branch needed.
    r[0] = Div255((255 - e) * dr + r[0] * e);
    r[1] = Div255((255 - e) * dg + r[1] * e);
    r[2] = Div255((255 - e) * db + r[2] * e);
  }
  uint32_t w = (A + 510) >> 8;
  if (dA != 255) w = Div255(w * dA);
  if (w < 255) {
    const uint32_t F = (255 - e) * dA;
    r[0] = Div255(r[0] * w + (s->r * E + dr * F) / A * (255 - w));
    r[1] = Div255(r[1] * w + (s->g * E + dg * F) / A * (255 - w));
    r[2] = Div255(r[2] * w + (s->b * E + db * F) / A * (255 - w));
  }
  d->SetValue(r[2] | r[1] << 8 | r[0] << 16 | Div255(A) << 24);
#endif
}

// ---- DA template, 16-bit channels: same structure on normalised values ----
//   e = div65535(op·sA), a = div65535(op·sA + dA·65535 - e·dA)
//   w = a (dA = 65535) or div65535(dA·a); F = div65535((65535 - e)·dA)
//   n = (s·e + d·F) / a; r = div65535(r·w + n·(65535 - w)) where w < 65535
template <class Mode, bool kGreyTest = false>
inline void DA16(TBpp64* d, const TBpp64* s, unsigned short op) {
  using K = Depth16;
  const uint64_t E = uint64_t(op) * s->a;
  const uint64_t e = Div65535(E);
  const uint64_t dA = d->a;  // div65535(dA·65535) == dA
  const uint64_t a = Div65535(E + dA * 65535 - e * dA);
  if (a == 0) return;
  uint64_t r[3];
  if (!ModeResult<Mode, K, kGreyTest>(*d, *s, e, r)) return;
  const uint64_t dr = d->r, dg = d->g, db = d->b;
  if constexpr (!Mode::kUsesCoverage) {
    r[0] = Div65535((65535 - e) * dr + r[0] * e);
    r[1] = Div65535((65535 - e) * dg + r[1] * e);
    r[2] = Div65535((65535 - e) * db + r[2] * e);
  }
  const uint64_t w = dA == 65535 ? a : Div65535(dA * a);
  if (w < 65535) {
    const uint64_t F = Div65535((65535 - e) * dA);
    r[0] = Div65535(r[0] * w + (s->r * e + dr * F) / a * (65535 - w));
    r[1] = Div65535(r[1] * w + (s->g * e + dg * F) / a * (65535 - w));
    r[2] = Div65535(r[2] * w + (s->b * e + db * F) / a * (65535 - w));
  }
  d->r = uint16_t(r[0]);
  d->g = uint16_t(r[1]);
  d->b = uint16_t(r[2]);
  d->a = uint16_t(a);
}

}  // namespace blend_detail

// ================================ Normal ================================

// d = div255(d·(255 - e) + s·e), e = div255(op·sA); colour copied at full strength.
inline void PixelSet(TBpp32* d, const TBpp32* s, unsigned char op) {
  if (op == 0 || s->a == 0) return;
  if (s->a == 255 && op == 255) {
    d->b = s->b;
    d->g = s->g;
    d->r = s->r;
    return;
  }
  const uint32_t e = Div255(uint32_t(op) * s->a);
  d->b = uint8_t(Div255(d->b * (255 - e) + s->b * e));
  d->g = uint8_t(Div255(d->g * (255 - e) + s->g * e));
  d->r = uint8_t(Div255(d->r * (255 - e) + s->r * e));
}

// d = div65535(d·(65535 - e) + s·e); e = 0 leaves d as it was.
inline void PixelSet(TBpp64* d, const TBpp64* s, unsigned short op) {
  if (s->a == 65535 && op == 65535) {
    d->b = s->b;
    d->g = s->g;
    d->r = s->r;
    return;
  }
  const uint64_t e = op == 65535 ? uint64_t(s->a) : Div65535(uint64_t(s->a) * op);
  d->b = uint16_t(Div65535(d->b * (65535 - e) + s->b * e));
  d->g = uint16_t(Div65535(d->g * (65535 - e) + s->g * e));
  d->r = uint16_t(Div65535(d->r * (65535 - e) + s->r * e));
}

// 16-bit source onto 8-bit destination: e = div255((op·sA) >> 8), source channels narrowed by
// keeping the high byte.
inline void PixelSet(TBpp32* d, const TBpp64* s, unsigned char op) {
  const uint32_t e = Div255((uint32_t(op) * s->a) >> 8);
  d->b = uint8_t(Div255(d->b * (255 - e) + uint32_t(s->b >> 8) * e));
  d->g = uint8_t(Div255(d->g * (255 - e) + uint32_t(s->g >> 8) * e));
  d->r = uint8_t(Div255(d->r * (255 - e) + uint32_t(s->r >> 8) * e));
}

// Straight-alpha over: d = (s·E + d·(255 - e)·dA) / A, alpha div255(A). Channels equal to the
// source's are left alone (the quotient would give them back).
inline void PixelSetDA(TBpp32* d, const TBpp32* s, unsigned char op) {
  const uint32_t E = uint32_t(op) * s->a;
  const uint32_t e = Div255(E);
  const uint32_t dA = d->a;
  const uint32_t A = E + dA * 255 - e * dA;
  if (A == 0) return;
  const uint32_t F = (255 - e) * dA;
#if defined(__SSE2__)
  // All three channels at once; an equal channel comes back unchanged since E + F = A.
  const __m128i zero = _mm_setzero_si128();
  const __m128i dv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d->Value())), zero);
  const __m128i n = _mm_insert_epi16(blend_detail::OverColour8(dv, s->Value(), E, F, A), int(Div255(A)), 3);
  d->SetValue(uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(n, zero))));
#else
  if (d->b != s->b) d->b = uint8_t((s->b * E + d->b * F) / A);
  if (d->g != s->g) d->g = uint8_t((s->g * E + d->g * F) / A);
  if (d->r != s->r) d->r = uint8_t((s->r * E + d->r * F) / A);
  d->a = uint8_t(Div255(A));
#endif
}

inline void PixelSetDA(TBpp64* d, const TBpp64* s, unsigned short op) {
  const uint64_t E = uint64_t(op) * s->a;
  const uint64_t e = Div65535(E);
  const uint64_t dA = d->a;
  const uint64_t a = Div65535(E + dA * 65535 - e * dA);
  if (a == 0) return;
  const uint64_t F = Div65535((65535 - e) * dA);
  if (d->b != s->b) d->b = uint16_t((s->b * e + d->b * F) / a);
  if (d->g != s->g) d->g = uint16_t((s->g * e + d->g * F) / a);
  if (d->r != s->r) d->r = uint16_t((s->r * e + d->r * F) / a);
  d->a = uint16_t(a);
}

// The 32-bit image's destination-alpha write of one pixel (CImage32::PixelSetDA), inline for
// the row loops that write through row pointers:
//   p transparent: p = c, with alpha Div255(c.alpha * o) unless o = 255;
//   c and o opaque: p = c;  p opaque: c over p keeping alpha;  else c over p with p's alpha.
inline void PixelSetDAInline(TBpp32* p, const TBpp32& c, unsigned char o) {
  if (p->a == 0) {
    *p = c;
    if (o != 255) p->a = static_cast<uint8_t>(Div255(uint32_t{c.a} * o));
  } else if (c.a == 255 && o == 255) {
    *p = c;
  } else if (p->a == 255) {
    PixelSet(p, &c, o);
  } else {
    PixelSetDA(p, &c, o);
  }
}

// ================================ The modes ================================
// The add mode reads the old-add switch; multiply skips a white source on 8 bits; hue tests for
// a grey destination (plain on both depths, DA on 16 bits only); the rest are the templates.

#define KELM_BLEND_PAIR(Name, Mode)                                                          \
  inline void PixelSet##Name(TBpp32* d, const TBpp32* s, unsigned char op) {                 \
    blend_detail::Plain<blend_detail::Mode, blend_detail::Depth8>(d, s, op);                 \
  }                                                                                          \
  inline void PixelSet##Name(TBpp64* d, const TBpp64* s, unsigned short op) {                \
    blend_detail::Plain<blend_detail::Mode, blend_detail::Depth16>(d, s, op);                \
  }                                                                                          \
  inline void PixelSet##Name##DA(TBpp32* d, const TBpp32* s, unsigned char op) {             \
    blend_detail::DA8<blend_detail::Mode>(d, s, op);                                         \
  }                                                                                          \
  inline void PixelSet##Name##DA(TBpp64* d, const TBpp64* s, unsigned short op) {            \
    blend_detail::DA16<blend_detail::Mode>(d, s, op);                                        \
  }

KELM_BLEND_PAIR(Add2, ModeAdd2)
KELM_BLEND_PAIR(Sub, ModeSub)
KELM_BLEND_PAIR(Div, ModeDiv)
KELM_BLEND_PAIR(Overlay, ModeOverlay)
KELM_BLEND_PAIR(Screen, ModeScreen)
KELM_BLEND_PAIR(Light, ModeLight)
KELM_BLEND_PAIR(Dark, ModeDark)
KELM_BLEND_PAIR(Diff, ModeDiff)
KELM_BLEND_PAIR(Exclusion, ModeExclusion)
KELM_BLEND_PAIR(Dodge, ModeDodge)
KELM_BLEND_PAIR(Burn, ModeBurn)
KELM_BLEND_PAIR(DodgeLinear, ModeDodgeLinear)
KELM_BLEND_PAIR(BurnLinear, ModeBurnLinear)
KELM_BLEND_PAIR(SoftLight, ModeSoftLight)
KELM_BLEND_PAIR(HardLight, ModeHardLight)
KELM_BLEND_PAIR(HslSaturation, ModeHslSaturation)
KELM_BLEND_PAIR(HslColor, ModeHslColor)
KELM_BLEND_PAIR(HslLuminosity, ModeHslLuminosity)
KELM_BLEND_PAIR(Hardmix, ModeHardmix)

#undef KELM_BLEND_PAIR

// Add: min(M, d + s) mixed by e, or add-2 while the old-add switch is set.
inline void PixelSetAdd(TBpp32* d, const TBpp32* s, unsigned char op) {
  using namespace blend_detail;
  if (UseOldPixelAdd()) {
    Plain<ModeAdd2, Depth8>(d, s, op);
  } else {
    Plain<ModeAdd, Depth8>(d, s, op);
  }
}
inline void PixelSetAdd(TBpp64* d, const TBpp64* s, unsigned short op) {
  using namespace blend_detail;
  if (UseOldPixelAdd()) {
    Plain<ModeAdd2, Depth16>(d, s, op);
  } else {
    Plain<ModeAdd, Depth16>(d, s, op);
  }
}
inline void PixelSetAddDA(TBpp32* d, const TBpp32* s, unsigned char op) {
  using namespace blend_detail;
  if (UseOldPixelAdd()) {
    DA8<ModeAdd2>(d, s, op);
  } else {
    DA8<ModeAdd>(d, s, op);
  }
}
inline void PixelSetAddDA(TBpp64* d, const TBpp64* s, unsigned short op) {
  using namespace blend_detail;
  if (UseOldPixelAdd()) {
    DA16<ModeAdd2>(d, s, op);
  } else {
    DA16<ModeAdd>(d, s, op);
  }
}

// Multiply: a white source changes nothing, so the 8-bit form returns at once.
inline void PixelSetMul(TBpp32* d, const TBpp32* s, unsigned char op) {
  if ((s->Value() & 0xFFFFFFu) == 0xFFFFFFu) return;
  blend_detail::Plain<blend_detail::ModeMul, blend_detail::Depth8>(d, s, op);
}
inline void PixelSetMul(TBpp64* d, const TBpp64* s, unsigned short op) {
  blend_detail::Plain<blend_detail::ModeMul, blend_detail::Depth16>(d, s, op);
}
inline void PixelSetMulDA(TBpp32* d, const TBpp32* s, unsigned char op) {
  blend_detail::DA8<blend_detail::ModeMul>(d, s, op);
}
inline void PixelSetMulDA(TBpp64* d, const TBpp64* s, unsigned short op) {
  blend_detail::DA16<blend_detail::ModeMul>(d, s, op);
}

// Hue: a grey destination has no hue to keep, so it is left unchanged, except by the 8-bit DA
// form, which composites it like any other pixel.
inline void PixelSetHslHue(TBpp32* d, const TBpp32* s, unsigned char op) {
  blend_detail::Plain<blend_detail::ModeHslHue, blend_detail::Depth8>(d, s, op);
}
inline void PixelSetHslHue(TBpp64* d, const TBpp64* s, unsigned short op) {
  blend_detail::Plain<blend_detail::ModeHslHue, blend_detail::Depth16>(d, s, op);
}
inline void PixelSetHslHueDA(TBpp32* d, const TBpp32* s, unsigned char op) {
  blend_detail::DA8<blend_detail::ModeHslHue>(d, s, op);
}
inline void PixelSetHslHueDA(TBpp64* d, const TBpp64* s, unsigned short op) {
  blend_detail::DA16<blend_detail::ModeHslHue, true>(d, s, op);
}

// ================================ Inverse ================================
// k = (M - s)·e / M; d = d + (M - 2d)·k / M, the product negative for d >= half (arithmetic
// shifts). A black source at full strength turns d into M - d; a white one changes nothing.
// The 16-bit forms are the 8-bit formulas scaled to 16 bits.

inline void PixelSetInv(TBpp32* d, const TBpp32* s, unsigned char op) {
  using K = blend_detail::Depth8;
  const uint32_t e = Div255(uint32_t(s->a) * op);
  auto inv = [e](uint8_t& c, uint32_t sc) {
    const int32_t k = int32_t(Div255((255 - sc) * e));
    c = uint8_t(c + K::DivS((255 - 2 * int32_t(c)) * k));
  };
  inv(d->r, s->r);
  inv(d->g, s->g);
  inv(d->b, s->b);
}

inline void PixelSetInv(TBpp64* d, const TBpp64* s, unsigned short op) {
  using K = blend_detail::Depth16;
  const uint64_t e = Div65535(uint64_t(s->a) * op);
  auto inv = [e](uint16_t& c, uint64_t sc) {
    const int64_t k = int64_t(Div65535((65535 - sc) * e));
    c = uint16_t(c + K::DivS((65535 - 2 * int64_t(c)) * k));
  };
  inv(d->r, s->r);
  inv(d->g, s->g);
  inv(d->b, s->b);
}

// Inverse onto a destination with alpha, in exact integer divisions:
//   A = (M - E / M)·dA + E, F = ((M² - E) / M)·dA, w = dA·(A / M) / M
//   d = (n·(M - w) + v·w) / M with v the plain inverse and n = (E·s + F·d) / A
inline void PixelSetInvDA(TBpp32* d, const TBpp32* s, unsigned char op) {
  using K = blend_detail::Depth8;
  const uint32_t E = uint32_t(op) * s->a;
  const uint32_t dA = d->a;
  const uint32_t A = (255 - E / 255) * dA + E;
  if (A == 0) return;
  const uint32_t F = ((65025 - E) / 255) * dA;
  const uint32_t e = Div255(E);
  const uint32_t w = dA * (A / 255) / 255;
  auto inv = [&](uint32_t c, uint32_t sc) {
    const int32_t v = int32_t(c) + K::DivS((255 - 2 * int32_t(c)) * int32_t(Div255((255 - sc) * e)));
    const uint32_t n = (E * sc + F * c) / A;
    return (n * (255 - w) + uint32_t(v) * w) / 255;
  };
  const uint32_t r = inv(d->r, s->r), g = inv(d->g, s->g), b = inv(d->b, s->b);
  d->SetValue(b | g << 8 | r << 16 | (A / 255) << 24);
}

inline void PixelSetInvDA(TBpp64* d, const TBpp64* s, unsigned short op) {
  using K = blend_detail::Depth16;
  constexpr uint64_t M = 65535;
  const uint64_t E = uint64_t(op) * s->a;
  const uint64_t dA = d->a;
  const uint64_t A = (M - E / M) * dA + E;
  if (A == 0) return;
  const uint64_t F = ((M * M - E) / M) * dA;
  const uint64_t e = Div65535(E);
  const uint64_t w = dA * (A / M) / M;
  auto inv = [&](uint64_t c, uint64_t sc) {
    const int64_t v = int64_t(c) + K::DivS((int64_t(M) - 2 * int64_t(c)) * int64_t(Div65535((M - sc) * e)));
    const uint64_t n = (E * sc + F * c) / A;
    return (n * (M - w) + uint64_t(v) * w) / M;
  };
  d->r = uint16_t(inv(d->r, s->r));
  d->g = uint16_t(inv(d->g, s->g));
  d->b = uint16_t(inv(d->b, s->b));
  d->a = uint16_t(A / M);
}

}  // namespace kelm
