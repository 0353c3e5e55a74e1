// The three track bars: drags in host coordinates, the handles' order and limits, the mapped
// single bar, the step bar's cells, their pictures, and bars too small to divide by.
#include "kelm/ui/track_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelm/image/pixel_convert.h"

namespace kelm {
namespace {

constexpr uint32_t kTrackBg = 0xFFFFFFFFu;
constexpr uint32_t kTrackGrey = 0xFFC0C0C0u;
constexpr uint32_t kTrackLine = 0xFF606060u;

uint32_t TrackPx(const CImage32& image, int x, int y) { return image.PixelGet(x, y).Value(); }

// A 200-pixel bar at (10, 5) over 0..100: two pixels a unit, handles at 20 and 60.
struct TwoHandles {
  CMultiTrackBar bar;
  TwoHandles() {
    bar.InitPos(10, 5, 200, 12);
    bar.InitRange(0, 100, 100);
    bar.AddPos(20);
    bar.AddPos(60);
  }
  static int X(double value) { return 10 + int(value * 2); }
};

TEST(MultiTrackBar, DragTable) {
  struct Case {
    const char* name;
    bool enabled, keepOrder;
    double upper, lower;  // < 0: as InitRange left them
    int pressX, pressY, moveX;
    int grabbed;
    double p0, p1;
  };
  const Case cases[] = {
      {"left past right stops a gap short", true, true, -1, -1, TwoHandles::X(20), 8,
       TwoHandles::X(80), 0, 59, 60},
      {"right past left stops a gap short", true, true, -1, -1, TwoHandles::X(61), 8,
       TwoHandles::X(5), 1, 20, 21},
      {"without keep-order handles pass", true, false, -1, -1, TwoHandles::X(20), 8,
       TwoHandles::X(80), 0, 80, 60},
      {"exactly between grabs the lower index", true, true, -1, -1, TwoHandles::X(40), 8,
       TwoHandles::X(40), 0, 40, 60},
      {"upper limit", true, false, 90, -1, TwoHandles::X(60), 8, 400, 1, 20, 90},
      {"lower limit", true, true, -1, 10, TwoHandles::X(20), 8, -50, 0, 10, 60},
      {"press above the bar", true, true, -1, -1, TwoHandles::X(20), 4, TwoHandles::X(50), -1,
       20, 60},
      {"press right of the bar", true, true, -1, -1, 210, 8, TwoHandles::X(50), -1, 20, 60},
      {"disabled", false, true, -1, -1, TwoHandles::X(20), 8, TwoHandles::X(50), -1, 20, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoHandles t;
    t.bar.SetEnabled(c.enabled);
    t.bar.SetKeepOrder(c.keepOrder);
    if (c.upper >= 0) t.bar.InitRange(0, 100, c.upper);
    if (c.lower >= 0) t.bar.SetMinOp(c.lower);
    t.bar.OnMouseDown(c.pressX, c.pressY);
    t.bar.OnMouseMove(c.moveX, 100);  // the row of a move does not matter
    EXPECT_EQ(t.bar.Dragging(), c.grabbed >= 0);
    t.bar.OnMouseUp(c.moveX, 100);
    EXPECT_FALSE(t.bar.Dragging());
    EXPECT_EQ(t.bar.Grabbed(), c.grabbed);
    EXPECT_DOUBLE_EQ(t.bar.Pos(0), c.p0);
    EXPECT_DOUBLE_EQ(t.bar.Pos(1), c.p1);
    // After the release moves change nothing.
    t.bar.OnMouseMove(TwoHandles::X(99), 8);
    EXPECT_DOUBLE_EQ(t.bar.Pos(0), c.p0);
    EXPECT_DOUBLE_EQ(t.bar.Pos(1), c.p1);
  }
}

TEST(MultiTrackBar, SettersKeepOrderAndLimits) {
  TwoHandles t;
  t.bar.SetPos(0, 150);  // past its neighbour, then past the top
  EXPECT_DOUBLE_EQ(t.bar.Pos(0), 59);
  t.bar.SetPosForce(0, 150);
  EXPECT_DOUBLE_EQ(t.bar.Pos(0), 100);
  t.bar.SetPosForce(0, 20);
  t.bar.SetPos(1, -20);
  EXPECT_DOUBLE_EQ(t.bar.Pos(1), 21);
  t.bar.SetPosForce(1, -20);
  EXPECT_DOUBLE_EQ(t.bar.Pos(1), 0);

  // Indices outside the list: ignored, read as 0.
  t.bar.SetPos(2, 50);
  t.bar.SetPosForce(-1, 50);
  EXPECT_EQ(t.bar.PosNum(), 2);
  EXPECT_DOUBLE_EQ(t.bar.Pos(2), 0);
  EXPECT_DOUBLE_EQ(t.bar.Pos(-1), 0);

  // The middle handle of three goes between its neighbours; the ends do not move.
  CMultiTrackBar levels;
  levels.InitPos(0, 0, 256, 10);
  levels.InitRange(0, 255, 255);
  levels.AddPos(10);
  levels.AddPos(30);
  levels.AddPos(200);
  levels.SetMiddle(1);
  levels.SetMiddle(0);
  levels.SetMiddle(2);
  EXPECT_DOUBLE_EQ(levels.Pos(0), 10);
  EXPECT_DOUBLE_EQ(levels.Pos(1), 105);
  EXPECT_DOUBLE_EQ(levels.Pos(2), 200);

  // New handles are clamped; an empty range changes nothing.
  CMultiTrackBar one;
  one.InitRange(0, 100, 50);
  one.SetMinOp(5);
  one.AddPos(80);
  one.AddPos(-1);
  EXPECT_DOUBLE_EQ(one.Pos(0), 50);
  EXPECT_DOUBLE_EQ(one.Pos(1), 5);
  one.InitRange(7, 7, 7);
  EXPECT_DOUBLE_EQ(one.Min(), 0);
  EXPECT_DOUBLE_EQ(one.Max(), 100);
  double v = 70;
  one.UpperLimit(&v);
  EXPECT_DOUBLE_EQ(v, 50);
  v = 1;
  one.LowerLimit(&v);
  EXPECT_DOUBLE_EQ(v, 5);

  CMultiTrackBar none;
  EXPECT_EQ(none.NearestIndex(50), -1);
  none.OnMouseDown(50, 5);
  EXPECT_FALSE(none.Dragging());
}

TEST(MultiTrackBar, ViewAndValueConvertBothWays) {
  TwoHandles t;
  t.bar.InitRange(-50, 150, 150);
  double v = 0, x = 0;
  t.bar.ViewToValue(50, &v);
  EXPECT_DOUBLE_EQ(v, 0);
  t.bar.ValueToView(100, &x);
  EXPECT_DOUBLE_EQ(x, 150);
  EXPECT_EQ(t.bar.NearestIndex(150), 1);
}

TEST(MultiTrackBar, Pictures) {
  // One handle without arrows: the filled ramp up to its column, then the frame.
  CMultiTrackBar one;
  one.InitPos(0, 0, 100, 10);
  one.AddPos(50);
  one.UpdateView(1.0);
  const TBpp32 start = one.PixelGet(1, 1);  // weight 255 / 100 = 2 from the light highlight
  EXPECT_NEAR(start.r, UIColorHighlight2().r, 1);
  EXPECT_NEAR(start.g, UIColorHighlight2().g, 1);
  EXPECT_NEAR(start.b, UIColorHighlight2().b, 1);
  EXPECT_EQ(TrackPx(one, 50, 5), UIColorHighlight3().Value());
  EXPECT_EQ(TrackPx(one, 51, 5), kTrackBg);
  for (int x : {0, 50, 99}) {
    EXPECT_EQ(TrackPx(one, x, 0), kTrackLine) << x;
    EXPECT_EQ(TrackPx(one, x, 9), kTrackLine) << x;
  }
  EXPECT_EQ(TrackPx(one, 0, 5), kTrackLine);
  EXPECT_EQ(TrackPx(one, 99, 5), kTrackLine);
  // The ramp grows from the light toward the strong highlight.
  const TBpp32 mid = one.PixelGet(40, 5);
  EXPECT_LT(mid.r, UIColorHighlight2().r);
  EXPECT_GT(mid.r, UIColorHighlight().r);

  // Two handles: black marks pointing up at their columns, a white stretch between.
  CMultiTrackBar two;
  two.InitPos(0, 0, 100, 12);
  two.AddPos(25);
  two.AddPos(75);
  two.UpdateView(1.0);
  EXPECT_EQ(TrackPx(two, 25, 5), 0xFF000000u);
  EXPECT_EQ(TrackPx(two, 75, 5), 0xFF000000u);
  EXPECT_EQ(TrackPx(two, 50, 5), kTrackBg);
  EXPECT_EQ(TrackPx(two, 25, 10), kTrackBg);  // below the marks

  // An arrow's opaque pure blue is transparent; its other pixels are copied.
  CImage32 arrow(5, 3);
  arrow.Fill(TBpp32::FromValue(0xFF0000FFu));
  arrow.PixelSet(2, 1, TBpp32::FromValue(0xFFFF0000u));
  two.AddArrow(arrow, 4);
  ASSERT_EQ(two.ArrowNum(), 1);
  EXPECT_EQ(two.ArrowImg(1), nullptr);
  two.UpdateView(1.0);
  EXPECT_EQ(TrackPx(two, 25, 5), 0xFFFF0000u);  // x 25 - 5 / 2 = 23, pixel 2 of the arrow
  EXPECT_EQ(TrackPx(two, 24, 5), kTrackBg);
  EXPECT_EQ(TrackPx(two, 75, 5), 0xFF000000u);  // the second handle has no arrow

  // Disabled: grey, no frame.
  two.SetEnabled(false);
  two.UpdateView(1.0);
  for (int x : {0, 25, 99}) EXPECT_EQ(TrackPx(two, x, 0), kTrackGrey);

  // Blt redraws into the host's image at the rect's corner.
  CMultiTrackBar placed;
  placed.InitPos(7, 3, 20, 6);
  placed.AddPos(0);
  CImage32 host(40, 20);
  host.Fill(TBpp32::FromValue(0xFF123456u));
  placed.Blt(&host, 1.0);
  EXPECT_EQ(TrackPx(host, 6, 3), 0xFF123456u);
  EXPECT_EQ(TrackPx(host, 7, 3), kTrackLine);
  EXPECT_EQ(TrackPx(host, 26, 8), kTrackLine);
  EXPECT_EQ(TrackPx(host, 27, 8), 0xFF123456u);
}

TEST(TrackbarGrad, RampEndsAndNegative) {
  CImage32 image(64, 3);
  image.Fill(TBpp32::FromValue(kTrackBg));
  DrawTrackbarGrad(&image, -1);
  EXPECT_EQ(TrackPx(image, 0, 0), kTrackBg);
  DrawTrackbarGrad(&image, 100);  // past the end: the whole width is ramp
  EXPECT_EQ(TrackPx(image, 0, 2), UIColorHighlight2().Value());
  const TBpp32 last = image.PixelGet(63, 1);  // weight 255 * 63 / 64 = 251
  EXPECT_NEAR(last.r, UIColorHighlight().r, 2);
  EXPECT_NEAR(last.g, UIColorHighlight().g, 2);
  EXPECT_NEAR(last.b, UIColorHighlight().b, 2);
}

// The brush size slider's mapping.
struct SizeBar {
  CSingleTrackBar bar;
  SizeBar() {
    bar.InitPos(20, 0, 200, 10);
    const double points[][2] = {{0, 0}, {0.5, 25}, {0.75, 50}, {1, 100}, {1.5, 500}, {2, 2000}};
    for (const auto& p : points) bar.AddPosValue(p[0] / 2, p[1]);
    bar.SetMinValue(1);
  }
};

TEST(SingleTrackBar, MouseMapsThePositionTable) {
  struct Case {
    int x;  // host x of a move during the drag
    double position, value;
  };
  const Case cases[] = {
      {20 + 50, 50, 25},   {20 + 75, 75, 50},     {20 + 100, 100, 100}, {20 + 150, 150, 500},
      {20 + 175, 175, 1250}, {20 + 500, 500, 2000},  // past the bar: held by the mapper only
      {0, 0, 0},  // left of the bar: position 0, and no lower bound from the mouse
  };
  SizeBar s;
  s.bar.OnMouseDown(20 + 100, 5);
  ASSERT_TRUE(s.bar.Dragging());
  EXPECT_DOUBLE_EQ(s.bar.GetValue(), 100);
  for (const Case& c : cases) {
    s.bar.OnMouseMove(c.x, 5);
    EXPECT_DOUBLE_EQ(s.bar.Position(), c.position) << c.x;
    EXPECT_DOUBLE_EQ(s.bar.GetValue(), c.value) << c.x;
  }
  s.bar.OnMouseUp(0, 0);
  s.bar.OnMouseMove(20 + 100, 5);
  EXPECT_DOUBLE_EQ(s.bar.GetValue(), 0);

  // Presses outside the rect and on a disabled bar start nothing.
  s.bar.OnMouseDown(19, 5);
  s.bar.OnMouseDown(20 + 50, 10);
  EXPECT_FALSE(s.bar.Dragging());
  s.bar.SetEnabled(false);
  s.bar.OnMouseDown(20 + 50, 5);
  EXPECT_FALSE(s.bar.Dragging());
  s.bar.UpdateView();
  EXPECT_EQ(TrackPx(s.bar, 0, 0), kTrackGrey);
}

TEST(SingleTrackBar, SetValueAppliesTheLowerBound) {
  SizeBar s;
  s.bar.SetValue(50);
  EXPECT_DOUBLE_EQ(s.bar.Position(), 75);
  s.bar.SetValue(0.25);
  EXPECT_DOUBLE_EQ(s.bar.GetValue(), 1);
  s.bar.SetMinValue(30);
  s.bar.UpdateValue();
  EXPECT_DOUBLE_EQ(s.bar.GetValue(), 30);
  s.bar.UpdateView();
  const int column = int(s.bar.Position());
  EXPECT_EQ(TrackPx(s.bar, column, 5), UIColorHighlight3().Value());
  EXPECT_EQ(TrackPx(s.bar, column + 1, 5), kTrackBg);
  EXPECT_EQ(TrackPx(s.bar, 199, 0), kTrackLine);

  CSingleTrackBar fresh;  // no lower bound set yet
  fresh.SetValue(5);
  EXPECT_DOUBLE_EQ(fresh.GetValue(), 999999.0);
}

TEST(StepTrackBar, FiveCellsOfTwentyPixels) {
  CStepTrackBar bar;
  bar.InitPos(0, 0, 100, 10);
  bar.InitRange(0, 4, 2);
  EXPECT_EQ(bar.Step(), 5);
  bar.UpdateView();
  const TBpp32 on = bar.PixelGet(1, 1);
  EXPECT_NE(on.Value(), kTrackBg);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const uint32_t cell = k <= 2 ? on.Value() : kTrackBg;
    EXPECT_EQ(TrackPx(bar, 20 * k, 5), 0xFF808080u);
    EXPECT_EQ(TrackPx(bar, 20 * k + 1, 5), cell);
    EXPECT_EQ(TrackPx(bar, 20 * k + 18, 8), cell);
    EXPECT_EQ(TrackPx(bar, 20 * k + 19, 5), 0xFF808080u);
    EXPECT_EQ(TrackPx(bar, 20 * k + 5, 0), 0xFF808080u);
    EXPECT_EQ(TrackPx(bar, 20 * k + 5, 9), 0xFF808080u);
  }
  // The "on" cells: the light highlight halfway toward the strong one.
  EXPECT_NEAR(on.r, (UIColorHighlight2().r + UIColorHighlight().r) / 2, 1);
  EXPECT_NEAR(on.b, (UIColorHighlight2().b + UIColorHighlight().b) / 2, 1);
}

TEST(StepTrackBar, MouseAndRangeTable) {
  struct Case {
    int pressX, moveX, value;
  };
  const Case cases[] = {
      {5, 5, 0}, {5, 19, 0}, {5, 20, 1}, {5, 99, 4}, {5, 150, 4}, {95, -30, 0}, {45, 61, 3},
  };
  for (const Case& c : cases) {
    CStepTrackBar bar;
    bar.InitPos(0, 0, 100, 10);
    bar.InitRange(0, 4, 2);
    bar.OnMouseDown(c.pressX, 5);
    bar.OnMouseMove(c.moveX, 50);
    bar.OnMouseUp(c.moveX, 50);
    EXPECT_EQ(bar.GetValue(), c.value) << c.pressX << " to " << c.moveX;
  }
  CStepTrackBar bar;
  bar.InitPos(10, 10, 100, 10);
  bar.InitRange(3, 7, 9);  // stored as given
  EXPECT_EQ(bar.GetValue(), 9);
  bar.SetValue(9);
  EXPECT_EQ(bar.GetValue(), 7);
  bar.SetValue(-1);
  EXPECT_EQ(bar.GetValue(), 3);
  bar.OnMouseDown(5, 15);  // outside
  EXPECT_FALSE(bar.Dragging());
  bar.SetEnabled(false);
  bar.OnMouseDown(50, 15);
  EXPECT_FALSE(bar.Dragging());
  bar.InitRange(5, 4, 4);
  EXPECT_EQ(bar.Step(), 1);
}

// Sizes below a pixel and cells without width: the value arithmetic would divide by zero, so
// the bars keep their surfaces and ignore the mouse until they have room.
TEST(TrackBarsTooSmall, IgnoreTheMouseAndKeepTheirSurface) {
  CStepTrackBar steps;
  steps.InitPos(0, 0, 10, 8);
  steps.InitRange(0, 99, 3);
  steps.OnMouseDown(5, 4);
  steps.OnMouseMove(9, 4);
  EXPECT_EQ(steps.GetValue(), 3);
  EXPECT_FALSE(steps.Dragging());
  steps.UpdateView();
  for (int x = 0; x < 10; ++x) EXPECT_EQ(TrackPx(steps, x, 4), 0xFF808080u) << x;

  TwoHandles multi;
  multi.bar.OnMouseDown(TwoHandles::X(60), 8);
  ASSERT_TRUE(multi.bar.Dragging());
  multi.bar.InitPos(10, 5, 0, 12);
  multi.bar.OnMouseMove(TwoHandles::X(90), 8);
  EXPECT_DOUBLE_EQ(multi.bar.Pos(1), 60);
  EXPECT_EQ(multi.bar.Width(), 200);
  double v = -1;
  multi.bar.ViewToValue(30, &v);
  EXPECT_TRUE(std::isfinite(v));
  multi.bar.InitPos(10, 5, 200, 0);
  EXPECT_EQ(multi.bar.Height(), 12);

  SizeBar single;
  single.bar.OnMouseDown(20 + 100, 5);
  single.bar.InitPos(20, 0, 0, 10);
  single.bar.OnMouseMove(20 + 150, 5);
  EXPECT_DOUBLE_EQ(single.bar.GetValue(), 100);
  EXPECT_EQ(single.bar.Width(), 200);
}

}  // namespace
}  // namespace kelm
