/*
 * Exercises a layer and its mask from creation through edits, resizing, copying, growing, clearing
 * and redrawing, comparing sizes, tiles, rectangles and counters with worked values. Most cases
 * follow one path: initialize a layer against a document, paint or colour tiles, run an update,
 * then read the reduced levels, thumbnails, bounds or histograms that it derives from the pixels.
 * Those derived images go stale when pixels are written directly, so the update has to come
 * between painting and checking. Each document is declared ahead of the layers given a pointer to
 * its core, and so is destroyed after them.
 */
#include "dizov/model/layer.h"

#include <gtest/gtest.h>

#include <random>

#include "kelm/base/sys.h"
#include "layer_test_util.h"

namespace kelm {
namespace {

using namespace layer_test;

// Stands in for the clock so that edit times are exact numbers. The tick source is shared by the
// whole process, so a test that installs FakeTick has to put the former source back.
uint64_t gTick = 0;
uint64_t FakeTick() { return gTick; }

TEST(Layer, NewLayerAndEditMarks) {
  CDizovLayer layer;
  EXPECT_FALSE(layer.HasMask());
  EXPECT_TRUE(layer.IsNew());
  EXPECT_FALSE(layer.IsEdited());
  EXPECT_EQ(layer.EditID(), 0u);
  EXPECT_EQ(layer.BucketRefID(), -1);
  EXPECT_EQ(layer.WandRefID(), -1);
  EXPECT_EQ(layer.Type(), LAYER_32BPP);
  // SetType alone sizes nothing: these kinds report 1 x 1 here because the layer was not
  // initialized with a document.
  for (TLayerType k : {LAYER_FOLDER, LAYER_VECTOR, LAYER_PEN, LAYER_ADJUST}) {
    layer.SetType(k);
    EXPECT_EQ(layer.Width(), 1) << k;
    EXPECT_EQ(layer.Height(), 1) << k;
  }
  EXPECT_FALSE(layer.NeedLayerViewUpdate());

  const TTickSource old = SetTickSource(&FakeTick);
  gTick = 1234;
  layer.Edit();
  gTick = 5678;
  layer.Edit();
  // Restored before the checks, so a failing expectation cannot leave the fake clock installed for
  // later tests.
  SetTickSource(old);
  EXPECT_EQ(layer.EditID(), 2u);
  EXPECT_EQ(layer.EditTime(), 5678u);
  EXPECT_FALSE(layer.IsNew());
  EXPECT_TRUE(layer.IsEdited());
  EXPECT_TRUE(layer.NeedHistUpdate());
  // Reading this flag also resets it: the first call after an edit gives true and the second
  // false. A caller that asks twice for one refresh would miss it the second time.
  EXPECT_TRUE(layer.NeedLayerViewUpdate());
  EXPECT_FALSE(layer.NeedLayerViewUpdate());
  layer.SetNew(true);
  // SetEdited(false) ends the new state as well, even right after SetNew(true), which leaves the
  // layer neither new nor edited.
  layer.SetEdited(false);
  EXPECT_FALSE(layer.IsNew());
  EXPECT_FALSE(layer.IsEditedOrNew());
}

TEST(Layer, InitializeSizesEveryDepthAndLevel) {
  Doc doc(1000, 600);
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 1000, 600, &doc.core);
  EXPECT_EQ(layer.Type(), LAYER_8BPP);
  // The sizes fit base / 2^k taken to the nearest even number, ties upward, and at least 1. Width
  // 1000 at level 3 is 125, a tie that gives 126; level 4 is 62.5 and gives 62. Halving the level
  // above instead would give 126 / 2 = 63 and then 64, so each level comes from the base. Height
  // 600 at level 10 is about 0.59, nearest to 0, and is raised to 1.
  const int w[] = {500, 250, 126, 62, 32, 16, 8, 4, 2, 1};
  const int h[] = {300, 150, 76, 38, 18, 10, 4, 2, 2, 1};
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layer.mip1.levels[k]->Width(), w[k - 1]);
    EXPECT_EQ(layer.mip8.levels[k]->Width(), w[k - 1]);
    EXPECT_EQ(layer.mip16.levels[k]->Width(), w[k - 1]);
    EXPECT_EQ(layer.mip32.levels[k]->Width(), w[k - 1]);
    EXPECT_EQ(layer.mip64.levels[k]->Width(), w[k - 1]);
    EXPECT_EQ(layer.mip1.levels[k]->Height(), h[k - 1]);
    EXPECT_EQ(layer.mip64.levels[k]->Height(), h[k - 1]);
  }
  EXPECT_EQ(layer.img1.Width(), 1000);
  EXPECT_EQ(layer.img64.Height(), 600);
  EXPECT_EQ(layer.copy16.Width(), 1000);
  EXPECT_EQ(layer.copyDirty.Width(), 1000);
  EXPECT_EQ(layer.copyDirty.Unit(), 128);
  // ResizeImgMipmap empties every depth, also those the kind does not use.
  layer.img32.TileAlloc(0, 0)->Fill(TBpp32{1, 2, 3, 4});
  // A tile can hold pixels or just one flat colour. One of each is set up, so the resize has to
  // drop both forms even though the size stays the same.
  layer.img8.SetTileColor(1, 1, TBpp8{9});
  layer.ResizeImgMipmap(1000, 600);
  EXPECT_FALSE(layer.img32.IsTileColored(NRECT(0, 0, 1000, 600)));
  EXPECT_FALSE(layer.img8.IsTileColored(NRECT(0, 0, 1000, 600)));
  // A 0 x 0 base has 1 x 1 levels.
  layer.ResizeImgMipmap(0, 0);
  EXPECT_EQ(layer.mip32.levels[1]->Width(), 1);
  EXPECT_EQ(layer.mip32.levels[10]->Height(), 1);
}

TEST(Layer, CopyBufferFollowsTheKindsSize) {
  Doc doc(300, 200);
  CDizovLayer text, vector;
  text.Initialize(LAYER_TEXT, 300, 200, &doc.core);
  // Resizes the image behind the layer's back, leaving the copy buffers at their former size until
  // Resize or ResizeCopy runs.
  text.img32.Resize(40, 30);
  text.Resize(120, 80);
  EXPECT_EQ(text.copy32.Width(), 120);  // the 32-bit image's new size
  text.img32.Resize(40, 30);
  text.ResizeCopy();
  EXPECT_EQ(text.copy32.Width(), 40);
  EXPECT_EQ(text.copy1.Height(), 30);
  vector.Initialize(LAYER_VECTOR, 300, 200, &doc.core);
  vector.img32.Resize(40, 30);
  // The same 40 x 30 image as in the text layer, but a vector layer ignores it and sizes its copy
  // buffers from the document.
  vector.ResizeCopy();
  EXPECT_EQ(vector.copy32.Width(), 300);  // the canvas
  EXPECT_EQ(vector.copy64.Height(), 200);
}

TEST(Layer, RemoveMask) {
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 64, 64, nullptr);
  layer.garbageStreamIds = {1, 2};
  // Without a mask the call reports false and must leave the ids collected earlier as they are.
  EXPECT_FALSE(layer.RemoveMask());
  EXPECT_EQ(layer.garbageStreamIds.size(), 2u);
  // A mask without stream ids leaves the garbage ids alone.
  layer.CreateMask(64, 64, CDizovLayerProp::OP_MASK);
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_MASK);
  EXPECT_TRUE(layer.RemoveMask());
  EXPECT_EQ(layer.garbageStreamIds, (std::vector<int64_t>{1, 2}));
  // Creating the mask made it the edit target; removing it has to hand the target back, or later
  // operations would address a mask that is gone.
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
  // One with ids replaces them.
  layer.CreateMask(64, 64, CDizovLayerProp::OP_MASK);
  layer.Mask()->streamIds = {7, 8, 9};
  EXPECT_TRUE(layer.RemoveMask());
  EXPECT_EQ(layer.garbageStreamIds, (std::vector<int64_t>{7, 8, 9}));
  EXPECT_FALSE(layer.HasMask());
}

// Tile by tile and level by level.
template <class Tiled>
void ExpectSameTiles(const Tiled& a, const Tiled& b) {
  // The sizes come first because the loop below uses one tile index for both images, which is
  // valid only when their grids match.
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int i = 0; i < a.Count(); ++i) {
    // Compares how tiles are stored, not just what they show: a flat-colour tile and an allocated
    // tile full of that same colour count as different.
    ASSERT_EQ(a.TileAt(i) == nullptr, b.TileAt(i) == nullptr) << i;
    if (a.TileAt(i) == nullptr) {
      ASSERT_TRUE(a.ColorAt(i) == b.ColorAt(i)) << i;
    } else {
      ExpectSamePlain(*a.TileAt(i), *b.TileAt(i), "tile");
    }
  }
}

// Sets up a source with pixels, mask, offsets, levels and thumbnails, copies it over a target of
// another kind and size, and checks that nothing of the target's former state shows through.
TEST(Layer, CopyIsIdenticalTileByTileAndLevelByLevel) {
  Doc doc(300, 260);
  for (TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP, LAYER_PEN,
                          LAYER_TEXT}) {
    SCOPED_TRACE(kind);
    CDizovLayer src, dst;
    src.Initialize(kind, 300, 260, &doc.core);
    src.SetName(L"source");
    src.Prop().ofsx = -128;
    // Gives the 8-bit layer a screen, so that its 1-bit image has content to compare as well.
    if (kind == LAYER_8BPP) src.SetHalftone(HALFTONE_XLINE, 60, true);
    std::mt19937 rng{static_cast<unsigned>(kind)};
    PaintLayer(src, NRECT(5, 7, 200, 150), rng, false);
    // The two rectangles overlap and both end above y = 256. The third tile row, 4 pixels high in
    // an image of 260, thus gets no paint, and the comparison meets unpainted tiles too.
    PaintLayer(src, NRECT(140, 140, 150, 110), rng, true);
    src.CreateMask(300, 260, CDizovLayerProp::OP_MASK);
    PaintRect(src.Mask()->image, NRECT(20, 30, 90, 200), rng, false);
    src.Mask()->SetEnabled(false);
    // Differs from the layer's own offset of -128, so a copy that gave the mask the layer's offset
    // would be noticed.
    src.Mask()->SetOffset(-256, 128);
    src.Mask()->OnUpdate();
    // Builds the levels, thumbnails and bounds from the painted pixels; without this the later
    // comparisons would have little to tell apart.
    src.OnUpdate(true);
    // Moves the edit id away from 0, the value a freshly initialized target has, so the id check
    // below proves that it was copied.
    src.Edit();
    // The target starts as another kind, without a mask.
    dst.Initialize(LAYER_64BPP, 50, 50, &doc.core);
    dst.Copy(src, &doc.core);
    EXPECT_EQ(dst.Type(), kind);
    EXPECT_EQ(dst.Name(), L"source");
    EXPECT_EQ(dst.EditID(), src.EditID());
    ExpectSameTiles(dst.img32, src.img32);
    for (int k = 1; k <= 10; ++k) ExpectSameTiles(*dst.mip32.levels[k], *src.mip32.levels[k]);
    // A text layer copies only its 32-bit image; the other kinds size every depth alike.
    if (kind != LAYER_TEXT) {
      ExpectSameTiles(dst.img1, src.img1);
      ExpectSameTiles(dst.img8, src.img8);
      ExpectSameTiles(dst.img16, src.img16);
      ExpectSameTiles(dst.img64, src.img64);
      for (int k = 1; k <= 10; ++k) {
        ExpectSameTiles(*dst.mip1.levels[k], *src.mip1.levels[k]);
        ExpectSameTiles(*dst.mip8.levels[k], *src.mip8.levels[k]);
        ExpectSameTiles(*dst.mip16.levels[k], *src.mip16.levels[k]);
        ExpectSameTiles(*dst.mip64.levels[k], *src.mip64.levels[k]);
      }
    }
    ASSERT_TRUE(dst.HasMask());
    ExpectSameTiles(dst.Mask()->image, src.Mask()->image);
    for (int k = 1; k <= 10; ++k) ExpectSamePixels(*dst.Mask()->mip.levels[k], *src.Mask()->mip.levels[k], "mask level");
    ExpectSamePlain(dst.Mask()->thumb, src.Mask()->thumb, "mask thumb");
    EXPECT_FALSE(dst.Mask()->Enabled());
    EXPECT_EQ(dst.Mask()->OfsX(), -256);
    EXPECT_EQ(dst.Mask()->OfsY(), 128);
    ExpectSamePlain(dst.thumb32, src.thumb32, "thumb32");
    ExpectSamePlain(dst.thumb8, src.thumb8, "thumb8");
    // The copied bounds are held against a rectangle worked out afresh from the source's tiles,
    // not against the source's stored value.
    EXPECT_EQ(dst.BoundRect(), src.ColoredRectLayer());
    // A failed ASSERT inside a helper leaves only that helper, so the loop has to stop itself
    // before the next kind adds more failures.
    if (HasFailure()) return;
  }
}

TEST(Layer, CopyWithoutMaskAndCopyProp) {
  Doc doc;
  CDizovLayer src, dst;
  src.Initialize(LAYER_32BPP, 100, 100, &doc.core);
  dst.Initialize(LAYER_32BPP, 100, 100, &doc.core);
  dst.CreateMask(100, 100, CDizovLayerProp::OP_MASK);
  // Copying from a layer without a mask removes the target's mask and returns the edit target to
  // the layer.
  dst.Copy(src, &doc.core);
  EXPECT_FALSE(dst.HasMask());
  EXPECT_EQ(dst.Op(), CDizovLayerProp::OP_LAYER);

  // copyEdit false keeps the target's edit marks but still takes isNew and the reference ids.
  dst.Edit();
  dst.Edit();
  const auto id = dst.EditID(), time = dst.EditTime();
  src.SetNew(true);
  src.SetBucketRefID(4);
  src.SetAlpha(17);
  dst.CopyProp(src, &doc.core, false);
  EXPECT_EQ(dst.EditID(), id);
  EXPECT_EQ(dst.EditTime(), time);
  EXPECT_TRUE(dst.IsEdited());
  EXPECT_TRUE(dst.IsNew());
  EXPECT_EQ(dst.BucketRefID(), 4);
  EXPECT_EQ(dst.Alpha(), 17);
  // By default the edit marks are copied too, so the two edits made on the target are replaced by
  // the source's id of 0.
  dst.CopyProp(src, &doc.core);
  EXPECT_EQ(dst.EditID(), 0u);
  EXPECT_FALSE(dst.IsEdited());
}

TEST(Layer, TileEditCounters) {
  CDizovLayer layer;
  layer.Initialize(LAYER_16BPP, 300, 140, nullptr);
  layer.img16.TileAlloc(1, 0);
  // Allocating a tile already counts as an edit, hence a start above 0.
  const auto start = layer.MaxTileEditCount();
  EXPECT_GT(start, 0u);
  layer.SetTileEditCount(50);
  EXPECT_EQ(layer.MaxTileEditCount(), 50u);
  layer.AddTileEditCount(5);
  EXPECT_EQ(layer.MaxTileEditCount(), 55u);
  // Locked: neither setting, adding nor writing changes a counter; the twins still count.
  layer.LockTileEditCount();
  layer.SetTileEditCount(7);
  layer.AddTileEditCount(7);
  layer.img16.PixelSet(3, 3, TBpp16{99});
  layer.mip16.Optimize(0, 0, 300, 140);
  EXPECT_EQ(layer.MaxTileEditCount(), 55u);
  EXPECT_TRUE(layer.img16.NoCount());
  EXPECT_FALSE(layer.copy16.NoCount());
  layer.UnlockTileEditCount();
  layer.img16.PixelSet(3, 3, TBpp16{98});
  // The write raises tile (0, 0) from 55 to 56. That tile had no pixels when 50 was set and 5
  // added, so both calls reach the counters of unallocated tiles too.
  EXPECT_EQ(layer.MaxTileEditCount(), 56u);
  // Kinds without a counted image.
  layer.SetType(LAYER_VECTOR);
  // The 16-bit counters still exist, but the answer follows the current kind, and a vector layer
  // has none to report.
  EXPECT_EQ(layer.MaxTileEditCount(), 0u);
  // Pen layers count their 32-bit image.
  layer.SetType(LAYER_PEN);
  layer.img32.TileAlloc(0, 0);
  layer.img32.TileAlloc(0, 0);
  EXPECT_EQ(layer.MaxTileEditCount(), layer.img32.Counter(0).count);
  EXPECT_GT(layer.MaxTileEditCount(), 0u);
}

TEST(Layer, ExpandGrowsTheKindsImageAndTwin) {
  Doc doc(256, 128);
  // 16-bit layers grow like the others.
  for (TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP}) {
    SCOPED_TRACE(kind);
    CDizovLayer layer;
    layer.Initialize(kind, 256, 128, &doc.core);
    if (kind == LAYER_8BPP) layer.SetHalftone(HALFTONE_CIRCLE, 60, true);
    std::mt19937 rng(1);
    PaintLayer(layer, NRECT(0, 0, 10, 10), rng, true);
    // Growing by nothing returns without an update: the bounds stay empty although pixels were
    // painted.
    layer.Expand(0, 0, 0, 0);
    EXPECT_EQ(layer.boundRect, NRECT());  // no update ran
    // The first argument adds rows at the top and the third adds columns at the left. An image of
    // 256 x 128 becomes 512 x 256, and the painted tile moves from (0, 0) to (256, 128).
    layer.Expand(128, 0, 256, 0);
    EXPECT_EQ(layer.Width(), 512);
    EXPECT_EQ(layer.Height(), 256);
    // Only the image of the layer's own kind grows: level 1 of the 32-bit image becomes 512 / 2 =
    // 256 for a 32-bit layer and stays 256 / 2 = 128 for the others.
    EXPECT_EQ(layer.mip32.levels[1]->Width(), kind == LAYER_32BPP ? 256 : 128);
    EXPECT_EQ(layer.BoundRect(), NRECT(256, 128, 128, 128));
    const NRECT twin = kind == LAYER_1BPP    ? NRECT(layer.copy1.Width(), layer.copy1.Height())
                       : kind == LAYER_8BPP  ? NRECT(layer.copy8.Width(), layer.copy8.Height())
                       : kind == LAYER_16BPP ? NRECT(layer.copy16.Width(), layer.copy16.Height())
                       : kind == LAYER_32BPP ? NRECT(layer.copy32.Width(), layer.copy32.Height())
                                             : NRECT(layer.copy64.Width(), layer.copy64.Height());
    EXPECT_EQ(twin, NRECT(512, 256));
    if (kind == LAYER_8BPP) {
      // The screen follows the densities.
      EXPECT_EQ(layer.img1.Width(), 512);
      // Column 256 / 128 = 2 and row 128 / 128 = 1 are where the painted tile now lies.
      EXPECT_NE(layer.img1.Tile(2, 1), nullptr);
    }
  }
}

TEST(Layer, ThumbnailSizes) {
  Doc doc(1000, 500);
  // The longer side of a thumbnail becomes 36 and the other follows the aspect: 1000 x 500 gives
  // 36 x 18. With layerThumbMin on, the box of coloured tiles is fitted instead of the whole
  // layer.
  doc.system.layerThumbSize = 36;
  doc.system.layerThumbMin = true;
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 1000, 500, &doc.core);
  // Empty: the whole layer's aspect, filled with 0.
  layer.OnUpdate(true);
  EXPECT_EQ(layer.thumb32.Width(), 36);
  EXPECT_EQ(layer.thumb32.Height(), 18);
  EXPECT_TRUE(layer.thumb32.IsFlat(TBpp32{}));
  // Coloured tiles spanning 384 x 128: the cropped box is 36 x 12, showing those tiles.
  const TBpp32 red{0, 0, 255, 255};
  for (int c = 1; c <= 3; ++c) layer.img32.SetTileColor(c, 2, red);
  layer.OnUpdate(true);
  EXPECT_EQ(layer.thumb32.Width(), 36);
  EXPECT_EQ(layer.thumb32.Height(), 12);
  EXPECT_TRUE(layer.thumb32.IsFlat(red));
  // The whole-layer flag gives the whole image's aspect.
  CImage64 t64;
  CImage32 own(50, 50);
  // layerThumbMin is still on, and a cropped drawing would be red everywhere. The empty pixel at
  // (0, 0) shows that the last argument overrides the crop.
  layer.UpdateThumb(&t64, &own, nullptr, nullptr, true);
  EXPECT_EQ(own.Width(), 50);  // a caller's image keeps its size
  EXPECT_TRUE(own.PixelGet(0, 0) == TBpp32{});
  EXPECT_TRUE(own.PixelGet(15, 30) == red);
  // Levels are expected current: a stale, empty level gives an empty thumbnail even though the
  // image holds pixels.
  layer.mip32.Clear();
  layer.UpdateThumb();
  EXPECT_TRUE(layer.thumb32.IsFlat(TBpp32{}));

  // A 1-bit layer draws into the 8-bit thumbnail.
  CDizovLayer bits;
  doc.system.layerThumbMin = false;
  bits.Initialize(LAYER_1BPP, 1000, 500, &doc.core);
  // One tile of 128 pixels out of 1000 covers about 4.6 of the 36 thumbnail columns, so (0, 0) is
  // set and (30, 15) is not. A set bit is drawn as 255.
  bits.img1.SetTileColor(0, 0, TBpp1{1});
  bits.OnUpdate(true);
  EXPECT_EQ(bits.thumb8.Width(), 36);
  EXPECT_EQ(bits.thumb8.PixelGet(0, 0).v, 255);
  EXPECT_EQ(bits.thumb8.PixelGet(30, 15).v, 0);
  // A small 1-bit layer cropped to its drawn area is drawn from the bits themselves.
  doc.system.layerThumbMin = true;
  CDizovLayer small;
  small.Initialize(LAYER_1BPP, 60, 40, &doc.core);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 30; ++x) small.img1.PixelSet(x, y, TBpp1{1});
  // The crop goes by tiles, not pixels. All 30 drawn columns lie in the single tile, so the box is
  // the full 60 x 40 and gives 36 x 24; a crop to the pixels would be 30 x 40 and give 27 x 36.
  // Thumbnail column 30 shows image column 50, which is blank.
  small.OnUpdate(true);
  ASSERT_EQ(small.thumb8.Width(), 36);
  ASSERT_EQ(small.thumb8.Height(), 24);
  EXPECT_EQ(small.thumb8.PixelGet(5, 12).v, 255);
  EXPECT_EQ(small.thumb8.PixelGet(30, 12).v, 0);
  doc.system.layerThumbMin = false;
  // Text: its image's box; vector and pen: the document's; adjustment: 1 x 1.
  CDizovLayer text, pen, adjust, folder;
  text.Initialize(LAYER_TEXT, 1000, 500, &doc.core);
  text.img32.Resize(100, 300);
  text.UpdateThumb();
  EXPECT_EQ(text.thumb32.Width(), 12);
  EXPECT_EQ(text.thumb32.Height(), 36);
  pen.Initialize(LAYER_PEN, 100, 100, &doc.core);
  pen.UpdateThumb();
  EXPECT_EQ(pen.thumb32.Width(), 36);
  EXPECT_EQ(pen.thumb32.Height(), 18);
  adjust.Initialize(LAYER_ADJUST, 100, 100, &doc.core);
  EXPECT_EQ(adjust.thumb32.Width(), 1);
  // A folder's thumbnails are sized but not drawn; its bounds are the canvas.
  folder.Initialize(LAYER_FOLDER, 1000, 500, &doc.core);
  folder.OnUpdate(true);
  EXPECT_EQ(folder.thumb32.Width(), 36);
  EXPECT_TRUE(folder.thumb32.IsFlat(TBpp32{}));
  EXPECT_EQ(folder.BoundRect(), NRECT(0, 0, 1000, 500));
}

TEST(Layer, HalftoneSetUp) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  layer.SetHalftone(HALFTONE_CIRCLE, 3, true);
  // A line count of 3 is raised to 5, and the cell width of about 84.85 is rounded to 85.
  EXPECT_EQ(layer.HalftoneLine(), 5);
  EXPECT_EQ(layer.halftoneData.CellW(), 85);  // 600 / 5 / sqrt 2
  EXPECT_EQ(layer.img1.Width(), 300);
  std::mt19937 rng(2);
  PaintLayer(layer, NRECT(0, 0, 40, 40), rng, true);
  layer.OnUpdate(true);
  ASSERT_NE(layer.img1.Tile(0, 0), nullptr);
  // Type 0 clears the screen data but keeps the 1-bit image; the next refresh empties it.
  layer.SetHalftone(HALFTONE_NONE, 60, true);
  EXPECT_FALSE(layer.halftoneData.HasCells());
  EXPECT_NE(layer.img1.Tile(0, 0), nullptr);
  // A rectangle refresh without a screen leaves img1 alone; the whole refresh clears it.
  layer.OnUpdate(0, 0, 10, 10, false);
  EXPECT_NE(layer.img1.Tile(0, 0), nullptr);
  layer.OnUpdate(false);
  EXPECT_EQ(layer.img1.Tile(0, 0), nullptr);
  // Other kinds change nothing.
  CDizovLayer colour;
  colour.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  colour.SetHalftone(HALFTONE_CIRCLE, 3, true);
  EXPECT_EQ(colour.HalftoneType(), HALFTONE_NONE);
  EXPECT_EQ(colour.HalftoneLine(), 60);
  EXPECT_FALSE(colour.halftoneData.HasCells());
}

TEST(Layer, Histograms) {
  Doc doc(2000, 1000);
  CDizovLayer colour, density, big;
  colour.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  // Empty colour pixels are left out of the counts, whereas the empty 8-bit layer below counts all
  // its 60000 pixels as value 0.
  colour.UpdateHistogram();
  for (const auto* h : {&colour.histValue, &colour.histR, &colour.histG, &colour.histB})
    for (auto v : *h) ASSERT_EQ(v, 0u);
  density.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  density.SetNeedHistUpdate(true);
  density.UpdateHistogram();
  EXPECT_FALSE(density.NeedHistUpdate());
  EXPECT_EQ(density.histValue[0], 300u * 200u);
  // A layer larger than 768 x 768 counts the level that fits: 1000 x 500 pixels of level 1.
  big.Initialize(LAYER_32BPP, 2000, 1000, &doc.core);
  for (int r = 0; r < big.img32.Rows(); ++r)
    for (int c = 0; c < big.img32.Columns(); ++c) big.img32.SetTileColor(c, r, TBpp32{30, 20, 10, 255});
  // Has to run before the histogram, which reads level 1 here. The limit is one of pixel count,
  // not side length: 1000 x 500 is 500000 pixels, below 768 x 768 = 589824, though 1000 exceeds
  // 768.
  big.OnUpdate(true);
  big.UpdateHistogram();
  // The components are stored blue first, so the third value, 10, is red.
  EXPECT_EQ(big.histR[10], 1000u * 500u);
  EXPECT_EQ(big.histValue[20], 1000u * 500u);
}

TEST(Layer, ClearAndColouredQueries) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  std::mt19937 rng(4);
  PaintLayer(layer, NRECT(130, 10, 20, 20), rng, true);
  layer.OnUpdate(true);
  // Bounds go by whole tiles: paint at x = 130 to 149 marks the tile from 128 to 255. The detail
  // variants below give the exact pixels, and the canvas variants add the offset, 130 - 128 = 2.
  EXPECT_EQ(layer.ColoredRectLayer(), NRECT(128, 0, 128, 128));
  layer.Prop().ofsx = -128;
  EXPECT_EQ(layer.ColoredRectCanvas(), NRECT(0, 0, 128, 128));
  EXPECT_EQ(layer.ColoredRectDetail(), NRECT(130, 10, 20, 20));
  EXPECT_EQ(layer.ColoredRectCanvasDetail(), NRECT(2, 10, 20, 20));
  EXPECT_TRUE(layer.SomeTileColored());
  // No pixel is painted here, but the rectangle touches the coloured tile. The rectangle is in
  // layer coordinates, so the offset of -128 plays no part.
  EXPECT_TRUE(layer.IsTileColored(NRECT(200, 50, 5, 5)));
  EXPECT_FALSE(layer.IsTileColored(NRECT(0, 0, 100, 100)));
  // A pen layer answers from its 32-bit image.
  layer.SetType(LAYER_PEN);
  EXPECT_TRUE(layer.SomeTileColored());
  EXPECT_TRUE(layer.IsTileColored(NRECT(200, 50, 5, 5)));
  EXPECT_EQ(layer.ColoredRectCanvas(), NRECT(128, 0, 128, 128));  // pens are not moved
  layer.SetType(LAYER_32BPP);

  // Clearing while the mask is the target touches only the mask's levels and thumbnail.
  layer.CreateMask(300, 200, CDizovLayerProp::OP_MASK);
  layer.Mask()->image.SetTileColor(0, 0, TBpp16{500});
  layer.Mask()->OnUpdate();
  // Makes sure there is something to clear; otherwise the flat thumbnail expected below would
  // prove nothing.
  ASSERT_FALSE(layer.Mask()->thumb.IsFlat(TBpp16{}));
  layer.OnUpdateClear();
  EXPECT_TRUE(layer.Mask()->thumb.IsFlat(TBpp16{}));
  EXPECT_TRUE(layer.mip32.levels[1]->IsTileColored(NRECT(0, 0, 150, 100)));
  EXPECT_FALSE(layer.Mask()->mip.levels[1]->IsTileColored(NRECT(0, 0, 150, 100)));
  layer.SetOp(CDizovLayerProp::OP_LAYER);
  layer.OnUpdateClear();
  EXPECT_FALSE(layer.mip32.levels[1]->IsTileColored(NRECT(0, 0, 150, 100)));
  EXPECT_TRUE(layer.thumb32.IsFlat(TBpp32{}));
  // Text and vector layers clear their levels too.
  for (TLayerType k : {LAYER_TEXT, LAYER_VECTOR}) {
    CDizovLayer other;
    other.Initialize(k, 300, 200, &doc.core);
    other.mip32.levels[2]->SetTileColor(0, 0, TBpp32{1, 1, 1, 1});
    other.OnUpdateClear();
    EXPECT_FALSE(other.mip32.levels[2]->IsTileColored(NRECT(0, 0, 75, 50))) << k;
  }
}

TEST(Layer, BrushRefreshAndPreview) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  layer.OnUpdate(true);
  std::mt19937 rng(6);
  PaintLayer(layer, NRECT(10, 10, 30, 30), rng, true);
  // The brush-time refresh updates the levels only: no bounds, no thumbnails.
  layer.OnUpdateBrush(10, 10, 30, 30);
  EXPECT_TRUE(layer.mip32.levels[1]->IsTileColored(NRECT(5, 5, 15, 15)));
  EXPECT_EQ(layer.BoundRect(), NRECT());
  EXPECT_TRUE(layer.thumb32.IsFlat(TBpp32{}));
  // Ends the stroke by drawing the thumbnails that OnUpdateBrush left out.
  layer.OnUpdateBrushClose();
  EXPECT_FALSE(layer.thumb32.IsFlat(TBpp32{}));
  // A preview builds the levels from a scratch image and rebinds the layer's own.
  CImageTile<CImage32, 128> scratch;
  scratch.Resize(300, 200);
  scratch.SetTileColor(2, 1, TBpp32{9, 9, 9, 255});
  layer.OnUpdate(&scratch);
  // The scratch image is a local of the caller, so a source still pointing at it would dangle once
  // it is gone.
  EXPECT_EQ(layer.mip32.source, &layer.img32);
  EXPECT_TRUE(layer.mip32.levels[1]->IsTileColored(NRECT(130, 70, 4, 4)));
  // The stroke painted earlier covered this spot of level 1. The preview replaces the levels
  // instead of merging into them, so they no longer match the layer's own image until the next
  // update.
  EXPECT_TRUE(layer.mip32.levels[1]->PixelGet(10, 10) == TBpp32{});
}

TEST(Layer, CreateMaskKeepsAMaskOfTheSameSize) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  CDizovLayerMask* m = layer.CreateMask();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Width(), 300);
  EXPECT_EQ(m->Height(), 200);
  EXPECT_TRUE(m->Enabled());
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_MASK);
  EXPECT_EQ(m->mip.levels[1]->Width(), 150);
  m->image.SetTileColor(0, 0, TBpp16{700});
  m->SetOffset(128, 0);
  // The same size keeps pixels and offsets; a disabled mask leaves the target at the layer.
  m->SetEnabled(false);
  EXPECT_EQ(layer.CreateMask(300, 200, CDizovLayerProp::OP_MASK), m);
  EXPECT_EQ(m->image.Color(0, 0).v, 700);
  EXPECT_EQ(m->OfsX(), 128);
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
  // Another size empties it.
  m->SetEnabled(true);
  // The mask object is reused and resized, not replaced, so the pointer m stays valid after this
  // call.
  layer.CreateMask(100, 100);
  EXPECT_EQ(m->Width(), 100);
  EXPECT_EQ(m->image.Color(0, 0).v, 0);
  EXPECT_EQ(m->mip.levels[2]->Width(), 26);
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_MASK);
}

TEST(Layer, TextLayerRendersItsBalloon) {
  Doc doc(300, 200, 72);
  CDizovLayer layer;
  layer.Initialize(LAYER_TEXT, 300, 200, &doc.core);
  layer.Text().SetOffset(40, -20);
  // An empty balloon draws a transparent block three pixels high.
  layer.UpdateText();
  EXPECT_EQ(layer.img32.Height(), 3);
  EXPECT_EQ(layer.Height(), 3);
  EXPECT_EQ(layer.mip32.levels[1]->Height(), 2);
  // A text layer's bounds already include its offset, unlike those of the raster layers above, so
  // ColoredRectCanvas must not add it a second time.
  EXPECT_EQ(layer.BoundRect(), NRECT(40, -20, layer.img32.Width(), 3));
  EXPECT_EQ(layer.ColoredRectCanvas(), layer.BoundRect());
  // Rendering the text counts as an edit and ends the new state.
  EXPECT_TRUE(layer.IsEdited());
  EXPECT_FALSE(layer.IsNew());
}

TEST(LayerMask, SizingCopyAndThumbnail) {
  Doc doc(300, 200);
  CDizovLayerMask mask;
  mask.core = &doc.core;
  mask.Resize(1000, 600);
  EXPECT_EQ(mask.mip.levels[3]->Width(), 126);
  EXPECT_EQ(mask.mip.levels[3]->Height(), 76);
  // Never painted: an all-zero thumbnail of the fitted size.
  mask.OnUpdate();
  EXPECT_EQ(mask.thumb.Width(), 36);
  // Thumbnail sides are truncated: 600 x 36 / 1000 = 21.6 gives 21, while the levels round to even
  // numbers.
  EXPECT_EQ(mask.thumb.Height(), 21);
  EXPECT_TRUE(mask.thumb.IsFlat(TBpp16{}));
  // Expand by nothing touches nothing.
  mask.thumb.Fill(TBpp16{5});
  mask.Expand(0, 0, 0, 0);
  EXPECT_TRUE(mask.thumb.IsFlat(TBpp16{5}));
  mask.image.SetTileColor(0, 0, TBpp16{65535});
  // The 128 new columns go in on the left, so the coloured tile now starts at x = 128: column 130
  // holds its value and column 5 is new and empty. The value 5 filled in above vanishes because a
  // real expansion redraws the thumbnail.
  mask.Expand(0, 0, 128, 0);
  EXPECT_EQ(mask.Width(), 1128);
  EXPECT_EQ(mask.image.PixelGet(130, 5).v, 65535);
  EXPECT_EQ(mask.image.PixelGet(5, 5).v, 0);
  EXPECT_FALSE(mask.thumb.IsFlat(TBpp16{5}));
  // Copy: pixels, levels and thumbnail, then the flag and offsets.
  mask.SetEnabled(false);
  mask.SetOffset(-256, 128);
  CDizovLayerMask copy;
  copy.core = &doc.core;
  copy.Copy(mask);
  EXPECT_EQ(copy.Width(), 1128);
  EXPECT_FALSE(copy.Enabled());
  // Aligned means that both offsets are multiples of 128, negative ones included; -256 and 128
  // qualify and -1 does not.
  EXPECT_TRUE(copy.OfsAligned());
  EXPECT_FALSE(copy.OfsOrigin());
  ExpectSamePlain(copy.thumb, mask.thumb, "thumb");
  ExpectSamePixels(*copy.mip.levels[2], *mask.mip.levels[2], "level 2");
  copy.SetOffset(-1, 0);
  EXPECT_FALSE(copy.OfsAligned());
  copy.Clear();
  EXPECT_FALSE(copy.image.IsTileColored(NRECT(0, 0, 1128, 600)));
  EXPECT_FALSE(copy.mip.levels[1]->IsTileColored(NRECT(0, 0, 564, 300)));
}

}  // namespace
}  // namespace kelm
