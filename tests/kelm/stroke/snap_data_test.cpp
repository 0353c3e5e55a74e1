#include "kelm/stroke/snap_data.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

using V = CVector2<double>;

TEST(SnapData, AsBuiltAndCopied) {
  CSnapData s;
  EXPECT_EQ(s.type, 0);
  EXPECT_TRUE(s.name.empty());
  EXPECT_EQ(s.angle, 0);
  EXPECT_EQ(s.centerX, 0);
  EXPECT_EQ(s.centerY, 0);
  EXPECT_TRUE(s.curve.empty());
  EXPECT_FALSE(s.closed);
  for (const V& p : s.vanishPos) EXPECT_EQ(p, V(0, 0));
  EXPECT_EQ(s.vanishNum, 0);

  s.type = CSnapData::TYPE_CURVE;
  s.name = L"curve \U0001F58C";
  s.curve = {{1, 2}, {3, 4}};
  s.closed = true;
  s.vanishNum = 3;
  const CSnapData copy(s);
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
  s.vanishPos = {V(1, 1), V(2, 2), V(3, 3), V(4, 4)};
  s.Move(5, -2);
  EXPECT_EQ(s.centerX, 15);
  EXPECT_EQ(s.centerY, -9);
  EXPECT_EQ(s.curve, (std::vector<V>{{6.5, 0}, {2, 2}}));
  EXPECT_EQ(s.vanishPos[3], V(9, 2));
  s.Mul(0.5, 3);
  EXPECT_EQ(s.centerX, 7);   // trunc(7.5)
  EXPECT_EQ(s.centerY, -27);
  EXPECT_EQ(s.curve, (std::vector<V>{{3.25, 0}, {1, 6}}));
  EXPECT_EQ(s.vanishPos[0], V(3, 0 * 3 + -1 * 3));
  EXPECT_EQ(s.angle, 0.5);
}

}  // namespace
}  // namespace kelm
