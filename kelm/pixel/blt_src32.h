// Row kernels whose source is a run of 32-bit pixels (CBlt32), one group per destination depth,
// the nearest-neighbour stretch into 32-bit rows (CBltStr32) and the fills of 32-bit rows
// (CFill32). Callers reach them through the dispatch of blt_dispatch.h; the kernels are public so
// that tests and callers that know their kernel can name it.
//
// The per-pixel formulas every fast loop must agree with are written once below, each with its
// formula in a comment; the row loops in blt_src32_*.cpp run them (or a vector form that a test
// compares with them bit for bit).
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_family.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

// The separable and HSL blend modes in kernel order (types 5..27, DA 29..51).
#define KELM_BLT32_MODES(X)                                                                     \
  X(Add) X(Add2) X(Sub) X(Mul) X(Div) X(Overlay) X(Screen) X(Light) X(Dark) X(Diff) X(Exclusion) \
  X(Dodge) X(Burn) X(DodgeLinear) X(BurnLinear) X(SoftLight) X(HardLight) X(HslHue)              \
  X(HslSaturation) X(HslColor) X(HslLuminosity) X(Hardmix) X(Inv)

namespace blt32 {

// The gamma tables a linear kernel reads, fetched once per call; null pointers mean "not linear".
struct Gamma8 {
  const uint8_t* to = nullptr;
  const uint8_t* from = nullptr;
  static Gamma8 For(bool linear) {
    if (!linear) return {};
    const CBlendTable* t = BlendTable();
    return {t->toLinear8, t->fromLinear8};
  }
};
struct Gamma16 {
  const uint64_t* to = nullptr;
  const uint64_t* from = nullptr;
  static Gamma16 For(bool linear) {
    if (!linear) return {};
    const CBlendTable* t = BlendTable();
    return {t->toLinear16, t->fromLinear16};
  }
};

// The Normal (da false) or NormalDA row of one instruction set, for tests: level 0 the x86-64
// baseline, 1 AVX2, 2 AVX2 with FMA, 3 AVX-512; null where this processor lacks it. Rows are not
// in linear light; NormalDA's take op 1..255.
using TRowForm = void (*)(TBpp32* dst, const TBpp32* src, int count, uint32_t op);
TRowForm NormalRowForm(bool da, int level);

// ---- Into 32-bit pixels ----

// Normal, destination alpha kept:
//   nothing where sA = 0 or dA = 0 (a transparent destination stays as it is);
//   w = div255(sA·op), u = 255 - w, c = div255(d·u + s·w)  (linear: FL[div255(TL[d]·u + TL[s]·w)]).
// An opaque source at full opacity gives w = 255 and so copies the colour exactly; the shortcut
// below only saves the arithmetic.
inline void Normal(TBpp32* d, const TBpp32* s, uint32_t op, Gamma8 g) {
  if (s->a == 0 || d->a == 0) return;
  if (s->a == 255 && op == 255) {
    d->b = s->b;
    d->g = s->g;
    d->r = s->r;
    return;
  }
  const uint32_t w = Div255(s->a * op), u = 255 - w;
  if (g.to == nullptr) {
    d->b = uint8_t(Div255(d->b * u + s->b * w));
    d->g = uint8_t(Div255(d->g * u + s->g * w));
    d->r = uint8_t(Div255(d->r * u + s->r * w));
  } else {
    d->b = g.from[Div255(g.to[d->b] * u + g.to[s->b] * w)];
    d->g = g.from[Div255(g.to[d->g] * u + g.to[s->g] * w)];
    d->r = g.from[Div255(g.to[d->r] * u + g.to[s->r] * w)];
  }
}

// Straight-alpha over, S = sA·op:
//   nothing where sA = 0; d = s where dA = 0 (alpha div255(S) below full opacity) or where the
//   source is opaque at full opacity;
//   dA = 255: the colour of Normal, alpha stays 255;
//   otherwise w = div255(S), t = 255·dA + S - dA·w, u = dA·(255 - w) (= t - S):
//   c = (d·u + s·S) / t truncated (linear: FL[(TL[d]·u + TL[s]·S) / t]), a channel equal to the
//   source's kept as it is; alpha div255(t).
inline void NormalDA(TBpp32* d, const TBpp32* s, uint32_t op, Gamma8 g) {
  const uint32_t sA = s->a, dA = d->a;
  if (sA == 0) return;
  if (dA == 0) {
    *d = *s;
    if (op != 255) d->a = uint8_t(Div255(sA * op));
    return;
  }
  if (sA == 255 && op == 255) {
    *d = *s;
    return;
  }
  const uint32_t S = sA * op, w = Div255(S);
  if (dA == 255) {
    const uint32_t u = 255 - w;
    if (g.to == nullptr) {
      d->b = uint8_t(Div255(d->b * u + s->b * w));
      d->g = uint8_t(Div255(d->g * u + s->g * w));
      d->r = uint8_t(Div255(d->r * u + s->r * w));
    } else {
      d->b = g.from[Div255(g.to[d->b] * u + g.to[s->b] * w)];
      d->g = g.from[Div255(g.to[d->g] * u + g.to[s->g] * w)];
      d->r = g.from[Div255(g.to[d->r] * u + g.to[s->r] * w)];
    }
    return;
  }
  const uint32_t t = 255 * dA + S - dA * w, u = dA * (255 - w);
  auto channel = [&](uint8_t& dc, uint32_t sc) {
    if (dc == sc) return;
    dc = g.to == nullptr ? uint8_t((dc * u + sc * S) / t)
                         : g.from[(g.to[dc] * u + g.to[sc] * S) / t];
  };
  channel(d->b, s->b);
  channel(d->g, s->g);
  channel(d->r, s->r);
  d->a = uint8_t(Div255(t));
}

// ---- Into 64-bit pixels (16-bit channels, 16-bit opacity) ----

// Normal with the source widened by 257 (s16):
//   nothing where s16.A = 0 or dA = 0; colour copied where s16.A and op are both 65535;
//   w = div65535(s16.A·op), u = 65535 - w, c = div65535(s16·w + d·u)
//   (linear: low 16 bits of FL16[div65535(TL16[d]·u + TL16[s16]·w)]).
inline void Normal(TBpp64* d, const TBpp32* s, uint64_t op, Gamma16 g) {
  const TBpp64 s16 = Bpp64(*s);
  if (s16.a == 0 || d->a == 0) return;
  if (s16.a == 65535 && op == 65535) {
    d->b = s16.b;
    d->g = s16.g;
    d->r = s16.r;
    return;
  }
  const uint64_t w = Div65535(s16.a * op), u = 65535 - w;
  auto channel = [&](uint16_t& dc, uint64_t sc) {
    dc = g.to == nullptr ? uint16_t(Div65535(sc * w + dc * u))
                         : uint16_t(g.from[Div65535(g.to[dc] * u + g.to[sc] * w)]);
  };
  channel(d->b, s16.b);
  channel(d->g, s16.g);
  channel(d->r, s16.r);
}

// ---- Into single-channel pixels ----

// Darkness times coverage: div255(sA·(255 - Y)), Y the luma of the colour.
inline uint32_t Ink(const TBpp32& s) { return Div255(uint32_t(s.a) * (255u - ARGB2Y(s))); }

}  // namespace blt32

// The kernels of 32-bit sources, overloaded by destination. Call forms as in blt_dispatch.h.
// The selectors GetFunc64 .. GetFunc1 (the kernel the record's type selects, reading nothing but
// the type) come from TBltFamily.
struct CBlt32 : TBltFamily<TBpp32> {
  using Info32 = CBltInfo<TBpp32>;
  using Info64 = CBltInfo<TBpp64>;
  using Info16 = CBltInfo<TBpp16>;
  using Info8 = CBltInfo<TBpp8>;
  using Info1 = CBltInfo<TBpp1>;
  using PixelFn32 = void (*)(TBpp32*, const TBpp32*, unsigned char);
  using PixelFn64 = void (*)(TBpp64*, const TBpp64*, unsigned short);

  // ---- Into 32-bit rows ----
  static void Copy(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void And(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void Or(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void Key(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void Normal(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void NormalDA(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void SubAlpha(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void SubAlpha_I(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void SubAlpha2(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  static void A_Color(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  // The plain blend modes: F with the record's opacity on every pixel with sA != 0; with linear
  // the colour channels of both pass through the to-linear table first and the destination's
  // back through the from-linear table afterwards.
  template <PixelFn32 F>
  static void Blend(const Info32* info, TBpp32* dst, const TBpp32* src, int count);
  // The DA blend modes: the plain function where dA = 255, the DA function where 0 < dA < 255,
  // the source with alpha div255(sA·op) where dA = 0.
  template <PixelFn32 FDA, PixelFn32 F>
  static void BlendDA(const Info32* info, TBpp32* dst, const TBpp32* src, int count);

  // ---- Into 64-bit rows ----
  static void Copy(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  static void Normal(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  static void NormalDA(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  static void Above(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  // The masking erases: the alpha loses the source alpha (SubAlpha) or its inverse
  // (SubAlpha_I) widened by 257, times the opacity; colour kept.
  static void SubAlpha(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  static void SubAlpha_I(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  // Inverse has no 16-bit-channel kernel: Inv and InvDA leave the row as it is.
  static void Nothing(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  template <PixelFn64 F>
  static void Blend(const Info64* info, TBpp64* dst, const TBpp32* src, int count);
  template <PixelFn64 FDA, PixelFn64 F>
  static void BlendDA(const Info64* info, TBpp64* dst, const TBpp32* src, int count);

  // ---- Into 16- and 8-bit rows (darkness times alpha) ----
  static void Copy(const Info16* info, TBpp16* dst, const TBpp32* src, int count);
  static void Copy(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  static void CopyA(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  static void Normal(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  static void Sub(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  static void Bucket(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  // Bucket's forms, plain first, then those this processor runs (the last is the one Bucket
  // uses): tests hold each to the same mask.
  using BucketFn = void (*)(const Info8* info, TBpp8* dst, const TBpp32* src, int count);
  struct BucketForm {
    const char* name;
    BucketFn fn;
  };
  static std::vector<BucketForm> BucketForms();

  // ---- Into 1-bit rows: the row start and the bit position of the run's first pixel ----
  static void Normal(const Info1* info, TBpp1* dstRow, int dstPos, const TBpp32* src, int count);
  static void Sub(const Info1* info, TBpp1* dstRow, int dstPos, const TBpp32* src, int count);
};

// Nearest-neighbour stretch of a 32-bit row into a 32-bit run: destination pixel i reads source
// pixel (start + i·step) >> 16 (16.16 fixed point, arithmetic shift).
struct CBltStr32 {
  using Info = CBltInfo<TBpp32>;
  static void Copy(const Info* info, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                   int step);
  static void Normal(const Info* info, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                     int step);
  static void NormalDA(const Info* info, TBpp32* dst, const TBpp32* srcRow, int count, int start,
                       int step);
};

// The record's colour painted onto pixels start .. start + count - 1 of a 32-bit row.
struct CFill32 {
  using Info = CBltInfo<TBpp32>;
  using PixelFn32 = CBlt32::PixelFn32;
  static void Copy(const Info* info, TBpp32* row, int start, int count);
  static void Normal(const Info* info, TBpp32* row, int start, int count);
  static void NormalDA(const Info* info, TBpp32* row, int start, int count);
  static void AddDA(const Info* info, TBpp32* row, int start, int count);
  static void SubDA(const Info* info, TBpp32* row, int start, int count);
  static void MulDA(const Info* info, TBpp32* row, int start, int count);
  // F with the record's opacity on every pixel.
  template <PixelFn32 F>
  static void Blend(const Info* info, TBpp32* row, int start, int count);
  // The plain function where dA = 255, the DA function where dA != 0, else the colour with
  // alpha div255(C.A·op).
  template <PixelFn32 FDA, PixelFn32 F>
  static void BlendDA(const Info* info, TBpp32* row, int start, int count);
  // The colour over the real span x0..x1 of a row of width pixels, ends covered fractionally.
  static void FillAA(const Info* info, TBpp32* row, int width, double x0, double x1);
  static TFillFunc<TBpp32> GetFunc(const Info* info) { return GetFillFunc(info); }
};

// ---- Wrapper bodies (templates, stamped out per mode in the kernel tables) ----

template <CBlt32::PixelFn32 F>
void CBlt32::Blend(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const unsigned char op = info->opacity;
  const blt32::Gamma8 g = blt32::Gamma8::For(info->linear);
  for (int i = 0; i < count; ++i) {
    const TBpp32* s = src + i;
    if (s->a == 0) continue;
    TBpp32* d = dst + i;
    if (g.to == nullptr) {
      F(d, s, op);
      continue;
    }
    d->b = g.to[d->b];
    d->g = g.to[d->g];
    d->r = g.to[d->r];
    const TBpp32 sl{g.to[s->b], g.to[s->g], g.to[s->r], s->a};
    F(d, &sl, op);
    d->b = g.from[d->b];
    d->g = g.from[d->g];
    d->r = g.from[d->r];
  }
}

template <CBlt32::PixelFn32 FDA, CBlt32::PixelFn32 F>
void CBlt32::BlendDA(const Info32* info, TBpp32* dst, const TBpp32* src, int count) {
  const unsigned char op = info->opacity;
  const blt32::Gamma8 g = blt32::Gamma8::For(info->linear);
  for (int i = 0; i < count; ++i) {
    const TBpp32* s = src + i;
    if (s->a == 0) continue;
    TBpp32* d = dst + i;
    if (d->a == 0) {
      *d = *s;
      if (op != 255) d->a = uint8_t(Div255(uint32_t(s->a) * op));
      continue;
    }
    // Two direct calls rather than one through a pointer, so that both inline.
    const bool opaque = d->a == 255;
    if (g.to == nullptr) {
      opaque ? F(d, s, op) : FDA(d, s, op);
      continue;
    }
    d->b = g.to[d->b];
    d->g = g.to[d->g];
    d->r = g.to[d->r];
    const TBpp32 sl{g.to[s->b], g.to[s->g], g.to[s->r], s->a};
    opaque ? F(d, &sl, op) : FDA(d, &sl, op);
    d->b = g.from[d->b];
    d->g = g.from[d->g];
    d->r = g.from[d->r];
  }
}

template <CBlt32::PixelFn64 F>
void CBlt32::Blend(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  const unsigned short op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 0) continue;
    const TBpp64 s16 = Bpp64(src[i]);
    F(dst + i, &s16, op);
  }
}

template <CBlt32::PixelFn64 FDA, CBlt32::PixelFn64 F>
void CBlt32::BlendDA(const Info64* info, TBpp64* dst, const TBpp32* src, int count) {
  const unsigned short op = info->opacity;
  for (int i = 0; i < count; ++i) {
    if (src[i].a == 0) continue;
    const TBpp64 s16 = Bpp64(src[i]);
    TBpp64* d = dst + i;
    if (d->a == 65535) {
      F(d, &s16, op);
    } else if (d->a != 0) {
      FDA(d, &s16, op);
    } else {
      *d = s16;
      if (op != 65535) d->a = uint16_t(Div65535(uint64_t(s16.a) * op));
    }
  }
}

template <CFill32::PixelFn32 F>
void CFill32::Blend(const Info* info, TBpp32* row, int start, int count) {
  const TBpp32 c = info->color;
  const unsigned char op = info->opacity;
  for (int i = 0; i < count; ++i) F(row + start + i, &c, op);
}

template <CFill32::PixelFn32 FDA, CFill32::PixelFn32 F>
void CFill32::BlendDA(const Info* info, TBpp32* row, int start, int count) {
  const TBpp32 c = info->color;
  const unsigned char op = info->opacity;
  for (int i = 0; i < count; ++i) {
    TBpp32* d = row + start + i;
    if (d->a == 255) {
      F(d, &c, op);
    } else if (d->a != 0) {
      FDA(d, &c, op);
    } else {
      *d = c;
      if (op != 255) d->a = uint8_t(Div255(uint32_t(c.a) * op));
    }
  }
}

}  // namespace kelm
