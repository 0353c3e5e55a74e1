// The compositing and interaction queries of a layer.
#include <gtest/gtest.h>

#include "layer_ops_fixture.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TBpp32;
using kelm::layer_test::Doc;
using kelm::layer_test::MakeLayer;

// The MUL row takes its expected values from GetBltType, with false as second argument for merging
// and true for clipping. The ADD rows differ only in lumi, which moves both kernels by one.
TEST(DizovLayerQuery, BlendKernelsFollowModeAndLumi) {
  struct Case {
    kelm::TBlendMode mode;
    bool lumi;
    int merge, clip;
  };
  const Case cases[] = {
      {kelm::BLEND_ADD, true, 30, 6},   {kelm::BLEND_ADD, false, 29, 5},
      {kelm::BLEND_NORMAL, true, 28, 4}, {kelm::BLEND_MUL, true, kelm::GetBltType(kelm::BLEND_MUL, false),
                                          kelm::GetBltType(kelm::BLEND_MUL, true)},
  };
  CDizovLayer layer;
  for (const Case& k : cases) {
    layer.SetMode(k.mode);
    // Prop() gives access to the layer's own block, so this write is seen by the MergeOp and
    // ClipOp calls below.
    layer.Prop().lumi = k.lumi;
    EXPECT_EQ(int(layer.MergeOp()), k.merge) << int(k.mode) << k.lumi;
    EXPECT_EQ(int(layer.ClipOp()), k.clip) << int(k.mode) << k.lumi;
  }
}

TEST(DizovLayerQuery, WorkerIndexRules) {
  CDizovLayer layer;
  struct Case {
    int i;
    int element;  // -1: null
    int flag;
  };
  // Negative indexes share slot 0 and 0 to 15 have their own slot. From 16 on the two groups part:
  // buffers and dirty rectangles return null, while the flags fall back to slot 0. A caller must
  // therefore check the pointer even where the flag calls work.
  const Case cases[] = {{-3, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {7, 7, 7}, {15, 15, 15}, {16, -1, 0}, {1000, -1, 0}};
  for (const Case& k : cases) {
    // A generic lambda, because the arrays hold different element types. It compares addresses, so
    // the right slot is proved even when contents are equal.
    auto expect = [&](const auto* got, const auto& array, const char* what) {
      if (k.element < 0) {
        EXPECT_EQ(got, nullptr) << what << " " << k.i;
      } else {
        EXPECT_EQ(got, &array[size_t(k.element)]) << what << " " << k.i;
      }
    };
    expect(layer.FolderBuffer32(k.i), layer.folderBuffer32, "folder32");
    expect(layer.FolderBuffer64(k.i), layer.folderBuffer64, "folder64");
    expect(layer.ClipBuffer32(k.i), layer.clipBuffer32, "clip32");
    expect(layer.ClipBuffer64(k.i), layer.clipBuffer64, "clip64");
    expect(layer.DirtyRect(k.i), layer.dirtyRect, "dirty");
    // Both arrays are cleared in every round; otherwise slot 0, set by the first case, would still
    // be true and hide a write to the wrong slot.
    layer.firstFolder.fill(false);
    layer.firstClip.fill(false);
    layer.SetFirstFolder(true, k.i);
    layer.SetFirstClip(true, k.i);
    EXPECT_TRUE(layer.firstFolder[size_t(k.flag)]) << k.i;
    EXPECT_TRUE(layer.firstClip[size_t(k.flag)]) << k.i;
    // The getters must map the index as the setters do: for 1000 both use slot 0.
    EXPECT_TRUE(layer.FirstFolder(k.i));
    EXPECT_TRUE(layer.FirstClip(k.i));
  }
}

TEST(DizovLayerQuery, ViewLevels) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  // Level 0 is the full-size image itself and not an entry of the mip chain. Levels 1 to 10 come
  // from the chain, and numbers on either side of that range give null.
  EXPECT_EQ(layer->Img32View(0), &layer->img32);
  EXPECT_EQ(layer->Img32View(1), layer->mip32.levels[1]);
  EXPECT_EQ(layer->Img32View(10), layer->mip32.levels[10]);
  EXPECT_EQ(layer->Img64View(0), &layer->img64);
  EXPECT_EQ(layer->Img64View(4), layer->mip64.levels[4]);
  for (int n : {-1, 11, 1000}) {
    EXPECT_EQ(layer->Img32View(n), nullptr) << n;
    EXPECT_EQ(layer->Img64View(n), nullptr) << n;
  }
}

TEST(DizovLayerQuery, EditTargetSize) {
  Doc doc(300, 200);
  auto pen = MakeLayer(doc, kelm::LAYER_PEN);
  EXPECT_EQ(pen->OpWidth(), 300);
  EXPECT_EQ(pen->OpHeight(), 200);
  auto layer = MakeLayer(doc, kelm::LAYER_16BPP);
  layer->MoveLayer(-1, 0);
  EXPECT_EQ(layer->OpWidth(), 300);  // empty: back to the canvas
  // One non-zero pixel is enough for the layer to count as filled. The same move by -1 then widens
  // the image by 128, from 300 to 428, instead of resetting it to the canvas.
  layer->img16.PixelSet(0, 0, kelm::TBpp16{9});
  layer->MoveLayer(-1, 0);
  EXPECT_EQ(layer->OpWidth(), 428);
  layer->CreateMask(64, 32, kelm::CDizovLayerProp::OP_MASK);
  // While the mask is the target its own size is reported, here unrelated to the canvas; switching
  // the target back brings the 428 of the layer back.
  EXPECT_EQ(layer->OpWidth(), 64);
  EXPECT_EQ(layer->OpHeight(), 32);
  layer->SetOp(kelm::CDizovLayerProp::OP_LAYER);
  EXPECT_EQ(layer->OpWidth(), 428);
  CDizovLayer loose;  // no document
  loose.SetType(kelm::LAYER_FOLDER);
  EXPECT_EQ(loose.OpWidth(), 1);
}

TEST(DizovLayerQuery, SpoitByKind) {
  struct Case {
    kelm::TLayerType kind;
    bool keepAlpha;
    bool result;
    uint32_t colour;
  };
  // The layer holds at canvas (5, 5): 1-bit set, density 200, 16-bit density 200 * 257,
  // 32-bit 0x80102030, 64-bit the same widened; (50, 50) is empty everywhere.
  const Case cases[] = {
      {kelm::LAYER_1BPP, false, true, 0xFF000000u},   {kelm::LAYER_8BPP, false, true, 0xFF373737u},
      {kelm::LAYER_8BPP, true, true, 0x00373737u},    {kelm::LAYER_16BPP, false, true, 0xFF373737u},
      {kelm::LAYER_16BPP, true, true, 0x00373737u},   {kelm::LAYER_32BPP, false, true, 0xFF102030u},
      {kelm::LAYER_32BPP, true, true, 0x80102030u},   {kelm::LAYER_64BPP, false, true, 0xFF102030u},
      {kelm::LAYER_FOLDER, false, false, 0xFFFFFFFFu}, {kelm::LAYER_FOLDER, true, true, 0u},
  };
  for (const Case& k : cases) {
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, k.kind);
    layer->MoveLayer(0, 0);
    // All five images are set whatever the kind, so the layer type alone decides which one the
    // pick reads.
    layer->img1.PixelSet(5, 5, kelm::TBpp1{1});
    layer->img8.PixelSet(5, 5, kelm::TBpp8{200});
    layer->img16.PixelSet(5, 5, kelm::TBpp16{200 * 257});
    layer->img32.PixelSet(5, 5, TBpp32::FromValue(0x80102030u));
    layer->img64.PixelSet(5, 5, kelm::TBpp64{0x2020, 0x1010, 0x1010, 0x8080});
    TBpp32 out;
    EXPECT_EQ(layer->Spoit(5, 5, out, 0, k.keepAlpha), k.result) << int(k.kind) << k.keepAlpha;
    if (k.kind == kelm::LAYER_64BPP) {
      // The expected value comes from the library's own narrowing to 32 bits, with alpha forced to
      // 0xFF because keepAlpha is false in this row.
      EXPECT_EQ(out.Value(), kelm::Bpp32(kelm::TBpp64{0x2020, 0x1010, 0x1010, 0x8080}).Value() | 0xFF000000u);
    } else {
      EXPECT_EQ(out.Value(), k.colour) << int(k.kind) << k.keepAlpha;
    }
  }
  // Empty 32-bit layer: false with opaque white, true with transparent black.
  Doc doc(300, 200);
  auto empty = MakeLayer(doc, kelm::LAYER_32BPP);
  TBpp32 out;
  EXPECT_FALSE(empty->Spoit(50, 50, out, 2, false));
  EXPECT_EQ(out.Value(), 0xFFFFFFFFu);
  EXPECT_TRUE(empty->Spoit(50, 50, out, 2, true));
  EXPECT_EQ(out.Value(), 0u);
  // The point is read in layer coordinates and averaged over the radius.
  empty->SetOffset(-128, 0);
  // With offset -128, canvas (10, 10) is layer (138, 10), and radius 1 covers x 137 to 139 and y 9
  // to 11. Exactly those nine pixels are filled with one colour, so the average equals it. A read
  // that ignored the offset would land on empty pixels.
  empty->img32.Resize(428, 200);
  for (int y = 9; y <= 11; ++y)
    for (int x = 137; x <= 139; ++x) empty->img32.PixelSet(x, y, TBpp32::FromValue(0xFF090909u));
  EXPECT_TRUE(empty->Spoit(10, 10, out, 1, false));
  EXPECT_EQ(out.Value(), 0xFF090909u);
}

TEST(DizovLayerQuery, Movable) {
  struct Case {
    kelm::TLayerType kind;
    bool paint, locked, movable;
  };
  // Bitmap and pen layers need content before they can move, while folders and text move even when
  // empty. A lock stops both a painted bitmap and a text layer.
  const Case cases[] = {
      {kelm::LAYER_32BPP, false, false, false}, {kelm::LAYER_32BPP, true, false, true},
      {kelm::LAYER_32BPP, true, true, false},   {kelm::LAYER_16BPP, false, false, false},
      {kelm::LAYER_16BPP, true, false, true},   {kelm::LAYER_1BPP, false, false, false},
      {kelm::LAYER_1BPP, true, false, true},    {kelm::LAYER_8BPP, true, false, true},
      {kelm::LAYER_64BPP, true, false, true},   {kelm::LAYER_FOLDER, false, false, true},
      {kelm::LAYER_TEXT, false, false, true},   {kelm::LAYER_TEXT, false, true, false},
      {kelm::LAYER_PEN, false, false, false},   {kelm::LAYER_PEN, true, false, true},
      {kelm::LAYER_ADJUST, false, false, false},
  };
  for (const Case& k : cases) {
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, k.kind);
    if (k.paint) {
      // The generator is created anew with a fixed seed for each case, so a row paints the same
      // way whatever rows come before it.
      std::mt19937 rng(1);
      kelm::layer_test::PaintLayer(*layer, NRECT(3, 3, 2, 2), rng, true);
    }
    layer->SetLocked(k.locked);
    EXPECT_EQ(layer->Movable(), k.movable) << int(k.kind) << k.paint << k.locked;
  }
  // A flat non-zero cell counts as content.
  Doc doc(300, 200);
  auto flat = MakeLayer(doc, kelm::LAYER_8BPP);
  // The cell gets one flat value and no single pixel is written, so a content test that looked
  // only at stored pixels would miss it.
  flat->img8.SetTileColor(1, 1, kelm::TBpp8{3});
  EXPECT_TRUE(flat->Movable());
}

TEST(DizovLayerQuery, SetPropWReplacesTheBlock) {
  CDizovLayer layer;
  kelm::CDizovLayerProp p;
  p.id = 42;
  p.name = L"Ink \U0001F58B";
  p.ofsx = -128;
  p.aa = kelm::TLayerAA(2);
  layer.SetPropW(p);
  EXPECT_EQ(layer.ID(), 42);
  EXPECT_EQ(layer.Name(), p.name);
  EXPECT_EQ(layer.OfsX(), -128);
  EXPECT_EQ(layer.AA(), p.aa);
  // The argument is the layer's own block, so source and destination are the same object. The name
  // must survive this, which would fail if the old block were cleared before copying.
  layer.SetPropW(layer.Prop());
  EXPECT_EQ(layer.Name(), p.name);
}

}  // namespace
