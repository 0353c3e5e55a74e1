// Brush property rows, input controls, colour offsets and colour jitter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelm/stroke/brush_color.h"
#include "kelm/stroke/brush_property.h"
#include "kelm/stroke/brush_type.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace kelm;

TEST(BrushProperty, RowsAndRanges) {
  CBrushProperty p;
  EXPECT_EQ(p.num, 0);
  EXPECT_EQ(p.label[9], L"name");
  EXPECT_EQ(p.value[3], 50);
  EXPECT_EQ(p.needsRow[0], -1);
  EXPECT_EQ(p.baseX, -1);
  EXPECT_EQ(p.dotSize, 1);

  p.Init(2, 5, 80, 25);
  p.value[2] = 100;
  p.Init(3, 0, 1, 1);
  p.value[4] = -3;
  p.Init(4, 5, 80, 25);
  p.value[4] = -3;
  p.Init(10, 0, 1, 0);  // ignored
  p.Init(-1, 0, 1, 0);
  p.ForceValue();
  EXPECT_EQ(p.value[2], 80);
  EXPECT_EQ(p.value[4], 5);
  EXPECT_TRUE(p.TypeCheck(3));
  EXPECT_TRUE(p.IsChecked(3));
  EXPECT_FALSE(p.TypeCheck(2));
  EXPECT_FALSE(p.TypeCheck(10));
  EXPECT_EQ(p.label[2], L"name");  // Init keeps the label

  p.scriptFile = L"a.bs";
  p.liquifyMode = 2;
  p.scriptBase = true;
  EXPECT_TRUE(p.ScriptBaseEnabled(BRUSH_PROGRAM));
  EXPECT_FALSE(p.ScriptBaseEnabled(BRUSH_PEN));
  EXPECT_FALSE(p.ScriptBaseSet(BRUSH_PROGRAM));
  p.baseY = 7;
  EXPECT_TRUE(p.ScriptBaseSet(BRUSH_PROGRAM));
  p.Clear();
  EXPECT_EQ(p.scriptFile, L"a.bs");
  EXPECT_EQ(p.liquifyMode, 2);
  EXPECT_FALSE(p.scriptBase);
  EXPECT_EQ(p.baseY, -1);
  EXPECT_EQ(p.maximum[2], 100);
}

TEST(BrushInputControl, NamesCurvesAndTables) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CBrushInputControl::Source(CBrushInputControl::String(i)), i);
  EXPECT_EQ(CBrushInputControl::Source("tilt"), 0);
  EXPECT_EQ(CBrushInputControl::Source("Speed"), 0);
  EXPECT_EQ(CBrushInputControl::String(4), "");

  // Falling curves: pressure 0 gives 1, pressure 1 gives 0.
  CBrushInputControl c;
  c.ClearInvert();
  EXPECT_FALSE(c.enabled[0]);
  c.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
  c.Activate();
  EXPECT_EQ(c.Get(0, 0), 1.0);
  // The curve table's last entry keeps a rounding residue of the sampled polyline.
  EXPECT_NEAR(c.Get(1, 0), 0.0, 1e-15);
  // Only the inputs that are on get a table.
  EXPECT_EQ(c.table[0].size(), 65536u);
  EXPECT_TRUE(c.table[1].empty());

  // A table entry is read at floor(v * 65535).
  CBrushInputControl k;
  k.curve[1].Clear({{0, 0}, {0.5, 0.25}, {1, 1}});
  k.enabled[1] = true;
  k.Activate();
  std::vector<double> t;
  k.curve[1].GetCurve16(t);
  for (double v : {0.1, 0.5, 0.77}) EXPECT_EQ(k.Get(0.3, v), t[size_t(int(v * 65535))] / 65535) << v;

  // Clear keeps the tables; Deactivate empties them.
  k.Clear();
  EXPECT_FALSE(k.enabled[1]);
  EXPECT_EQ(k.table[1].size(), 65536u);
  k.Deactivate();
  EXPECT_TRUE(k.table[1].empty());
}

// ---- Colour offsets against colorsys ----

std::vector<long> ParseInts(const std::string& text) {
  std::vector<long> v;
  for (double x : velmio::testing_python::ParseNumbers(text)) v.push_back(long(x));
  return v;
}

// HSL offsets agree with colorsys's HLS model within one 16-bit step: the lightness and the
// saturation are pushed towards 1 or 0 by their percentages and the hue turns by its degrees.
TEST(BrushColorOfs, HslAgreesWithColorsys) {
  const char* script =
      "import colorsys, math\n"
      "vals = [0, 1, 4369, 20000, 32767, 32768, 50000, 65534, 65535]\n"
      "offs = [(0, 30, 0), (120, 0, 0), (-45, 0, 0), (200, -40, 25), (10, 60, -70),\n"
      "        (359, 100, 0), (0, -100, 0), (0, 0, -100), (90, 0, 100)]\n"
      "def shift(v, p):\n"
      "  s = p / 100.0\n"
      "  return v + (1 - v) * s if s > 0 else (v * (1 + s) if s < 0 else v)\n"
      "out = []\n"
      "for hue, light, sat in offs:\n"
      "  for r in vals:\n"
      "    for g in vals[::2]:\n"
      "      for b in vals[1::2]:\n"
      "        h, l, s = colorsys.rgb_to_hls(r / 65535, g / 65535, b / 65535)\n"
      "        l = shift(l, light); s = shift(s, sat)\n"
      "        if s != 0:\n"
      "          h = h * 360 + hue\n"
      "          if h >= 360: h -= 360\n"
      "          if h < 0: h += 360\n"
      "          h /= 360\n"
      "        rr, gg, bb = colorsys.hls_to_rgb(h, l, s)\n"
      "        ch = [int(min(max(x, 0), 1) * 65535) for x in (rr, gg, bb)]\n"
      "        out.append('%d %d %d %d %d %d %d %d %d' % (hue, light, sat, r, g, b, ch[0], ch[1], ch[2]))\n"
      "print('\\n'.join(out))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const std::vector<long> v = ParseInts(out);
  ASSERT_EQ(v.size() % 9, 0u);
  ASSERT_GT(v.size(), 900u);
  for (size_t i = 0; i < v.size(); i += 9) {
    CBrushColorOfs ofs;
    ofs.colorSpace = CBrushColorOfs::SPACE_HSL;
    ofs.hue = int(v[i]);
    ofs.light = int(v[i + 1]);
    ofs.sat = int(v[i + 2]);
    TBpp64 c{uint16_t(v[i + 5]), uint16_t(v[i + 4]), uint16_t(v[i + 3]), 4321};
    ofs.Apply(c);
    EXPECT_NEAR(c.r, v[i + 6], 1) << i / 9;
    EXPECT_NEAR(c.g, v[i + 7], 1) << i / 9;
    EXPECT_NEAR(c.b, v[i + 8], 1) << i / 9;
    EXPECT_EQ(c.a, 4321);
  }
}

TEST(BrushColorOfs, DefaultsAndHcl) {
  const TBpp64 start{1000, 30000, 60000, 777};
  for (int space : {0, 1, 5}) {
    CBrushColorOfs ofs;
    ofs.colorSpace = space;
    TBpp64 c = start;
    ofs.Apply(c);
    EXPECT_EQ(c, start) << space;
  }
  CBrushColorOfs ofs;
  EXPECT_TRUE(ofs.IsDefault());
  ofs.colorSpace = 1;
  EXPECT_FALSE(ofs.IsDefault());
  ofs.hue = 5;
  ofs.Clear();
  EXPECT_EQ(ofs.colorSpace, 1);
  EXPECT_EQ(ofs.hue, 0);

  // HCL: lightness 100 reaches white and -100 black; a full turn keeps the colour.
  CBrushColorOfs hcl;
  hcl.light = 100;
  TBpp64 c = start;
  hcl.Apply(c);
  EXPECT_EQ(c.r, 65535);
  EXPECT_EQ(c.g, 65535);
  EXPECT_EQ(c.b, 65535);
  hcl.light = -100;
  c = start;
  hcl.Apply(c);
  EXPECT_EQ(c.r + c.g + c.b, 0);
  // An unknown colour space changes nothing even with amounts set.
  hcl.colorSpace = 3;
  c = start;
  hcl.Apply(c);
  EXPECT_EQ(c, start);
}

TEST(BrushColorJitter, WindowHueAndAlpha) {
  CBrushColorJitter j;
  EXPECT_TRUE(j.IsDefault());
  int a = 30000;
  j.ApplyAlpha(a, 0.9);
  EXPECT_EQ(a, 30000);
  j.alpha = 100;
  j.ApplyAlpha(a, 0.0);
  EXPECT_EQ(a, 0);
  a = 30000;
  j.ApplyAlpha(a, 1.0);
  EXPECT_EQ(a, 65535);

  // Middle random numbers leave a colour whose windows need not slide where it was: L and S
  // of 0.5 with amounts of 50.
  CBrushColorJitter hls;
  hls.colorSpace = 1;
  hls.hue = 100;
  hls.light = 50;
  hls.sat = 50;
  const TBpp64 mid{16384, 16384, 49151, 1};
  TBpp64 d = mid;
  hls.Apply(d, 0.5, 0.5, 0.5);
  EXPECT_NEAR(d.r, mid.r, 2);
  EXPECT_NEAR(d.g, mid.g, 2);
  EXPECT_NEAR(d.b, mid.b, 2);
  // Saturated red: the saturation window slides down to 0.5..1, so r = 0.5 gives S = 0.75.
  hls.hue = 0;
  hls.light = 0;
  TBpp64 red75{0, 0, 65535, 1};
  hls.Apply(red75, 0.5, 0.5, 0.5);
  EXPECT_EQ(red75.r, 57343);  // L + S - L S = 0.875
  EXPECT_EQ(red75.g, 8191);   // 2 L - 0.875 = 0.125
  // Hue 100 with r = 1 turns red half-way round: cyan.
  TBpp64 red{0, 0, 65535, 9};
  CBrushColorJitter turn;
  turn.colorSpace = 1;
  turn.hue = 100;
  turn.Apply(red, 1.0, 0.5, 0.5);
  EXPECT_EQ(red.r, 0);
  EXPECT_EQ(red.g, 65535);
  EXPECT_EQ(red.b, 65535);
  EXPECT_EQ(red.a, 9);
  j.Clear();
  EXPECT_TRUE(j.IsDefault());
}

}  // namespace
