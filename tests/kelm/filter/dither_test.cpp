#include "kelm/filter/dither.h"

#include "kelm/base/random.h"
#include "kelm/fill/dither_table.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

// Dots of one kind over a 4 x 4 block for a density, as a 16-bit row-major mask.
int BlockMask(const CDither& d, unsigned char v, int ox = 0, int oy = 0) {
  int m = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) m |= int(d.Exists(ox + x, oy + y, v)) << (y * 4 + x);
  return m;
}

TEST(Dither, DefaultsAreARoundDotScreenOf60LinesAt600Dpi) {
  CDither d;
  EXPECT_EQ(d.Kind(), DITHER_HALFTONE);
  EXPECT_EQ(d.HalftoneLines(), 60);
  EXPECT_EQ(d.HalftoneDpi(), 600);
  EXPECT_EQ(d.Halftone().Type(), HALFTONE_CIRCLE);
  EXPECT_EQ(d.Halftone().CellW(), 7);
  // The screen's own decision, bit for bit.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      for (int v : {0, 1, 60, 127, 128, 200, 255})
        ASSERT_EQ(d.Exists(x, y, uint8_t(v)), d.Halftone().DitherPixel(x, y, v) != 0);
}

TEST(Dither, MatrixKindsFillTheirThresholdsInOrder) {
  // Density 16k + 1 sets exactly the positions whose index is at most k; the index order is
  // the kind's matrix.
  struct Case {
    TDither kind;
    int order[16];  // position (row * 4 + column) of index 0, 1, ...
  };
  const Case cases[] = {
      {DITHER_ORDER, {0, 10, 2, 8, 5, 15, 7, 13, 1, 11, 3, 9, 4, 14, 6, 12}},
      {DITHER_XLINE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {DITHER_YLINE, {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}},
  };
  for (const Case& c : cases) {
    CDither d;
    d.SetType(c.kind);
    EXPECT_EQ(d.Size(), 4);
    int expect = 0;
    for (int k = 0; k < 16; ++k) {
      expect |= 1 << c.order[k];
      EXPECT_EQ(BlockMask(d, uint8_t(16 * k + 1)), expect) << c.kind << " k " << k;
      // The pattern repeats every four pixels.
      EXPECT_EQ(BlockMask(d, uint8_t(16 * k + 1), 8, 12), expect);
    }
    EXPECT_EQ(BlockMask(d, 0), 0);
    EXPECT_EQ(BlockMask(d, 255), 0xFFFF);
  }
}

TEST(Dither, HalfCriterionAndSetEdges) {
  CDither d;
  d.SetType(DITHER_HALF);
  EXPECT_TRUE(d.Exists(3, 9, 128));
  EXPECT_FALSE(d.Exists(3, 9, 127));

  // Set ignores positions outside the matrix; Clear zeroes it; a side of 0 sets no dot.
  d.SetType(DITHER_ORDER);
  d.Set(4, 0, 200);
  d.Set(-1, 2, 200);
  d.Set(0, 4, 200);
  EXPECT_EQ(BlockMask(d, 1), 1);
  d.Set(1, 0, 200);  // 16 x 200 is held at 255: no density reaches it
  EXPECT_EQ(BlockMask(d, 255) & 2, 0);
  d.Clear();
  EXPECT_EQ(BlockMask(d, 1), 0xFFFF);
  d.SetSize(0);
  EXPECT_FALSE(d.Exists(0, 0, 255));
  d.SetSize(-3);
  EXPECT_EQ(d.Size(), 0);
  EXPECT_FALSE(d.Exists(5, 5, 255));
}

TEST(Dither, HalftoneInfoTakesEffectAtTheNextSetType) {
  CDither d;
  d.SetHalftoneInfo(20, 600);
  EXPECT_EQ(d.Halftone().CellW(), 7);
  d.SetType(DITHER_HALFTONE);
  EXPECT_EQ(d.Halftone().CellW(), 21);
}

TEST(DitherTable, RepeatsEvery512AndFollowsTheRandomSequence) {
  // A refill takes the low byte of each next random value, row by row.
  NRandSeed(77);
  CDitherTable::Update();
  NRandSeed(77);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) ASSERT_EQ(CDitherTable::Get(x, y), NRand() & 0xFF) << x << "," << y;
  // Only the low nine bits of a coordinate count; reads without a refill are stable.
  EXPECT_EQ(CDitherTable::Get(512, 0), CDitherTable::Get(0, 0));
  EXPECT_EQ(CDitherTable::Get(3 + 512 * 7, 1029), CDitherTable::Get(3, 5));
  EXPECT_EQ(CDitherTable::Get(100, 200), CDitherTable::Get(100, 200));
}

}  // namespace
}  // namespace kelm
