// The colour palette: its two layouts, the hue strip against Python's colorsys, picking in the
// square, the strip and the ring, the eyedropper's search, the markers, the hosts' swatches, and
// sizes too small for a layout.
#include "kelm/ui/color_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kelm/image/pixel_convert.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

uint32_t PalettePx(const CImage32& image, int x, int y) { return image.PixelGet(x, y).Value(); }

TBpp32 PaletteOpaque(TBpp32 c) {
  c.a = 255;
  return c;
}

TEST(ColorPalette, LayoutTable) {
  struct Case {
    int type, width, height;
    double scale;
    NRECT square, strip;
    int chw;
  };
  const Case cases[] = {
      {0, 220, 180, 1.0, {0, 0, 196, 180}, {200, 0, 20, 180}, 18},
      {0, 220, 180, 1.5, {0, 0, 186, 180}, {190, 0, 30, 180}, 18},
      {0, 25, 40, 1.0, {0, 0, 1, 40}, {5, 0, 20, 40}, 18},  // the narrowest square
      // Ring: m = 240, T = 24, q = floor(2 (120 - 24) / 1.43) = 134, centred.
      {1, 300, 240, 1.0, {53, 53, 134, 134}, {}, 24},
      {1, 200, 200, 1.0, {45, 45, 111, 111}, {}, 20},
      // m = 40, T = 18: q = floor(2 (20 - 18) / 1.43) = 2.
      {1, 40, 60, 1.0, {19, 19, 2, 2}, {}, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.width << "x" << c.height);
    CColorPalette p;
    p.SetType(c.type);
    p.OnResize(c.width, c.height, c.scale);
    EXPECT_EQ(p.SquareRect(), c.square);
    EXPECT_EQ(p.StripRect(), c.strip);
    EXPECT_EQ(p.CHW(), c.chw);
    EXPECT_EQ(p.Square().Width(), c.square.width);
    EXPECT_EQ(p.Square().Height(), c.square.height);
    EXPECT_EQ(p.Surface().Width(), c.width);
    EXPECT_EQ(p.Surface().Height(), c.height);
    // Untouched: the foreground at the square's bottom-left, black; hue red.
    EXPECT_EQ(p.ActiveIndex(), 0);
    EXPECT_EQ(p.MarkerX(), 0);
    EXPECT_EQ(p.MarkerY(), c.square.height - 1);
    EXPECT_EQ(p.HuePos(), 0);
    EXPECT_EQ(p.GetColorBuffer().Value(), 0xFF000000u);
    p.SwapForeBG();
    EXPECT_EQ(p.MarkerY(), 0);
    EXPECT_EQ(p.GetColorBuffer().Value(), 0xFFFFFFFFu);
  }
}

TEST(ColorPalette, SetTypeClamps) {
  CColorPalette p;
  struct Case {
    int in, out;
  };
  for (const Case c : {Case{5, 1}, Case{-3, 0}, Case{0, 0}, Case{1, 1}}) {
    p.SetType(c.in);
    EXPECT_EQ(p.Type(), c.out) << c.in;
  }
}

// Row i of the strip is the hue 360 - 360 i / height: each row against colorsys (x 255,
// truncated), within 1 for the rounding of the two computations.
TEST(ColorPalette, HueStripAgreesWithColorsys) {
  constexpr int kRows = 183;
  CColorPalette p;
  p.OnResize(240, kRows, 1.0);
  ASSERT_EQ(p.Strip().Height(), kRows);
  const std::string script =
      "import colorsys\n"
      "rows = " + std::to_string(kRows) + "\n"
      "for i in range(rows):\n"
      "  h = 360 - 360 * i / rows\n"
      "  if h >= 360: h = 0\n"
      "  r, g, b = colorsys.hsv_to_rgb(h / 360, 1, 1)\n"
      "  print(int(r * 255), int(g * 255), int(b * 255))\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const std::vector<double> v = velmio::testing_python::ParseNumbers(out);
  ASSERT_EQ(v.size(), size_t(3 * kRows));
  for (int i = 0; i < kRows; ++i) {
    for (int x : {0, 19}) {
      const TBpp32 c = p.Strip().PixelGet(x, i);
      EXPECT_NEAR(c.r, v[3 * i], 1) << "row " << i;
      EXPECT_NEAR(c.g, v[3 * i + 1], 1) << "row " << i;
      EXPECT_NEAR(c.b, v[3 * i + 2], 1) << "row " << i;
      EXPECT_EQ(c.a, 255);
    }
  }
  // The sectors meet where they should: red at the top, then blue (240) a third of the way down.
  EXPECT_EQ(PalettePx(p.Strip(), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PalettePx(p.Strip(), 0, kRows / 3), 0xFF0000FFu);
}

TEST(ColorPalette, GradientCornersAndEdges) {
  CImage32 g(50, 40);
  const TBpp32 blue = TBpp32::FromValue(0xFF0000FFu);
  CColorPalette::DrawGrad(blue, &g);
  EXPECT_EQ(PalettePx(g, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PalettePx(g, 49, 0), 0xFF0000FFu);
  for (int x : {0, 20, 49}) EXPECT_EQ(PalettePx(g, x, 39), 0xFF000000u) << x;
  // Value falls down the left column (white toward black), saturation grows along a row.
  for (int y = 1; y < 40; ++y) {
    const TBpp32 left = g.PixelGet(0, y), above = g.PixelGet(0, y - 1);
    EXPECT_EQ(left.r, left.b);
    EXPECT_LE(left.r, above.r) << y;
  }
  for (int x = 1; x < 50; ++x) {
    EXPECT_LE(g.PixelGet(x, 0).r, g.PixelGet(x - 1, 0).r) << x;
    EXPECT_EQ(g.PixelGet(x, 0).b, 255) << x;
  }
}

// The palette of the colour window at its usual size.
struct StripPalette {
  CColorPalette p;
  StripPalette() { p.OnResize(220, 180, 1.0); }
};

TEST(ColorPalette, PickingInSquareAndStrip) {
  StripPalette s;
  CColorPalette& p = s.p;
  p.OnMouseDown(50, 60, 1);
  EXPECT_TRUE(p.Touched());
  EXPECT_TRUE(p.SquareDragging());
  EXPECT_EQ(p.MarkerX(), 50);
  EXPECT_EQ(p.MarkerY(), 60);
  EXPECT_EQ(p.GetColor(), PaletteOpaque(p.Square().PixelGet(50, 60)));
  // Dragging beyond the square pins the marker to its edge.
  p.OnMouseMove(-30, 500, 1);
  EXPECT_EQ(p.MarkerX(), 0);
  EXPECT_EQ(p.MarkerY(), 179);
  EXPECT_EQ(p.GetColor().Value(), 0xFF000000u);
  p.OnMouseMove(400, -9, 1);
  EXPECT_EQ(p.MarkerX(), 195);
  EXPECT_EQ(p.MarkerY(), 0);
  EXPECT_EQ(p.GetColor().Value(), 0xFFFF0000u);  // hue red, full saturation and value
  p.OnMouseUp(400, -9, 1);
  EXPECT_FALSE(p.SquareDragging());

  // The strip: row 60 of 180 is hue 240, blue; the square is redrawn for it.
  p.OnMouseDown(210, 60, 1);
  EXPECT_TRUE(p.HueDragging());
  EXPECT_EQ(p.HuePos(), 60);
  EXPECT_EQ(PalettePx(p.Square(), 195, 0), 0xFF0000FFu);
  EXPECT_EQ(p.GetColor().Value(), 0xFF0000FFu);
  p.OnMouseMove(210, 1000, 1);
  EXPECT_EQ(p.HuePos(), 179);
  p.OnMouseUp(0, 0, 1);

  // Between the square and the strip nothing starts.
  p.OnMouseDown(198, 60, 1);
  EXPECT_FALSE(p.SquareDragging());
  EXPECT_FALSE(p.HueDragging());

  // The background has its own positions: swapping shows them, and back.
  p.SwapColor();
  EXPECT_EQ(p.ActiveIndex(), 1);
  EXPECT_EQ(p.MarkerY(), 0);
  EXPECT_EQ(p.HuePos(), 0);
  p.SwapColor();
  EXPECT_EQ(p.HuePos(), 179);
  EXPECT_EQ(p.MarkerX(), 195);

  // Touched: a resize keeps the positions (clamped to the new square); Initialize resets them
  // but not the colours.
  const TBpp32 colour = p.GetColor();
  p.OnResize(120, 100, 1.0);
  EXPECT_EQ(p.MarkerX(), 95);
  EXPECT_EQ(p.HuePos(), 99);
  p.Initialize();
  EXPECT_EQ(p.MarkerX(), 0);
  EXPECT_EQ(p.MarkerY(), 99);
  EXPECT_EQ(p.HuePos(), 0);
  EXPECT_EQ(p.GetColor(), colour);
  EXPECT_TRUE(p.Touched());
}

TEST(ColorPalette, NarrowWidgetKeepsItsLayout) {
  StripPalette s;
  CColorPalette& p = s.p;
  p.OnMouseDown(50, 60, 1);
  p.OnMouseUp(50, 60, 1);
  p.OnResize(24, 180, 1.0);  // 24 - 20 < 5
  EXPECT_EQ(p.Surface().Width(), 24);
  EXPECT_EQ(p.SquareRect(), NRECT(0, 0, 196, 180));
  EXPECT_EQ(p.MarkerX(), 50);
  p.OnResize(0, 180, 1.0);
  EXPECT_EQ(p.Surface().Width(), 24);
}

// A ring too thick for its side leaves no square (q < 1): the previous layout stays, and a
// palette that never had one ignores the mouse.
TEST(ColorPalette, RingWithoutRoomForASquare) {
  CColorPalette fresh;
  fresh.SetType(1);
  fresh.OnResize(30, 30, 1.0);  // T = 18 > 15
  EXPECT_EQ(fresh.SquareRect(), NRECT());
  fresh.OnMouseDown(15, 15, 1);
  fresh.OnMouseMove(20, 20, 1);
  EXPECT_FALSE(fresh.Touched());
  EXPECT_FALSE(fresh.SquareDragging());
  EXPECT_FALSE(fresh.HueDragging());
  fresh.UpdateView(TBpp32::FromValue(0xFF202020u));
  EXPECT_EQ(PalettePx(fresh.Surface(), 15, 15), 0xFF202020u);

  CColorPalette ring;
  ring.SetType(1);
  ring.OnResize(200, 200, 1.0);
  ring.OnResize(30, 30, 1.0);
  EXPECT_EQ(ring.SquareRect(), NRECT(45, 45, 111, 111));
  EXPECT_EQ(ring.RingSide(), 200);
  ring.OnMouseDown(100, 100, 1);
  EXPECT_TRUE(ring.SquareDragging());
  EXPECT_EQ(ring.MarkerX(), 55);
}

struct RingPalette {
  CColorPalette p;
  RingPalette() {
    p.SetType(1);
    p.OnResize(200, 200, 1.0);  // centre 100, T 20, square 45..155
  }
};

TEST(ColorPalette, RingHuesRunClockwise) {
  RingPalette r;
  const CImage32& ring = r.p.RingColor();
  struct Case {
    double degrees;
    uint32_t rgb;
  };
  // On screen (y down): red at the right, green at the lower left, blue at the upper left.
  for (const Case c : {Case{0, 0xFF0000u}, Case{120, 0x00FF00u}, Case{240, 0x0000FFu}}) {
    const double a = c.degrees * std::numbers::pi / 180;
    const int x = int(std::floor(100 + 90 * std::cos(a)));
    const int y = int(std::floor(100 + 90 * std::sin(a)));
    const TBpp32 px = ring.PixelGet(x, y);
    EXPECT_EQ(px.a, 255) << c.degrees;
    EXPECT_NEAR(px.r, (c.rgb >> 16) & 255, 12) << c.degrees;
    EXPECT_NEAR(px.g, (c.rgb >> 8) & 255, 12) << c.degrees;
    EXPECT_NEAR(px.b, c.rgb & 255, 12) << c.degrees;
  }
  EXPECT_EQ(ring.PixelGet(100, 100).a, 0);  // the hole
  EXPECT_EQ(ring.PixelGet(2, 2).a, 0);      // outside the ring
  const int edge = ring.PixelGet(156, 156).a;  // the inner edge (radius 80) is smoothed
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
}

TEST(ColorPalette, RingPicking) {
  RingPalette r;
  CColorPalette& p = r.p;
  // Between the square and the ring's inner edge nothing starts.
  p.OnMouseDown(100, 30, 1);
  EXPECT_FALSE(p.HueDragging());
  EXPECT_FALSE(p.SquareDragging());
  EXPECT_TRUE(p.Touched());
  // On the ring below the centre: angle pi / 2, hue 90; the square shows that hue.
  p.OnMouseDown(100, 190, 1);
  EXPECT_TRUE(p.HueDragging());
  EXPECT_NEAR(p.HueAngle(), std::numbers::pi / 2, 1e-12);
  const TBpp32 corner = p.Square().PixelGet(110, 0);
  EXPECT_EQ(corner, CColorPalette::HueColor(90));
  EXPECT_EQ(p.HueRadToHue(std::numbers::pi / 2), CColorPalette::HueColor(90));
  p.OnMouseUp(100, 190, 1);
  // In the square: the marker, relative to the square's corner.
  p.OnMouseDown(45 + 110, 45, 1);
  EXPECT_EQ(p.MarkerX(), 110);
  EXPECT_EQ(p.MarkerY(), 0);
  EXPECT_EQ(p.GetColor(), CColorPalette::HueColor(90));
  p.OnMouseUp(0, 0, 1);

  // The surface: the ring blended over the background, the square inside it, the ring marker
  // on the ring's centre line.
  p.UpdateView(TBpp32::FromValue(0xFF404040u));
  EXPECT_EQ(PalettePx(p.Surface(), 1, 1), 0xFF404040u);
  EXPECT_EQ(PalettePx(p.Surface(), 60, 100), PalettePx(p.Square(), 15, 55));
  const TBpp32 onRing = p.Surface().PixelGet(100 + 90, 100 + 30);
  EXPECT_EQ(onRing, p.RingColor().PixelGet(190, 130));
  // The ring marker at (100, 100 + 90): white inside its grey rim.
  EXPECT_EQ(PalettePx(p.Surface(), 100 + 5, 190), 0xFFFFFFFFu);
}

// Colours taken from the square come back to a pixel of exactly that colour: the search runs
// over the expected strip row and two rows on either side.
TEST(ColorPalette, EyedropperFindsTheExactPixel) {
  struct Case {
    int hueRow, x, y;
  };
  const Case cases[] = {
      {0, 195, 0},  {0, 100, 100}, {17, 150, 20}, {60, 195, 90}, {95, 30, 150}, {133, 180, 5},
      {179, 120, 60}, {45, 1, 1},  {150, 194, 178},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.hueRow << " at " << c.x << "," << c.y);
    StripPalette source;
    source.p.OnMouseDown(210, c.hueRow, 1);
    source.p.OnMouseUp(0, 0, 1);
    const TBpp32 colour = source.p.Square().PixelGet(c.x, c.y);

    StripPalette s;
    s.p.OnSpoit(colour);
    EXPECT_EQ(s.p.GetColor(), colour);
    EXPECT_EQ(s.p.GetColorBuffer(), colour);
  }
}

TEST(ColorPalette, EyedropperOnGreys) {
  struct Case {
    uint32_t colour;
    int distance;  // the nearest the square has
    int x, y;      // the first such pixel in the first row searched; -1: any
  };
  // The left column's greys step by 1.4 levels.
  for (const Case c : {Case{0xFFFFFFFFu, 0, 0, 0}, Case{0xFF000000u, 0, 0, 179},
                       Case{0xFF808080u, 1, -1, -1}}) {
    SCOPED_TRACE(c.colour);
    StripPalette s;
    s.p.OnSpoit(TBpp32::FromValue(c.colour));
    EXPECT_EQ(Distance(s.p.GetColorBuffer(), TBpp32::FromValue(c.colour)), c.distance);
    if (c.x >= 0) {
      EXPECT_EQ(s.p.MarkerX(), c.x);
      EXPECT_EQ(s.p.MarkerY(), c.y);
    }
    // Greys have hue 0: the strip at the chosen row is red.
    const TBpp32 hue = s.p.Strip().PixelGet(0, s.p.HuePos());
    EXPECT_EQ(hue.r, 255);
    EXPECT_LT(hue.g + hue.b, 30);
  }
  // On the ring the eyedropper searches the gradient of the colour's own hue.
  RingPalette r;
  const TBpp32 green = TBpp32::FromValue(0xFF40C040u);
  r.p.OnSpoit(green);
  EXPECT_NEAR(r.p.HueAngle(), 120 * std::numbers::pi / 180, 1e-9);
  EXPECT_LE(Distance(r.p.GetColorBuffer(), green), 12);
}

TEST(ColorPalette, MarkerRingsAndColour) {
  struct Case {
    uint32_t under;
    int rimLow, rimHigh;  // red of the rim pixel, which the white disc touches at a corner
  };
  // Over dark colours a light grey rim; over light ones it darkens toward 0x80.
  for (const Case c : {Case{0xFF000000u, 0xB8, 0xE8}, Case{0xFFFFFFFFu, 0x80, 0xA0}}) {
    SCOPED_TRACE(c.under);
    CColorPalette p;
    CImage32 image(100, 100);
    image.Fill(TBpp32::FromValue(c.under));
    p.DrawCurrent(&image, 50, 50, 1.0);
    EXPECT_EQ(PalettePx(image, 51, 51), c.under);      // inside radius 4
    EXPECT_EQ(PalettePx(image, 54, 50), 0xFFFFFFFFu);  // between 4 and 6
    EXPECT_EQ(PalettePx(image, 50, 54), 0xFFFFFFFFu);
    const int rim = image.PixelGet(56, 50).r;
    EXPECT_GE(rim, c.rimLow);
    EXPECT_LE(rim, c.rimHigh);
    EXPECT_EQ(PalettePx(image, 58, 50), c.under);  // beyond 7
  }
}

TEST(ColorPalette, Swatches) {
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u), blue = TBpp32::FromValue(0xFF0000FFu);
  CImage32 s(40, 40);
  s.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CColorPalette::DrawForeBG(&s, red, blue, 40, 24, false, 1.0);
  EXPECT_EQ(PalettePx(s, 30, 30), 0xFF0000FFu);
  EXPECT_EQ(PalettePx(s, 39, 39), 0xFF00007Fu);  // the frame: black at half opacity
  EXPECT_EQ(PalettePx(s, 10, 10), 0xFFFF0000u);
  EXPECT_EQ(PalettePx(s, 0, 10), 0xFF7F0000u);
  EXPECT_EQ(PalettePx(s, 23, 23), 0xFF7F0000u);  // the foreground lies over the background
  EXPECT_EQ(PalettePx(s, 30, 5), 0xFFFFFFFFu);

  // Emphasised at scale 2: two dark lines, then two light ones.
  CColorPalette::DrawForeBG(&s, red, blue, 40, 24, true, 2.0);
  EXPECT_EQ(PalettePx(s, 0, 10), 0xFF303030u);
  EXPECT_EQ(PalettePx(s, 1, 10), 0xFF303030u);
  EXPECT_EQ(PalettePx(s, 2, 10), 0xFFD0D0D0u);
  EXPECT_EQ(PalettePx(s, 3, 10), 0xFFD0D0D0u);
  EXPECT_EQ(PalettePx(s, 4, 10), 0xFFFF0000u);
  EXPECT_EQ(PalettePx(s, 38, 30), 0xFF00007Fu);  // the background's second line
  EXPECT_EQ(PalettePx(s, 37, 30), 0xFF0000FFu);

  CImage32 checker(40, 40);
  checker.Fill(TBpp32::FromValue(0xFF123456u));
  CColorPalette::DrawChecker(&checker, 4, true, 1.0);
  EXPECT_EQ(PalettePx(checker, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PalettePx(checker, 1, 20), 0xFFFF0000u);
  EXPECT_EQ(PalettePx(checker, 2, 20), 0xFF123456u);  // the margin
  EXPECT_EQ(PalettePx(checker, 4, 20), 0xFF808080u);
  EXPECT_EQ(PalettePx(checker, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PalettePx(checker, 12, 5), 0xFFE0E0E0u);
  EXPECT_EQ(PalettePx(checker, 12, 12), 0xFFFFFFFFu);
  CColorPalette::DrawChecker(&checker, 4.0);  // cells of 32, frames of 4
  EXPECT_EQ(PalettePx(checker, 3, 20), 0xFF808080u);
  EXPECT_EQ(PalettePx(checker, 20, 20), 0xFFFFFFFFu);
  EXPECT_EQ(PalettePx(checker, 35, 20), 0xFFE0E0E0u);

  CImage32 colour(10, 10);
  CColorPalette::DrawColor(&colour, TBpp32::FromValue(0xFF00FF00u), 1.0);
  EXPECT_EQ(PalettePx(colour, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(PalettePx(colour, 9, 0), 0xFF007F00u);
}

}  // namespace
}  // namespace kelm
