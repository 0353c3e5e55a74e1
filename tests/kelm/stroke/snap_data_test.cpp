/*
 * Checks CSnapData, a stored form of a ruler that can be put back later. Get copies from a
 * CDizovAlign the geometry its active ruler uses, and Set writes it back, selects that ruler and
 * ends a pending curve. The type number decides which fields take part in either direction, and
 * rulers without a type leave the record alone. Move and Mul keep a stored ruler in step with the
 * canvas.
 */
#include "kelm/stroke/snap_data.h"

#include <gtest/gtest.h>

#include "kelm/stroke/dizov_align.h"

namespace kelm {
namespace {

using SnapDataV = CVector2<double>;

TEST(SnapData, AsBuiltAndCopied) {
  CSnapData s;
  EXPECT_EQ(s.type, 0);
  EXPECT_TRUE(s.name.empty());
  EXPECT_EQ(s.angle, 0);
  EXPECT_EQ(s.centerX, 0);
  EXPECT_EQ(s.centerY, 0);
  EXPECT_TRUE(s.curve.empty());
  EXPECT_FALSE(s.closed);
  for (const SnapDataV& p : s.vanishPos) EXPECT_EQ(p, SnapDataV(0, 0));
  EXPECT_EQ(s.vanishNum, 0);

  s.type = CSnapData::TYPE_CURVE;
  s.name = L"curve \U0001F58C";
  s.curve = {{1, 2}, {3, 4}};
  s.closed = true;
  s.vanishNum = 3;
  const CSnapData copy(s);
  // Compared with the bare number rather than TYPE_CURVE, so renumbering the constants fails here.
  EXPECT_EQ(copy.type, 3);
  EXPECT_EQ(copy.name, s.name);
  EXPECT_EQ(copy.curve, s.curve);
  EXPECT_TRUE(copy.closed);
  EXPECT_EQ(copy.vanishNum, 3);
}

TEST(SnapData, MoveAndMulFollowTheCanvas) {
  CSnapData s;
  s.angle = 0.5;
  s.centerX = 10;
  s.centerY = -7;
  s.curve = {{1.5, 2}, {-3, 4}};
  s.vanishPos = {SnapDataV(1, 1), SnapDataV(2, 2), SnapDataV(3, 3), SnapDataV(4, 4)};
  s.Move(5, -2);
  EXPECT_EQ(s.centerX, 15);
  EXPECT_EQ(s.centerY, -9);
  EXPECT_EQ(s.curve, (std::vector<SnapDataV>{{6.5, 0}, {2, 2}}));
  EXPECT_EQ(s.vanishPos[3], SnapDataV(9, 2));
  // Order matters: centre x is (10 + 5) * 0.5 = 7.5, cut to 7, while scaling first would give 10.
  // Centre y shows the sign is kept: (-7 - 2) * 3 = -27.
  s.Mul(0.5, 3);
  EXPECT_EQ(s.centerX, 7);   // trunc(7.5)
  EXPECT_EQ(s.centerY, -27);
  EXPECT_EQ(s.curve, (std::vector<SnapDataV>{{3.25, 0}, {1, 6}}));
  EXPECT_EQ(s.vanishPos[0], SnapDataV(3, 0 * 3 + -1 * 3));
  EXPECT_EQ(s.angle, 0.5);
}


TEST(SnapData, GetStoresOnlyTheFiveStoredRulers) {
  CDizovAlign a;
  a.paraAngle = 1.25;
  a.centerX = 40;
  a.centerY = 50;
  a.curve = {{1, 1}, {2, 3}};
  a.curveClosed = true;
  a.vanishPos = {SnapDataV(1, 2), SnapDataV(3, 4), SnapDataV(5, 6), SnapDataV(7, 8)};
  a.vanishNum = 4;
  const struct {
    CDizovAlign::TBrush b;
    int type;
  } stored[] = {{CDizovAlign::BRUSH_PARA, 0},   {CDizovAlign::BRUSH_RADIAL, 1},
                {CDizovAlign::BRUSH_CIRCLE, 2}, {CDizovAlign::BRUSH_CURVE, 3},
                {CDizovAlign::BRUSH_FOUR, 4}};
  for (const auto& c : stored) {
    CSnapData s;
    // A value no ruler maps to, so the 0 expected for BRUSH_PARA must have been written by Get and
    // not left over.
    s.type = 99;
    a.brush = c.b;
    s.Get(&a);
    EXPECT_EQ(s.type, c.type);
  }
  CSnapData s;
  a.brush = CDizovAlign::BRUSH_PARA;
  s.Get(&a);
  EXPECT_EQ(s.angle, 1.25);
  // The source ruler has curve points at this moment, but Get copies just what the active ruler
  // uses, and for BRUSH_PARA that is the angle.
  EXPECT_TRUE(s.curve.empty());
  a.brush = CDizovAlign::BRUSH_CURVE;
  s.Get(&a);
  EXPECT_EQ(s.curve, a.curve);
  EXPECT_TRUE(s.closed);
  a.brush = CDizovAlign::BRUSH_FOUR;
  s.Get(&a);
  EXPECT_EQ(s.vanishPos[3], SnapDataV(7, 8));
  EXPECT_EQ(s.vanishNum, 4);
  a.brush = CDizovAlign::BRUSH_CIRCLE;
  s.Get(&a);
  EXPECT_EQ(s.centerX, 40);
  EXPECT_EQ(s.centerY, 50);
  // XY, 3D, grid, guide and the custom rulers keep the previous contents.
  for (auto b : {CDizovAlign::BRUSH_NONE, CDizovAlign::BRUSH_XY, CDizovAlign::BRUSH_3D,
                 CDizovAlign::BRUSH_GRID, CDizovAlign::BRUSH_GUIDE,
                 CDizovAlign::BRUSH_CUSTOM_XY, CDizovAlign::BRUSH_CUSTOM_VERTEX}) {
    a.brush = b;
    // At this point s holds the circle record, type 2 with centre (40, 50), so an unwanted
    // overwrite would be visible.
    CSnapData before = s;
    s.Get(&a);
    EXPECT_EQ(s.type, before.type);
    EXPECT_EQ(s.centerX, before.centerX);
    EXPECT_EQ(s.curve, before.curve);
  }
}

TEST(SnapData, SetMakesTheRulerActiveAndEndsPending) {
  CSnapData s;
  s.angle = 0.5;
  s.centerX = 7;
  s.centerY = 8;
  s.curve = {{1, 1}, {5, 5}};
  s.closed = true;
  s.vanishPos = {SnapDataV(1, 2), SnapDataV(3, 4), SnapDataV(5, 6), SnapDataV(7, 8)};
  s.vanishNum = 3;
  const struct {
    int type;
    CDizovAlign::TBrush b;
  } cases[] = {{0, CDizovAlign::BRUSH_PARA},   {1, CDizovAlign::BRUSH_RADIAL},
               {2, CDizovAlign::BRUSH_CIRCLE}, {3, CDizovAlign::BRUSH_CURVE},
               {4, CDizovAlign::BRUSH_FOUR},   {5, CDizovAlign::BRUSH_GUIDE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CDizovAlign a;
    // Starting from the guide ruler gives type 5 a meaning: it is not a stored type, so the brush
    // must stay BRUSH_GUIDE, though the pending curve still ends. For types 0 to 4 the brush has
    // to change.
    a.brush = CDizovAlign::BRUSH_GUIDE;
    a.curvePending = true;
    s.type = c.type;
    s.Set(&a);
    EXPECT_FALSE(a.curvePending);
    EXPECT_EQ(a.brush, c.b);
    EXPECT_EQ(a.paraAngle, c.type == 0 ? 0.5 : CDizovAlign().paraAngle);
    // 10 is the centre a new CDizovAlign starts with, so types that have no centre must leave it
    // alone.
    EXPECT_EQ(a.centerX, c.type == 1 || c.type == 2 ? 7 : 10);
    EXPECT_EQ(a.curve.size(), c.type == 3 ? 2u : 0u);
    // A loaded curve is committed at once, so curveSaved already matches it. For the other types
    // both lists remain empty.
    EXPECT_EQ(a.curveSaved, a.curve);
    EXPECT_EQ(a.curveClosed, c.type == 3);
    EXPECT_EQ(a.vanishNum, c.type == 4 ? 3 : 0);
  }
}

}  // namespace
}  // namespace kelm
