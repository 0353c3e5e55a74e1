// The leak fill of the gap-closing bucket and the two closed-area lasso kernels: their stops at
// the area and the bank, the second passes, the flags they report and the arguments they refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket_leak.h"

namespace kelm {
namespace {

using namespace bucket_test;

// The images of one leak fill, from text; a missing bank or closed picture is empty / all 255.
struct LeakImages {
  T8 ref, dst, bank, closed;
  LeakImages(const std::vector<std::string>& refRows, const std::vector<std::string>& bankRows,
             const std::vector<std::string>& closedRows) {
    FromText(ref, refRows);
    dst.Resize(ref.Width(), ref.Height());
    if (bankRows.empty()) {
      bank.Resize(ref.Width(), ref.Height());
    } else {
      FromText(bank, bankRows);
    }
    if (closedRows.empty()) {
      closed.Resize(ref.Width(), ref.Height());
      for (int r = 0; r < closed.Rows(); ++r)
        for (int c = 0; c < closed.Columns(); ++c) closed.SetTileColor(c, r, TBpp8{255});
    } else {
      FromText(closed, closedRows);
    }
  }
  bool Fill(int x, int y, CBucketResult& result, const NRECT* clip = nullptr) {
    return FillBucketLeak(ref, dst, bank, closed, x, y, TBpp8{255}, clip, result);
  }
};

TEST(FillBucketLeak, SeedOutsideTheClosedAreaLeaksAndWritesNothing) {
  LeakImages im({"......", "......", "......"}, {}, {"######", "##.###", "######"});
  CBucketResult result;
  EXPECT_TRUE(im.Fill(2, 1, result));
  EXPECT_TRUE(result.leak);
  EXPECT_EQ(ToText(im.dst), (std::vector<std::string>{"......", "......", "......"}));
}

TEST(FillBucketLeak, BankStopsTheFirstPassAndOnly255IsFilledSecond) {
  const std::vector<std::string> ref = {
      "........",
      "........",
      "........",
      "........",
  };
  // Column 4 is a bank: 255 ('#') in rows 0 to 2 and 128 ('x') in row 3; the bank pixels reach
  // column 5 in row 0 only.
  const std::vector<std::string> bank = {
      "....##..",
      "....#...",
      "....#...",
      "....x...",
  };
  LeakImages im(ref, bank, {});
  CBucketResult result;
  ASSERT_TRUE(im.Fill(1, 1, result));
  EXPECT_FALSE(result.leak);
  EXPECT_EQ(ToText(im.dst), (std::vector<std::string>{
                                "######..",
                                "#####...",
                                "#####...",
                                "####....",
                            }));
  EXPECT_TRUE(result.border);

  // With 128 everywhere in the bank the second pass fills nothing.
  const std::vector<std::string> bank128 = {"....xx..", "....x...", "....x...", "....x..."};
  LeakImages weak(ref, bank128, {});
  CBucketResult r2;
  ASSERT_TRUE(weak.Fill(1, 1, r2));
  EXPECT_EQ(ToText(weak.dst), (std::vector<std::string>{"####....", "####....", "####....",
                                                         "####...."}));
}

// With an empty bank the leak fill is an exact-match fill restricted to the non-zero pixels of
// the closed image; leak tells whether it met a zero of the closed image.
TEST(FillBucketLeak, EmptyBankIsAnExactFillInsideTheClosedArea) {
  const int w = 260, h = 140;
  T8 ref, closed, bank, dst;
  ref.Resize(w, h);
  closed.Resize(w, h);
  bank.Resize(w, h);
  dst.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      ref.PixelSet(x, y, TBpp8{uint8_t(Hash(x / 4, y / 3) % 4 == 0 ? 9 : 0)});
      const bool open = Hash(x / 5, y / 5, 7) % 6 != 0 && x < 250;
      if (open) closed.PixelSet(x, y, TBpp8{uint8_t(1 + Hash(x, y) % 255)});
    }
  }
  // Start on an open pixel of value 0.
  int sx = 30, sy = 30;
  while (ref.PixelGet(sx, sy).v != 0 || closed.PixelGet(sx, sy).v == 0) ++sx;
  CBucketResult result;
  ASSERT_TRUE(FillBucketLeak(ref, dst, bank, closed, sx, sy, TBpp8{255}, nullptr, result));
  const Reference expect = Flood(w, h, sx, sy, [&](int x, int y) {
    return ref.PixelGet(x, y).v == 0 && closed.PixelGet(x, y).v != 0;
  });
  EXPECT_EQ(Bits(dst), expect.mask);
  // The region meets a zero of the closed image (column 250 on).
  bool meets = false;
  for (int y = 0; y < h && !meets; ++y) {
    for (int x = 0; x < w && !meets; ++x) {
      if (expect.mask[size_t(y) * w + size_t(x)] == 0) continue;
      const NPOS n[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const NPOS p : n) {
        if (ref.PixelGet(p.x, p.y).v == 0 && p.x >= 0 && p.y >= 0 && p.x < w && p.y < h &&
            closed.PixelGet(p.x, p.y).v == 0)
          meets = true;
      }
    }
  }
  EXPECT_EQ(result.leak, meets);
}

TEST(FillBucketLeak, ClipBoundsBothPasses) {
  const std::vector<std::string> ref = {"........", "........", "........"};
  const std::vector<std::string> bank = {"...#####", "...#####", "...#####"};
  LeakImages im(ref, bank, {});
  const NRECT clip(0, 1, 5, 2);
  CBucketResult result;
  ASSERT_TRUE(im.Fill(1, 1, result, &clip));
  EXPECT_EQ(ToText(im.dst), (std::vector<std::string>{"........", "#####...", "#####..."}));
  // A start point left or right of the clip's columns writes nothing.
  for (const NRECT side : {NRECT(3, 0, 5, 3), NRECT(0, 0, 1, 3)}) {
    LeakImages other(ref, {}, {});
    CBucketResult r2;
    ASSERT_TRUE(other.Fill(2, 1, r2, &side));
    EXPECT_EQ(ToText(other.dst), (std::vector<std::string>{"........", "........", "........"}));
  }
}

// The lasso picture: line pixels ('#') inside a lasso ('#' in the lasso rows).
const std::vector<std::string> kLines = {
    "..........",
    ".#####....",
    ".#...#....",
    ".#...#....",
    ".#####....",
    "..........",
};
const std::vector<std::string> kLassoAll = {
    "##########", "##########", "##########", "##########", "##########", "##########",
};
const std::vector<std::string> kLassoPart = {
    "..........", ".#######..", ".#######..", ".#######..", ".#######..", "..........",
};

TEST(FillBucketLasso, EnclosedRegionDoesNotLeak) {
  T1 src;
  FromText(src, kLines);
  T8 lasso;
  FromText(lasso, kLassoPart);
  T8 dst;
  dst.Resize(10, 6);
  CBucketResult result;
  ASSERT_TRUE(FillBucketLasso(2, 2, src, dst, static_cast<const T8&>(lasso), TBpp8{255}, 0,
                              result));
  EXPECT_FALSE(result.leak);
  EXPECT_FALSE(result.border);
  EXPECT_EQ(result.count, 6);
  EXPECT_EQ(result.written, NRECT(2, 2, 3, 2));
  // The outside region reaches the lasso's outline.
  T8 dst2;
  dst2.Resize(10, 6);
  CBucketResult outside;
  ASSERT_TRUE(FillBucketLasso(6, 2, src, dst2, static_cast<const T8&>(lasso), TBpp8{255}, 0,
                              outside));
  EXPECT_TRUE(outside.leak);
  // The lasso covering everything: no leak, but the frame.
  T8 all;
  FromText(all, kLassoAll);
  T8 dst3;
  dst3.Resize(10, 6);
  CBucketResult frame;
  ASSERT_TRUE(FillBucketLasso(6, 2, src, dst3, static_cast<const T8&>(all), TBpp8{255}, 0,
                              frame));
  EXPECT_FALSE(frame.leak);
  EXPECT_TRUE(frame.border);
  EXPECT_EQ(frame.count, 60 - 14 - 6);
  EXPECT_EQ(frame.written, NRECT(0, 0, 10, 6));
}

TEST(FillBucketLassoLeak2, SecondPassOnlyWithoutLeak) {
  T1 src;
  FromText(src, kLines);
  // A bank plug in the left part of the box, and one just outside the box.
  T1 bank;
  FromText(bank, {"..........", "..........", "..#.......", "..#.......", "......#...",
                  ".........."});
  T8 lassoAll;
  FromText(lassoAll, kLassoAll);
  T8 lassoPart;
  FromText(lassoPart, kLassoPart);
  {
    T8 dst;
    dst.Resize(10, 6);
    CBucketResult result;
    ASSERT_TRUE(FillBucketLassoLeak2(3, 2, src, dst, static_cast<const T8&>(lassoPart), bank,
                                     TBpp8{255}, 0, result));
    EXPECT_FALSE(result.leak);
    EXPECT_EQ(result.count, 4);
    // Both bank pixels were met, more than once; each is written once.
    EXPECT_EQ(result.bankCount, 2);
    EXPECT_EQ(ToText(dst)[2], "..###.....");
    EXPECT_EQ(ToText(dst)[3], "..###.....");
  }
  {
    // Outside the box the region leaks: the bank pixel met stays unfilled.
    T8 dst;
    dst.Resize(10, 6);
    CBucketResult result;
    ASSERT_TRUE(FillBucketLassoLeak2(7, 3, src, dst, static_cast<const T8&>(lassoPart), bank,
                                     TBpp8{255}, 0, result));
    EXPECT_TRUE(result.leak);
    EXPECT_EQ(result.bankCount, 0);
    EXPECT_EQ(dst.PixelGet(6, 4).v, 0);
  }
  {
    // Without a leak (the lasso covers all) the outside fills its bank pixel too.
    T8 dst;
    dst.Resize(10, 6);
    CBucketResult result;
    ASSERT_TRUE(FillBucketLassoLeak2(7, 3, src, dst, static_cast<const T8&>(lassoAll), bank,
                                     TBpp8{255}, 0, result));
    EXPECT_FALSE(result.leak);
    EXPECT_TRUE(result.border);
    EXPECT_EQ(result.bankCount, 1);
    EXPECT_EQ(dst.PixelGet(6, 4).v, 255);
  }
}

// Which bank pixels the closed region fills: a bank row is reached only from the row straight
// above or below a filled pixel, never across a corner; once reached it fills along itself.
TEST(FillBucketLassoLeak2, BankRowsAreReachedFromAboveOrBelowOnly) {
  T1 src;
  FromText(src, kLines);  // the box: inside x 2..4, rows 2..3
  T8 lasso;
  FromText(lasso, kLassoAll);
  const std::vector<std::string> inside = {"..###.....", "..###....."};
  const struct {
    const char* what;
    std::vector<std::string> bank, filled;  // rows 0 and 1, then rows 4 and 5
    int bankCount;
  } rows[] = {
      {"above", {"..........", "...#......", "..........", ".........."},
       {"..........", "...#......", "..........", ".........."}, 1},
      {"below", {"..........", "..........", "....#.....", ".........."},
       {"..........", "..........", "....#.....", ".........."}, 1},
      {"across a corner", {"..........", ".....#....", "..........", ".........."},
       {"..........", "..........", "..........", ".........."}, 0},
      {"below the bank above", {"...#......", "...#......", "..........", ".........."},
       {"...#......", "...#......", "..........", ".........."}, 2},
      {"a corner from the bank above", {"....#.....", "...#......", "..........", ".........."},
       {"..........", "...#......", "..........", ".........."}, 1},
      {"along the row", {"..........", "..#######.", "..........", ".........."},
       {"..........", "..#######.", "..........", ".........."}, 7},
      {"a row outside the box", {"..........", "..........", "..........", "...#......"},
       {"..........", "..........", "..........", ".........."}, 0},
  };
  for (const auto& r : rows) {
    T1 bank;
    FromText(bank, {r.bank[0], r.bank[1], "..........", "..........", r.bank[2], r.bank[3]});
    T8 dst;
    dst.Resize(10, 6);
    CBucketResult result;
    ASSERT_TRUE(FillBucketLassoLeak2(3, 2, src, dst, static_cast<const T8&>(lasso), bank, TBpp8{255}, 0, result))
        << r.what;
    EXPECT_FALSE(result.leak) << r.what;
    EXPECT_EQ(ToText(dst), (std::vector<std::string>{r.filled[0], r.filled[1], inside[0], inside[1], r.filled[2],
                                                     r.filled[3]}))
        << r.what;
    EXPECT_EQ(result.bankCount, r.bankCount) << r.what;
    // The bounds of what both passes wrote.
    NRECT drawn;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) {
        if (dst.PixelGet(x, y).v != 0) drawn.Add(x, y);
      }
    }
    EXPECT_EQ(result.written, drawn) << r.what;
  }
}

TEST(FillBucketLasso, LastColumnAndRowSetBorder) {
  T1 src;
  FromText(src, {"....", "....", "...."});
  T8 lasso;
  FromText(lasso, {"####", "####", "####"});
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{3, 1}, Case{1, 2}, Case{0, 0}}) {
    T8 dst;
    dst.Resize(4, 3);
    CBucketResult result;
    ASSERT_TRUE(
        FillBucketLasso(c.x, c.y, src, dst, static_cast<const T8&>(lasso), TBpp8{255}, 0, result));
    EXPECT_TRUE(result.border);
    EXPECT_EQ(result.count, 12);
  }
}

// The refusals of all three kernels: the start point, a value of 0, a mask smaller than the
// reference. Nothing is written.
TEST(FillBucketLeak, RefusesBadArguments) {
  struct Case {
    const char* name;
    int x, y, maskW, maskH;
    uint8_t value;
  };
  const Case cases[] = {
      {"x < 0", -1, 1, 6, 4, 255},    {"y = height", 1, 4, 6, 4, 255},
      {"value 0", 1, 1, 6, 4, 0},     {"narrow mask", 1, 1, 5, 4, 255},
      {"short mask", 1, 1, 6, 3, 255},
  };
  for (const Case& c : cases) {
    T8 ref, bank, closed, dst;
    ref.Resize(6, 4);
    bank.Resize(6, 4);
    FromText(closed, {"######", "######", "######", "######"});
    dst.Resize(c.maskW, c.maskH);
    T1 src, bank1;
    src.Resize(6, 4);
    bank1.Resize(6, 4);
    CBucketResult result;
    EXPECT_FALSE(FillBucketLeak(ref, dst, bank, closed, c.x, c.y, TBpp8{c.value}, nullptr, result))
        << c.name;
    EXPECT_FALSE(FillBucketLasso(c.x, c.y, src, dst, static_cast<const T8&>(closed),
                                 TBpp8{c.value}, 0, result))
        << c.name;
    EXPECT_FALSE(FillBucketLassoLeak2(c.x, c.y, src, dst, static_cast<const T8&>(closed), bank1,
                                      TBpp8{c.value}, 0, result))
        << c.name;
    for (const uint8_t v : Pixels(dst)) ASSERT_EQ(v, 0) << c.name;
    EXPECT_FALSE(result.leak || result.border || result.count || result.bankCount) << c.name;
  }
}

}  // namespace
}  // namespace kelm
