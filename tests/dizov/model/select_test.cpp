/*
 * Exercises CDizovSelect, a selection made of a tiled 8-bit mask, ten reduced levels, a thumbnail,
 * an outline tracer and a type. The tests paint or fill the mask directly, then call an update
 * method, because the levels and thumbnail do not follow the mask by themselves. They then compare
 * the result with literal values or with a reference built through the mipmap or stretch code.
 * Much of the checking turns on how a 128 x 128 cell is held: either as an allocated tile of
 * pixels or as one flat colour without a tile. Tracing the outline needs a further SetPosition
 * call.
 */
#include "dizov/model/select.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kelm/image/img_stretch.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using Tile8 = CImageTile<CImage8, 128>;

// The right and bottom edges are exclusive. Writing goes through PixelSet, so the touched cells
// end up with allocated tiles even when the whole cell gets one value; FillFlat is the way to
// colour cells without tiles.
void SelectPaintRect(Tile8& img, const NRECT& r, uint8_t v) {
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) img.PixelSet(x, y, TBpp8{v});
}

// Every cell flat at v, as a select-all leaves the mask.
void FillFlat(Tile8& img, uint8_t v) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, TBpp8{v});
}

// A cell that holds only a flat colour has a null tile and is not counted, whatever its colour.
int AllocatedTiles(const Tile8& img) {
  int n = 0;
  for (int i = 0; i < img.Count(); ++i) n += img.TileAt(i) != nullptr;
  return n;
}

// Sizes are compared first so that the pixel loop stays inside both images. A failed ASSERT leaves
// only this helper, at the first differing pixel; the calling test carries on with its next
// statement.
void SelectExpectSamePixels(const Tile8& a, const Tile8& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.PixelGet(x, y).v, b.PixelGet(x, y).v) << x << "," << y;
}

TEST(Select, FreshSelectionAndFieldOrder) {
  CDizovSelect s;
  EXPECT_EQ(s.engine, nullptr);
  EXPECT_EQ(s.type, CDizovSelect::TYPE_NONE);
  EXPECT_EQ(s.mask.Width(), 0);
  EXPECT_EQ(s.mask.Height(), 0);
  // The selection is wired to itself: the levels read its own mask and the outlines read its own
  // levels. A copied or moved object would have to keep these pointers on its own members.
  EXPECT_EQ(s.mipmap.source, &s.mask);
  EXPECT_EQ(s.ants.mipmap, &s.mipmap);
  EXPECT_EQ(s.ants.level, -1);
  for (int k = 1; k <= 10; ++k) {
    // An empty mask still has levels of 1 x 1, not 0 x 0.
    EXPECT_EQ(s.mipmap.levels[k]->Width(), 1) << k;
    EXPECT_EQ(s.mipmap.levels[k]->Height(), 1) << k;
  }
  EXPECT_EQ(s.GetMask(), nullptr);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_FALSE(s.CanConvertRect());
  EXPECT_FALSE(s.ants.Enabled());
  EXPECT_EQ(sizeof(CDizovSelect::TType), 4u);
  // engine, mask, mipmap, thumb, ants, type.
  const std::vector<const void*> order = {&s.engine, &s.mask, &s.mipmap, &s.thumb, &s.ants, &s.type};
  // Comparing each address with the one before pins the declaration order of the six members, so
  // reordering them fails here.
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(static_cast<const char*>(order[i - 1]), static_cast<const char*>(order[i])) << i;
}

// A side at level k is the mask side divided by 2^k and truncated, then an odd result is raised to
// even and 0 becomes 1. It comes from the mask, not from the level before: 1000 gives 125, so 126,
// at level 3 and 62 at level 4, where halving 126 would have given 63.
TEST(Select, LevelSizesFollowTheMaskSize) {
  struct Case {
    int w, h;
    std::vector<int> widths;  // levels 1..10
  };
  const Case cases[] = {
      {1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {3, 3, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {1000, 600, {500, 250, 126, 62, 32, 16, 8, 4, 2, 1}},
      {2050, 7, {1026, 512, 256, 128, 64, 32, 16, 8, 4, 2}},
  };
  for (const Case& c : cases) {
    CDizovSelect s;
    s.Resize(c.w, c.h);
    EXPECT_EQ(s.mask.Width(), c.w);
    EXPECT_EQ(s.mask.Height(), c.h);
    for (int k = 1; k <= 10; ++k) {
      EXPECT_EQ(s.mipmap.levels[k]->Width(), c.widths[size_t(k - 1)]) << c.w << " level " << k;
      EXPECT_EQ(s.mipmap.levels[k]->Height(), MipLevelSide(c.h, k)) << c.h << " level " << k;
    }
  }
  // 600 high: levels 300, 150, 76, 38, 18, 10, 4, 2, 2, 1.
  CDizovSelect s;
  // Heights above are checked against MipLevelSide itself; these literal values also pin that
  // function, for example 600 / 8 = 75, raised to 76.
  s.Resize(1000, 600);
  const int heights[] = {300, 150, 76, 38, 18, 10, 4, 2, 2, 1};
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(s.mipmap.levels[k]->Height(), heights[k - 1]) << k;
}

// The longer side becomes 50 and the other keeps the proportion, so 1000 x 500 gives 50 x 25.
// Small masks are enlarged as well: 10 x 1 becomes 50 x 5.
TEST(Select, ThumbnailFitsFiftyBox) {
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {{1000, 500, 50, 25}, {300, 600, 25, 50}, {64, 64, 50, 50}, {10, 1, 50, 5}};
  for (const Case& c : cases) {
    CDizovSelect s;
    s.Resize(c.w, c.h);
    s.ResizeThumb();
    EXPECT_EQ(s.thumb.Width(), c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(s.thumb.Height(), c.th) << c.w << "x" << c.h;
  }
  CDizovSelect s;
  s.Resize(200, 100);
  s.ResizeThumb();
  s.OnUpdateFill();
  EXPECT_TRUE(s.thumb.IsFlat(TBpp8{255}));
  s.ClearThumb();
  EXPECT_TRUE(s.thumb.IsFlat(TBpp8{0}));
  // Filled again so that the thumbnail is not already 0 when OnUpdateClear has to clear it.
  s.OnUpdateFill();
  s.OnUpdateClear();
  EXPECT_TRUE(s.thumb.IsFlat(TBpp8{0}));
}

// GetMask, Size and CanConvertRect look for allocated tiles, so a select-all made of flat cells
// counts as no mask although every pixel reads 255. The outlines judge differently and are enabled
// by it.
TEST(Select, MaskOfFlatCellsOnlyIsNoMask) {
  CDizovSelect s;
  s.Resize(300, 200);
  FillFlat(s.mask, 255);
  s.type = CDizovSelect::TYPE_ALL;
  EXPECT_EQ(s.GetMask(), nullptr);
  EXPECT_FALSE(s.CanConvertRect());
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_TRUE(s.ants.Enabled());

  // One pixel that differs from its flat cell forces a tile: 128 x 128 cells of one byte are the
  // 16384 bytes expected below.
  s.mask.PixelSet(5, 5, TBpp8{0});  // one tile now
  EXPECT_EQ(s.GetMask(), &s.mask);
  EXPECT_EQ(s.Size(), 16384u);
}

// With a tile in the mask the type decides: RECT and ALL refuse, NONE and SHAPE accept. The last
// row shows that SHAPE without a tile refuses too.
TEST(Select, CanConvertRectByType) {
  const struct {
    CDizovSelect::TType type;
    bool tile, expect;
  } cases[] = {{CDizovSelect::TYPE_NONE, true, true},   {CDizovSelect::TYPE_RECT, true, false},
               {CDizovSelect::TYPE_ALL, true, false},   {CDizovSelect::TYPE_SHAPE, true, true},
               {CDizovSelect::TYPE_SHAPE, false, false}};
  for (const auto& c : cases) {
    CDizovSelect s;
    s.Resize(200, 200);
    if (c.tile) SelectPaintRect(s.mask, NRECT(10, 10, 3, 3), 255);
    s.type = c.type;
    EXPECT_EQ(s.CanConvertRect(), c.expect) << int(c.type) << c.tile;
  }
}

TEST(Select, SizeCountsMaskAndLevelTiles) {
  CDizovSelect s;
  s.Resize(1000, 600);
  SelectPaintRect(s.mask, NRECT(0, 0, 300, 100), 200);  // 3 tiles
  // The levels have no tiles before OnUpdate, so only the mask's columns 0 to 2 of row 0 count
  // here.
  EXPECT_EQ(s.Size(), 3u * 16384u);
  s.OnUpdate();
  // Level 1 gets one tile (150 x 50 within the first cell); levels 2..10 one tile each.
  uint64_t tiles = uint64_t(AllocatedTiles(s.mask));
  for (int k = 1; k <= 10; ++k) tiles += uint64_t(AllocatedTiles(*s.mipmap.levels[k]));
  // The painted area is 150 pixels wide on level 1 and so reaches columns 0 and 1, giving 2 tiles;
  // levels 2 to 10 add 9. With the mask's 3 that makes 14.
  EXPECT_EQ(tiles, 3u + 2u + 9u);
  EXPECT_EQ(s.Size(), tiles * 16384u);
}

TEST(Select, OnUpdateRebuildsEveryLevelFromTheMask) {
  CDizovSelect s;
  s.Resize(700, 500);
  std::mt19937 rng(5);
  // The compiler may evaluate the rng() calls of one statement in different orders. That is
  // harmless because the reference is built from this same mask, not from expected numbers.
  for (int i = 0; i < 4000; ++i) s.mask.PixelSet(int(rng() % 700), int(rng() % 500), TBpp8{uint8_t(rng())});
  s.OnUpdate();
  // The reference pyramid built by the mipmap's own whole build.
  CMipmapTile8 ref;
  // ResizeLevels takes its sizes from the source, so the source is set first. Level 1 is then
  // reduced from the mask and each later level from the one before, which fixes the order of the
  // loop.
  ref.source = &s.mask;
  ref.ResizeLevels();
  CMipmapTile8::CreateMipmapFirst(ref.levels[1], &s.mask);
  for (int k = 2; k <= 10; ++k) CMipmapTile8::CreateMipmap(ref.levels[k], ref.levels[k - 1]);
  for (int k = 1; k <= 10; ++k) SelectExpectSamePixels(*s.mipmap.levels[k], *ref.levels[k]);

  // A rectangle update over a changed area equals a whole rebuild.
  SelectPaintRect(s.mask, NRECT(300, 130, 40, 60), 77);
  // Only the rectangle is passed, yet whole levels are compared afterwards, so both a missed pixel
  // at its border and a damaged pixel outside it would show.
  s.OnUpdate(NRECT(300, 130, 40, 60));
  CMipmapTile8::CreateMipmapFirst(ref.levels[1], &s.mask);
  for (int k = 2; k <= 10; ++k) CMipmapTile8::CreateMipmap(ref.levels[k], ref.levels[k - 1]);
  for (int k = 1; k <= 10; ++k) SelectExpectSamePixels(*s.mipmap.levels[k], *ref.levels[k]);
}

TEST(Select, OnUpdateNewClearsLevelsOutsideTheRectangle) {
  CDizovSelect s;
  s.Resize(600, 300);
  s.ResizeThumb();
  SelectPaintRect(s.mask, NRECT(0, 0, 100, 100), 255);
  s.OnUpdate();
  // A value that is neither 0 nor 255, so the later check proves that OnUpdateNew emptied the
  // thumbnail.
  s.thumb.Fill(TBpp8{9});
  // A new selection replaces the old one: only the new rectangle is in the levels.
  s.mask.Clear();
  SelectPaintRect(s.mask, NRECT(400, 200, 50, 50), 255);
  // Clearing the mask left the old levels standing, and this call has to drop them. On level 1,
  // pixel (10, 10) covers the old area around (20, 20), and (210, 110) covers (420, 220) inside
  // the new one.
  s.OnUpdateNew(400, 200, 50, 50);
  EXPECT_EQ(s.mipmap.levels[1]->PixelGet(10, 10).v, 0);
  EXPECT_EQ(s.mipmap.levels[1]->PixelGet(210, 110).v, 255);
  EXPECT_TRUE(s.thumb.IsFlat(TBpp8{0}));
  s.OnUpdateClear();
  EXPECT_EQ(s.mipmap.levels[1]->PixelGet(210, 110).v, 0);
  EXPECT_EQ(AllocatedTiles(*s.mipmap.levels[1]), 0);
}

// A cell's counter goes up by one when the fill changes it, whether it held a tile or another flat
// colour, and stays put when it was flat 255 already.
TEST(Select, OnUpdateFillMakesEveryLevelCellFlat255CountingChanges) {
  CDizovSelect s;
  s.Resize(1000, 600);
  SelectPaintRect(s.mask, NRECT(0, 0, 300, 300), 128);
  s.OnUpdate();
  Tile8& l1 = *s.mipmap.levels[1];  // 500 x 300: 4 x 3 cells
  l1.SetTileColor(3, 2, TBpp8{255});  // already 255: no change expected later
  std::vector<uint64_t> before;
  // Read after SetTileColor above, so that call's own effect on the counters is not mistaken for
  // the fill's.
  for (int i = 0; i < l1.Count(); ++i) before.push_back(l1.Counter(i).count);
  // Makes sure the fill meets a real tile, so the later count of 0 shows that it was released.
  const bool hadTile = l1.Tile(0, 0) != nullptr;
  ASSERT_TRUE(hadTile);
  s.OnUpdateFill();
  for (int k = 1; k <= 10; ++k) {
    Tile8& l = *s.mipmap.levels[k];
    EXPECT_EQ(AllocatedTiles(l), 0) << k;
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(l.ColorAt(i).v, 255) << k;
  }
  for (int i = 0; i < l1.Count(); ++i) {
    // Index 11 is column 3 of row 2 in rows of 4 cells: the cell set to 255 beforehand.
    const uint64_t expect = i == 3 + 2 * 4 ? before[size_t(i)] : before[size_t(i)] + 1;
    EXPECT_EQ(l1.Counter(i).count, expect) << i;
  }
  // Twice: nothing changes any more.
  before.clear();
  for (int i = 0; i < l1.Count(); ++i) before.push_back(l1.Counter(i).count);
  s.OnUpdateFill();
  for (int i = 0; i < l1.Count(); ++i) EXPECT_EQ(l1.Counter(i).count, before[size_t(i)]);

  // Suppressed counting leaves the counters alone.
  CDizovSelect q;
  q.Resize(300, 300);
  q.mipmap.levels[1]->SetNoCount(true);
  const uint64_t c0 = q.mipmap.levels[1]->Counter(0).count;
  q.OnUpdateFill();
  EXPECT_EQ(q.mipmap.levels[1]->Counter(0).count, c0);
  EXPECT_EQ(q.mipmap.levels[1]->ColorAt(0).v, 255);
}

TEST(Select, ClearEmptiesMaskLevelsOutlinesAndType) {
  CDizovSelect s;
  s.Resize(300, 300);
  SelectPaintRect(s.mask, NRECT(20, 20, 10, 10), 255);
  s.OnUpdate();
  s.type = CDizovSelect::TYPE_SHAPE;
  // Placing the outlines is what traces level 0 and sets its flag; without this call Clear would
  // have no segments to remove.
  s.ants.SetPosition(0, 0, 0, 1.0, false);
  ASSERT_TRUE(s.ants.valid[0]);
  ASSERT_FALSE(s.ants.Ants(0).segments.empty());
  s.Clear();
  EXPECT_EQ(s.type, CDizovSelect::TYPE_NONE);
  EXPECT_EQ(AllocatedTiles(s.mask), 0);
  EXPECT_EQ(s.mask.Width(), 300);
  EXPECT_EQ(AllocatedTiles(*s.mipmap.levels[1]), 0);
  EXPECT_EQ(s.mipmap.levels[1]->PixelGet(12, 12).v, 0);
  EXPECT_TRUE(s.ants.Ants(0).segments.empty());
  EXPECT_EQ(s.ants.level, -1);
  // The flag stays: the cleared level is not traced again and draws nothing.
  EXPECT_TRUE(s.ants.valid[0]);
  SelectPaintRect(s.mask, NRECT(20, 20, 10, 10), 255);
  // The mask has content again, but valid[0] is still set, so this placement does not trace level
  // 0 anew.
  s.ants.SetPosition(0, 0, 0, 1.0, false);
  EXPECT_TRUE(s.ants.Ants(0).segments.empty());
  CImage32 target(64, 64);
  target.Fill(TBpp32::FromValue(0x11223344));
  s.ants.PutRegionFast(&target, 0, TBpp32::FromValue(0xFFFFFFFF), TBpp32::FromValue(0xFF000000), 0, 0);
  EXPECT_TRUE(target.IsFlat(TBpp32::FromValue(0x11223344)));
}

// The copy takes over pixels, flat cells, sizes and outline segments, but keeps its own placement
// and its own internal pointers.
TEST(Select, CopyTakesCellsLevelsThumbOutlinesAndType) {
  CDizovSelect a;
  a.Resize(400, 300);
  SelectPaintRect(a.mask, NRECT(10, 10, 200, 50), 180);
  a.mask.SetTileColor(3, 2, TBpp8{255});
  a.OnUpdate();
  a.ResizeThumb();
  a.thumb.Fill(TBpp8{255});
  a.type = CDizovSelect::TYPE_SHAPE;
  a.ants.SetPosition(0, 0, 0, 1.0, false);
  auto* owner = reinterpret_cast<CDizovEngine*>(&a);  // only compared
  a.engine = owner;

  CDizovSelect b;
  // Placed away from a's (0, 0) before copying, so that posX tells below whether the copy kept its
  // own placement.
  b.ants.SetPosition(3, 4, 0, 1.0, false);
  b.Copy(&a);
  EXPECT_EQ(b.engine, owner);
  EXPECT_EQ(b.type, CDizovSelect::TYPE_SHAPE);
  SelectExpectSamePixels(b.mask, a.mask);
  EXPECT_EQ(b.mask.Color(3, 2).v, 255);
  // The flat cell must arrive as a colour without a tile; comparing pixels alone would not notice
  // an allocated one.
  EXPECT_EQ(b.mask.Tile(3, 2), nullptr);
  for (int k = 1; k <= 10; ++k) SelectExpectSamePixels(*b.mipmap.levels[k], *a.mipmap.levels[k]);
  EXPECT_EQ(b.thumb.Width(), a.thumb.Width());
  EXPECT_TRUE(b.thumb.IsFlat(TBpp8{255}));
  ASSERT_EQ(b.ants.Ants(0).segments.size(), a.ants.Ants(0).segments.size());
  // Placement and flags are the copy's own.
  EXPECT_EQ(b.ants.Ants(0).posX, 3);
  // If this pointed at a.mask, later updates of b would read the other selection, and freed memory
  // once a is gone.
  EXPECT_EQ(b.mipmap.source, &b.mask);
}

TEST(Select, ResampleScalesTheColouredArea) {
  CDizovSelect s;
  s.Resize(512, 256);
  SelectPaintRect(s.mask, NRECT(128, 0, 128, 128), 255);
  s.OnUpdate();
  s.ants.SetPosition(0, 0, 0, 1.0, false);
  // Halving moves columns 128 to 255 onto 64 to 127 exactly, so the edge has no partly covered
  // pixels: 63 reads 0 and 64 reads 255.
  s.Resample(256, 128, nullptr);
  EXPECT_EQ(s.mask.Width(), 256);
  EXPECT_EQ(s.mask.Height(), 128);
  // The reference: area cover of the whole old mask onto the whole new one.
  Tile8 old;
  old.Resize(512, 256);
  SelectPaintRect(old, NRECT(128, 0, 128, 128), 255);
  Tile8 ref;
  ref.Resize(256, 128);
  Stretch(&ref, &old, 0, 0, 256, 128, STRETCH_AREA_COVER, nullptr);
  SelectExpectSamePixels(s.mask, ref);
  EXPECT_EQ(s.mask.PixelGet(64, 10).v, 255);
  EXPECT_EQ(s.mask.PixelGet(63, 10).v, 0);
  EXPECT_EQ(s.mipmap.levels[1]->Width(), 128);
  EXPECT_EQ(s.mipmap.levels[1]->PixelGet(40, 10).v, 255);
  // Resample drops the flag, where Clear leaves it set, so the next placement can trace the new
  // mask.
  EXPECT_FALSE(s.ants.valid[0]);
  EXPECT_EQ(s.ants.level, -1);
  EXPECT_TRUE(s.ants.Ants(0).segments.empty());
}

TEST(Select, ResampleAndTrimOfFlatCellsOnlyResize) {
  // A select-all of flat cells: the new mask is empty, the type stays.
  for (int op = 0; op < 2; ++op) {
    CDizovSelect s;
    s.Resize(300, 300);
    FillFlat(s.mask, 255);
    // Sets the levels to 255 first; the check for 0 on level 1 would otherwise pass without any
    // rebuild.
    s.OnUpdateFill();
    s.type = CDizovSelect::TYPE_ALL;
    if (op == 0) {
      s.Resample(150, 100, nullptr);
    } else {
      const NRECT r(10, 10, 150, 100);
      s.Trim(&r);
    }
    EXPECT_EQ(s.mask.Width(), 150) << op;
    EXPECT_EQ(s.mask.Height(), 100) << op;
    EXPECT_EQ(s.mask.PixelGet(5, 5).v, 0) << op;
    // The outlines follow the mask's content, which is now empty, and not the type, which still
    // says ALL.
    EXPECT_FALSE(s.ants.Enabled()) << op;
    EXPECT_EQ(s.type, CDizovSelect::TYPE_ALL) << op;
    EXPECT_EQ(s.mipmap.levels[1]->PixelGet(5, 5).v, 0) << op;
    EXPECT_EQ(s.mipmap.levels[1]->Width(), 76) << op;
  }
}

TEST(Select, TrimMovesTheOriginAndDropsTheRest) {
  struct Case {
    NRECT r;
  };
  // The first rectangle ends exactly at the right and bottom edges, the second reaches past all
  // four sides, and the third keeps only a corner.
  const Case cases[] = {{NRECT(100, 50, 200, 150)}, {NRECT(-30, -20, 400, 300)}, {NRECT(0, 0, 64, 64)}};
  for (const Case& c : cases) {
    CDizovSelect s;
    s.Resize(300, 200);
    std::mt19937 rng(11);
    // The lowest bit is set so that no painted value is 0 and a lost pixel cannot pass for an
    // empty one.
    for (int i = 0; i < 3000; ++i) s.mask.PixelSet(int(rng() % 300), int(rng() % 200), TBpp8{uint8_t(rng() | 1)});
    // Trim changes the mask in place, so the original is copied first. For the second case it is
    // also read outside its 300 x 200, which defines what the added margin must hold.
    Tile8 old(&s.mask);
    s.Trim(&c.r);
    ASSERT_EQ(s.mask.Width(), c.r.width);
    ASSERT_EQ(s.mask.Height(), c.r.height);
    for (int y = 0; y < c.r.height; ++y)
      for (int x = 0; x < c.r.width; ++x)
        ASSERT_EQ(s.mask.PixelGet(x, y).v, old.PixelGet(x + c.r.x, y + c.r.y).v) << x << "," << y;
    EXPECT_EQ(s.mipmap.levels[1]->Width(), MipLevelSide(c.r.width, 1));
  }
}

TEST(SelectThreads, ResampleIsIdenticalAtEveryThreadLimit) {
  // Area cover runs one job per destination tile; the result may not depend on the thread count.
  std::vector<std::vector<uint8_t>> results;
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit scope(limit);
    CDizovSelect s;
    s.Resize(900, 700);
    // The same seed in each pass gives the three limits the same mask to resample.
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) s.mask.PixelSet(int(rng() % 900), int(rng() % 700), TBpp8{uint8_t(rng())});
    // 611 x 433 spans 5 x 4 destination tiles, so there are 20 jobs, more than the largest limit
    // of 16.
    s.Resample(611, 433, nullptr);
    std::vector<uint8_t> px;
    for (int y = 0; y < s.mask.Height(); ++y)
      for (int x = 0; x < s.mask.Width(); ++x) px.push_back(s.mask.PixelGet(x, y).v);
    results.push_back(std::move(px));
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

}  // namespace
}  // namespace kelm
