#include "kelm/base/math_tonecurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kelm/base/math_catmull.h"

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;
using kelm::CInputOutputCurve;

TEST(CInputOutputCurve, NewCurveIsTheIdentity) {
  const CInputOutputCurve c;
  EXPECT_TRUE(c.IsIdentity());
  EXPECT_EQ(c.ControlPoints(), (Pts{{0, 0}, {1, 1}}));
  EXPECT_EQ(c.SampledCurve(), (Pts{{0, 0}, {1, 1}}));
  std::vector<double> t8, t16;
  c.GetCurve8(t8);
  c.GetCurve16(t16);
  ASSERT_EQ(t8.size(), 256u);
  ASSERT_EQ(t16.size(), 65536u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[i], i);
}

TEST(CInputOutputCurve, InvertFalls) {
  CInputOutputCurve c;
  c.Invert();
  EXPECT_FALSE(c.IsIdentity());
  EXPECT_EQ(c.ControlPoints(), (Pts{{0, 1}, {1, 0}}));
  std::vector<double> t;
  c.GetCurve8(t);
  EXPECT_EQ(t[0], 255);
  EXPECT_EQ(t[255], 0);
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(t[i], 255 - i, 1.0) << i;
  std::vector<double> t16;
  c.GetCurve16(t16);
  EXPECT_EQ(t16[0], 65535);
  EXPECT_NEAR(t16[65535], 0, 1e-9);  // the last column also gets the curve's stepped value
  for (int i = 0; i < 65536; i += 97) EXPECT_NEAR(t16[i], 65535 - i, 1.0) << i;
  c.Invert();
  EXPECT_TRUE(c.IsIdentity());
}

// The falling line is sampled once and shared; every way of reaching it must give the samples
// the Catmull-Rom stroke gives, and a curve that leaves it must be sampled anew.
TEST(CInputOutputCurve, FallingLineSamplesAreTheStrokes) {
  kelm::CInputOutputCurve::Points want;
  kelm::CCatmullRom::CreateStroke(Pts{{0, 1}, {1, 0}}, want, 1.0 / 256);
  ASSERT_GT(want.size(), 2u);
  CInputOutputCurve inverted, cleared, edited;
  inverted.Invert();
  cleared.Clear(Pts{{0, 1}, {1, 0}});
  edited.Clear(Pts{{0, 1}, {0.5, 0.5}, {1, 0}});
  edited.Remove(1);
  for (const CInputOutputCurve* c : {&inverted, &cleared, &edited}) EXPECT_EQ(c->SampledCurve(), want);
  edited.Set(0, 0.75, 0);
  kelm::CInputOutputCurve::Points moved;
  kelm::CCatmullRom::CreateStroke(Pts{{0, 0.75}, {1, 0}}, moved, 1.0 / 256);
  EXPECT_EQ(edited.SampledCurve(), moved);
}

TEST(CInputOutputCurve, ClearWithAListClampsOrResets) {
  CInputOutputCurve c;
  c.Clear(Pts{{0.5, 0.5}});
  EXPECT_TRUE(c.IsIdentity());
  c.Clear(Pts{{-0.5, 0.2}, {1.5, 2}});
  EXPECT_EQ(c.ControlPoints(), (Pts{{0, 0.2}, {1, 1}}));
  EXPECT_FALSE(c.IsIdentity());
  c.Clear(Pts{{0, 0}, {1, 1}});
  EXPECT_TRUE(c.IsIdentity());
  c.Clear(Pts{{0, 0}, {0.5, 0.5}, {1, 1}});
  EXPECT_FALSE(c.IsIdentity());  // three points: sampled, even on the diagonal
  EXPECT_GT(c.SampledCurve().size(), 300u);
  c.Clear();
  EXPECT_TRUE(c.IsIdentity());
}

TEST(CInputOutputCurve, EditingPoints) {
  CInputOutputCurve c;
  c.Add(0.5, 0.8, 1);
  EXPECT_EQ(c.ControlPoints(), (Pts{{0, 0}, {0.5, 0.8}, {1, 1}}));
  c.Add(0.9, 0.95, 3);  // at the end
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.ControlPoints().back(), V(0.9, 0.95));
  c.Set(1, 1, 3);
  c.Set(7, 7, 4);   // outside: nothing
  c.Add(7, 7, 9);
  EXPECT_EQ(c.Count(), 4);
  for (int i : {0, 3, -1, 4}) EXPECT_FALSE(c.CanRemove(i)) << i;
  for (int i : {1, 2}) EXPECT_TRUE(c.CanRemove(i)) << i;
  c.Remove(0);
  EXPECT_EQ(c.Count(), 4);
  c.Remove(2);
  c.Remove(1);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_TRUE(c.IsIdentity());

  int i = -1;
  c.Add(0.5, 0.8, 1);
  EXPECT_NEAR(c.VertexDistance(0.5, 0.7, &i), 0.1, 1e-12);
  EXPECT_EQ(i, 1);
  const double d = c.LineDistance(0.5, 0.8, &i);
  EXPECT_LT(d, 0.005);
  EXPECT_GE(i, 0);
  EXPECT_EQ(c.LineDistance(2, 5, &i), 0);
  EXPECT_EQ(i, -1);
}

TEST(CInputOutputCurve, ForcePointsDoesNotRebuild) {
  CInputOutputCurve c;
  c.Add(0.5, 0.5, 1);
  c.Set(0.5, 1.4, 1);  // stored as given
  const Pts before = c.SampledCurve();
  c.ForcePoints();
  EXPECT_EQ(c.ControlPoints()[1], V(0.5, 1));
  EXPECT_EQ(c.SampledCurve(), before);
  c.UpdateP2();
  EXPECT_NE(c.SampledCurve(), before);
}

// Table oracle: flat whole-level runs outside the control range, and in between the largest
// value any rising edge of the scaled sampled curve takes at each column, interpolated
// directly rather than by stepping.
std::vector<double> OracleTable(const CInputOutputCurve& c, int n) {
  const int m = n - 1;
  std::vector<double> t(n, 0.0);
  const V first = c.ControlPoints().front(), last = c.ControlPoints().back();
  for (int k = 0; k <= static_cast<int>(first.x * m); ++k) t[k] = static_cast<int>(first.y * m);
  for (int k = static_cast<int>(last.x * m); k < n; ++k) t[k] = static_cast<int>(last.y * m);
  const Pts& s = c.SampledCurve();
  for (size_t i = 1; i < s.size(); ++i) {
    const V p = s[i - 1] * m, q = s[i] * m;
    if (!(p.x < q.x)) continue;
    // An edge whose first whole column past a fractional start is already its end draws
    // nothing; the next edge, starting on that whole column, covers it.
    if (p.x != std::floor(p.x) && std::ceil(p.x) >= q.x) continue;
    for (int col = static_cast<int>(std::ceil(p.x)); col <= q.x; ++col) {
      const double y = p.y + (q.y - p.y) * (col - p.x) / (q.x - p.x);
      t[col] = std::max(t[col], y);
    }
  }
  for (auto& v : t) v = std::clamp(v, 0.0, static_cast<double>(m));
  return t;
}

TEST(CInputOutputCurve, TablesKeepTheMaximumOfTheCurve) {
  const Pts shapes[] = {
      {{0, 0}, {0.5, 1}, {1, 0}},                     // a peak: rising and falling edges meet
      {{0.2, 0.3}, {0.5, 0.2}, {0.8, 0.9}},           // flat runs at both ends
      {{0, 0}, {0.3, 0.9}, {0.31, 0.1}, {1, 1}},      // overshooting spline
      {{0, 1}, {0.25, 0}, {0.5, 1}, {0.75, 0}, {1, 1}},
  };
  for (const Pts& pts : shapes) {
    CInputOutputCurve c;
    c.Clear(pts);
    for (int n : {256, 65536}) {
      std::vector<double> t;
      n == 256 ? c.GetCurve8(t) : c.GetCurve16(t);
      const std::vector<double> o = OracleTable(c, n);
      ASSERT_EQ(t.size(), o.size());
      for (int i = 0; i < n; ++i) ASSERT_NEAR(t[i], o[i], 1e-6 * n) << n << " " << i;
    }
  }
  // The runs hold whole levels: (int)(0.3 * 255) = 76 and (int)(0.9 * 255) = 229.
  CInputOutputCurve c;
  c.Clear(Pts{{0.2, 0.3}, {0.5, 0.2}, {0.8, 0.9}});
  std::vector<double> t;
  c.GetCurve8(t);
  for (int i = 0; i < 51; ++i) EXPECT_EQ(t[i], 76) << i;
  for (int i = 205; i < 256; ++i) EXPECT_EQ(t[i], 229) << i;
}

TEST(CInputOutputCurve, PointsOutsideTheSquareStayInTheTable) {
  CInputOutputCurve c;
  c.Add(0.5, 0.5, 1);
  c.Set(-3, -2, 0);
  c.Set(4, 9, 2);
  c.Set(0.5, 1e300, 1);
  std::vector<double> t8, t16;
  c.GetCurve8(t8);
  c.GetCurve16(t16);
  ASSERT_EQ(t8.size(), 256u);
  for (double v : t8) EXPECT_TRUE(v >= 0 && v <= 255);
  for (double v : t16) ASSERT_TRUE(v >= 0 && v <= 65535);
}

}  // namespace
