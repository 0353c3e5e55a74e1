// 8-bit coverage onto 64-bit rows: the record's colour painted at 16-bit precision.
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_erase64.h"
#include "kelm/pixel/blt_mode_table.h"
#include "kelm/pixel/blt_src8.h"
#include "kelm/pixel/blt_src8_mix64.h"
#include "kelm/pixel/blt_src8_over.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

using namespace blt8_detail;
using Rec = CBltInfo<TBpp64>;

// Mode kernels. P is the colour with the coverage as alpha (s·257); with `linear` the colour
// channels of D and P are blended in linear light.
template <class F>
inline void PlainRow8To64(F f, const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint16_t op = info->opacity;
  TBpp64 P = info->color;
  // Separate loops keep the table lookups out of the ordinary case.
  if (!info->linear) {
    for (int i = 0; i < n; ++i) {
      if (s[i].v == 0) continue;
      // The factor 257 spreads 0..255 over the whole 16-bit range: 128 becomes 32896 and 255
      // becomes 65535. The colour's own alpha is overwritten, so it has no effect; the opacity
      // goes to f separately.
      P.a = uint16_t(s[i].v * 257);
      f(d + i, &P, op);
    }
    return;
  }
  const uint64_t* to = BlendTable()->toLinear16;
  const uint64_t* from = BlendTable()->fromLinear16;
  // The colour is the same for the whole row, so it is converted once. Alpha is not converted,
  // here or in the loop.
  P.b = uint16_t(to[P.b]);
  P.g = uint16_t(to[P.g]);
  P.r = uint16_t(to[P.r]);
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    P.a = uint16_t(s[i].v * 257);
    TBpp64& D = d[i];
    D.b = uint16_t(to[D.b]);
    D.g = uint16_t(to[D.g]);
    D.r = uint16_t(to[D.r]);
    f(&D, &P, op);
    D.b = uint16_t(from[D.b]);
    D.g = uint16_t(from[D.g]);
    D.r = uint16_t(from[D.r]);
  }
}

// Sorts pixels by destination alpha as the 32-bit DARow does, but the coverage travels in the
// source alpha and the opacity as the argument of the mode function.
template <class FDA, class F>
inline void DARow8To64(FDA fDA, F f, const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint16_t op = info->opacity;
  const bool linear = info->linear;
  const uint64_t* to = BlendTable()->toLinear16;
  const uint64_t* from = BlendTable()->fromLinear16;
  TBpp64 P = info->color;
  TBpp64 PL = P;
  PL.b = uint16_t(to[P.b]);
  PL.g = uint16_t(to[P.g]);
  PL.r = uint16_t(to[P.r]);
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    TBpp64& D = d[i];
    // Both copies need the alpha: P fills empty pixels and PL is the source for linear blending.
    P.a = PL.a = uint16_t(s[i].v * 257);
    // An empty pixel takes the unconverted colour, so it has to leave before the conversion below.
    // Coverage 128 at opacity 32768 stores alpha div65535(32896·32768) = 16448.
    if (D.a == 0) {
      D = P;
      if (op != 65535) D.a = uint16_t(Div65535(uint64_t{P.a} * op));
      continue;
    }
    if (linear) {
      D.b = uint16_t(to[D.b]);
      D.g = uint16_t(to[D.g]);
      D.r = uint16_t(to[D.r]);
    }
    const TBpp64* src = linear ? &PL : &P;
    // Only b, g and r have been converted, so this is still the pixel's original alpha.
    if (D.a == 65535) {
      f(&D, src, op);
    } else {
      fDA(&D, src, op);
    }
    if (linear) {
      D.b = uint16_t(from[D.b]);
      D.g = uint16_t(from[D.g]);
      D.r = uint16_t(from[D.r]);
    }
  }
}

// Carries the mode function in the type, which lets the row templates call it directly rather than
// through a run-time pointer.
template <CBlt8::Pixel64 F>
struct PixelFn8To64 {
  void operator()(TBpp64* d, const TBpp64* s, unsigned short op) const { F(d, s, op); }
};

// The Mix row: without texture or falloff the row form makes the coverages in its lanes;
// otherwise the front end runs over a chunk first.
template <bool kKeepAlpha>
void MixRow(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  const uint32_t op = info->opacity;
  const TMix64RowFn row = Mix64Row();
  if (info->texture == nullptr && info->falloff == nullptr) {
    row(d, reinterpret_cast<const uint8_t*>(s), nullptr, n, C, op, kKeepAlpha);
    return;
  }
  const bool texFirst = info->textureFirst;
  WithCoverage(info, true, [&](auto cov) {
    using Cov = decltype(cov);
    // The lambda is instantiated for each coverage type WithCoverage can pass, so the type with
    // neither step needs a branch too. It makes the same whole-row call as above.
    if constexpr (!Cov::kHasTexture && !Cov::kHasFalloff) {
      row(d, reinterpret_cast<const uint8_t*>(s), nullptr, n, C, op, kKeepAlpha);
    } else {
      constexpr int kChunk = 256;
      // A fixed stack buffer serves rows of any length: n = 600 runs as chunks of 256, 256 and 88.
      uint32_t v[kChunk];
      for (int k = 0; k < n; k += kChunk) {
        const int m = n - k < kChunk ? n - k : kChunk;
        // cov lives across the chunks and advances on zero coverage too, so it stays aligned with
        // k + j.
        for (int j = 0; j < m; ++j, cov.Advance()) {
          // The position given is k + j, counted from the start of the row; j alone would restart
          // it at each chunk. Zero is stored explicitly because the buffer starts uninitialized
          // and is reused.
          v[j] = s[k + j].v == 0 ? 0 : Front16(cov, s[k + j].v, k + j, texFirst, op);
        }
        row(d + k, reinterpret_cast<const uint8_t*>(s + k), v, m, C, op, kKeepAlpha);
      }
    }
  });
}

}  // namespace

// Runs the row of the named modes with a mode function supplied by the caller.
void CBlt8::Blend(Pixel64 f, const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  PlainRow8To64(f, info, d, s, n);
}
void CBlt8::BlendDA(Pixel64 fDA, Pixel64 f, const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  DARow8To64(fDA, f, info, d, s, n);
}

// Generates both kernels of a mode. The DA kernel passes the plain function as well, for opaque
// pixels. The parameter type of PixelFn8To64 selects the 64-bit overload of each mode function.
#define KELM_BLT8_MODE64(Name)                                                     \
  void CBlt8::Name(const Rec* info, TBpp64* d, const TBpp8* s, int n) {            \
    PlainRow8To64(PixelFn8To64<&PixelSet##Name>{}, info, d, s, n);                           \
  }                                                                                \
  void CBlt8::Name##DA(const Rec* info, TBpp64* d, const TBpp8* s, int n) {        \
    DARow8To64(PixelFn8To64<&PixelSet##Name##DA>{}, PixelFn8To64<&PixelSet##Name>{}, info, d, s, n); \
  }
KELM_BLT8_MODE64(Add)
KELM_BLT8_MODE64(Add2)
KELM_BLT8_MODE64(Sub)
KELM_BLT8_MODE64(Mul)
KELM_BLT8_MODE64(Div)
KELM_BLT8_MODE64(Overlay)
KELM_BLT8_MODE64(Screen)
KELM_BLT8_MODE64(Light)
KELM_BLT8_MODE64(Dark)
KELM_BLT8_MODE64(Diff)
KELM_BLT8_MODE64(Exclusion)
KELM_BLT8_MODE64(Dodge)
KELM_BLT8_MODE64(Burn)
KELM_BLT8_MODE64(DodgeLinear)
KELM_BLT8_MODE64(BurnLinear)
KELM_BLT8_MODE64(SoftLight)
KELM_BLT8_MODE64(HardLight)
KELM_BLT8_MODE64(HslHue)
KELM_BLT8_MODE64(HslSaturation)
KELM_BLT8_MODE64(HslColor)
KELM_BLT8_MODE64(HslLuminosity)
KELM_BLT8_MODE64(Hardmix)
KELM_BLT8_MODE64(Inv)
#undef KELM_BLT8_MODE64

// Keeps the destination alpha; C.A is not read. Transparent pixels stay untouched.
//   v = s, texture and falloff in the 8-bit domain; V = v·257; w = div65535(V·O)
//   D.k = div65535(D.k·(65535 - w) + C.k·w)
void CBlt8::Normal(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  const uint64_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  const bool linear = info->linear;
  const uint64_t* to = BlendTable()->toLinear16;
  const uint64_t* from = BlendTable()->fromLinear16;
  WithCoverage(info, true, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      uint32_t v = s[i].v;
      // The texture runs either before or after the falloff, never both. Texture<1> keeps the
      // value on the 8-bit scale, where Texture<257> elsewhere works on the 16-bit one.
      if (texFirst) v = cov.template Texture<1>(v);
      v = cov.Falloff(v, i);
      if (!texFirst) v = cov.template Texture<1>(v);
      const uint64_t V = uint64_t{v} * 257;
      TBpp64& D = d[i];
      // Tested after the front end, since texture or falloff can bring a nonzero coverage down to
      // 0.
      if (V == 0 || D.a == 0) continue;
      if (op == 65535 && V == 65535) {
        D.b = C.b;
        D.g = C.g;
        D.r = C.r;
        continue;
      }
      // The opacity comes in only here, at 16 bits. Coverage 128 at full opacity gives w = 32896,
      // which takes a channel from 0 toward 65535 to 32896.
      const uint64_t w = Div65535(V * op);
      if (linear) {
        // The weights add up to 65535, so the mixed value stays a valid index into from.
        D.b = uint16_t(from[Div65535(to[D.b] * (65535 - w) + to[C.b] * w)]);
        D.g = uint16_t(from[Div65535(to[D.g] * (65535 - w) + to[C.g] * w)]);
        D.r = uint16_t(from[Div65535(to[D.r] * (65535 - w) + to[C.r] * w)]);
      } else {
        D.b = uint16_t(Div65535(D.b * (65535 - w) + C.b * w));
        D.g = uint16_t(Div65535(D.g * (65535 - w) + C.g * w));
        D.r = uint16_t(Div65535(D.r * (65535 - w) + C.r * w));
      }
    }
  });
}

void CBlt8::NormalDA(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  Over64Row(info, d, s, n);
}

// Mix and MixPA differ only in the keep-alpha flag that MixRow hands to the row function.
void CBlt8::Mix(const Rec* info, TBpp64* d, const TBpp8* s, int n) { MixRow<false>(info, d, s, n); }
void CBlt8::MixPA(const Rec* info, TBpp64* d, const TBpp8* s, int n) { MixRow<true>(info, d, s, n); }

// Raise-only: alpha becomes max(D.A, v), the colour moves toward C.
void CBlt8::Above(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  const uint32_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  WithCoverage(info, true, [&](auto cov) {
    for (int i = 0; i < n; ++i, cov.Advance()) {
      if (s[i].v == 0) continue;
      const uint32_t v = Front16(cov, s[i].v, i, texFirst, op);
      TBpp64& D = d[i];
      // Coverage above the present alpha replaces the pixel: alpha 10000 under v = 20000 becomes C
      // with alpha 20000. C's own alpha is overwritten.
      if (v > D.a) {
        D = C;
        D.a = uint16_t(v);
        continue;
      }
      // Here v <= D.a, so max(D.A, v) is the old alpha. It is saved and put back so that the blend
      // can change only the colour.
      const uint16_t dA = D.a;
      PixelSetFastDA_Inline(&D, C, v);
      D.a = dA;
    }
  });
}

// The alpha erases scale the coverage by 256, so that 255 (and only 255) clears at once at
// full opacity; below it the amount is scaled by the opacity, as the 32-bit rows scale it (a
// masking layer at half opacity masks half in both depths).
inline uint32_t EraseCoverage8To64(uint32_t v, uint32_t op) {
  // 254 becomes 65024 and 255 becomes 65535, so the two stay clearly apart before the opacity is
  // applied.
  return blt_erase64::Amount(v == 255 ? 65535 : v * 256, op);
}

void CBlt8::SubAlpha(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    const uint32_t v = s[i].v;
    if (v == 0) continue;
    // Both erases share this step and differ only in how v is made. Texture and falloff are not
    // read.
    blt_erase64::Lower(d + i, EraseCoverage8To64(v, op));
  }
}

void CBlt8::SubAlpha_I(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    // Coverage 255 inverts to 0 and is skipped; coverage 0 erases with the full 255.
    const uint32_t v = 255 - s[i].v;
    if (v == 0) continue;
    blt_erase64::Lower(d + i, EraseCoverage8To64(v, op));
  }
}

// Proportional erase: D.A -= div255(b·D.A), b the coverage times the opacity (0..255).
void CBlt8::SubAlpha2(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint64_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    if (s[i].v == 0) continue;
    // Coverage 200 at opacity 32768 gives b = 100, which takes alpha 51000 down by 5100000 / 255 =
    // 20000 to 31000. At full opacity the coverage is used as it is.
    const uint32_t b = op == 65535 ? s[i].v : uint32_t(Div65535(s[i].v * op));
    // Only the full amount clears the colour as well; smaller ones change alpha alone.
    if (b == 255) {
      d[i] = TBpp64{};
      continue;
    }
    d[i].a = uint16_t(d[i].a - Div255(b * d[i].a));
  }
}

// Caps alpha at the coverage and never raises it. Coverage 128 caps at 32768, and coverage 0 makes
// the pixel transparent but keeps its colour.
void CBlt8::MaxAlpha(const Rec*, TBpp64* d, const TBpp8* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = s[i].v;
    // Without this skip the cap would be 65280 and an opaque pixel at 65535 would lose alpha.
    if (v == 255) continue;
    const uint32_t cap = v * 256;
    if (d[i].a > cap) d[i].a = uint16_t(cap);
  }
}

// Hard-edged kinds: a pixel counts when its coverage is at least half.
void CBlt8::Dot(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  for (int i = 0; i < n; ++i) {
    if (s[i].v >= 128) PixelSet(d + i, &C, info->opacity);
  }
}

void CBlt8::DotDA(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  for (int i = 0; i < n; ++i) {
    // The coverage value is not passed on, so every pixel that counts gets the same opacity.
    if (s[i].v >= 128) PixelSetDA(d + i, &C, info->opacity);
  }
}

void CBlt8::DotErase(const Rec* info, TBpp64* d, const TBpp8* s, int n) {
  const uint32_t op = info->opacity;
  for (int i = 0; i < n; ++i) {
    // Takes the opacity off alpha and stops at 0, leaving the colour channels in place.
    if (s[i].v >= 128) d[i].a = uint16_t(d[i].a > op ? d[i].a - op : 0);
  }
}

// clang-format off
constinit const TBltKernelTable<CBltPair<TBpp8, TBpp64>::Func> CBltPair<TBpp8, TBpp64>::kernels = [] {
  using Fn = CBlt8::Fn64;
  TBltKernelTable<Fn> t;
  // The cast picks the 64-bit overload among kernels of the same name. Kinds not assigned here
  // keep what a default-constructed table holds.
  t.at[BLT_NORMAL] = static_cast<Fn>(&CBlt8::Normal);
  t.at[BLT_NORMAL_DA] = static_cast<Fn>(&CBlt8::NormalDA);
// Each mode fills a plain and a DA entry, matching the pairs KELM_BLT8_MODE64 defines.
#define KELM_ROW(Name, Type) \
  t.at[BLT_##Type] = static_cast<Fn>(&CBlt8::Name); t.at[BLT_##Type##_DA] = static_cast<Fn>(&CBlt8::Name##DA);
  KELM_BLT_BLEND_MODES(KELM_ROW)
#undef KELM_ROW
  t.at[BLT_SUB_ALPHA] = static_cast<Fn>(&CBlt8::SubAlpha);
  t.at[BLT_SUB_ALPHA_I] = static_cast<Fn>(&CBlt8::SubAlpha_I);
  t.at[BLT_SUB_ALPHA2] = static_cast<Fn>(&CBlt8::SubAlpha2);
  t.at[BLT_MIX] = static_cast<Fn>(&CBlt8::Mix);
  t.at[BLT_MIX_PA] = static_cast<Fn>(&CBlt8::MixPA);
  t.at[BLT_ABOVE] = static_cast<Fn>(&CBlt8::Above);
  t.at[BLT_MAX_ALPHA] = static_cast<Fn>(&CBlt8::MaxAlpha);
  t.at[BLT_DOT] = static_cast<Fn>(&CBlt8::Dot);
  t.at[BLT_DOT_DA] = static_cast<Fn>(&CBlt8::DotDA);
  t.at[BLT_DOT_ERASE] = static_cast<Fn>(&CBlt8::DotErase);
  return t;
}();
// clang-format on

}  // namespace kelm
