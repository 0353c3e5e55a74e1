// Edge smoothing of hard mask edges, and the shrink and extend edge cases the bucket's mask
// steps rely on (on the passes of kelm/pixel/mask_grow).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/fill/filter_aa.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm {
namespace {

using namespace bucket_test;

std::vector<std::vector<int>> Values(const T8& m) {
  std::vector<std::vector<int>> v(size_t(m.Height()), std::vector<int>(size_t(m.Width())));
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) v[size_t(y)][size_t(x)] = m.PixelGet(x, y).v;
  return v;
}

TEST(FilterAA, RampsOfEveryKind) {
  struct Case {
    int kind, count;
    std::vector<int> values;
  };
  const Case cases[] = {
      {CFilterAA<T8>::kRising, 3, {51, 102, 153}},
      {CFilterAA<T8>::kPeak, 2, {126, 129}},
      {CFilterAA<T8>::kPeak, 1, {85}},
      {CFilterAA<T8>::kFalling, 4, {213, 170, 128, 85}},
      {CFilterAA<T8>::kValley, 1, {170}},
      {CFilterAA<T8>::kPeak, 4, {84, 170, 171, 85}},
  };
  for (const Case& c : cases) {
    T8 cov;
    cov.Resize(10, 10);
    int x = 2;
    CFilterAA<T8>::FilterAAInterpolateX(cov, c.kind, x, 3, c.count);
    EXPECT_EQ(x, 2 + c.count);
    int y = 1;
    CFilterAA<T8>::FilterAAInterpolateY(cov, c.kind, 7, y, c.count);
    EXPECT_EQ(y, 1 + c.count);
    for (int j = 0; j < c.count; ++j) {
      EXPECT_EQ(cov.PixelGet(2 + j, 3).v, c.values[size_t(j)]) << c.kind << " " << j;
      EXPECT_EQ(cov.PixelGet(7, 1 + j).v, c.values[size_t(j)]) << c.kind << " " << j;
    }
  }
  // A second ramp over the same pixels joins like a union: 85 then 85 gives 85 + 170 * 85 / 255.
  T8 cov;
  cov.Resize(4, 1);
  int x = 0;
  CFilterAA<T8>::FilterAAInterpolateX(cov, CFilterAA<T8>::kPeak, x, 0, 1);
  x = 0;
  CFilterAA<T8>::FilterAAInterpolateX(cov, CFilterAA<T8>::kPeak, x, 0, 1);
  EXPECT_EQ(cov.PixelGet(0, 0).v, (255 * 85 + 170 * 85) / 255);
}

TEST(FilterAA, SinglePixelGetsItsFourEdgeNeighbours) {
  T8 m;
  m.Resize(9, 9);
  m.PixelSet(4, 4, TBpp8{255});
  const NRECT rect(1, 1, 7, 7);
  ASSERT_TRUE(FilterAA(&m, &rect));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int d = std::abs(x - 4) + std::abs(y - 4);
      const int expect = d == 0 ? 255 : d == 1 ? 85 : 0;
      EXPECT_EQ(m.PixelGet(x, y).v, expect) << x << "," << y;
    }
  }
}

TEST(FilterAA, EdgeAcrossTheWholeWidthIsOnePeak) {
  T8 m;
  FromText(m, {"....", "....", "....", "####", "####"});
  const NRECT rect(0, 0, 4, 5);
  ASSERT_TRUE(FilterAA(&m, &rect));
  const auto v = Values(m);
  EXPECT_EQ(v[2], (std::vector<int>{84, 170, 171, 85}));
  EXPECT_EQ(v[1], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(v[0], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(v[3], (std::vector<int>{255, 255, 255, 255}));
  // A rectangle far beyond the image smooths the same and returns at once.
  T8 big;
  FromText(big, {"....", "....", "....", "####", "####"});
  const NRECT huge(-1000000, -1000000, 2000000000, 2000000000);
  ASSERT_TRUE(FilterAA(&big, &huge));
  EXPECT_EQ(Pixels(big), Pixels(m));
}

TEST(FilterAA, OutsideTheRectangleEdgesStayHard) {
  T8 m;
  FromText(m, {"......", "......", "######", "######", "......", "......"});
  // The rectangle covers rows 2 and 3 only: the empty sides of both edges lie outside.
  const NRECT rect(0, 2, 6, 2);
  ASSERT_TRUE(FilterAA(&m, &rect));
  EXPECT_EQ(ToText(m), (std::vector<std::string>{"......", "......", "######", "######", "......",
                                                 "......"}));
  // Covering row 1 as well smooths the upper edge only.
  const NRECT upper(0, 1, 6, 3);
  ASSERT_TRUE(FilterAA(&m, &upper));
  EXPECT_NE(m.PixelGet(2, 1).v, 0);
  EXPECT_EQ(m.PixelGet(2, 4).v, 0);
}

// The coverage is or-ed in: a mask pixel of 85 under coverage 170 becomes 255 (the maximum
// would give 170).
TEST(FilterAA, CombinesByBitwiseOr) {
  T8 m;
  FromText(m, {"....", "....", "....", "####"});
  m.PixelSet(1, 2, TBpp8{85});
  const NRECT rect(0, 0, 4, 4);
  ASSERT_TRUE(FilterAA(&m, &rect));
  // Row 2 scans on through the 85: one peak of four (84, 170, 171, 85).
  EXPECT_EQ(m.PixelGet(1, 2).v, 85 | 170);
  EXPECT_EQ(m.PixelGet(0, 2).v, 84);
}

// Whole tiles that are flat and non-zero are stepped over; a full mask stays full, and the
// result does not depend on whether a full area is stored or flat.
TEST(FilterAA, FlatAndStoredTilesAgree) {
  T8 stored, flat;
  for (T8* m : {&stored, &flat}) {
    m->Resize(300, 260);
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < 300; ++x)
        if (x < 128 || (Hash(x / 9, y / 7) % 3 == 0)) m->PixelSet(x, y, TBpp8{255});
  }
  flat.SetTileColor(0, 0, TBpp8{255});
  flat.SetTileColor(0, 1, TBpp8{255});
  const NRECT rect(0, 0, 300, 260);
  ASSERT_TRUE(FilterAA(&stored, &rect));
  ASSERT_TRUE(FilterAA(&flat, &rect));
  EXPECT_EQ(Pixels(stored), Pixels(flat));
  // Every pixel that was full stays full; some empty ones received coverage.
  int smoothed = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(stored.PixelGet(x, y).v, 255);
  for (const uint8_t v : Pixels(stored)) smoothed += v != 0 && v != 255;
  EXPECT_GT(smoothed, 100);
}

// ---- Shrink and extend edge cases on the built passes ----

NRECT Full(const T8& m) { return m.ColoredRectDetail(); }

TEST(MaskShrinkEdges, FiveByFiveBlock) {
  struct Case {
    int n;
    NRECT left;  // null: nothing
  };
  const Case cases[] = {{1, NRECT(9, 9, 3, 3)}, {2, NRECT(10, 10, 1, 1)}, {3, NRECT()}};
  for (const Case& c : cases) {
    for (bool edgeNeutral : {false, true}) {
      T8 m;
      m.Resize(21, 21);
      for (int y = 8; y < 13; ++y)
        for (int x = 8; x < 13; ++x) m.PixelSet(x, y, TBpp8{255});
      ASSERT_TRUE(edgeNeutral ? Shrink2(&m, c.n, nullptr) : Shrink(&m, c.n, nullptr));
      EXPECT_EQ(Full(m), c.left) << c.n << " " << edgeNeutral;
      int count = 0;
      for (const uint8_t v : Pixels(m)) count += v == 255;
      EXPECT_EQ(count, c.left.width * c.left.height);
    }
  }
}

TEST(MaskShrinkEdges, FullMaskAtTheImageEdge) {
  for (int n : {1, 3, 130}) {
    T8 a, b;
    for (T8* m : {&a, &b}) {
      m->Resize(300, 140);
      for (int r = 0; r < m->Rows(); ++r)
        for (int c = 0; c < m->Columns(); ++c) m->SetTileColor(c, r, TBpp8{255});
    }
    ASSERT_TRUE(Shrink(&a, n, nullptr));
    ASSERT_TRUE(Shrink2(&b, n, nullptr));
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 300; ++x) {
        const bool inner = x >= n && y >= n && x < 300 - n && y < 140 - n;
        ASSERT_EQ(a.PixelGet(x, y).v, inner ? 255 : 0) << n << " " << x << "," << y;
        ASSERT_EQ(b.PixelGet(x, y).v, 255) << n << " " << x << "," << y;
      }
    }
  }
}

TEST(MaskShrinkEdges, RadiusZeroChangesNothing) {
  T8 m;
  m.Resize(140, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 140; ++x) m.PixelSet(x, y, TBpp8{uint8_t(Hash(x, y))});
  const auto before = Pixels(m);
  ASSERT_TRUE(Shrink(&m, 0, nullptr));
  ASSERT_TRUE(Shrink2(&m, 0, nullptr));
  ASSERT_TRUE(Extend(&m, 0, nullptr));
  EXPECT_EQ(Pixels(m), before);
  T1 bits;
  FromText(bits, {"#..#", ".##.", "#..."});
  ASSERT_TRUE(Extend(&bits, 0, nullptr));
  ASSERT_TRUE(Shrink2(&bits, 0, nullptr));
  EXPECT_EQ(bits.PixelGet(0, 0).v, 1);
  EXPECT_EQ(bits.PixelGet(1, 0).v, 0);
  EXPECT_EQ(bits.PixelGet(1, 1).v, 1);
}

TEST(MaskShrinkEdges, OneBitExtendOfSinglePixels) {
  struct Case {
    NPOS p;
    NRECT block;
  };
  for (const Case c : {Case{{5, 5}, NRECT(4, 4, 3, 3)}, Case{{0, 0}, NRECT(0, 0, 2, 2)}}) {
    T1 m;
    m.Resize(12, 12);
    m.PixelSet(c.p.x, c.p.y, TBpp1{1});
    ASSERT_TRUE(Extend(&m, 1, nullptr));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool in = x >= c.block.x && y >= c.block.y && x < c.block.x + c.block.width &&
                        y < c.block.y + c.block.height;
        ASSERT_EQ(m.PixelGet(x, y).v, in ? 1 : 0) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kelm
