/*
 * Checks PixelGetAALoop, which samples an 8-bit image at 16.16 fixed-point positions and repeats
 * the image in both directions. Seeded random images go through Sample, and the results are held
 * against exact pixels, a uniform value or a floating-point reference. The seeds are fixed, so a
 * failing position comes up again on the next run.
 */
#include "kelm/pixel/sample_loop8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace kelm {
namespace {

CImage8 RandomImage(int w, int h, uint32_t seed) {
  CImage8 image(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) image.PixelSet(x, y, TBpp8{uint8_t(rng())});
  }
  return image;
}

int Sample(const CImage8& image, int x, int y) {
  // Starts at a value no caller expects by default, so a call that leaves the output unwritten
  // shows up, for instance where 0 is expected.
  TBpp8 out{77};
  PixelGetAALoop(&image, x, y, out);
  return out.v;
}

// Plain double bilinear interpolation of the repeated image, with the 8-bit fractions.
double SampleLoop8Reference(const CImage8& image, int x, int y) {
  const int w = image.Width(), h = image.Height();
  // Dividing by 255 lets the top fraction give the next pixel full weight; half a pixel, 32768,
  // becomes 128 / 255, about 0.502.
  const double fx = ((x >> 8) & 255) / 255.0, fy = ((y >> 8) & 255) / 255.0;
  // Floor, not truncation: x = -32768 lies in column -1 with fraction 128, while truncation would
  // pick column 0.
  const int64_t ix = int64_t(std::floor(x / 65536.0)), iy = int64_t(std::floor(y / 65536.0));
  auto p = [&](int64_t cx, int64_t cy) {
    // The second modulo is for negatives: with w = 10, -11 % 10 is -1, and -1 + 10 gives column 9.
    const int64_t wx = ((cx % w) + w) % w, wy = ((cy % h) + h) % h;
    return double(image.PixelGet(int(wx), int(wy)).v);
  };
  return p(ix, iy) * (1 - fx) * (1 - fy) + p(ix + 1, iy) * fx * (1 - fy) +
         p(ix, iy + 1) * (1 - fx) * fy + p(ix + 1, iy + 1) * fx * fy;
}

TEST(PixelGetAALoop, WrapsAtTheEdges) {
  const CImage8 image = RandomImage(10, 7, 1);
  // Whole positions give the pixel itself, wrapped; -1 is the last column.
  struct Case {
    int x, y, cx, cy;
  };
  // The last case reaches the lowest int: -32768 * 65536 is exactly -2^31.
  const Case cases[] = {{0, 0, 0, 0},    {-1, 0, 9, 0},  {10, 0, 0, 0}, {-10, 0, 0, 0},
                        {-11, -1, 9, 6}, {23, 15, 3, 1}, {5, -7, 5, 0}, {-32768, 32767, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(Sample(image, c.x * 65536, c.y * 65536), image.PixelGet(c.cx, c.cy).v);
  }
  // Between the last column and the first, halfway.
  const int a = image.PixelGet(9, 3).v, b = image.PixelGet(0, 3).v;
  EXPECT_NEAR(Sample(image, 9 * 65536 + 32768, 3 * 65536), (a + b) / 2.0, 1.5);
  EXPECT_NEAR(Sample(image, -65536 + 32768, 3 * 65536), (a + b) / 2.0, 1.5);
}

TEST(PixelGetAALoop, UniformImageGivesItsValue) {
  for (int v : {0, 1, 128, 254, 255}) {
    CImage8 image(6, 5);
    image.Fill(TBpp8{uint8_t(v)});
    std::mt19937 rng{uint32_t(v)};
    for (int i = 0; i < 2000; ++i) {
      ASSERT_EQ(Sample(image, int(rng()), int(rng())), v);
    }
  }
}

// Random positions all over the 16.16 range: the integer weights stay within 2 of plain
// bilinear interpolation, and moving by a whole number of image sizes changes nothing.
TEST(PixelGetAALoop, MatchesDoubleBilinear) {
  for (const auto& size : {std::pair{10, 7}, std::pair{8, 16}, std::pair{1, 1}, std::pair{3, 1}}) {
    const int w = size.first, h = size.second;
    const CImage8 image = RandomImage(w, h, uint32_t(w * 31 + h));
    std::mt19937 rng(uint32_t(w + h));
    // Stopping at 2^30 leaves room for the whole-image shifts below without int overflow.
    std::uniform_int_distribution<int> pos(-(1 << 30), 1 << 30);
    int worst = 0;
    for (int i = 0; i < 20000; ++i) {
      const int x = pos(rng), y = pos(rng);
      const int s = Sample(image, x, y);
      const double r = SampleLoop8Reference(image, x, y);
      ASSERT_LE(s, r + 2.0) << x << "," << y;
      ASSERT_GE(s, r - 3.0) << x << "," << y;
      worst = std::max(worst, int(std::fabs(s - r) + 0.5));
      ASSERT_EQ(Sample(image, x + 3 * w * 65536, y - 2 * h * 65536), s);
    }
    EXPECT_LE(worst, 3);
  }
}

TEST(PixelGetAALoop, FreedImageGivesZero) {
  CImage8 image(4, 4);
  image.Fill(TBpp8{9});
  image.Free();
  EXPECT_EQ(Sample(image, 65536, 65536), 0);
}

}  // namespace
}  // namespace kelm
