// The scroll cache: sizes, hits, victim choice with and without recording, and clearing by area.
#include <gtest/gtest.h>

#include "dizov/view/view_scroll_cache.h"

namespace kelm {
namespace {

// Builds a request of 256 by 256 by default, the size of one grid cell at zoom 1. The corner,
// together with the zoom, finds an entry again.
NRECT Tile(int x, int y, int w = 256, int h = 256) { return NRECT(x, y, w, h); }

// Before InitScrollCache the cache has no entries to hand out. The flag and the two counts start
// at wrong values, so the checks prove that the calls write them even when there is nothing to
// serve.
TEST(ViewScrollCache, EmptyCacheServesNothing) {
  CDizovViewSC c;
  bool hit = true;
  EXPECT_EQ(c.GetScrollCache(Tile(0, 0), 0, 1.0, &hit, true, 1, 2), nullptr);
  EXPECT_FALSE(hit);
  EXPECT_TRUE(c.Stack().empty()) << "no entries: nothing recorded";
  int used = -1, count = -1;
  EXPECT_EQ(c.ScrollCacheMB(used, count), 0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(count, 0);
}

// The steps depend on each other through the use counter: sixteen fills give stamps 1 to 16, the
// hit takes 17, and the miss after it finds entry 0 with the smallest stamp. A call added in
// between shifts the later numbers.
TEST(ViewScrollCache, SizesHitsAndFreeEntries) {
  CDizovViewSC c;
  c.InitScrollCache(16);
  int used = -1, count = -1;
  EXPECT_EQ(c.ScrollCacheMB(used, count), 0);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(count, 16);
  for (int i = 0; i < 16; ++i) {
    const TScrollCache* e = c.Entry(i);
    EXPECT_EQ(e->x, -999);
    EXPECT_EQ(e->y, -999);
    EXPECT_EQ(e->zoom, 0.99);
    EXPECT_EQ(e->stamp, 0);
    EXPECT_FALSE(e->image);
  }
  for (int i = 0; i < 16; ++i) {
    bool hit = true;
    TScrollCache* e = c.GetScrollCache(Tile(256 * i, 0), 0, 1.0, &hit, false, 0, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(hit);
    EXPECT_EQ(e, c.Entry(i)) << "free entries fill in index order";
    EXPECT_EQ(e->stamp, i + 1);
    EXPECT_EQ(e->image->Width(), 256);
  }
  // 16 tiles of 256 x 256 pixels at 4 bytes are 4194304 bytes, which ScrollCacheMB reports as 4.
  EXPECT_EQ(c.Size(used, count), 16 * 256 * 256 * 4);
  EXPECT_EQ(c.ScrollCacheMB(used, count), 4);
  EXPECT_EQ(used, 16);

  // A hit ignores the rectangle's size but not the zoom.
  bool hit = false;
  // The entry was made with second argument 0 and is asked for with 2, yet it hits: that argument
  // isn't part of the key either. x = 512 is the third tile, so entry 2.
  TScrollCache* e = c.GetScrollCache(Tile(512, 0, 17, 3), 2, 1.0, &hit, false, 0, 0);
  ASSERT_EQ(e, c.Entry(2));
  EXPECT_TRUE(hit);
  EXPECT_TRUE(e->used);
  EXPECT_EQ(e->hits, 1);
  EXPECT_EQ(e->stamp, 17);
  c.GetScrollCache(Tile(512, 0), 0, 0.5, &hit, false, 0, 0);
  EXPECT_FALSE(hit) << "another zoom misses";
  // The miss reused the entry with the smallest stamp: entry 0.
  EXPECT_EQ(c.Entry(0)->zoom, 0.5);
  EXPECT_EQ(c.Entry(0)->x, 512);
  EXPECT_EQ(c.Entry(0)->hits, 0);

  // The same count frees every entry; another count makes new free ones.
  c.InitScrollCache(16);
  EXPECT_EQ(c.Size(used, count), 0);
  // With the counter back at 0, the next entry served gets stamp 1 again.
  EXPECT_EQ(c.UseCounter(), 0);
  c.InitScrollCache(3);
  EXPECT_EQ(c.EntryCount(), 3);
}

// Without recording, the smallest stamp below 999999 is reused and the used flag doesn't matter.
// With recording, an entry must also come from an earlier pass and be unused, otherwise the
// request gets null.
TEST(ViewScrollCache, VictimChoice) {
  // Three entries filled in pass 0 with stamps 1, 2, 3; then one miss.
  struct Case {
    const char* name;
    bool record;
    int pass;         // the cache's pass at the miss
    bool usedFlags;   // every entry's used flag before the miss
    bool oldestAtLimit;  // entry 0's stamp raised to 999999
    int want;         // index of the reused entry, -1 for none
  };
  const Case cases[] = {
      {"least recently used", false, 0, true, false, 0},
      {"a stamp at the limit never goes", false, 0, false, true, 1},
      {"recording: entries of this pass stay", true, 0, false, false, -1},
      {"recording: an earlier pass, unused", true, 1, false, false, 0},
      {"recording: an earlier pass but used", true, 1, true, false, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CDizovViewSC c;
    c.InitScrollCache(3);
    bool hit = false;
    for (int i = 0; i < 3; ++i) c.GetScrollCache(Tile(256 * i, 0), 0, 1.0, &hit, false, 0, 0);
    if (k.oldestAtLimit) c.Entry(0)->stamp = 999999;
    // Flags and pass are set after the fills: the flag then holds the case's value whatever the
    // fills left there, and the entries keep pass 0 while the cache moves on to the case's pass.
    c.SetScrollCacheUsedFlag(k.usedFlags);
    c.SetPass(k.pass);
    TScrollCache* e = c.GetScrollCache(Tile(9000, 9000), 3, 1.0, &hit, k.record, 7, 8);
    EXPECT_FALSE(hit);
    if (k.want < 0) {
      EXPECT_EQ(e, nullptr);
      // A miss that finds no victim is still recorded, with a null entry, unlike a request to a
      // cache without entries.
      ASSERT_EQ(c.Stack().size(), 1u);
      EXPECT_EQ(c.Stack()[0].entry, nullptr);
      EXPECT_TRUE(c.Stack()[0].missing);
      EXPECT_EQ(c.Stack()[0].a, 7);
      continue;
    }
    ASSERT_EQ(e, c.Entry(k.want));
    EXPECT_EQ(e->x, 9000);
    // The stamp comes from the cache's own counter, not from the largest stamp present: it is 4
    // even where entry 0 was raised to 999999.
    EXPECT_EQ(e->stamp, 4);
    EXPECT_EQ(e->pass, k.pass);
    EXPECT_EQ(e->index, k.want);
    if (k.record) {
      ASSERT_EQ(c.Stack().size(), 1u);
      EXPECT_EQ(c.Stack()[0].entry, e);
      EXPECT_FALSE(c.Stack()[0].hit);
      EXPECT_FALSE(c.Stack()[0].missing);
      EXPECT_EQ(c.Stack()[0].level, 3);
      EXPECT_EQ(c.Stack()[0].b, 8);
    } else {
      EXPECT_TRUE(c.Stack().empty());
    }
  }
}

TEST(ViewScrollCache, RecordedHitAndClearByArea) {
  CDizovViewSC c;
  c.InitScrollCache(6);
  bool hit = false;
  const struct {
    int x, y;
    double zoom;
  } keys[] = {{0, 0, 1.0}, {128, 200, 1.0}, {256, 0, 1.0}, {300, 300, 0.5}, {0, 600, 0.5}, {-256, 0, 1.0}};
  for (const auto& k : keys) c.GetScrollCache(Tile(k.x, k.y), 0, k.zoom, &hit, false, 0, 0);
  // This second request for (0, 0) brings entry 0 to one hit, the count checked after the clearing
  // below.
  c.GetScrollCache(Tile(0, 0), 0, 1.0, &hit, true, 4, 5);
  ASSERT_EQ(c.Stack().size(), 1u);
  EXPECT_TRUE(c.Stack()[0].hit);
  EXPECT_FALSE(c.Stack()[0].missing);
  EXPECT_EQ(c.Stack()[0].entry, c.Entry(0));

  // (0, 0, 1, 1): at zoom 1 the 256 grid cell (0, 0, 256, 256); at zoom 0.5 the 512 cell.
  c.ClearScrollCache(0, 0, 1, 1);
  // Entry 1 starts inside the 256 cell and entry 3 inside the 512 cell, so both go. Entry 2 starts
  // at the cell's right edge and entry 5 ends at its left edge; touching isn't enough. Entry 4
  // starts at y 600, below 512.
  const bool freed[] = {true, true, false, true, false, false};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(!c.Entry(i)->image, freed[i]) << i;
    if (freed[i]) {
      EXPECT_EQ(c.Entry(i)->x, -999);
      EXPECT_EQ(c.Entry(i)->stamp, 0);
    }
  }
  EXPECT_EQ(c.Entry(0)->hits, 1) << "freeing keeps the hit count";
  c.ClearScrollCache();
  int used = 0, count = 0;
  EXPECT_EQ(c.Size(used, count), 0);
  EXPECT_EQ(c.UseCounter(), 0);
}

}  // namespace
}  // namespace kelm
