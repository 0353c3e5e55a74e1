// 8-bit coverage onto 32-bit rows: the record's colour painted at 8-bit precision.
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src8.h"
#include "kelm/pixel/blt_src8_over.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

using namespace blt8_detail;
using Rec = CBltInfo<TBpp32>;

// The colour whose alpha carries the opacity, floor(C.A·O / 255); the coverage then acts as the
// per-pixel opacity of the mode function.
inline TBpp32 ModeColour(const Rec* info) {
  TBpp32 P = info->color;
  // The product is taken in 32 bits and the quotient rounds down: C.A = 200 at O = 128 gives 25600
  // / 255 = 100.
  P.a = uint8_t(uint32_t{P.a} * info->opacity / 255);
  return P;
}

// Only the coverage and ModeColour's opacity shape the result here: texture, falloff and the
// linear flag are not read. A zero coverage never reaches f.
template <class F>
inline void PlainRow(F f, const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 P = ModeColour(info);
  for (int i = 0; i < n; ++i) {
    if (s[i].v != 0) f(d + i, &P, s[i].v);
  }
}

// Picks the blend by destination alpha: 0 takes the colour as it is, 255 goes to f, anything
// between goes to fDA. With linear set, blending happens in converted channels, while the row
// itself keeps its stored encoding.
template <class FDA, class F>
inline void DARow(FDA fDA, F f, const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 P = ModeColour(info);
  const bool linear = info->linear;
  const uint8_t* to = BlendTable()->toLinear8;
  const uint8_t* from = BlendTable()->fromLinear8;
  // P stays unconverted beside PL because an empty pixel stores it directly.
  TBpp32 PL = P;
  PL.b = to[P.b];
  PL.g = to[P.g];
  PL.r = to[P.r];
  const TBpp32* src = linear ? &PL : &P;
  for (int i = 0; i < n; ++i) {
    const uint32_t c = s[i].v;
    if (c == 0) continue;
    TBpp32& D = d[i];
    // Nothing lies underneath to blend with. This must come before the conversion below, as P is
    // already in the row's encoding. With P.a = 100, coverage 128 stores alpha 12800 / 255 = 50.
    if (D.a == 0) {
      D = P;
      if (c != 255) D.a = uint8_t(Div255(uint32_t{P.a} * c));
      continue;
    }
    if (linear) {
      D.b = to[D.b];
      D.g = to[D.g];
      D.r = to[D.r];
    }
    // The conversion above leaves alpha alone, so this still tests the pixel's own alpha.
    if (D.a == 255) {
      f(&D, src, uint8_t(c));
    } else {
      fDA(&D, src, uint8_t(c));
    }
    if (linear) {
      D.b = from[D.b];
      D.g = from[D.g];
      D.r = from[D.r];
    }
  }
}

// Turns a mode function into a type, so each row template is instantiated with its call target
// fixed at compile time.
template <CBlt8::Pixel32 F>
struct PixelFn {
  void operator()(TBpp32* d, const TBpp32* s, unsigned char op) const { F(d, s, op); }
};

// D.k = div255(D.k·(255 - w) + C.k·w), or the same in linear light.
template <bool kLinear>
inline void Lerp32(TBpp32& D, const TBpp32& C, uint32_t w, const uint8_t* to, const uint8_t* from) {
  if constexpr (kLinear) {
    // The weights add up to 255, so the mix stays within 0..255 and is a valid index into from.
    // This needs w <= 255; a larger w would wrap 255 - w.
    D.b = from[Div255(to[D.b] * (255 - w) + to[C.b] * w)];
    D.g = from[Div255(to[D.g] * (255 - w) + to[C.g] * w)];
    D.r = from[Div255(to[D.r] * (255 - w) + to[C.r] * w)];
  } else {
    // D = 100, C = 200, w = 51 gives (20400 + 10200) / 255 = 120.
    D.b = uint8_t(Div255(D.b * (255 - w) + C.b * w));
    D.g = uint8_t(Div255(D.g * (255 - w) + C.g * w));
    D.r = uint8_t(Div255(D.r * (255 - w) + C.r * w));
  }
}

// Keeps the destination alpha, even 0. v from the 8-bit front end:
//   v = 255: D.rgb = C.rgb; otherwise w = div255(v·C.A), D.k = div255(D.k·(255 - w) + C.k·w)
template <bool kLinear>
void NormalRow(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 C = info->color;
  const uint32_t op = info->opacity;
  const uint8_t* to = BlendTable()->toLinear8;
  const uint8_t* from = BlendTable()->fromLinear8;
  WithCoverage(info, false, [&](auto cov) {
    // Advance sits in the loop header so that pixels skipped by continue still move cov along with
    // i.
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front8(cov, s[i].v, op);
      TBpp32& D = d[i];
      if (v == 255) {
        D.b = C.b;
        D.g = C.g;
        D.r = C.r;
        continue;
      }
      Lerp32<kLinear>(D, C, Div255(v * C.a), to, from);
    }
  });
}

}  // namespace

// Same row as the named modes below, for a mode function chosen at run time.
void CBlt8::Blend(Pixel32 f, const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  PlainRow(f, info, d, s, n);
}
void CBlt8::BlendDA(Pixel32 fDA, Pixel32 f, const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  DARow(fDA, f, info, d, s, n);
}

// Defines the plain and the DA kernel of one mode. The DA kernel needs both mode functions, since
// DARow uses the plain one on opaque pixels. The template parameter type of PixelFn selects the
// 32-bit overload.
#define KELM_BLT8_MODE32(Name)                                                        \
  void CBlt8::Name(const Rec* info, TBpp32* d, const TBpp8* s, int n) {               \
    PlainRow(PixelFn<&PixelSet##Name>{}, info, d, s, n);                              \
  }                                                                                   \
  void CBlt8::Name##DA(const Rec* info, TBpp32* d, const TBpp8* s, int n) {           \
    DARow(PixelFn<&PixelSet##Name##DA>{}, PixelFn<&PixelSet##Name>{}, info, d, s, n); \
  }
KELM_BLT8_MODE32(Add)
KELM_BLT8_MODE32(Add2)
KELM_BLT8_MODE32(Sub)
KELM_BLT8_MODE32(Mul)
KELM_BLT8_MODE32(Div)
KELM_BLT8_MODE32(Overlay)
KELM_BLT8_MODE32(Screen)
KELM_BLT8_MODE32(Light)
KELM_BLT8_MODE32(Dark)
KELM_BLT8_MODE32(Diff)
KELM_BLT8_MODE32(Exclusion)
KELM_BLT8_MODE32(Dodge)
KELM_BLT8_MODE32(Burn)
KELM_BLT8_MODE32(DodgeLinear)
KELM_BLT8_MODE32(BurnLinear)
KELM_BLT8_MODE32(SoftLight)
KELM_BLT8_MODE32(HardLight)
KELM_BLT8_MODE32(HslHue)
KELM_BLT8_MODE32(HslSaturation)
KELM_BLT8_MODE32(HslColor)
KELM_BLT8_MODE32(HslLuminosity)
KELM_BLT8_MODE32(Hardmix)
KELM_BLT8_MODE32(Inv)
#undef KELM_BLT8_MODE32

// Every pixel becomes the colour with the coverage as alpha, zero coverage included.
void CBlt8::Copy(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  // The colour's own alpha is masked off and the opacity is not read. Colour 0x80123456 with
  // coverage 0x40 stores 0x40123456.
  const uint32_t rgb = info->color.Value() & 0xFFFFFFu;
  for (int i = 0; i < n; ++i) d[i].SetValue(rgb | uint32_t{s[i].v} << 24);
}

// The encoding is chosen once per row, which keeps the test out of the pixel loop.
void CBlt8::Normal(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  if (info->linear) {
    NormalRow<true>(info, d, s, n);
  } else {
    NormalRow<false>(info, d, s, n);
  }
}

void CBlt8::NormalDA(const Rec* info, TBpp32* d, const TBpp8* s, int n) { Over32Row(info, d, s, n); }

// Paints through the inverse coverage; full inverse coverage writes C with its alpha.
void CBlt8::Normal_I(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 C = info->color;
  const uint32_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 255) continue;
      const uint32_t v = Front8(cov, 255u - s[i].v, op);
      if (v == 255) {
        d[i] = C;
        continue;
      }
      // The info's linear flag is not read here; the false instance never touches the tables, so
      // null will do. The destination alpha stays.
      Lerp32<false>(d[i], C, Div255(v * C.a), nullptr, nullptr);
    }
  });
}

// Erase by coverage; what reaches alpha 0 is cleared whole, colour included.
void CBlt8::SubAlpha(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  WithCoverage(info, false, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front8(cov, s[i].v, op);
      // Amount 40 takes alpha 100 to 60. Amount 100 or more clears the pixel, so the subtraction
      // below cannot wrap.
      if (v == 255 || v >= d[i].a) {
        d[i] = TBpp32{};
      } else {
        d[i].a = uint8_t(d[i].a - v);
      }
    }
  });
}

// Erases where coverage is low, without a texture step. Coverage 155 at O = 128 gives b =
// div255(100·128) = 50, so alpha 200 becomes 150.
void CBlt8::SubAlpha_I(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 255) continue;
    uint32_t b = 255u - s[i].v;
    if (op != 255) b = Div255(b * op);
    if (b == 255 || b >= d[i].a) {
      d[i] = TBpp32{};
    } else {
      d[i].a = uint8_t(d[i].a - b);
    }
  }
}

// Proportional erase: D.A -= div255(b·D.A).
void CBlt8::SubAlpha2(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    uint32_t b = s[i].v;
    if (op != 255) b = Div255(b * op);
    if (b == 255) {
      d[i] = TBpp32{};
    } else {
      // b = 128 on alpha 200 removes 25600 / 255 = 100. The amount rounds down, so b = 254 leaves
      // alpha 1 at 1; only b = 255 clears colour and alpha together.
      d[i].a = uint8_t(d[i].a - Div255(b * d[i].a));
    }
  }
}

// Moves every channel toward the middle: m = div255(127·div255(s·O)); c >= 128 ? c - m : c + m.
void CBlt8::ArgbMove(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  // m is at most 127, so results stay within 1..254 and neither branch wraps.
  auto move = [](uint8_t& c, uint32_t m) { c = uint8_t(c >= 128 ? c - m : c + m); };
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    // Coverage 128 at O = 255 gives m = 16256 / 255 = 63, taking a channel of 200 to 137 and one
    // of 20 to 83.
    const uint32_t m = Div255(127 * Div255(s[i].v * op));
    move(d[i].a, m);
    move(d[i].r, m);
    move(d[i].g, m);
    move(d[i].b, m);
  }
}

void CBlt8::Dot(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 C = info->color;
  for (int i = 0; i < n; ++i) {
    // Coverage is only a gate: 127 leaves the pixel alone, 128 and 255 paint it alike at the
    // record's opacity.
    if (s[i].v >= 128) PixelSet(d + i, &C, info->opacity);
  }
}

void CBlt8::DotDA(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 C = info->color;
  for (int i = 0; i < n; ++i) {
    if (s[i].v >= 128) PixelSetDA(d + i, &C, info->opacity);
  }
}

void CBlt8::DotErase(const Rec* info, TBpp32* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    // Subtracts the opacity itself, stopping at 0. The colour stays even at alpha 0, unlike
    // SubAlpha.
    if (s[i].v >= 128) d[i].a = uint8_t(d[i].a > op ? d[i].a - op : 0);
  }
}

// clang-format off
constinit const TBltKernelTable<CBltPair<TBpp8, TBpp32>::Func> CBltPair<TBpp8, TBpp32>::kernels = [] {
  using Fn = CBlt8::Fn32;
  TBltKernelTable<Fn> t;
  // The kernels share names across destination depths; the cast to Fn picks the 32-bit overload.
  t.at[BLT_COPY] = static_cast<Fn>(&CBlt8::Copy);
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt8::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt8::NormalDA);
// Fills two entries per mode, so every name in the mode list needs both kernels that
// KELM_BLT8_MODE32 defines.
#define KELM_ROW(Name, Type) \
  t.at[BLT_##Type] = static_cast<Fn>(&CBlt8::Name); t.at[BLT_##Type##_DA] = static_cast<Fn>(&CBlt8::Name##DA);
  KELM_BLT_BLEND_MODES(KELM_ROW)
#undef KELM_ROW
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt8::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt8::SubAlpha_I);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt8::SubAlpha2);
  t.at[BLT_NORMAL_I] = static_cast<Fn>(&CBlt8::Normal_I);
  t.at[BLT_ARGB_MOVE] = static_cast<Fn>(&CBlt8::ArgbMove);
  t.at[BLT_DOT] = static_cast<Fn>(&CBlt8::Dot);
  t.at[BLT_DOT_DA] = static_cast<Fn>(&CBlt8::DotDA);
  t.at[BLT_DOT_ERASE] = static_cast<Fn>(&CBlt8::DotErase);
  return t;
}();
// clang-format on

}  // namespace kelm
