// The rules of the tiled image that hold, or differ, per depth: the flat colour of a fresh grid,
// tiles made from flat colours and collapsed back, 1-bit rows through the row caches across tile
// seams, and change counters that follow the same rules at every depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "img_tile_diff.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using namespace testing_tile;

template <class Tile>
class ImageTileDepth : public ::testing::Test {};
using Depths = ::testing::Types<Tile1, Tile8, Tile16, Tile32, Tile64>;
TYPED_TEST_SUITE(ImageTileDepth, Depths);

template <class Tile>
typename Tile::PixelType Palette(int k) {
  return PaletteColour(static_cast<typename Tile::PixelType*>(nullptr), k);
}

TYPED_TEST(ImageTileDepth, FreshGridIsFlatZeroWithoutTiles) {
  using Pixel = typename TypeParam::PixelType;
  TypeParam t;
  ASSERT_TRUE(t.Resize(300, 130));
  EXPECT_EQ(t.Columns(), 3);
  EXPECT_EQ(t.Rows(), 2);
  EXPECT_EQ(t.CacheCount(), 16);
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) {
      EXPECT_EQ(t.Tile(c, r), nullptr);
      EXPECT_EQ(t.Color(c, r), Pixel{});
    }
  }
  for (const TileCounter& k : t.Counters()) EXPECT_EQ(k.count, 0u);
  EXPECT_EQ(t.PixelGet(299, 129), Pixel{});
  EXPECT_TRUE(t.ColoredRect().IsNull());
  EXPECT_TRUE(t.AllocatedTileRects().empty());
}

// A tile is made filled with its cell's flat colour and collapses back to it; a colour of no
// opacity collapses to 0 at the depths with alpha, and stays at the others.
TYPED_TEST(ImageTileDepth, TilesAreMadeFromAndCollapseToTheFlatColour) {
  using Pixel = typename TypeParam::PixelType;
  constexpr bool kAlpha = TileDifferT<TypeParam>::kAlpha;
  for (int k = 0; k < 8; ++k) {
    const Pixel v = Palette<TypeParam>(k);
    SCOPED_TRACE(::testing::Message() << "palette " << k);
    TypeParam t;
    ASSERT_TRUE(t.Resize(256, 128));
    t.SetTileColor(1, 0, v);
    ASSERT_NE(t.TileAlloc(1, 0), nullptr);
    for (int y = 0; y < 128; y += 37) {
      for (int x = 128; x < 256; ++x) ASSERT_EQ(t.PixelGet(x, y), v) << x << "," << y;
    }
    const uint64_t before = t.Counters()[1].count;
    t.OptimizeTile(1, 0, true);
    EXPECT_EQ(t.Tile(1, 0), nullptr);
    EXPECT_EQ(t.Counters()[1].count, before);
    Pixel want = v;
    if constexpr (kAlpha) {
      if (v.a == 0) want = Pixel{};
    }
    EXPECT_EQ(t.Color(1, 0), want);
  }
}

// The same sequence gives the same counters at every depth: allocation and each write count
// one, a write that cannot change a flat cell nothing, a copied tile two, optimising nothing.
TYPED_TEST(ImageTileDepth, CountersFollowTheSameRulesAtEveryDepth) {
  using Pixel = typename TypeParam::PixelType;
  const Pixel one = Palette<TypeParam>(1);  // non-zero at every depth
  TypeParam t, src;
  ASSERT_TRUE(t.Resize(300, 130));
  ASSERT_TRUE(src.Resize(300, 130));
  src.PixelSet(5, 5, one);  // src cell 0 gets a tile
  struct Step {
    const char* what;
    std::vector<uint64_t> counts;  // cells 0..5 after the step
  };
  const std::vector<std::function<void()>> ops = {
      [&] { t.PixelSet(1, 1, Pixel{}); },          // equals the flat colour: nothing
      [&] { t.PixelSet(1, 1, one); },              // allocation and write
      [&] { t.PixelSet(2, 1, one); },              // write into the tile
      [&] { t.SetTileColor(1, 0, one); },          // flat colour changed
      [&] { t.SetTileColor(1, 0, one); },          // unchanged
      [&] { t.PixelSet(130, 3, one); },            // equals the flat colour: nothing
      [&] { t.CopyTile(2, 0, src, 0, 0); },        // copied tile: two
      [&] { t.CopyTile(0, 1, src, 2, 1); },        // flat clear onto flat clear: nothing
      [&] { t.OptimizeTile(2, 0, true); },         // never counted
      [&] { (void)t.TileAlloc(2, 1); },            // allocation
      [&] {  // a zero row: no tile over the empty cells, one count for the tiled one
        Pixel* buf = t.CacheMT(0, 129);
        t.CachePush(buf, 0, 129, 300);
        t.CachePop(buf, 0, 129, 300);
      },
      [&] { t.ClearTile(1, 0); },                  // flat colour back to clear
      [&] { t.Clear(); },                          // every non-clear cell once
  };
  const std::vector<std::vector<uint64_t>> want = {
      {0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0}, {3, 1, 0, 0, 0, 0},
      {3, 1, 0, 0, 0, 0}, {3, 1, 0, 0, 0, 0}, {3, 1, 2, 0, 0, 0}, {3, 1, 2, 0, 0, 0},
      {3, 1, 2, 0, 0, 0}, {3, 1, 2, 0, 0, 1}, {3, 1, 2, 0, 0, 2}, {3, 2, 2, 0, 0, 2},
      {4, 2, 3, 0, 0, 3},
  };
  ASSERT_EQ(ops.size(), want.size());
  for (size_t s = 0; s < ops.size(); ++s) {
    ops[s]();
    std::vector<uint64_t> got;
    for (const TileCounter& k : t.Counters()) got.push_back(k.count);
    EXPECT_EQ(got, want[s]) << "after step " << s;
  }
}

// The bounds of the non-zero pixels against every pixel read one by one, over seeded images of
// zero tiles, coloured flat cells and a few coloured pixels, often on cell seams and image edges.
TYPED_TEST(ImageTileDepth, ColoredRectDetailBoundsEveryNonZeroPixel) {
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % uint32_t(n));
  };
  auto coordinate = [&](int size) {
    const int k = next(4);
    if (k == 0) return next(size / 128 + 1) * 128 + next(3) - 1;  // beside a seam, clamped later
    if (k == 1) return next(2) == 0 ? next(3) : size - 1 - next(3);
    return next(size);
  };
  // Under valgrind a tenth of the rounds: each reads every pixel one by one.
  const int rounds = testing_memcheck::UnderMemcheck() ? 30 : 300;
  for (int round = 0; round < rounds; ++round) {
    TypeParam t;
    const int w = 130 + next(300), h = 130 + next(260);
    ASSERT_TRUE(t.Resize(w, h));
    for (int k = next(4); k > 0; --k) (void)t.TileAlloc(next(t.Columns()), next(t.Rows()));
    if (next(5) == 0) t.SetTileColor(next(t.Columns()), next(t.Rows()), Palette<TypeParam>(1));
    for (int k = next(6); k > 0; --k) {
      const int x = std::clamp(coordinate(w), 0, w - 1), y = std::clamp(coordinate(h), 0, h - 1);
      t.PixelSet(x, y, Palette<TypeParam>(1 + next(7)));
    }
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (tile_detail::Value(t.PixelGet(x, y)) == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    const NRECT want = x1 < 0 ? NRECT() : NRECT(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    const NRECT got = t.ColoredRectDetail();
    ASSERT_EQ(got.IsNull(), want.IsNull()) << "round " << round;
    if (!want.IsNull()) {
      ASSERT_EQ(got, want) << "round " << round;
    }
  }
}

// 1-bit rows: the cache holds 16 bytes a tile row, pixel x at bit x mod 8 of byte x / 8, and a
// row written across a tile seam lands in both tiles; all-zero rows over empty cells make none.
TEST(ImageTile1, RowsThroughTheCachesAcrossTileSeams) {
  struct Case {
    int from, to;            // bits set in the row buffer, inclusive
    std::vector<int> tiles;  // columns that get a tile
  };
  const Case cases[] = {
      {120, 135, {0, 1}}, {127, 128, {0, 1}}, {0, 7, {0}}, {256, 300, {2}}, {250, 260, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
    Tile1 t;
    ASSERT_TRUE(t.Resize(301, 130));
    TBpp1* buf = t.CacheMT(0, 129);
    ASSERT_EQ(t.CachePush(buf, 0, 129, 301), buf);
    for (int x = c.from; x <= c.to; ++x) buf[x / 8].v |= uint8_t(1u << (x % 8));
    EXPECT_TRUE(t.CachePop(buf, 0, 129, 301));
    for (int col = 0; col < 3; ++col) {
      const bool want =
          std::find(c.tiles.begin(), c.tiles.end(), col) != c.tiles.end();
      EXPECT_EQ(t.Tile(col, 1) != nullptr, want) << "column " << col;
    }
    for (int x = 0; x < 301; ++x) {
      EXPECT_EQ(t.PixelGet(x, 129).v, (x >= c.from && x <= c.to) ? 1 : 0) << x;
    }
    // Read back through another push.
    TBpp1* again = t.CacheMT(1, 129);
    ASSERT_EQ(t.CachePush(again, 0, 129, 301), again);
    for (int x = 0; x < 301; ++x) {
      EXPECT_EQ((again[x / 8].v >> (x % 8)) & 1, (x >= c.from && x <= c.to) ? 1 : 0) << x;
    }
  }
  Tile1 t;
  ASSERT_TRUE(t.Resize(301, 130));
  TBpp1* buf = t.CacheMT(0, 5);
  t.CachePush(buf, 0, 5, 301);
  EXPECT_FALSE(t.CachePop(buf, 0, 5, 301));
  EXPECT_TRUE(t.AllocatedTileRects().empty());
  // The same zero row over a cell flat 1 makes its tile.
  t.SetTileColor(1, 0, TBpp1{1});
  t.CachePush(buf, 0, 5, 301);
  std::fill_n(buf, 3 * 16, TBpp1{});
  EXPECT_TRUE(t.CachePop(buf, 0, 5, 301));
  ASSERT_NE(t.Tile(1, 0), nullptr);
  EXPECT_EQ(t.PixelGet(130, 5).v, 0);
  EXPECT_EQ(t.PixelGet(130, 6).v, 1);
}

// PixelSet8 stores a whole byte of eight pixels; a zero byte never makes a tile, whatever the
// cell's flat colour.
TEST(ImageTile1, PixelSet8StoresBytesAndNeverMakesATileForZero) {
  struct Case {
    uint8_t flat, byte;
    bool tile;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 0xA5, true}, {1, 0xFF, true}};
  for (const Case& c : cases) {
    Tile1 t;
    ASSERT_TRUE(t.Resize(300, 20));
    t.SetTileColor(1, 0, TBpp1{c.flat});
    const uint64_t before = t.Counters()[1].count;
    t.PixelSet8(133, 4, TBpp1{c.byte});  // tile pixels 0..7 of the cell at 128
    EXPECT_EQ(t.Tile(1, 0) != nullptr, c.tile);
    EXPECT_EQ(t.Counters()[1].count, before + (c.tile ? 2 : 0));
    for (int i = 0; i < 8; ++i) {
      const int want = c.tile ? (c.byte >> i) & 1 : c.flat;
      EXPECT_EQ(t.PixelGet(128 + i, 4).v, want) << int(c.flat) << " " << int(c.byte) << " " << i;
    }
    EXPECT_EQ(t.PixelGet(136, 4).v, c.flat);
  }
}

}  // namespace
}  // namespace kelm
