/*
 * Checks a piecewise linear map through added (input, value) pairs in both directions. The scale
 * divides the input of a forward lookup and multiplies the result of an inverse one, and inputs
 * beyond the outermost pairs yield the end values.
 */
#include "kelm/base/math_linearmapper.h"

#include <gtest/gtest.h>

namespace {

// Without pairs the scale of 10 has no effect either.
TEST(CLinearMapper, EmptyMapperReturnsItsArgument) {
  const kelm::CLinearMapper m;
  EXPECT_EQ(m.GetValue(37.5, 10), 37.5);
  EXPECT_EQ(m.GetPos(-2, 10), -2);
}

TEST(CLinearMapper, ForwardAndInverseTable) {
  kelm::CLinearMapper m;
  m.Add(0, 0);
  m.Add(50, 10);
  m.Add(100, 100);
  // 750 at scale 10 looks up 75, halfway from 50 to 100, hence halfway from 10 to 100: 55.
  const struct {
    double x;
    int scale;
    double value;
  } forward[] = {{75, 1, 55}, {150, 1, 100}, {-5, 1, 0}, {750, 10, 55}, {0, 1, 0},
                 {50, 1, 10}, {25, 1, 5},    {100, 1, 100}, {99.99, 1, 99.982}};
  for (const auto& c : forward) EXPECT_NEAR(m.GetValue(c.x, c.scale), c.value, 1e-9) << c.x << "/" << c.scale;
  const struct {
    double y;
    int scale;
    double pos;
  } inverse[] = {{55, 1, 75}, {55, 10, 750}, {100, 1, 100}, {500, 2, 200}, {-1, 7, 0}, {10, 1, 50}, {5, 1, 25}};
  for (const auto& c : inverse) EXPECT_NEAR(m.GetPos(c.y, c.scale), c.pos, 1e-9) << c.y << "/" << c.scale;
  // A slider round trip.
  for (int pos = 0; pos <= 1000; pos += 37) EXPECT_NEAR(m.GetPos(m.GetValue(pos, 10), 10), pos, 1e-9);
  m.Clear();
  EXPECT_EQ(m.Num(), 0);
  EXPECT_EQ(m.GetValue(3, 2), 3);
}

TEST(CLinearMapper, SinglePairAndFlatSteps) {
  kelm::CLinearMapper one;
  one.Add(10, 20);
  EXPECT_EQ(one.GetValue(5, 1), 20);
  EXPECT_EQ(one.GetValue(15, 1), 20);
  // The sole pair's input 10 times scale 3.
  EXPECT_EQ(one.GetPos(0, 3), 30);
  // Equal neighbouring inputs (a jump) must not divide by zero.
  kelm::CLinearMapper jump;
  jump.Add(0, 0);
  jump.Add(50, 10);
  jump.Add(50, 60);
  jump.Add(100, 100);
  // Exactly at the jump the later pair wins.
  EXPECT_EQ(jump.GetValue(50, 1), 60);
  EXPECT_NEAR(jump.GetValue(49, 1), 9.8, 1e-12);
}

}  // namespace
