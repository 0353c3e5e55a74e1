// The hue shift of 32-bit gradient tables against Python's colorsys (in double): within one
// level per channel over sampled colours and shifts, exact on the worked cases, and the shifts
// beyond 0..359 that leave the hue circle.
#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/fill/grad_map_maker.h"
#include "kelm/fill/grad_map_table.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace kelm;
namespace py = velmio::testing_python;

TBpp32 MapHueW(uint32_t v) { return TBpp32::FromValue(v); }

TEST(GradMapHue, WorkedCases) {
  struct Case {
    uint32_t in;
    int hue;
    uint32_t out;
  };
  const Case cases[] = {
      {0xFFFF0000, 180, 0xFF00FFFF},  // red to cyan
      {0xFFFF0000, 120, 0xFF00FF00},
      {0xFFFF0000, 240, 0xFF0000FF},
      {0xFF00FF00, 240, 0xFFFF0000},  // one wrap
      {0x40FFFF00, 60, 0x4000FF00},   // alpha untouched
      {0xFF000000, 180, 0xFF000000},  // black and greys unchanged, every level
      {0xFF808080, 90, 0xFF808080},
      {0xFFFFFFFF, 359, 0xFFFFFFFF},
      {0xFFFF0000, 0, 0xFFFF0000},
      // Shifts outside 0..359 wrap once only; beyond that the sector leaves 0..5: black.
      {0xFFFF0000, 660, 0xFFFF00FF},     // 300 degrees
      {0xFFFF0000, 1000, 0xFF000000},    // 640 after one wrap
      {0xFFFF0000, -10, 0xFF000000},     // negative
      {0xFFFF0080, 400, 0xFF000000},     // hue about 330: 370 after one wrap
      // Exactly 360 after the wrap is hue 0, not a channel beyond 255.
      {0xFFFF0000, 720, 0xFFFF0000},
      {0xFFFFFF00, 660, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradMapHueShift(MapHueW(c.in), c.hue).Value(), c.out)
        << std::hex << c.in << std::dec << " by " << c.hue << ": " << std::hex
        << GradMapHueShift(MapHueW(c.in), c.hue).Value();
  }
  for (int v = 0; v < 256; ++v) {
    const TBpp32 grey = TBpp32{uint8_t(v), uint8_t(v), uint8_t(v), 255};
    ASSERT_EQ(GradMapHueShift(grey, 123), grey) << v;
  }
}

TEST(GradMapHue, AgainstColorsys) {
  std::mt19937 rng(2024);
  std::vector<std::pair<TBpp32, int>> samples;
  for (uint32_t w : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF010000u, 0xFFFFFFFEu,
                     0xFF7F7F80u, 0xFF123456u}) {
    for (int hue = 1; hue < 360; hue += 7) samples.emplace_back(MapHueW(w), hue);
  }
  for (int i = 0; i < 2000; ++i) {
    samples.emplace_back(MapHueW(0xFF000000u | (rng() & 0xFFFFFFu)), int(rng() % 360));
  }
  std::ostringstream script;
  script.imbue(std::locale::classic());
  script << "import colorsys\nfor r,g,b,hue in [";
  for (const auto& [c, hue] : samples) {
    script << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << hue << "),";
  }
  script << "]:\n"
            "  h,s,v = colorsys.rgb_to_hsv(r/255.0, g/255.0, b/255.0)\n"
            "  x = colorsys.hsv_to_rgb((h + hue/360.0) % 1.0, s, v)\n"
            "  print(*[int(c*255) for c in x])\n";
  std::string out;
  if (!py::RunPython(script.str(), &out)) return;
  const std::vector<double> want = py::ParseNumbers(out);
  ASSERT_EQ(want.size(), samples.size() * 3);
  int exact = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto& [c, hue] = samples[i];
    const TBpp32 got = GradMapHueShift(c, hue);
    const int ch[3] = {got.r, got.g, got.b};
    bool same = true;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(ch[k], want[i * 3 + size_t(k)], 1)
          << std::hex << c.Value() << std::dec << " by " << hue << ", channel " << k;
      same = same && ch[k] == int(want[i * 3 + size_t(k)]);
    }
    exact += same;
    EXPECT_EQ(got.a, c.a);
  }
  // Single precision loses a level only now and then.
  EXPECT_GT(exact, int(samples.size()) / 2);
}

TEST(GradMapHue, MakeShiftsOnlyThirtyTwoBitTables) {
  CGradMapMaker m;
  m.AddAnchor(MapHueW(0xFFFF0000), 1, CGradMapMaker::linear, 0);
  m.AddAnchor(MapHueW(0xFF0000FF), 1, CGradMapMaker::linear, 1);
  CGradMap<TBpp32> plain, shifted;
  CGradMap<TBpp64> plain64, shifted64;
  m.Make(&plain, MapHueW(0), MapHueW(0));
  m.Make(&plain64, MapHueW(0), MapHueW(0));
  m.SetHue(77);
  m.Make(&shifted, MapHueW(0), MapHueW(0));
  m.Make(&shifted64, MapHueW(0), MapHueW(0));
  for (int i : {0, 1, 20000, 50000, 65535}) {
    EXPECT_EQ(shifted.colors[size_t(i)], GradMapHueShift(plain.colors[size_t(i)], 77)) << i;
  }
  EXPECT_TRUE(shifted64.colors == plain64.colors);
}

}  // namespace
