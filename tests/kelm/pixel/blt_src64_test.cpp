#include "kelm/pixel/blt_src64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_src64_over.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

TBpp64 BltSrc64Px(uint16_t b, uint16_t g, uint16_t r, uint16_t a) { return TBpp64{b, g, r, a}; }

// A pixel of random colour whose alpha is often 0 or full, the two shortcuts of every kernel.
TBpp64 RandomPx(std::mt19937& rng) {
  TBpp64 p = TBpp64::FromValue((uint64_t(rng()) << 32) | rng());
  switch (rng() % 4) {
    case 0: p.a = 0; break;
    case 1: p.a = 65535; break;
    default: break;
  }
  return p;
}

std::vector<TBpp64> RandomRow(std::mt19937& rng, int n) {
  std::vector<TBpp64> v(n);
  for (TBpp64& p : v) p = RandomPx(rng);
  return v;
}

template <class T>
CBltInfo<T> BltSrc64Rec(TBltType type, int op = -1) {
  CBltInfo<T> info;
  info.type = type;
  if (op >= 0) info.opacity = static_cast<typename CBltInfo<T>::TChannel>(op);
  return info;
}

// Runs the kernel the record selects on one pixel.
template <class T>
T BltSrc64RunOne(const CBltInfo<T>& info, T d, const TBpp64& s) {
  Blt(&info, &s, 0, &d, 0, 1);
  return d;
}

// ---- Worked values ----------------------------------------------------------------------------

TEST(Blt64Worked, NarrowingKeepsHighBytes) {
  const TBpp32 d = BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_COPY), TBpp32{},
                                  BltSrc64Px(0x12FF, 0x00FF, 0xFF00, 0x8000));
  EXPECT_EQ(d, (TBpp32{0x12, 0x00, 0xFF, 0x80}));
}

TEST(Blt64Worked, NormalAndTransparentDestinations) {
  const TBpp64 s = BltSrc64Px(60000, 30000, 0, 65535);
  // 64-bit rows leave a transparent pixel alone; 32-bit rows blend its colour, alpha stays 0.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_NORMAL, 32768), BltSrc64Px(1, 2, 3, 0), s),
            BltSrc64Px(1, 2, 3, 0));
  const TBpp32 d = BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_NORMAL, 128), TBpp32{0, 0, 0, 0}, s);
  // w = div255(65535·128) >> 8 = 128: div255(128·234) = 117
  EXPECT_EQ(d, (TBpp32{117, 58, 0, 0}));
  // Opaque source at full opacity copies the colour exactly.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_NORMAL), BltSrc64Px(9, 9, 9, 100), s),
            BltSrc64Px(60000, 30000, 0, 100));
}

TEST(Blt64Worked, StraightAlphaOver) {
  const TBpp64 s = BltSrc64Px(65535, 0, 1000, 32768);
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_NORMAL_DA), BltSrc64Px(5, 5, 5, 0), s), s);
  // b = a = 32768: C = 49151, D = 16383; c = (16383·d + 32768·s) / 49151
  const TBpp64 d =
      BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_NORMAL_DA), BltSrc64Px(0, 65535, 1000, 32768), s);
  EXPECT_EQ(d.a, 49151);
  EXPECT_EQ(d.b, (16383ull * 0 + 32768ull * 65535) / 49151);
  EXPECT_EQ(d.g, (16383ull * 65535 + 32768ull * 0) / 49151);
  EXPECT_EQ(d.r, 1000);  // equal channel kept
  // 32-bit rows: g = 128, s = 128: V = 48896, alpha div255(48896) = 191.
  const TBpp32 d32 = BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_NORMAL_DA), TBpp32{0, 255, 0, 128},
                                    BltSrc64Px(65535, 0, 0, 0x80FF));
  EXPECT_EQ(d32.a, 191);
  EXPECT_EQ(d32.b, (127u * 128 * 0 + 255u * 128 * 255) / 48896);
  EXPECT_EQ(d32.g, (127u * 128 * 255 + 0) / 48896);
}

TEST(Blt64Worked, DensityKernels) {
  // Grey v has luma v, so ink (65535 - v) >> 8.
  const TBpp64 ink200 = BltSrc64Px(65535 - 51200, 65535 - 51200, 65535 - 51200, 65535);
  const TBpp64 ink100 = BltSrc64Px(65535 - 25600, 65535 - 25600, 65535 - 25600, 65535);
  const auto sub = BltSrc64Rec<TBpp8>(BLT_SUB);
  EXPECT_EQ(BltSrc64RunOne(sub, TBpp8{150}, ink200).v, 0);
  EXPECT_EQ(BltSrc64RunOne(sub, TBpp8{150}, ink100).v, 50);
  const auto subI = BltSrc64Rec<TBpp8>(BLT_SUB_I);
  EXPECT_EQ(BltSrc64RunOne(subI, TBpp8{200}, BltSrc64Px(65535, 65535, 65535, 65535)).v,
            0);                                                                    // white
  EXPECT_EQ(BltSrc64RunOne(subI, TBpp8{200}, BltSrc64Px(0, 0, 0, 0)).v, 0);        // transparent
  EXPECT_EQ(BltSrc64RunOne(subI, TBpp8{200}, BltSrc64Px(0, 0, 0, 65535)).v, 200);  // full ink
  // Copy: ink times alpha.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp16>(BLT_COPY), TBpp16{7}, BltSrc64Px(0, 0, 0, 32768)).v,
            Div65535(65535ull * 32768));
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp8>(BLT_COPY), TBpp8{7}, BltSrc64Px(0, 0, 0, 65535)).v,
            255);
  // NormalDA into 16 bits: black at half opacity onto 0.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp16>(BLT_NORMAL_DA, 32768), TBpp16{0},
                           BltSrc64Px(0, 0, 0, 65535))
                .v,
            Div65535(65535ull * 32768));
  // ... and a transparent source leaves the value.
  EXPECT_EQ(
      BltSrc64RunOne(BltSrc64Rec<TBpp16>(BLT_NORMAL_DA), TBpp16{1234}, BltSrc64Px(0, 0, 0, 0)).v,
      1234);
  // Normal into 8 bits: w = 128, div255(255·128 + 0) = 128.
  EXPECT_EQ(
      BltSrc64RunOne(BltSrc64Rec<TBpp8>(BLT_NORMAL, 128), TBpp8{0}, BltSrc64Px(0, 0, 0, 65535)).v,
      128);
}

TEST(Blt64Worked, EraseKernels) {
  // Inverse erases skip a source whose alpha's high byte is 255.
  for (TBltType t : {BLT_SUB_ALPHA_I, BLT_SUB_ALPHA2_I}) {
    EXPECT_EQ(
        BltSrc64RunOne(BltSrc64Rec<TBpp32>(t), TBpp32{1, 2, 3, 200}, BltSrc64Px(0, 0, 0, 0xFF00)),
        (TBpp32{1, 2, 3, 200}));
    EXPECT_EQ(
        BltSrc64RunOne(BltSrc64Rec<TBpp32>(t), TBpp32{1, 2, 3, 200}, BltSrc64Px(0, 0, 0, 0)).a, 0);
  }
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_SUB_ALPHA, 128), TBpp32{1, 2, 3, 200},
                           BltSrc64Px(0, 0, 0, 65535))
                .a,
            72);
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_SUB_ALPHA2), TBpp32{1, 2, 3, 200},
                           BltSrc64Px(0, 0, 0, 0x8000))
                .a,
            200 - Div255(128 * 200));
  // 64-bit SubAlpha erases by the source alpha as 32-bit rows do; colour stays.
  const auto sa = BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA);
  EXPECT_EQ(BltSrc64RunOne(sa, BltSrc64Px(1, 2, 3, 1000), BltSrc64Px(0, 0, 0, 4000)),
            BltSrc64Px(1, 2, 3, 0));
  EXPECT_EQ(BltSrc64RunOne(sa, BltSrc64Px(1, 2, 3, 50000), BltSrc64Px(0, 0, 0, 4000)),
            BltSrc64Px(1, 2, 3, 46000));
  EXPECT_EQ(BltSrc64RunOne(sa, BltSrc64Px(1, 2, 3, 50000), BltSrc64Px(0, 0, 0, 0)),
            BltSrc64Px(1, 2, 3, 50000));
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA, 32768), BltSrc64Px(1, 2, 3, 50000),
                           BltSrc64Px(0, 0, 0, 65535)),
            BltSrc64Px(1, 2, 3, 50000 - 32768));
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA2), BltSrc64Px(1, 2, 3, 40000),
                           BltSrc64Px(0, 0, 0, 32768))
                .a,
            40000 - Div65535(32768ull * 40000));
}

// Inverse on 16-bit channels is the 8-bit inverse scaled to 16 bits: black at full strength
// turns d into 65535 - d, white leaves it; InvDA onto a transparent pixel takes the source.
TEST(Blt64Worked, InverseOnSixteenBitChannels) {
  const TBpp64 black = BltSrc64Px(0, 0, 0, 65535), white = BltSrc64Px(65535, 65535, 65535, 65535);
  const TBpp64 d = BltSrc64Px(0, 1000, 65535, 65535);
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_INV), d, black),
            BltSrc64Px(65535, 64535, 0, 65535));
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_INV), d, white), d);
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_INV_DA), d, black),
            BltSrc64Px(65535, 64535, 0, 65535));
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_INV_DA), BltSrc64Px(5, 5, 5, 0), black), black);
  // Into 32-bit rows the 8-bit inverse of the narrowed source.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp32>(BLT_INV), TBpp32{0, 200, 255, 255}, black),
            (TBpp32{255, 55, 0, 255}));
}

TEST(Blt64Worked, PaintMix) {
  const auto mix = BltSrc64Rec<TBpp64>(BLT_MIX, 32768);
  // A transparent source keeps the colour and halves the alpha.
  EXPECT_EQ(BltSrc64RunOne(mix, BltSrc64Px(10, 20, 30, 65535), BltSrc64Px(999, 999, 999, 0)),
            BltSrc64Px(10, 20, 30, 32767));
  // Onto a transparent pixel at full mix: the source, alpha included.
  EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_MIX), BltSrc64Px(10, 20, 30, 0),
                           BltSrc64Px(1, 2, 3, 4)),
            BltSrc64Px(1, 2, 3, 4));
  EXPECT_EQ(BltSrc64RunOne(mix, BltSrc64Px(10, 20, 30, 0), BltSrc64Px(1, 2, 3, 40000)),
            BltSrc64Px(1, 2, 3, Div65535(32768ull * 40000)));
}

TEST(Blt64Worked, SelectionOfNamedKinds) {
  // HardmixDA uses the hard-mix pair; 53 is the stencil erase (the alpha loses 65535 - sA,
  // colour kept); 55 copies into 64-bit rows.
  std::mt19937 rng(5);
  for (int k = 0; k < 200; ++k) {
    const TBpp64 s = RandomPx(rng), d0 = RandomPx(rng);
    TBpp64 want = d0;
    auto info = BltSrc64Rec<TBpp64>(BLT_HARDMIX_DA);
    CBlt64::BlendDA(&PixelSetHardmixDA, &PixelSetHardmix, &info, &want, &s, 1);
    EXPECT_EQ(BltSrc64RunOne(info, d0, s), want);
    TBpp64 stencil = d0;
    stencil.a = uint16_t(65535 - s.a >= d0.a ? 0 : d0.a - (65535 - s.a));
    EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA_I), d0, s), stencil);
    EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA2_I), d0, s), s);
    EXPECT_EQ(BltSrc64RunOne(BltSrc64Rec<TBpp64>(BLT_OR), d0, s),
              TBpp64::FromValue(d0.Value() | s.Value()));
  }
}

// ---- The mode kernels are the wrappers with the right functions --------------------------------

struct BltSrc64ModeRow {
  TBltType type;
  CBlt64::Pixel64 f64, fDA64;
  CBlt64::Pixel32 f32, fDA32;
};

#define KELM_MODE_ROW(Name, Type) \
  {BLT_##Type, &PixelSet##Name, &PixelSet##Name##DA, &PixelSet##Name, &PixelSet##Name##DA},
const BltSrc64ModeRow kBltSrc64Modes[] = {
    KELM_MODE_ROW(Add, ADD) KELM_MODE_ROW(Add2, ADD2) KELM_MODE_ROW(Sub, SUB)
        KELM_MODE_ROW(Mul, MUL) KELM_MODE_ROW(Div, DIV) KELM_MODE_ROW(Overlay, OVERLAY)
            KELM_MODE_ROW(Screen, SCREEN) KELM_MODE_ROW(Light, LIGHT) KELM_MODE_ROW(Dark, DARK)
                KELM_MODE_ROW(Diff, DIFF) KELM_MODE_ROW(Exclusion, EXCLUSION) KELM_MODE_ROW(
                    Dodge, DODGE) KELM_MODE_ROW(Burn, BURN) KELM_MODE_ROW(DodgeLinear, DODGE_LINEAR)
                    KELM_MODE_ROW(BurnLinear, BURN_LINEAR) KELM_MODE_ROW(SoftLight, SOFT_LIGHT)
                        KELM_MODE_ROW(HardLight, HARD_LIGHT) KELM_MODE_ROW(HslHue, HSL_HUE)
                            KELM_MODE_ROW(HslSaturation, HSL_SATURATION) KELM_MODE_ROW(
                                HslColor, HSL_COLOR) KELM_MODE_ROW(HslLuminosity, HSL_LUMINOSITY)
                                KELM_MODE_ROW(Hardmix, HARDMIX) KELM_MODE_ROW(Inv, INV)};
#undef KELM_MODE_ROW

TEST(Blt64Modes, EveryModeKernelIsItsWrapper) {
  std::mt19937 rng(11);
  constexpr int n = 64;
  for (const BltSrc64ModeRow& m : kBltSrc64Modes) {
    for (bool linear : {false, true}) {
      SCOPED_TRACE(testing::Message() << BltKernelName(m.type) << (linear ? " linear" : ""));
      const auto s = RandomRow(rng, n), d0 = RandomRow(rng, n);
      std::vector<TBpp32> d32(n);
      for (int i = 0; i < n; ++i) d32[i] = Bpp32(d0[i]);

      auto info64 = BltSrc64Rec<TBpp64>(m.type, int(rng() % 65536));
      info64.linear = linear;
      auto got = d0, want = d0;
      Blt(&info64, s.data(), 0, got.data(), 0, n);
      CBlt64::Blend(m.f64, &info64, want.data(), s.data(), n);
      EXPECT_EQ(got, want);
      info64.type = TBltType(m.type + 24);
      got = want = d0;
      Blt(&info64, s.data(), 0, got.data(), 0, n);
      CBlt64::BlendDA(m.fDA64, m.f64, &info64, want.data(), s.data(), n);
      EXPECT_EQ(got, want);

      auto info32 = BltSrc64Rec<TBpp32>(m.type, int(rng() % 256));
      info32.linear = linear;
      auto got32 = d32, want32 = d32;
      Blt(&info32, s.data(), 0, got32.data(), 0, n);
      CBlt64::Blend(m.f32, &info32, want32.data(), s.data(), n);
      EXPECT_EQ(got32, want32);
      info32.type = TBltType(m.type + 24);
      got32 = want32 = d32;
      Blt(&info32, s.data(), 0, got32.data(), 0, n);
      CBlt64::BlendDA(m.fDA32, m.f32, &info32, want32.data(), s.data(), n);
      EXPECT_EQ(got32, want32);
    }
  }
}

// The wrappers' own rules: a transparent source pixel is skipped, the DA form writes the source
// with the chained alpha onto a transparent pixel, and the linear round trip runs around f.
TEST(Blt64Modes, WrapperRules) {
  auto info = BltSrc64Rec<TBpp64>(BLT_MUL_DA, 32768);
  TBpp64 d = BltSrc64Px(1, 2, 3, 0);
  const TBpp64 s = BltSrc64Px(100, 200, 300, 65535);
  CBlt64::BlendDA(&PixelSetMulDA, &PixelSetMul, &info, &d, &s, 1);
  EXPECT_EQ(d, BltSrc64Px(100, 200, 300, 32768));
  d = BltSrc64Px(1, 2, 3, 0);
  const TBpp64 clear = BltSrc64Px(100, 200, 300, 0);
  CBlt64::BlendDA(&PixelSetMulDA, &PixelSetMul, &info, &d, &clear, 1);
  EXPECT_EQ(d, BltSrc64Px(1, 2, 3, 0));

  // Darken with linear light: the result is the linear-space min, mapped back.
  auto lin = BltSrc64Rec<TBpp64>(BLT_DARK);
  lin.linear = true;
  const CBlendTable* t = BlendTable();
  TBpp64 dl = BltSrc64Px(40000, 10000, 32768, 65535);
  const TBpp64 sl = BltSrc64Px(20000, 30000, 32768, 65535);
  Blt(&lin, &sl, 0, &dl, 0, 1);
  EXPECT_EQ(dl.b, t->fromLinear16[t->toLinear16[20000]]);
  EXPECT_EQ(dl.g, t->fromLinear16[t->toLinear16[10000]]);
  EXPECT_EQ(dl.r, t->fromLinear16[t->toLinear16[32768]]);
}

// ---- 16-bit modes against the W3C separable formulas in double precision -----------------------

double W3C(TBltType type, double d, double s) {
  switch (type) {
    case BLT_MUL: return d * s;
    case BLT_SCREEN: return d + s - d * s;
    case BLT_DARK: return std::min(d, s);
    case BLT_LIGHT: return std::max(d, s);
    case BLT_DIFF: return std::fabs(d - s);
    case BLT_EXCLUSION: return d + s - 2 * d * s;
    case BLT_HARD_LIGHT: return s <= 0.5 ? d * 2 * s : 1 - (1 - d) * (1 - (2 * s - 1));
    // Overlay is hard light with the layers swapped; the upper half uses 2M + 1 = 131071.
    case BLT_OVERLAY:
      return d * 65535 < 32768 ? 2 * d * s : 1 - (1 - s) * (131071 - 2 * d * 65535) / 65535;
    default: return -1;
  }
}

TEST(Blt64Modes, SeparableModesMatchW3CWithin2) {
  std::mt19937 rng(3);
  for (TBltType type : {BLT_MUL, BLT_SCREEN, BLT_DARK, BLT_LIGHT, BLT_DIFF, BLT_EXCLUSION,
                        BLT_HARD_LIGHT, BLT_OVERLAY}) {
    SCOPED_TRACE(BltKernelName(type));
    auto info = BltSrc64Rec<TBpp64>(type);
    int worst = 0;
    for (int k = 0; k < 4000; ++k) {
      TBpp64 s = RandomPx(rng), d = RandomPx(rng);
      if (k < 100) s.a = 65535;
      if (s.a == 0) continue;
      const double e = s.a / 65535.0;
      const TBpp64 d0 = d;
      Blt(&info, &s, 0, &d, 0, 1);
      const uint16_t dc[3] = {d0.b, d0.g, d0.r}, sc[3] = {s.b, s.g, s.r}, got[3] = {d.b, d.g, d.r};
      for (int c = 0; c < 3; ++c) {
        const double D = dc[c] / 65535.0, S = sc[c] / 65535.0;
        const double want = (D + (W3C(type, D, S) - D) * e) * 65535;
        const int err = int(std::ceil(std::fabs(got[c] - want)));
        worst = std::max(worst, err);
        ASSERT_LE(err, 2) << "d " << dc[c] << " s " << sc[c] << " a " << s.a;
      }
      EXPECT_EQ(d.a, d0.a);
    }
    RecordProperty(BltKernelName(type), worst);
  }
}

// Soft light, dodge and burn are not the W3C formulas: soft light takes the square root over the
// whole upper half, dodge and burn divide by 65536 - s and s + 1. Pairs where that shows:
TEST(Blt64Modes, SoftLightDodgeBurnDifferFromW3C) {
  struct Pin {
    TBltType type;
    uint16_t d, s, want;
    double w3c;
  };
  const Pin pins[] = {
      {BLT_SOFT_LIGHT, 8192, 65535, 23170, 22527.9},
      {BLT_SOFT_LIGHT, 4096, 60000, 14308, 11968.0},
      {BLT_SOFT_LIGHT, 16384, 49152, 24576, 24576.2},  // agrees where D > 1/4
      {BLT_DODGE, 1, 65534, 32768, 65535},
      {BLT_DODGE, 20000, 30000, 36884, 36884.8},
      {BLT_BURN, 65534, 1, 32767, 0},
      {BLT_BURN, 50000, 30000, 31600, 31598.8},
  };
  for (const Pin& p : pins) {
    TBpp64 d = BltSrc64Px(p.d, p.d, p.d, 65535);
    const TBpp64 s = BltSrc64Px(p.s, p.s, p.s, 65535);
    auto info = BltSrc64Rec<TBpp64>(p.type);
    Blt(&info, &s, 0, &d, 0, 1);
    EXPECT_EQ(d.r, p.want) << BltKernelName(p.type) << " d " << p.d << " s " << p.s
                           << " (W3C " << p.w3c << ")";
  }
}

// ---- Cross-depth: 8-bit values widened by 257 agree with the 8-bit formulas -------------------

TEST(Blt64CrossDepth, WidenedEightBitAgreesWithin1) {
  struct Row {
    TBltType type;
    CBlt64::Pixel32 f32;
  };
  const Row rows[] = {
      {BLT_NORMAL, &PixelSet},        {BLT_NORMAL_DA, &PixelSetDA},   {BLT_ADD, &PixelSetAdd},
      {BLT_SUB, &PixelSetSub},        {BLT_MUL, &PixelSetMul},        {BLT_SCREEN, &PixelSetScreen},
      {BLT_LIGHT, &PixelSetLight},    {BLT_DARK, &PixelSetDark},      {BLT_DIFF, &PixelSetDiff},
      {BLT_EXCLUSION, &PixelSetExclusion}, {BLT_OVERLAY, &PixelSetOverlay},
      {BLT_DODGE_LINEAR, &PixelSetDodgeLinear}, {BLT_BURN_LINEAR, &PixelSetBurnLinear},
      {BLT_HARDMIX, &PixelSetHardmix}, {BLT_ADD2, &PixelSetAdd2},
      {BLT_MUL_DA, &PixelSetMulDA},   {BLT_SCREEN_DA, &PixelSetScreenDA},
      {BLT_DARK_DA, &PixelSetDarkDA}, {BLT_DIFF_DA, &PixelSetDiffDA},
  };
  std::mt19937 rng(17);
  for (const Row& row : rows) {
    SCOPED_TRACE(BltKernelName(row.type));
    for (int k = 0; k < 3000; ++k) {
      TBpp32 d8 = TBpp32::FromValue(rng()), s8 = TBpp32::FromValue(rng());
      if (k % 3 == 0) s8.a = 255;
      if (row.type < BLT_NORMAL_DA || k % 2 == 0) d8.a = 255;  // plain modes keep alpha
      if (s8.a == 0) continue;
      const unsigned char op = k % 5 == 0 ? 255 : uint8_t(rng());
      TBpp64 d16 = Bpp64(d8);
      const TBpp64 s16 = Bpp64(s8);
      auto info = BltSrc64Rec<TBpp64>(row.type, op * 257);
      Blt(&info, &s16, 0, &d16, 0, 1);
      TBpp32 want = d8;
      row.f32(&want, &s8, op);
      const TBpp32 got = Bpp32(d16);
      const int gc[4] = {got.b, got.g, got.r, got.a}, wc[4] = {want.b, want.g, want.r, want.a};
      // At full strength each side truncates once. Below it the 8-bit side truncates its weight
      // div255(op·sA) and the mode result before the mix as well, one more step at most.
      // The DA blends of 8-bit channels round their weight of the blend against the over colour
      // ((A + 510) >> 8, then times dA / 255) once more.
      int limit = (op == 255 && s8.a == 255) ? 1 : 2;
      if (row.type > BLT_NORMAL_DA && d8.a != 255) ++limit;
      for (int c = 0; c < 4; ++c) {
        ASSERT_LE(std::abs(gc[c] - wc[c]), limit)
            << "channel " << c << " d " << std::hex << d8.Value() << " s " << s8.Value() << std::dec
            << " op " << int(op);
      }
    }
  }
}

// ---- NormalDA into 64-bit rows against a plain reference of the straight-alpha over ----------

// The over of the record, written out step by step as documented (no shared code with the
// kernels).
void OverReference(const CBltInfo<TBpp64>& info, TBpp64* d, const TBpp64& s) {
  if (s.a == 0) return;
  uint64_t a = s.a;
  if (info.opacity != 65535) a = Div65535(a * info.opacity);
  const uint64_t* to = BlendTable()->toLinear16;
  const uint64_t* from = BlendTable()->fromLinear16;
  const uint64_t b = d->a;
  uint16_t* dc[3] = {&d->b, &d->g, &d->r};
  const uint16_t sc[3] = {s.b, s.g, s.r};
  if (b == 0 || a == 65535) {
    *d = TBpp64{s.b, s.g, s.r, uint16_t(a)};
  } else if (b == 65535) {
    for (int c = 0; c < 3; ++c) {
      *dc[c] = info.linear ? uint16_t(from[Div65535(to[*dc[c]] * (65535 - a) + a * to[sc[c]])])
                           : uint16_t(Div65535(a * sc[c] + (65535 - a) * *dc[c]));
    }
  } else {
    const uint64_t C = Div65535(65535 * b + 65535 * a - a * b);
    if (C == 0) return;
    const uint64_t D = Div65535(b * (65535 - a));
    for (int c = 0; c < 3; ++c) {
      if (*dc[c] == sc[c]) continue;
      *dc[c] = info.linear ? uint16_t(from[(D * to[*dc[c]] + a * to[sc[c]]) / C])
                           : uint16_t((D * *dc[c] + a * sc[c]) / C);
    }
    d->a = uint16_t(C);
  }
}

TEST(Blt64Over, KernelMatchesReferenceBitForBit) {
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + int(rng() % 300);
    auto s = RandomRow(rng, n), d = RandomRow(rng, n);
    // Runs of equal alphas exercise the vector shortcuts for whole blocks.
    if (round % 3 == 0) {
      for (auto& p : s) p.a = 65535;
    }
    if (round % 4 == 0) {
      for (auto& p : d) p.a = round % 8 == 0 ? 65535 : 0;
    }
    auto info = BltSrc64Rec<TBpp64>(BLT_NORMAL_DA, round % 2 ? 65535 : int(rng() % 65536));
    info.linear = round % 5 == 4;
    auto want = d;
    for (int i = 0; i < n; ++i) OverReference(info, &want[i], s[i]);
    auto got = d, scalar = d;
    CBlt64::NormalDA(&info, got.data(), s.data(), n);
    CBlt64::NormalDAScalar(&info, scalar.data(), s.data(), n);
    ASSERT_EQ(got, want) << "round " << round;
    ASSERT_EQ(scalar, want) << "round " << round;
  }
}

// Every form of the row loop (plain, AVX2, AVX-512) onto rows shaped like layers: runs of
// transparent, opaque and partial sources onto destinations that are opaque, opaque but for a few
// pixels, or anything. Rows start at every offset inside a 64-byte line and end anywhere, so the
// eight-pixel steps meet blocks split between cases and every tail length.
TEST(Blt64Over, EveryRowFormMatchesReference) {
  enum class Dst { kOpaque, kOpaqueButFew, kAny };
  struct Case {
    const char* name;
    Dst dst;
    uint32_t op;
    bool extremeColours;  // channels 0 or 65535 only: the widest s - d both ways
  };
  const Case cases[] = {
      {"opaque dst, full opacity", Dst::kOpaque, 65535, false},
      {"opaque dst, opacity 40000", Dst::kOpaque, 40000, false},
      {"opaque dst, opacity 1", Dst::kOpaque, 1, false},
      {"opaque dst, opacity 0", Dst::kOpaque, 0, false},
      {"opaque dst, extreme colours", Dst::kOpaque, 65535, true},
      {"opaque dst, extreme colours, opacity 65534", Dst::kOpaque, 65534, true},
      {"a few partial dst pixels", Dst::kOpaqueButFew, 65535, false},
      {"a few partial dst pixels, opacity 30000", Dst::kOpaqueButFew, 30000, false},
      {"any dst", Dst::kAny, 65535, false},
      {"any dst, opacity 12345", Dst::kAny, 12345, false},
  };
  int forms = 0;
  for (int level = 0; level < 3; ++level) {
    const blt64::TOverRow64Fn form = blt64::OverRow64For(level);
    if (form == nullptr) continue;
    ++forms;
    std::mt19937 rng(77);
    for (const Case& c : cases) {
      for (int round = 0; round < 24; ++round) {
        const int offset = round % 8, n = 1 + int(rng() % 200);
        auto colour = [&] { return c.extremeColours ? uint16_t(rng() % 2 ? 65535 : 0) : uint16_t(rng()); };
        std::vector<TBpp64> s(offset + n), d(offset + n);
        for (int i = 0; i < offset + n;) {
          const int len = 1 + int(rng() % 20), kind = int(rng() % 3);
          for (int j = 0; j < len && i < offset + n; ++j, ++i) {
            const uint16_t a = kind == 0 ? 0 : kind == 1 ? 65535 : uint16_t(rng());
            s[i] = TBpp64{colour(), colour(), colour(), a};
          }
        }
        for (TBpp64& p : d) {
          p = TBpp64{colour(), colour(), colour(), 65535};
          if (c.dst == Dst::kAny || (c.dst == Dst::kOpaqueButFew && rng() % 13 == 0)) p.a = RandomPx(rng).a;
        }
        auto info = BltSrc64Rec<TBpp64>(BLT_NORMAL_DA, int(c.op));
        auto want = d;
        for (int i = offset; i < offset + n; ++i) OverReference(info, &want[i], s[i]);
        auto got = d;
        form(got.data() + offset, s.data() + offset, n, c.op);
        ASSERT_EQ(got, want) << c.name << ", form " << level << ", round " << round;
      }
    }
  }
  EXPECT_GE(forms, 1);
  // NormalDA itself takes the widest form.
  EXPECT_EQ(blt64::OverRow64(),
            blt64::OverRow64For(2) ? blt64::OverRow64For(2)
            : blt64::OverRow64For(1) ? blt64::OverRow64For(1) : blt64::OverRow64For(0));
}

// ---- Fills --------------------------------------------------------------------------------------

TEST(Fill64, KernelsByType) {
  const TBpp64 c = BltSrc64Px(1000, 2000, 3000, 40000);
  std::vector<TBpp64> row(6, BltSrc64Px(7, 7, 7, 65535));
  auto info = BltSrc64Rec<TBpp64>(BLT_COPY);
  info.color = c;
  Fill(&info, row.data(), 1, 3);
  EXPECT_EQ(row[0], BltSrc64Px(7, 7, 7, 65535));
  EXPECT_EQ(row[1], c);
  EXPECT_EQ(row[3], c);
  EXPECT_EQ(row[4], BltSrc64Px(7, 7, 7, 65535));
  Fill(&info, row.data(), 0, 0);
  Fill(&info, row.data(), 0, -3);
  EXPECT_EQ(row[0], BltSrc64Px(7, 7, 7, 65535));

  info.type = BLT_NORMAL_DA;
  info.opacity = 32768;
  TBpp64 d = BltSrc64Px(7, 7, 7, 0);
  Fill(&info, &d, 0, 1);
  EXPECT_EQ(d, BltSrc64Px(1000, 2000, 3000, Div65535(40000ull * 32768)));
  info.color.a = 0;
  d = BltSrc64Px(7, 7, 7, 0);
  Fill(&info, &d, 0, 1);
  EXPECT_EQ(d, BltSrc64Px(7, 7, 7, 0));  // a transparent colour paints nothing

  info.type = BLT_NORMAL;
  info.color = c;
  d = BltSrc64Px(7, 7, 7, 100);
  Fill(&info, &d, 0, 1);
  TBpp64 want = BltSrc64Px(7, 7, 7, 100);
  PixelSet(&want, &c, 32768);
  EXPECT_EQ(d, want);
}

// The weights each pixel of a span gets, read back by painting white over black at full alpha.
std::vector<int> SpanWeights(double x0, double x1, int width, uint16_t op = 65535) {
  std::vector<TBpp64> row(12, BltSrc64Px(0, 0, 0, 65535));
  auto info = BltSrc64Rec<TBpp64>(BLT_ADD);  // the type is not read
  info.color = BltSrc64Px(65535, 65535, 65535, 65535);
  info.opacity = op;
  FillAA(&info, row.data(), width, x0, x1);
  std::vector<int> w;
  for (const TBpp64& p : row) w.push_back(p.b);
  return w;
}

TEST(Fill64, SpanAA) {
  using W = std::vector<int>;
  EXPECT_EQ(SpanWeights(2.25, 5.75, 10), (W{0, 0, 49343, 65535, 65535, 49086, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SpanWeights(5.75, 2.25, 10), SpanWeights(2.25, 5.75, 10));
  EXPECT_EQ(SpanWeights(2.0, 5.0, 10), (W{0, 0, 65534, 65535, 65535, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SpanWeights(7.5, 30, 10), (W{0, 0, 0, 0, 0, 0, 0, 32895, 65535, 65535, 0, 0}));
  EXPECT_EQ(SpanWeights(-3, -0.5, 10), W(12, 0));
  EXPECT_EQ(SpanWeights(10, 12, 10), W(12, 0));
  // A row of no pixels is left alone (pixel 0 lies outside it).
  EXPECT_EQ(SpanWeights(-0.5, 0.5, 0), W(12, 0));

  // One pixel: coverage 127 through the DA over even on an opaque pixel.
  std::vector<TBpp64> row(5, BltSrc64Px(0, 0, 0, 65535));
  auto info = BltSrc64Rec<TBpp64>(BLT_COPY);
  info.color = BltSrc64Px(65535, 65535, 65535, 40000);
  FillAA(&info, row.data(), 5, 3.2, 3.7);
  TBpp64 want = BltSrc64Px(0, 0, 0, 65535);
  PixelSetDA(&want, &info.color, 32638);
  EXPECT_EQ(row[3], want);
  EXPECT_EQ(row[2], BltSrc64Px(0, 0, 0, 65535));
  EXPECT_EQ(row[4], BltSrc64Px(0, 0, 0, 65535));
}

// ---- Texture -----------------------------------------------------------------------------------

TEST(Blt64Texture, StepsAtSixteenBits) {
  CImage8 tex(2, 1);
  tex.PixelSet(0, 0, TBpp8{255});
  tex.PixelSet(1, 0, TBpp8{0});
  const TBpp64 s = BltSrc64Px(0x12FF, 0x34FF, 0x56FF, 65535);
  // Mode 2 through a white texel: div255(255·65535) = 65534, so the blend path runs; into 32-bit
  // rows w = 255 still gives the source's high bytes.
  auto info = BltSrc64Rec<TBpp64>(BLT_NORMAL);
  info.texture = &tex;
  info.textureMode = 2;
  const TBpp64 d0 = BltSrc64Px(0, 0, 0, 65535);
  TBpp64 want = d0;
  PixelSet(&want, &s, 65534);
  EXPECT_EQ(BltSrc64RunOne(info, d0, s), want);
  EXPECT_NE(want, (TBpp64{s.b, s.g, s.r, 65535}));
  auto info32 = BltSrc64Rec<TBpp32>(BLT_NORMAL);
  info32.texture = &tex;
  info32.textureMode = 2;
  EXPECT_EQ(BltSrc64RunOne(info32, TBpp32{0, 0, 0, 255}, s), (TBpp32{0x12, 0x34, 0x56, 255}));
  // Mode 1 through a black texel removes 257·255 = 65535: nothing is painted by Normal, and
  // NormalDA turns a transparent pixel into the colour with alpha 0.
  info.textureMode = 1;
  info.textureX = 1;  // the texel at x + textureX = 1
  EXPECT_EQ(BltSrc64RunOne(info, d0, s), d0);
  info.type = BLT_NORMAL_DA;
  EXPECT_EQ(BltSrc64RunOne(info, BltSrc64Px(1, 1, 1, 0), s), BltSrc64Px(0x12FF, 0x34FF, 0x56FF, 0));
  // The order against the opacity: mode 1 with a grey texel subtracts 257·127 before or after
  // halving the alpha.
  CImage8 grey(1, 1);
  grey.PixelSet(0, 0, TBpp8{128});
  auto order = BltSrc64Rec<TBpp64>(BLT_SUB_ALPHA2, 32768);
  order.texture = &grey;
  const TBpp64 full = BltSrc64Px(0, 0, 0, 65535);
  const uint64_t last = Div65535(65535ull * 32768) - 257 * 127;        // opacity, then texture
  const uint64_t first = Div65535((65535ull - 257 * 127) * 32768);     // texture, then opacity
  EXPECT_EQ(BltSrc64RunOne(order, full, full).a, 65535 - Div65535(last * 65535));
  order.textureFirst = true;
  EXPECT_EQ(BltSrc64RunOne(order, full, full).a, 65535 - Div65535(first * 65535));
}

TEST(Blt64Entry, NullRowsAndCountsWriteNothing) {
  auto info = BltSrc64Rec<TBpp64>(BLT_NORMAL_DA);
  TBpp64 d = BltSrc64Px(1, 2, 3, 4);
  const TBpp64 s = BltSrc64Px(9, 9, 9, 65535);
  Blt(&info, static_cast<const TBpp64*>(nullptr), 0, &d, 0, 1);
  Blt(&info, &s, 0, static_cast<TBpp64*>(nullptr), 0, 1);
  Blt(&info, &s, 0, &d, 0, 0);
  Blt(&info, &s, 0, &d, 0, -5);
  EXPECT_EQ(d, BltSrc64Px(1, 2, 3, 4));
  // BlendTest works on a copy.
  const TBpp64 r = BlendTest(&info, &d, &s);
  EXPECT_EQ(r, BltSrc64Px(9, 9, 9, 65535));
  EXPECT_EQ(d, BltSrc64Px(1, 2, 3, 4));
}

}  // namespace
}  // namespace kelm
