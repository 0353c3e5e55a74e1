#include "kelm/stroke/dizov_align.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

using V = CVector2<double>;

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
  a.vanishPos = {V(1, 1), V(2, 2), V(3, 3), V(4, 4)};
  a.customVertex = {{7, 7}};
  a.Move(5, -2);
  EXPECT_EQ(a.centerX, 15);
  EXPECT_EQ(a.centerY, 8);
  EXPECT_EQ(a.curve, (std::vector<V>{{6.5, 0}}));
  EXPECT_EQ(a.curveSaved, (std::vector<V>{{2, 2}}));
  EXPECT_EQ(a.curveWork, (std::vector<V>{{5, -2}, {15, 8}}));
  EXPECT_EQ(a.vanishPos[3], V(9, 2));
  a.Mul(0.5, 3);
  EXPECT_EQ(a.centerX, 7);  // trunc(7.5)
  EXPECT_EQ(a.centerY, 24);
  EXPECT_EQ(a.curve, (std::vector<V>{{3.25, 0}}));
  EXPECT_EQ(a.curveWork[1], V(7.5, 24));
  EXPECT_EQ(a.vanishPos[0], V(3, -3));
  EXPECT_EQ(a.paraAngle, 0.25);
  // The custom vertex ruler is the program's own and stays where it was put.
  EXPECT_EQ(a.customVertex, (std::vector<V>{{7, 7}}));
}

}  // namespace
}  // namespace kelm
