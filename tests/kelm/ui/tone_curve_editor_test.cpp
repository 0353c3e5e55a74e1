// The tone-curve editor: anchors added, grabbed, dragged, pinned and removed by the mouse in the
// editor's pixels, the master carried into the colour curves, and the drawing of the curves in
// their order and colours.
#include "kelm/ui/tone_curve_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelm {
namespace {

using CurvePoints = CInputOutputCurve::Points;

// Pixel of the curve point (u, v) in a 256 x 256 editor: x = 256 u, y = 255 - 256 v.
int CurvePxX(double u) { return int(std::lround(256 * u)); }
int CurvePxY(double v) { return int(std::lround(255 - 256 * v)); }

CInputOutputCurve CurveOf(const CurvePoints& points) {
  CInputOutputCurve c;
  c.Clear(points);
  return c;
}

void ExpectCurvePoints(const CInputOutputCurve& c, const CurvePoints& want) {
  ASSERT_EQ(c.Count(), int(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(c.ControlPoints()[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(c.ControlPoints()[i].y, want[i].y, 1e-9) << i;
  }
}

TEST(CurveEdit, PressTable) {
  const CurvePoints three = {{0, 0}, {0.5, 0.5}, {1, 1}};
  struct Case {
    const char* name;
    int x, y, button;
    bool dragging;
    int grabbed;
    CurvePoints after;
  };
  const Case cases[] = {
      // 12 pixels straight up from the line: 8.5 pixels off it.
      {"8 pixels off the line", 192, 255 - 192 - 12, 1, false, -1, three},
      {"on the line adds an anchor", 192, 255 - 192, 1, true, 2,
       {{0, 0}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}}},
      {"left of an anchor inserts before it", 64, 255 - 64, 1, true, 1,
       {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}}},
      {"near an anchor grabs it", 130, 255 - 127, 1, true, 1,
       {{0, 0}, {130 / 256.0, 127 / 256.0}, {1, 1}}},
      {"right button removes an inner anchor", 129, 255 - 128, 2, false, -1,
       {{0, 0}, {1, 1}}},
      {"right button keeps an end anchor", 1, 254, 2, false, -1, three},
      {"right button on the line adds nothing", 192, 255 - 192, 2, false, -1, three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInputOutputCurve curve = CurveOf(three);
    CCurveEdit edit;
    edit.OnMouseDown(&curve, c.x, c.y, c.button);
    EXPECT_TRUE(edit.Pressed());
    EXPECT_EQ(edit.Dragging(), c.dragging);
    if (c.dragging) {
      EXPECT_EQ(edit.Grabbed(), c.grabbed);
    }
    ExpectCurvePoints(curve, c.after);
    edit.OnMouseUp(&curve, c.x, c.y, c.button);
    EXPECT_FALSE(edit.Pressed());
    EXPECT_FALSE(edit.Dragging());
  }
}

TEST(CurveEdit, DragTable) {
  const CurvePoints four = {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}};
  struct Case {
    const char* name;
    double fromU, fromV;  // the press, on an anchor
    int toX, toY;         // the move, in pixels
    bool dragging;
    CurvePoints after;
  };
  const Case cases[] = {
      {"moves within the square", 0.25, 0.25, 64, 255 - 128, true,
       {{0, 0}, {0.25, 0.5}, {0.5, 0.5}, {1, 1}}},
      {"stops short of the right neighbour", 0.25, 0.25, 230, 255 - 64, true,
       {{0, 0}, {0.4999, 0.25}, {0.5, 0.5}, {1, 1}}},
      {"stops short of the left neighbour", 0.5, 0.5, 10, 255 - 128, true,
       {{0, 0}, {0.25, 0.25}, {0.2501, 0.5}, {1, 1}}},
      {"an inner anchor dragged out is removed", 0.5, 0.5, 128, 300, false,
       {{0, 0}, {0.25, 0.25}, {1, 1}}},
      {"an inner anchor dragged past the top is removed", 0.25, 0.25, 64, -5, false,
       {{0, 0}, {0.5, 0.5}, {1, 1}}},
      {"an end anchor dragged out is pinned to the edge", 0, 0, -40, 300, true,
       {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}}},
      {"the last anchor pinned at the top", 1, 1, 400, -40, true,
       {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 1}}},
      {"the last anchor pulled down", 1, 1, 300, 255 - 192, true,
       {{0, 0}, {0.25, 0.25}, {0.5, 0.5}, {1, 0.75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInputOutputCurve curve = CurveOf(four);
    CCurveEdit edit;
    edit.OnMouseDown(&curve, CurvePxX(c.fromU), CurvePxY(c.fromV), 1);
    ASSERT_TRUE(edit.Dragging());
    edit.OnMouseMove(&curve, c.toX, c.toY, 1);
    EXPECT_EQ(edit.Dragging(), c.dragging);
    ExpectCurvePoints(curve, c.after);
  }
}

TEST(CurveEdit, CursorTestsAndSizes) {
  const CInputOutputCurve curve = CurveOf({{0, 0}, {0.5, 0.5}, {1, 1}});
  CCurveEdit edit;
  // The cursor tests read v = 1 - y / height.
  EXPECT_TRUE(edit.OnVertex(&curve, 128, 128));
  EXPECT_TRUE(edit.OnVertex(&curve, 128 + 6, 128));
  EXPECT_FALSE(edit.OnVertex(&curve, 128 + 8, 128));
  EXPECT_TRUE(edit.OnLine(&curve, 64 + 4, 192 + 4));  // 5.7 pixels off
  EXPECT_FALSE(edit.OnLine(&curve, 64 + 6, 192 + 6));  // 8.5 pixels off

  // A 512-pixel editor: the cursor tests measure in 1/256 of the curve, the mouse in pixels.
  edit.Resize(512, 512);
  EXPECT_TRUE(edit.OnVertex(&curve, 256 + 12, 256));
  CInputOutputCurve far = curve;
  edit.OnMouseDown(&far, 256 + 12, 511 - 256 - 12 - 12, 1);  // 8.5 pixels off the line
  EXPECT_EQ(far.Count(), 3);
  // Sizes below a pixel are refused: the area stays as it was.
  edit.Resize(0, 100);
  edit.Resize(100, -1);
  EXPECT_EQ(edit.Width(), 512);
  EXPECT_EQ(edit.Height(), 512);
}

TEST(ToneCurve, MasterEditsReachTheColourCurves) {
  CToneCurve tone;
  EXPECT_EQ(tone.Channel(), CToneCurve::kMaster);
  tone.OnMouseDown(192, 255 - 192, 1);  // adds (0.75, 0.75) to the master
  tone.OnMouseMove(192, 255 - 224);
  // The colour curves took the master as it was before this move.
  ExpectCurvePoints(tone.Curve(CToneCurve::kRed), {{0, 0}, {0.75, 0.75}, {1, 1}});
  ExpectCurvePoints(tone.Curve(CToneCurve::kMaster), {{0, 0}, {0.75, 0.875}, {1, 1}});
  tone.OnMouseUp();
  tone.ApplyToRGB();
  for (int c : {CToneCurve::kRed, CToneCurve::kGreen, CToneCurve::kBlue}) {
    ExpectCurvePoints(tone.Curve(c), {{0, 0}, {0.75, 0.875}, {1, 1}});
  }

  // Editing a colour curve leaves the master and the other colours.
  tone.SetChannel(CToneCurve::kGreen);
  tone.OnMouseDown(192, 255 - 224, 1);  // on the anchor (0.75, 0.875)
  tone.OnMouseMove(192, 255 - 160);
  tone.OnMouseUp();
  ExpectCurvePoints(tone.Curve(CToneCurve::kGreen), {{0, 0}, {0.75, 0.625}, {1, 1}});
  ExpectCurvePoints(tone.Curve(CToneCurve::kMaster), {{0, 0}, {0.75, 0.875}, {1, 1}});
  ExpectCurvePoints(tone.Curve(CToneCurve::kBlue), {{0, 0}, {0.75, 0.875}, {1, 1}});

  tone.Init();
  EXPECT_EQ(tone.Channel(), CToneCurve::kMaster);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(tone.Curve(c).IsIdentity()) << c;
}

uint32_t CurvePx(const CImage32& image, int x, int y) { return image.PixelGet(x, y).Value(); }

TEST(CurveDraw, BackgroundCurveAndAnchors) {
  CImage32 image(256, 256);
  CCurveDraw::DrawBG(&image);
  EXPECT_EQ(CurvePx(image, 10, 10), 0xFFFFFFFFu);
  const TBpp32 line = image.PixelGet(128, 10);  // black at 32 over white
  EXPECT_EQ(line.a, 255);
  EXPECT_NEAR(line.r, 255 - 32, 1);
  EXPECT_EQ(image.PixelGet(10, 128), line);

  // The identity: column i at row (255 - i') / 255 * 256, i' = i * 255 / 256 (column 0 and 1
  // at row 256, below the image).
  const CInputOutputCurve identity;
  std::vector<double> table;
  identity.GetCurve8(table);
  CCurveDraw::DrawCurve(&image, &identity, TBpp32::FromValue(0xFFFF0000u), 255);
  struct Column {
    int x, y;
  };
  for (const Column c : {Column{2, 254}, Column{128, 128}, Column{200, 56}, Column{255, 1}}) {
    EXPECT_EQ(CurvePx(image, c.x, c.y), 0xFFFF0000u) << c.x;
    EXPECT_EQ(CCurveDraw::PosY(table, c.x, 256, 256), c.y) << c.x;
    EXPECT_NE(CurvePx(image, c.x, c.y - 1), 0xFFFF0000u) << c.x;
  }

  // End anchors: black squares with white centres, cut by the image's edges.
  CCurveDraw::DrawAnchor(&image, &identity);
  EXPECT_EQ(CurvePx(image, 2, 253), 0xFF000000u);
  EXPECT_EQ(CurvePx(image, 0, 255), 0xFFFFFFFFu);
  EXPECT_EQ(CurvePx(image, 253, 2), 0xFF000000u);
  EXPECT_EQ(CurvePx(image, 255, 0), 0xFFFFFFFFu);
  EXPECT_EQ(CurvePx(image, 3, 254), 0xFFFFFFFFu);
  EXPECT_EQ(CurvePx(image, 2, 252), 0xFFFFFFFFu);
  const CInputOutputCurve inner = CurveOf({{0, 0}, {0.5, 0.25}, {1, 1}});
  CCurveDraw::DrawAnchor(&image, &inner);
  EXPECT_EQ(CurvePx(image, 125, 189), 0xFF000000u);  // (128 - 3, 256 - 64 - 3)
  EXPECT_EQ(CurvePx(image, 130, 194), 0xFF000000u);
  EXPECT_EQ(CurvePx(image, 128, 192), 0xFF000000u);  // no white centre on an inner anchor
  EXPECT_EQ(CurvePx(image, 131, 192), 0xFFFFFFFFu);
}

// A step from 0 to 1 around the middle: the column of the step holds one connected vertical run,
// and every column's pixels touch the previous column's.
TEST(CurveDraw, SteepCurveStaysConnected) {
  const CInputOutputCurve step = CurveOf({{0, 0}, {0.49, 0}, {0.51, 1}, {1, 1}});
  CImage32 image(200, 150);
  image.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CCurveDraw::DrawCurve(&image, &step, TBpp32::FromValue(0xFF0000FFu), 255);
  int previousLow = -1, previousHigh = -1, tallest = 0;
  for (int x = 0; x < image.Width(); ++x) {
    int low = -1, high = -1, count = 0;
    for (int y = 0; y < image.Height(); ++y) {
      if (CurvePx(image, x, y) != 0xFF0000FFu) continue;
      if (low < 0) low = y;
      high = y;
      ++count;
    }
    if (low < 0) continue;  // a row on the image's edge (output 0 lies at row 150)
    EXPECT_EQ(count, high - low + 1) << "gap in column " << x;
    if (previousLow >= 0) {
      EXPECT_LE(low, previousHigh + 1) << x;
      EXPECT_GE(high, previousLow - 1) << x;
    }
    tallest = std::max(tallest, count);
    previousLow = low;
    previousHigh = high;
  }
  EXPECT_GE(tallest, 20);
}

TEST(ToneCurve, DrawsTheCurvesInOrder) {
  struct Case {
    int channel;
    uint32_t centre;  // the pixel all four identity curves share
  };
  // The current curve at full strength, the others at 32, drawn master, red, green, blue.
  for (const Case c : {Case{CToneCurve::kBlue, 0xFF0000FFu}, Case{CToneCurve::kGreen, 0}}) {
    CToneCurve tone;
    tone.SetChannel(c.channel);
    CImage32 image(256, 256);
    tone.Draw(&image);
    const TBpp32 p = image.PixelGet(128, 128);
    if (c.centre != 0) {
      EXPECT_EQ(p.Value(), c.centre);
    } else {
      // Green at full, then blue at 32 over it.
      EXPECT_EQ(p.r, 0);
      EXPECT_NEAR(p.g, 255 - 32, 1);
      EXPECT_NEAR(p.b, 32, 1);
    }
    EXPECT_EQ(image.PixelGet(2, 253).Value(), 0xFF000000u);  // the current curve's anchors
  }
}

}  // namespace
}  // namespace kelm
