// Erasing through the document's layers, and the unified brush composited from hand-filled
// sub-stroke buffers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dizov/brush/brush_stroke_test_util.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm {
namespace {

using engine_test::Doc;
using stroke_test::StrokeRig;

// Fills r one pixel at a time through PixelSet, so the same helper serves layer images and density
// buffers of every depth. NRECT is x, y, width, height with Right() and Bottom() exclusive: (8, 8,
// 40, 40) covers 8 to 47 on both axes. The loop doesn't clip, so r has to lie inside the image.
template <class I, class P>
void CompositeUnifiedFillRect(I& img, const NRECT& r, P v) {
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) img.PixelSet(x, y, v);
  }
}

constexpr TLayerType K32 = LAYER_32BPP;
constexpr TLayerType K8 = LAYER_8BPP;
constexpr TLayerType K1 = LAYER_1BPP;
constexpr TLayerType KF = LAYER_FOLDER;

// Stack bottom to top: 0 in the folder, 1 top level, 2 the folder, 3 in the folder (active),
// 4 an 8-bit and 5 a 1-bit layer at the top level. Every raster layer is painted opaque.
struct EraseDoc {
  Doc d{200, 160};
  CDizovBrushDensity density{200, 160};
  CBrushInfo info;
  CBrushStroke stroke;
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  CDirtyRect dirty{200, 160, 128};
  NRECT out;

  EraseDoc() {
    // The second number is the index of the parent folder, so layers 0 and 3 sit in folder 2 and
    // the rest are top level. The expected vectors below depend on this order.
    d.Build({{K32, 2}, {K32}, {KF}, {K32, 2}, {K8}, {K1}});
    for (int i = 0; i < 6; ++i) {
      CDizovLayer* l = d.L(i);
      if (l->Type() == K32)
        CompositeUnifiedFillRect(l->img32, NRECT(0, 0, 200, 160), TBpp32{50, 60, 70, 255});
      if (l->Type() == K8) CompositeUnifiedFillRect(l->img8, NRECT(0, 0, 200, 160), TBpp8{255});
      if (l->Type() == K1) CompositeUnifiedFillRect(l->img1, NRECT(0, 0, 200, 160), TBpp1{1});
      // The pixels were written straight into the images, so the bounds are recomputed once the
      // painting is done.
      l->UpdateBoundRect();
    }
    d.engine.SetActive(3);
    stroke.SetInfo(&info);
    stroke.catmullRom = false;
    info.SetType(BRUSH_ERASE);
    info.property.value[0] = 1;  // erase through
    info.size = info.baseSize = update.size = 16;
    CDizovLayer* a = d.L(3);
    // The brush is bound to the active layer's image and its backup; the other layers can only be
    // reached through the engine passed with them.
    brush.Set32(&d.engine, &a->img32, &a->copy32, nullptr, &density, &info);
    brush.SetCanvas(200, 160, 350, 0, 1);
    brush.SetType(BRUSH_ERASE);
    // A horizontal stroke at y = 80 from x = 40 to 160, which puts its midpoint at (100, 80), the
    // pixel that Middle() samples.
    stroke.points = {CStrokePoint(40, 80, 1.0), CStrokePoint(160, 80, 1.0)};
  }
  // Alpha (or value) at the stroke's middle, per layer; -1 for the folder.
  std::vector<int> Middle() {
    std::vector<int> v;
    for (int i = 0; i < 6; ++i) {
      const CDizovLayer* l = d.L(i);
      if (l->Type() == K32) v.push_back(l->img32.PixelGet(100, 80).a);
      else if (l->Type() == K8) v.push_back(l->img8.PixelGet(100, 80).v);
      else if (l->Type() == K1) v.push_back(l->img1.PixelGet(100, 80).v);
      else v.push_back(-1);
    }
    return v;
  }
};

TEST(DizovBrushEraseThrough, ScopesTable) {
  struct Case {
    const char* name;
    CBrushUnified::TEraseThroughType scope;
    // Layer indices, with -1 for none.
    int hidden, locked;
    std::vector<int> expected;
  };
  // The folder row clears 0 and 3 because they share folder 2 with the active layer. The selected
  // row clears only 3, the one layer made active. In the last row 1 is hidden and 4 is locked, so
  // both keep 255 while the 1-bit layer 5 is still erased.
  const Case cases[] = {
      {"all layers", CBrushUnified::ERASE_DEFAULT, -1, -1, {0, 0, -1, 0, 0, 0}},
      {"the active layer's folder", CBrushUnified::ERASE_FOLDER, -1, -1, {0, 255, -1, 0, 255, 1}},
      {"selected layers", CBrushUnified::ERASE_SELECTED, -1, -1, {255, 255, -1, 0, 255, 1}},
      {"hidden and locked untouched", CBrushUnified::ERASE_DEFAULT, 1, 4, {0, 255, -1, 0, 255, 0}},
  };
  for (const Case& c : cases) {
    // Erasing changes the layers, so each row starts from a freshly painted document.
    EraseDoc e;
    e.info.unified.SetEraseThroughType(c.scope);
    if (c.hidden >= 0) e.d.L(c.hidden)->SetVisible(false);
    if (c.locked >= 0) e.d.L(c.locked)->SetLocked(true);
    ASSERT_TRUE(e.brush.Update(&e.stroke, &e.update, &e.out, &e.dirty)) << c.name;
    EXPECT_EQ(e.Middle(), c.expected) << c.name;
  }
}

// Two passes over the same place erase once; a layer the stroke misses gets no copy.
TEST(DizovBrushEraseThrough, TwoPassesEraseOnceAndCopiesOnce) {
  EraseDoc e;
  // Half opacity makes a repeated erase visible: if the passes added up, 255 would drop to about
  // 127 and then to about 64. At full opacity both results would be 0 and the comparison would
  // prove nothing.
  e.info.opacity = 0.5;
  ASSERT_TRUE(e.brush.Update(&e.stroke, &e.update, &e.out, &e.dirty));
  const std::vector<int> once = e.Middle();
  EXPECT_GT(once[1], 0);
  EXPECT_LT(once[1], 255);
  ASSERT_TRUE(e.brush.Update_Blt(&e.info, &e.update, &e.out, &e.dirty));
  ASSERT_TRUE(e.brush.Update(&e.stroke, &e.update, &e.out, &e.dirty));
  EXPECT_EQ(e.Middle(), once);
  // The copy holds the layer from before the stroke under the cells it reached.
  EXPECT_EQ(e.d.L(1)->copy32.PixelGet(100, 80), (TBpp32{50, 60, 70, 255}));
  EXPECT_FALSE(e.d.L(1)->copyDirty.IsNull());

  EraseDoc miss;
  // Layer 1 keeps only a 10 by 10 block in rows 150 to 159, well away from a 16 px stroke along y
  // = 80.
  miss.d.L(1)->img32.Clear();
  CompositeUnifiedFillRect(miss.d.L(1)->img32, NRECT(0, 150, 10, 10), TBpp32{1, 1, 1, 255});
  miss.d.L(1)->UpdateBoundRect();
  ASSERT_TRUE(miss.brush.Update(&miss.stroke, &miss.update, &miss.out, &miss.dirty));
  EXPECT_TRUE(miss.d.L(1)->copyDirty.IsNull());
}

// ---- Unified ----

struct UniRig : StrokeRig {
  // The kind selects the layer depth: 5 is 64-bit, 4 is 32-bit, 3 is 16-bit, 2 is 8-bit and 1 is
  // 1-bit. Channels are ordered blue, green, red, alpha, so the fore colour set here is opaque
  // red.
  explicit UniRig(int kind) : StrokeRig(64, 64, kind) {
    Type(BRUSH_UNIFIED, 10);
    info.unified.SetDest(CBrushUnified::DEST_MONO);
    update.colorFore = TBpp32{0, 0, 255, 255};
  }
};

const NRECT kR(8, 8, 40, 40);

TEST(DizovBrushUnified, OneSubStrokeGoesStraightIntoTheLayer) {
  UniRig rig(4);
  rig.info.opacity = 0.5;
  rig.c32.PixelSet(20, 20, TBpp32{});
  rig.l32.PixelSet(20, 20, TBpp32{9, 9, 9, 9});  // restored first
  // Full density at half opacity gives 255 * 0.5 = 127.5, hence the tolerance of 1 on alpha. Any
  // trace of the 9s would mean that blending started from the layer instead of its copy.
  CompositeUnifiedFillRect(rig.density.densU16[0], kR, TBpp16{65535});
  rig.brush.UpdateBlt32(&rig.info, &rig.update, kR);
  const TBpp32 p = rig.l32.PixelGet(20, 20);
  EXPECT_EQ(p.r, 255);
  EXPECT_NEAR(p.a, 127, 1);
  EXPECT_EQ(rig.l32.PixelGet(60, 60), rig.c32.PixelGet(60, 60));
}

TEST(DizovBrushUnified, MaskMergeOfTheSecondSubStrokeCutsTheFirst) {
  for (bool stencil : {false, true}) {
    UniRig rig(4);
    rig.info.unified.Stroke(1).SetEnabled(true);
    rig.info.unified.Stroke(1).SetMerge(stencil ? CBrushUnifiedStroke::MERGE_STENCIL
                                                : CBrushUnifiedStroke::MERGE_MASK);
    // Copy and layer both start transparent in kR, so the alpha read later comes from the
    // sub-strokes alone.
    CompositeUnifiedFillRect(rig.c32, kR, TBpp32{});
    rig.l32.Copy(rig.c32, &kR);
    CompositeUnifiedFillRect(rig.density.densU16[0], kR, TBpp16{65535});
    // The second sub-stroke covers only x 8 to 27: the probe at x = 12 lies under both, the one at
    // x = 40 under the first alone.
    CompositeUnifiedFillRect(rig.density.densU16[1], NRECT(8, 8, 20, 40), TBpp16{65535});
    rig.brush.UpdateBlt32(&rig.info, &rig.update, kR);
    // Mask removes the first where the second drew; stencil keeps only that part.
    EXPECT_EQ(rig.l32.PixelGet(12, 20).a, stencil ? 255 : 0) << stencil;
    EXPECT_EQ(rig.l32.PixelGet(40, 20).a, stencil ? 0 : 255) << stencil;
  }
}

TEST(DizovBrushUnified, BelowDrawingKeepsPaintOnTop) {
  UniRig rig(4);
  rig.info.unified.SetOrder(CBrushUnified::ORDER_BELOW);
  CompositeUnifiedFillRect(rig.c32, kR, TBpp32{});
  // One opaque green pixel in an otherwise transparent area: paint going below must leave it
  // green, yet show as red at (30, 30).
  rig.c32.PixelSet(20, 20, TBpp32{0, 255, 0, 255});
  rig.l32.Copy(rig.c32, &kR);
  CompositeUnifiedFillRect(rig.density.densU16[0], kR, TBpp16{65535});
  rig.brush.UpdateBlt32(&rig.info, &rig.update, kR);
  EXPECT_EQ(rig.l32.PixelGet(20, 20), (TBpp32{0, 255, 0, 255}));
  EXPECT_EQ(rig.l32.PixelGet(30, 30), (TBpp32{0, 0, 255, 255}));
}

TEST(DizovBrushUnified, LayerDestinationMixesWithTheBrushOpacity) {
  for (double opacity : {0.5, 1.0}) {
    UniRig rig(4);
    rig.info.unified.SetDest(CBrushUnified::DEST_LAYER);
    rig.info.opacity = opacity;
    CompositeUnifiedFillRect(rig.c32, kR, TBpp32{0, 0, 0, 255});
    rig.l32.Copy(rig.c32, &kR);
    // Cells taken first so that the save does not overwrite the painted result.
    rig.brush.AddDirtyDensityU(&kR, 0, LAYER_KIND_32);
    // The layer destination reads its colour from the 64-bit buffer, here opaque white. Over black
    // at opacity 0.5 that gives 127.5, so 128 within 1; at 1.0 white replaces black exactly.
    CompositeUnifiedFillRect(rig.density.densU64[0], kR, TBpp64{65535, 65535, 65535, 65535});
    rig.brush.UpdateBlt32(&rig.info, &rig.update, kR);
    const TBpp32 p = rig.l32.PixelGet(20, 20);
    if (opacity == 1.0) {
      EXPECT_EQ(p, (TBpp32{255, 255, 255, 255}));
    } else {
      EXPECT_NEAR(p.r, 128, 1);
    }
  }
}

TEST(DizovBrushUnified, EraserOnEveryDepthAndOneBitWithEraseThrough) {
  for (int kind : {5, 4, 3, 2, 1}) {
    UniRig rig(kind);
    rig.info.unified.SetEraser(true);
    CompositeUnifiedFillRect(rig.density.densU16[0], kR, TBpp16{65535});
    const auto before = rig.Copy();
    // Filling the buffer by hand marks no cells, so this call finds no work despite the full
    // density. The direct calls below name their rectangle and so don't depend on the grid.
    rig.brush.Update_Blt(&rig.info, &rig.update, &rig.out, &rig.dirty);  // empty grid: nothing
    EXPECT_EQ(rig.Layer(), before);
    switch (kind) {
      case 5: rig.brush.UpdateBlt64(&rig.info, &rig.update, kR); break;
      case 4: rig.brush.UpdateBlt32(&rig.info, &rig.update, kR); break;
      case 3: rig.brush.UpdateBlt16(&rig.info, &rig.update, kR); break;
      case 2: rig.brush.UpdateBlt8(&rig.info, &rig.update, kR); break;
      default: rig.brush.UpdateBlt1(&rig.info, &rig.update, kR); break;
    }
    const auto after = rig.Layer();
    int changed = 0;
    // Counts differing elements only; the test asks that the eraser changes something at each
    // depth, not by how much.
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_GT(changed, 0) << kind;
  }
}

TEST(DizovBrushUnified, LiquifyWithoutEngineDoesNothing) {
  // Uses the plain rig because UniRig would set the unified type. Comparing with the copy works
  // because the layer must still equal its backup.
  StrokeRig rig(64, 64, 4);
  rig.Type(BRUSH_LIQUIFY, 10);
  rig.brush.UpdateBlt32(&rig.info, &rig.update, kR);
  EXPECT_EQ(rig.Layer(), rig.Copy());
}

// Liquify is handed to the document with the rectangle in canvas coordinates: the document backs
// up the active layer's cells under it (its copy flag) and moves the pixels by the field.
TEST(DizovBrushUnified, LiquifyHandedToTheDocument) {
  Doc d(300, 200);
  d.Build({{K32}});
  CDizovLayer* l = d.L(0);
  for (int y = 0; y < 200; ++y) {
    // Each pixel encodes its own position, so moved pixels show up. The x value wraps at 256, but
    // a shift of 3 px still changes it everywhere.
    for (int x = 0; x < 300; ++x) l->img32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), 0, 255});
  }
  l->UpdateBoundRect();
  l->SetOffset(128, 0);
  // Every pixel of the field takes its colour from 3 px to the right.
  const NRECT field(140, 20, 40, 40);
  for (int y = field.y; y < field.Bottom(); ++y) {
    for (int x = field.x; x < field.Right(); ++x) {
      // The field lives in the engine's density, not in the one given to the brush, and is indexed
      // in canvas coordinates. The low 32 bits hold 3 << 16 = 196608, so one pixel is 65536; the
      // high 32 bits stay 0.
      d.engine.density.liquify[0].PixelSet(x, y, TBpp64::FromValue(uint64_t(uint32_t(3 << 16))));
    }
  }
  CDizovBrushDensity density(300, 200);
  CBrushInfo info;
  info.SetType(BRUSH_LIQUIFY);
  CDizovBrushUpdateInfo update;
  CDizovBrush brush;
  brush.Set32(&d.engine, &l->img32, &l->copy32, nullptr, &density, &info);
  // Must match the layer's offset: canvas x is layer x + 128, so the rectangle at layer x = 12
  // below lands on the field at canvas x = 140.
  brush.SetLayerOfs(128, 0);
  brush.SetType(BRUSH_LIQUIFY);
  const auto before = circle_test::Dump(l->img32);
  brush.UpdateBlt32(&info, &update, NRECT(12, 20, 40, 40));  // layer coordinates
  EXPECT_FALSE(l->copyDirty.IsNull());
  EXPECT_NE(circle_test::Dump(l->img32), before);
  EXPECT_EQ(l->img32.PixelGet(0, 100), (TBpp32{0, 100, 0, 255}));  // far from the field
}

}  // namespace
}  // namespace kelm
