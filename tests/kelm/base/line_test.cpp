/*
 * Checks CVector2<double> arithmetic and the CLine geometry built on it, largely with tables of
 * small cases that can be worked by hand. Cross, VerticalDistance and VerticalOpposite treat a
 * line as infinite, while Between and CrossBetween care where its ends lie. Points are passed by
 * address, and results come back through an output vector beside the return value. Zero-length
 * lines recur throughout because they have no direction, and each operation has its own fixed
 * answer for them.
 */
#include "kelm/base/line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "kelm/base/vector2.h"

namespace kelm {
namespace {

using V = CVector2<double>;

TEST(Vector2, Arithmetic) {
  const V a(1, 2), b(4, -3);
  EXPECT_EQ(a + b, V(5, -1));
  EXPECT_EQ(a - b, V(-3, 5));
  EXPECT_EQ(a * 2.0, V(2, 4));
  EXPECT_EQ(0.5 * b, V(2, -1.5));
  EXPECT_EQ(-a, V(-1, -2));
  EXPECT_EQ(a.Dot(b), -2);
  // The compound operators act in turn on a copy: (5, -1), then (4, -2), then (8, -4).
  V c = a;
  c += b;
  c -= V(1, 1);
  c *= 2;
  EXPECT_EQ(c, V(8, -4));
  EXPECT_EQ(V(3, 4).Length(), 5);
}

TEST(Vector2, UnitKeepsZero) {
  EXPECT_EQ(V(3, 4).Unit(), V(0.6, 0.8));
  EXPECT_EQ(V(0, -2).Unit(), V(0, -1));
  EXPECT_EQ(V(0, 0).Unit(), V(0, 0));
  // A square length that underflows to zero also leaves the vector as it is.
  const V tiny(1e-200, 0);
  EXPECT_EQ(tiny.Unit(), tiny);
}

TEST(Vector2, RotateTurnsClockwiseOnScreen) {
  // A positive angle takes +x to +y, which looks clockwise where y points down. The tolerance is
  // needed because the cosine of the rounded pi / 2 is not exactly 0.
  const V r = V(1, 0).Rotate(std::numbers::pi / 2);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
  const V s = V(2, 1).Rotate(std::numbers::pi);
  EXPECT_NEAR(s.x, -2, 1e-15);
  EXPECT_NEAR(s.y, -1, 1e-15);
}

TEST(Line, CrossTable) {
  // An empty want means that no crossing exists. Mixed pairs of horizontal, vertical and sloped
  // lines appear in both orders, so the result may not depend on which line is the receiver. In
  // the last row y = 1 + x / 2 meets y = 6 - x at x = 10 / 3.
  struct Case {
    CLine l, k;
    std::optional<V> want;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, V(5, 5)},
      {{0, 0, 10, 0}, {3, -5, 3, 5}, V(3, 0)},     // horizontal x vertical
      {{3, -5, 3, 5}, {0, 0, 10, 0}, V(3, 0)},     // vertical x horizontal
      {{0, 6, 9, 6}, {0, 0, 4, 8}, V(3, 6)},       // horizontal x sloped
      {{0, 0, 4, 8}, {0, 6, 9, 6}, V(3, 6)},       // sloped x horizontal
      {{2, 0, 2, 5}, {0, 0, 4, 8}, V(2, 4)},       // vertical x sloped
      {{0, 0, 4, 8}, {2, 0, 2, 5}, V(2, 4)},       // sloped x vertical
      {{0, 0, 10, 10}, {0, 1, 10, 11}, std::nullopt},  // parallel diagonals
      {{0, 0, 10, 0}, {0, 0, 5, 0}, std::nullopt},     // coinciding horizontals
      {{0, 0, 10, 0}, {0, 3, 10, 3}, std::nullopt},
      {{1, 0, 1, 9}, {2, 0, 2, 9}, std::nullopt},      // verticals
      {{0, 0, 10, 0}, {4, 4, 4, 4}, std::nullopt},     // a point counts as horizontal
      {{4, 4, 4, 4}, {1, 0, 1, 9}, V(1, 4)},
      {{0, 1, 4, 3}, {0, 6, 4, 2}, V(10.0 / 3, 8.0 / 3)},
  };
  for (const Case& c : cases) {
    V out(-99, -99);
    const bool ok = c.l.Cross(&c.k, &out);
    // This must stop the test on a mismatch: past it, ok implies that want holds a value, and
    // reading an empty optional would be undefined.
    ASSERT_EQ(ok, c.want.has_value()) << c.l.x1 << "," << c.l.y1 << " " << c.k.x1 << "," << c.k.y1;
    if (ok) {
      EXPECT_NEAR(out.x, c.want->x, 1e-12);
      EXPECT_NEAR(out.y, c.want->y, 1e-12);
    } else {
      EXPECT_EQ(out, V(-99, -99));  // untouched
    }
  }
}

TEST(Line, BetweenProjectsOntoClosedSegment) {
  // Only the position along the segment counts, ends included: (5, 7) projects to x = 5 and passes
  // despite its distance, while (10.5, 0) lies on the line but past the end.
  const CLine seg(0, 0, 10, 0);
  struct Case {
    V p;
    bool want;
  } cases[] = {
      {{5, 7}, true}, {{-1, 0}, false}, {{10, 3}, true}, {{0, -4}, true},
      {{10.5, 0}, false}, {{0, 0}, true}, {{10, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(seg.Between(&c.p), c.want) << c.p.x << "," << c.p.y;
  // With no direction to project on, a zero-length segment accepts even this distant point.
  const CLine point(2, 2, 2, 2);
  const V far(100, -50);
  EXPECT_TRUE(point.Between(&far));
}

TEST(Line, CrossBetweenNeedsTheCrossingOnTheSegment) {
  const CLine guide(0, 5, 20, 5);
  // The guide y = 5 meets x = 3 at (3, 5). The short edge ends at y = 4 and misses that point; the
  // long one reaches y = 10 and contains it.
  const CLine shortEdge(3, 0, 3, 4), longEdge(3, 0, 3, 10);
  V out;
  EXPECT_FALSE(guide.CrossBetween(&shortEdge, &shortEdge, &out));
  EXPECT_TRUE(guide.CrossBetween(&longEdge, &longEdge, &out));
  EXPECT_EQ(out, V(3, 5));
  const CLine parallel(0, 7, 5, 7);
  EXPECT_FALSE(guide.CrossBetween(&parallel, &parallel, &out));
}

TEST(Line, VerticalDistanceAndFoot) {
  // In the last row the line is y = x / 2, and the perpendicular from (0, 5) meets it at (2, 1),
  // so the distance is the root of 4 + 16.
  struct Case {
    CLine l;
    V p;
    double dist;
    V foot;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0}, std::sqrt(50.0), {5, 5}},
      {{2, 0, 2, 5}, {7, 3}, 5, {2, 3}},
      {{0, 1, 5, 1}, {3, 4}, 3, {3, 1}},
      {{0, 0, 10, 10}, {4, 4}, 0, {4, 4}},
      {{0, 0, 2, 1}, {0, 5}, std::sqrt(20.0), {2, 1}},
  };
  for (const Case& c : cases) {
    V foot;
    EXPECT_NEAR(c.l.VerticalDistance(&c.p, &foot), c.dist, 1e-12);
    EXPECT_NEAR(foot.x, c.foot.x, 1e-12);
    EXPECT_NEAR(foot.y, c.foot.y, 1e-12);
  }
  const CLine point(1, 2, 1, 2);
  const V p(5, 5);
  V foot;
  // For a zero-length line the distance is the largest finite double rather than the true 5, so a
  // search for the nearest line passes over it. The foot is still set, to the point itself.
  EXPECT_EQ(point.VerticalDistance(&p, &foot), 1.7976931348623157e308);
  EXPECT_EQ(foot, V(1, 2));
}

TEST(Line, VerticalOppositeMirrors) {
  // The mirror image is twice the foot minus the point: (10, 0) has its foot at (5, 5) on the
  // diagonal and lands on (0, 10). A zero-length line acts as its own foot, which gives a point
  // reflection.
  struct Case {
    CLine l;
    V p, want;
  } cases[] = {
      {{0, 0, 10, 0}, {3, 1}, {3, -1}},
      {{0, 0, 0, 10}, {3, 1}, {-3, 1}},
      {{0, 0, 10, 10}, {10, 0}, {0, 10}},
      {{1, 1, 1, 1}, {3, 4}, {-1, -2}},  // through the point
  };
  for (const Case& c : cases) {
    V out;
    c.l.VerticalOpposite(&c.p, &out);
    EXPECT_NEAR(out.x, c.want.x, 1e-12);
    EXPECT_NEAR(out.y, c.want.y, 1e-12);
  }
}

TEST(Line, MoveParallelAlongTheNormal) {
  // Both ends move by d along the unit normal (-dy, dx) / length, so the sign of d and the
  // direction of the line choose the side. For (3, 4) with d = 5 the shift is (-4, 3).
  struct Case {
    CLine l;
    double d;
    CLine want;
  } cases[] = {
      {{0, 0, 10, 0}, 5, {0, 5, 10, 5}},
      {{0, 0, 10, 0}, -5, {0, -5, 10, -5}},
      {{0, 0, 0, 10}, 2, {-2, 0, -2, 10}},
      {{0, 0, 3, 4}, 5, {-4, 3, -1, 7}},
  };
  for (const Case& c : cases) {
    CLine l = c.l;
    l.MoveParallel(c.d);
    EXPECT_NEAR(l.x1, c.want.x1, 1e-12);
    EXPECT_NEAR(l.y1, c.want.y1, 1e-12);
    EXPECT_NEAR(l.x2, c.want.x2, 1e-12);
    EXPECT_NEAR(l.y2, c.want.y2, 1e-12);
  }
  // There is no normal here, and dividing by the zero length would turn the coordinates into NaN,
  // so the line must stay put.
  CLine point(2, 3, 2, 3);
  point.MoveParallel(7);
  EXPECT_EQ(point.x1, 2);
  EXPECT_EQ(point.y1, 3);
  EXPECT_EQ(point.x2, 2);
  EXPECT_EQ(point.y2, 3);
}

TEST(Line, CrossVerticalAndHorizontal) {
  const V a(0, 0), b(4, 8);
  V out;
  // The line through a and b is y = 2x: the vertical x = 1 meets it at y = 2, and the horizontal y
  // = 6 meets it at x = 3.
  CLine::CrossVertical(a, b, 1, out);
  EXPECT_EQ(out, V(1, 2));
  CLine::CrossHorizontal(a, b, 6, out);
  EXPECT_EQ(out, V(3, 6));
}

TEST(Line, ConstructorsAndSet) {
  const V a(1, 2), b(3, 4);
  const CLine l(&a, &b);
  EXPECT_EQ(l.x1, 1);
  EXPECT_EQ(l.y2, 4);
  const CLine copy(&l);
  EXPECT_EQ(copy.x2, 3);
  CLine m;
  EXPECT_EQ(m.x1 + m.y1 + m.x2 + m.y2, 0);
  m.Set(&copy);
  EXPECT_EQ(m.y1, 2);
}

}  // namespace
}  // namespace kelm
