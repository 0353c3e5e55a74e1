#include "dizov/undo/engine_packed.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dizov/model/layer.h"
#include "kelm/base/dirty_rect.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/model/layer_test_util.h"

namespace kelm {
namespace {

using engine_test::Doc;
using layer_test::ExpectSamePixels;
using layer_test::PaintLayer;
using layer_test::PaintRect;

using Tile8 = CImageTile<CImage8, 128>;

// Three layers of different kinds with pixels, a mask on the top one, a selection of pixels,
// the middle layer active with the bottom one also selected, and a changed snapping state.
void BuildThree(Doc& doc, std::mt19937& rng) {
  doc.Build({{LAYER_32BPP}, {LAYER_8BPP}, {LAYER_64BPP}});
  PaintLayer(*doc.L(0), NRECT(0, 0, 300, 200), rng, false);
  PaintLayer(*doc.L(1), NRECT(20, 30, 150, 120), rng, false);
  PaintLayer(*doc.L(2), NRECT(130, 0, 170, 200), rng, true);
  ASSERT_NE(doc.L(2)->CreateMask(280, 180, CDizovLayerProp::OP_MASK), nullptr);
  doc.L(2)->Mask()->SetOffset(3, -2);
  PaintRect(doc.L(2)->Mask()->image, NRECT(0, 0, 100, 70), rng, false);
  doc.L(1)->SetName(L"middle");
  CDizovSelect& s = *doc.engine.CurrentSelect();
  PaintRect(s.mask, NRECT(140, 60, 90, 100), rng, false);
  s.type = CDizovSelect::TYPE_SHAPE;
  doc.engine.SetActiveSelected({1, 0});
  doc.param.align.centerX = 77;
  doc.param.align.curve = {{1.5, 2.5}, {3.0, 4.0}};
}

// A document of three layers comes back whole into an engine that meanwhile holds five layers
// of another size, another selection and other active layers.
TEST(EnginePacked, DocumentIntoAnEngineOfFiveLayers) {
  Doc doc(300, 200);
  std::mt19937 rng(31);
  BuildThree(doc, rng);
  Doc ref(300, 200);
  ref.engine.Copy(doc.engine);
  Tile8 selRef(&doc.engine.CurrentSelect()->mask);

  CDizovEnginePacked pack;
  pack.Encode(doc.engine, nullptr);
  EXPECT_EQ(pack.LayerCount(), 3);
  EXPECT_EQ(pack.ActiveSelected(), (std::vector<int>{1, 0}));
  EXPECT_TRUE(pack.HasSelectPack());

  doc.engine.Initialize(400, 320);
  doc.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_1BPP}, {LAYER_8BPP}, {LAYER_64BPP}});
  for (int i = 0; i < 5; ++i) PaintLayer(*doc.L(i), NRECT(0, 0, 400, 320), rng, false);
  PaintRect(doc.engine.CurrentSelect()->mask, NRECT(0, 0, 400, 320), rng, true);
  doc.engine.CurrentSelect()->type = CDizovSelect::TYPE_ALL;
  doc.param.align.centerX = 5;
  doc.param.align.curve.clear();

  pack.Decode(doc.engine, nullptr);
  EXPECT_EQ(doc.engine.Width(), 300);
  EXPECT_EQ(doc.engine.Height(), 200);
  ASSERT_EQ(doc.engine.LayerNum(), 3);
  EXPECT_EQ(doc.Kinds(), (std::vector<int>{LAYER_32BPP, LAYER_8BPP, LAYER_64BPP}));
  ExpectSamePixels(doc.L(0)->img32, ref.L(0)->img32, "layer 0");
  ExpectSamePixels(doc.L(1)->img8, ref.L(1)->img8, "layer 1");
  ExpectSamePixels(doc.L(2)->img64, ref.L(2)->img64, "layer 2");
  EXPECT_EQ(doc.L(1)->Name(), L"middle");
  EXPECT_EQ(doc.L(0)->ID(), Doc::IdOf(0));
  ASSERT_NE(doc.L(2)->Mask(), nullptr);
  EXPECT_EQ(doc.L(2)->Mask()->OfsX(), 3);
  EXPECT_EQ(doc.L(2)->Mask()->OfsY(), -2);
  ExpectSamePixels(doc.L(2)->Mask()->image, ref.L(2)->Mask()->image, "mask");
  // Selection: pixels, size, type, levels sized from the mask, thumbnail sized.
  const CDizovSelect& s = *doc.engine.CurrentSelect();
  ExpectSamePixels(s.mask, selRef, "selection");
  EXPECT_EQ(s.type, CDizovSelect::TYPE_SHAPE);
  const int sides[11][2] = {{300, 200}, {150, 100}, {76, 50}, {38, 26}, {18, 12}, {10, 6},
                            {4, 4},     {2, 2},     {2, 1},   {1, 1},   {1, 1}};
  for (int k = 1; k <= 10; ++k) {
    ASSERT_NE(s.mipmap.levels[k], nullptr);
    EXPECT_EQ(s.mipmap.levels[k]->Width(), sides[k][0]) << k;
    EXPECT_EQ(s.mipmap.levels[k]->Height(), sides[k][1]) << k;
  }
  EXPECT_GT(s.thumb.Width(), 0);
  // Active and selected layers and the snapping state.
  EXPECT_EQ(doc.engine.ActiveIndex(), 1);
  EXPECT_EQ(doc.Flags(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(doc.param.align.centerX, 77);
  EXPECT_EQ(doc.param.align.curve.size(), 2u);
  engine_test::ExpectSound(doc.engine, false);

  // Decoding again gives the same document: decodes do not use the pack up.
  PaintLayer(*doc.L(0), NRECT(0, 0, 300, 200), rng, true);
  pack.Decode(doc.engine, nullptr);
  ExpectSamePixels(doc.L(0)->img32, ref.L(0)->img32, "layer 0 again");
}

TEST(EnginePacked, EmptyPackChangesNothing) {
  Doc doc(300, 200);
  std::mt19937 rng(2);
  BuildThree(doc, rng);
  const CDizovEnginePacked pack;
  pack.Decode(doc.engine, nullptr);
  pack.DecodeIndexed(doc.engine, {0, 1});
  pack.DecodeIndexedRect(doc.engine, {0, 1}, true);
  pack.DecodeSelect(doc.engine);
  EXPECT_EQ(doc.engine.LayerNum(), 3);
  EXPECT_EQ(pack.Size(), 0);
  // A pack of listed layers without the selection is not a document: Decode leaves it.
  CDizovEnginePacked listed;
  listed.EncodeIndexed(doc.engine, {0}, false);
  listed.Decode(doc.engine, nullptr);
  EXPECT_EQ(doc.engine.LayerNum(), 3);
}

// Listed layers come back whole, with the selection when it was packed; every such pack counts
// its bytes, with or without the selection.
TEST(EnginePacked, IndexedLayersWithAndWithoutSelection) {
  for (bool withSelect : {false, true}) {
    SCOPED_TRACE(withSelect);
    Doc doc(300, 200);
    std::mt19937 rng(41);
    BuildThree(doc, rng);
    Doc ref(300, 200);
    ref.engine.Copy(doc.engine);
    Tile8 selRef(&doc.engine.CurrentSelect()->mask);

    CDizovEnginePacked pack;
    pack.EncodeIndexed(doc.engine, {2, 0}, withSelect);
    EXPECT_EQ(pack.LayerCount(), 2);
    EXPECT_EQ(pack.HasSelectPack(), withSelect);
    EXPECT_TRUE(pack.ActiveSelected().empty());
    int64_t layers = pack.LayerPack(0)->Size() + pack.LayerPack(1)->Size();
    EXPECT_GT(pack.LayerPack(0)->Size(), 0);
    EXPECT_GE(pack.Size(), layers + int64_t(pack.EngineCopy()->Size()));

    for (int i = 0; i < 3; ++i) PaintLayer(*doc.L(i), NRECT(0, 0, 300, 200), rng, true);
    PaintRect(doc.engine.CurrentSelect()->mask, NRECT(0, 0, 300, 200), rng, true);
    doc.L(2)->RemoveMask();
    Tile8 selChanged(&doc.engine.CurrentSelect()->mask);
    CImageTile<CImage8, 128> middle(&doc.L(1)->img8);

    pack.DecodeIndexed(doc.engine, {2, 0});
    ExpectSamePixels(doc.L(0)->img32, ref.L(0)->img32, "layer 0");
    ExpectSamePixels(doc.L(2)->img64, ref.L(2)->img64, "layer 2");
    ASSERT_NE(doc.L(2)->Mask(), nullptr);
    ExpectSamePixels(doc.L(1)->img8, middle, "unlisted layer unchanged");
    ExpectSamePixels(doc.engine.CurrentSelect()->mask, withSelect ? selRef : selChanged,
                     "selection");
  }
}

// Rectangles of listed layers: only the touched tiles come back, edit copies with them when
// asked, and syncing brings each copy's dirty list in line with the copy.
TEST(EnginePacked, IndexedRectWithEditCopies) {
  Doc doc(300, 200);
  std::mt19937 rng(51);
  BuildThree(doc, rng);
  CDizovLayer& l0 = *doc.L(0);
  l0.SetOffset(10, 5);
  // An edit copy holding two tiles, listed in the dirty grid.
  PaintRect(l0.copy32, NRECT(0, 0, 256, 100), rng, false);
  l0.copyDirty.Clear();
  l0.copyDirty.Add(0, 0, 256, 100);
  const NRECT r(20, 10, 100, 60);  // canvas: layer 0 cells (0, 0) only
  for (bool editCopies : {false, true}) {
    SCOPED_TRACE(editCopies);
    CImageTile<CImage32, 128> imageRef(&l0.img32);
    CImageTile<CImage32, 128> copyRef(&l0.copy32);
    CDizovEnginePacked pack;
    pack.EncodeIndexedRect(doc.engine, {0, 1}, r, editCopies);
    ASSERT_EQ(pack.LayerCount(), 2);
    EXPECT_FALSE(pack.HasSelectPack());
    EXPECT_GT(pack.Size(), 0);

    PaintLayer(l0, NRECT(0, 0, 300, 200), rng, true);
    PaintRect(l0.copy32, NRECT(0, 0, 300, 200), rng, true);
    CImageTile<CImage32, 128> changed(&l0.img32);
    CImageTile<CImage32, 128> copyChanged(&l0.copy32);
    l0.copyDirty.Clear();
    pack.DecodeIndexedRect(doc.engine, {0, 1}, true);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 300; ++x) {
        const bool inCell = x < 128 && y < 128;
        ASSERT_TRUE(l0.img32.PixelGet(x, y) ==
                    (inCell ? imageRef : changed).PixelGet(x, y)) << x << "," << y;
        ASSERT_TRUE(l0.copy32.PixelGet(x, y) ==
                    (inCell && editCopies ? copyRef : copyChanged).PixelGet(x, y)) << x << "," << y;
      }
    }
    // Synced: the dirty grid lists exactly the cells whose copy holds a tile.
    for (int row = 0; row < l0.copyDirty.TileHeight(); ++row) {
      for (int col = 0; col < l0.copyDirty.TileWidth(); ++col) {
        const CDirtyRect::DirtyInfo* d = l0.copyDirty.Tile(col, row);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->dirty, l0.copy32.Tile(col, row) != nullptr) << col << "," << row;
      }
    }
  }
}

// A rectangle pack of no layers holds only the engine copy, and counts that.
TEST(EnginePacked, EmptyListCountsTheEngineCopy) {
  Doc doc(300, 200);
  std::mt19937 rng(61);
  BuildThree(doc, rng);
  CDizovEnginePacked pack;
  pack.EncodeIndexedRect(doc.engine, {}, NRECT(0, 0, 50, 50), true);
  EXPECT_EQ(pack.LayerCount(), 0);
  ASSERT_NE(pack.EngineCopy(), nullptr);
  EXPECT_EQ(pack.Size(), int64_t(pack.EngineCopy()->Size()));
  EXPECT_EQ(pack.EngineCopy()->LayerNum(), 3) << "as many empty layers as the source";
  EXPECT_EQ(pack.EngineCopy()->Width(), 300);
  EXPECT_EQ(pack.EngineCopy()->Height(), 200);
  EXPECT_EQ(pack.EngineCopy()->LC(), doc.engine.LC());
  EXPECT_EQ(pack.EngineCopy()->selects.num, doc.engine.selects.num);
  // A new encode replaces what the pack held.
  pack.EncodeIndexed(doc.engine, {1}, true);
  EXPECT_EQ(pack.LayerCount(), 1);
  EXPECT_TRUE(pack.HasSelectPack());
}

// The selection pack covers the coloured tiles of the mask; restoring empties the rest.
TEST(EnginePacked, SelectionRoundTrip) {
  Doc doc(1000, 600);
  doc.Build({{LAYER_32BPP}});
  CDizovSelect& s = *doc.engine.CurrentSelect();
  std::mt19937 rng(71);
  CDizovEnginePacked pack;
  pack.EncodeSelect(doc.engine);
  ASSERT_TRUE(pack.HasSelectPack());
  EXPECT_EQ(pack.Size(), 1024) << "an empty mask: a count of 0 in the smallest buffer";
  PaintRect(s.mask, NRECT(300, 200, 10, 10), rng, false);
  s.type = CDizovSelect::TYPE_RECT;
  pack.EncodeSelect(doc.engine);
  Tile8 ref(&s.mask);
  PaintRect(s.mask, NRECT(0, 0, 1000, 600), rng, false);
  s.type = CDizovSelect::TYPE_ALL;
  pack.DecodeSelect(doc.engine);
  ExpectSamePixels(s.mask, ref, "selection");
  EXPECT_EQ(s.type, CDizovSelect::TYPE_RECT);
}

}  // namespace
}  // namespace kelm
