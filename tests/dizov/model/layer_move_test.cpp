// Layer offsets and moves: the re-laying geometry, content kept on the canvas, the axis lock of
// pending moves, layer and mask linking, and the size adjustment.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <type_traits>

#include "dizov/model/layer_raster.h"
#include "layer_ops_fixture.h"

namespace {

using kelm::CDizovLayer;
using kelm::NRECT;
using kelm::TLayerType;
using kelm::layer_test::Doc;
using kelm::layer_test::PaintLayer;

using kelm::layer_test::MakeLayer;
using kelm::layer_test::Shown;
constexpr auto& kLayerMoveRaster = kelm::layer_test::kRasterKinds;

// The offset on an axis is a negative content edge rounded down to a multiple of 128, or 0 when
// the edge is not negative, and the destination is the edge minus that offset: -129 gives offset
// -256 and destination 127, while -256 is already on the grid and gives destination 0.
TEST(DizovLayerMove, GetMoveParamWorkedValues) {
  struct Case {
    NRECT c;
    int dstX, dstY, ofsX, ofsY, w, h;
  };
  // Canvas 1000 x 800.
  const Case cases[] = {
      {NRECT(-10, 0, 100, 100), 118, 0, -128, 0, 1128, 800},
      {NRECT(-10, 0, 2000, 100), 118, 0, -128, 0, 2128, 800},
      {NRECT(50, 0, 2000, 100), 50, 0, 0, 0, 2050, 800},
      {NRECT(-256, 0, 100, 100), 0, 0, -256, 0, 1256, 800},
      {NRECT(0, -1, 10, 10), 0, 127, 0, -128, 1000, 928},
      {NRECT(0, 700, 10, 100), 0, 700, 0, 0, 1000, 800},  // reaches the bottom edge exactly
      {NRECT(0, 700, 10, 101), 0, 700, 0, 0, 1000, 801},
      {NRECT(-129, -300, 5, 5), 127, 84, -256, -384, 1256, 1184},
  };
  Doc doc(1000, 800);
  CDizovLayer layer;
  layer.Initialize(kelm::LAYER_32BPP, 1000, 800, &doc.core);
  for (const Case& k : cases) {
    // The sizes go in as the canvas size and come back as the image size. With a negative edge the
    // result is the larger of canvas and content extent plus the offset's magnitude, so content
    // 2000 wide at -10 gives 2000 + 128 = 2128. With an edge at 0 or beyond, the content's far
    // edge counts: 50 + 2000 = 2050.
    int dx = 0, dy = 0, ox = 0, oy = 0, w = 1000, h = 800;
    layer.GetMoveParam(&k.c, dx, dy, ox, oy, w, h);
    EXPECT_EQ(dx, k.dstX) << k.c.x << "," << k.c.y;
    EXPECT_EQ(dy, k.dstY) << k.c.x << "," << k.c.y;
    EXPECT_EQ(ox, k.ofsX) << k.c.x;
    EXPECT_EQ(oy, k.ofsY) << k.c.y;
    EXPECT_EQ(w, k.w) << k.c.x;
    EXPECT_EQ(h, k.h) << k.c.y;
  }
}

// Every canvas pixel of the content sits dx, dy further after the move; the image covers the
// canvas, its negative offsets are on the tile grid. Every raster depth, 16-bit included.
TEST(DizovLayerMove, MoveKeepsContentOnTheCanvasAtEveryDepth) {
  struct Step {
    int dx, dy;
  };
  // The steps add up on one layer: the second lifts the painted rows 30 to 169 wholly above the
  // canvas, and the last takes the content past its right edge. Pixels off the canvas must survive
  // for the later steps to match.
  const Step steps[] = {{-10, 0}, {0, -300}, {250, 37}, {-1, -1}, {900, 0}};
  for (TLayerType kind : kLayerMoveRaster) {
    SCOPED_TRACE(int(kind));
    Doc doc(400, 300);
    auto layer = MakeLayer(doc, kind);
    std::mt19937 rng(3 + int(kind));
    PaintLayer(*layer, NRECT(20, 30, 150, 140), rng, false);
    kelm::layer_raster::With(*layer, [&](auto& image, auto&, auto&) {
      using Tiled = std::remove_reference_t<decltype(image)>;
      // Copied once, before the first move, so each step is compared with the starting pixels and
      // a loss in an early step cannot hide in a later one.
      const Tiled before(&image);
      int mx = 0, my = 0;
      for (const Step& s : steps) {
        layer->MoveLayer(s.dx, s.dy);
        mx += s.dx;
        my += s.dy;
        const int ox = layer->OfsX(), oy = layer->OfsY();
        // The remainder of a negative multiple of 128 is 0 in C++ too, so one test serves both
        // signs.
        EXPECT_TRUE(ox <= 0 && ox % 128 == 0) << ox;
        EXPECT_TRUE(oy <= 0 && oy % 128 == 0) << oy;
        // Width plus offset is the canvas column where the image ends.
        EXPECT_GE(image.Width() + ox, 400);
        EXPECT_GE(image.Height() + oy, 300);
        EXPECT_EQ(layer->Width(), image.Width());
        // A starting pixel is looked up at its place plus the summed move, minus the offset: with
        // my at -300 and oy at -384, row 30 is read at 30 - 300 + 384 = 114.
        for (int y = 0; y < 300; y += 3)
          for (int x = 0; x < 400; x += 3)
            ASSERT_EQ(Shown(image.PixelGet(x + mx - ox, y + my - oy)), Shown(before.PixelGet(x, y)))
                << x << "," << y << " after " << mx << "," << my;
      }
    });
  }
}

TEST(DizovLayerMove, WorkedMoveAndEmptyLayer) {
  Doc doc(1000, 800);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  const kelm::TBpp32 c = kelm::TBpp32::FromValue(0xFF00FF00u);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) layer->img32.PixelSet(x, y, c);
  layer->MoveLayer(-10, 0);
  EXPECT_EQ(layer->OfsX(), -128);
  EXPECT_EQ(layer->OfsY(), 0);
  EXPECT_EQ(layer->Width(), 1128);
  EXPECT_EQ(layer->Height(), 800);
  EXPECT_TRUE(layer->img32.PixelGet(118, 0) == c);
  // Column 117 is in the strip added by rounding -10 down to -128; it must be clear, with content
  // starting at 118.
  EXPECT_EQ(layer->img32.PixelGet(117, 0).Value(), 0u);
  // The backup image and the mip levels are resized with the main image; level 1 is half of 1128.
  EXPECT_EQ(layer->copy32.Width(), 1128);
  EXPECT_EQ(layer->mip32.levels[1]->Width(), 564);
  EXPECT_FALSE(layer->BoundRect().IsNull());

  // An empty layer goes back to the canvas at offset 0, whatever it was moved by.
  for (kelm::TLayerType kind : kLayerMoveRaster) {
    auto empty = MakeLayer(doc, kind);
    // The offset is set directly, with no pixels painted, so the reset cannot come from content
    // bounds.
    empty->SetOffset(-256, -128);
    empty->MoveLayer(77, -5);
    EXPECT_EQ(empty->OfsX(), 0);
    EXPECT_EQ(empty->OfsY(), 0);
    EXPECT_EQ(empty->Width(), 1000);
    EXPECT_EQ(empty->Height(), 800);
  }
}

TEST(DizovLayerMove, TextLayerMovesItsOffsetOnly) {
  Doc doc(200, 100);
  auto layer = MakeLayer(doc, kelm::LAYER_TEXT);
  layer->Text().SetOffset(4, 5);
  layer->MoveLayer(5, -7);
  EXPECT_EQ(layer->Text().OfsX(), 9);
  EXPECT_EQ(layer->Text().OfsY(), -2);
  EXPECT_EQ(layer->OfsX(), 0);
}

TEST(DizovLayerMove, PendingMoveFollowsTheAxisLock) {
  struct Case {
    double x, y;
    bool shift;
    int ix, iy;
  };
  // Halves round upward: 2.5 gives 3, -2.5 gives -2 and -9.5 gives -9. With shift the smaller axis
  // becomes 0, and a tie keeps both. Sizes are compared before rounding: 9.49 against -9.5 leaves
  // only y, although both round to a magnitude of 9.
  const Case cases[] = {
      {3, -7, true, 0, -7},   {3, -7, false, 3, -7},   {2.5, 2.5, true, 3, 3},
      {-2.5, 1, true, -2, 0}, {-0.5, 0.2, false, 0, 0}, {9.49, -9.5, true, 0, -9},
      {-9.51, 9.5, true, -10, 0},
  };
  Doc doc(100, 100);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  for (const Case& k : cases) {
    doc.core.SetMoveShift(k.shift);
    layer->SetMoving(k.x, k.y);
    EXPECT_EQ(layer->MovingX_Int(), k.ix) << k.x << "," << k.y;
    EXPECT_EQ(layer->MovingY_Int(), k.iy) << k.x << "," << k.y;
    // SetMoving sets the fixed pair along with the current one; AddMoving further down changes
    // only the current pair until FixMoving copies it over.
    EXPECT_EQ(layer->MovingFixedX(), layer->MovingX());
    EXPECT_EQ(layer->MovingFixedY(), layer->MovingY());
  }
  // The last row left shift on, and the flag lives in the document core, not in the layer.
  doc.core.SetMoveShift(false);
  layer->SetMoving(1, 1);
  layer->AddMoving(2, -1);
  EXPECT_TRUE(layer->IsMoving());
  EXPECT_EQ(layer->MovingX(), 3);
  EXPECT_EQ(layer->MovingY(), 0);
  EXPECT_EQ(layer->MovingFixedX(), 1);
  layer->FixMoving();
  EXPECT_EQ(layer->MovingFixedX(), 3);
  // The current pair is back at 0, 0, which ends the move even though the fixed x was 3.
  layer->AddMoving(-3, 0);
  EXPECT_FALSE(layer->IsMoving());
}

// Move reaches the layer, the mask or both, by edit target and link.
TEST(DizovLayerMove, MoveFollowsTargetAndLink) {
  struct Case {
    bool hasMask;
    kelm::CDizovLayerProp::TOperand op;
    bool linked;
    bool layerMoves, maskMoves;
  };
  const Case cases[] = {
      {false, kelm::CDizovLayerProp::OP_LAYER, false, true, false},
      {true, kelm::CDizovLayerProp::OP_LAYER, false, true, false},
      {true, kelm::CDizovLayerProp::OP_MASK, false, false, true},
      {true, kelm::CDizovLayerProp::OP_LAYER, true, true, true},
      {true, kelm::CDizovLayerProp::OP_MASK, true, true, true},
  };
  for (const Case& k : cases) {
    Doc doc(300, 200);
    auto layer = MakeLayer(doc, kelm::LAYER_8BPP);
    layer->img8.PixelSet(10, 10, kelm::TBpp8{200});
    if (k.hasMask) {
      layer->CreateMask(k.op);
      layer->Mask()->image.PixelSet(10, 10, kelm::TBpp16{5000});
    }
    layer->Prop().op = k.op;
    layer->Prop().maskLinked = k.linked;
    bool l = false, m = false;
    layer->OpLinked(l, m);
    EXPECT_EQ(l, k.layerMoves);
    EXPECT_EQ(m, k.maskMoves);
    layer->Move(-20, -30);
    // Comparing against the flag checks both outcomes: a part that should stay must not have the
    // new offset.
    EXPECT_EQ(layer->OfsX() == -128, k.layerMoves);
    // The pixel lands at canvas -10, -20, so both offsets become -128 and it is read at 118, 108.
    // An unmoved layer still has it at 10, 10 and reads something else here.
    EXPECT_EQ(layer->img8.PixelGet(10 - 20 + 128, 10 - 30 + 128).v == 200, k.layerMoves);
    if (k.hasMask) {
      const auto* mk = layer->Mask();
      EXPECT_EQ(mk->OfsX() == -128 && mk->OfsY() == -128, k.maskMoves);
      EXPECT_EQ(mk->image.PixelGet(118, 108).v == 5000, k.maskMoves);
      // The operation offset follows the edit target even when the link moves both parts.
      EXPECT_EQ(layer->OpOfsX(), k.op == kelm::CDizovLayerProp::OP_MASK ? mk->OfsX() : layer->OfsX());
    }
  }
}

TEST(DizovLayerMove, AdjustSizeRelaysOnlyWhenNeeded) {
  Doc doc(300, 200);
  auto layer = MakeLayer(doc, kelm::LAYER_32BPP);
  // Canvas-sized at offset 0: nothing, not even a refresh (the bounds keep a stale value).
  layer->SetBoundRect(NRECT(1, 2, 3, 4));
  // The deliberately wrong bounds act as a marker: any refresh would overwrite them.
  layer->AdjustSize(300, 200);
  EXPECT_EQ(layer->BoundRect(), NRECT(1, 2, 3, 4));
  // A grown canvas: the image re-laid to reach it.
  layer->img32.PixelSet(5, 5, kelm::TBpp32::FromValue(0xFF0000FFu));
  doc.core.Resize(500, 260);
  layer->AdjustSize(500, 260);
  EXPECT_EQ(layer->Width(), 500);
  EXPECT_EQ(layer->Height(), 260);
  EXPECT_EQ(layer->img32.PixelGet(5, 5).Value(), 0xFF0000FFu);
  // Re-laying recomputes the bounds, so the marker is gone.
  EXPECT_EQ(layer->BoundRect(), layer->ColoredRectLayer());
  EXPECT_TRUE(layer->OfsOrigin());
  EXPECT_TRUE(layer->OfsAligned());
  // One axis off the grid is enough to lose alignment: -128 is a multiple of 128, 64 is not.
  layer->SetOffset(-128, 64);
  EXPECT_FALSE(layer->OfsAligned());
}

}  // namespace
