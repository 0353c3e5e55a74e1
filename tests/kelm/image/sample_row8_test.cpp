// The bilinear row sampler of plain 8-bit images (brush tips and particle masks) against the
// single sampler PixelGetAA, sample by sample: walks turned, scaled and mirrored across sources
// whose edges and corners they enter and leave, every sub-pixel fraction of a block, row lengths
// around the eight-sample steps, and positions past the 32-bit lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_sample_row8.h"
#include "tests/support/seeded_pixel.h"

namespace kelm {
namespace {

// Noise with flat patches (blocks of four equal pixels), zeros and full values.
CImage8 RowSource(int w, int h, uint32_t seed) {
  CImage8 img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = velmio_test::SeededHash(seed + uint32_t(y * 977 + x));
      const int patch = (x / 3 + y / 4) % 4;
      img.PixelSet(x, y, TBpp8{uint8_t(patch == 0 ? 0 : patch == 1 ? 255 : patch == 2 ? 90 : v)});
    }
  }
  return img;
}

// Every form of the row sampler the processor has (one by one, AVX2, AVX-512, and the one
// PixelGetAARow picks) against the single sampler.
::testing::AssertionResult RowMatches(const CImage8& img, int64_t x, int64_t y, int64_t stepX,
                                      int64_t stepY, int n) {
  for (int form = 0; form <= 3; ++form) {
    std::vector<TBpp8> got(size_t(n) + 1, TBpp8{77});
    if (form == 3) {
      PixelGetAARow(&img, x, y, stepX, stepY, n, got.data());
    } else {
      sample_detail::BilinearRow8(&img, x, y, stepX, stepY, n, got.data(), form);
    }
    if (got[size_t(n)].v != 77) return ::testing::AssertionFailure() << "form " << form << " wrote past the row";
    for (int i = 0; i < n; ++i) {
      TBpp8 want{};
      PixelGetAA(&img, x + i * stepX, y + i * stepY, want);
      if (got[size_t(i)].v != want.v) {
        return ::testing::AssertionFailure() << "form " << form << ", sample " << i << " of " << n << ": "
                                             << int(got[size_t(i)].v) << " instead of " << int(want.v);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A dab's walk: destination rows of a box around the source, turned by angle and scaled, from
// a start shifted by a sub-pixel offset; the box reaches two pixels past the source on every
// side, so rows start and end outside, cross the edge blocks and run inside.
TEST(PlainRowSampling8, TurnedAndScaledWalksEqualSingleSamples) {
  struct Source {
    int w, h;
  };
  const Source sources[] = {{16, 16}, {64, 61}, {2, 2}, {1, 9}, {9, 1}, {3, 40}};
  const double angles[] = {0, 0.3, -1.1, 1.5707963267948966, 2.6, 3.141592653589793};
  const double scales[] = {1, 0.25, 0.5, 0.93, 1.7, 4};
  const double offsets[][2] = {{0, 0}, {0.37, -0.21}, {-0.5, 0.5}, {0.999, 0.004}};
  for (const Source& s : sources) {
    const CImage8 img = RowSource(s.w, s.h, uint32_t(s.w * 31 + s.h));
    for (double a : angles) {
      for (double k : scales) {
        for (const auto& o : offsets) {
          const double c = std::cos(a) / k, sn = std::sin(a) / k;
          const int64_t stepX = int64_t(65536 * c), stepY = int64_t(65536 * sn);
          const double side = (std::max(s.w, s.h) + 4) * k * 1.5;
          const int n = int(side) + 1;
          for (int row = 0; row < n; row += 3) {
            // Destination (col, row) maps to source centre + R(-a)(col - n/2, row - n/2) / k.
            const double u = -n / 2.0 + o[0], v = row - n / 2.0 + o[1];
            const int64_t x = int64_t(std::floor(65536 * (s.w / 2.0 + c * u - sn * v)));
            const int64_t y = int64_t(std::floor(65536 * (s.h / 2.0 + sn * u + c * v)));
            ASSERT_TRUE(RowMatches(img, x, y, stepX, stepY, n))
                << s.w << "x" << s.h << " angle " << a << " scale " << k << " offset " << o[0]
                << "," << o[1] << " row " << row;
          }
        }
      }
    }
  }
}

// Every pair of 8-bit fractions over blocks of extreme and mixed values: rows of 256 samples
// stepping the x fraction by one at each y fraction, and columns stepping y; at a block inside
// and at blocks over each edge and corner, half outside (those pixels read 0).
TEST(PlainRowSampling8, EveryFractionOfABlockEqualsTheSingleSample) {
  const uint8_t blocks[][4] = {{0, 255, 255, 255}, {255, 0, 0, 0},  {1, 254, 17, 200},
                               {255, 255, 255, 255}, {9, 9, 9, 10}, {200, 3, 3, 200}};
  // Whole parts of the block's top left pixel in the 4 x 4 image.
  const int64_t places[][2] = {{1, 1}, {1, -1}, {1, 3}, {-1, 1}, {3, 1}, {-1, -1}, {3, 3}, {-1, 3}, {3, -1}};
  for (const auto& b : blocks) {
    CImage8 img(4, 4);
    img.Fill(TBpp8{128});
    img.PixelSet(1, 1, TBpp8{b[0]});
    img.PixelSet(2, 1, TBpp8{b[1]});
    img.PixelSet(1, 2, TBpp8{b[2]});
    img.PixelSet(2, 2, TBpp8{b[3]});
    img.PixelSet(0, 0, TBpp8{b[3]});
    img.PixelSet(3, 3, TBpp8{b[0]});
    for (const auto& at : places) {
      const int64_t x = at[0] * 65536, y = at[1] * 65536;
      for (int64_t f = 0; f < 256; ++f) {
        ASSERT_TRUE(RowMatches(img, x, y + f * 256, 256, 0, 256)) << "y fraction " << f << " at " << at[0] << "," << at[1];
        ASSERT_TRUE(RowMatches(img, x + f * 256, y, 0, 256, 256)) << "x fraction " << f << " at " << at[0] << "," << at[1];
      }
    }
  }
}

// Row lengths 0 .. 40 (every remainder of the eight-sample steps) from starts inside, on the
// edge and outside (under the address sanitizer, also that no block read passes the image);
// and walks whose positions or steps do not fit 32 bits, which take the
// single sampler throughout.
TEST(PlainRowSampling8, RowLengthsAndWidePositionsEqualSingleSamples) {
  const CImage8 img = RowSource(23, 19, 5);
  struct Walk {
    int64_t x, y, stepX, stepY;
  };
  const Walk walks[] = {
      {3 << 16, 4 << 16, 0x9A00, 0x1300},
      // Whole-pixel steps onto the last column and row at fraction 0, past the blocks inside.
      {0, (17 << 16) + 0x4000, 0x10000, 0},
      {(21 << 16) + 0x100, 0, 0, 0x10000},
      {-(2 << 16) + 0x8000, 7 << 16, 0x14000, 0},
      {22 << 16, 18 << 16, -0x12345, -0x7777},
      {-(40 << 16), -(30 << 16), 0x30000, 0x28000},
      {(int64_t{1} << 31) - 0x30000, 5 << 16, -0x10000, 0},
      {5 << 16, -(int64_t{1} << 31) - 1, 0, 0x4000'0000},
      {-(int64_t{1} << 40), 3 << 16, int64_t{1} << 35, 0},
      {INT32_MAX, INT32_MIN, 1, 1},
  };
  for (const Walk& w : walks) {
    for (int n = 0; n <= 40; ++n) {
      ASSERT_TRUE(RowMatches(img, w.x, w.y, w.stepX, w.stepY, n))
          << "walk " << w.x << "," << w.y << " step " << w.stepX << "," << w.stepY << " n " << n;
    }
  }
}

// Blocks of rows sampled together (every form, and the public entry) against the single
// sampler, into rows of pitch n (a block cleared at once) and of pitch n + 3, whose three bytes
// past each row must stay untouched; every byte starts at 77.
::testing::AssertionResult RowBlockMatches(const CImage8& img, int64_t x, int64_t y, int64_t stepX,
                                           int64_t stepY, int64_t rowX, int64_t rowY, int n, int rows) {
  for (int form = 0; form <= 7; ++form) {
    const ptrdiff_t pitch = form >= 4 ? n : n + 3;
    std::vector<TBpp8> got(size_t(pitch) * size_t(rows) + 1, TBpp8{77});
    if (form % 4 == 3) {
      PixelGetAARows(&img, x, y, stepX, stepY, rowX, rowY, n, rows, got.data(), pitch);
    } else {
      sample_detail::BilinearRows8(&img, x, y, stepX, stepY, rowX, rowY, n, rows, got.data(), pitch, form % 4);
    }
    for (int r = 0; r < rows; ++r) {
      const TBpp8* row = got.data() + r * pitch;
      for (int i = n; i < pitch; ++i) {
        if (row[i].v != 77) return ::testing::AssertionFailure() << "form " << form << " wrote past row " << r;
      }
      for (int i = 0; i < n; ++i) {
        TBpp8 want{};
        PixelGetAA(&img, x + r * rowX + i * stepX, y + r * rowY + i * stepY, want);
        if (row[i].v != want.v) {
          return ::testing::AssertionFailure() << "form " << form << ", row " << r << " of " << rows << ", sample "
                                               << i << " of " << n << ": " << int(row[i].v) << " instead of "
                                               << int(want.v);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A turned, scaled tip rasterised a block of rows at a time: short spans (a few samples a row,
// packed end to end across row ends), enough rows or samples to fill the packing several times
// over, long spans sampled in place beside short ones, small and large blocks, and rows whose
// positions leave the 32-bit lanes among others that fit.
TEST(PlainRowSampling8, BlocksOfRowsEqualSingleSamples) {
  struct Block {
    int w, h;
    double angle, scale;
    int n, rows;
  };
  const Block blocks[] = {
      {16, 16, 0.785, 1, 25, 25},    {16, 16, -2.2, 0.93, 23, 23}, {5, 7, 1.1, 1.7, 19, 21},
      {64, 64, 0.4, 0.5, 140, 150},  {64, 64, 2.9, 1, 95, 300},    {3, 200, 0.2, 1, 9, 260},
      {600, 4, 0.001, 1, 620, 6},     {2, 2, 0.6, 4, 13, 13},       {16, 16, 0, 1, 19, 19},
      {40, 40, 0.785, 0.1, 700, 3},  {2, 300, 0, 1, 3, 290},      {30, 200, 0.1, 1, 40, 220},
  };
  for (const Block& b : blocks) {
    const CImage8 img = RowSource(b.w, b.h, uint32_t(b.w * 7 + b.h));
    const double c = std::cos(b.angle) / b.scale, sn = std::sin(b.angle) / b.scale;
    const int64_t stepX = int64_t(65536 * c), stepY = int64_t(65536 * sn);
    const int64_t rowX = int64_t(-65536 * sn), rowY = int64_t(65536 * c);
    const double u = -b.n / 2.0 + 0.37, v = -b.rows / 2.0 - 0.21;
    const int64_t x = int64_t(std::floor(65536 * (b.w / 2.0 + c * u - sn * v)));
    const int64_t y = int64_t(std::floor(65536 * (b.h / 2.0 + sn * u + c * v)));
    ASSERT_TRUE(RowBlockMatches(img, x, y, stepX, stepY, rowX, rowY, b.n, b.rows))
        << b.w << "x" << b.h << " angle " << b.angle << " scale " << b.scale;
  }
  // Rows 3 on start past the 32-bit lanes; the first three and the packing around them hold.
  const CImage8 img = RowSource(16, 16, 3);
  ASSERT_TRUE(RowBlockMatches(img, 5 << 16, 2 << 16, 40000, 30000, int64_t{1} << 30, 0, 11, 6));
  ASSERT_TRUE(RowBlockMatches(img, (12 << 16), -(3 << 16), -40000, 30000, 0, 40000, 0, 4));
}

}  // namespace
}  // namespace kelm
