#include "kelm/base/math_catmull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelm/base/math_bezier.h"
#include "kelm/base/math_points.h"

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;
using kelm::CCatmullRom;

TEST(CCatmullRom, InterpPassesThroughTheInnerPointsAndMatchesTheBezierForm) {
  EXPECT_EQ(CCatmullRom::Interp(0, 0, 10, 10, 0), 0);
  EXPECT_EQ(CCatmullRom::Interp(0, 0, 10, 10, 1), 10);
  // The uniform Catmull-Rom segment is the Bezier with handles (p2 - p0) / 6 and (p3 - p1) / 6.
  const V p0(-3, 2), p1(0, 0), p2(7, 5), p3(9, -4);
  kelm::CBezier bx, by;
  kelm::PointsToBezier(&p0, &p1, &p2, &p3, &bx, &by, 1.0 / 6);
  for (double t = -0.5; t <= 1.5; t += 0.0625) {
    const V c = CCatmullRom::Interp(p0, p1, p2, p3, t);
    EXPECT_NEAR(c.x, bx.GetPos(t), 1e-12) << t;
    EXPECT_NEAR(c.y, by.GetPos(t), 1e-12) << t;
  }
}

TEST(CCatmullRom, GetPosClampAndPredictDifferOnlyAtTheEnds) {
  const Pts pts = {{0, 0}, {10, 0}, {20, 10}, {30, 10}};
  double cx, cy, px, py;
  // Segment 1 has real neighbours on both sides.
  EXPECT_TRUE(CCatmullRom::GetPosClamp(pts, 1, 0.3, &cx, &cy));
  EXPECT_TRUE(CCatmullRom::GetPosPredict(pts, 1, 0.3, &px, &py));
  EXPECT_EQ(cx, px);
  EXPECT_EQ(cy, py);
  const V ref = CCatmullRom::Interp(pts[0], pts[1], pts[2], pts[3], 0.3);
  EXPECT_EQ(cx, ref.x);
  // Segment 0: clamp repeats point 0 as its own neighbour.
  CCatmullRom::GetPosClamp(pts, 0, 0.5, &cx, &cy);
  const V clamped = CCatmullRom::Interp(pts[0], pts[0], pts[1], pts[2], 0.5);
  EXPECT_EQ(cx, clamped.x);
  EXPECT_EQ(cy, clamped.y);
  CCatmullRom::GetPosPredict(pts, 0, 0.5, &px, &py);
  const V predicted = CCatmullRom::Interp(kelm::CPoints::PredictPoint(pts, -1), pts[0], pts[1], pts[2], 0.5);
  EXPECT_EQ(px, predicted.x);
  EXPECT_EQ(py, predicted.y);
  EXPECT_NE(cy, py);
}

TEST(CCatmullRom, SubdivNumTable) {
  const struct {
    double len;
    int count;
  } cases[] = {{0, 1}, {1.9, 1}, {2, 5}, {15, 5}, {15.5, 7}, {30, 15}, {30.5, 6}, {31, 6}, {100, 20}, {-4, 1}};
  for (const auto& c : cases) EXPECT_EQ(CCatmullRom::SubdivNum(c.len), c.count) << c.len;
  EXPECT_EQ(CCatmullRom::SubdivNum(1e300), CCatmullRom::kMaxSubdiv);
}

TEST(CCatmullRom, CreateStrokeOfTwoPoints) {
  Pts out;
  CCatmullRom::CreateStroke({{0, 0}, {10, 0}}, out);
  const double xs[] = {0, 1.52, 3.76, 6.24, 8.48, 10};
  ASSERT_EQ(out.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(out[i].x, xs[i], 1e-12) << i;
    EXPECT_EQ(out[i].y, 0);
  }
  EXPECT_EQ(out.front(), V(0, 0));
  EXPECT_EQ(out.back(), V(10, 0));

  // With step 1: (int)(10 / 1) + 1 = 11 samples at t = k / 11, then the end point.
  CCatmullRom::CreateStroke({{0, 0}, {10, 0}}, out, 1);
  ASSERT_EQ(out.size(), 12u);
  for (int k = 0; k <= 10; ++k) {
    const double t = k * (1.0 / 11);
    EXPECT_NEAR(out[k].x, 5 * t + 15 * t * t - 10 * t * t * t, 1e-12) << k;
  }
  EXPECT_EQ(out[11], V(10, 0));
}

TEST(CCatmullRom, CreateStrokeKeepsEveryInputPointOnce) {
  const Pts in = {{0, 0}, {40, 0}, {40, 0}, {60, 30}, {100, 10}};
  Pts out;
  CCatmullRom::CreateStroke(in, out);
  // The repeated point contributes no zero-length segment; each distinct input appears exactly.
  for (const V& p : {in[0], in[1], in[3], in[4]}) {
    int count = 0;
    for (const V& q : out) count += q == p;
    EXPECT_EQ(count, 1) << p.x << "," << p.y;
  }
  EXPECT_EQ(out.back(), in.back());
  // No loop at the repeated point: the curve never swings below the inputs' y range.
  for (const V& q : out) EXPECT_GT(q.y, -1e-9) << q.x;

  // A very long segment gives the capped count, not billions.
  CCatmullRom::CreateStroke({{0, 0}, {1e300, 0}}, out);
  EXPECT_LE(out.size(), static_cast<size_t>(CCatmullRom::kMaxSubdiv) + 1);

  for (const Pts& few : {Pts{}, Pts{{4, 4}}}) {
    out.assign(3, V(1, 1));
    CCatmullRom::CreateStroke(few, out, 0);
    EXPECT_TRUE(out.empty());
  }
}

TEST(CCatmullRom, CreateStrokeStepCounts) {
  Pts out;
  // (int)(L / step) + 1 per segment; a negative step just above -L still gives one sample.
  const struct {
    double step;
    size_t size;
  } cases[] = {{2, 5 + 1 + 1}, {100, 1 + 1}, {-20, 1 + 1}, {-5, 0 + 1}};
  for (const auto& c : cases) {
    CCatmullRom::CreateStroke({{0, 0}, {10, 0}}, out, c.step);
    EXPECT_EQ(out.size(), c.size) << c.step;
  }
}

}  // namespace
