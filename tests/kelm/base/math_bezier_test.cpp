/*
 * Checks the one-dimensional cubic CBezier and the helpers that pair two of them as the x and y of
 * a plane curve. Expected values come from separate calculations: a direct Bernstein sum for
 * positions and a numeric integral of the speed for lengths. PointsToBezier is then checked one
 * control value at a time.
 */
#include "kelm/base/math_bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Bernstein form from the binomial coefficients, evaluated independently of GetPos's grouping.
double Bernstein(const double c[4], double t) {
  static const int kBinom[4] = {1, 3, 3, 1};
  double sum = 0;
  // pow(0, 0) is 1, so the sum also holds at t = 0 and t = 1. At t = 0.5 the weights are 1/8, 3/8,
  // 3/8 and 1/8.
  for (int k = 0; k < 4; ++k) sum += kBinom[k] * std::pow(t, k) * std::pow(1 - t, 3 - k) * c[k];
  return sum;
}

TEST(CBezier, GetPosIsTheBernsteinPolynomial) {
  std::mt19937_64 rng(2024);
  // Parameters reach past both ends on purpose: GetPos must extend the polynomial there and not
  // clamp t.
  std::uniform_real_distribution<double> coord(-500, 500), param(-0.25, 1.25);
  for (int i = 0; i < 2000; ++i) {
    const double c[4] = {coord(rng), coord(rng), coord(rng), coord(rng)};
    kelm::CBezier b;
    b.SetParams(c[0], c[1], c[2], c[3]);
    const double t = param(rng);
    ASSERT_NEAR(b.GetPos(t), Bernstein(c, t), 1e-9) << t;
  }
  const kelm::CBezier b(1, 2, 3, 4);
  EXPECT_EQ(b.GetPos(0), 1);
  EXPECT_EQ(b.GetPos(1), 4);
  EXPECT_EQ(kelm::CBezier().GetPos(0.3), 0);
}

TEST(CBezier, IsLinearAndMove) {
  // IsLinear asks for p0 == p1 and p2 == p3, that is, each handle lying on its end point.
  EXPECT_TRUE(kelm::CBezier(0, 0, 5, 5).IsLinear());
  EXPECT_FALSE(kelm::CBezier(0, 1, 5, 5).IsLinear());
  EXPECT_FALSE(kelm::CBezier(0, 0, 4, 5).IsLinear());
  // A straight segment with its controls spread along it still draws as a curve.
  EXPECT_FALSE(kelm::CBezier(0, 1, 4, 5).IsLinear());
  kelm::CBezier b(1, 2, 3, 4);
  b.Move(-1.5);
  EXPECT_EQ(b.p0, -0.5);
  EXPECT_EQ(b.p3, 2.5);
}

// Length by composite Simpson over the speed |B'(t)|, with many panels.
double IntegratedLength(const kelm::CBezier& x, const kelm::CBezier& y) {
  auto speed = [&](double t) {
    auto d = [t](const kelm::CBezier& b) {
      const double s = 1 - t;
      // The derivative of the cubic: three control differences weighted by s * s, 2 * s * t and t
      // * t, each times 3.
      return 3 * s * s * (b.p1 - b.p0) + 6 * s * t * (b.p2 - b.p1) + 3 * t * t * (b.p3 - b.p2);
    };
    return std::hypot(d(x), d(y));
  };
  // Simpson's rule needs an even number of panels; inner samples weigh 4 at odd indexes and 2 at
  // even ones, and the ends weigh 1.
  const int n = 20000;
  const double h = 1.0 / n;
  double sum = speed(0) + speed(1);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * speed(i * h);
  return sum * h / 3;
}

TEST(BezierLength, ChordsApproachTheIntegratedLength) {
  const kelm::CBezier cases[][2] = {
      {{0, 30, 70, 100}, {0, 80, -40, 20}},
      {{10, 10, 200, 50}, {5, 300, 300, 5}},
      {{0, 100, 0, 100}, {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    const double exact = IntegratedLength(c[0], c[1]);
    const double fine = kelm::BezierLength(&c[0], &c[1], 4000);
    EXPECT_NEAR(fine, exact, exact * 1e-6);
    // Chords never exceed the arc, and more chords come closer.
    const double coarse = kelm::BezierLength(&c[0], &c[1], 5);
    EXPECT_LE(coarse, fine + 1e-9);
    // The finer chord sum must fall short of the arc by no more than the coarse one; the small
    // term absorbs rounding.
    EXPECT_LT(exact - fine, exact - coarse + 1e-12);
  }
}

TEST(BezierLength, StraightLineAndNonPositiveSteps) {
  const kelm::CBezier x(0, 0, 3, 3), y(0, 0, 4, 4);
  // The points are unevenly spaced along the line, but the chords still add up to 5, as in a 3-4-5
  // triangle. The step counts include ones whose 1 / steps is not exact in binary.
  for (int steps : {1, 2, 5, 10, 11, 97}) EXPECT_NEAR(kelm::BezierLength(&x, &y, steps), 5, 1e-12) << steps;
  EXPECT_EQ(kelm::BezierLength(&x, &y, 0), 0);
  EXPECT_EQ(kelm::BezierLength(&x, &y, -3), 0);
}

TEST(PointsToBezier, SegmentFromSecondToThirdPoint) {
  const kelm::CVector2<double> p0(0, 0), p1(10, 0), p2(20, 10), p3(20, 30);
  kelm::CBezier x, y;
  // The curve runs from p1 to p2. Each handle is the factor times the difference of the points on
  // either side: p2 - p0 = (20, 10) at the start and p3 - p1 = (10, 30) at the end. The latter
  // puts y.p2 at 10 - 15 = -5, outside the range of the end points.
  kelm::PointsToBezier(&p0, &p1, &p2, &p3, &x, &y, 0.5);
  EXPECT_EQ(x.p0, 10);
  EXPECT_EQ(x.p1, 10 + 0.5 * 20);
  EXPECT_EQ(x.p2, 20 - 0.5 * 10);
  EXPECT_EQ(x.p3, 20);
  EXPECT_EQ(y.p0, 0);
  EXPECT_EQ(y.p1, 0 + 0.5 * 10);
  EXPECT_EQ(y.p2, 10 - 0.5 * 30);
  EXPECT_EQ(y.p3, 10);
}

}  // namespace
