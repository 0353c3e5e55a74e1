/*
 * Checks that CDizovLayerPacked can store a layer and put it back after the live layer has been
 * altered. The usual run is to paint a layer, copy it as a reference, encode it, overwrite the
 * layer, decode and compare with the reference. Encode and Decode handle the whole layer, with its
 * kind, size, properties, mask, pen strokes and materials, while EncodeRect and DecodeRect handle
 * only the 128-pixel cells that a canvas rectangle touches.
 */
#include "dizov/undo/layer_packed.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dizov/model/layer.h"
#include "tests/dizov/model/layer_test_util.h"

namespace kelm {
namespace {

using namespace layer_test;
using LayerPackedDoc = layer_test::Doc;

// The change counters of the kind's image.
std::vector<uint64_t> Counters(const CDizovLayer& layer) {
  std::vector<uint64_t> out;
  // The images have different types, so a generic lambda reads them; only the low 32 bits of each
  // count are kept, so a difference in the upper bits is not a mismatch.
  auto take = [&](const auto& image) {
    for (const TileCounter& c : image.Counters()) out.push_back(c.count & 0xFFFFFFFFu);
  };
  switch (layer.Type()) {
    case LAYER_1BPP: take(layer.img1); break;
    case LAYER_8BPP: take(layer.img8); break;
    case LAYER_16BPP: take(layer.img16); break;
    case LAYER_64BPP: take(layer.img64); break;
    default: take(layer.img32); break;
  }
  return out;
}

void ExpectSameKindPixels(const CDizovLayer& a, const CDizovLayer& b) {
  // The kind is compared first because it picks the image to compare. A failed ASSERT leaves only
  // this helper, and the calling test carries on with its own checks.
  ASSERT_EQ(a.Type(), b.Type());
  switch (a.Type()) {
    case LAYER_1BPP: ExpectSamePixels(a.img1, b.img1, "1-bit"); break;
    case LAYER_8BPP: ExpectSamePixels(a.img8, b.img8, "8-bit"); break;
    case LAYER_16BPP: ExpectSamePixels(a.img16, b.img16, "16-bit"); break;
    case LAYER_64BPP: ExpectSamePixels(a.img64, b.img64, "64-bit"); break;
    default: ExpectSamePixels(a.img32, b.img32, "32-bit"); break;
  }
}

const TLayerType kRasterKinds[] = {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP};

// A whole layer of each raster kind, with a mask at (3, -2), comes back into a layer that was
// changed in every way afterwards: pixels, counters, properties, mask size, offset, enabled
// byte and edit target.
TEST(LayerPacked, WholeLayerOfEachKindWithMask) {
  LayerPackedDoc doc(300, 200);
  for (TLayerType kind : kRasterKinds) {
    SCOPED_TRACE(kind);
    std::mt19937 rng(17 + kind);
    CDizovLayer layer;
    layer.Initialize(kind, 300, 200, &doc.core);
    layer.SetName(L"ink \U0001F58B");
    layer.SetAlpha(140);
    PaintLayer(layer, NRECT(10, 20, 150, 100), rng, false);
    PaintLayer(layer, NRECT(160, 0, 140, 200), rng, true);
    // Odd kinds edit an enabled mask; even kinds keep a disabled mask and edit the layer.
    const bool enabled = kind % 2 == 1;
    ASSERT_NE(layer.CreateMask(260, 190, CDizovLayerProp::OP_MASK), nullptr);
    layer.Mask()->SetOffset(3, -2);
    layer.Mask()->enabled = enabled;
    // The mask is asked for as the edit target in both cases, but a disabled mask does not serve
    // as one, so for even kinds Op() is expected to answer OP_LAYER after decoding.
    layer.SetOp(CDizovLayerProp::OP_MASK);
    PaintRect(layer.Mask()->image, NRECT(0, 0, 90, 60), rng, false);
    layer.OnUpdate();
    CDizovLayer ref;
    ref.Copy(layer, &doc.core);
    const std::vector<uint64_t> counters = Counters(layer);

    CDizovLayerPacked pack;
    pack.Encode(layer, &doc.core);
    // The refresh that follows a decode counts like any refresh: measure what one adds.
    layer.OnUpdate();
    std::vector<uint64_t> expected = Counters(layer);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = counters[i] + (expected[i] - counters[i]);

    // From here the live layer differs in pixels, name, alpha and mask, so a field that decoding
    // forgot would keep its new value and fail below.
    PaintLayer(layer, NRECT(0, 0, 300, 200), rng, false);
    layer.SetName(L"other");
    layer.SetAlpha(255);
    layer.RemoveMask();
    pack.Decode(layer, &doc.core);

    ExpectSameKindPixels(layer, ref);
    EXPECT_EQ(Counters(layer), expected);
    EXPECT_EQ(layer.Name(), L"ink \U0001F58B");
    EXPECT_EQ(layer.Alpha(), 140);
    ASSERT_TRUE(layer.HasMask());
    EXPECT_EQ(layer.Mask()->Width(), 260);
    EXPECT_EQ(layer.Mask()->Height(), 190);
    EXPECT_EQ(layer.Mask()->OfsX(), 3);
    EXPECT_EQ(layer.Mask()->OfsY(), -2);
    EXPECT_EQ(layer.Mask()->enabled, enabled);
    EXPECT_EQ(layer.Op(), enabled ? CDizovLayerProp::OP_MASK : CDizovLayerProp::OP_LAYER);
    ExpectSamePixels(layer.Mask()->image, ref.Mask()->image, "mask");
    EXPECT_TRUE(layer.IsEdited());
  }
}

// The reverse of the case above: a pack taken without a mask removes one made since.
TEST(LayerPacked, MaskIsRemovedWhenThePackHadNone) {
  LayerPackedDoc doc(256, 256);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 256, 256, &doc.core);
  CDizovLayerPacked pack;
  pack.Encode(layer, &doc.core);
  // A pack records the absence of a mask too; Decode must then delete the live one and hand
  // editing back to the layer, since the mask could no longer be edited.
  EXPECT_FALSE(pack.HasMaskPack());
  layer.CreateMask();
  pack.Decode(layer, &doc.core);
  EXPECT_FALSE(layer.HasMask());
  EXPECT_EQ(layer.Op(), CDizovLayerProp::OP_LAYER);
}

TEST(LayerPacked, KindAndSizeComeBack) {
  LayerPackedDoc doc(300, 200);
  std::mt19937 rng(3);
  CDizovLayer layer;
  layer.Initialize(LAYER_16BPP, 300, 200, &doc.core);
  PaintLayer(layer, NRECT(5, 5, 100, 100), rng, false);
  CDizovLayer ref;
  ref.Copy(layer, &doc.core);
  CDizovLayerPacked pack;
  pack.Encode(layer, &doc.core);
  // Starting afresh as a 64-bit 100 x 50 layer means Decode cannot reuse the live image: it has to
  // restore the 16-bit kind and the 300 x 200 size along with the pixels.
  layer.Initialize(LAYER_64BPP, 100, 50, &doc.core);
  pack.Decode(layer, &doc.core);
  EXPECT_EQ(layer.Type(), LAYER_16BPP);
  ExpectSameKindPixels(layer, ref);
}

TEST(LayerPacked, OneColourLayerPacksToHeadersOnly) {
  LayerPackedDoc doc(1024, 1024);
  std::mt19937 rng(1);
  CDizovLayer layer;
  layer.Initialize(LAYER_64BPP, 1024, 1024, &doc.core);
  PaintLayer(layer, NRECT(0, 0, 1024, 1024), rng, true);
  CDizovLayer ref;
  ref.Copy(layer, &doc.core);
  CDizovLayerPacked pack;
  pack.Encode(layer, &doc.core);
  // 64 flat entries of 24 bytes and the count: 1540 bytes in a 2048-byte buffer, and the
  // property copy, which holds no pixels.
  ASSERT_NE(pack.LayerCopy(), nullptr);
  EXPECT_LT(pack.LayerCopy()->Size(), 4096u);
  // A side of 1024 gives 8 x 8 = 64 cells, so 64 x 24 + 4 = 1540 bytes are used, yet Size() counts
  // the whole 2048-byte buffer that holds them.
  EXPECT_EQ(pack.Size(), 2048 + int64_t(pack.LayerCopy()->Size()));
  layer.img64.Clear();
  pack.Decode(layer, &doc.core);
  ExpectSameKindPixels(layer, ref);
}

TEST(LayerPacked, PenStrokesComeBackWholeButNotByRectangle) {
  LayerPackedDoc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_PEN, 300, 200, &doc.core);
  layer.Pen().objects.resize(2);
  layer.Pen().objects[0].seed = 11;
  layer.Pen().objects[1].seed = 22;
  CDizovLayerPacked whole, rect;
  whole.Encode(layer, &doc.core);
  rect.EncodeRect(layer, &doc.core, NRECT(0, 0, 100, 100), false);
  layer.Pen().objects.resize(1);
  layer.Pen().objects[0].seed = 33;
  // The rectangle pack is decoded first: it carries no strokes, so the single stroke with seed 33
  // stays. In the other order the whole pack would already have replaced that stroke and hidden
  // this.
  rect.DecodeRect(layer, &doc.core);
  ASSERT_EQ(layer.Pen().objects.size(), 1u);
  EXPECT_EQ(layer.Pen().objects[0].seed, 33u);
  whole.Decode(layer, &doc.core);
  ASSERT_EQ(layer.Pen().objects.size(), 2u);
  EXPECT_EQ(layer.Pen().objects[1].seed, 22u);
}

TEST(LayerPacked, MaterialsComeBackOrGo) {
  LayerPackedDoc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_32BPP, 300, 200, &doc.core);
  CDizovLayerPacked without;
  without.Encode(layer, &doc.core);
  CImage32 picture(20, 10);
  picture.Fill(TBpp32::FromValue(0xFF3366CCu));
  CDizovLayerOverlayProp place;
  place.SetImg(150, 100, 2, 1, 0.3);
  layer.Overlay().AddImg(picture, place, true);
  CDizovLayerPacked with;
  with.Encode(layer, &doc.core);
  EXPECT_GT(with.Size(), without.Size());  // the materials count
  // The pack taken before the material was added must remove it, not merely leave it alone, and
  // the later pack must then add it back to an empty overlay.
  without.Decode(layer, &doc.core);
  EXPECT_EQ(layer.Overlay().Count(), 0);
  with.Decode(layer, &doc.core);
  EXPECT_EQ(layer.Overlay().Count(), 1);
}

// A rectangle pack of an offset layer restores the cells it touches and nothing else, the edit
// copy with it when asked, and the mask cells under the rectangle.
TEST(LayerPacked, RectangleOfEachKind) {
  LayerPackedDoc doc(600, 400);
  for (TLayerType kind : kRasterKinds) {
    SCOPED_TRACE(kind);
    std::mt19937 rng(40 + kind);
    CDizovLayer layer;
    layer.Initialize(kind, 600, 400, &doc.core);
    layer.prop.ofsx = 128;
    layer.prop.ofsy = 0;
    PaintLayer(layer, NRECT(0, 0, 600, 400), rng, false);
    layer.CreateMask(600, 400, CDizovLayerProp::OP_LAYER);
    PaintRect(layer.Mask()->image, NRECT(0, 0, 600, 400), rng, false);
    // The edit copy holds the same pixels.
    layer.CopyClear();
    auto seedCopy = [&](auto& img, auto& copy) {
      // The copy gets the image's size before its pixels, because the copied rectangle spans the
      // whole image.
      copy.Resize(img.Width(), img.Height());
      const NRECT all(img.Width(), img.Height());
      copy.Copy(img, &all);
    };
    switch (kind) {
      case LAYER_1BPP: seedCopy(layer.img1, layer.copy1); break;
      case LAYER_8BPP: seedCopy(layer.img8, layer.copy8); break;
      case LAYER_16BPP: seedCopy(layer.img16, layer.copy16); break;
      case LAYER_32BPP: seedCopy(layer.img32, layer.copy32); break;
      default: seedCopy(layer.img64, layer.copy64); break;
    }
    CDizovLayer ref;
    ref.Copy(layer, &doc.core);

    // Canvas (300, 130)-(400, 140) is layer (172, 130)-(272, 140): cells 1..2 of row 1.
    const NRECT r(300, 130, 100, 10);
    CDizovLayerPacked pack;
    pack.EncodeRect(layer, &doc.core, r, true);
    CDizovLayer before;
    before.Copy(layer, &doc.core);
    PaintLayer(layer, NRECT(0, 0, 600, 400), rng, true);
    PaintRect(layer.Mask()->image, NRECT(0, 0, 600, 400), rng, true);
    // The edit copy is emptied, not repainted, so the original pixels found in it after decoding
    // can only have come from the pack.
    switch (kind) {
      case LAYER_1BPP: layer.copy1.Clear(); break;
      case LAYER_8BPP: layer.copy8.Clear(); break;
      case LAYER_16BPP: layer.copy16.Clear(); break;
      case LAYER_32BPP: layer.copy32.Clear(); break;
      default: layer.copy64.Clear(); break;
    }
    CDizovLayer painted;
    // This snapshot, taken just before DecodeRect, is the expected state of the cells that the
    // pack must leave alone.
    painted.Copy(layer, &doc.core);
    pack.DecodeRect(layer, &doc.core);

    // Inside the given cells the pixel must equal the packed state, elsewhere the overpainted one.
    // The cell is the pixel divided by 128, so x = 255 belongs to column 1 and x = 256 to column
    // 2. Stepping by 7 samples each cell at many positions without reading all 240,000 pixels.
    auto check = [&](const auto& got, const auto& was, const auto& now, const NRECT& cells) {
      for (int y = 0; y < got.Height(); y += 7) {
        for (int x = 0; x < got.Width(); x += 7) {
          const bool inside = cells.Inside(x / 128, y / 128);
          ASSERT_TRUE(got.PixelGet(x, y) == (inside ? was : now).PixelGet(x, y)) << x << "," << y;
        }
      }
    };
    const NRECT layerCells(1, 1, 2, 1);
    // The same canvas rectangle gives other cells here: x 300 to 399 divides to columns 2 and 3,
    // while the layer's offset of 128 moves it to 172 to 271, columns 1 and 2.
    const NRECT maskCells(2, 1, 2, 1);  // the mask sits at (0, 0)
    switch (kind) {
      case LAYER_1BPP:
        check(layer.img1, ref.img1, painted.img1, layerCells);
        // The image was just checked inside these cells, so it can serve as the reference for its
        // edit copy, which held the same pixels when packed.
        check(layer.copy1, layer.img1, painted.copy1, layerCells);
        break;
      case LAYER_8BPP:
        check(layer.img8, ref.img8, painted.img8, layerCells);
        check(layer.copy8, layer.img8, painted.copy8, layerCells);
        break;
      case LAYER_16BPP:
        check(layer.img16, ref.img16, painted.img16, layerCells);
        check(layer.copy16, layer.img16, painted.copy16, layerCells);
        break;
      case LAYER_32BPP:
        check(layer.img32, ref.img32, painted.img32, layerCells);
        check(layer.copy32, layer.img32, painted.copy32, layerCells);
        break;
      default:
        check(layer.img64, ref.img64, painted.img64, layerCells);
        check(layer.copy64, layer.img64, painted.copy64, layerCells);
        break;
    }
    SCOPED_TRACE("mask");
    check(layer.Mask()->image, ref.Mask()->image, painted.Mask()->image, maskCells);
  }
}

TEST(LayerPacked, EmptyPackChangesNothing) {
  LayerPackedDoc doc(300, 200);
  CDizovLayer layer;
  layer.Initialize(LAYER_8BPP, 300, 200, &doc.core);
  layer.SetName(L"kept");
  CDizovLayerPacked pack;
  EXPECT_TRUE(pack.Empty());
  EXPECT_EQ(pack.Size(), 0);
  // Nothing was encoded, so both decodes must return without touching the layer, down to the
  // edited flag, which a real decode sets.
  pack.Decode(layer, &doc.core);
  pack.DecodeRect(layer, &doc.core);
  EXPECT_EQ(layer.Name(), L"kept");
  EXPECT_FALSE(layer.IsEdited());
  pack.Encode(layer, &doc.core);
  pack.Clear();
  EXPECT_TRUE(pack.Empty());
}

}  // namespace
}  // namespace kelm
