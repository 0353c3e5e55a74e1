// The colour window's texts: hexadecimal form, grey density, the HSV and HLS numbers against
// Python's colorsys, and the reading of clipboard text.
#include "kelm/ui/color_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

// The density text measures how far a grey lies from white, in percent with the fraction cut off:
// 0x80 is (255 - 128) / 255 = 49.8 and shows 49, 0x01 is 99.6 and shows 99. One step of difference
// between the channels, as in 808081, leaves the text empty.
TEST(ColorText, HexAndDensity) {
  struct Case {
    uint32_t colour;
    const char* hex;
    const char* density;
  } cases[] = {
      {0xFFFFFFFFu, "FFFFFF", "[ 0 %]"},   {0xFF000000u, "000000", "[ 100 %]"},
      {0xFF808080u, "808080", "[ 49 %]"},  {0xFF808081u, "808081", ""},
      {0xFF1A2B3Cu, "1A2B3C", ""},         {0x00ABCDEFu, "ABCDEF", ""},  // alpha is not shown
      {0xFF010101u, "010101", "[ 99 %]"},  {0xFFFEFEFEu, "FEFEFE", "[ 0 %]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RGBStr(TBpp32::FromValue(c.colour)), c.hex);
    EXPECT_EQ(DensityText(TBpp32::FromValue(c.colour)), c.density) << c.hex;
  }
}

// Hue is in degrees, the other numbers in percent, and the HLS group puts lightness before
// saturation: pure red is 100 in HSV value but 50 in HLS lightness. White and black have no hue or
// saturation, and both show as 0.
TEST(ColorText, SpoitNumbersOfNamedColours) {
  struct Case {
    uint32_t colour;
    const char* text;
  } cases[] = {
      {0xFFFFFFFFu, "HSV (0,0,100) HLS (0,100,0)"},   {0xFFFF0000u, "HSV (0,100,100) HLS (0,50,100)"},
      {0xFF00FF00u, "HSV (120,100,100) HLS (120,50,100)"}, {0xFF0000FFu, "HSV (240,100,100) HLS (240,50,100)"},
      {0xFF000000u, "HSV (0,0,0) HLS (0,0,0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpoitText(TBpp32::FromValue(c.colour)), c.text);
}

// Python's colorsys over primaries, greys, 0x1A2B3C and 50 seeded random colours. Ours runs in
// single precision and truncates: it may be one below where colorsys lies within 1e-4 of a whole
// number, nowhere else.
TEST(ColorText, SpoitNumbersAgreeWithColorsys) {
  std::vector<uint32_t> colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                                   0xFFFF00FFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF7F7F7Fu,
                                   0xFF010101u, 0xFF1A2B3Cu};
  // The fixed seed gives the same 50 colours on every run, since the standard defines the sequence
  // of mt19937. Masking its raw output keeps that true, where a library distribution could differ
  // between platforms.
  std::mt19937 rng(20261216);
  for (int i = 0; i < 50; ++i) colours.push_back(0xFF000000u | (rng() & 0xFFFFFFu));
  std::ostringstream script;
  script << "import colorsys\nfor v in [";
  for (uint32_t c : colours) script << c << ",";
  // colorsys works in 0..1 and returns HLS as h, l, s, so the scaled numbers print in the order
  // SpoitText uses. repr keeps full double precision, which the 1e-4 test below needs.
  script << "]:\n"
            "    r, g, b = ((v >> 16) & 255) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255\n"
            "    h, s, val = colorsys.rgb_to_hsv(r, g, b)\n"
            "    h2, l, s2 = colorsys.rgb_to_hls(r, g, b)\n"
            "    print(repr(h * 360), repr(s * 100), repr(val * 100), repr(h2 * 360), repr(l * 100), repr(s2 * 100))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script.str(), &out)) return;
  const std::vector<double> v = velmio::testing_python::ParseNumbers(out);
  // The loop reads v[i * 6 + k] unchecked, so a short answer from Python has to stop the test
  // here.
  ASSERT_EQ(v.size(), colours.size() * 6);
  for (size_t i = 0; i < colours.size(); ++i) {
    const std::string text = SpoitText(TBpp32::FromValue(colours[i]));
    int got[6];
    ASSERT_EQ(std::sscanf(text.c_str(), "HSV (%d,%d,%d) HLS (%d,%d,%d)", &got[0], &got[1], &got[2], &got[3],
                          &got[4], &got[5]),
              6)
        << text;
    for (int k = 0; k < 6; ++k) {
      const double x = v[i * 6 + size_t(k)];
      const int want = static_cast<int>(x);
      const bool nearWhole = std::fabs(x - std::round(x)) < 1e-4;
      // Near a whole number either side may truncate across it: 60.0 gives 60 while 59.99999 in
      // single precision gives 59. Elsewhere, as at 59.4, both must give 59.
      if (nearWhole) {
        EXPECT_LE(std::abs(got[k] - want), 1) << std::hex << colours[i] << std::dec << " number " << k << " " << x;
      } else {
        EXPECT_EQ(got[k], want) << std::hex << colours[i] << std::dec << " number " << k << " " << x;
      }
    }
  }
}

TEST(ColorText, ClipboardTextTable) {
  struct Case {
    // Length counts characters, not bytes, and nothing is trimmed, so a trailing newline makes
    // eight and is refused. The full-width sharp's literal is split because its last hex escape
    // would otherwise swallow the f digits.
    const char* text;
    bool ok;
    uint32_t colour;
    const char* offered;
  } cases[] = {
      {"#1a2B3c", true, 0xFF1A2B3Cu, "#1a2B3c"},
      {"1A2B3C", true, 0xFF1A2B3Cu, "#1A2B3C"},
      {"x1A2B3C", true, 0xFF1A2B3Cu, "#1A2B3C"},  // the first of seven dropped unseen
      {"\xEF\xBC\x83" "ffffff", true, 0xFFFFFFFFu, "#ffffff"},  // a full-width sharp is one character
      {"12345", false, 0, nullptr},
      {"#1A2B3C4", false, 0, nullptr},  // 8 characters
      {"GGGGGG", false, 0, nullptr},
      {"#12345G", false, 0, nullptr},
      {"", false, 0, nullptr},
      {"1A2B3\xC3\xA9", false, 0, nullptr},  // six characters, one not a digit
      {"#1A2B3C\n", false, 0, nullptr},
      {"1A 2B3C", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that no accepted row yields, so a refusal that wrote to
    // either would show.
    TBpp32 colour = TBpp32::FromValue(0x12345678u);
    std::string offered = "unchanged";
    EXPECT_EQ(ParseColorText(c.text, &colour, &offered), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(colour.Value(), c.colour) << c.text;
      EXPECT_EQ(offered, c.offered) << c.text;
    } else {
      EXPECT_EQ(colour.Value(), 0x12345678u) << c.text;
      EXPECT_EQ(offered, "unchanged") << c.text;
    }
  }
}

}  // namespace
}  // namespace kelm
