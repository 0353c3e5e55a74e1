#include "kelm/base/math_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;
using kelm::CPoints;

void ExpectNear(const V& a, const V& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(CPoints, PredictPointExtrapolatesOnePointPastEachEnd) {
  const Pts line = {{0, 0}, {10, 0}, {20, 0}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CPoints::PredictPoint(line, i), line[i]);
  for (int i : {3, 4, 100}) ExpectNear(CPoints::PredictPoint(line, i), {22.5, 0});
  for (int i : {-1, -2, -100}) ExpectNear(CPoints::PredictPoint(line, i), {-2.5, 0});

  // Keeps turning by the same right angle: heading from 0 (east) to pi/2 (down) to pi (west).
  const Pts turn = {{0, 0}, {10, 0}, {10, 10}};
  ExpectNear(CPoints::PredictPoint(turn, 3), {7.5, 10});
  // Backwards the path turns from up to west, so it goes on turning to down.
  ExpectNear(CPoints::PredictPoint(turn, -1), {0, 2.5});

  // A list whose end doubles back: the heading difference is not reduced, which cos/sin absorb.
  const Pts back = {{0, 0}, {10, 0}, {0, 0.0001}};
  const V p = CPoints::PredictPoint(back, 3);
  EXPECT_NEAR((p - back[2]).Length(), 0.25 * (back[2] - back[1]).Length(), 1e-9);

  const Pts two = {{1, 2}, {5, 6}};
  EXPECT_EQ(CPoints::PredictPoint(two, -1), two[0]);
  EXPECT_EQ(CPoints::PredictPoint(two, 2), two[1]);
  EXPECT_EQ(CPoints::PredictPoint(Pts{{3, 3}}, 5), V(3, 3));
  EXPECT_EQ(CPoints::PredictPoint(Pts{}, 0), V(0, 0));
  // Coinciding end points: no direction, no length: the end point itself.
  ExpectNear(CPoints::PredictPoint(Pts{{0, 0}, {4, 4}, {4, 4}}, 3), {4, 4});
}

TEST(CPoints, ClampPointRepeatsTheEnds) {
  const Pts pts = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(CPoints::ClampPoint(pts, -5), pts[0]);
  EXPECT_EQ(CPoints::ClampPoint(pts, 1), pts[1]);
  EXPECT_EQ(CPoints::ClampPoint(pts, 3), pts[2]);
  EXPECT_EQ(CPoints::ClampPoint(Pts{}, 1), V(0, 0));
}

TEST(CPoints, OrientationConvexityAndInside) {
  const Pts square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // clockwise on screen
  const Pts reversed(square.rbegin(), square.rend());
  const Pts arrow = {{0, 0}, {10, 5}, {0, 10}, {3, 5}};     // one reflex corner
  const Pts collinear = {{0, 0}, {1, 1}, {2, 2}};
  const struct {
    const Pts* pts;
    int clockwise, convex;
  } cases[] = {
      {&square, -1, 1}, {&reversed, 1, 1}, {&arrow, -1, -1}, {&collinear, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CPoints::ClockWise(*c.pts), c.clockwise);
    EXPECT_EQ(CPoints::Convex(*c.pts), c.convex);
  }
  for (const Pts& few : {Pts{}, Pts{{0, 0}, {1, 0}}}) {
    EXPECT_EQ(CPoints::ClockWise(few), 0);
    EXPECT_EQ(CPoints::Convex(few), 0);
    EXPECT_EQ(CPoints::InsideOutside(few, 0, 0), 0);
  }
  for (const Pts* poly : {&square, &reversed}) {
    EXPECT_EQ(CPoints::InsideOutside(*poly, 5, 5), 1);
    EXPECT_EQ(CPoints::InsideOutside(*poly, 10, 5), 1);  // on an edge
    EXPECT_EQ(CPoints::InsideOutside(*poly, 0, 0), 1);   // on a corner
    EXPECT_EQ(CPoints::InsideOutside(*poly, 11, 5), -1);
    EXPECT_EQ(CPoints::InsideOutside(*poly, -0.001, 5), -1);
    EXPECT_EQ(CPoints::InsideOutside(*poly, 5, 20), -1);
  }
}

TEST(CPoints, MaxRectSameCoordNearestIndex) {
  const Pts pts = {{3, -1}, {-2, 4}, {5, 2}};
  const kelm::FRECT r = CPoints::MaxRect(pts);
  EXPECT_EQ(r.x, -2);
  EXPECT_EQ(r.y, -1);
  EXPECT_EQ(r.width, 7);
  EXPECT_EQ(r.height, 5);
  EXPECT_TRUE(CPoints::MaxRect(Pts{}).IsNull());

  const Pts dup = {{1, 1}, {2, 2}, {1, 1}};
  EXPECT_EQ(CPoints::SameCoord(dup, {1, 1}), 0);
  EXPECT_EQ(CPoints::SameCoord(dup, {2, 2}), 1);
  EXPECT_EQ(CPoints::SameCoord(dup, {2, 2.0000001}), -1);
  EXPECT_EQ(CPoints::SameCoord(Pts{}, {0, 0}), -1);

  double d = -1;
  EXPECT_EQ(CPoints::NearestIndex(Pts{{0, 0}, {10, 0}, {4, 0}, {6, 0}}, 5, 0, &d), 2);  // tie: lower
  EXPECT_EQ(d, 1);
  EXPECT_EQ(CPoints::NearestIndex(Pts{{0, 0}, {3, 4}}, 6, 8, &d), 1);
  EXPECT_EQ(d, 5);
  d = -1;
  EXPECT_EQ(CPoints::NearestIndex(Pts{}, 1, 1, &d), 0);
  EXPECT_EQ(d, 0);
}

TEST(CPoints, CullKeepsFirstAndLast) {
  const struct {
    Pts in;
    double dist;
    Pts out;
  } cases[] = {
      {{{0, 0}, {1, 0}, {6, 0}, {7, 0}}, 5, {{0, 0}, {6, 0}, {7, 0}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 5, {{0, 0}, {3, 0}}},
      {{{0, 0}, {0, 3}, {0, 4}, {0, 8}, {0, 9}}, 4, {{0, 0}, {0, 4}, {0, 8}, {0, 9}}},  // exactly at the distance: kept
      {{{0, 0}, {0, 0}}, 5, {{0, 0}, {0, 0}}},  // fewer than three: unchanged
  };
  for (const auto& c : cases) {
    Pts pts = c.in;
    CPoints::Cull(pts, c.dist);
    EXPECT_EQ(pts, c.out);
  }
}

TEST(CPoints, ExtendPointsGrowsOutwardAndRotatesByOne) {
  const Pts square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Pts out;
  ASSERT_TRUE(CPoints::ExtendPoints(square, out, 2, 2));
  ASSERT_EQ(out.size(), 4u);
  const Pts expected = {{12, -2}, {12, 12}, {-2, 12}, {-2, -2}};
  for (int i = 0; i < 4; ++i) ExpectNear(out[i], expected[i]);

  // Separate horizontal and vertical offsets, other winding.
  const Pts rev = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  ASSERT_TRUE(CPoints::ExtendPoints(rev, out, 3, 1));
  const Pts expRev = {{-3, 11}, {13, 11}, {13, -1}, {-3, -1}};
  for (int i = 0; i < 4; ++i) ExpectNear(out[i], expRev[i]);

  // A straight corner: two neighbouring edges on one line. The entries from the failure on
  // keep what was in the list before.
  Pts straight = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  out.assign(5, V(-7, -7));
  EXPECT_FALSE(CPoints::ExtendPoints(straight, out, 1, 1));
  EXPECT_EQ(out[0], V(-7, -7));

  out.assign(3, V(1, 1));
  EXPECT_TRUE(CPoints::ExtendPoints(Pts{}, out, 1, 1));
  EXPECT_TRUE(out.empty());
}

}  // namespace
