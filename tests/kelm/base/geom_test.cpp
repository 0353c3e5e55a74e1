#include "kelm/base/geom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

using V = kelm::CVector2<double>;
constexpr double kPi = std::numbers::pi;

TEST(Angle, DirectionFromSecondToFirst) {
  const struct {
    V a, b;
    double expected;
  } cases[] = {
      {{3, 4}, {3, 4}, 0},             // same point
      {{0, 1}, {0, 0}, kPi / 2},       // down on screen
      {{1, 0}, {0, 0}, 0},
      {{-1, 0}, {0, 0}, kPi},          // the range is (-pi, pi]
      {{0, -5}, {0, 0}, -kPi / 2},
      {{11, 12}, {10, 11}, kPi / 4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(kelm::Angle(&c.a, &c.b), c.expected) << c.a.x << "," << c.a.y;
}

TEST(AngleDif, TurnAtTheMiddlePoint) {
  const struct {
    V a, b, c;
    double expected;
  } cases[] = {
      {{0, 0}, {1, 0}, {2, 0}, 0},
      {{0, 0}, {1, 0}, {0, 0}, kPi},
      {{0, 0}, {1, 0}, {1, 1}, kPi / 2},
      {{0, 0}, {1, 0}, {1, -1}, kPi / 2},  // turning either way gives a positive amount
      {{0, 0}, {0, 1}, {0, 2}, 0},         // on the y axis: exact quarter turns, no drift
      {{0, 0}, {0, 1}, {1, 1}, kPi / 2},
      // Directions straddling the -pi/pi seam: the difference is folded back below pi.
      {{-1, -0.1}, {0, 0}, {1, -0.1}, 2 * std::atan(0.1)},
      {{2, 0}, {1, 0}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(kelm::AngleDif(&c.a, &c.b, &c.c), c.expected, 1e-12)
        << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y << " " << c.c.x << "," << c.c.y;
  }
  EXPECT_EQ(kelm::AngleDif(&cases[4].a, &cases[4].b, &cases[4].c), 0.0);
}

TEST(FreeTransform, BilinearImageOfTheUnitSquare) {
  const std::vector<V> unit = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<V> quad = {{10, 20}, {50, 22}, {60, 80}, {5, 70}};
  for (double u = -0.5; u <= 1.5; u += 0.25) {
    for (double v = -0.5; v <= 1.5; v += 0.25) {
      V p(u, v);
      kelm::FreeTransform(p, unit);
      EXPECT_DOUBLE_EQ(p.x, u);
      EXPECT_DOUBLE_EQ(p.y, v);
      V q(u, v);
      kelm::FreeTransform(q, quad);
      const double ex = (1 - v) * (10 + 40 * u) + v * (5 + 55 * u);
      const double ey = (1 - v) * (20 + 2 * u) + v * (70 + 10 * u);
      EXPECT_NEAR(q.x, ex, 1e-12);
      EXPECT_NEAR(q.y, ey, 1e-12);
    }
  }
  V p(0.3, 0.6);
  kelm::FreeTransform(p, {{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(p, V(0.3, 0.6));
  kelm::FreeTransformPersp(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 2}});
  EXPECT_EQ(p, V(0.3, 0.6));
}

// Cross product of b - a and c - a, scaled to be comparable across magnitudes.
double Collinearity(const V& a, const V& b, const V& c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) /
         std::max(1.0, (b - a).Length() * (c - a).Length());
}

TEST(FreeTransformPersp, ProjectiveMappingOfTheUnitSquare) {
  const std::vector<std::vector<V>> quads = {
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
      {{10, 20}, {50, 22}, {60, 80}, {5, 70}},       // general convex
      {{100, 100}, {300, 120}, {260, 400}, {80, 300}},
      {{0, 0}, {100, 0}, {70, 50}, {30, 50}},         // trapezoid: a typical perspective drag
  };
  for (const auto& quad : quads) {
    const V corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      V p = corners[i];
      kelm::FreeTransformPersp(p, quad);
      EXPECT_NEAR(p.x, quad[i].x, 1e-9);
      EXPECT_NEAR(p.y, quad[i].y, 1e-9);
    }
    // The centre goes to the crossing of the diagonals.
    V c(0.5, 0.5);
    kelm::FreeTransformPersp(c, quad);
    EXPECT_NEAR(Collinearity(quad[0], quad[2], c), 0, 1e-9);
    EXPECT_NEAR(Collinearity(quad[1], quad[3], c), 0, 1e-9);
    // Straight lines of the square stay straight (bilinear mapping bends the diagonals).
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(0, 1);
    for (int k = 0; k < 50; ++k) {
      const V a(d(rng), d(rng)), b(d(rng), d(rng));
      V pa = a, pb = b, pm = a + (b - a) * 0.37;
      kelm::FreeTransformPersp(pa, quad);
      kelm::FreeTransformPersp(pb, quad);
      kelm::FreeTransformPersp(pm, quad);
      EXPECT_NEAR(Collinearity(pa, pb, pm), 0, 1e-9);
    }
  }
  // A parallelogram is an affine map: same as the bilinear one.
  const std::vector<V> para = {{0, 0}, {40, 10}, {50, 60}, {10, 50}};
  V p(0.3, 0.8), q(0.3, 0.8);
  kelm::FreeTransformPersp(p, para);
  kelm::FreeTransform(q, para);
  EXPECT_NEAR(p.x, q.x, 1e-12);
  EXPECT_NEAR(p.y, q.y, 1e-12);
}

TEST(FreeTransformPersp, DegenerateQuadsStayFinite) {
  // Three corners on a line, and all four on one point: no projective map exists.
  const std::vector<std::vector<V>> quads = {
      {{0, 0}, {10, 0}, {20, 0}, {0, 10}},
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {{0, 0}, {10, 0}, {0, 10}, {10, 10}},  // crossed (bow-tie)
  };
  for (const auto& quad : quads) {
    for (double u = 0; u <= 1; u += 0.125) {
      V p(u, 1 - u);
      kelm::FreeTransformPersp(p, quad);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << u;
    }
  }
}

TEST(IsRect, EveryStartAndWindingOfAnAxisParallelRectangle) {
  const V c[4] = {{10, 10}, {30, 10}, {30, 50}, {10, 50}};
  for (int start = 0; start < 4; ++start) {
    for (int dir : {1, 3}) {
      std::vector<V> pts;
      for (int k = 0; k < 4; ++k) pts.push_back(c[(start + dir * k) % 4]);
      double x = -1, y = -1, w = -1, h = -1;
      ASSERT_TRUE(kelm::IsRect(pts, &x, &y, &w, &h)) << start << " " << dir;
      EXPECT_EQ(x, 10);
      EXPECT_EQ(y, 10);
      EXPECT_EQ(w, 20);
      EXPECT_EQ(h, 40);
    }
  }
}

TEST(IsRect, RejectsOtherShapesWithoutWriting) {
  const std::vector<std::vector<V>> bad = {
      {{10, 10}, {30, 10}, {30, 50}, {10, 50.001}},
      {{10, 10}, {30, 10}, {30, 50}, {10, 50}, {10, 10}},
      {{10, 10}, {30, 10}, {30, 50}},
      {},
      {{0, 0}, {10, 5}, {10, 15}, {0, 10}},  // parallelogram
  };
  for (const auto& pts : bad) {
    double x = 7, y = 7, w = 7, h = 7;
    EXPECT_FALSE(kelm::IsRect(pts, &x, &y, &w, &h)) << pts.size();
    if (pts.size() != 4) {
      EXPECT_TRUE(x == 7 && y == 7 && w == 7 && h == 7);
    }
  }
  // A degenerate rectangle (all four points equal) is a zero-size rectangle.
  double x, y, w, h;
  EXPECT_TRUE(kelm::IsRect(std::vector<V>(4, V(3, 4)), &x, &y, &w, &h));
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
