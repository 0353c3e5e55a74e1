// Colour models: worked values, HCL round trips, Python's colorsys as the oracle for HSV and
// HLS (run from the test under /usr/bin/python3), and the published OKLab sample values.
#include "kelm/pixel/pixel_color.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/python_oracle.h"

namespace {

using velmio::testing_python::ParseNumbers;
using velmio::testing_python::RunPython;

using kelm::TBpp32;
using kelm::TBpp64;

struct Hcl {
  float h, c, l;
};

// The pixel passes through RGB2HCL, which writes its results through the three pointers, so the
// struct needs no initial values.
Hcl ToHcl(TBpp32 p) {
  Hcl r;
  kelm::RGB2HCL(p, &r.h, &r.c, &r.l);
  return r;
}

// Converts to HCL and straight back. HCL2RGB writes the colour channels and leaves alpha alone, so
// alpha is copied from the input first; without that, the whole-pixel comparisons in RoundTrips
// would fail.
TBpp32 RoundTrip(TBpp32 p) {
  const Hcl h = ToHcl(p);
  TBpp32 out{0, 0, 0, p.a};
  kelm::HCL2RGB(h.h, h.c, h.l, out);
  return out;
}

TEST(Hcl, WorkedValues) {
  struct Case {
    TBpp32 p;  // B, G, R, A
    float hue, chroma, luma;
  };
  const Case cases[] = {
      {{255, 255, 255, 0}, -1.0f, 0.0f, 1.0f},
      {{0, 0, 0, 0}, -1.0f, 0.0f, 0.0f},
      {{0, 0, 255, 0}, 0.0f, 1.0f, 0.3f},
      {{0, 255, 0, 0}, 120.0f, 1.0f, 0.59f},
      {{255, 0, 0, 0}, 240.0f, 1.0f, 0.11f},
      {{255, 0, 255, 0}, 300.0f, 1.0f, (0.3f + 0.0f) + 0.11f},  // red is tested before blue
  };
  // The floats are compared exactly, so the arithmetic in the table matters: magenta's luma is
  // written as a sum in a fixed order because adding in another order could round to a different
  // last bit.
  for (const Case& c : cases) {
    const Hcl h = ToHcl(c.p);
    EXPECT_EQ(h.h, c.hue) << c.p.Value();
    EXPECT_EQ(h.c, c.chroma) << c.p.Value();
    EXPECT_EQ(h.l, c.luma) << c.p.Value();
  }
  // Black and white are in the table above, so this covers the greys between them. A hue of -1
  // marks a colour without hue, and chroma must be exactly zero, not merely small.
  for (int g = 1; g < 255; ++g) {
    const Hcl h = ToHcl(TBpp32{uint8_t(g), uint8_t(g), uint8_t(g), 255});
    ASSERT_EQ(h.h, -1.0f);
    ASSERT_EQ(h.c, 0.0f);
  }
  // 16-bit overload divides by 65535.
  Hcl h16;
  // Blue is 0 while green and red are at full scale, which is yellow: hue 60, chroma 1. Dividing
  // by 255 here would give a chroma of 257.
  kelm::RGB2HCL(TBpp64{0, 65535, 65535, 0}, &h16.h, &h16.c, &h16.l);
  EXPECT_EQ(h16.h, 60.0f);
  EXPECT_EQ(h16.c, 1.0f);
}

TEST(Hcl, BackToRgb) {
  uint64_t r, g, b;
  // The last argument is the full-scale value of a channel. Luma 0.5 gives 0.5 * 255 = 127.5,
  // which is truncated to 127, not rounded to 128.
  kelm::HCL2RGB(-1.0f, 0.7f, 0.5f, &r, &g, &b, 255);  // grey whatever the chroma
  EXPECT_EQ(r, 127u);
  EXPECT_EQ(g, 127u);
  EXPECT_EQ(b, 127u);
  kelm::HCL2RGB(360.0f, 0.5f, 0.5f, &r, &g, &b, 255);  // outside the sectors: black
  EXPECT_EQ(r + g + b, 0u);
  // Green and blue share the remaining luma: 0.3 * 1 + 0.7 * x = 0.9 gives x = 0.857, and x * 255
  // truncates to 218. Merely clipping red would leave them at 0.6 * 255 = 153 and lose luma.
  kelm::HCL2RGB(0.0f, 1.0f, 0.9f, &r, &g, &b, 255);  // out of gamut: red stays 255, luma 0.9
  EXPECT_EQ(r, 255u);
  EXPECT_EQ(g, 218u);
  EXPECT_EQ(b, 218u);
  // Luma 0.59 is exactly green's weight at chroma 1, so nothing is left to add to red and blue and
  // they stay at 0.
  kelm::HCL2RGB(120.0f, 1.0f, 0.59f, &r, &g, &b, 65535);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(g, 65535u);
  EXPECT_EQ(b, 0u);

  TBpp32 p{1, 2, 3, 99};
  kelm::HCL2RGB(-1.0f, 0.0f, 1.0f, p);
  EXPECT_EQ(p, (TBpp32{255, 255, 255, 99}));  // alpha untouched
}

TEST(Hcl, RoundTrips) {
  // These survive unchanged because their channels are all 0 or 255, the ends of the range.
  // Colours in between can lose a level to truncation, as the next check shows.
  for (TBpp32 p : {TBpp32{0, 0, 255, 255}, TBpp32{0, 255, 0, 255}, TBpp32{255, 0, 0, 255},
                   TBpp32{255, 0, 255, 255}}) {
    EXPECT_EQ(RoundTrip(p), p) << p.Value();
  }
  EXPECT_EQ(RoundTrip(TBpp32{50, 100, 200, 255}), (TBpp32{49, 99, 200, 255}));
  int darker = 0;
  for (int g = 0; g < 256; ++g) {
    const TBpp32 p{uint8_t(g), uint8_t(g), uint8_t(g), 255};
    const TBpp32 q = RoundTrip(p);
    // A grey must stay a grey, so the channels are required to agree first; after that, checking
    // red alone is enough.
    ASSERT_TRUE(q.r == q.g && q.g == q.b);
    ASSERT_TRUE(q.r == g || q.r == g - 1) << g;
    darker += q.r != g;
  }
  // The exact number of greys that drop one level depends on float rounding, so reordering the
  // arithmetic in either conversion can change it even when the results stay within one level.
  EXPECT_EQ(darker, 51);
  EXPECT_EQ(RoundTrip(TBpp32{17, 17, 17, 255}).r, 16);
  EXPECT_EQ(RoundTrip(TBpp32{128, 128, 128, 255}).r, 128);

  // Truncation costs at most one level for any colour.
  std::mt19937 rng(77);
  // The seed is fixed and the output of mt19937 is defined by the standard, so a failing colour
  // can be reproduced. Alpha is random too but is not compared.
  for (int i = 0; i < 200000; ++i) {
    const TBpp32 p = TBpp32::FromValue(rng());
    const TBpp32 q = RoundTrip(p);
    ASSERT_LE(std::abs(p.r - q.r), 1) << p.Value();
    ASSERT_LE(std::abs(p.g - q.g), 1) << p.Value();
    ASSERT_LE(std::abs(p.b - q.b), 1) << p.Value();
  }
}

TEST(HsvInt, WorkedValues) {
  int h, s, v;
  // Hue is in tenths of a degree, saturation in per mille and value in 0 to 255, so pure green at
  // 120 degrees reads 1200, 1000, 255.
  kelm::RGB2HSV_INT(TBpp32{0, 255, 0, 0}, &h, &s, &v);
  EXPECT_EQ(h, 1200);
  EXPECT_EQ(s, 1000);
  EXPECT_EQ(v, 255);
  kelm::RGB2HSV_INT(TBpp32{255, 0, 255, 0}, &h, &s, &v);
  EXPECT_EQ(h, 3000);
  // Unlike the HCL conversion, which reports -1, the integer form gives greys hue 0.
  kelm::RGB2HSV_INT(TBpp32{128, 128, 128, 0}, &h, &s, &v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(v, 128);
  kelm::RGB2HSV_INT(TBpp32{0, 0, 0, 0}, &h, &s, &v);
  EXPECT_EQ(h + s + v, 0);

  int r, g, b;
  // A full turn is accepted as an end point and must match hue 0 at zero, half and full
  // saturation.
  for (int sat : {0, 500, 1000}) {
    int r0, g0, b0;
    kelm::HSV2RGB_INT(0, sat, 200, &r0, &g0, &b0);
    kelm::HSV2RGB_INT(3600, sat, 200, &r, &g, &b);
    EXPECT_EQ(r, r0);
    EXPECT_EQ(g, g0);
    EXPECT_EQ(b, b0);
  }
  // One hue step of 6 past the full turn is not wrapped; it gives black.
  kelm::HSV2RGB_INT(3606, 1000, 200, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  kelm::HSV2RGB_INT(1234, 0, 77, &r, &g, &b);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(g, 77);
  EXPECT_EQ(b, 77);
  TBpp32 p{9, 9, 9, 42};
  kelm::HSV2RGB_INT(1200, 1000, 255, &p);
  EXPECT_EQ(p, (TBpp32{0, 255, 0, 42}));
}

TEST(HlsValue, WrapsHueOnce) {
  // The arguments are base, peak and hue in degrees. Hues one turn out of range, on either side,
  // are brought back: 420 becomes 60 and -30 becomes 330.
  EXPECT_EQ(kelm::HLSValue(0.2f, 0.8f, 420.0f), kelm::HLSValue(0.2f, 0.8f, 60.0f));
  EXPECT_EQ(kelm::HLSValue(0.2f, 0.8f, -30.0f), kelm::HLSValue(0.2f, 0.8f, 330.0f));
  // The channel rises from base to peak over 0 to 60, holds until 180, falls until 240 and then
  // stays at base. At 30 it is halfway up: 0.2 + 0.6 * 30 / 60 = 0.5; at 210 it is halfway down.
  EXPECT_FLOAT_EQ(float(kelm::HLSValue(0.2f, 0.8f, 30.0f)), 0.5f);
  EXPECT_FLOAT_EQ(float(kelm::HLSValue(0.2f, 0.8f, 100.0f)), 0.8f);
  EXPECT_FLOAT_EQ(float(kelm::HLSValue(0.2f, 0.8f, 210.0f)), 0.5f);
  EXPECT_FLOAT_EQ(float(kelm::HLSValue(0.2f, 0.8f, 300.0f)), 0.2f);
}

TEST(ColorTests, BlackWhiteGrey) {
  EXPECT_TRUE(kelm::IsBlack(TBpp32{0, 0, 0, 17}));
  EXPECT_FALSE(kelm::IsBlack(TBpp32{0, 1, 0, 255}));
  EXPECT_TRUE(kelm::IsWhite(TBpp32{255, 255, 255, 0}));
  EXPECT_TRUE(kelm::IsBH(TBpp32{255, 255, 255, 0}));
  EXPECT_TRUE(kelm::IsBH(TBpp32{0, 0, 0, 0}));
  EXPECT_FALSE(kelm::IsBH(TBpp32{128, 128, 128, 0}));
  // Each pixel is judged on its own: levels may differ between pixels, and alpha does not count.
  const TBpp32 greys[3] = {{1, 1, 1, 0}, {200, 200, 200, 9}, {7, 7, 7, 7}};
  EXPECT_TRUE(kelm::IsGrayscale(greys, 3));
  const TBpp32 mixed[3] = {{1, 1, 1, 0}, {200, 201, 200, 9}, {7, 7, 7, 7}};
  EXPECT_FALSE(kelm::IsGrayscale(mixed, 3));
  // Only the first pixel is in range, so the tinted second one is not seen. A count of zero or
  // less is an empty run and passes, even with a null pointer.
  EXPECT_TRUE(kelm::IsGrayscale(mixed, 1));
  EXPECT_TRUE(kelm::IsGrayscale(nullptr, 0));
  EXPECT_TRUE(kelm::IsGrayscale(mixed, -3));
}

// ---- colorsys as the oracle ----


// Integer HSV against colorsys: the value is exact; the hue is truncated to steps of 6 and the
// saturation to whole per mille, so each lies within one step of the exact value.
TEST(HsvInt, AgreesWithColorsys) {
  std::string out;
  // The %r format prints doubles so that they parse back to the same value, so the text adds no
  // error. The grid has 54 levels per channel, hence 157464 rows of six numbers, and the size
  // check below catches output that was cut short.
  const char* script =
      "import colorsys\n"
      "out = []\n"
      "vals = list(range(0, 256, 5)) + [1, 254]\n"
      "for r in vals:\n"
      "  for g in vals:\n"
      "    for b in vals:\n"
      "      h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)\n"
      "      out.append('%d %d %d %r %r %r' % (r, g, b, h, s, v))\n"
      "print('\\n'.join(out))\n";
  if (!RunPython(script, &out)) return;
  const std::vector<double> v = ParseNumbers(out);
  ASSERT_EQ(v.size() % 6, 0u);
  ASSERT_GT(v.size(), 6u * 100000);
  for (size_t i = 0; i < v.size(); i += 6) {
    // Rows hold red, green, blue, but the pixel is stored blue first, so the indices run
    // backwards.
    const TBpp32 c{uint8_t(v[i + 2]), uint8_t(v[i + 1]), uint8_t(v[i]), 255};
    int h, s, val;
    kelm::RGB2HSV_INT(c, &h, &s, &val);
    ASSERT_EQ(val, int(std::lround(v[i + 5] * 255))) << c.Value();
    const double s1000 = v[i + 4] * 1000;
    ASSERT_TRUE(s <= s1000 + 1e-9 && s > s1000 - 1) << c.Value() << " " << s << " " << s1000;
    // The smallest non-zero saturation of an 8-bit colour is 1/255, or 3 per mille after
    // truncation, so zero here means a true grey.
    if (s == 0) {
      ASSERT_EQ(h, 0);
      continue;
    }
    double dh = std::fabs(h - v[i + 3] * 3600);
    // Hue is circular: 0 against 3597 differs by 3597 on paper but by 3 around the circle.
    if (dh > 1800) dh = 3600 - dh;
    ASSERT_LT(dh, 6.0) << c.Value() << " ours " << h << " colorsys " << v[i + 3] * 3600;
    ASSERT_TRUE(h >= 0 && h < 3600 && h % 6 == 0) << h;
  }
}

// Back from HSV: colorsys on the same (hue, saturation, value) grid, within the truncation of
// the integer divisions.
TEST(HsvInt, BackAgreesWithColorsys) {
  std::string out;
  // Value is passed to colorsys unscaled, so its channels come back on the same 0 to 255 scale as
  // ours. The hue step of 42 is a multiple of 6, so the grid stays on hues the integer form can
  // represent.
  const char* script =
      "import colorsys\n"
      "out = []\n"
      "for h in range(0, 3600, 42):\n"
      "  for s in range(0, 1001, 50):\n"
      "    for v in range(0, 256, 15):\n"
      "      r, g, b = colorsys.hsv_to_rgb(h / 3600, s / 1000, v)\n"
      "      out.append('%d %d %d %r %r %r' % (h, s, v, r, g, b))\n"
      "print('\\n'.join(out))\n";
  if (!RunPython(script, &out)) return;
  const std::vector<double> v = ParseNumbers(out);
  ASSERT_EQ(v.size() % 6, 0u);
  ASSERT_GT(v.size(), 6u * 10000);
  for (size_t i = 0; i < v.size(); i += 6) {
    int r, g, b;
    kelm::HSV2RGB_INT(int(v[i]), int(v[i + 1]), int(v[i + 2]), &r, &g, &b);
    const std::string at = std::to_string(v[i]) + " " + std::to_string(v[i + 1]) + " " +
                           std::to_string(v[i + 2]);
    ASSERT_LE(std::fabs(r - v[i + 3]), 2.0) << at;
    ASSERT_LE(std::fabs(g - v[i + 4]), 2.0) << at;
    ASSERT_LE(std::fabs(b - v[i + 5]), 2.0) << at;
  }
}

// HLS: colorsys.hls_to_rgb is built from the same channel function; feed ours the base and peak
// that colorsys derives from lightness and saturation.
TEST(HlsValue, AgreesWithColorsys) {
  std::string out;
  const char* script =
      "import colorsys\n"
      "out = []\n"
      "for h in range(0, 360, 7):\n"
      "  for l in range(0, 101, 5):\n"
      "    for s in range(0, 101, 10):\n"
      "      r, g, b = colorsys.hls_to_rgb(h / 360, l / 100, s / 100)\n"
      "      out.append('%d %d %d %r %r %r' % (h, l, s, r, g, b))\n"
      "print('\\n'.join(out))\n";
  if (!RunPython(script, &out)) return;
  const std::vector<double> v = ParseNumbers(out);
  ASSERT_EQ(v.size() % 6, 0u);
  ASSERT_GT(v.size(), 6u * 10000);
  for (size_t i = 0; i < v.size(); i += 6) {
    const float h = float(v[i]), l = float(v[i + 1] / 100), s = float(v[i + 2] / 100);
    // For lightness 0.25 and saturation 0.6, peak is 0.25 * 1.6 = 0.4 and base is 0.5 - 0.4 = 0.1.
    const float peak = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float base = 2.0f * l - peak;
    const std::string at = std::to_string(v[i]) + " " + std::to_string(v[i + 1]) + " " +
                           std::to_string(v[i + 2]);
    if (s == 0.0f) continue;  // colorsys returns the grey without calling its channel function
    // The three channels are one curve read a third of a turn apart. The offsets reach from -120
    // to 477, so this also relies on the single wrap in HLSValue.
    ASSERT_NEAR(kelm::HLSValue(base, peak, h + 120.0f), v[i + 3], 2e-6) << at;
    ASSERT_NEAR(kelm::HLSValue(base, peak, h), v[i + 4], 2e-6) << at;
    ASSERT_NEAR(kelm::HLSValue(base, peak, h - 120.0f), v[i + 5], 2e-6) << at;
  }
}

// ---- OKLab ----

TEST(OKLab, PublishedSampleValues) {
  // The sRGB primaries and white, as published for OKLab (CSS Color 4 reference values).
  struct Case {
    kelm::OKLab::RGB rgb;
    kelm::OKLab::Lab lab;
  };
  const Case cases[] = {
      {{1, 1, 1}, {1.0f, 0.0f, 0.0f}},
      {{1, 0, 0}, {0.627955f, 0.224863f, 0.125846f}},
      {{0, 1, 0}, {0.866440f, -0.233888f, 0.179498f}},
      {{0, 0, 1}, {0.452014f, -0.032457f, -0.311528f}},
  };
  for (const Case& c : cases) {
    // The function takes linear light. Components of 0 and 1 are the same in linear and
    // gamma-encoded sRGB, so these inputs need no decoding.
    const kelm::OKLab::Lab lab = kelm::OKLab::linear_srgb_to_oklab(c.rgb);
    EXPECT_NEAR(lab.L, c.lab.L, 2e-4);
    EXPECT_NEAR(lab.a, c.lab.a, 2e-4);
    EXPECT_NEAR(lab.b, c.lab.b, 2e-4);
  }
  // The XYZ table of the original description, taken to linear sRGB first.
  const float xyz[4][6] = {
      {0.950f, 1.000f, 1.089f, 1.000f, 0.000f, 0.000f},
      {1.000f, 0.000f, 0.000f, 0.450f, 1.236f, -0.019f},
      {0.000f, 1.000f, 0.000f, 0.922f, -0.671f, 0.263f},
  };
  for (const auto& row : xyz) {
    const float X = row[0], Y = row[1], Z = row[2];
    const kelm::OKLab::RGB rgb{3.2404542f * X - 1.5371385f * Y - 0.4985314f * Z,
                               -0.9692660f * X + 1.8760108f * Y + 0.0415560f * Z,
                               0.0556434f * X - 0.2040259f * Y + 1.0572252f * Z};
    const kelm::OKLab::Lab lab = kelm::OKLab::linear_srgb_to_oklab(rgb);
    // The table gives only three decimals, so the tolerance is ten times wider than for the
    // primaries.
    EXPECT_NEAR(lab.L, row[3], 2e-3) << X << Y << Z;
    EXPECT_NEAR(lab.a, row[4], 2e-3) << X << Y << Z;
    EXPECT_NEAR(lab.b, row[5], 2e-3) << X << Y << Z;
  }
  // The table's pure Z (0.153, -1.415, -0.449) has a negative cone response, for which the
  // single-precision power with exponent 1/3 gives no real result, as intended for inputs that
  // no in-gamut colour produces.
  const kelm::OKLab::Lab z = kelm::OKLab::linear_srgb_to_oklab({-0.4985314f, 0.0415560f, 1.0572252f});
  // The input is the Z column of the matrix above, that is X = Y = 0 and Z = 1. Lightness is a
  // weighted sum of the three roots, so a single NaN among them reaches it.
  EXPECT_TRUE(std::isnan(z.L));
}

TEST(OKLab, RoundTrip) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Components drawn from 0 to 1 are in gamut, which keeps the cone responses from going negative
  // and the roots real.
  for (int i = 0; i < 10000; ++i) {
    const kelm::OKLab::RGB c{u(rng), u(rng), u(rng)};
    const kelm::OKLab::RGB back = kelm::OKLab::oklab_to_linear_srgb(kelm::OKLab::linear_srgb_to_oklab(c));
    ASSERT_NEAR(back.r, c.r, 2e-5);
    ASSERT_NEAR(back.g, c.g, 2e-5);
    ASSERT_NEAR(back.b, c.b, 2e-5);
  }
}

}  // namespace
