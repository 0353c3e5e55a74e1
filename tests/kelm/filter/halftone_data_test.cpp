#include "kelm/filter/halftone_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kelm/filter/fill_circle1.h"
#include "kelm/image/img_1.h"

namespace kelm {
namespace {

int SetPixels(const CImage1& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += image.PixelGet(x, y).v;
  return n;
}

TEST(HalftoneData, CellSizeFromResolutionAndLines) {
  struct Case {
    THalftoneType type;
    double lines;
    int dpi;
    int side;
  };
  const Case cases[] = {
      {HALFTONE_CIRCLE, 60, 600, 7},   // 7.07: grown pixel by pixel
      {HALFTONE_CIRCLE, 20, 600, 21},  // 21.2: drawn discs
      {HALFTONE_XLINE, 60, 600, 10},
      {HALFTONE_YLINE, 60, 600, 10},
      {HALFTONE_XLINE, 80, 600, 8},    // 7.5 rounds away from zero
      {HALFTONE_XLINE, 600, 600, 2},   // a side of 1 is drawn as 2
      {HALFTONE_CIRCLE, 600, 600, 2},
      // Cells are capped: the largest resolution at the fewest lines would need 2000 a side
      // (256 cells of 4 million pixels); 1200 dpi at 5 lines is still built as asked.
      {HALFTONE_XLINE, 5, 1200, 240},
      {HALFTONE_YLINE, 5, 10000, CHalftoneData::kMaxCellSide},
      {HALFTONE_XLINE, 1, 2147483647, CHalftoneData::kMaxCellSide},
      {HALFTONE_CIRCLE, 5, 10000, CHalftoneData::kMaxCellSide},
  };
  for (const Case& c : cases) {
    CHalftoneData h;
    h.Create(c.type, c.lines, c.dpi);
    EXPECT_EQ(h.CellW(), c.side) << c.type << " " << c.lines;
    EXPECT_EQ(h.CellH(), c.side);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(h.Cell(v)->Width(), c.side);
      ASSERT_EQ(h.Cell(v)->Height(), c.side);
    }
  }
  // Type 0 and impossible line counts build no cells; such a screen answers no dot between the
  // ends.
  for (double lines : {0.0, std::nan("")}) {
    CHalftoneData h;
    h.Create(HALFTONE_XLINE, lines, 600);
    EXPECT_EQ(h.CellW(), 1);
    EXPECT_EQ(h.DitherPixel(3, 3, 100), 0);
  }
  CHalftoneData none;
  none.Create(HALFTONE_NONE, 60, 600);
  EXPECT_EQ(none.CellW(), 1);
}

TEST(HalftoneData, SmallRoundDotsGrowOnePixelAtATime) {
  CHalftoneData h;
  h.Create(HALFTONE_CIRCLE, 60, 600);
  ASSERT_EQ(h.CellW(), 7);
  // Levels 0..2 are empty and level 3 has one pixel: the centre.
  for (int v = 0; v < 3; ++v) EXPECT_EQ(SetPixels(*h.Cell(v)), 0) << v;
  EXPECT_EQ(SetPixels(*h.Cell(3)), 1);
  EXPECT_EQ(h.Cell(3)->PixelGet(3, 3).v, 1);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(h.RunStart(v), 0);
    EXPECT_EQ(h.RunNext(v), 3);
  }
  EXPECT_EQ(h.Frac(0), 0);
  EXPECT_EQ(h.Frac(1), 21);
  EXPECT_EQ(h.Frac(2), 42);
  // Counts never fall from level to level below 128; from 128 the white dot shrinks from the
  // corners, with the centre last.
  for (int v = 1; v < 128; ++v) EXPECT_GE(SetPixels(*h.Cell(v)), SetPixels(*h.Cell(v - 1)));
  EXPECT_EQ(SetPixels(*h.Cell(128)), 0);
  EXPECT_EQ(h.Cell(254)->PixelGet(3, 3).v, 0);
  EXPECT_EQ(h.Cell(254)->PixelGet(0, 0).v, 1);

  // Density 1: an even cell shows the one-pixel cell where its ordered threshold is at most 21
  // (22 of 64 positions); odd cells and every other pixel stay empty. 16 x 16 cells hold each
  // of the 64 positions twice.
  int shown = 0;
  for (int cy = 0; cy < 16; ++cy) {
    for (int cx = 0; cx < 16; ++cx) {
      int dots = 0;
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) dots += h.DitherPixel(cx * 7 + x, cy * 7 + y, 1);
      if ((cx + cy) % 2 != 0) {
        EXPECT_EQ(dots, 0);
      }
      ASSERT_LE(dots, 1);
      if (dots == 1) {
        EXPECT_EQ(h.DitherPixel(cx * 7 + 3, cy * 7 + 3, 1), 1);
      }
      shown += dots;
    }
  }
  EXPECT_EQ(shown, 44);
}

TEST(HalftoneData, LargeRoundDotsAreDrawnDiscs) {
  CHalftoneData h;
  h.Create(HALFTONE_CIRCLE, 20, 600);
  ASSERT_EQ(h.CellW(), 21);
  const double area = 21.0 * 21.0;
  // Each level below 128 holds the drawn disc whose coverage is nearest to level / 127.
  EXPECT_EQ(SetPixels(*h.Cell(0)), 0);
  EXPECT_EQ(SetPixels(*h.Cell(127)), 21 * 21);
  for (int v = 1; v < 128; ++v) {
    EXPECT_GE(SetPixels(*h.Cell(v)), SetPixels(*h.Cell(v - 1))) << v;
    EXPECT_NEAR(SetPixels(*h.Cell(v)) / area, v / 127.0, 0.02) << v;
  }
  // Above 128 the cells are the inverted discs, mirrored in level.
  for (int v = 128; v < 256; ++v) {
    const CImage1& a = *h.Cell(v);
    const CImage1& b = *h.Cell(255 - v);
    int same = 0;
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x) same += a.PixelGet(x, y).v == b.PixelGet(x, y).v;
    ASSERT_EQ(same, 0) << v;
  }
}

TEST(HalftoneData, LineCellsFillInWalkingOrder) {
  CHalftoneData x, y;
  x.Create(HALFTONE_XLINE, 60, 600);
  y.Create(HALFTONE_YLINE, 60, 600);
  // Level 128 (t = 50) sets the first 51 pixels: rows 0..4 and the first pixel of row 5.
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 10; ++i) {
      const int expect = j < 5 || (j == 5 && i == 0);
      EXPECT_EQ(x.Pixel(i, j, 128), expect) << i << "," << j;
      EXPECT_EQ(y.Pixel(j, i, 128), expect);
      // Pixel repeats the cell over the plane.
      EXPECT_EQ(x.Pixel(i + 30, j + 10, 128), expect);
    }
  }
  EXPECT_EQ(SetPixels(*x.Cell(0)), 0);
  EXPECT_EQ(SetPixels(*x.Cell(1)), 1);     // t = 0
  EXPECT_EQ(SetPixels(*x.Cell(254)), 100);  // t = 99 reaches the whole cell
  EXPECT_EQ(SetPixels(*x.Cell(255)), 100);
  // A 2-pixel cell counts against 4 pixels: t = 24 gives one, 25 two.
  CHalftoneData tiny;
  tiny.Create(HALFTONE_XLINE, 300, 600);
  ASSERT_EQ(tiny.CellW(), 2);
  EXPECT_EQ(SetPixels(*tiny.Cell(62)), 1);  // t = 24
  EXPECT_EQ(SetPixels(*tiny.Cell(64)), 2);  // t = 25
  EXPECT_EQ(SetPixels(*tiny.Cell(192)), 4);  // t = 75
}

TEST(HalftoneData, LineLevelsBetweenCoveragesSwitchWholeCells) {
  CHalftoneData h;
  h.Create(HALFTONE_XLINE, 60, 600);
  // Level 3 (t = 1) has 2 pixels, as have levels 3..5; level 6 (t = 2) has 3. A level inside a
  // run of equal counts picks, per cell, the run's start or the next run's cell by the 8 x 8
  // ordered pattern over the cell grid.
  for (int v = 1; v < 255; ++v) {
    if (h.Frac(v) < 1) continue;
    int start = 0, next = 0;
    for (int cy = 0; cy < 8; ++cy) {
      for (int cx = 0; cx < 8; ++cx) {
        int dots = 0;
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 10; ++x) dots += h.DitherPixel(cx * 10 + x, cy * 10 + y, v);
        if (dots == SetPixels(*h.Cell(h.RunStart(v)))) ++start;
        if (dots == SetPixels(*h.Cell(h.RunNext(v)))) ++next;
      }
    }
    // Cells with a threshold above frac show the start, the others the next coverage.
    EXPECT_EQ(next, h.Frac(v) + 1) << v;
    EXPECT_EQ(start + next, 64) << v;
  }
}

TEST(HalftoneData, EndsCheckerboardAndCopies) {
  struct Case {
    THalftoneType type;
    double lines;
  };
  for (const Case& c : {Case{HALFTONE_CIRCLE, 60}, Case{HALFTONE_CIRCLE, 20},
                        Case{HALFTONE_XLINE, 60}, Case{HALFTONE_YLINE, 45}}) {
    CHalftoneData h;
    h.Create(c.type, c.lines, 600);
    auto copy = std::make_unique<CHalftoneData>(h);
    CHalftoneData copied;
    copied.Copy(h);
    const int s = h.CellW();
    for (int y = 0; y < 6 * s; ++y) {
      for (int x = 0; x < 6 * s; ++x) {
        ASSERT_EQ(h.DitherPixel(x, y, 0), 0);
        ASSERT_EQ(h.DitherPixel(x, y, 255), 1);
        if (c.type == HALFTONE_CIRCLE) {
          // Density 128: full black cells and empty white ones in a checkerboard.
          ASSERT_EQ(h.DitherPixel(x, y, 128), ((x / s + y / s) & 1) == 0 ? 1 : 0);
        }
        for (int v = 1; v < 255; v += 3) {
          ASSERT_EQ(copy->DitherPixel(x, y, v), h.DitherPixel(x, y, v));
          ASSERT_EQ(copied.DitherPixel(x, y, v), h.DitherPixel(x, y, v));
        }
      }
    }
  }
}

TEST(FillCircle1, RefusesEmptyAndMissingDiscs) {
  CImage1 image(16, 16);
  image.Fill(false);
  CCircleInfo<TBpp1> info;
  info.color = TBpp1{1};
  info.sample = 20;
  const CCirclePos misses[] = {{8, 8, 0}, {8, 8, -2}, {8, 8, std::nan("")}, {-10, 8, 3},
                               {8, 40, 3}};
  for (const CCirclePos& p : misses) EXPECT_FALSE(FillCircle1(&info, &image, p));
  EXPECT_TRUE(image.IsNull());
}

TEST(FillCircle1, SetsPixelsAtLeastHalfCovered) {
  // Every pixel of a small disc is sampled; compare with a straight count of the 20 x 20 samples
  // at the same grid, written here from the geometry.
  CCircleInfo<TBpp1> info;
  info.color = TBpp1{1};
  info.sample = 20;
  for (double r : {0.4, 1.0, 2.3, 3.0}) {
    CImage1 image(12, 12);
    image.Fill(false);
    const CCirclePos pos{5.25, 5.0 + 1.0 / 6.0, r};
    ASSERT_TRUE(FillCircle1(&info, &image, pos));
    const int64_t R = int64_t(r * 20), cx = int64_t(20 * pos.x), cy = int64_t(20 * pos.y);
    for (int j = 0; j < 12; ++j) {
      for (int i = 0; i < 12; ++i) {
        int in = 0;
        for (int a = 0; a < 20; ++a)
          for (int b = 0; b < 20; ++b) {
            const int64_t dy = 20 * j - cy + a, dx = 20 * i - cx + b;
            in += dx * dx + dy * dy < R * R;
          }
        EXPECT_EQ(image.PixelGet(i, j).v, 255 * in / 400 >= 128 ? 1 : 0) << r << " " << i << "," << j;
      }
    }
  }
  // Large discs: the inner pixels are set without sampling, and the area follows pi r^2.
  for (double r : {4.5, 9.0, 30.0}) {
    CImage1 image(80, 80);
    image.Fill(false);
    ASSERT_TRUE(FillCircle1(&info, &image, CCirclePos{40.25, 40.1, r}));
    int n = 0;
    for (int j = 0; j < 80; ++j) {
      for (int i = 0; i < 80; ++i) {
        const int v = image.PixelGet(i, j).v;
        n += v;
        const double d = std::hypot(i + 0.5 - 40.25, j + 0.5 - 40.1);
        if (d < r - 1) {
          ASSERT_EQ(v, 1);
        }
        if (d > r + 1) {
          ASSERT_EQ(v, 0);
        }
      }
    }
    EXPECT_NEAR(n, M_PI * r * r, 2 * M_PI * r * 0.25) << r;
  }
}

}  // namespace
}  // namespace kelm
