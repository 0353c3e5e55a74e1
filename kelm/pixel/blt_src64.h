// Row kernels whose source is a run of 64-bit pixels (four 16-bit channels, straight alpha):
// CBlt64 into 64-, 32-, 16- and 8-bit rows, the fills of 64-bit rows (CFill64) and the paint mix
// of a brush dab. Callers reach them through blt_dispatch.h; the kernels are public so that tests
// and callers that know their kernel can name it.
//
// The per-pixel formulas are written once below, each with its formula in a comment; the row
// loops in blt_src64_*.cpp are stamped out from them per destination depth and per texture
// presence, so the plain case pays nothing for the options.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace blt64 {

// Gamma tables of a linear-light kernel, fetched once per call; null means "not linear".
struct Lin16 {
  const uint64_t* to = nullptr;
  const uint64_t* from = nullptr;
  static Lin16 For(bool linear) {
    if (!linear) return {};
    const CBlendTable* t = BlendTable();
    return {t->toLinear16, t->fromLinear16};
  }
};
struct Lin8 {
  const uint8_t* to = nullptr;
  const uint8_t* from = nullptr;
  static Lin8 For(bool linear) {
    if (!linear) return {};
    const CBlendTable* t = BlendTable();
    return {t->toLinear8, t->fromLinear8};
  }
};

// Density of a colour: black is full ink. dens = 65535 - Y, Y the 16-bit luma.
inline uint32_t Density(const TBpp64& s) { return 65535u - ARGB2Y(s); }

// Density times alpha: dens, or div65535(dens·A) below full alpha.
inline uint32_t Ink(const TBpp64& s) {
  const uint32_t dens = Density(s);
  return s.a == 65535 ? dens : uint32_t(Div65535(uint64_t{dens} * s.a));
}

// ---- Into 64-bit pixels ----

// Normal, destination alpha kept, w the chained source alpha:
//   w = 65535: colour copied;
//   else c = div65535(w·s + (65535 - w)·d)   (linear: FL[div65535(TL[d]·(65535 - w) + w·TL[s])]).
inline void Normal(TBpp64* d, const TBpp64& s, uint64_t w, Lin16 g) {
  if (w == 65535) {
    d->b = s.b;
    d->g = s.g;
    d->r = s.r;
    return;
  }
  const uint64_t u = 65535 - w;
  if (g.to == nullptr) {
    d->b = uint16_t(Div65535(w * s.b + u * d->b));
    d->g = uint16_t(Div65535(w * s.g + u * d->g));
    d->r = uint16_t(Div65535(w * s.r + u * d->r));
  } else {
    d->b = uint16_t(g.from[Div65535(g.to[d->b] * u + w * g.to[s.b])]);
    d->g = uint16_t(g.from[Div65535(g.to[d->g] * u + w * g.to[s.g])]);
    d->r = uint16_t(g.from[Div65535(g.to[d->r] * u + w * g.to[s.r])]);
  }
}

// Straight-alpha over of colour s at effective alpha a onto d with alpha b:
//   b = 0: d = s with alpha a;  a = 65535: d = s with alpha 65535;
//   b = 65535: Normal with w = a, alpha stays;
//   else C = div65535(65535·b + 65535·a - a·b) (nothing when 0), D = div65535(b·(65535 - a)),
//   c = (D·d + a·s) / C truncated (linear: FL[(D·TL[d] + a·TL[s]) / C]) where d != s; alpha C.
inline void Over(TBpp64* d, const TBpp64& s, uint64_t a, Lin16 g) {
  const uint64_t b = d->a;
  if (b == 0 || a == 65535) {
    *d = TBpp64{s.b, s.g, s.r, uint16_t(a)};
    return;
  }
  if (b == 65535) {
    Normal(d, s, a, g);
    return;
  }
  const uint64_t C = Div65535(65535 * b + 65535 * a - a * b);
  if (C == 0) return;
  const uint64_t D = Div65535(b * (65535 - a));
  auto channel = [&](uint16_t& dc, uint16_t sc) {
    if (dc == sc) return;
    dc = g.to == nullptr ? uint16_t((D * dc + a * sc) / C)
                         : uint16_t(g.from[(D * g.to[dc] + a * g.to[sc]) / C]);
  };
  channel(d->b, s.b);
  channel(d->g, s.g);
  channel(d->r, s.r);
  d->a = uint16_t(C);
}

// ---- Into 32-bit pixels (the source narrowed to its high bytes) ----

// Normal, destination alpha kept, a the chained 16-bit alpha:
//   a = 65535: colour = high bytes of s;
//   else w = a >> 8, c = div255((255 - w)·d + w·(s >> 8))  (linear through the 8-bit tables).
inline void Normal(TBpp32* d, const TBpp64& s, uint32_t a, Lin8 g) {
  if (a == 65535) {
    d->b = uint8_t(s.b >> 8);
    d->g = uint8_t(s.g >> 8);
    d->r = uint8_t(s.r >> 8);
    return;
  }
  const uint32_t w = a >> 8, u = 255 - w;
  if (g.to == nullptr) {
    d->b = uint8_t(Div255(u * d->b + w * (s.b >> 8)));
    d->g = uint8_t(Div255(u * d->g + w * (s.g >> 8)));
    d->r = uint8_t(Div255(u * d->r + w * (s.r >> 8)));
  } else {
    d->b = g.from[Div255(g.to[d->b] * u + w * g.to[s.b >> 8])];
    d->g = g.from[Div255(g.to[d->g] * u + w * g.to[s.g >> 8])];
    d->r = g.from[Div255(g.to[d->r] * u + w * g.to[s.r >> 8])];
  }
}

// Straight-alpha over into 8-bit channels, g8 = destination alpha, s = a >> 8, src8 = s >> 8:
//   g8 = 0 or a = 65535: d = (src8, a >> 8);  g8 = 255: Normal, alpha stays;
//   else V = 255·g8 + 255·s - s·g8, Dw = (255 - s)·g8, Sw = 255·s,
//   c = (Dw·d + Sw·src8) / V where d != src8 (linear through the 8-bit tables); alpha div255(V).
inline void Over(TBpp32* d, const TBpp64& src, uint32_t a, Lin8 g) {
  const uint32_t g8 = d->a;
  if (g8 == 0 || a == 65535) {
    *d = TBpp32{uint8_t(src.b >> 8), uint8_t(src.g >> 8), uint8_t(src.r >> 8), uint8_t(a >> 8)};
    return;
  }
  if (g8 == 255) {
    Normal(d, src, a, g);
    return;
  }
  const uint32_t s = a >> 8;
  const uint32_t V = 255 * g8 + 255 * s - s * g8, Dw = (255 - s) * g8, Sw = 255 * s;
  auto channel = [&](uint8_t& dc, uint32_t sc) {
    if (dc == sc) return;
    dc = g.to == nullptr ? uint8_t((Dw * dc + Sw * sc) / V) : g.from[(Dw * g.to[dc] + Sw * g.to[sc]) / V];
  };
  channel(d->b, src.b >> 8u);
  channel(d->g, src.g >> 8u);
  channel(d->r, src.r >> 8u);
  d->a = uint8_t(Div255(V));
}

}  // namespace blt64

// Paint mixing of a brush dab at mix amount m (0..65535), b = dst.A, sa = src.A:
//   b = 0: d = s, then alpha div65535(m·sa) unless m = 65535;
//   else f = div65535(m·sa), E = div65535(65535·b + m·sa - f·b) (nothing when 0),
//   o = div65535((65535 - f)·b); c = (o·d + f·s) / E where d != s;
//   alpha div65535((65535 - m)·b + m·sa): the colour is the over at f, the alpha a plain
//   interpolation of the two alphas.
inline void PixelSetMix_Inline(TBpp64* d, const TBpp64* s, uint64_t m) {
  const uint64_t b = d->a, sa = s->a;
  if (b == 0) {
    *d = *s;
    if (m != 65535) d->a = uint16_t(Div65535(m * sa));
    return;
  }
  const uint64_t f = Div65535(m * sa);
  const uint64_t E = Div65535(65535 * b + m * sa - f * b);
  if (E == 0) return;
  const uint64_t o = Div65535((65535 - f) * b);
  if (d->b != s->b) d->b = uint16_t((o * d->b + f * s->b) / E);
  if (d->g != s->g) d->g = uint16_t((o * d->g + f * s->g) / E);
  if (d->r != s->r) d->r = uint16_t((o * d->r + f * s->r) / E);
  d->a = uint16_t(Div65535((65535 - m) * b + m * sa));
}

// The kernels of 64-bit sources, overloaded by destination record. Call forms as in
// blt_dispatch.h: (record, destination, source, count), both rows at the run's first pixel.
class CBlt64 {
 public:
  using Rec64 = CBltInfo<TBpp64>;
  using Rec32 = CBltInfo<TBpp32>;
  using Rec16 = CBltInfo<TBpp16>;
  using Rec8 = CBltInfo<TBpp8>;
  using Fn64 = TBltFunc<TBpp64, TBpp64>;
  using Fn32 = TBltFunc<TBpp64, TBpp32>;
  using Fn16 = TBltFunc<TBpp64, TBpp16>;
  using Fn8 = TBltFunc<TBpp64, TBpp8>;
  using Pixel64 = void (*)(TBpp64*, const TBpp64*, unsigned short);
  using Pixel32 = void (*)(TBpp32*, const TBpp32*, unsigned char);

  static Fn64 GetFunc64(const Rec64* info) { return GetBltFunc(info, static_cast<const TBpp64*>(nullptr)); }
  static Fn32 GetFunc32(const Rec32* info) { return GetBltFunc(info, static_cast<const TBpp64*>(nullptr)); }
  static Fn16 GetFunc16(const Rec16* info) { return GetBltFunc(info, static_cast<const TBpp64*>(nullptr)); }
  static Fn8 GetFunc8(const Rec8* info) { return GetBltFunc(info, static_cast<const TBpp64*>(nullptr)); }

  // The generic mode wrappers with the per-pixel function passed at run time (one indirect call
  // a pixel). The mode kernels the selectors return are the same loops with the function bound
  // at compile time.
  //   Blend: f(d, s with alpha full, a) on every pixel with sA != 0 (a the chained alpha).
  //   BlendDA: by the destination alpha: 0, d = s with alpha a; full, f; otherwise fDA.
  static void Blend(Pixel64 f, const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void Blend(Pixel32 f, const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* d, const TBpp64* s, int n);

  // ---- Into 64-bit rows ----
  static void Copy(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void Or(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void Normal(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void NormalDA(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void SubAlpha(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void SubAlpha_I(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void SubAlpha2(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
  static void Mix(const Rec64* info, TBpp64* d, const TBpp64* s, int n);

  // ---- Into 32-bit rows ----
  static void Copy(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void Normal(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void NormalDA(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void SubAlpha(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void SubAlpha_I(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void SubAlpha2(const Rec32* info, TBpp32* d, const TBpp64* s, int n);
  static void SubAlpha2_I(const Rec32* info, TBpp32* d, const TBpp64* s, int n);

  // ---- Into 16-bit density rows ----
  static void Copy(const Rec16* info, TBpp16* d, const TBpp64* s, int n);
  static void NormalDA(const Rec16* info, TBpp16* d, const TBpp64* s, int n);

  // ---- Into 8-bit density rows ----
  static void Copy(const Rec8* info, TBpp8* d, const TBpp64* s, int n);
  static void Normal(const Rec8* info, TBpp8* d, const TBpp64* s, int n);
  static void Sub(const Rec8* info, TBpp8* d, const TBpp64* s, int n);
  static void Sub_I(const Rec8* info, TBpp8* d, const TBpp64* s, int n);

  // Scalar reference of NormalDA into 64-bit rows, kept beside the vector path for its tests.
  static void NormalDAScalar(const Rec64* info, TBpp64* d, const TBpp64* s, int n);
};

// Fills of 64-bit rows: pixels x .. x + n - 1 take the record's colour.
class CFill64 {
 public:
  using Rec = CBltInfo<TBpp64>;
  static TFillFunc<TBpp64> GetFunc(const Rec* info) { return GetFillFunc(info); }
  static void Copy(const Rec* info, TBpp64* row, int x, int n);
  static void Normal(const Rec* info, TBpp64* row, int x, int n);
  static void NormalDA(const Rec* info, TBpp64* row, int x, int n);
  // The colour over the real span x0..x1 with fractional coverage at both ends, clipped to the
  // row; paints normally whatever the type says.
  static void SpanAA(const Rec* info, TBpp64* row, int width, double x0, double x1);
};

}  // namespace kelm
