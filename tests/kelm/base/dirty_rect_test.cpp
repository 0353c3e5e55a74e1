#include "kelm/base/dirty_rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelm {
namespace {

using Rects = std::vector<NRECT>;

TEST(DirtyRect, DefaultGridIsOneCleanCell) {
  CDirtyRect d;
  EXPECT_EQ(d.TileWidth(), 1);
  EXPECT_EQ(d.TileHeight(), 1);
  EXPECT_EQ(d.Unit(), 128);
  EXPECT_TRUE(d.IsNull());
  EXPECT_EQ(d.RectsSumPercent(), 100);

  d.Add(10, 10, 5, 5);
  ASSERT_NE(d.Tile(0, 0), nullptr);
  EXPECT_TRUE(d.Tile(0, 0)->dirty);
  EXPECT_EQ(d.Tile(0, 0)->rect, NRECT(10, 10, 5, 5));
  NRECT r;
  d.GetRect(&r);
  EXPECT_EQ(r, NRECT(0, 0, 128, 128));
  EXPECT_EQ(d.GetRectMin(), NRECT(10, 10, 5, 5));
  EXPECT_FALSE(d.IsNull());
  EXPECT_EQ(d.Tile(1, 0), nullptr);
  EXPECT_EQ(d.Tile(-1, 0), nullptr);
}

TEST(DirtyRect, MarkingClipsToCellsAndArea) {
  CDirtyRect d(300, 200, 128);
  ASSERT_EQ(d.TileWidth(), 3);
  ASSERT_EQ(d.TileHeight(), 2);
  d.Add(250, 150, 100, 100);
  int dirty = 0;
  for (const auto& cell : d.Tiles()) dirty += cell.dirty;
  EXPECT_EQ(dirty, 2);
  EXPECT_EQ(d.Tile(1, 1)->rect, NRECT(250, 150, 6, 50));
  EXPECT_EQ(d.Tile(2, 1)->rect, NRECT(256, 150, 44, 50));
  Rects squares;
  d.GetRects(squares);
  EXPECT_EQ(squares, (Rects{NRECT(128, 128, 128, 128), NRECT(256, 128, 128, 128)}));

  // A zero-size rectangle marks its cell without a rect; a rectangle outside marks nothing.
  CDirtyRect z(300, 200, 128);
  z.Add(10, 10, 0, 0);
  EXPECT_TRUE(z.Tile(0, 0)->dirty);
  EXPECT_TRUE(z.Tile(0, 0)->rect.IsNull());
  EXPECT_TRUE(z.GetRectsMin().empty());
  z.Add(-500, -500, 100, 100);
  z.Add(static_cast<const NRECT*>(nullptr));
  z.Add(1000, 0, 10, 10);
  int marked = 0;
  for (const auto& cell : z.Tiles()) marked += cell.dirty;
  EXPECT_EQ(marked, 1);
}

TEST(DirtyRect, OnceQueriesHandOutEachCellOnce) {
  CDirtyRect d(512, 256, 128);
  d.Add(0, 0, 10, 10);
  Rects first, second;
  d.GetRectsOnce(first);
  EXPECT_EQ(first, (Rects{NRECT(0, 0, 128, 128)}));
  d.Add(5, 5, 1, 1);        // marked again: still taken
  d.Add(300, 200, 10, 10);  // a new cell
  d.GetRectsOnce(second);
  EXPECT_EQ(second, (Rects{NRECT(256, 128, 128, 128)}));
  // The plain query still lists both; clearing a cell forgets its taken flag.
  Rects all;
  d.GetRects(all);
  EXPECT_EQ(all.size(), 2u);
  d.ClearTile(0, 0);
  d.Add(0, 0, 1, 1);
  d.GetRectsOnce(second);
  EXPECT_EQ(second, (Rects{NRECT(0, 0, 128, 128)}));
  d.Clear();
  EXPECT_TRUE(d.IsNull());
  d.GetRectsOnce(second);
  EXPECT_TRUE(second.empty());
}

// A once query skips its walk when no cell waits: each way a cell comes to wait (marked fresh,
// marked after being cleared by cell or by index, a copy of a grid with waiting cells, a grid
// added to another) is seen by the next query, and each way one stops waiting (taken, cleared,
// the whole grid cleared or resized) leaves none behind.
TEST(DirtyRect, OnceQueriesSeeEveryWaitingCell) {
  CDirtyRect d(512, 512, 128);
  Rects got;
  d.Add(130, 0, 1, 1);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(128, 0, 128, 128)}));
  d.Add(0, 0, 1, 1);
  d.ClearTile(0, 0);  // waiting, then cleared: nothing waits
  d.GetRectsOnce(got);
  EXPECT_TRUE(got.empty());
  d.ClearIndex(1);  // taken, then cleared by index: marked again it waits
  d.Add(130, 0, 1, 1);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(128, 0, 128, 128)}));
  d.Add(0, 300, 1, 1);
  CDirtyRect copy;
  copy.Copy(d);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(0, 256, 128, 128)}));
  copy.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(0, 256, 128, 128)})) << "the copy's cell waits as well";
  CDirtyRect other(512, 512, 128);
  other.Add(400, 400, 1, 1);
  d.Add(&other);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(384, 384, 128, 128)}));
  d.Add(300, 0, 1, 1);
  d.Resize(640, 512, 128, false);  // a new size starts over
  d.Add(0, 0, 1, 1);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(0, 0, 128, 128)}));
  d.Add(300, 0, 1, 1);
  d.Clear();
  d.Add(0, 0, 1, 1);
  d.GetRectsOnce(got);
  EXPECT_EQ(got, (Rects{NRECT(0, 0, 128, 128)}));
}

TEST(DirtyRect, ChunksFollowTheOneSidedAdjacency) {
  struct Case {
    const char* name;
    std::vector<NRECT> marks;
    Rects want;
  };
  const Case cases[] = {
      {"row run", {NRECT(0, 0, 384, 1)}, {NRECT(0, 0, 384, 128)}},
      {"column", {NRECT(0, 0, 1, 384)}, {NRECT(0, 0, 128, 384)}},
      {"2x2 block gives one strip per row",
       {NRECT(0, 0, 256, 256)},
       {NRECT(0, 0, 256, 128), NRECT(0, 128, 256, 128)}},
      {"apart", {NRECT(0, 0, 1, 1), NRECT(300, 300, 1, 1)},
       {NRECT(0, 0, 128, 128), NRECT(256, 256, 128, 128)}},
  };
  for (const Case& c : cases) {
    CDirtyRect d(512, 512, 128);
    for (const NRECT& r : c.marks) d.Add(&r);
    Rects got;
    d.GetRectsOnceChunk(got);
    EXPECT_EQ(got, c.want) << c.name;
    d.GetRectsOnceChunk(got);
    EXPECT_TRUE(got.empty()) << c.name << ": cells are taken by the first call";
  }
}

TEST(DirtyRect, MinChunkRunsStopAtGapsAndRows) {
  CDirtyRect d(512, 256, 128);
  d.Add(10, 10, 300, 5);    // cells 0..2 of row 0
  d.Add(400, 20, 5, 5);     // cell 3 of row 0, after no gap: joins the run
  d.Add(10, 200, 5, 5);     // row 1 cell 0
  d.SetDirty(1, 1, nullptr);  // dirty without a rect: ends a run
  d.Add(300, 140, 5, 5);    // row 1 cell 2
  EXPECT_EQ(d.GetRectsMinChunk(),
            (Rects{NRECT(10, 10, 395, 15), NRECT(10, 200, 5, 5), NRECT(300, 140, 5, 5)}));
  EXPECT_EQ(d.GetRectsMinChunk(false).size(), 6u);
  EXPECT_EQ(d.GetRectsMinChunk(true).size(), 3u);
}

TEST(DirtyRect, RectsSumPercent) {
  CDirtyRect d(256, 128, 128);
  d.Add(0, 0, 64, 128);
  d.Add(128, 0, 64, 128);
  EXPECT_EQ(d.RectsSumPercent(), 66);  // 16384 x 100 / 24576
  CDirtyRect one(256, 128, 128);
  one.Add(3, 4, 5, 6);
  EXPECT_EQ(one.RectsSumPercent(), 100);
  // Areas beyond 2^31 pixels stay exact (64-bit products).
  CDirtyRect big(100000, 100000, 1024);
  big.Add(0, 0, 50000, 100000);
  big.Add(99990, 0, 10, 100000);
  EXPECT_EQ(big.RectsSumPercent(), 50);  // 5,001,000,000 x 100 / 10^10
}

TEST(DirtyRect, CopyAddAndResize) {
  CDirtyRect a(300, 200, 128);
  a.Add(250, 150, 100, 100);
  CDirtyRect b;
  b.Copy(a);
  EXPECT_FALSE(b.IsNull());
  EXPECT_EQ(b.GetRectsMin(), a.GetRectsMin());
  EXPECT_EQ(b.TileWidth(), 3);

  CDirtyRect c(300, 200, 128);
  c.Add(&a);
  EXPECT_EQ(c.GetRectsMin(), a.GetRectsMin());
  CDirtyRect clean(300, 200, 128);
  c.Add(&clean);
  EXPECT_EQ(c.GetRectsMin().size(), 2u);

  // Same size without clear keeps the cells; with clear empties them; a new unit rebuilds.
  c.Resize(300, 200, 128, false);
  EXPECT_FALSE(c.IsNull());
  c.Resize(300, 200, 128, true);
  EXPECT_TRUE(c.IsNull());
  c.Add(0, 0, 1, 1);
  c.Resize(300, 200, 64, false);
  EXPECT_TRUE(c.IsNull());
  EXPECT_EQ(c.TileWidth(), 5);
  EXPECT_EQ(c.TileHeight(), 4);

  // Refused sizes change nothing.
  c.Resize(300, 200, 0, true);
  c.Resize(-5, 200, 128, true);
  EXPECT_EQ(c.Unit(), 64);
  EXPECT_EQ(c.Width(), 300);
  CDirtyRect bad(100, 100, -1);
  EXPECT_TRUE(bad.Tiles().empty());
  EXPECT_TRUE(bad.IsNull());

  // ClearIndex leaves the clean flag alone and ignores indices outside the list.
  CDirtyRect e(256, 128, 128);
  e.Add(0, 0, 1, 1);
  e.ClearIndex(0);
  e.ClearIndex(99);
  e.ClearIndex(-1);
  EXPECT_TRUE(e.IsNull());
}

}  // namespace
}  // namespace kelm
