/*
 * Checks the side lengths of mip levels against tables worked out from the base size, for a 1000 x
 * 600 picture and for extreme sides.
 */
#include "kelm/image/mip_level.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(MipLevel, SizesComeFromTheBase) {
  // 1000 x 600: level 3 is trunc(125) made even, not half of level 2.
  const int w[] = {1000, 500, 250, 126, 62, 32, 16, 8, 4, 2, 1};
  const int h[] = {600, 300, 150, 76, 38, 18, 10, 4, 2, 2, 1};
  for (int k = 0; k <= 10; ++k) {
    int lw = 0, lh = 0;
    MipLevelSize(1000, 600, k, &lw, &lh);
    EXPECT_EQ(lw, w[k]) << k;
    EXPECT_EQ(lh, h[k]) << k;
  }
  struct Case {
    int side, k, level;
  };
  // An odd quotient goes up to the next even number (131 / 2 is 65, so 66) and zero becomes 1;
  // level 0 keeps even an odd side.
  const Case cases[] = {{0, 1, 1},   {0, 10, 1},    {-5, 2, 1},        {1, 1, 1},
                        {3, 1, 2},   {7, 2, 2},     {129, 1, 64},      {131, 1, 66},
                        {2147483647, 1, 1073741824}, {2147483647, 40, 1}, {5, 0, 5}};
  for (const Case& c : cases) EXPECT_EQ(MipLevelSide(c.side, c.k), c.level) << c.side << " " << c.k;
}

}  // namespace
}  // namespace kelm
