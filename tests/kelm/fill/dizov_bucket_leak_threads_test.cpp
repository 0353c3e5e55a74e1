// The gap-closing fill runs its dilations and erosions on the job runner: the mask is the same
// at thread limits 1, 2 and 16.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/fill/dizov_bucket_leak.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace bucket_test;

// Line art over several tiles: rings and strokes with small gaps.
void Art(T32& img) {
  img.Resize(400, 300);
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, TBpp32::FromValue(0xFFFFFFFF));
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const double d1 = std::abs(std::hypot(x - 150.0, y - 140.0) - 100);
      const double d2 = std::abs(std::hypot(x - 290.0, y - 170.0) - 70);
      const double d3 = std::abs(x * 0.6 - y + 40.0);
      const bool gap = (x % 37) < 3;
      if ((d1 < 1.5 || d2 < 1.5 || d3 < 1.0) && !gap) img.PixelSet(x, y, TBpp32::FromValue(0xFF000000));
    }
  }
}

TEST(DizovBucketLeakThreads, SameMaskAtEveryThreadLimit) {
  T32 src;
  Art(src);
  std::vector<std::vector<uint8_t>> masks;
  for (int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    for (const NPOS seed : {NPOS{150, 140}, NPOS{290, 170}}) {
      T8 mask;
      mask.Resize(400, 300);
      ASSERT_TRUE(CDizovBucketLeak::Get32(&src, seed.x, seed.y, mask, 1, 4));
      masks.push_back(Pixels(mask));
    }
  }
  for (size_t i = 2; i < masks.size(); ++i) EXPECT_EQ(masks[i], masks[i % 2]) << i;
  int filled = 0;
  for (const uint8_t v : masks[0]) filled += v == 255;
  EXPECT_GT(filled, 1000);
  EXPECT_LT(filled, 400 * 300 / 2);
}

}  // namespace
}  // namespace kelm
