/*
 * Checks the vertex lists that the outline builders produce: how many points, in which order and
 * where. The y axis points down, so a positive angle turns clockwise on screen. Most cases reuse
 * one shape for several calls, which also shows that a builder replaces the previous vertices,
 * while NAngle adds to them. Expected points are compared by index, so the start point and the
 * direction of travel are part of what is fixed here.
 */
#include "kelm/base/math_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kelm/base/math_points.h"

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;
using kelm::CShape;
constexpr double kMathShapePi = std::numbers::pi;

// A size mismatch ends only this helper, before the loop could index past the shorter list; the
// calling test goes on.
void ExpectPts(const Pts& got, const Pts& want, double tol = 1e-12) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << i;
  }
}

TEST(CShape, RectanglesAndTurning) {
  CShape s;
  s.Rect(50, 50, 20, 10, 0);
  ExpectPts(s.vertices, {{40, 45}, {60, 45}, {60, 55}, {40, 55}});
  // Rect fills the vertices only and leaves the rect member null.
  EXPECT_TRUE(s.rect.IsNull());
  // A quarter turn clockwise on screen about the centre.
  s.Rect(50, 50, 20, 10, kMathShapePi / 2);
  // The first corner lies at (-10, -5) from the centre; the turn maps (x, y) to (-y, x), giving
  // (5, -10) and so (55, 40).
  ExpectPts(s.vertices, {{55, 40}, {55, 60}, {45, 60}, {45, 40}});
  s.Rect8(0, 0, 4, 2, 0);
  ExpectPts(s.vertices, {{-2, -1}, {0, -1}, {2, -1}, {2, 0}, {2, 1}, {0, 1}, {-2, 1}, {-2, 0}});
  s.CloseVertex();
  EXPECT_EQ(s.vertices.size(), 9u);
  EXPECT_EQ(s.vertices.back(), s.vertices.front());
  // With no first vertex to repeat, closing must leave the list empty.
  CShape empty;
  empty.CloseVertex();
  EXPECT_TRUE(empty.vertices.empty());
}

TEST(CShape, VertexCountsOfCurvedOutlines) {
  // The count is 4k + 4 for k steps per corner, with k held between 16 and 256; 396 means k = 98.
  const struct {
    double w, h, ratio;
    size_t count;
  } rounds[] = {{100, 50, 0, 68}, {1000, 1000, 1, 396}, {10, 10, 1, 68}, {1e6, 1e6, 1, 4 * 256 + 4}};
  for (const auto& c : rounds) {
    CShape s;
    s.RoundRect(0, 0, c.w, c.h, 0, c.ratio);
    EXPECT_EQ(s.vertices.size(), c.count) << c.w << " " << c.ratio;
  }
  // Ellipse counts stay between 32 and 512, and zero or negative sizes still get the minimum.
  const struct {
    double w, h;
    size_t count;
  } ellipses[] = {{20, 20, 32}, {2000, 100, 512}, {200, 200, 78}, {0, 0, 32}, {-50, 10, 32}};
  for (const auto& c : ellipses) {
    CShape s;
    s.Ellipse(0, 0, c.w, c.h, 0);
    EXPECT_EQ(s.vertices.size(), c.count) << c.w << "x" << c.h;
  }
  CShape circle;
  // This overload takes a radius, not a width: the first vertex is 10 from the centre.
  circle.Ellipse(0, 0, 10);
  EXPECT_EQ(circle.vertices.size(), 32u);
  EXPECT_EQ(circle.vertices[0], V(10, 0));
  circle.Ellipse(0, 0, 1000);
  EXPECT_EQ(circle.vertices.size(), 512u);
  // A NaN radius must still end in a usable count, here the minimum.
  circle.Ellipse(0, 0, std::nan(""));
  EXPECT_EQ(circle.vertices.size(), 32u);
}

TEST(CShape, RoundRectCornersLieOnTheirArcs) {
  Pts out = {{9, 9}};
  CShape::SetRoundRect(out, 0, 0, 200, 100, 0.5);  // r = 25, k = trunc(4.9) clamped to 16
  ASSERT_EQ(out.size(), 68u);
  EXPECT_EQ(out[0], V(-75, -50));
  EXPECT_EQ(out[1], V(75, -50));
  EXPECT_EQ(out[17], V(100, -25));
  // Each corner takes 17 entries: the start and end of the edge leading to it, then 15 points
  // inside the arc. The arc's end is the next edge's start, as out[17] shows, so the loop below
  // skips two entries per corner.
  const V centres[4] = {{75, -25}, {75, 25}, {-75, 25}, {-75, -25}};
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < 15; ++i) {
      const V p = out[c * 17 + 2 + i];
      EXPECT_NEAR((p - centres[c]).Length(), 25, 1e-12) << c << " " << i;
    }
  }
  EXPECT_EQ(kelm::CPoints::ClockWise(out), -1);  // clockwise on screen
  // Ratio 0: every corner collapses onto its rectangle corner.
  CShape::SetRoundRect(out, 0, 0, 20, 10, 0);
  for (int i = 2; i < 17; ++i) EXPECT_EQ(out[i], V(10, -5));
  CShape s;
  s.RoundRect(5, 5, 20, 10, kMathShapePi, 0.3);
  Pts plain;
  CShape::SetRoundRect(plain, 5, 5, 20, 10, 0.3);
  ASSERT_EQ(s.vertices.size(), plain.size());
  // A half turn about (5, 5) maps p to 10 - p in both coordinates, so the turned outline can be
  // compared index by index.
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(s.vertices[i].x, 10 - plain[i].x, 1e-12);
    EXPECT_NEAR(s.vertices[i].y, 10 - plain[i].y, 1e-12);
  }
}

TEST(CShape, EllipsesAndSuperEllipses) {
  CShape s;
  s.Ellipse(10, 20, 60, 20, 0);
  for (const V& p : s.vertices) {
    const double u = (p.x - 10) / 30, v = (p.y - 20) / 10;
    EXPECT_NEAR(u * u + v * v, 1, 1e-12);
  }
  EXPECT_NEAR(s.vertices[0].x, 40, 1e-12);
  EXPECT_GT(s.vertices[1].y, 20);  // clockwise on screen: from the right end downward

  CShape se;
  // Exponent 2 reduces the superellipse to the plain ellipse, so the same equation must hold.
  se.SuperEllipse(10, 20, 60, 20, 2, 0);
  ASSERT_EQ(se.vertices.size(), 512u);
  for (const V& p : se.vertices) {
    const double u = (p.x - 10) / 30, v = (p.y - 20) / 10;
    EXPECT_NEAR(u * u + v * v, 1, 1e-12);
  }
  // Exponent 40 comes close to a square of half side 10, whose corners are 10 * sqrt(2) from the
  // centre; turning does not change that bound.
  se.SuperEllipse(0, 0, 20, 20, 40, kMathShapePi / 4);
  for (const V& p : se.vertices) EXPECT_LE(p.Length(), 10 * std::sqrt(2.0) + 1e-9);
}

TEST(CShape, PolygonsAndStars) {
  CShape s;
  // Fewer than three corners add nothing.
  s.NAngle(0, 0, 2, 10, 0);
  EXPECT_TRUE(s.vertices.empty());
  s.NAngle(0, 0, 5, 10, 0);
  s.NAngle(0, 0, 5, 10, 0);  // appends
  ASSERT_EQ(s.vertices.size(), 10u);
  EXPECT_NEAR(s.vertices[0].x, 0, 1e-12);
  EXPECT_NEAR(s.vertices[0].y, -10, 1e-12);
  s.NAngle(0, 0, 4, 10, kMathShapePi / 4);
  EXPECT_NEAR(s.vertices[10].x, 10 * std::sin(kMathShapePi / 4), 1e-12);  // up, turned clockwise
  EXPECT_NEAR(s.vertices[10].y, -10 * std::cos(kMathShapePi / 4), 1e-12);

  CShape g;
  g.Gear(0, 0, 10, 0.5, 5);
  ASSERT_EQ(g.vertices.size(), 10u);
  EXPECT_NEAR(g.vertices[0].x, 0, 1e-12);
  EXPECT_NEAR(g.vertices[0].y, -10, 1e-12);
  EXPECT_NEAR(g.vertices[1].x, 5 * std::cos(-kMathShapePi / 2 + kMathShapePi / 5), 1e-12);
  EXPECT_NEAR(g.vertices[1].y, 5 * std::sin(-kMathShapePi / 2 + kMathShapePi / 5), 1e-12);
  // Tips at radius 10 alternate with notches at 10 * 0.5 = 5, one every pi / 5.
  for (size_t j = 0; j < 10; ++j) EXPECT_NEAR(g.vertices[j].Length(), j % 2 ? 5 : 10, 1e-12);
  // Gear clears the ten earlier vertices even when it has no teeth to draw.
  g.Gear(0, 0, 10, 0.5, 0);
  EXPECT_TRUE(g.vertices.empty());
}

TEST(CShape, SegmentShapes) {
  CShape s;
  // The widths are distances to each side of the line, 2 at the start and 1 at the end; the +y
  // side comes first when travelling right.
  s.NLine(0, 0, 2, 10, 0, 1);
  ExpectPts(s.vertices, {{0, 2}, {0, -2}, {10, -1}, {10, 1}});
  // Each cap extends its end by that end's own half width: 2 back from 0, 1 on from 10.
  s.NLineCap(0, 0, 2, 10, 0, 1);
  ExpectPts(s.vertices, {{-2, 2}, {-2, -2}, {11, -1}, {11, 1}});
  s.NLineTri(0, 0, 10, 0, 3);
  ExpectPts(s.vertices, {{0, 3}, {0, -3}, {10, 0}});
  s.NLineDia(0, 0, 0, 10, 2, 0.25);  // travelling down: the normal points left (-x)
  ExpectPts(s.vertices, {{0, 0}, {-2, 2.5}, {0, 10}, {2, 2.5}});
  // The flat part is centred on the given fraction: 0.9 with length 0.4 would span 0.7 to 1.1.
  s.NLineHexa(0, 0, 10, 0, 1, 0.9, 0.4);  // shifted back to end at 1: 0.6 .. 1.0
  ExpectPts(s.vertices, {{0, 0}, {6, 1}, {10, 1}, {10, 0}, {10, -1}, {6, -1}});
  s.NLineHexa(0, 0, 10, 0, 1, 0.1, 0.4);  // shifted to start at 0: 0 .. 0.4
  ExpectPts(s.vertices, {{0, 0}, {0, 1}, {4, 1}, {10, 0}, {4, -1}, {0, -1}});
  s.NLine(3, 3, 5, 3, 3, 5);  // zero length: every vertex on the point
  ExpectPts(s.vertices, {{3, 3}, {3, 3}, {3, 3}, {3, 3}});
}

TEST(CShape, ThickPolylineAndFrame) {
  CShape s;
  // Here the width is the full one, so each side is offset by 2. The outline runs along one side
  // and returns along the other.
  s.NLine(Pts{{0, 0}, {10, 0}}, 4);
  ExpectPts(s.vertices, {{0, 2}, {10, 2}, {10, -2}, {0, -2}});
  s.NLine(Pts{{0, 0}, {10, 0}, {10, 10}}, 2);
  // At the corner the offset edges are intersected, giving (9, 1) inside and (11, -1) outside.
  ExpectPts(s.vertices, {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}});
  s.NLine(Pts{{0, 0}, {5, 0}, {10, 0}}, 2);  // straight corner: parallel, no crossing
  ExpectPts(s.vertices, {{0, 1}, {5, 1}, {10, 1}, {10, -1}, {5, -1}, {0, -1}});
  s.NLine(Pts{{1, 1}}, 4);
  EXPECT_TRUE(s.vertices.empty());

  // The input repeats its first point to close the ring. The second ring runs backwards, so the
  // two wind in opposite directions within one vertex list.
  s.NFrame(Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2);
  ExpectPts(s.vertices, {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1},
                         {-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}});
  // Only two distinct points remain once the closing one is discounted, too few for a frame.
  s.NFrame(Pts{{0, 0}, {10, 0}, {0, 0}}, 2);
  EXPECT_TRUE(s.vertices.empty());
}

// Unlike NFrame, the input does not repeat its first point, and the rings are separate contours,
// inner first, both in the input's order.
TEST(CShape2, FrameInsideAndCentred) {
  const Pts square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Pts reversed = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  kelm::CShape2 f;
  f.Frame(square, 2, true);
  ASSERT_EQ(f.contours.size(), 2u);
  ExpectPts(f.contours[0], {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  ExpectPts(f.contours[1], square);
  // The other winding still puts the ring inside.
  f.Frame(reversed, 2, true);
  ExpectPts(f.contours[0], {{2, 8}, {8, 8}, {8, 2}, {2, 2}});
  // Centred, the width of 2 is split into 1 inward and 1 outward.
  f.Frame(square, 2, false);
  ExpectPts(f.contours[0], {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  ExpectPts(f.contours[1], {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
  // Empty input still leaves two contours, both empty, so indexing them stays valid.
  f.Frame(Pts{}, 2, false);
  ASSERT_EQ(f.contours.size(), 2u);
  EXPECT_TRUE(f.contours[0].empty() && f.contours[1].empty());
}

}  // namespace
