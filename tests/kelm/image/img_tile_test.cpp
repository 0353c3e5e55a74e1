#include "kelm/image/img_tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/image/img_32.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Tile32 = CImageTile<CImage32, 128>;

constexpr TBpp32 kRed = TBpp32::FromValue(0xFFFF0000u);
constexpr TBpp32 kWhite = TBpp32::FromValue(0xFFFFFFFFu);
constexpr TBpp32 kBlue = TBpp32::FromValue(0xFF0000FFu);
constexpr TBpp32 kClearWhite = TBpp32::FromValue(0x00FFFFFFu);  // alpha 0, colour set

uint64_t CountOf(const Tile32& t, int c, int r) { return t.Counter(t.CellIndex(c, r)).count; }

// Every cell flat in colour v.
void FlatAll(Tile32& t, TBpp32 v) {
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) t.SetTileColor(c, r, v);
  }
}

TEST(ImageTileGrid, CellsAndPixels) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  EXPECT_EQ(t.Columns(), 3);
  EXPECT_EQ(t.Rows(), 2);
  EXPECT_EQ(t.Count(), 6);
  EXPECT_EQ(t.CacheCount(), 16);
  t.PixelSet(299, 199, kRed);
  ASSERT_NE(t.Tile(2, 1), nullptr);
  EXPECT_EQ(t.Tile(2, 1)->PixelGet(43, 71), kRed);
  EXPECT_EQ(t.PixelGet(299, 199), kRed);
  EXPECT_EQ(t.AllocatedTileRects(), (std::vector<NRECT>{NRECT(256, 128, 128, 128)}));
  // Outside the grid.
  EXPECT_EQ(t.CellIndex(-1, 0), -1);
  EXPECT_EQ(t.CellIndex(3, 0), -1);
  EXPECT_EQ(t.TileAlloc(-1, 0), nullptr);
  EXPECT_EQ(t.TileAlloc(3, 0), nullptr);
  EXPECT_EQ(t.PixelGet(300, 0), TBpp32{});
  EXPECT_EQ(t.PixelGet(-1, 0), TBpp32{});
  EXPECT_THROW(t.Counter(6), std::out_of_range);
}

TEST(ImageTileGrid, ResizeCounterRules) {
  Tile32 fresh;
  EXPECT_TRUE(fresh.Resize(0, 0));  // the present size: nothing allocated
  EXPECT_EQ(fresh.CacheCount(), 0);
  EXPECT_EQ(fresh.TileAlloc(0, 0), nullptr);

  // A new size: every counter above the largest old one.
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  t.PixelSet(0, 0, kRed);     // cell (0, 0): alloc + write = 2
  t.PixelSet(1, 0, kBlue);    // + 1 = 3
  t.PixelSet(200, 150, kRed); // cell (1, 1): 2
  EXPECT_EQ(CountOf(t, 0, 0), 3u);
  EXPECT_EQ(CountOf(t, 1, 1), 2u);
  ASSERT_TRUE(t.Resize(400, 100));
  ASSERT_EQ(t.Count(), 4);
  for (const TileCounter& k : t.Counters()) {
    EXPECT_EQ(k.count, 4u);
    EXPECT_EQ(k.reserved0, 0u);
    EXPECT_EQ(k.reserved1, 0u);
  }
  // All counters 0: they stay 0.
  Tile32 z;
  ASSERT_TRUE(z.Resize(300, 200));
  ASSERT_TRUE(z.Resize(500, 500));
  for (const TileCounter& k : z.Counters()) EXPECT_EQ(k.count, 0u);

  // The present size clears: flat clear cells keep their counter, the others rise by one, and
  // the row caches stay.
  Tile32 s;
  ASSERT_TRUE(s.Resize(300, 200));
  s.PixelSet(0, 0, kRed);         // tile, counter 2
  s.SetTileColor(1, 0, kBlue);    // flat blue, counter 1
  TBpp32* cache = s.CacheMT(0, 0);
  ASSERT_TRUE(s.Resize(300, 200));
  EXPECT_EQ(s.CacheMT(0, 0), cache);
  EXPECT_EQ(CountOf(s, 0, 0), 3u);
  EXPECT_EQ(CountOf(s, 1, 0), 2u);
  EXPECT_EQ(CountOf(s, 2, 0), 0u);
  EXPECT_EQ(s.Tile(0, 0), nullptr);
  EXPECT_EQ(s.Color(1, 0), TBpp32{});
}

TEST(ImageTileGrid, RefusedResizeLeavesAnEmptyGrid) {
  struct Case {
    const char* name;
    int w, h;
  };
  const Case cases[] = {
      {"negative width", -1, 10},
      {"negative height", 10, -128},
      {"too many cells", 1 << 30, 1 << 30},
      {"cell count past int32", 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    Tile32 t;
    ASSERT_TRUE(t.Resize(300, 200));
    t.PixelSet(5, 5, kRed);
    EXPECT_FALSE(t.Resize(c.w, c.h)) << c.name;
    EXPECT_EQ(t.Width(), 0) << c.name;
    EXPECT_EQ(t.Height(), 0) << c.name;
    EXPECT_EQ(t.Count(), 0) << c.name;
    EXPECT_EQ(t.CacheCount(), 0) << c.name;
    EXPECT_TRUE(t.Counters().empty()) << c.name;
    // Everything still works on the empty grid, and a later size is accepted.
    t.PixelSet(0, 0, kRed);
    t.Clear();
    EXPECT_TRUE(t.ColoredRect().IsNull());
    EXPECT_EQ(t.CachePush(nullptr, 0, 0, 1), nullptr);
    EXPECT_TRUE(t.Resize(10, 10)) << c.name;
    EXPECT_EQ(t.Count(), 1);
  }
  // A wide single row of cells is fine (grid size is what is limited, not pixels).
  Tile32 wide;
  EXPECT_TRUE(wide.Resize(1 << 20, 1));
  EXPECT_EQ(wide.Columns(), 8192);
}

// Grids below, at and past the 32-cell blocks the search ORs together, with a tail: one tile
// in any cell is found, and flat cells of any colour are not tiles.
TEST(ImageTileGrid, AnyTileFindsOneTileInEveryCell) {
  const struct {
    int columns, rows;
  } grids[] = {{1, 1}, {8, 4}, {9, 5}, {17, 4}};
  for (const auto& g : grids) {
    SCOPED_TRACE(testing::Message() << g.columns << " x " << g.rows);
    Tile32 t;
    ASSERT_TRUE(t.Resize(g.columns * 128 - 5, g.rows * 128 - 7));
    EXPECT_FALSE(t.AnyTile());
    FlatAll(t, kRed);
    EXPECT_FALSE(t.AnyTile());
    for (int i = 0; i < t.Count(); ++i) {
      const int c = i % t.Columns(), r = i / t.Columns();
      ASSERT_NE(t.TileAlloc(c, r), nullptr);
      EXPECT_TRUE(t.AnyTile()) << "cell " << i;
      t.SetTileColor(c, r, kRed);
      EXPECT_FALSE(t.AnyTile()) << "cell " << i;
    }
  }
  Tile32 none;
  EXPECT_FALSE(none.AnyTile());
}

TEST(ImageTileGrid, TileAllocCountsEveryCall) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  t.SetTileColor(1, 1, kRed);
  EXPECT_EQ(CountOf(t, 1, 1), 1u);
  CImage32* tile = t.TileAlloc(1, 1);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->Width(), 128);
  EXPECT_TRUE(tile->IsFlat(kRed));
  EXPECT_EQ(CountOf(t, 1, 1), 2u);
  EXPECT_EQ(t.TileAlloc(1, 1), tile);
  EXPECT_EQ(CountOf(t, 1, 1), 3u);

  NRECT r(100, 100, 60, 10);  // cells (0, 0) and (1, 0)
  t.TileAllocRect(&r);
  EXPECT_NE(t.Tile(0, 0), nullptr);
  EXPECT_NE(t.Tile(1, 0), nullptr);
  EXPECT_EQ(t.Tile(2, 0), nullptr);
  EXPECT_EQ(CountOf(t, 0, 0), 1u);
  t.TileAllocRect(nullptr);

  // Clearing counts only what changes.
  t.ClearTile(2, 0);
  EXPECT_EQ(CountOf(t, 2, 0), 0u);
  t.ClearTile(0, 0);
  EXPECT_EQ(CountOf(t, 0, 0), 2u);
  EXPECT_EQ(t.Tile(0, 0), nullptr);
  t.SetTileColor(0, 0, TBpp32{});
  EXPECT_EQ(CountOf(t, 0, 0), 2u);
}

// A tile made for a caller that overwrites it: counted like TileAlloc; an existing tile is
// handed back with its pixels.
TEST(ImageTileGrid, TileAllocForOverwriteCountsLikeTileAlloc) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  EXPECT_EQ(t.TileAllocForOverwrite(-1, 0), nullptr);
  EXPECT_EQ(t.TileAllocForOverwrite(3, 0), nullptr);
  EXPECT_EQ(t.TileAllocForOverwrite(0, 2), nullptr);
  t.SetTileColor(1, 1, kRed);
  CImage32* tile = t.TileAllocForOverwrite(1, 1);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->Width(), 128);
  EXPECT_EQ(tile->Height(), 128);
  EXPECT_EQ(t.Tile(1, 1), tile);
  EXPECT_EQ(CountOf(t, 1, 1), 2u);
  t.PixelSet(5, 5, kBlue);  // cell (0, 0): a tile of flat 0 with one blue pixel
  CImage32* kept = t.Tile(0, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(t.TileAllocForOverwrite(0, 0), kept);
  EXPECT_EQ(CountOf(t, 0, 0), 3u);
  EXPECT_EQ(kept->PixelGet(5, 5), kBlue);
  EXPECT_EQ(kept->PixelGet(6, 5), TBpp32{});
  EXPECT_EQ(t.AllocatedTileRects().size(), 2u);
}

// Row caches cost nothing until row-wise drawing asks for a slot: layers that only ever hold
// cells (copies, undo, flat fills) never allocate them.
TEST(ImageTileGrid, RowCacheBuffersComeAtFirstUse) {
  Tile32 t, other;
  ASSERT_TRUE(t.Resize(300, 200));
  ASSERT_TRUE(other.Resize(300, 200));
  other.PixelSet(1, 1, kRed);
  EXPECT_EQ(t.CacheCount(), 16);
  EXPECT_EQ(t.CacheSlotsInUse(), 0);
  // Cell and pixel work touches no slot.
  t.PixelSet(299, 199, kRed);
  t.TileAlloc(0, 1);
  t.SetTileColor(1, 0, kBlue);
  t.CopyTile(0, 0, other);
  t.SwapTile(2, 0, other, 0, 0);
  EXPECT_EQ(t.PixelGet(299, 199), kRed);
  EXPECT_EQ(t.CachePush(nullptr, 0, 0, 10), nullptr);
  EXPECT_EQ(t.CacheMT(16, 0), nullptr);
  EXPECT_EQ(t.CacheMT(-2, 0), nullptr);
  EXPECT_EQ(t.CacheSlotsInUse(), 0);
  EXPECT_EQ(other.CacheSlotsInUse(), 0);

  // Each slot gets its own buffer once; -1 is slot 0; a const image hands them out too.
  TBpp32* five = t.CacheMT(5, 0);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(t.CacheSlotsInUse(), 1);
  EXPECT_EQ(t.CacheMT(5, 77), five);
  EXPECT_EQ(t.CacheSlotsInUse(), 1);
  TBpp32* zero = t.CacheMT(-1, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_NE(zero, five);
  EXPECT_EQ(t.CacheMT(0, 0), zero);
  TBpp32* seven = static_cast<const Tile32&>(t).CacheMT(7, 0);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(t.CacheSlotsInUse(), 3);
  // The buffer holds a whole row of cells: push and pop through it.
  ASSERT_EQ(t.CachePush(seven, 0, 199, 300), seven);
  EXPECT_EQ(seven[299], kRed);
  seven[298] = kBlue;
  EXPECT_TRUE(t.CachePop(seven, 0, 199, 300));
  EXPECT_EQ(t.PixelGet(298, 199), kBlue);

  // The present size keeps them; a new size starts without buffers.
  ASSERT_TRUE(t.Resize(300, 200));
  EXPECT_EQ(t.CacheSlotsInUse(), 3);
  EXPECT_EQ(t.CacheMT(5, 0), five);
  ASSERT_TRUE(t.Resize(1000, 10));
  EXPECT_EQ(t.CacheCount(), 16);
  EXPECT_EQ(t.CacheSlotsInUse(), 0);
  TBpp32* wide = t.CacheMT(15, 0);
  ASSERT_NE(wide, nullptr);
  std::fill_n(wide, 8 * 128, kWhite);  // eight columns: the whole buffer is the image's
  EXPECT_TRUE(t.CachePop(wide, 0, 9, 1000));
  EXPECT_EQ(t.PixelGet(999, 9), kWhite);

  // An explicit request allocates every buffer at once.
  ASSERT_TRUE(t.AllocateCacheMT(4));
  EXPECT_EQ(t.CacheCount(), 4);
  EXPECT_EQ(t.CacheSlotsInUse(), 4);
  EXPECT_EQ(t.CacheMT(4, 0), nullptr);
  t.Free();
  EXPECT_EQ(t.CacheCount(), 0);
  EXPECT_EQ(t.CacheSlotsInUse(), 0);
  EXPECT_EQ(t.CacheMT(0, 0), nullptr);
}

TEST(ImageTileGrid, CopyTileCounts) {
  Tile32 src, dst;
  ASSERT_TRUE(src.Resize(300, 200));
  ASSERT_TRUE(dst.Resize(300, 200));
  src.PixelSet(3, 4, kRed);
  src.SetTileColor(1, 0, kBlue);
  dst.SetTileColor(1, 0, kBlue);
  const uint64_t before = CountOf(dst, 1, 0);

  dst.CopyTile(0, 0, src);  // tile into a flat cell: allocation + copy
  ASSERT_NE(dst.Tile(0, 0), nullptr);
  EXPECT_NE(dst.Tile(0, 0), src.Tile(0, 0));
  EXPECT_EQ(dst.PixelGet(3, 4), kRed);
  EXPECT_EQ(CountOf(dst, 0, 0), 2u);
  dst.CopyTile(1, 0, src);  // equal flat colours: nothing
  EXPECT_EQ(CountOf(dst, 1, 0), before);
  dst.CopyTile(2, 1, src, 0, 0);  // across cells
  EXPECT_EQ(dst.PixelGet(256 + 3, 128 + 4), kRed);
  dst.CopyTile(0, 0, src, 2, 1);  // a flat source replaces the tile
  EXPECT_EQ(dst.Tile(0, 0), nullptr);
  EXPECT_EQ(CountOf(dst, 0, 0), 3u);
  dst.CopyTile(0, 0, src, 9, 9);  // outside src: its clear colour
  dst.CopyTile(9, 9, src, 0, 0);  // outside this grid: ignored
  EXPECT_EQ(CountOf(dst, 0, 0), 3u);

  // The copy constructor counts its own copies.
  Tile32 copy(&src);
  EXPECT_EQ(copy.Width(), 300);
  EXPECT_EQ(copy.PixelGet(3, 4), kRed);
  EXPECT_EQ(copy.Color(1, 0), kBlue);
  EXPECT_EQ(CountOf(copy, 0, 0), 2u);
  EXPECT_EQ(CountOf(copy, 1, 0), 1u);
  EXPECT_EQ(CountOf(copy, 2, 0), 0u);
}

// ---- Row caches ----

class ImageTileCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Resize(300, 200));
    buf = t.CacheMT(0, 0);
    ASSERT_NE(buf, nullptr);
  }
  // Marks the three column slots of the buffer so that loads can be seen.
  void Poison() {
    for (int i = 0; i < 3 * 128; ++i) buf[i] = TBpp32::FromValue(0xDEADBEEFu);
  }
  bool Loaded(int column) const { return buf[column * 128] != TBpp32::FromValue(0xDEADBEEFu); }

  Tile32 t;
  TBpp32* buf = nullptr;
};

TEST_F(ImageTileCache, PushLoadsWholeTileRows) {
  t.SetTileColor(0, 0, kRed);
  t.PixelSet(130, 5, kBlue);
  struct Case {
    const char* name;
    int x, y, w;
    bool result;
    bool col0, col1, col2;
  };
  const Case cases[] = {
      {"from left of the image", -10, 5, 20, true, true, false, false},
      {"all left of it", -10, 5, 10, false, false, false, false},
      {"two columns", 120, 5, 10, true, true, true, false},
      {"at the width: last column", 300, 5, 4, true, false, false, true},
      {"beyond the width", 1000, 5, 4, true, false, false, true},
      {"row = height", 0, 200, 10, false, false, false, false},
      {"negative row", 0, -1, 10, false, false, false, false},
      {"zero width", 0, 5, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    Poison();
    TBpp32* got = t.CachePush(buf, c.x, c.y, c.w);
    EXPECT_EQ(got != nullptr, c.result) << c.name;
    if (got != nullptr) {
      EXPECT_EQ(got, buf);
    }
    EXPECT_EQ(Loaded(0), c.col0) << c.name;
    EXPECT_EQ(Loaded(1), c.col1) << c.name;
    EXPECT_EQ(Loaded(2), c.col2) << c.name;
  }
  Poison();
  t.CachePush(buf, 0, 5, 300);
  EXPECT_EQ(buf[0], kRed);
  EXPECT_EQ(buf[127], kRed);
  EXPECT_EQ(buf[130], kBlue);
  EXPECT_EQ(buf[131], TBpp32{});
  EXPECT_EQ(buf[383], TBpp32{});  // past the width: the tile's stored pixels (flat 0)
  EXPECT_EQ(t.CachePush(nullptr, 0, 5, 10), nullptr);
  // Slots: -1 is slot 0; others outside 0..15 have no buffer.
  EXPECT_EQ(t.CacheMT(-1, 0), buf);
  EXPECT_NE(t.CacheMT(15, 0), nullptr);
  EXPECT_EQ(t.CacheMT(16, 0), nullptr);
  EXPECT_EQ(t.CacheMT(-2, 0), nullptr);
}

TEST_F(ImageTileCache, PopMakesTilesOnlyWhereNeeded) {
  // All zero over empty cells: nothing written, no tile.
  std::fill_n(buf, 3 * 128, TBpp32{});
  EXPECT_FALSE(t.CachePop(buf, 0, 7, 300));
  EXPECT_TRUE(t.AllocatedTileRects().empty());
  EXPECT_EQ(CountOf(t, 0, 0), 0u);

  // The same zeros over a cell flat in red make its tile and write the zero row.
  t.SetTileColor(1, 0, kRed);
  EXPECT_TRUE(t.CachePop(buf, 0, 7, 300));
  ASSERT_NE(t.Tile(1, 0), nullptr);
  EXPECT_EQ(t.PixelGet(130, 7), TBpp32{});
  EXPECT_EQ(t.PixelGet(130, 8), kRed);
  EXPECT_EQ(CountOf(t, 1, 0), 2u);
  EXPECT_EQ(t.Tile(0, 0), nullptr);

  // A non-zero row equal to nothing special is written whole, with pixels outside [x, x + w).
  buf[5] = kBlue;
  buf[100] = kRed;
  EXPECT_TRUE(t.CachePop(buf, 5, 9, 1));
  EXPECT_EQ(t.PixelGet(5, 9), kBlue);
  EXPECT_EQ(t.PixelGet(100, 9), kRed);
  EXPECT_EQ(t.Tile(2, 0), nullptr);

  // Column ranges clamp into the grid; rows outside the image and null buffers are refused.
  EXPECT_TRUE(t.CachePop(buf, -500, 10, 501));  // column 0 only
  EXPECT_EQ(t.PixelGet(5, 10), kBlue);
  EXPECT_FALSE(t.CachePop(buf, 0, 200, 10));
  EXPECT_FALSE(t.CachePop(buf, 0, -1, 10));
  EXPECT_FALSE(t.CachePop(nullptr, 0, 0, 10));
  EXPECT_FALSE(t.CachePop(buf, 0, 0, 0));
}

// ---- Pixels ----

TEST(ImageTilePixels, SettersKeepFlatCellsWhereTheyCan) {
  struct Case {
    const char* name;
    TBpp32 flat;
    void (*write)(Tile32&);
    bool tile;
    uint64_t count;
  };
  const Case cases[] = {
      {"set: same colour", kRed, [](Tile32& t) { t.PixelSet(5, 5, kRed); }, false, 0},
      {"set: other colour", kRed, [](Tile32& t) { t.PixelSet(5, 5, kBlue); }, true, 2},
      {"above: below the flat colour (alpha decides)", TBpp32::FromValue(0xFF000000u),
       [](Tile32& t) { t.PixelSetAbove(5, 5, TBpp32::FromValue(0x80FFFFFFu), 255); }, false, 0},
      {"above: equal", kRed, [](Tile32& t) { t.PixelSetAbove(5, 5, kRed, 255); }, true, 2},
      {"above: above", TBpp32::FromValue(0x80FFFFFFu),
       [](Tile32& t) { t.PixelSetAbove(5, 5, kRed, 255); }, true, 2},
      {"outside left", kRed, [](Tile32& t) { t.PixelSet(-1, 0, kBlue); }, false, 0},
      {"outside right", kRed, [](Tile32& t) { t.PixelSet(300, 0, kBlue); }, false, 0},
  };
  for (const Case& c : cases) {
    Tile32 t;
    ASSERT_TRUE(t.Resize(300, 200));
    FlatAll(t, c.flat);
    const uint64_t base = CountOf(t, 0, 0);
    c.write(t);
    EXPECT_EQ(t.Tile(0, 0) != nullptr, c.tile) << c.name;
    EXPECT_EQ(CountOf(t, 0, 0) - base, c.count) << c.name;
  }
  // Allocated: the old flat colour everywhere but the written pixel; a further write counts 1.
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  FlatAll(t, kRed);
  t.PixelSet(5, 5, kBlue);
  EXPECT_EQ(t.PixelGet(5, 5), kBlue);
  EXPECT_EQ(t.PixelGet(6, 5), kRed);
  t.PixelSet(6, 5, kRed);  // same value, but the cell has a tile: counted
  EXPECT_EQ(CountOf(t, 0, 0), 4u);
}

TEST(ImageTilePixels, ReadsAndAddresses) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  FlatAll(t, kWhite);
  TBpp32 a, b, c, d;
  t.PixelGet2x2(299, 199, a, b, c, d);
  EXPECT_EQ(a, kWhite);
  EXPECT_EQ(b, TBpp32{});
  EXPECT_EQ(c, TBpp32{});
  EXPECT_EQ(d, TBpp32{});
  // 9 pixels, 5 of them outside: alpha averages over all, colour over the visible ones.
  const TBpp32 avg = t.PixelGetAverage(0, 0, 1);
  EXPECT_EQ(avg.a, 4 * 255 / 9);
  EXPECT_EQ(avg.r, 255);
  EXPECT_EQ(t.PixelGetAverage(7, 7, 0), kWhite);

  TBpp32 flat = kRed;
  EXPECT_EQ(t.PixelAddressTC(5, 5, &flat), nullptr);
  EXPECT_EQ(flat, kWhite);
  EXPECT_EQ(t.PixelAddressTC(-5, 5, &flat), nullptr);
  EXPECT_EQ(flat, TBpp32{});
  t.PixelSet(5, 5, kRed);
  const uint64_t before = CountOf(t, 0, 0);
  TBpp32* p = t.PixelAddressTC(5, 5, &flat);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, kRed);
  EXPECT_EQ(flat, kWhite);
  EXPECT_EQ(CountOf(t, 0, 0), before + 1);
  const Tile32& ct = t;
  EXPECT_EQ(ct.PixelAddressTC(5, 5, &flat), p);
  EXPECT_EQ(CountOf(t, 0, 0), before + 1);
}

TEST(ImageTilePixels, IsLineColoredLooksAtCells) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  t.SetTileColor(1, 0, kRed);
  EXPECT_FALSE(t.IsLineColored(0, 5, 128));   // column 0 only
  EXPECT_TRUE(t.IsLineColored(120, 5, 10));   // columns 0 and 1
  EXPECT_TRUE(t.IsLineColored(0, 5, 300));
  EXPECT_FALSE(t.IsLineColored(0, 130, 300)); // other cell row
  EXPECT_FALSE(t.IsLineColored(0, 200, 300));
  EXPECT_FALSE(t.IsLineColored(0, -1, 300));
  // A tile counts even where its row is clear.
  t.PixelSet(0, 100, kBlue);
  EXPECT_TRUE(t.IsLineColored(0, 0, 10));
}

// ---- Cell-wise copies ----

TEST(ImageTileCopy, RectangleCopyKeepsWholeFlatCellsFlat) {
  Tile32 src, dst;
  ASSERT_TRUE(src.Resize(384, 256));
  ASSERT_TRUE(dst.Resize(384, 256));
  FlatAll(src, kRed);
  FlatAll(dst, kWhite);
  const uint64_t before = CountOf(dst, 1, 1);
  NRECT cell(128, 128, 128, 128);
  dst.Copy(src, &cell);
  EXPECT_EQ(dst.Tile(1, 1), nullptr);
  EXPECT_EQ(dst.Color(1, 1), kRed);
  EXPECT_EQ(CountOf(dst, 1, 1), before + 1);
  EXPECT_EQ(dst.Color(0, 1), kWhite);

  FlatAll(dst, kWhite);
  NRECT smaller(128, 128, 127, 127);
  dst.Copy(src, &smaller);
  ASSERT_NE(dst.Tile(1, 1), nullptr);
  EXPECT_EQ(dst.PixelGet(128, 128), kRed);
  EXPECT_EQ(dst.PixelGet(254, 254), kRed);
  EXPECT_EQ(dst.PixelGet(255, 128), kWhite);
  EXPECT_EQ(dst.PixelGet(128, 255), kWhite);

  // From a tile, only the part inside r.
  src.PixelSet(10, 10, kBlue);
  NRECT part(5, 5, 10, 3);
  dst.Copy(src, &part);
  EXPECT_EQ(dst.PixelGet(10, 10), kWhite);  // row 10 lies outside 5..7
  EXPECT_EQ(dst.PixelGet(10, 7), kRed);
  NRECT part2(5, 5, 10, 10);
  dst.Copy(src, &part2);
  EXPECT_EQ(dst.PixelGet(10, 10), kBlue);
  EXPECT_EQ(dst.PixelGet(4, 4), kWhite);

  // Different sizes: nothing.
  Tile32 other;
  ASSERT_TRUE(other.Resize(301, 200));
  const uint64_t c0 = CountOf(dst, 0, 0);
  dst.Copy(other, &cell);
  dst.Copy(src, nullptr);
  EXPECT_EQ(CountOf(dst, 0, 0), c0);
  EXPECT_EQ(dst.Color(1, 1), kWhite);
}

TEST(ImageTileCopy, AlignedCopyShiftsCells) {
  Tile32 src, dst;
  ASSERT_TRUE(src.Resize(384, 128));
  ASSERT_TRUE(dst.Resize(384, 128));
  src.SetTileColor(0, 0, kRed);
  src.SetTileColor(1, 0, kBlue);
  src.PixelSet(300, 3, kWhite);
  dst.SetTileColor(0, 0, kWhite);
  dst.CopyAligned(128, 0, src);
  EXPECT_EQ(dst.Color(0, 0), TBpp32{});
  EXPECT_EQ(dst.Color(1, 0), kRed);
  EXPECT_EQ(dst.Color(2, 0), kBlue);
  EXPECT_TRUE(dst.AllocatedTileRects().empty());  // the tiled last column fell off
  dst.CopyAligned(200, 0, src);  // acts as 128
  EXPECT_EQ(dst.Color(1, 0), kRed);
  dst.CopyAligned(-128, 0, src);
  EXPECT_EQ(dst.Color(0, 0), kBlue);
  EXPECT_EQ(dst.PixelGet(172, 3), kWhite);
  // Onto itself.
  dst.CopyAligned(128, 0, dst);
  EXPECT_EQ(dst.Color(1, 0), kBlue);
  EXPECT_EQ(dst.PixelGet(300, 3), kWhite);
}

TEST(ImageTileCopy, SyncByRectangleAndByDirtyGrid) {
  Tile32 src, dst;
  ASSERT_TRUE(src.Resize(300, 200));
  ASSERT_TRUE(dst.Resize(300, 200));
  src.PixelSet(130, 10, kRed);
  src.SetTileColor(2, 1, kBlue);
  dst.PixelSet(0, 0, kWhite);
  NRECT r(129, 0, 150, 1);  // cells (1, 0) and (2, 0)
  dst.Sync(src, &r);
  EXPECT_EQ(dst.PixelGet(130, 10), kRed);
  EXPECT_EQ(dst.PixelGet(0, 0), kWhite);
  EXPECT_EQ(dst.Color(2, 1), TBpp32{});
  EXPECT_EQ(CountOf(dst, 1, 0), 1u);  // TileAlloc only; the copy is not counted again
  NRECT null;
  dst.Sync(src, &null);
  dst.Sync(src, static_cast<const NRECT*>(nullptr));

  CDirtyRect d(300, 200, 128);
  d.Add(260, 130, 1, 1);
  d.Add(0, 0, 1, 1);
  EXPECT_TRUE(dst.Sync(src, &d));
  EXPECT_EQ(dst.Color(2, 1), kBlue);
  EXPECT_EQ(dst.PixelGet(0, 0), TBpp32{});
  // A grid of another unit, or images of other sizes, are refused.
  CDirtyRect d64(300, 200, 64);
  d64.Add(0, 0, 300, 200);
  dst.PixelSet(0, 0, kWhite);
  EXPECT_FALSE(dst.Sync(src, &d64));
  EXPECT_EQ(dst.PixelGet(0, 0), kWhite);
  Tile32 other;
  ASSERT_TRUE(other.Resize(10, 10));
  EXPECT_FALSE(dst.Sync(other, &d));
}

TEST(ImageTileCopy, PlainImageRoundTrip) {
  CImage32 p(300, 200);
  p.Fill(TBpp32{});
  Tile32 t;
  t.Copy(&p);
  EXPECT_EQ(t.Width(), 300);
  EXPECT_TRUE(t.AllocatedTileRects().empty());

  p.PixelSet(299, 199, kRed);
  p.PixelSet(0, 0, kClearWhite);
  t.Copy(&p);
  EXPECT_EQ(t.AllocatedTileRects(),
            (std::vector<NRECT>{NRECT(0, 0, 128, 128), NRECT(256, 128, 128, 128)}));
  CImage32 out;
  t.Export(&out);
  EXPECT_TRUE(out.IsSame(&p));
  // Pixels past the image edge of a made tile stay 0.
  EXPECT_EQ(t.Tile(2, 1)->PixelGet(127, 127), TBpp32{});

  // Flat cells export as their colour, clipped to the image.
  Tile32 f;
  ASSERT_TRUE(f.Resize(130, 3));
  FlatAll(f, kBlue);
  f.PixelSet(129, 2, kRed);
  f.Export(&out);
  EXPECT_EQ(out.Width(), 130);
  EXPECT_EQ(out.PixelGet(0, 0), kBlue);
  EXPECT_EQ(out.PixelGet(129, 2), kRed);
  EXPECT_EQ(out.PixelGet(128, 2), kBlue);
}

// ---- Optimisation and coverage ----

TEST(ImageTileOptimize, UniformTilesCollapseWithoutCounting) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  t.TileAlloc(0, 0)->Fill(kRed);
  const uint64_t before = CountOf(t, 0, 0);
  t.OptimizeTile(0, 0, false);
  EXPECT_EQ(t.Tile(0, 0), nullptr);
  EXPECT_EQ(t.Color(0, 0), kRed);
  EXPECT_EQ(CountOf(t, 0, 0), before);

  // Alpha-0 pixels of differing colour: cleaned first, collapsed to 0 the second time.
  CImage32* tile = t.TileAlloc(1, 0);
  tile->Fill(kClearWhite);
  tile->PixelSet(3, 3, TBpp32::FromValue(0x00123456u));
  const uint64_t c1 = CountOf(t, 1, 0);
  t.OptimizeTile(1, 0, true);
  ASSERT_NE(t.Tile(1, 0), nullptr);
  EXPECT_TRUE(t.Tile(1, 0)->IsFlat(TBpp32{}));
  t.OptimizeTile(1, 0, true);
  EXPECT_EQ(t.Tile(1, 0), nullptr);
  EXPECT_EQ(t.Color(1, 0), TBpp32{});
  EXPECT_EQ(CountOf(t, 1, 0), c1);

  // A flat tile of transparent white becomes 0; without clean a mixed tile stays as it is.
  t.TileAlloc(2, 0)->Fill(kClearWhite);
  t.OptimizeTile(2, 0, false);
  EXPECT_EQ(t.Color(2, 0), TBpp32{});
  tile = t.TileAlloc(2, 1);
  tile->PixelSet(0, 0, kClearWhite);
  t.OptimizeTile(2, 1, false);
  EXPECT_EQ(t.Tile(2, 1)->PixelGet(0, 0), kClearWhite);
  // Writes after an optimisation are counted again.
  t.PixelSet(0, 0, kBlue);
  EXPECT_EQ(CountOf(t, 0, 0), before + 2);
  t.OptimizeTile(-1, 0, true);
  t.OptimizeTile(5, 5, true);

  // The owner's no-count setting (a locked layer) is neither changed nor needed.
  t.SetNoCount(true);
  t.TileAlloc(0, 1)->Fill(kRed);
  t.OptimizeTile(0, 1, true);
  EXPECT_TRUE(t.NoCount());
  EXPECT_EQ(t.Color(0, 1), kRed);
  t.SetNoCount(false);
  t.TileAlloc(1, 1)->Fill(kBlue);
  const uint64_t c11 = CountOf(t, 1, 1);
  t.OptimizeTile(1, 1, true);
  EXPECT_FALSE(t.NoCount());
  EXPECT_EQ(t.Color(1, 1), kBlue);
  EXPECT_EQ(CountOf(t, 1, 1), c11);
}

TEST(ImageTileOptimize, OptimizeVisitsTheCellRange) {
  struct Case {
    NRECT r;
    std::vector<NPOS> left;  // cells still tiled afterwards
  };
  const Case cases[] = {
      {NRECT(0, 0, 128, 128), {{1, 0}, {0, 1}, {1, 1}}},
      {NRECT(0, 0, 129, 1), {{0, 1}, {1, 1}}},
      {NRECT(127, 127, 2, 2), {}},
      {NRECT(-1000, -1000, 5000, 5000), {}},
      {NRECT(500, 500, 10, 10), {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    Tile32 t;
    ASSERT_TRUE(t.Resize(256, 256));
    for (int r = 0; r < 2; ++r) {
      for (int col = 0; col < 2; ++col) t.TileAlloc(col, r);
    }
    t.Optimize(c.r.x, c.r.y, c.r.width, c.r.height);
    std::vector<NPOS> left;
    for (const NRECT& a : t.AllocatedTileRects()) left.push_back(NPOS{a.x / 128, a.y / 128});
    EXPECT_EQ(left, c.left) << c.r.x << "," << c.r.y << "," << c.r.width << "," << c.r.height;
  }
}

TEST(ImageTileCoverage, ColouredCellsAndPixels) {
  Tile32 empty;
  EXPECT_FALSE(empty.IsTileColored(NRECT(0, 0, 10, 10)));  // never sized
  ASSERT_TRUE(empty.Resize(300, 200));
  EXPECT_TRUE(empty.ColoredRect().IsNull());
  EXPECT_TRUE(empty.ColoredRectDetail().IsNull());
  EXPECT_FALSE(empty.IsTileColored(NRECT(0, 0, 300, 200)));
  EXPECT_TRUE(empty.ColoredTilePos().empty());
  EXPECT_TRUE(empty.AllocatedTileRects().empty());

  Tile32 t;
  ASSERT_TRUE(t.Resize(300, 200));
  t.TileAlloc(2, 1);
  EXPECT_EQ(t.ColoredRect(), NRECT(256, 128, 44, 72));
  // The only tile is all zero: no coloured pixel at all.
  EXPECT_TRUE(t.ColoredRectDetail().IsNull());
  t.PixelSet(270, 150, kRed);
  t.PixelSet(280, 140, kRed);
  EXPECT_EQ(t.ColoredRectDetail(), NRECT(270, 140, 11, 11));

  Tile32 one;
  ASSERT_TRUE(one.Resize(300, 200));
  one.PixelSet(5, 7, kClearWhite);  // a non-zero value of alpha 0 is coloured
  EXPECT_EQ(one.ColoredRectDetail(), NRECT(5, 7, 1, 1));

  // A cell flat in transparent white is coloured; so is every pixel of it.
  Tile32 flat;
  ASSERT_TRUE(flat.Resize(300, 200));
  flat.SetTileColor(1, 0, kClearWhite);
  EXPECT_EQ(flat.ColoredRect(), NRECT(128, 0, 128, 128));
  EXPECT_EQ(flat.ColoredRectDetail(), NRECT(128, 0, 128, 128));
  EXPECT_TRUE(flat.IsTileColored(NRECT(200, 100, 1, 1)));
  EXPECT_FALSE(flat.IsTileColored(NRECT(0, 0, 128, 128)));  // touching edges only
  EXPECT_FALSE(flat.IsTileColored(NRECT(130, 10, 0, 5)));   // no area
  EXPECT_EQ(flat.ColoredTilePos(), (std::vector<NPOS>{{1, 0}}));
  EXPECT_TRUE(flat.AllocatedTileRects().empty());

  Tile32 full;
  ASSERT_TRUE(full.Resize(300, 200));
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) full.TileAlloc(c, r);
  }
  const std::vector<NRECT> all = full.AllocatedTileRects();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all.back(), NRECT(256, 128, 128, 128));
  EXPECT_EQ(full.ColoredTilePos().size(), 6u);
}

// Parallel painters each own some cells and draw through their own row-cache slot, as the tiled
// fills do, and optimise their cells while others still paint: the result and the counters must
// equal a serial run (an optimisation that touched image-wide state would drop others' counts).
TEST(ImageTileThreads, DisjointCellsThroughOwnSlots) {
  constexpr int kColumns = 8;
  auto paint = [](Tile32& t, int column) {
    TBpp32* buf = t.CacheMT(column, 0);
    for (int y = 0; y < t.Height(); ++y) {
      const int x = column * 128 + (y * 7) % 100, w = 1 + (y * 13) % 27;
      if (t.CachePush(buf, x, y, w) == nullptr) continue;
      for (int i = x; i < x + w; ++i) {
        buf[i] = TBpp32::FromValue(0xFF000000u + uint32_t(y * 131 + i));
      }
      t.CachePop(buf, x, y, w);
      t.PixelSet(column * 128 + 127, y, kBlue);
    }
    if (column % 2 == 0) t.TileAlloc(column, 1);
  };
  auto optimize = [](Tile32& t, int column) {
    t.OptimizeTile(column, 1, false);
    t.OptimizeTile(column, 0, true);
  };
  Tile32 serial;
  ASSERT_TRUE(serial.Resize(kColumns * 128, 256));
  for (int c = 0; c < kColumns; ++c) paint(serial, c);
  for (int c = 0; c < kColumns; ++c) optimize(serial, c);
  for (int threads : {1, 2, 8}) {
    Tile32 parallel;
    ASSERT_TRUE(parallel.Resize(kColumns * 128, 256));
    std::vector<std::thread> workers;
    for (int k = 0; k < threads; ++k) {
      workers.emplace_back([&, k, threads] {
        for (int c = k; c < kColumns; c += threads) {
          paint(parallel, c);
          optimize(parallel, c);
        }
      });
    }
    for (std::thread& w : workers) w.join();
    CImage32 a, b;
    serial.Export(&a);
    parallel.Export(&b);
    EXPECT_TRUE(a.IsSame(&b)) << threads << " threads";
    for (int i = 0; i < serial.Count(); ++i) {
      EXPECT_EQ(serial.Counter(i).count, parallel.Counter(i).count)
          << threads << " threads, cell " << i;
    }
  }
}

// The export writes rows of cells on the job runner: at every thread limit the plain image
// holds every tile's pixels and every flat cell's colour, clipped to the image.
TEST(ImageTileThreads, ExportEqualsThePixelsAtEveryLimit) {
  Tile32 t;
  ASSERT_TRUE(t.Resize(1000, 1300));
  for (int y = 0; y < 1300; y += 3)
    for (int x = (y * 7) % 5; x < 1000; x += 11)
      t.PixelSet(x, y, TBpp32::FromValue(0xFF000000u + uint32_t(x * 977 + y)));
  t.SetTileColor(2, 4, kBlue);
  t.SetTileColor(7, 10, kRed);
  CImage32 serial;
  {
    testing_threads::ThreadLimit guard(1);
    t.Export(&serial);
  }
  ASSERT_EQ(serial.Width(), 1000);
  ASSERT_EQ(serial.Height(), 1300);
  for (int y = 0; y < 1300; ++y)
    for (int x = 0; x < 1000; ++x)
      ASSERT_EQ(serial.PixelGet(x, y), t.PixelGet(x, y)) << x << "," << y;
  for (const int limit : {2, 16}) {
    testing_threads::ThreadLimit guard(limit);
    CImage32 out(5, 5);
    out.Fill(kRed);
    t.Export(&out);
    EXPECT_TRUE(out.IsSame(&serial)) << "limit " << limit;
  }
}

}  // namespace
}  // namespace kelm
