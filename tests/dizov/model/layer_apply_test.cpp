/*
 * Checks how a layer burns its mask or a selection into its pixels, and how it turns into an image
 * for a multi brush. The tests write single pixels through SetCoverage, run the operation and read
 * the result with Coverage, so one table can serve all pixel depths. Layer, mask and selection
 * have their own origins, and many pixel positions are chosen so that an ignored offset would
 * show. Other checks cover what must stay unchanged when an operation refuses or has nothing to
 * do: pixels, caches, edit target and target image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "layer_test_util.h"

namespace kelm {
namespace {

using layer_test::Doc;

// The coverage of a layer pixel of the kinds that carry one: the bit, the density, the alpha.
uint32_t Coverage(const CDizovLayer& l, int x, int y) {
  switch (l.Type()) {
    case LAYER_1BPP: return l.img1.PixelGet(x, y).v;
    case LAYER_8BPP: return l.img8.PixelGet(x, y).v;
    case LAYER_16BPP: return l.img16.PixelGet(x, y).v;
    case LAYER_32BPP: return l.img32.PixelGet(x, y).a;
    case LAYER_64BPP: return l.img64.PixelGet(x, y).a;
    // Kinds without a pixel depth of their own, such as folders and vector layers, count as
    // uncovered.
    default: return 0;
  }
}

// The value is narrowed to the pixel's own width, so it must fit the depth. The 32 and 64 bit
// kinds also get a fixed colour other than 0, which lets a test see whether the colour was cleared
// along with the alpha.
void SetCoverage(CDizovLayer& l, int x, int y, uint32_t v) {
  switch (l.Type()) {
    case LAYER_1BPP: l.img1.PixelSet(x, y, TBpp1{uint8_t(v)}); break;
    case LAYER_8BPP: l.img8.PixelSet(x, y, TBpp8{uint8_t(v)}); break;
    case LAYER_16BPP: l.img16.PixelSet(x, y, TBpp16{uint16_t(v)}); break;
    case LAYER_32BPP: l.img32.PixelSet(x, y, TBpp32{10, 20, 30, uint8_t(v)}); break;
    case LAYER_64BPP: l.img64.PixelSet(x, y, TBpp64{1000, 2000, 3000, uint16_t(v)}); break;
    default: break;
  }
}

struct MaskCase {
  TLayerType kind;
  uint32_t before;
  uint16_t mask;
  uint32_t after;
};

TEST(LayerApply, ApplyMaskBurnsTheMaskIntoEveryDepth) {
  // Mask 0 keeps a pixel and 65535 clears it. In between, the expected alphas of the 32 and 64 bit
  // kinds are scaled: 255 * 32767 / 65535 gives 127. The 8 and 16 bit densities are reduced by
  // subtraction and stop at 0: mask 100 << 8 takes 100 from 200, mask 255 is below one 8-bit step
  // and takes nothing, and 50000 - 20000 leaves 30000. One bit survives up to 32767 and is cleared
  // from 32768.
  const MaskCase cases[] = {
      {LAYER_32BPP, 255, 0, 255},          {LAYER_32BPP, 255, 65535, 0},
      {LAYER_32BPP, 255, 32768, 127},      {LAYER_32BPP, 100, 32768, 50},
      {LAYER_64BPP, 65535, 32768, 32767},  {LAYER_64BPP, 65535, 65535, 0},
      {LAYER_64BPP, 40000, 0, 40000},      {LAYER_8BPP, 200, 100 << 8, 100},
      {LAYER_8BPP, 200, 65535, 0},         {LAYER_8BPP, 200, 255, 200},
      {LAYER_16BPP, 50000, 20000, 30000},  {LAYER_16BPP, 10, 65535, 0},
      {LAYER_16BPP, 50000, 0, 50000},      {LAYER_1BPP, 1, 32768, 0},
      {LAYER_1BPP, 1, 32767, 1},
  };
  for (const MaskCase& c : cases) {
    Doc doc(300, 200);
    CDizovLayer layer;
    layer.Initialize(c.kind, 300, 200, &doc.core);
    SetCoverage(layer, 140, 30, c.before);
    // This pixel has the same coordinates as the mask pixel set below. It would change if the mask
    // offset were ignored.
    SetCoverage(layer, 12, 30, c.before);
    CDizovLayerMask* m = layer.CreateMask();
    ASSERT_NE(m, nullptr);
    // Mask offset (128, 0) on a layer at the origin: mask pixel (12, 30) acts on (140, 30).
    m->SetOffset(128, 0);
    m->image.PixelSet(12, 30, TBpp16{c.mask});
    ASSERT_TRUE(layer.ApplyMask()) << c.kind;
    EXPECT_EQ(Coverage(layer, 140, 30), c.after) << c.kind << " " << c.before << " " << c.mask;
    EXPECT_EQ(Coverage(layer, 12, 30), c.before) << c.kind;
    // Once burned in, the mask is gone, as it would otherwise act a second time, and editing is
    // directed at the layer.
    EXPECT_FALSE(layer.HasMask());
    EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
  }
}

TEST(LayerApply, ApplyMaskFollowsBothOffsets) {
  Doc doc(400, 300);
  CDizovLayer layer;
  // The layer is 128 wider than the canvas and begins 128 to its left. A mask pixel is found as
  // layer x plus layer offset minus mask offset: 200 - 128 - 0 = 72.
  layer.Initialize(LAYER_8BPP, 528, 300, &doc.core);
  layer.prop.ofsx = -128;
  SetCoverage(layer, 200, 40, 255);
  CDizovLayerMask* m = layer.CreateMask();
  m->SetOffset(0, 0);
  // Canvas point (72, 40) is layer pixel (200, 40) and mask pixel (72, 40).
  m->image.PixelSet(72, 40, TBpp16{65535});
  ASSERT_TRUE(layer.ApplyMask());
  EXPECT_EQ(Coverage(layer, 200, 40), 0u);
}

TEST(LayerApply, ApplyMaskWithoutEffectOrWithoutMask) {
  Doc doc(300, 200);
  {
    // No mask: false, the edit target untouched.
    CDizovLayer layer;
    layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
    // A successful call ends with OP_LAYER, so starting from OP_MASK makes it visible that the
    // refused call left the target alone.
    layer.prop.op = CDizovLayerProp::OP_MASK;
    EXPECT_FALSE(layer.ApplyMask());
    EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_MASK);
  }
  {
    // A vector layer keeps its mask.
    CDizovLayer layer;
    layer.Initialize(LAYER_VECTOR, 300, 200, &doc.core);
    layer.CreateMask();
    EXPECT_FALSE(layer.ApplyMask());
    EXPECT_TRUE(layer.HasMask());
  }
  for (TLayerType kind : {LAYER_FOLDER, LAYER_PEN}) {
    // Kinds without a masked image lose the mask; its stream ids become garbage.
    CDizovLayer layer;
    layer.Initialize(kind, 300, 200, &doc.core);
    layer.img32.PixelSet(5, 5, TBpp32::FromValue(0xFF102030));
    CDizovLayerMask* m = layer.CreateMask();
    // A full mask value would clear this pixel if it were applied. The colour read back below
    // proves that the mask is dropped without touching the image.
    m->image.PixelSet(5, 5, TBpp16{65535});
    m->streamIds = {7, 9};
    // The ids of the dropped mask replace this list and are not appended to it: the 1 is gone
    // afterwards.
    layer.garbageStreamIds = {1};
    EXPECT_TRUE(layer.ApplyMask()) << kind;
    EXPECT_FALSE(layer.HasMask());
    EXPECT_EQ(layer.img32.PixelGet(5, 5).Value(), 0xFF102030u);
    EXPECT_EQ(layer.garbageStreamIds, (std::vector<int64_t>{7, 9}));
  }
  // Without stream ids the garbage list stays.
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  layer.CreateMask();
  // With no ids to hand over, the replacement must not happen, or the 3 would be lost to an empty
  // list.
  layer.garbageStreamIds = {3};
  EXPECT_TRUE(layer.ApplyMask());
  EXPECT_EQ(layer.garbageStreamIds, (std::vector<int64_t>{3}));
}

struct SelectCase {
  TLayerType kind;
  uint32_t before;
  uint8_t select;
  uint32_t after;
};

TEST(LayerApply, ApplySelectClearsOutsideTheSelection) {
  // Selection 255 keeps a pixel and 0 clears it. The expected 64 bit alpha fits 65535 * 201 / 256
  // = 51455, not the 51400 of a plain 200 / 255. Densities lose the unselected part: 200 - (255 -
  // 100) = 45 for 8 bits, and 50000 - 155 * 257 = 10165 for 16 bits, with 0 as the lower end. One
  // bit needs a selection of at least 128.
  const SelectCase cases[] = {
      {LAYER_32BPP, 255, 255, 255},      {LAYER_32BPP, 255, 0, 0},
      {LAYER_32BPP, 255, 200, 200},      {LAYER_64BPP, 65535, 200, 51455},
      {LAYER_64BPP, 65535, 0, 0},        {LAYER_64BPP, 65535, 255, 65535},
      {LAYER_8BPP, 200, 100, 45},        {LAYER_8BPP, 200, 255, 200},
      {LAYER_8BPP, 200, 0, 0},           {LAYER_16BPP, 50000, 100, 10165},
      {LAYER_16BPP, 50000, 255, 50000},  {LAYER_16BPP, 50000, 0, 0},
      {LAYER_1BPP, 1, 127, 0},           {LAYER_1BPP, 1, 128, 1},
  };
  for (const SelectCase& c : cases) {
    Doc doc(300, 200);
    CDizovLayer layer;
    // A layer reaching one cell left of the canvas: canvas x is layer x + 128.
    layer.Initialize(c.kind, 428, 200, &doc.core);
    layer.prop.ofsx = -128;
    SetCoverage(layer, 128 + 40, 50, c.before);
    // The neighbour is fully selected and must keep its value, so an error of a single pixel in
    // the offset would show.
    SetCoverage(layer, 128 + 41, 50, c.before);
    layer.OnUpdate();
    CDizovSelect sel;
    sel.Resize(300, 200);
    sel.mask.PixelSet(40, 50, TBpp8{c.select});
    sel.mask.PixelSet(41, 50, TBpp8{255});
    layer.ApplySelect(&sel.mask);
    EXPECT_EQ(Coverage(layer, 168, 50), c.after) << c.kind << " " << int(c.select);
    EXPECT_EQ(Coverage(layer, 169, 50), c.before) << c.kind;
    // Outside the selection the whole pixel becomes 0, colour included, not just its alpha.
    if (c.kind == LAYER_32BPP && c.select == 0) {
      EXPECT_EQ(layer.img32.PixelGet(168, 50).Value(), 0u);
    }
  }
}

TEST(LayerApply, ApplySelectRefreshesTheLayer) {
  Doc doc(256, 256);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 256, 256, &doc.core);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) layer.img32.PixelSet(x, y, TBpp32::FromValue(0xFF808080));
  // The pixels were written directly, so the smaller levels have to be rebuilt before they can be
  // compared. The check that follows makes sure the later 0 really comes from ApplySelect.
  layer.OnUpdate();
  ASSERT_EQ(layer.mip32.levels[1]->PixelGet(70, 10).a, 255);
  CDizovSelect sel;
  sel.Resize(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 128; ++x) sel.mask.PixelSet(x, y, TBpp8{255});
  layer.ApplySelect(&sel.mask);
  EXPECT_EQ(layer.img32.PixelGet(200, 10).a, 0);
  // Level 1 has half the size: its x 70 stands for layer x 140 and 141, outside the selected
  // 0..127, while x 10 stands for 20 and 21, inside it.
  EXPECT_EQ(layer.mip32.levels[1]->PixelGet(70, 10).a, 0);
  EXPECT_EQ(layer.mip32.levels[1]->PixelGet(10, 10).a, 255);
}

// Empty means that the selection is null or has no tile and only cells of 0. It then counts as "no
// selection" and the layer is left alone, although a selection value of 0 would otherwise clear
// the pixels.
TEST(LayerApply, EmptySelectionTouchesNothing) {
  Doc doc(300, 200);
  for (int variant = 0; variant < 3; ++variant) {
    CDizovLayer layer;
    layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
    layer.img32.PixelSet(10, 10, TBpp32::FromValue(0xFF000000));
    // Stale caches on purpose: an empty selection must not refresh them.
    layer.thumb32.Fill(TBpp32::FromValue(0x12345678));
    // The change count of the first tile shows whether it was written to, even if the pixel values
    // came out the same.
    const uint64_t count = layer.img32.Counter(0).count;
    CDizovSelect sel;
    if (variant == 1) sel.Resize(300, 200);  // flat cells of 0
    if (variant == 2) {
      sel.Resize(300, 200);
      // The allocated tile still selects nothing, but its presence alone makes the selection count
      // as real, so the layer is cleared and its thumbnail rebuilt.
      sel.mask.TileAlloc(0, 0);  // a tile is there: blitted, refreshed
    }
    layer.ApplySelect(variant == 0 ? nullptr : &sel.mask);
    if (variant < 2) {
      EXPECT_EQ(layer.img32.PixelGet(10, 10).a, 255) << variant;
      EXPECT_EQ(layer.img32.Counter(0).count, count) << variant;
      EXPECT_TRUE(layer.thumb32.IsFlat(TBpp32::FromValue(0x12345678))) << variant;
    } else {
      EXPECT_EQ(layer.img32.PixelGet(10, 10).a, 0);
      EXPECT_FALSE(layer.thumb32.IsFlat(TBpp32::FromValue(0x12345678)));
    }
  }
}

TEST(LayerApply, SelectAllOfFlatCellsKeepsEverything) {
  Doc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  SetCoverage(layer, 250, 150, 99);
  CDizovSelect sel;
  sel.Resize(300, 200);
  // Each cell is given a flat 255 without any pixel being written, so ApplySelect has to respect a
  // cell's colour and must not treat a missing tile as unselected.
  for (int r = 0; r < sel.mask.Rows(); ++r)
    for (int c = 0; c < sel.mask.Columns(); ++c) sel.mask.SetTileColor(c, r, TBpp8{255});
  layer.ApplySelect(&sel.mask);
  EXPECT_EQ(Coverage(layer, 250, 150), 99u);
}

TEST(LayerApply, MultiBrushImage) {
  Doc doc(300, 200);
  struct Case {
    TLayerType kind;
    bool crop;
    bool ok;
    int w, h;
  };
  // The painted block is 10 by 3, which is the cropped size; without cropping the image has the
  // size of the layer. The 16 and 64 bit kinds and folders are refused.
  const Case cases[] = {
      {LAYER_32BPP, true, true, 10, 3}, {LAYER_32BPP, false, true, 300, 200},
      {LAYER_8BPP, true, true, 10, 3},  {LAYER_1BPP, true, true, 10, 3},
      {LAYER_64BPP, true, false, 0, 0}, {LAYER_16BPP, true, false, 0, 0},
      {LAYER_FOLDER, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    CDizovLayer layer;
    layer.Initialize(c.kind, 300, 200, &doc.core);
    for (int y = 5; y < 8; ++y)
      for (int x = 20; x < 30; ++x) {
        if (c.kind == LAYER_32BPP) {
          layer.img32.PixelSet(x, y, TBpp32::FromValue(0x80FF4020));
        } else {
          SetCoverage(layer, x, y, c.kind == LAYER_1BPP ? 1 : 200);
        }
      }
    CImage32 target(4, 4);
    // The flat marker colour and the size of 4 show that a refused call neither resizes nor paints
    // the target.
    target.Fill(TBpp32::FromValue(0x01020304));
    EXPECT_EQ(layer.GetMultiBrushImage(target, c.crop), c.ok) << c.kind;
    if (!c.ok) {
      EXPECT_EQ(target.Width(), 4);
      EXPECT_TRUE(target.IsFlat(TBpp32::FromValue(0x01020304)));
      continue;
    }
    ASSERT_EQ(target.Width(), c.w);
    ASSERT_EQ(target.Height(), c.h);
    // Cropping moves the block's corner from (20, 5) to the origin.
    const int x0 = c.crop ? 0 : 20, y0 = c.crop ? 0 : 5;
    // A 32 bit pixel is taken over as it is, alpha 0x80 included. The other kinds become black
    // with their coverage as alpha: density 200 is 0xC8, and a set bit becomes 0xFF.
    uint32_t expect = 0x80FF4020;
    if (c.kind == LAYER_8BPP) expect = 0xC8000000;
    if (c.kind == LAYER_1BPP) expect = 0xFF000000;
    EXPECT_EQ(target.PixelGet(x0, y0).Value(), expect) << c.kind;
    // The opposite corner of the block, so its full extent is checked.
    EXPECT_EQ(target.PixelGet(x0 + 9, y0 + 2).Value(), expect) << c.kind;
    if (!c.crop) {
      EXPECT_EQ(target.PixelGet(0, 0).Value(), 0u);
      // The first column to the right of the block, which must be fully transparent.
      EXPECT_EQ(target.PixelGet(30, 5).Value(), 0u);
    }
  }
  // An empty 32-bit layer has nothing to crop to.
  CDizovLayer empty;
  empty.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  CImage32 target(4, 4);
  target.Fill(TBpp32::FromValue(0x01020304));
  // With no painted pixel there is no rectangle to crop to, so the call fails and leaves the
  // target as it was.
  EXPECT_FALSE(empty.GetMultiBrushImage(target, true));
  EXPECT_TRUE(target.IsFlat(TBpp32::FromValue(0x01020304)));
}

}  // namespace
}  // namespace kelm
