/*
 * Exercises the ruler state that CDizovAlign holds: which ruler and shape are selected, and the
 * geometry that belongs to them. Curve editing rests on a pair of copies: edits go to curve, the
 * Done calls store it in curveSaved, and RevertCurve restores from there. Move and Mul carry the
 * geometry along when the canvas shifts or scales, while the angle and the custom vertices stay
 * put. SnapPx stands apart, a static function tested on plain numbers.
 */
#include "kelm/stroke/dizov_align.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

using DizovAlignV = CVector2<double>;

TEST(DizovAlign, AsBuiltAndCopiedByValue) {
  CDizovAlign a;
  EXPECT_EQ(a.shape, CDizovAlign::SHAPE_NONE);
  EXPECT_EQ(a.brush, CDizovAlign::BRUSH_NONE);
  EXPECT_EQ(a.centerX, 10);
  EXPECT_EQ(a.centerY, 10);
  EXPECT_EQ(a.paraAngle, 0.7853981633974483);
  EXPECT_TRUE(a.paraFlag);
  EXPECT_EQ(a.paraSpacing, 1.0);
  EXPECT_EQ(a.curvePointIndex, -1);
  for (int v : a.view3D) EXPECT_EQ(v, -1);
  EXPECT_EQ(a.customXY, nullptr);

  // These values differ from the defaults checked above, so a member the copy failed to carry over
  // would show up.
  a.brush = CDizovAlign::BRUSH_CURVE;
  a.curve = {{1, 2}, {3, 4}};
  a.curveClosed = true;
  a.vanishNum = 2;
  const CDizovAlign copy(a);
  EXPECT_EQ(copy.brush, CDizovAlign::BRUSH_CURVE);
  EXPECT_EQ(copy.curve, a.curve);
  EXPECT_TRUE(copy.curveClosed);
  EXPECT_EQ(copy.vanishNum, 2);
}

TEST(DizovAlign, MoveAndMulFollowTheCanvas) {
  CDizovAlign a;
  a.paraAngle = 0.25;
  a.curve = {{1.5, 2}};
  a.curveSaved = {{-3, 4}};
  a.curveWork = {{0, 0}, {10, 10}};
  a.vanishPos = {DizovAlignV(1, 1), DizovAlignV(2, 2), DizovAlignV(3, 3), DizovAlignV(4, 4)};
  a.customVertex = {{7, 7}};
  a.Move(5, -2);
  EXPECT_EQ(a.centerX, 15);
  EXPECT_EQ(a.centerY, 8);
  EXPECT_EQ(a.curve, (std::vector<DizovAlignV>{{6.5, 0}}));
  EXPECT_EQ(a.curveSaved, (std::vector<DizovAlignV>{{2, 2}}));
  EXPECT_EQ(a.curveWork, (std::vector<DizovAlignV>{{5, -2}, {15, 8}}));
  // vanishNum is not set here, yet the fourth position moves too: (4, 4) + (5, -2) = (9, 2). The
  // shift does not depend on how many vanishing points are in use.
  EXPECT_EQ(a.vanishPos[3], DizovAlignV(9, 2));
  // Mul works on the already moved values. The first vanishing point goes from (1, 1) to (6, -1)
  // and then to (3, -3), and centre y goes from 8 to 24. The centre is an integer and drops its
  // fraction, whereas curve points keep theirs.
  a.Mul(0.5, 3);
  EXPECT_EQ(a.centerX, 7);  // trunc(7.5)
  EXPECT_EQ(a.centerY, 24);
  EXPECT_EQ(a.curve, (std::vector<DizovAlignV>{{3.25, 0}}));
  EXPECT_EQ(a.curveWork[1], DizovAlignV(7.5, 24));
  EXPECT_EQ(a.vanishPos[0], DizovAlignV(3, -3));
  EXPECT_EQ(a.paraAngle, 0.25);
  // The custom vertex ruler is the program's own and stays where it was put.
  EXPECT_EQ(a.customVertex, (std::vector<DizovAlignV>{{7, 7}}));
}


TEST(DizovAlign, KindTestsCoverEveryRuler) {
  // Columns: precalc, redraw, settings for rulers 0..11.
  const struct {
    CDizovAlign::TBrush b;
    bool precalc, redraw, settings;
  } cases[] = {
      {CDizovAlign::BRUSH_NONE, false, false, false},
      {CDizovAlign::BRUSH_PARA, false, true, true},
      {CDizovAlign::BRUSH_XY, false, true, false},
      {CDizovAlign::BRUSH_FOUR, false, false, true},
      {CDizovAlign::BRUSH_RADIAL, false, false, true},
      {CDizovAlign::BRUSH_CIRCLE, true, false, true},
      {CDizovAlign::BRUSH_CURVE, true, false, true},
      {CDizovAlign::BRUSH_3D, false, true, true},
      {CDizovAlign::BRUSH_GRID, false, true, false},
      {CDizovAlign::BRUSH_GUIDE, false, true, true},
      {CDizovAlign::BRUSH_CUSTOM_XY, false, false, true},
      {CDizovAlign::BRUSH_CUSTOM_VERTEX, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.b));
    CDizovAlign a;
    a.SetBrush(c.b);
    EXPECT_EQ(a.Brush(), c.b);
    EXPECT_EQ(a.TypeBrushPrecalc(), c.precalc);
    EXPECT_EQ(a.TypeBrushRedraw(), c.redraw);
    EXPECT_EQ(a.TypeBrushSettings(), c.settings);
    const bool tests[] = {a.BrushNone(),   a.BrushPara(),  a.BrushXY(),        a.BrushFour(),
                          a.BrushRadial(), a.BrushCircle(), a.BrushCurve(),    a.Brush3D(),
                          a.BrushGrid(),   a.BrushGuide(), a.BrushCustomXY(), a.BrushCustomVertex()};
    // Relies on tests[] being listed in enumerator order, with rulers numbered 0 to 11. Exactly
    // one predicate may hold, the one at index int(c.b). A new ruler needs a table row, an entry
    // in tests[] and a higher bound here.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(tests[i], i == int(c.b)) << i;
  }
  CDizovAlign a;
  for (int s = 0; s < 4; ++s) {
    a.SetShape(CDizovAlign::TShape(s));
    EXPECT_EQ(a.Shape(), s);
    const bool got[] = {a.ShapeNone(), a.ShapeGrid(), a.ShapeCm(), a.ShapeMm()};
    // The same one-true-predicate check for shapes, which again ties the order of got[] to the
    // enumerator values 0 to 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], i == s);
  }
}

// Serves as an address to store and compare; the test never calls it.
void Halve(double& x, double& y) { x *= 0.5, y *= 0.5; }

TEST(DizovAlign, CustomRulersAndResets) {
  CDizovAlign a;
  // One call both selects the ruler and stores its function, so no separate SetBrush is needed.
  a.SetBrushCustomXY(&Halve);
  EXPECT_TRUE(a.BrushCustomXY());
  EXPECT_EQ(a.customXY, &Halve);
  std::vector<DizovAlignV> pts = {{1, 2}, {3, 4}};
  a.SetBrushCustomVertex(pts);
  pts[0] = DizovAlignV(9, 9);  // a copy was taken
  EXPECT_TRUE(a.BrushCustomVertex());
  EXPECT_EQ(a.customVertex, (std::vector<DizovAlignV>{{1, 2}, {3, 4}}));

  a.vanishNum = 3;
  a.vanishPointX = 5;
  a.vanishPointY = 6;
  a.vanishPos[0] = DizovAlignV(1, 1);
  // Zeroes the count and the vanishing point but leaves vanishPos as it was: (1, 1) is still there
  // although vanishNum is 0.
  a.InitVanish();
  EXPECT_EQ(a.vanishNum, 0);
  EXPECT_EQ(a.vanishPointX, 0);
  EXPECT_EQ(a.vanishPointY, 0);
  EXPECT_EQ(a.vanishPos[0], DizovAlignV(1, 1));
  a.view3D = {1, 2, 3, 4, 5};
  a.Init3D();
  for (int v : a.view3D) EXPECT_EQ(v, -1);
}

TEST(DizovAlign, SnapPxTable) {
  const struct {
    double v, step;
    bool whole;
    double want;
  } cases[] = {
      {12.5, 5, false, 10},      // an exact half goes down
      {12.501, 5, false, 15},
      {12.499, 5, false, 10},
      {-3.0, 5, false, 0},       // negative values move toward 0
      {-7.0, 5, false, -5},
      {-9.9, 5, false, -5},
      {7.3, 2.5, false, 7.5},
      {0.0004, 1, false, 0},     // below 1/1000 pixel is cut off
      {3.3, 1.5, true, 3},       // 3.0 then whole
      {3.8, 1.5, true, 5},       // 4.5 then trunc(5.0)
      {12.0, 0, false, 12.0},    // a step of 0 (grid spacing or resolution 0): unchanged
      {12.7, 0.0004, true, 12.7},
      {12.7, -5, false, 12.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << " step " << c.step);
    // For positive input the nearest multiple wins: 7.3 / 2.5 = 2.92 becomes 3 steps, or 7.5.
    // Negative input is cut toward zero instead, so -9.9 with step 5 gives -5 although -10 is
    // nearer. When the step is zero, negative or as tiny as 0.0004, v comes back as it was even if
    // whole is set, which is why 12.7 does not turn into 13.
    EXPECT_DOUBLE_EQ(CDizovAlign::SnapPx(c.v, c.step, c.whole), c.want);
  }
}

TEST(DizovAlign, CurveFlipsAndCommits) {
  CDizovAlign a;
  a.curve = {{1, 10}};
  a.CurveUpdown();
  a.CurveMirror();
  EXPECT_EQ(a.curve, (std::vector<DizovAlignV>{{1, 10}}));  // fewer than two points: nothing
  EXPECT_TRUE(a.curveSaved.empty());

  a.curve = {{0, 10}, {4, 20}, {10, 12}};
  // Flips y inside the curve's own bounds, y' = min + max - y. With y from 10 to 20 that is 30 -
  // y, so 12 becomes 18. The result goes straight to curveSaved, with no Done call.
  a.CurveUpdown();
  EXPECT_EQ(a.curve, (std::vector<DizovAlignV>{{0, 20}, {4, 10}, {10, 18}}));
  EXPECT_EQ(a.curveSaved, a.curve);
  // The same reflection for x: the range 0 to 10 gives 10 - x, so 4 becomes 6. Point order is
  // kept, so the curve now runs from right to left.
  a.CurveMirror();
  EXPECT_EQ(a.curve, (std::vector<DizovAlignV>{{10, 20}, {6, 10}, {0, 18}}));
  EXPECT_EQ(a.curveSaved, a.curve);

  // An uncommitted drag is reverted; Done commits.
  a.curveClosedSaved = true;
  a.curve[0] = DizovAlignV(50, 50);
  a.curveClosed = false;
  // Restores the points and the closed flag together; curveClosedSaved was set by hand above so
  // that the flag's return can be seen.
  a.RevertCurve();
  EXPECT_EQ(a.curve[0], DizovAlignV(10, 20));
  EXPECT_TRUE(a.curveClosed);

  // One stretch flag is left false on purpose: CurveDragging must report a drag without needing
  // the whole set.
  a.curveStretchDrag = {true, false, true};
  EXPECT_TRUE(a.CurveDragging());
  a.curve[0] = DizovAlignV(1, 1);
  a.DoneCurveStretch();
  EXPECT_FALSE(a.CurveDragging());
  EXPECT_EQ(a.curveSaved[0], DizovAlignV(1, 1));

  a.curveRotateDrag = true;
  a.curveRotateAngle = 0.3;
  EXPECT_TRUE(a.CurveDragging());
  a.curve[0] = DizovAlignV(2, 2);
  // Besides committing the points, this clears the accumulated angle, so the next rotation starts
  // from 0.
  a.DoneCurveRotate();
  EXPECT_FALSE(a.curveRotateDrag);
  EXPECT_EQ(a.curveRotateAngle, 0);
  EXPECT_EQ(a.curveSaved[0], DizovAlignV(2, 2));

  a.curveBarDrag = true;
  a.curve[0] = DizovAlignV(3, 3);
  a.DoneCurveBar();
  EXPECT_FALSE(a.curveBarDrag);
  EXPECT_EQ(a.curveSaved[0], DizovAlignV(3, 3));

  a.curveOtherDrag = true;
  a.curvePointDrag = true;
  a.curvePointIndex = 2;
  EXPECT_TRUE(a.CurveDragging());
  a.curve[0] = DizovAlignV(4, 4);
  // Drops the drag flags and the picked point without saving. curveSaved still has the (3, 3) that
  // DoneCurveBar stored; a commit here would have made it (4, 4).
  a.EndCurveDragging();
  EXPECT_FALSE(a.curveOtherDrag);
  EXPECT_FALSE(a.curvePointDrag);
  EXPECT_EQ(a.curvePointIndex, -1);
  EXPECT_EQ(a.curveSaved[0], DizovAlignV(3, 3));  // no commit
}

TEST(DizovAlign, SetEllipseMakesAClosed65PointCurve) {
  CDizovAlign a;
  a.SetEllipse(100, 50, 20, 10);
  // 64 equal steps plus the start point repeated at the end. Point i lies at angle 2 * pi * i /
  // 64, with x = cx + rx * sin and y = cy + ry * cos, so index 16 is a quarter turn.
  ASSERT_EQ(a.curve.size(), 65u);
  EXPECT_TRUE(a.curveClosed);
  EXPECT_EQ(a.curveSaved, a.curve);
  EXPECT_EQ(a.curve.front(), DizovAlignV(100, 60));  // sin 0, cos 0
  EXPECT_NEAR(a.curve.back().x, a.curve.front().x, 1e-9);
  EXPECT_NEAR(a.curve.back().y, a.curve.front().y, 1e-9);
  EXPECT_NEAR(a.curve[16].x, 120, 1e-9);  // a quarter turn: sin = 1
  EXPECT_NEAR(a.curve[16].y, 50, 1e-9);
  for (const DizovAlignV& p : a.curve) {
    // The ellipse equation, with 400 = 20 * 20 and 100 = 10 * 10 as the squared radii.
    EXPECT_NEAR((p.x - 100) * (p.x - 100) / 400 + (p.y - 50) * (p.y - 50) / 100, 1.0, 1e-12);
  }
  // Without a fourth argument the one radius serves both axes. The size is still 65, so the
  // earlier points were replaced, not appended to.
  a.SetEllipse(0, 0, 5);
  ASSERT_EQ(a.curve.size(), 65u);
  for (const DizovAlignV& p : a.curve) EXPECT_NEAR(p.Length(), 5.0, 1e-12);

  // Puts the state out of step by hand: a pending curve, a running drag and an empty saved copy.
  // AfterSetCurveEllipse has to end both and bring the saved pair back in line with the live
  // curve.
  a.curvePending = true;
  a.curveBarDrag = true;
  a.curveClosedSaved = false;
  a.curveSaved.clear();
  a.AfterSetCurveEllipse();
  EXPECT_FALSE(a.curvePending);
  EXPECT_FALSE(a.curveBarDrag);
  EXPECT_TRUE(a.curveClosed);
  EXPECT_TRUE(a.curveClosedSaved);
  EXPECT_EQ(a.curveSaved, a.curve);
  EXPECT_GT(a.curveEllipseTick, 0u);
}

}  // namespace
}  // namespace kelm
