#include "kelm/base/math_nearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;

TEST(NearestVertex, LowestIndexWinsATie) {
  int i = -1;
  EXPECT_EQ(kelm::NearestVertex(Pts{{0, 0}, {10, 0}}, 5, 0, &i), 5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(kelm::NearestVertex(Pts{{0, 0}, {10, 0}, {7, 4}}, 7, 0, &i), 3);
  EXPECT_EQ(i, 1);
  i = 9;
  EXPECT_EQ(kelm::NearestVertex(Pts{}, 1, 1, &i), 0);
  EXPECT_EQ(i, 0);
}

TEST(NearestPos, PolylineProjections) {
  const Pts seg = {{0, 0}, {10, 0}};
  const struct {
    const Pts* pts;
    bool closed;
    double x, y;
    double dist;
    int segment;
    V foot;
  } cases[] = {
      {&seg, false, 5, 3, 3, 0, {5, 0}},
      {&seg, false, 15, 3, 0, -1, {-7, -7}},   // projects past the end
      {&seg, true, 15, 3, 0, -1, {-7, -7}},    // the closing segment lies on the same line
      {&seg, false, 10, -4, 4, 0, {10, 0}},    // end points count
  };
  for (const auto& c : cases) {
    int s = 99;
    double fx = -7, fy = -7;
    EXPECT_NEAR(kelm::NearestPos(*c.pts, c.closed, c.x, c.y, &s, &fx, &fy), c.dist, 1e-12);
    EXPECT_EQ(s, c.segment);
    EXPECT_NEAR(fx, c.foot.x, 1e-12);
    EXPECT_NEAR(fy, c.foot.y, 1e-12);
  }
  // Closed triangle: the closing segment is the last index.
  const Pts tri = {{0, 0}, {10, 0}, {0, 10}};
  int s;
  double fx, fy;
  EXPECT_NEAR(kelm::NearestPos(tri, true, -1, 5, &s, &fx, &fy), 1, 1e-12);
  EXPECT_EQ(s, 2);
  EXPECT_NEAR(kelm::NearestPos(tri, false, -1, 5, &s, &fx, &fy), std::sqrt(2.0) * 3, 1e-12);
  EXPECT_EQ(s, 1);
  // Equal distances: the first segment stays.
  const Pts corner = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_NEAR(kelm::NearestPos(corner, false, 8, 2, &s, &fx, &fy), 2, 1e-12);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(kelm::NearestPos(Pts{{1, 1}}, true, 0, 0, &s, &fx, &fy), 0);
  EXPECT_EQ(s, -1);
}

TEST(NearestPos, BezierPathCoarseThenFine) {
  kelm::CBezierPath p;
  p.SetM(0, 0);
  p.AddL(100, 0);
  p.AddC(100, 50, 50, 100, 0, 100);
  int s = -1;
  double t = -1;
  // Straight segment: 200 fine samples, at most 0.75 units apart (a line runs from end to end
  // as 3t^2 - 2t^3, fastest in the middle).
  double d = kelm::NearestPos(&p, 37, 4, &s, &t);
  EXPECT_EQ(s, 0);
  EXPECT_NEAR(d, 4, 0.02);
  double lx, ly;
  p.GetPos(0, t, &lx, &ly);
  EXPECT_NEAR(lx, 37, 0.375);
  // On the curve: the fine pass finds a point much nearer than the coarse sixths.
  double x, y;
  p.GetPos(1, 0.43, &x, &y);
  d = kelm::NearestPos(&p, x, y, &s, &t);
  EXPECT_EQ(s, 1);
  EXPECT_LT(d, 0.5);
  double fx, fy;
  p.GetPos(s, t, &fx, &fy);
  EXPECT_NEAR(std::hypot(fx - x, fy - y), d, 1e-12);

  // The fine pass's t = 0 sample replaces the coarse distance but not the coarse t. A line of
  // length 1.2 gets two fine samples, t = 0 (x 0) and t = 0.5 (x 0.6); lines run from end to
  // end as 3t^2 - 2t^3, so the coarse sample t = 1/6 lies at x 0.0889.
  kelm::CBezierPath shortLine;
  shortLine.AddL(1.2, 0);
  d = kelm::NearestPos(&shortLine, 0.12, 0, &s, &t);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 1.0 / 6);        // coarse t kept: the t = 0.5 sample does not beat t = 0
  EXPECT_NEAR(d, 0.12, 1e-12);  // the t = 0 sample's distance
  d = kelm::NearestPos(&shortLine, 1.08, 0, &s, &t);
  EXPECT_EQ(t, 0.5);
  EXPECT_NEAR(d, 0.48, 1e-12);

  kelm::CBezierPath empty;
  s = 5, t = 5;
  EXPECT_EQ(kelm::NearestPos(&empty, 1, 1, &s, &t), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
}

TEST(MappingEdgeY, DrawsColumnsAlongRisingX) {
  std::vector<double> table(8, 0.0);
  kelm::MappingEdgeY(V(0.5, 0), V(3, 5), table.data(), 8, false);
  EXPECT_EQ(table, (std::vector<double>{0, 1, 3, 5, 0, 0, 0, 0}));
  std::vector<double> none(8, 0.0);
  kelm::MappingEdgeY(V(3, 5), V(0.5, 0), none.data(), 8, false);
  EXPECT_EQ(none, std::vector<double>(8, 0.0));
  const struct {
    V p, q;
  } refused[] = {
      {{-0.1, 0}, {3, 1}}, {{1, 0}, {8, 1}}, {{1, 0}, {1, 5}}, {{NAN, 0}, {3, 1}}, {{1, 0}, {NAN, 1}},
      {{2.5, 0}, {2.9, 4}},  // no whole column after the first fraction
  };
  for (const auto& c : refused) {
    kelm::MappingEdgeY(c.p, c.q, none.data(), 8, false);
    EXPECT_EQ(none, std::vector<double>(8, 0.0)) << c.p.x << " " << c.q.x;
  }
  // Keep maximum leaves larger values.
  std::vector<double> keep = {9, 9, 0, 0, 0, 0, 0, 0};
  kelm::MappingEdgeY(Pts{{0, 0}, {2, 4}, {4, 0}}, keep.data(), 8, true);
  EXPECT_EQ(keep, (std::vector<double>{9, 9, 4, 2, 0, 0, 0, 0}));
  std::vector<double> over = {9, 9, 0, 0, 0, 0, 0, 0};
  kelm::MappingEdgeY(Pts{{0, 0}, {2, 4}}, over.data(), 8, false);
  EXPECT_EQ(over, (std::vector<double>{0, 2, 4, 0, 0, 0, 0, 0}));
}

}  // namespace
