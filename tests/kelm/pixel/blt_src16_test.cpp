#include "kelm/pixel/blt_src16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_src64.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {
namespace {

TBpp64 Px(uint16_t b, uint16_t g, uint16_t r, uint16_t a) { return TBpp64{b, g, r, a}; }

template <class T>
CBltInfo<T> Rec(TBltType type, int op = -1) {
  CBltInfo<T> info;
  info.type = type;
  if (op >= 0) info.opacity = static_cast<typename CBltInfo<T>::TChannel>(op);
  return info;
}

template <class T>
T RunOne(const CBltInfo<T>& info, T d, uint16_t v) {
  const TBpp16 s{v};
  Blt(&info, &s, 0, &d, 0, 1);
  return d;
}

// ---- Into colour rows ----------------------------------------------------------------------------

TEST(Blt16Colour, CopyWritesColourWithCoverageAsAlpha) {
  auto r64 = Rec<TBpp64>(BLT_COPY);
  r64.color = Px(1, 2, 3, 4);
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 9), 0), Px(1, 2, 3, 0));
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 9), 40000), Px(1, 2, 3, 40000));
  auto r32 = Rec<TBpp32>(BLT_MIX);  // 56 and up copy into 32-bit rows
  r32.color = TBpp32{1, 2, 3, 4};
  EXPECT_EQ(RunOne(r32, TBpp32{9, 9, 9, 9}, 0x12FF), (TBpp32{1, 2, 3, 0x12}));
  // 53 and 55 copy into 64-bit rows.
  r64.type = BLT_SUB_ALPHA_I;
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 9), 7), Px(1, 2, 3, 7));
  r64.type = BLT_SUB_ALPHA2_I;
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 9), 7), Px(1, 2, 3, 7));
}

TEST(Blt16Colour, NormalDA) {
  auto r64 = Rec<TBpp64>(BLT_NORMAL_DA);
  r64.color = Px(100, 200, 300, 1000);  // the colour's alpha does not reach a transparent pixel
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 0), 30000), Px(100, 200, 300, 30000));
  EXPECT_EQ(RunOne(r64, Px(9, 9, 9, 50), 65535), Px(100, 200, 300, 65535));
  r64.color.a = 65535;
  const TBpp64 d = RunOne(r64, Px(0, 65535, 300, 32768), 32768);
  // sa = 32768, newA = 49151, wd = 16383
  EXPECT_EQ(d.a, 49151);
  EXPECT_EQ(d.b, (16383ull * 0 + 100ull * 32768) / 49151);
  EXPECT_EQ(d.g, (16383ull * 65535 + 200ull * 32768) / 49151);
  EXPECT_EQ(d.r, 300);

  auto r32 = Rec<TBpp32>(BLT_NORMAL_DA);
  r32.color = TBpp32{10, 20, 30, 40};
  EXPECT_EQ(RunOne(r32, TBpp32{9, 9, 9, 0}, 0x80FF), (TBpp32{10, 20, 30, 0x80}));
  r32.color.a = 255;
  // A = 128, a = 128: p = sa = 128, n = 48896, alpha 191.
  const TBpp32 d32 = RunOne(r32, TBpp32{0, 255, 30, 128}, 0x8000);
  EXPECT_EQ(d32.a, 191);
  EXPECT_EQ(d32.b, (127u * 128 * 0 + 10u * 32640) / 48896);
  EXPECT_EQ(d32.r, 30);
}

// The stroke's case, an opaque colour without linear light or texture, runs eight pixels at a
// time: rows of every length and start, any opacity, against the per-pixel formula.
TEST(Blt16Colour, NormalDAOpaqueColourRowsMatchTheFormula) {
  auto d65535 = [](uint64_t t) { return (t + 1 + ((t + 1) >> 16)) >> 16; };
  auto ref = [&](TBpp64 p, const TBpp64& c, uint32_t s, uint32_t op) {
    if (s == 0) return p;
    const uint64_t v = op == 65535 ? s : d65535(uint64_t{s} * op);
    const uint64_t A = p.a;
    if (A == 0 || v == 65535) return TBpp64{c.b, c.g, c.r, uint16_t(A == 0 ? v : 65535)};
    const uint64_t sa = d65535(v * c.a);
    if (A == 65535) {
      return TBpp64{uint16_t(d65535(sa * c.b + (65535 - sa) * p.b)),
                    uint16_t(d65535(sa * c.g + (65535 - sa) * p.g)),
                    uint16_t(d65535(sa * c.r + (65535 - sa) * p.r)), 65535};
    }
    const uint64_t newA = d65535(A * 65535 + v * c.a - A * sa);
    if (newA == 0) return p;
    const uint64_t wd = d65535(A * (65535 - sa));
    auto ch = [&](uint16_t dc, uint16_t cc) {
      return dc == cc ? dc : uint16_t((dc * wd + cc * sa) / newA);
    };
    return TBpp64{ch(p.b, c.b), ch(p.g, c.g), ch(p.r, c.r), uint16_t(newA)};
  };
  std::mt19937 rng(16);
  auto pick16 = [&] {
    switch (rng() % 5) {
      case 0: return uint16_t(0);
      case 1: return uint16_t(65535);
      case 2: return uint16_t(rng() % 4);
      default: return uint16_t(rng());
    }
  };
  for (int k = 0; k < 600; ++k) {
    auto info = Rec<TBpp64>(BLT_NORMAL_DA, rng() % 3 == 0 ? 65535 : int(pick16()));
    info.color = Px(pick16(), pick16(), pick16(), 65535);
    const int start = int(rng() % 9), n = int(rng() % 300);
    std::vector<TBpp16> s(320);
    std::vector<TBpp64> d(320);
    for (size_t i = 0; i < s.size(); ++i) {
      s[i].v = pick16();
      d[i] = Px(pick16(), pick16(), pick16(), pick16());
      // Channels equal to the colour's are left alone by the partial case.
      if (rng() % 6 == 0) d[i].g = info.color.g;
    }
    const auto before = d;
    CBlt16::NormalDA(&info, d.data() + start, s.data() + start, n);
    for (int i = 0; i < int(d.size()); ++i) {
      const bool in = i >= start && i < start + n;
      const TBpp64 want = in ? ref(before[size_t(i)], info.color, s[size_t(i)].v, info.opacity)
                             : before[size_t(i)];
      ASSERT_EQ(want, d[size_t(i)]) << "case " << k << " i " << i << " s " << s[size_t(i)].v
                                    << " op " << info.opacity;
    }
  }
}

// A 16-bit coverage under an opaque colour at full opacity is the 64-bit source "colour with
// alpha v": every mode of the two families must then agree exactly.
TEST(Blt16Colour, AgreesWithColourSourceOfAlphaV) {
  std::mt19937 rng(7);
  for (int type = BLT_NORMAL; type <= BLT_INV_DA; ++type) {
    SCOPED_TRACE(BltKernelName(type));
    for (bool linear : {false, true}) {
      // Coverage Normal sends even a full-coverage pixel through the linear round trip, where
      // the colour-source Normal copies the colour exactly.
      if (linear && type == BLT_NORMAL) continue;
      auto r16 = Rec<TBpp64>(TBltType(type));
      r16.linear = linear;
      r16.color = TBpp64::FromValue((uint64_t(rng()) << 32 | rng()) | 0xFFFF000000000000ull);
      auto r64 = r16;
      std::vector<TBpp16> v(64);
      std::vector<TBpp64> s(64), d(64);
      for (int i = 0; i < 64; ++i) {
        v[i].v = i % 4 == 0 ? 0 : i % 4 == 1 ? 65535 : uint16_t(rng());
        s[i] = r16.color;
        s[i].a = v[i].v;
        d[i] = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
        if (i % 3 == 0) d[i].a = uint16_t(i % 2 ? 0 : 65535);
        // Normal of colour sources leaves transparent pixels alone; that of coverage paints them.
        if (type == BLT_NORMAL && d[i].a == 0) d[i].a = 1;
      }
      auto got = d, want = d;
      Blt(&r16, v.data(), 0, got.data(), 0, 64);
      Blt(&r64, s.data(), 0, want.data(), 0, 64);
      ASSERT_EQ(got, want) << (linear ? "linear" : "");
    }
  }
}

struct BltSrc16ModeRow {
  TBltType type;
  CBlt16::Pixel64 f64, fDA64;
  CBlt16::Pixel32 f32, fDA32;
};

#define KELM_MODE_ROW(Name, Type) \
  {BLT_##Type, &PixelSet##Name, &PixelSet##Name##DA, &PixelSet##Name, &PixelSet##Name##DA},
const BltSrc16ModeRow kBltSrc16Modes[] = {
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

// Into 32-bit rows (and with partial opacity into 64-bit rows) the families differ; there the
// mode kernels must be their wrappers with the right per-pixel functions.
TEST(Blt16Colour, EveryModeKernelIsItsWrapper) {
  std::mt19937 rng(13);
  constexpr int n = 48;
  for (const BltSrc16ModeRow& m : kBltSrc16Modes) {
    SCOPED_TRACE(BltKernelName(m.type));
    std::vector<TBpp16> s(n);
    std::vector<TBpp64> d64(n);
    std::vector<TBpp32> d32(n);
    for (int i = 0; i < n; ++i) {
      s[i].v = i % 5 == 0 ? 0 : uint16_t(rng());
      d64[i] = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
      d32[i] = TBpp32::FromValue(rng());
      if (i % 3 == 0) d64[i].a = d32[i].a = 0;
      if (i % 3 == 1) d64[i].a = 65535, d32[i].a = 255;
    }
    auto r64 = Rec<TBpp64>(m.type, int(rng() % 65536));
    r64.color = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
    r64.linear = true;
    auto got = d64, want = d64;
    Blt(&r64, s.data(), 0, got.data(), 0, n);
    CBlt16::Blend(m.f64, &r64, want.data(), s.data(), n);
    EXPECT_EQ(got, want);
    r64.type = TBltType(m.type + 24);
    got = want = d64;
    Blt(&r64, s.data(), 0, got.data(), 0, n);
    CBlt16::BlendDA(m.fDA64, m.f64, &r64, want.data(), s.data(), n);
    EXPECT_EQ(got, want);

    auto r32 = Rec<TBpp32>(m.type, int(rng() % 256));
    r32.color = TBpp32::FromValue(rng());
    auto got32 = d32, want32 = d32;
    Blt(&r32, s.data(), 0, got32.data(), 0, n);
    CBlt16::Blend(m.f32, &r32, want32.data(), s.data(), n);
    EXPECT_EQ(got32, want32);
    r32.type = TBltType(m.type + 24);
    got32 = want32 = d32;
    Blt(&r32, s.data(), 0, got32.data(), 0, n);
    CBlt16::BlendDA(m.fDA32, m.f32, &r32, want32.data(), s.data(), n);
    EXPECT_EQ(got32, want32);
  }
}

TEST(Blt16Colour, WrapperRules) {
  // c' carries the opacity in its alpha: a transparent pixel takes c' with alpha c'.A·v / 65535.
  auto r64 = Rec<TBpp64>(BLT_SCREEN_DA, 32768);
  r64.color = Px(10, 20, 30, 65535);
  EXPECT_EQ(RunOne(r64, Px(0, 0, 0, 0), 65535), Px(10, 20, 30, 32768));
  EXPECT_EQ(RunOne(r64, Px(0, 0, 0, 0), 32768), Px(10, 20, 30, Div65535(32768ull * 32768)));
  EXPECT_EQ(RunOne(r64, Px(5, 5, 5, 0), 0), Px(5, 5, 5, 0));
  // Into 32-bit rows values 1..255 reach the function as weight 0.
  auto r32 = Rec<TBpp32>(BLT_MUL);
  r32.color = TBpp32{0, 0, 0, 255};
  EXPECT_EQ(RunOne(r32, TBpp32{200, 200, 200, 255}, 255), (TBpp32{200, 200, 200, 255}));
  EXPECT_EQ(RunOne(r32, TBpp32{200, 200, 200, 255}, 65535), (TBpp32{0, 0, 0, 255}));
  // The inverse kinds of 64-bit rows use the scaled 8-bit inverse: black at full strength inverts.
  auto inv = Rec<TBpp64>(BLT_INV);
  inv.color = Px(0, 0, 0, 65535);
  EXPECT_EQ(RunOne(inv, Px(0, 65535, 1000, 65535), 65535), Px(65535, 0, 64535, 65535));
}

TEST(Blt16Colour, Erase) {
  // 64-bit SubAlpha ignores the opacity: alpha 1000 minus 4000 gives 0, colour stays.
  EXPECT_EQ(RunOne(Rec<TBpp64>(BLT_SUB_ALPHA, 1), Px(1, 2, 3, 1000), 4000), Px(1, 2, 3, 0));
  EXPECT_EQ(RunOne(Rec<TBpp64>(BLT_SUB_ALPHA, 1), Px(1, 2, 3, 5000), 4000), Px(1, 2, 3, 1000));
  EXPECT_EQ(RunOne(Rec<TBpp64>(BLT_SUB_ALPHA2), Px(1, 2, 3, 40000), 32768).a,
            40000 - Div65535(40000ull * 32768));
  // 32-bit SubAlpha clears the whole pixel when the alpha would reach 0, or the amount is full.
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA), TBpp32{1, 2, 3, 100}, 100 << 8), TBpp32{});
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA), TBpp32{1, 2, 3, 100}, 50 << 8), (TBpp32{1, 2, 3, 50}));
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA, 128), TBpp32{1, 2, 3, 255}, 65535), (TBpp32{1, 2, 3, 127}));
  // SubAlpha_I: an empty source erases completely, 65280 and up leaves the pixel.
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA_I), TBpp32{1, 2, 3, 200}, 0), TBpp32{});
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA_I), TBpp32{1, 2, 3, 200}, 65280), (TBpp32{1, 2, 3, 200}));
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA2), TBpp32{1, 2, 3, 200}, 0x8000).a, 200 - Div255(128 * 200));
  // SubAlpha2_I: opaque pixels lose a, others a·alpha / 255; a full a clears.
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA2_I), TBpp32{1, 2, 3, 255}, 0x8000).a, 255 - 127);
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA2_I), TBpp32{1, 2, 3, 200}, 0x8000).a, 200 - Div255(127 * 200));
  EXPECT_EQ(RunOne(Rec<TBpp32>(BLT_SUB_ALPHA2_I), TBpp32{1, 2, 3, 200}, 0), TBpp32{});
}

TEST(Blt16Colour, NormalInto32AndLinear) {
  auto r32 = Rec<TBpp32>(BLT_NORMAL);
  r32.color = TBpp32{255, 0, 100, 7};  // colour alpha plays no part
  EXPECT_EQ(RunOne(r32, TBpp32{0, 255, 100, 0}, 65535), (TBpp32{255, 0, 100, 0}));
  EXPECT_EQ(RunOne(r32, TBpp32{0, 255, 100, 9}, 0x8000), (TBpp32{Div255(255 * 128), Div255(255 * 127), 100, 9}));
  // With linear set a weight-0 pixel still makes the table round trip.
  r32.linear = true;
  const CBlendTable* t = BlendTable();
  EXPECT_EQ(RunOne(r32, TBpp32{0, 200, 100, 9}, 200).g, t->fromLinear8[Div255(t->toLinear8[200] * 255)]);
}

// ---- Into single-channel rows ---------------------------------------------------------------------

TEST(Blt16Mono, Into16) {
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_OR), TBpp16{0xFF00}, 0x00FF).v, 0xFFFF);
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_SUB), TBpp16{1234}, 1234).v, 0);
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_SUB_ALPHA), TBpp16{1234}, 0).v, 1234);
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_SUB, 32768), TBpp16{40000}, 65535).v, 40000 - 32768);
  auto normal = Rec<TBpp16>(BLT_NORMAL_DA);  // 28 is Normal here
  normal.color.v = 50000;
  EXPECT_EQ(RunOne(normal, TBpp16{100}, 65535).v, 50000);
  EXPECT_EQ(RunOne(normal, TBpp16{100}, 32768).v, Div65535(32768ull * 50000 + 32767ull * 100));
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_SUB2), TBpp16{40000}, 32768).v, 40000 - Div65535(40000ull * 32768));
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_SUB_ALPHA2), TBpp16{40000}, 32768).v, 40000 - Div65535(40000ull * 32768));
  EXPECT_EQ(RunOne(Rec<TBpp16>(BLT_ADD), TBpp16{1}, 777).v, 777);  // Copy
}

TEST(Blt16Mono, Into8) {
  auto normal = Rec<TBpp8>(BLT_NORMAL);
  normal.color.v = 200;
  EXPECT_EQ(RunOne(normal, TBpp8{10}, 65535).v, 200);
  EXPECT_EQ(RunOne(normal, TBpp8{10}, 0x8000).v, Div255(200 * 128 + 10 * 127));
  EXPECT_EQ(RunOne(normal, TBpp8{10}, 0).v, 10);
  EXPECT_EQ(RunOne(Rec<TBpp8>(BLT_SUB), TBpp8{150}, 200 << 8).v, 0);
  EXPECT_EQ(RunOne(Rec<TBpp8>(BLT_SUB), TBpp8{150}, 100 << 8).v, 50);
  EXPECT_EQ(RunOne(Rec<TBpp8>(BLT_SUB2), TBpp8{200}, 0x8000).v, 200 - Div255(128 * 200));
  EXPECT_EQ(RunOne(Rec<TBpp8>(BLT_COPY), TBpp8{200}, 0x12FF).v, 0x12);
}

// The 1-bit kernels against a plain model of the row as bits, at random positions and counts
// that cross byte boundaries.
TEST(Blt16Mono, Into1AgainstBitModel) {
  std::mt19937 rng(29);
  for (int round = 0; round < 300; ++round) {
    const TBltType type = std::vector<TBltType>{BLT_OR, BLT_SUB, BLT_SUB_ALPHA, BLT_SUB_I, BLT_DOT,
                                                BLT_DOT_ERASE, BLT_SUB_ALPHA2, BLT_COPY}[round % 8];
    const int op = round % 3 == 0 ? 255 : int(rng() % 256);
    const int pos = int(rng() % 40), count = int(rng() % 50);
    std::vector<uint8_t> bytes(12);
    for (auto& b : bytes) b = uint8_t(rng());
    std::vector<bool> model(96);
    for (int p = 0; p < 96; ++p) model[p] = (bytes[p / 8] >> (p % 8)) & 1;
    std::vector<TBpp16> s(count);
    for (auto& v : s) v.v = uint16_t(rng() % 4 == 0 ? 32767 + rng() % 2 : rng());
    for (int i = 0; i < count; ++i) {
      const uint32_t raw = s[i].v;
      const uint32_t v = op == 255 ? raw : Div255(raw * op);
      const bool clears = type == BLT_SUB || type == BLT_SUB_ALPHA || type == BLT_DOT_ERASE;
      if (type == BLT_SUB_I) {
        if (raw < 32768) model[pos + i] = false;
      } else if (raw != 0 && v >= 32768) {
        model[pos + i] = !clears;
      }
    }
    auto info = Rec<TBpp1>(type, op);
    Blt(&info, s.data(), 0, reinterpret_cast<TBpp1*>(bytes.data()), pos, count);
    for (int p = 0; p < 96; ++p) {
      ASSERT_EQ(bool((bytes[p / 8] >> (p % 8)) & 1), model[p])
          << BltKernelName(type) << " bit " << p << " pos " << pos << " count " << count;
    }
  }
  // The threshold: 32767 leaves the bit, 32768 sets it.
  EXPECT_EQ(RunOne(Rec<TBpp1>(BLT_OR), TBpp1{0}, 32767).v, 0);
  EXPECT_EQ(RunOne(Rec<TBpp1>(BLT_OR), TBpp1{0}, 32768).v, 1);
  EXPECT_EQ(RunOne(Rec<TBpp1>(BLT_SUB), TBpp1{1}, 32768).v, 0);
  EXPECT_EQ(RunOne(Rec<TBpp1>(BLT_SUB_I), TBpp1{1}, 0).v, 0);
}

// ---- Fills of 16-bit rows ------------------------------------------------------------------------

TEST(Fill16, KernelsByType) {
  std::vector<TBpp16> row(4, TBpp16{1000});
  auto info = Rec<TBpp16>(BLT_NORMAL_DA, 32768);  // 28 takes Copy
  info.color.v = 50000;
  Fill(&info, row.data(), 1, 2);
  EXPECT_EQ(row, (std::vector<TBpp16>{{1000}, {50000}, {50000}, {1000}}));
  info.type = BLT_NORMAL;
  Fill(&info, row.data(), 0, 1);
  EXPECT_EQ(row[0].v, Div65535(50000ull * 32768 + 1000ull * 32767));
  info.type = BLT_ABOVE;
  info.color.v = 1000;
  Fill(&info, row.data(), 0, 4);  // raises to 500 at most: never lowers
  EXPECT_EQ(row[1].v, 50000);
  EXPECT_EQ(row[3].v, 1000);
  info.opacity = 65535;
  info.color.v = 60000;
  Fill(&info, row.data(), 0, 4);
  EXPECT_EQ(row, (std::vector<TBpp16>{{60000}, {60000}, {60000}, {60000}}));
}

std::vector<int> SpanWeights16(double x0, double x1, int width) {
  std::vector<TBpp16> row(10, TBpp16{0});
  auto info = Rec<TBpp16>(BLT_SUB);  // the type is not read
  info.color.v = 65535;
  FillAA(&info, row.data(), width, x0, x1);
  std::vector<int> w;
  for (const TBpp16& p : row) w.push_back(p.v);
  return w;
}

// Painting 65535 over 0 at weight a leaves (65535·a) >> 16 (a < 65535) or 65535.
int Painted(uint32_t a) { return a == 65535 ? 65535 : int((65535u * a) >> 16); }

TEST(Fill16, SpanAA) {
  using W = std::vector<int>;
  const int full = 65535, edge = Painted(Div255(127 * 65535));
  EXPECT_EQ(SpanWeights16(2.0, 5.0, 10), (W{0, 0, Painted(65534), full, full, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SpanWeights16(5.25, 5.75, 10), (W{0, 0, 0, 0, 0, edge, 0, 0, 0, 0}));
  EXPECT_EQ(SpanWeights16(5.0, 2.0, 10), SpanWeights16(2.0, 5.0, 10));
  EXPECT_EQ(SpanWeights16(-3.5, 1.5, 10), (W{full, edge, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SpanWeights16(8.5, 20, 10), (W{0, 0, 0, 0, 0, 0, 0, 0, Painted(Div255(128 * 65535)), full}));
  EXPECT_EQ(SpanWeights16(-0.5, 0.5, 0), W(10, 0));  // no pixels, nothing painted
  EXPECT_EQ(SpanWeights16(10, 11, 10), W(10, 0));
}

// Full coverage through a white texel: mode 2 gives 65534, mode 0 65533, so Normal blends
// instead of copying; mode 1 through a black texel removes everything.
TEST(Blt16Texture, Modes) {
  CImage8 tex(1, 1);
  tex.PixelSet(0, 0, TBpp8{255});
  auto info = Rec<TBpp64>(BLT_NORMAL);
  info.color = Px(65535, 65535, 65535, 65535);
  info.texture = &tex;
  const TBpp64 d0 = Px(0, 0, 0, 65535);
  for (int mode : {2, 0}) {
    info.textureMode = mode;
    TBpp64 want = d0;
    PixelSet(&want, &info.color, mode == 2 ? 65534 : 65533);
    EXPECT_EQ(RunOne(info, d0, 65535), want) << "mode " << mode;
  }
  tex.PixelSet(0, 0, TBpp8{0});
  info.textureMode = 1;
  info.type = BLT_NORMAL_DA;
  EXPECT_EQ(RunOne(info, Px(1, 1, 1, 0), 65535), Px(65535, 65535, 65535, 0));
  // A density other than 255 scales the subtrahend: 255 - 0 at density 128 is div255(128·255).
  info.textureDensity = 128;
  auto sub2 = Rec<TBpp16>(BLT_SUB2);
  sub2.texture = &tex;
  sub2.textureDensity = 128;
  EXPECT_EQ(RunOne(sub2, TBpp16{40000}, 65535).v, 40000 - Div65535(40000ull * (65535 - 257 * 128)));
}

TEST(Blt16Entry, BlendTestAndNullRows) {
  auto info = Rec<TBpp1>(BLT_OR);
  const TBpp1 byte{0};
  const TBpp16 v{40000};
  EXPECT_EQ(BlendTest(&info, &byte, &v).v & 1, 1);
  EXPECT_EQ(byte.v, 0);
  TBpp16 d{5};
  auto r16 = Rec<TBpp16>(BLT_COPY);
  Blt(&r16, static_cast<const TBpp16*>(nullptr), 0, &d, 0, 1);
  Blt(&r16, &v, 0, &d, 0, 0);
  EXPECT_EQ(d.v, 5);
}

}  // namespace
}  // namespace kelm
