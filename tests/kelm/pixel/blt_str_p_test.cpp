// Stretching a tiled 32-bit image onto the screen surface from real coordinates. On whole-number
// rectangles the row-cache path must give exactly what the plain image's own stretch gives on an
// export of the same pixels (both clip the same way and step the same 16.16 positions); real
// positions are checked against worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "kelm/pixel/blt_str_p.h"

namespace kelm {
namespace {

constexpr int StrPN = 128;

// Cells flat clear, flat in a colour, or tiles of random (opaque, clear, in-between) pixels.
void FillRandomTiled(CImageTile32& img, std::mt19937& rng) {
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      const uint32_t kind = rng() % 4;
      if (kind == 0) continue;
      if (kind == 1) {
        img.SetTileColor(c, r, TBpp32::FromValue(rng() | 0xFF000000u));
        continue;
      }
      CImage32* t = img.TileAlloc(c, r);
      ASSERT_NE(t, nullptr);
      for (int y = 0; y < StrPN; ++y) {
        const bool emptyRow = y % 9 == 0;
        for (int x = 0; x < StrPN; ++x) {
          uint32_t v = rng();
          if (emptyRow || v % 5 == 0) v = 0;
          if (v % 5 == 1) v |= 0xFF000000u;
          t->PixelSet(x, y, TBpp32::FromValue(v));
        }
      }
    }
  }
}

void StrPFillRandomPlain(CImage32& img, std::mt19937& rng) {
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      uint32_t v = rng();
      if (x % 3 == 0) v |= 0xFF000000u;  // opaque, transparent and partial destinations
      if (x % 7 == 0) v &= 0x00FFFFFFu;
      img.PixelSet(x, y, TBpp32::FromValue(v));
    }
  }
}

std::vector<uint32_t> Pixels(const CImage32& img) {
  std::vector<uint32_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelGet(x, y).Value());
  }
  return out;
}

struct Rect {
  double x, y, w, h;
};

TEST(BltStrP, EqualsThePlainStretchOnWholeNumberRectangles) {
  std::mt19937 rng(5);
  CImageTile32 src;
  ASSERT_TRUE(src.Resize(3 * StrPN + 44, 2 * StrPN + 24));
  FillRandomTiled(src, rng);
  CImage32 exported;
  src.Export(&exported);

  struct Case {
    Rect d, s;
    bool drawn;
  };
  const Case cases[] = {
      {{0, 0, 200, 150}, {0, 0, 200, 150}, true},         // one to one
      {{10, 5, 180, 140}, {120, 100, 45, 35}, true},      // 4x enlargement over a tile seam
      {{0, 0, 143, 97}, {0, 0, 428, 280}, true},          // whole source shrunk
      {{3, 2, 150, 120}, {250, 7, 170, 260}, true},       // uneven ratios
      {{-40, -30, 200, 150}, {100, 50, 100, 75}, true},   // destination clipped left and top
      {{20, 10, 100, 100}, {-50, -20, 200, 200}, true},   // source clipped left and top
      {{150, 100, 120, 90}, {380, 240, 100, 100}, true},  // clipped right and bottom on both
      {{200, 0, 10, 10}, {0, 0, 10, 10}, false},          // right of the surface
      {{0, -20, 10, 20}, {0, 0, 10, 10}, false},          // above it
      {{0, 0, 10, 10}, {428, 0, 10, 10}, false},          // right of the source
      {{0, 0, 0, 10}, {0, 0, 10, 10}, false},             // no width
  };
  struct Kernel {
    TBltType type;
    uint8_t opacity;
  };
  // 29 (add) has no stretched row: nothing is drawn though the clip succeeds.
  const Kernel kernels[] = {{BLT_COPY, 255}, {BLT_NORMAL, 255}, {BLT_NORMAL, 100},
                            {BLT_NORMAL_DA, 255}, {BLT_NORMAL_DA, 77}, {TBltType(29), 255}};
  for (const Case& c : cases) {
    for (const Kernel& k : kernels) {
      SCOPED_TRACE(testing::Message() << "dest " << c.d.x << "," << c.d.y << " " << c.d.w << "x"
                                      << c.d.h << " src " << c.s.x << "," << c.s.y << " "
                                      << c.s.w << "x" << c.s.h << " kernel " << int(k.type)
                                      << " opacity " << int(k.opacity));
      CImageViewWin32 view(200, 150);
      StrPFillRandomPlain(view, rng);
      CImage32 plain(200, 150);
      plain.Blt(0, 0, &view);
      CBltInfo<TBpp32> info;
      info.type = k.type;
      info.opacity = k.opacity;

      const bool got = BltStrP(&info, &view, c.d.x, c.d.y, c.d.w, c.d.h, src, c.s.x, c.s.y,
                               c.s.w, c.s.h);
      const bool want = plain.BltStr(&info, int(c.d.x), int(c.d.y), int(c.d.w), int(c.d.h),
                                     &exported, int(c.s.x), int(c.s.y), int(c.s.w), int(c.s.h));
      EXPECT_EQ(got, c.drawn);
      EXPECT_EQ(want, c.drawn);
      ASSERT_EQ(Pixels(view), Pixels(plain));
    }
  }
}

// A 4 x 4 source whose pixel (x, y) is opaque with value 0xFF000000 | y << 8 | x.
uint32_t StrPPx(int x, int y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }
constexpr uint32_t kSentinel = 0x12345678u;

TEST(BltStrP, RealPositionsFollowTheFixedPointSteps) {
  CImageTile32 src;
  ASSERT_TRUE(src.Resize(4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) src.PixelSet(x, y, TBpp32::FromValue(StrPPx(x, y)));
  }
  struct Case {
    const char* what;
    Rect d, s;
    // Expected rows: {destination row, source row, the source column of each destination
    // column 0..7, -1 for untouched}.
    struct Row {
      int y, sy;
      int cols[8];
    };
    std::vector<Row> rows;
  };
  const Case cases[] = {
      // Steps of a half. Drawing starts at the whole pixels trunc(1.25) and trunc(0.5), so the
      // source starts are moved back by those fractions of a step: x 0.375, y 1.25. Rows 0 and 1
      // sample y 1.25 and 1.75, both in source row 1.
      {"half steps",
       {1.25, 0.5, 4, 2},
       {0.5, 1.5, 2, 1},
       {{0, 1, {-1, 0, 0, 1, 1, -1, -1, -1}}, {1, 1, {-1, 0, 0, 1, 1, -1, -1, -1}}}},
      // Moved back by half of a half step from 1.1, y starts at 0.85: rows 0, 1, 2 sample 0.85,
      // 1.35 and 1.85.
      {"half steps down",
       {2, 0.5, 1, 3},
       {1, 1.1, 1, 1.5},
       {{0, 0, {-1, -1, 1, -1, -1, -1, -1, -1}},
        {1, 1, {-1, -1, 1, -1, -1, -1, -1, -1}},
        {2, 1, {-1, -1, 1, -1, -1, -1, -1, -1}}}},
      // Moving back from 0 would leave the source: the start stays at its edge.
      {"start at the source edge",
       {0.5, 0, 4, 1},
       {0, 0, 4, 1},
       {{0, 0, {0, 1, 2, 3, -1, -1, -1, -1}}}},
      // Clipped at the destination's left edge: the source starts at 0.75 with steps of 0.5 and
      // the width 6.5 rounds up to 7.
      {"clipped left",
       {-1.5, 0, 8, 1},
       {0, 0, 4, 1},
       {{0, 0, {0, 1, 1, 2, 2, 3, 3, -1}}}},
      // Shrunk by 1.5: samples at 0, 1.5, 3 of row 3.
      {"shrunk",
       {5, 7, 2, 1},
       {0, 3, 3, 1},
       {{7, 3, {-1, -1, -1, -1, -1, 0, 1, -1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImageViewWin32 view(8, 8);
    view.Fill(0, 0, 8, 8, TBpp32::FromValue(kSentinel));
    const CBltInfo<TBpp32> info;
    ASSERT_TRUE(BltStrP(&info, &view, c.d.x, c.d.y, c.d.w, c.d.h, src, c.s.x, c.s.y, c.s.w,
                        c.s.h));
    std::vector<uint32_t> want(64, kSentinel);
    for (const auto& row : c.rows) {
      for (int x = 0; x < 8; ++x) {
        if (row.cols[x] >= 0) want[size_t(row.y * 8 + x)] = StrPPx(row.cols[x], row.sy);
      }
    }
    EXPECT_EQ(Pixels(view), want);
  }
}

TEST(BltStrP, NothingLeftAfterClippingIsFalse) {
  CImageTile32 src;
  ASSERT_TRUE(src.Resize(300, 200));
  src.SetTileColor(0, 0, TBpp32::FromValue(0xFF102030u));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Rect d, s;
  };
  const Case cases[] = {
      {{64, 0, 10, 10}, {0, 0, 10, 10}},         // at the right edge of the surface
      {{0, 48.5, 10, 10}, {0, 0, 10, 10}},       // below it
      {{-10.5, 0, 10.5, 10}, {0, 0, 10, 10}},    // ends at its left edge
      {{0, 0, 10, 10}, {300, 0, 10, 10}},        // at the right edge of the source
      {{0, 0, 10, 10}, {0, -20, 10, 20}},        // ends at its top edge
      {{0, 0, -5, 10}, {0, 0, 10, 10}},          // negative width
      {{0, 0, 10, 0}, {0, 0, 10, 10}},           // no height
      {{0, 0, 10, 10}, {0, 0, 0, 10}},           // empty source
      {{nan, 0, 10, 10}, {0, 0, 10, 10}},        // not a number
      {{0, 0, 10, 10}, {0, 0, inf, 10}},         // infinite
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d.x << "," << c.d.y << " " << c.d.w << "x" << c.d.h
                                    << " src " << c.s.x << "," << c.s.y << " " << c.s.w << "x"
                                    << c.s.h);
    CImageViewWin32 view(64, 48);
    view.Fill(0, 0, 64, 48, TBpp32::FromValue(kSentinel));
    const CBltInfo<TBpp32> info;
    EXPECT_FALSE(BltStrP(&info, &view, c.d.x, c.d.y, c.d.w, c.d.h, src, c.s.x, c.s.y, c.s.w,
                         c.s.h));
    EXPECT_EQ(Pixels(view), std::vector<uint32_t>(64 * 48, kSentinel));
  }
}

// A sample can fall in the cell after the one holding trunc(sx) + trunc(sw): the row cache must
// hold that cell's row of this source row, not what an earlier row left there, and an empty first
// cell must not make a skippable kernel pass over the row.
TEST(BltStrP, SamplesPastTheSpanSeeTheirOwnRow) {
  for (const TBltType type : {BLT_COPY, BLT_NORMAL}) {
    SCOPED_TRACE(int(type));
    CImageTile32 src;
    ASSERT_TRUE(src.Resize(2 * StrPN, 8));
    // Cell 0 stays flat clear for the normal kernel, so that only cell 1 is coloured.
    for (int y = 0; y < 8; ++y) {
      for (int x = type == BLT_COPY ? 0 : StrPN; x < 2 * StrPN; ++x) {
        src.PixelSet(x, y, TBpp32::FromValue(StrPPx(x & 0xFF, y)));
      }
    }
    // Opaque, so that the normal kernel replaces it with an opaque sample.
    constexpr uint32_t kBack = 0xFF345678u;
    CImageViewWin32 view(8, 8);
    view.Fill(0, 0, 8, 8, TBpp32::FromValue(kBack));
    CBltInfo<TBpp32> info;
    info.type = type;
    // Row 5 loads the whole width into the cache first.
    ASSERT_TRUE(BltStrP(&info, &view, 0, 0, 8, 1, src, 0, 5, 2 * StrPN, 1));
    // Two samples of source row 0 from 127.5 in steps of a half: pixels 127 and 128.
    ASSERT_TRUE(BltStrP(&info, &view, 0, 1, 2, 1, src, 127.5, 0, 1, 1));
    EXPECT_EQ(view.PixelGet(0, 1).Value(), type == BLT_COPY ? StrPPx(127, 0) : kBack);
    EXPECT_EQ(view.PixelGet(1, 1).Value(), StrPPx(128, 0));
  }
}

TEST(BltStrP, RowCacheSlots) {
  CImageTile32 src;
  ASSERT_TRUE(src.Resize(StrPN + 10, 20));
  std::mt19937 rng(3);
  FillRandomTiled(src, rng);
  struct Case {
    int slot;
    bool draws;
  };
  std::vector<uint32_t> reference;
  for (const Case& c : {Case{-1, true}, Case{0, true}, Case{15, true}, Case{16, false},
                        Case{-2, false}}) {
    SCOPED_TRACE(c.slot);
    CImageViewWin32 view(40, 30);
    view.Fill(0, 0, 40, 30, TBpp32::FromValue(kSentinel));
    CBltInfo<TBpp32> info;
    info.cacheSlot = c.slot;
    // A slot without a row cache draws nothing, yet the clip succeeded.
    EXPECT_TRUE(BltStrP(&info, &view, 0.5, 0.25, 39, 29, src, 100, 2, 30, 15));
    const std::vector<uint32_t> got = Pixels(view);
    if (!c.draws) {
      EXPECT_EQ(got, std::vector<uint32_t>(40 * 30, kSentinel));
    } else if (reference.empty()) {
      reference = got;
      EXPECT_NE(got, std::vector<uint32_t>(40 * 30, kSentinel));
    } else {
      EXPECT_EQ(got, reference);
    }
  }
}

// Positions past 32767 pixels do not fit a 32-bit 16.16 number; each row is handed to the kernel
// from its first sampled pixel, so they stretch like any other.
TEST(BltStrP, SourcesWiderThanThe16_16Range) {
  CImageTile32 src;
  ASSERT_TRUE(src.Resize(40000, 2));
  for (int x = 39980; x < 40000; ++x) {
    src.PixelSet(x, 1, TBpp32::FromValue(0xFF000000u | uint32_t(x)));
  }
  CImageViewWin32 view(8, 2);
  view.Fill(0, 0, 8, 2, TBpp32::FromValue(kSentinel));
  const CBltInfo<TBpp32> info;
  ASSERT_TRUE(BltStrP(&info, &view, 0, 0, 5, 1, src, 39990, 1, 10, 1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(view.PixelGet(i, 0).Value(), 0xFF000000u | uint32_t(39990 + 2 * i)) << i;
  }
  EXPECT_EQ(view.PixelGet(5, 0).Value(), kSentinel);
  EXPECT_EQ(view.PixelGet(0, 1).Value(), kSentinel);
}

}  // namespace
}  // namespace kelm
