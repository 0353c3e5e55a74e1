#include "dizov/brush/brush_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dizov/brush/brush_engine_link.h"
#include "dizov/model/dizov_grid.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {
namespace {

using V = CVector2<double>;

CDizovAlign Circle(int cx, int cy) {
  CDizovAlign a;
  a.SetBrush(CDizovAlign::BRUSH_CIRCLE);
  a.centerX = cx;
  a.centerY = cy;
  return a;
}

TEST(BrushSnap, CirclePathLiesOnTheCircleThroughTheFirstPoint) {
  const struct {
    int cx, cy, ox, oy;
    double x, y;
    size_t n;
  } cases[] = {
      {100, 100, 0, 0, 130, 140, size_t(4 * std::numbers::pi * 50)},  // r = 50: 628 points
      {100, 100, 20, 10, 110, 90, size_t(4 * std::numbers::pi * 30)},  // centre (80, 90): r = 30
      {0, 0, 0, 0, 0.5, 0, 70},  // n = trunc(2 pi) = 6 raised to 10 n + 10
      {5, 5, 0, 0, 5, 5, 10},    // first point on the centre: 10 points at the centre
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const CDizovAlign a = Circle(c.cx, c.cy);
    CDizovBrushSnap s;
    s.Init(&a, c.x, c.y, c.ox, c.oy);
    ASSERT_EQ(s.path.size(), c.n);
    EXPECT_EQ(s.index, -1);
    const double cx = c.cx - c.ox, cy = c.cy - c.oy;
    const double r = std::hypot(c.x - cx, c.y - cy);
    for (size_t i = 0; i < s.path.size(); ++i) {
      const V& p = s.path[i];
      EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-9);
      const double t = 2 * std::numbers::pi * double(i) / double(c.n);
      EXPECT_NEAR(p.x, cx + r * std::cos(t), 1e-9);
      EXPECT_NEAR(p.y, cy + r * std::sin(t), 1e-9);
    }
    EXPECT_TRUE(s.DoLoop(&a));
  }
}

TEST(BrushSnap, FarCircleCentreIsCapped) {
  const CDizovAlign a = Circle(2000000000, 0);
  CDizovBrushSnap s;
  s.Init(&a, 0, 0, 0, 0);
  EXPECT_EQ(s.path.size(), size_t(CDizovBrushSnap::kMaxCirclePoints));
}

TEST(BrushSnap, PathsOfOtherRulers) {
  CDizovBrushSnap s;
  s.path = {{1, 1}};
  s.index = 0;
  s.Init(nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(s.path.empty());
  EXPECT_EQ(s.index, -1);
  EXPECT_FALSE(s.DoLoop(nullptr));

  CDizovAlign a;
  a.SetBrushCustomVertex({{10, 10}, {20, 10}, {20, 30}});
  s.Init(&a, 0, 0, 5, -5);
  EXPECT_EQ(s.path, (std::vector<V>{{5, 15}, {15, 15}, {15, 35}}));
  EXPECT_FALSE(s.DoLoop(&a));
  a.SetBrushCustomVertex({{10, 10}, {20, 10}, {10.5, 10.5}});
  s.Init(&a, 0, 0, 0, 0);
  EXPECT_TRUE(s.DoLoop(&a));  // ends 0.707 apart

  a.SetBrush(CDizovAlign::BRUSH_CURVE);
  a.curve = {{0, 0}, {10, 0}};
  s.Init(&a, 0, 0, 50, 50);  // curves ignore the layer offset
  ASSERT_EQ(s.path.size(), 22u);  // trunc(10 / 0.5) + 1 steps and the end point
  EXPECT_EQ(s.path.front(), V(0, 0));
  EXPECT_EQ(s.path.back(), V(10, 0));
  for (size_t i = 1; i < s.path.size(); ++i) EXPECT_GT(s.path[i].x, s.path[i - 1].x);
  EXPECT_FALSE(s.DoLoop(&a));
  a.curve = {{0, 0}};
  s.Init(&a, 0, 0, 0, 0);
  EXPECT_TRUE(s.path.empty());

  for (auto b : {CDizovAlign::BRUSH_PARA, CDizovAlign::BRUSH_RADIAL, CDizovAlign::BRUSH_GRID}) {
    a.SetBrush(b);
    s.Init(&a, 3, 3, 0, 0);
    EXPECT_TRUE(s.path.empty());
    EXPECT_FALSE(s.DoLoop(&a));
  }
}

CStrokePoint Pt(double x, double y, double pressure = 1.0) {
  CStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

std::vector<V> Positions(const std::vector<CStrokePoint>& pts) {
  std::vector<V> out;
  for (const CStrokePoint& p : pts) out.emplace_back(p.x, p.y);
  return out;
}

TEST(BrushSnap, GetsWalksAnOpenPathAndStopsAtItsEnds) {
  CDizovAlign a;
  a.SetBrushCustomVertex({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
  CDizovBrushSnap s;
  s.Init(&a, 0, 0, 0, 0);
  // Each row: input point, expected stroke points, index afterwards.
  const struct {
    V in;
    std::vector<V> out;
    int index;
  } steps[] = {
      {{12, 5}, {{10, 0}}, 1},                    // first point: the nearest vertex
      {{33, 0}, {{20, 0}, {30, 0}}, 3},           // walks while strictly closer
      {{100, 0}, {{40, 0}}, 4},                   // the end: the next neighbour is itself
      {{200, 0}, {{40, 0}}, 4},                   // stays there
      {{-50, 3}, {{30, 0}, {20, 0}, {10, 0}, {0, 0}}, 0},
      {{-60, 0}, {{0, 0}}, 0},                    // the other end
      {{25, 0}, {{10, 0}, {20, 0}}, 2},           // a tie at 25 between 20 and 30: stops at 20
  };
  // The same walk through the form that fills a caller's buffer, kept across the steps as the
  // stroke handler keeps it: each call replaces what the last one left there.
  CDizovBrushSnap t;
  t.Init(&a, 0, 0, 0, 0);
  std::vector<CStrokePoint> buffer = {Pt(-7, -7), Pt(-8, -8)};
  CStrokePoint prev = Pt(0, 0);
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << st.in.x << "," << st.in.y);
    const CStrokePoint p = Pt(st.in.x, st.in.y);
    EXPECT_EQ(Positions(s.Gets(&a, p, prev)), st.out);
    EXPECT_EQ(s.index, st.index);
    t.Gets(&a, p, prev, buffer);
    EXPECT_EQ(Positions(buffer), st.out);
    EXPECT_EQ(t.index, st.index);
    prev = p;
  }
  // No ruler: the point itself, alone in the buffer.
  t.Gets(nullptr, Pt(3, 4), prev, buffer);
  EXPECT_EQ(Positions(buffer), (std::vector<V>{{3, 4}}));
}

TEST(BrushSnap, GetsLoopsOnAClosedCurveAndACircle) {
  CDizovAlign a;
  // A square whose last vertex lies within 1 pixel of the first: walked as a loop.
  a.SetBrushCustomVertex({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5}});
  CDizovBrushSnap s;
  s.Init(&a, 0, 0, 0, 0);
  ASSERT_TRUE(s.DoLoop(&a));
  EXPECT_EQ(Positions(s.Gets(&a, Pt(0, 9), Pt(0, 0))), (std::vector<V>{{0, 10}}));
  // From vertex 3 toward (-1, -1): vertex 4, then past the end to vertex 0.
  EXPECT_EQ(Positions(s.Gets(&a, Pt(1, -1), Pt(0, 9))), (std::vector<V>{{0, 0.5}, {0, 0}}));
  EXPECT_EQ(s.index, 0);
  EXPECT_EQ(Positions(s.Gets(&a, Pt(10, -3), Pt(1, -1))), (std::vector<V>{{10, 0}}));

  // A circle: a quarter turn walks through the vertices between, in order.
  const CDizovAlign c = Circle(0, 0);
  s.Init(&c, 10, 0, 0, 0);  // r = 10: n = 125
  ASSERT_EQ(s.path.size(), 125u);
  auto first = s.Gets(&c, Pt(10, 0), Pt(10, 0));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(s.index, 0);
  auto quarter = s.Gets(&c, Pt(0, 10), Pt(10, 0));
  EXPECT_EQ(s.index, 31);  // 125 / 4 = 31.25: vertex 31 is the nearest to (0, 10)
  ASSERT_EQ(quarter.size(), 31u);
  for (size_t i = 0; i < quarter.size(); ++i) {
    EXPECT_EQ(V(quarter[i].x, quarter[i].y), s.path[i + 1]);
  }
  // Backwards over vertex 0 to the end of the list.
  const V target = s.path[123];
  auto back = s.Gets(&c, Pt(target.x, target.y), Pt(0, 10));
  EXPECT_EQ(s.index, 123);
  ASSERT_EQ(back.size(), 33u);  // 30 .. 0, 124, 123
  EXPECT_EQ(V(back[30].x, back[30].y), s.path[0]);
  EXPECT_EQ(V(back[31].x, back[31].y), s.path[124]);
}

TEST(BrushSnap, GetsSpreadsStylusValuesOverThePoints) {
  CDizovAlign a;
  a.SetBrushCustomVertex({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
  CDizovBrushSnap s;
  s.Init(&a, 0, 0, 0, 0);
  s.Gets(&a, Pt(0, 0), Pt(0, 0));
  CStrokePoint prev = Pt(0, 0, 0.2), p = Pt(40, 0, 0.6);
  prev.altitude = 0.0, p.altitude = 1.0;
  prev.extra = 1.0, p.extra = 0.0;
  prev.speed = 0.0, p.speed = 0.4;
  prev.azimuth = 0.9, p.azimuth = 0.1;  // shorter way across 0
  prev.time = 5, p.time = 77;
  const auto out = s.Gets(&a, p, prev);
  ASSERT_EQ(out.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double t = double(i) / 4;  // the last point is 3/4 of the way, not at p
    EXPECT_DOUBLE_EQ(out[i].pressure, 0.2 + 0.4 * t);
    EXPECT_DOUBLE_EQ(out[i].altitude, t);
    EXPECT_DOUBLE_EQ(out[i].extra, 1 - t);
    EXPECT_DOUBLE_EQ(out[i].speed, 0.4 * t);
    EXPECT_DOUBLE_EQ(out[i].azimuth, CStylusParam::AzimuthInterpolate(0.9, 0.1, t));
    EXPECT_EQ(out[i].time, 77u);
  }
  // A single point keeps every value of p.
  const auto one = s.Gets(&a, Pt(30, 0, 0.33), prev);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].pressure, 0.33);
}

TEST(BrushSnap, OtherRulersAndEmptyPathsReturnTheInputPoint) {
  CDizovBrushSnap s;
  CStrokePoint p = Pt(3.5, 4.5, 0.7);
  p.time = 9;
  const auto none = s.Gets(nullptr, p, Pt(0, 0));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].x, 3.5);
  EXPECT_EQ(none[0].pressure, 0.7);
  CDizovAlign a;
  a.SetBrush(CDizovAlign::BRUSH_PARA);
  EXPECT_EQ(s.Gets(&a, p, Pt(0, 0)).size(), 1u);
  EXPECT_EQ(s.Get(&a, 1, 2), V(1, 2));
  a.SetBrush(CDizovAlign::BRUSH_CURVE);  // no control points: no path
  s.Init(&a, 0, 0, 0, 0);
  const auto empty = s.Gets(&a, p, Pt(0, 0));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].y, 4.5);
  EXPECT_EQ(s.Get(&a, 1, 2), V(1, 2));
  // Get on a path steps one vertex.
  a.SetBrushCustomVertex({{0, 0}, {10, 0}, {20, 0}});
  s.Init(&a, 0, 0, 0, 0);
  EXPECT_EQ(s.Get(&a, 19, 0), V(20, 0));
  EXPECT_EQ(s.Get(&a, -5, 0), V(10, 0));
}

TEST(BrushSnap, SnapShapeByShape) {
  CDizovGrid grid;
  grid.SetGridPixel(10, 10);
  grid.SetEnabled(true);
  CDizovAlign a;
  const int dpi = 254;  // 1 cm = 100 pixels
  const struct {
    CDizovAlign::TShape shape;
    bool enabled;
    double x, y, wx, wy;
  } cases[] = {
      {CDizovAlign::SHAPE_NONE, true, 14.4, 15.6, 14, 16},   // whole pixels only
      {CDizovAlign::SHAPE_GRID, true, 14.4, 15.6, 10, 20},
      {CDizovAlign::SHAPE_GRID, true, 15.0, -15.0, 10, -10},  // a half goes down; negatives toward 0
      {CDizovAlign::SHAPE_GRID, false, 14.4, 15.6, 14, 16},  // grid off: whole pixels
      {CDizovAlign::SHAPE_CM, false, 149.0, 151.0, 100, 200},  // cm and mm snap with the grid off
      {CDizovAlign::SHAPE_MM, false, 14.0, 16.0, 10, 20},
      {CDizovAlign::SHAPE_MM, true, 14.0, 16.0, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.shape) << " " << c.x);
    grid.SetEnabled(c.enabled);
    a.SetShape(c.shape);
    double ox = -1, oy = -1;
    a.SnapShape(&grid, 1.0, 500, 500, dpi, c.x, c.y, &ox, &oy);
    EXPECT_DOUBLE_EQ(ox, c.wx);
    EXPECT_DOUBLE_EQ(oy, c.wy);
  }
  double ox = -1, oy = -1;
  a.SnapShape(nullptr, 1.0, 500, 500, dpi, 3, 3, &ox, &oy);
  EXPECT_EQ(ox, -1);  // no grid: nothing written
  // Through the model's brush-engine seam.
  CDizovBrushEngineLink link;
  a.SetShape(CDizovAlign::SHAPE_CM);
  link.SnapShape(&a, &grid, 1.0, 500, 500, dpi, 149.0, 40, &ox, &oy);
  EXPECT_EQ(ox, 100);
  EXPECT_EQ(oy, 0);
  a.SetBrush(CDizovAlign::BRUSH_3D);
  EXPECT_TRUE(link.Brush3D(&a));
  a.SetBrush(CDizovAlign::BRUSH_CURVE);
  EXPECT_FALSE(link.Brush3D(&a));
  EXPECT_FALSE(link.Brush3D(nullptr));
}

TEST(BrushSnap, SnapGridWritesOnlyTheUnitThatIsOn) {
  CDizovAlign a;
  CDizovGrid grid;
  const int dpi = 254;
  const int w = 300, h = 200;
  double ox = 0, oy = 0;
  auto snap = [&](double x, double y, double zoom = 1.0) {
    ox = oy = -1;
    a.SnapGrid(&grid, zoom, w, h, dpi, x, y, &ox, &oy);
  };
  grid.SetGridPixel(10, 20);
  grid.SetSubdiv(2);
  snap(7.6, 16);  // steps 5 and 10
  EXPECT_DOUBLE_EQ(ox, 10);
  EXPECT_DOUBLE_EQ(oy, 20);
  grid.SetGridMm(5, 5);  // 5 mm = 50 pixels
  snap(76, 24);
  EXPECT_DOUBLE_EQ(ox, 100);
  EXPECT_DOUBLE_EQ(oy, 0);
  grid.SetGridDiv(3, 4);  // 100 and 50
  snap(151, 74);
  EXPECT_DOUBLE_EQ(ox, 200);
  EXPECT_DOUBLE_EQ(oy, 50);
  grid.SetGridCm(1, 1);
  snap(151, 49, 0.5);  // 1 cm cells of 50 screen pixels
  EXPECT_DOUBLE_EQ(ox, 200);
  EXPECT_DOUBLE_EQ(oy, 0);
  snap(151, 49, 1.0);  // 100 screen pixels: millimetre lines are shown and snapped to
  EXPECT_DOUBLE_EQ(ox, 150);
  EXPECT_DOUBLE_EQ(oy, 50);
  grid.SetGridInch(1, 1);  // no snapping by inches
  snap(151, 49);
  EXPECT_EQ(ox, -1);
  // Spacings of 0 from a settings file leave the point where it is.
  grid.SetUnit(CDizovGrid::UNIT_PIXEL);
  grid.pixelX = 0;
  grid.pixelY = 0;
  snap(7.25, 3.5);
  EXPECT_EQ(ox, 7.25);
  EXPECT_EQ(oy, 3.5);
  grid.SetUnit(CDizovGrid::UNIT_DIV);
  grid.divX = 0;
  snap(7.25, 3.5);
  EXPECT_EQ(ox, -1);
}

}  // namespace
}  // namespace kelm
