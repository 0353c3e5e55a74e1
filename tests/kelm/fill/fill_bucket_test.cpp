// The tolerance flood fill: the rule of each depth at its boundary values, the scan's edge
// cases (clip, border, count, already filled seeds), refusals, the row-source variant with its
// area limit, and agreement with a plain breadth-first fill on random pictures.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "bucket_scan_oracle.h"
#include "bucket_test_util.h"
#include "kelm/fill/fill_bucket.h"

namespace kelm {
namespace {

using namespace bucket_test;

// Whether p joins a fill begun on the seed s: a 2 x 1 image [s, p] filled from the left.
template <class Img>
bool Joins(typename Img::PixelType s, typename Img::PixelType p, int tolerance) {
  Img src;
  src.Resize(2, 1);
  src.PixelSet(0, 0, s);
  src.PixelSet(1, 0, p);
  T8 dst;
  dst.Resize(2, 1);
  CBucketResult result;
  EXPECT_TRUE(CheckedFillBucket(src, dst, 0, 0, TBpp8{255}, tolerance, nullptr, result));
  EXPECT_GE(result.count, 1);
  return result.count == 2;
}

TBpp32 C32(uint32_t v) { return TBpp32::FromValue(v); }
TBpp64 C64(uint16_t b, uint16_t g, uint16_t r, uint16_t a) { return TBpp64{b, g, r, a}; }

TEST(FillBucketRule, ThirtyTwoBitBoundaries) {
  struct Case {
    uint32_t seed, pixel;
    int tolerance;
    bool joins;
  };
  const Case cases[] = {
      // Below 2 only an exact match joins.
      {0xFF646464, 0xFF646464, 0, true},
      {0xFF646464, 0xFF646465, 0, false},
      {0xFF646464, 0xFF646465, 1, false},
      {0xFF646464, 0xFE646464, 1, false},
      // Tolerance 2: colour sums of 6 join, 7 do not.
      {0xFF646464, 0xFF666666, 2, true},
      {0xFF646464, 0xFF676666, 2, false},
      {0xFF646464, 0xFF5E6464, 2, true},
      {0xFF646464, 0xFF5D6464, 2, false},
      // The alpha difference is taken on the raw pixels: 2 joins, 3 never does.
      {0xFFFFFFFF, 0xFDFFFFFF, 2, true},
      {0xFFFFFFFF, 0xFCFFFFFF, 2, false},
      // Transparent pixels of any colour compose to white and match the zero pixel's colour.
      {0x00000000, 0x00123456, 2, true},
      {0x00000000, 0x00123456, 0, false},
      // Transparent against opaque white: 255 apart in alpha.
      {0x00000000, 0xFFFFFFFF, 254, false},
      {0x00000000, 0xFFFFFFFF, 255, true},
      // Half-transparent black over white is (127, 127, 127); the colours then agree exactly.
      {0x80000000, 0xFF7F7F7F, 127, true},
      {0x80000000, 0xFF7F7F7F, 126, false},
      {0x80000000, 0xFF7F7F80, 127, true},
      {0x80000000, 0xFF7F8080, 127, true},
      {0x80000000, 0xFF80807F, 127, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joins<T32>(C32(c.seed), C32(c.pixel), c.tolerance), c.joins)
        << std::hex << c.seed << " " << c.pixel << std::dec << " tol " << c.tolerance;
  }
}

TEST(FillBucketRule, SixtyFourBitBoundaries) {
  struct Case {
    TBpp64 seed, pixel;
    int tolerance;
    bool joins;
  };
  const TBpp64 grey = C64(10000, 10000, 10000, 65535);
  const TBpp64 white = C64(65535, 65535, 65535, 65535);
  const Case cases[] = {
      {grey, grey, 0, true},
      {grey, C64(10001, 10000, 10000, 65535), 0, false},
      {grey, C64(10001, 10000, 10000, 65535), 1, false},
      // Thresholds times 768 for the colour sum and times 256 for alpha.
      {grey, C64(10512, 10512, 10512, 65535), 2, true},
      {grey, C64(10513, 10512, 10512, 65535), 2, false},
      {white, C64(65535, 65535, 65535, 65535 - 512), 2, true},
      {white, C64(65535, 65535, 65535, 65535 - 513), 2, false},
      {C64(0, 0, 0, 0), C64(7, 8, 9, 0), 2, true},
      {C64(0, 0, 0, 0), white, 256, true},
      {C64(0, 0, 0, 0), white, 255, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joins<T64>(c.seed, c.pixel, c.tolerance), c.joins) << c.tolerance;
    EXPECT_EQ(BucketPixelBreak(c.pixel, c.seed, c.tolerance), !c.joins) << c.tolerance;
  }
}

TEST(FillBucketRule, SixteenEightAndOneBit) {
  EXPECT_TRUE(Joins<T16>(TBpp16{1000}, TBpp16{1256}, 1));
  EXPECT_FALSE(Joins<T16>(TBpp16{1000}, TBpp16{1257}, 1));
  EXPECT_TRUE(Joins<T16>(TBpp16{1000}, TBpp16{744}, 1));
  EXPECT_FALSE(Joins<T16>(TBpp16{1000}, TBpp16{1001}, 0));
  EXPECT_TRUE(Joins<T16>(TBpp16{0}, TBpp16{65535}, 256));
  EXPECT_TRUE(Joins<T8>(TBpp8{100}, TBpp8{101}, 1));
  EXPECT_TRUE(Joins<T8>(TBpp8{100}, TBpp8{99}, 1));
  EXPECT_FALSE(Joins<T8>(TBpp8{100}, TBpp8{102}, 1));
  EXPECT_FALSE(Joins<T8>(TBpp8{100}, TBpp8{101}, 0));
  EXPECT_TRUE(Joins<T8>(TBpp8{0}, TBpp8{255}, 255));
  // Equal pixels pass whatever the tolerance, also a negative one.
  EXPECT_TRUE(Joins<T8>(TBpp8{7}, TBpp8{7}, -5));
  EXPECT_TRUE(Joins<T16>(TBpp16{7}, TBpp16{7}, -5));
  EXPECT_FALSE(Joins<T8>(TBpp8{7}, TBpp8{8}, -5));
  for (int tolerance : {0, 1, 255, 100000}) {
    EXPECT_FALSE(Joins<T1>(TBpp1{0}, TBpp1{1}, tolerance));
    EXPECT_TRUE(Joins<T1>(TBpp1{1}, TBpp1{1}, tolerance));
  }
}

// The fill compares with the seed, not with the neighbour: a ramp of steps of 1 stops after
// the first step at tolerance 1.
TEST(FillBucket, ComparesWithTheSeedNotTheNeighbour) {
  T8 src;
  src.Resize(10, 1);
  for (int x = 0; x < 10; ++x) src.PixelSet(x, 0, TBpp8{uint8_t(x)});
  T8 dst;
  dst.Resize(10, 1);
  CBucketResult result;
  ASSERT_TRUE(CheckedFillBucket(src, dst, 0, 0, TBpp8{255}, 1, nullptr, result));
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(ToText(dst)[0], "##........");
}

TEST(FillBucket, UniformReferenceFillsEverything) {
  // Flat cells and stored tiles of the same value, over several tiles.
  T32 src;
  src.Resize(300, 200);
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) src.SetTileColor(c, r, C32(0xFF102030));
  src.TileAlloc(1, 0);
  for (const NPOS seed : {NPOS{0, 0}, NPOS{299, 199}, NPOS{150, 130}}) {
    T8 dst;
    dst.Resize(300, 200);
    CBucketResult result;
    ASSERT_TRUE(CheckedFillBucket(src, dst, seed.x, seed.y, TBpp8{255}, 0, nullptr, result));
    EXPECT_EQ(result.count, 300 * 200);
    EXPECT_TRUE(result.border);
    for (const uint8_t v : Pixels(dst)) ASSERT_EQ(v, 255);
  }
}

TEST(FillBucket, ClipBoundsRowsAndColumns) {
  T8 src;
  src.Resize(40, 30);
  T8 dst;
  dst.Resize(40, 30);
  const NRECT clip(5, 10, 20, 5);
  CBucketResult result;
  ASSERT_TRUE(CheckedFillBucket(src, dst, 10, 12, TBpp8{255}, 0, &clip, result));
  EXPECT_EQ(result.count, 20 * 5);
  EXPECT_FALSE(result.border);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = y >= 10 && y <= 14 && x >= 5 && x < 25;
      ASSERT_EQ(dst.PixelGet(x, y).v, inside ? 255 : 0) << x << "," << y;
    }
  }
}

TEST(FillBucket, SeedsThatWriteNothing) {
  struct Case {
    const char* name;
    int x, y;
    NRECT clip;
    bool useClip;
    bool prefilled;
  };
  const Case cases[] = {
      {"already filled", 3, 3, {}, false, true},
      {"left of the clip", 1, 3, NRECT(4, 0, 4, 8), true, false},
      {"right of the clip", 9, 3, NRECT(4, 0, 4, 8), true, false},
      {"above the clip", 5, 1, NRECT(0, 2, 12, 4), true, false},
  };
  for (const Case& c : cases) {
    T8 src;
    src.Resize(12, 8);
    T8 dst;
    dst.Resize(12, 8);
    if (c.prefilled) dst.PixelSet(c.x, c.y, TBpp8{7});
    CBucketResult result;
    EXPECT_TRUE(CheckedFillBucket(src, dst, c.x, c.y, TBpp8{255}, 0, c.useClip ? &c.clip : nullptr,
                           result))
        << c.name;
    EXPECT_EQ(result.count, 0) << c.name;
    EXPECT_FALSE(result.border) << c.name;
    int written = 0;
    for (const uint8_t v : Pixels(dst)) written += v == 255;
    EXPECT_EQ(written, 0) << c.name;
    // The row-source variant as well.
    CBucketFastWrapper<T8> rows(&src);
    NRECT clip = c.clip;
    EXPECT_TRUE((CheckedFast(
        rows, dst, c.x, c.y, TBpp8{255}, 0, false, c.useClip ? &clip : nullptr, nullptr)))
        << c.name;
    for (const uint8_t v : Pixels(dst)) written += v == 255;
    EXPECT_EQ(written, 0) << c.name;
  }
}

TEST(FillBucket, BorderOnlyAtTheReferenceFrame) {
  // A region touching the left edge only in its bottom row.
  const std::vector<std::string> rows = {
      "#######",
      "#.....#",
      "##....#",
      "##....#",
      ".#....#",
      "......#",
  };
  // The last row's left end is reached only through the bottom row; row 5 is also the frame,
  // so take a region that reaches the left column but neither the top nor the bottom row.
  const std::vector<std::string> side = {
      "#######",
      "##....#",
      "##....#",
      ".......",
      "#######",
  };
  T8 src;
  FromText(src, side);
  T8 dst;
  dst.Resize(src.Width(), src.Height());
  CBucketResult result;
  ASSERT_TRUE(CheckedFillBucket(src, dst, 3, 2, TBpp8{255}, 0, nullptr, result));
  EXPECT_TRUE(result.border);
  // The same region stopped by a clip one pixel before both edges.
  T8 dst2;
  dst2.Resize(src.Width(), src.Height());
  const NRECT clip(1, 0, 5, 5);
  CBucketResult clipped;
  ASSERT_TRUE(CheckedFillBucket(src, dst2, 3, 2, TBpp8{255}, 0, &clip, clipped));
  EXPECT_FALSE(clipped.border);
  EXPECT_EQ(clipped.count, result.count - 2);

  T8 src2;
  FromText(src2, rows);
  T8 dst3;
  dst3.Resize(src2.Width(), src2.Height());
  CBucketResult bottom;
  ASSERT_TRUE(CheckedFillBucket(src2, dst3, 3, 2, TBpp8{255}, 0, nullptr, bottom));
  EXPECT_TRUE(bottom.border);
  EXPECT_EQ(dst3.PixelGet(0, 5).v, 255);
  EXPECT_EQ(dst3.PixelGet(0, 4).v, 255);
  EXPECT_EQ(dst3.PixelGet(0, 3).v, 0);
}

// Everything a kernel must refuse, writing nothing: a start point outside the reference, a mask
// value of 0 and a mask smaller than the reference (the fill would never end).
TEST(FillBucket, RefusesBadArguments) {
  struct Case {
    const char* name;
    int x, y, maskW, maskH;
    uint8_t value;
  };
  const Case cases[] = {
      {"x < 0", -1, 0, 20, 10, 255},      {"y < 0", 0, -1, 20, 10, 255},
      {"x = width", 20, 0, 20, 10, 255},  {"y = height", 0, 10, 20, 10, 255},
      {"far away", INT_MIN, INT_MAX, 20, 10, 255},
      {"value 0", 3, 3, 20, 10, 0},       {"narrow mask", 3, 3, 19, 10, 255},
      {"short mask", 3, 3, 20, 9, 255},   {"empty mask", 0, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    T8 src;
    src.Resize(20, 10);
    T8 dst;
    dst.Resize(c.maskW, c.maskH);
    CBucketResult result;
    EXPECT_FALSE(CheckedFillBucket(src, dst, c.x, c.y, TBpp8{c.value}, 0, nullptr, result)) << c.name;
    EXPECT_EQ(result.count, 0) << c.name;
    for (const uint8_t v : Pixels(dst)) ASSERT_EQ(v, 0) << c.name;
    CBucketFastWrapper<T8> rows(&src);
    EXPECT_FALSE((CheckedFast(
        rows, dst, c.x, c.y, TBpp8{c.value}, 0, false, nullptr, nullptr)))
        << c.name;
    for (const uint8_t v : Pixels(dst)) ASSERT_EQ(v, 0) << c.name;
  }
  // An empty reference has no start point.
  T8 empty;
  T8 dst;
  CBucketResult result;
  EXPECT_FALSE(CheckedFillBucket(empty, dst, 0, 0, TBpp8{255}, 0, nullptr, result));
}

// Random pictures of few values at every depth: the same mask, count and border as a plain
// breadth-first fill of the pixels that pass the rule, with and without a clip.
template <class Img, class Make>
void CompareWithBreadthFirst(Make make, int tolerance, bool (*joins)(typename Img::PixelType,
                                                                     typename Img::PixelType,
                                                                     int)) {
  const int w = 300, h = 170;
  Img src;
  src.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src.PixelSet(x, y, make(x, y));
  src.SetTileColor(2, 0, make(0, 0));  // a flat cell among stored ones
  const NRECT clips[] = {NRECT(), NRECT(13, 7, 250, 140)};
  for (int k = 0; k < 2; ++k) {
    const NRECT* clip = k == 0 ? nullptr : &clips[1];
    for (const NPOS seed : {NPOS{20, 20}, NPOS{150, 90}, NPOS{290, 160}, NPOS{260, 10}}) {
      T8 dst;
      dst.Resize(w, h);
      CBucketResult result;
      ASSERT_TRUE(CheckedFillBucket(src, dst, seed.x, seed.y, TBpp8{255}, tolerance, clip, result));
      const auto s = src.PixelGet(seed.x, seed.y);
      const Reference ref = Flood(
          w, h, seed.x, seed.y,
          [&](int x, int y) { return joins(s, src.PixelGet(x, y), tolerance); }, clip);
      ASSERT_EQ(Bits(dst), ref.mask) << seed.x << "," << seed.y << " clip " << k;
      EXPECT_EQ(result.count, ref.count);
      EXPECT_EQ(result.border, ref.border);
    }
  }
}

TEST(FillBucket, MatchesBreadthFirstAtEveryDepth) {
  CompareWithBreadthFirst<T8>(
      [](int x, int y) { return TBpp8{uint8_t(Hash(x / 3, y / 2) % 5 * 3)}; }, 3,
      [](TBpp8 s, TBpp8 p, int t) { return std::abs(int(p.v) - int(s.v)) <= t; });
  CompareWithBreadthFirst<T16>(
      [](int x, int y) { return TBpp16{uint16_t(Hash(x / 2, y / 3) % 4 * 300)}; }, 2,
      [](TBpp16 s, TBpp16 p, int t) { return std::abs(int(p.v) - int(s.v)) <= 256 * t; });
  CompareWithBreadthFirst<T1>(
      [](int x, int y) { return TBpp1{uint8_t(Hash(x / 2, y / 2) % 5 < 3)}; }, 9,
      [](TBpp1 s, TBpp1 p, int) { return s.v == p.v; });
  CompareWithBreadthFirst<T32>(
      [](int x, int y) {
        const uint32_t v = Hash(x / 2, y / 2) % 4;
        return TBpp32{uint8_t(100 + v), uint8_t(100 + v), 100, 255};
      },
      2, [](TBpp32 s, TBpp32 p, int t) {
        return p.Value() == s.Value() ||
               (t >= 2 && std::abs(int(p.b) - s.b) + std::abs(int(p.g) - s.g) <= 3 * t);
      });
  CompareWithBreadthFirst<T64>(
      [](int x, int y) {
        const uint16_t v = uint16_t(Hash(x / 2, y / 2) % 3 * 200);
        return TBpp64{v, 0, 0, 65535};
      },
      1, [](TBpp64 s, TBpp64 p, int) { return p.Value() == s.Value(); });
}

// A 32-bit row source as the document's canvas would be: plain rows, some of them missing.
struct TestRows {
  int w = 0, h = 0;
  std::vector<TBpp32> pixels;
  std::vector<bool> missing;
  int fetches = 0;
  TBpp32* CacheLine(int y, bool) {
    ++fetches;
    if (y < 0 || y >= h || missing[size_t(y)]) return nullptr;
    return pixels.data() + size_t(y) * size_t(w);
  }
  int Width() const { return w; }
  int Height() const { return h; }
};

TEST(FillBucketFast, RowSourceFollowsTheThirtyTwoBitRule) {
  TestRows rows;
  rows.w = 200;
  rows.h = 150;
  rows.pixels.resize(size_t(rows.w) * size_t(rows.h));
  rows.missing.assign(size_t(rows.h), false);
  T32 tiled;
  tiled.Resize(rows.w, rows.h);
  for (int y = 0; y < rows.h; ++y) {
    for (int x = 0; x < rows.w; ++x) {
      const uint32_t v = Hash(x / 3, y / 3) % 3;
      const TBpp32 p{uint8_t(50 + v * 2), 60, 70, uint8_t(v == 2 ? 250 : 255)};
      rows.pixels[size_t(y) * size_t(rows.w) + size_t(x)] = p;
      tiled.PixelSet(x, y, p);
    }
  }
  for (int tolerance : {0, 1, 2, 3, 5}) {
    for (const NRECT* clip : {static_cast<const NRECT*>(nullptr),
                              static_cast<const NRECT*>(new NRECT(10, 5, 150, 120))}) {
      T8 fast;
      fast.Resize(rows.w, rows.h);
      NRECT clipCopy = clip != nullptr ? *clip : NRECT();
      ASSERT_TRUE((CheckedFast(
          rows, fast, 40, 40, TBpp8{255}, tolerance, false, clip ? &clipCopy : nullptr, nullptr)));
      T8 plain;
      plain.Resize(rows.w, rows.h);
      CBucketResult result;
      ASSERT_TRUE(CheckedFillBucket(tiled, plain, 40, 40, TBpp8{255}, tolerance, clip, result));
      EXPECT_EQ(Pixels(fast), Pixels(plain)) << tolerance;
      delete clip;
    }
  }
  // Three rows fetched before each scan, so six per filled seed (rows beyond the source are not
  // asked for).
  rows.fetches = 0;
  T8 dst;
  dst.Resize(rows.w, rows.h);
  ASSERT_TRUE((CFillBucketFast<TestRows, T8>::_FillBucket(rows, dst, 0, 0, TBpp8{255}, 255,
                                                          false, nullptr, nullptr)));
  EXPECT_GE(rows.fetches, 6 * rows.h - 6);
}

TEST(FillBucketFast, MissingRowsAreSkipped) {
  TestRows rows;
  rows.w = 8;
  rows.h = 6;
  rows.pixels.assign(48, TBpp32{1, 2, 3, 255});
  rows.missing.assign(6, false);
  rows.missing[3] = true;
  T8 dst;
  dst.Resize(8, 6);
  ASSERT_TRUE((CheckedFast(rows, dst, 2, 1, TBpp8{255}, 0, false,
                                                          nullptr, nullptr)));
  // Rows 0 to 2 fill; the missing row 3 neither fills nor passes the fill on.
  EXPECT_EQ(ToText(dst), (std::vector<std::string>{"########", "########", "########",
                                                    "........", "........", "........"}));
  T8 none;
  none.Resize(8, 6);
  EXPECT_FALSE((CheckedFast(rows, none, 2, 3, TBpp8{255}, 0,
                                                           false, nullptr, nullptr)));
}

TEST(FillBucketFast, AreaLimitStopsAfterTheSeedThatReachesIt) {
  T8 src;
  src.Resize(50, 40);
  struct Case {
    int limit;
    bool completes;
    int rowsWritten;  // -1: all
  };
  // The first span is one row of 50: a limit of 1 stops after it, 50 too; 100 needs a second
  // row. The limit is checked after the last seed as well: the whole image reaches 2000.
  const Case cases[] = {{1, false, 1}, {50, false, 1}, {100, false, 2}, {2000, false, -1},
                        {2001, true, -1}};
  for (const Case& c : cases) {
    T8 dst;
    dst.Resize(50, 40);
    CBucketFastWrapper<T8> rows(&src);
    int limit = c.limit;
    EXPECT_EQ((CheckedFast(
                  rows, dst, 10, 0, TBpp8{255}, 0, false, nullptr, &limit)),
              c.completes)
        << c.limit;
    int rowsWritten = 0;
    for (int y = 0; y < 40; ++y) rowsWritten += dst.PixelGet(0, y).v == 255;
    EXPECT_EQ(rowsWritten, c.rowsWritten < 0 ? 40 : c.rowsWritten) << c.limit;
  }
}

TEST(BucketFastWrapper, CachesBlocksOfSixtyFourRows) {
  T8 img;
  img.Resize(300, 150);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 300; ++x) img.PixelSet(x, y, TBpp8{uint8_t(Hash(x, y))});
  img.SetTileColor(1, 1, TBpp8{9});
  CBucketFastWrapper<T8> rows(&img);
  EXPECT_EQ(rows.CacheLine(-1, false), nullptr);
  EXPECT_EQ(rows.CacheLine(150, false), nullptr);
  const uint8_t* row = rows.CacheLine(70, false);
  ASSERT_NE(row, nullptr);
  for (int y = 0; y < 150; ++y) EXPECT_EQ(rows.lines[size_t(y)] != nullptr, y >= 64 && y < 128) << y;
  for (int x = 0; x < 300; ++x) ASSERT_EQ(row[x], img.PixelGet(x, 70).v) << x;
  EXPECT_EQ(rows.CacheLine(70, true), row);
  EXPECT_NE(rows.CacheLine(149, false), nullptr);
  EXPECT_NE(rows.lines[128], nullptr);
  // A blank line as wide as the tiles across.
  EXPECT_EQ(rows.blankLine.size(), size_t(3 * 128));
}

TEST(FillBucket, SeedListHelpers) {
  std::vector<NPOS> seeds;
  std::vector<bool> flags;
  BucketPushSeed(seeds, 3, 4);
  ASSERT_EQ(seeds.size(), 1u);
  EXPECT_EQ(seeds[0], (NPOS{3, 4}));
  seeds.clear();
  BucketPushSeedLeak(seeds, 5, 6, flags, true);
  BucketPushSeedLeak(seeds, 7, 8, flags, false);
  ASSERT_EQ(seeds.size(), 2u);
  EXPECT_EQ(seeds[1], (NPOS{7, 8}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace kelm
