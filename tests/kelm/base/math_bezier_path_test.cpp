/*
 * Exercises CBezierPath from building to flattening, transforms and fitting smooth curves through
 * points. Segment i is a pair of cubics, X(i) and Y(i), each with control values p0 to p3. The Add
 * calls start from a current point kept apart from the segments, and a marker list records where
 * subpaths open. PushVertex and ExportVertex turn segments into points, with SubdivNum giving the
 * number of steps. Markers and current point do not follow every change to the segments, and
 * several tests pin that down.
 */
#include "kelm/base/math_bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using V = kelm::CVector2<double>;
using Pts = std::vector<V>;
using kelm::CBezierPath;

// A curved segment from (0, 0) to (s, 0) bulging upward, whose five-chord length is scaled to
// `len`.
CBezierPath CurveOfLength(double len) {
  CBezierPath unit;
  unit.AddC(0.2, -0.5, 0.8, -0.5, 1, 0);
  // Length grows in proportion to the control points, so measuring a unit curve and scaling by len
  // / l5 gives the wanted five-chord length, up to rounding.
  const double l5 = unit.Length(0, 5);
  CBezierPath p;
  const double s = len / l5;
  p.AddC(0.2 * s, -0.5 * s, 0.8 * s, -0.5 * s, s, 0);
  return p;
}

TEST(CBezierPath, BuildingOperationsAndMarkers) {
  CBezierPath p;
  EXPECT_TRUE(p.NewSubpath());
  // The move sets the start point without adding a segment; the line after it is segment 0 and
  // carries the marker 1 for an opened subpath.
  p.SetM(1, 2);
  p.AddL(4, 6);
  ASSERT_EQ(p.Num(), 1);
  EXPECT_EQ(p.Markers(), std::vector<int>{1});
  Pts pts;
  p.ExportVertex(pts);
  EXPECT_EQ(pts, (Pts{{1, 2}, {4, 6}}));

  p.AddC(5, 7, 8, 9, 10, 11);
  p.AddV(12, 13, 14, 15);
  p.AddY(16, 17, 18, 19);
  ASSERT_EQ(p.Num(), 4);
  // Each row lists the x and then the y control values. A line puts its handles on its ends, which
  // is what IsLinear looks for. AddV puts the first handle on the current point, here (10, 11),
  // and AddY puts the second handle on the end point, (18, 19).
  const struct {
    double x[4], y[4];
  } expected[] = {
      {{1, 1, 4, 4}, {2, 2, 6, 6}},
      {{4, 5, 8, 10}, {6, 7, 9, 11}},
      {{10, 10, 12, 14}, {11, 11, 13, 15}},
      {{14, 16, 18, 18}, {15, 17, 19, 19}},
  };
  for (int i = 0; i < 4; ++i) {
    const kelm::CBezier* x = p.X(i);
    const kelm::CBezier* y = p.Y(i);
    EXPECT_EQ((std::vector<double>{x->p0, x->p1, x->p2, x->p3}),
              std::vector<double>(expected[i].x, expected[i].x + 4)) << i;
    EXPECT_EQ((std::vector<double>{y->p0, y->p1, y->p2, y->p3}),
              std::vector<double>(expected[i].y, expected[i].y + 4)) << i;
  }
  EXPECT_EQ(p.Markers(), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(p.Current(), V(18, 19));
  EXPECT_FALSE(p.ManyPath());

  // Adds a segment but leaves the current point alone, so a later line would still start from (18,
  // 19).
  p.AddSide();
  EXPECT_EQ(p.Num(), 5);
  EXPECT_EQ(p.X(4)->p3, 0);
  EXPECT_EQ(p.Current(), V(18, 19));

  p.Clear();
  EXPECT_EQ(p.Num(), 0);
  EXPECT_TRUE(p.Markers().empty());
  EXPECT_TRUE(p.NewSubpath());
  EXPECT_EQ(p.Current(), V(0, 0));
}

TEST(CBezierPath, MovesAndSubpaths) {
  CBezierPath p;
  p.AddL(3, 0);  // before any move: from (0, 0), opening a subpath
  EXPECT_EQ(p.X(0)->p0, 0);
  EXPECT_EQ(p.Markers(), std::vector<int>{1});
  EXPECT_FALSE(p.ManyPath());

  p.SetM(10, 10);
  p.SetM(20, 20);  // only the last move counts
  p.AddL(30, 20);
  ASSERT_EQ(p.Num(), 2);
  EXPECT_EQ(p.X(1)->p0, 20);
  EXPECT_EQ(p.Y(1)->p0, 20);
  EXPECT_EQ(p.SubpathStart(), V(20, 20));
  EXPECT_TRUE(p.ManyPath());
  p.SetM(50, 50);  // a move at the end adds nothing
  EXPECT_EQ(p.Num(), 2);

  std::vector<Pts> lists;
  p.ExportVertex(lists);
  // This overload starts a new list at each marker; the trailing move to (50, 50) has no segment
  // and so yields no list.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], (Pts{{0, 0}, {3, 0}}));
  EXPECT_EQ(lists[1], (Pts{{20, 20}, {30, 20}}));

  // The transforms move segments only; the next line starts from the unmoved current point.
  p.Move(100, 100);
  EXPECT_EQ(p.X(0)->p0, 100);
  p.AddL(1, 1);
  // Still 50 rather than 150: Move shifted the stored segments, and the current point kept the
  // value from the last SetM.
  EXPECT_EQ(p.X(2)->p0, 50);
  EXPECT_EQ(p.Y(2)->p0, 50);
}

TEST(CBezierPath, IndexChecks) {
  CBezierPath p;
  p.AddL(1, 1);
  double x = 7, y = 7;
  // With one segment, these are the nearest invalid indexes on either side. Both must be answered
  // with null, false, 0 or no points, without touching storage.
  for (int i : {-1, 1}) {
    EXPECT_EQ(p.X(i), nullptr);
    EXPECT_EQ(p.Y(i), nullptr);
    EXPECT_EQ(std::as_const(p).X(i), nullptr);
    EXPECT_FALSE(p.GetPos(i, 0.5, &x, &y));
    EXPECT_EQ(p.Length(i, 10), 0);
    Pts pts;
    p.PushVertex(i, pts);
    EXPECT_TRUE(pts.empty());
  }
  EXPECT_TRUE(p.GetPos(0, 0.5, &x, &y));
  EXPECT_EQ(x, 0.5);
}

TEST(CBezierPath, SubdivNumFromTheFiveChordLength) {
  // The count is the five-chord length with its fraction dropped, but not below 10: 25.9 gives 25,
  // while 3 and 9.5 give 10. The lengths stay clear of whole numbers so that rounding in the
  // scaling cannot change a count.
  const struct {
    double len;
    int steps;
  } cases[] = {{3, 10}, {9.5, 10}, {10.5, 10}, {11.5, 11}, {25.9, 25}, {140.2, 140}};
  for (const auto& c : cases) EXPECT_EQ(CurveOfLength(c.len).SubdivNum(0), c.steps) << c.len;
  CBezierPath line;
  line.AddL(1000, 0);
  EXPECT_EQ(line.SubdivNum(0), 1000);
  CBezierPath huge;
  // A length of this size does not fit an int, and converting it would be undefined, so the count
  // is capped.
  huge.AddC(0, 1e300, 1e300, 1e300, 1e300, 0);
  EXPECT_EQ(huge.SubdivNum(0), CBezierPath::kMaxSubdiv);
}

TEST(CBezierPath, FlatteningByRepeatedAddition) {
  // 10 steps: samples at 0.1 .. 0.9999999999999999 (the last within rounding of the end).
  {
    const CBezierPath p = CurveOfLength(5);
    Pts pts;
    p.PushVertex(0, pts);
    // The start point plus ten samples.
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_EQ(pts[0], V(0, 0));
    double x, y;
    // Adding 0.1 ten times in doubles gives 0.9999999999999999, not 1. The last sample is thus
    // taken just short of the end, and the exact end point is not added, so an exact comparison
    // with p3 fails.
    p.GetPos(0, 0.9999999999999999, &x, &y);
    EXPECT_EQ(pts[10], V(x, y));
    EXPECT_NE(pts[10].x, p.X(0)->p3);
    EXPECT_NEAR(pts[10].x, p.X(0)->p3, 1e-12);
  }
  // 11 steps: the eleventh sum reaches 1, so only 10 samples.
  {
    const CBezierPath p = CurveOfLength(11.5);
    ASSERT_EQ(p.SubdivNum(0), 11);
    Pts pts;
    p.PushVertex(0, pts);
    ASSERT_EQ(pts.size(), 11u);
    double x, y;
    double t = 0;
    // The same repeated addition as in the flattening; 10.0 / 11 could differ in the last bit and
    // break the exact comparison below. The final point lies near t = 10 / 11, visibly before the
    // end of the curve.
    for (int k = 0; k < 10; ++k) t += 1.0 / 11;
    p.GetPos(0, t, &x, &y);
    EXPECT_EQ(pts[10], V(x, y));
  }
  // A following segment continues without repeating its start; a line adds just its end.
  CBezierPath p = CurveOfLength(5);
  const double endX = p.X(0)->p3;
  p.AddL(endX, 50);
  Pts pts;
  p.ExportVertex(pts);
  // Eleven points from the curve and one from the line. The line's start is not added again,
  // although the last sample differs slightly from it.
  ASSERT_EQ(pts.size(), 12u);
  EXPECT_EQ(pts.back(), V(endX, 50));
  // Appending to a non-empty list does not repeat the start point.
  Pts more = {{-1, -1}};
  p.PushVertex(1, more);
  EXPECT_EQ(more, (Pts{{-1, -1}, {endX, 50}}));
}

TEST(CBezierPath, RectBoundsTheFlattenedPoints) {
  CBezierPath p;
  p.AddC(0, 100, 100, 100, 100, 0);  // controls at y 100, the curve peaks at 75
  const kelm::FRECT r = p.Rect();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_NEAR(r.width, 100, 1e-9);
  // Samples lie on the curve, so the box cannot rise above 75. With nearly 200 steps one of them
  // falls close to t = 0.5, which keeps the height above 74.9.
  EXPECT_LE(r.height, 75);
  EXPECT_GT(r.height, 74.9);
  EXPECT_TRUE(CBezierPath().Rect().IsNull());
}

TEST(CBezierPath, Transforms) {
  CBezierPath p;
  p.SetM(-10, -5);
  p.AddL(10, -5);
  p.AddL(10, 5);
  p.AddL(-10, 5);
  p.AddL(-10, -5);
  // Scaling is about the origin: the corner (-10, -5) goes to (-20, -15).
  p.Mul(2, 3);
  EXPECT_EQ(p.X(0)->p0, -20);
  EXPECT_EQ(p.Y(0)->p0, -15);

  CBezierPath r;
  r.AddL(1, 0);
  r.Rotate(std::numbers::pi / 2);
  EXPECT_NEAR(r.X(0)->p3, 0, 1e-15);
  EXPECT_NEAR(r.Y(0)->p3, 1, 1e-15);

  CBezierPath c;
  c.SetM(2, 2);
  c.AddL(6, 2);
  c.AddC(8, 4, 8, 8, 6, 10);
  // Centres the mean of all control values, four per segment, so a shared joint counts twice. Here
  // the x values sum to 16 + 28 = 44 and the y values to 8 + 24 = 32 over eight entries, a shift
  // of (-5.5, -4).
  c.MoveCenter();
  double sx = 0, sy = 0;
  for (int i = 0; i < c.Num(); ++i) {
    sx += c.X(i)->p0 + c.X(i)->p1 + c.X(i)->p2 + c.X(i)->p3;
    sy += c.Y(i)->p0 + c.Y(i)->p1 + c.Y(i)->p2 + c.Y(i)->p3;
  }
  EXPECT_NEAR(sx, 0, 1e-12);
  EXPECT_NEAR(sy, 0, 1e-12);
  CBezierPath empty;
  // There are no values to average, so the call must return without dividing by a zero count.
  empty.MoveCenter();
  EXPECT_EQ(empty.Num(), 0);
}

TEST(CBezierPath, FitIntoABox) {
  CBezierPath p;
  p.SetM(100, 200);
  p.AddL(120, 200);
  p.AddL(120, 210);
  p.AddL(100, 210);
  p.AddL(100, 200);
  // The first two arguments are the centre of the box and the last two its size. One scale serves
  // both axes, so the 20 by 10 rectangle becomes 1 by 0.5, with its corner at (-0.5, -0.25).
  p.Fit(0, 0, 1, 1);
  const kelm::FRECT r = p.Rect();
  EXPECT_NEAR(r.x, -0.5, 1e-12);
  EXPECT_NEAR(r.y, -0.25, 1e-12);
  EXPECT_NEAR(r.width, 1, 1e-12);
  EXPECT_NEAR(r.height, 0.5, 1e-12);
  p.Fit(5, 7, 4, 4);
  const kelm::FRECT r2 = p.Rect();
  EXPECT_NEAR(r2.x + r2.width / 2, 5, 1e-12);
  EXPECT_NEAR(r2.y + r2.height / 2, 7, 1e-12);
  EXPECT_NEAR(r2.width, 4, 1e-12);

  CBezierPath flat;
  flat.SetM(3, 3);
  flat.AddL(10, 3);
  // The path has no height to scale by, and Fit leaves it unchanged.
  flat.Fit(0, 0, 1, 1);
  EXPECT_EQ(flat.X(0)->p0, 3);
  EXPECT_EQ(flat.X(0)->p3, 10);
  CBezierPath empty;
  empty.Fit(0, 0, 1, 1);
  EXPECT_EQ(empty.Num(), 0);
}

TEST(CBezierPath, CreateShapeIsClosedAndSmooth) {
  const Pts square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  CBezierPath p;
  p.CreateShape(square, 1.0);
  ASSERT_EQ(p.Num(), 4);
  EXPECT_TRUE(p.Markers().empty());  // markers are left alone
  for (int i = 0; i < 4; ++i) {
    // The segment runs from s to e, with a and b the neighbours outside it. Adding 3 modulo 4
    // steps back by one without a negative index.
    const V a = square[(i + 3) % 4], s = square[i], e = square[(i + 1) % 4], b = square[(i + 2) % 4];
    EXPECT_EQ(V(p.X(i)->p0, p.Y(i)->p0), s);
    EXPECT_EQ(V(p.X(i)->p3, p.Y(i)->p3), e);
    // Handles parallel to the neighbours' chord, 0.35 * tension * |chord| long.
    const V h1(p.X(i)->p1 - s.x, p.Y(i)->p1 - s.y);
    const V h2(e.x - p.X(i)->p2, e.y - p.Y(i)->p2);
    // 3.5 is 0.35 times the side of 10 between s and e; the diagonal from a to e, about 14.1 long,
    // gives just the direction. A zero cross product below means parallel.
    EXPECT_NEAR(h1.Length(), 3.5, 1e-12);
    EXPECT_NEAR(h2.Length(), 3.5, 1e-12);
    EXPECT_NEAR(h1.x * (e - a).y - h1.y * (e - a).x, 0, 1e-12);
    EXPECT_NEAR(h2.x * (b - s).y - h2.y * (b - s).x, 0, 1e-12);
  }
  // Tangent continuity at each joint.
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const V in(p.X(i)->p3 - p.X(i)->p2, p.Y(i)->p3 - p.Y(i)->p2);
    const V out(p.X(j)->p1 - p.X(j)->p0, p.Y(j)->p1 - p.Y(j)->p0);
    // The handle arriving at a joint and the one leaving it must be parallel, or the outline would
    // show a corner there.
    EXPECT_NEAR(in.x * out.y - in.y * out.x, 0, 1e-12);
  }
  // One flattened list for a path without markers.
  std::vector<Pts> lists;
  p.ExportVertex(lists);
  EXPECT_EQ(lists.size(), 1u);
  EXPECT_FALSE(p.Rect().IsNull());

  CBezierPath two;
  two.AddL(1, 1);
  // Two points make no closed shape, so the call is ignored and the earlier line survives.
  two.CreateShape({{0, 0}, {5, 5}}, 1.0);
  EXPECT_EQ(two.Num(), 1);
  EXPECT_EQ(two.X(0)->p3, 1);

  // Repeated points give a straight, zero-length segment rather than NaN handles.
  CBezierPath dup;
  dup.CreateShape({{0, 0}, {0, 0}, {10, 0}, {5, 5}}, 1.0);
  EXPECT_TRUE(dup.X(0)->IsLinear() && dup.Y(0)->IsLinear());
  for (int i = 0; i < dup.Num(); ++i) EXPECT_TRUE(std::isfinite(dup.X(i)->p1) && std::isfinite(dup.Y(i)->p2));
}

TEST(CBezierPath, CreateStrokeIsOpen) {
  CBezierPath two;
  // Two points give a plain line, whatever the tension.
  two.CreateStroke({{0, 0}, {10, 5}}, 5.0);
  ASSERT_EQ(two.Num(), 1);
  EXPECT_TRUE(two.X(0)->IsLinear());
  EXPECT_TRUE(two.Y(0)->IsLinear());

  const Pts pts = {{0, 0}, {10, 0}, {20, 10}, {20, 30}};
  CBezierPath p;
  p.CreateStroke(pts, 1.0);
  ASSERT_EQ(p.Num(), 3);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(V(p.X(j)->p0, p.Y(j)->p0), pts[j]);
    EXPECT_EQ(V(p.X(j)->p3, p.Y(j)->p3), pts[j + 1]);
    const double chord = (pts[j + 1] - pts[j]).Length();
    // The first handle is 0.3 times the distance between the segment's own end points, against
    // 0.35 in CreateShape. An open stroke has one segment fewer than it has points.
    EXPECT_NEAR(std::hypot(p.X(j)->p1 - pts[j].x, p.Y(j)->p1 - pts[j].y), 0.3 * chord, 1e-12);
  }
  CBezierPath one;
  one.CreateStroke({{1, 1}}, 1.0);
  EXPECT_EQ(one.Num(), 0);
}

TEST(CBezierPath, ResizeKeepsMarkers) {
  CBezierPath p;
  p.AddL(1, 1);
  p.AddL(2, 2);
  // New segments are zero-filled and the marker list keeps its two entries, so code that walks
  // both must not assume equal sizes.
  p.Resize(5);
  EXPECT_EQ(p.Num(), 5);
  EXPECT_EQ(p.Markers().size(), 2u);
  EXPECT_EQ(p.X(4)->p3, 0);
  // A negative count is treated as zero.
  p.Resize(-1);
  EXPECT_EQ(p.Num(), 0);
}

}  // namespace
