// The steps that act on several layers' pixels: moving them by triples, the liquify pass over
// the selected layers, burning in a mask and cutting copied layers to the selection.
#include "dizov/model/select.h"
#include "engine_fixture.h"
#include "kelm/stroke/brush_info.h"

namespace kelm::engine_test {
namespace {

TBpp32 Opaque(uint32_t v) { return TBpp32::FromValue(0xFF000000u | v); }

// The layer's pixel under canvas point (x, y).
TBpp32 CanvasPixel(const CDizovLayer* l, int x, int y) {
  return l->img32.PixelGet(x - l->OfsX(), y - l->OfsY());
}

void PaintAll(CDizovLayer* l) {
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x) l->img32.PixelSet(x, y, Opaque(uint32_t(x * 3 + y * 1000)));
  l->OnUpdate();
}

TEST(EngineLayerPixels, MoveEachMovesByTriplesAndSkipsFoldersAndPens) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}, {LAYER_PEN}, {LAYER_32BPP}, {LAYER_FOLDER}});
  d.L(2)->img32.PixelSet(50, 50, Opaque(0x123456));
  d.L(1)->img32.PixelSet(50, 50, Opaque(0x654321));
  d.engine.MoveEach({2, 10, -5, 1, 10, -5, 3, 7, 7}, true);
  EXPECT_EQ(CanvasPixel(d.L(2), 40, 55), Opaque(0x123456));
  EXPECT_EQ(CanvasPixel(d.L(2), 50, 50).a, 0);
  EXPECT_EQ(CanvasPixel(d.L(1), 50, 50), Opaque(0x654321));
  EXPECT_EQ(d.L(3)->OfsX(), 0);
  d.engine.MoveEach({2, 10, -5}, false);
  EXPECT_EQ(CanvasPixel(d.L(2), 50, 50), Opaque(0x123456));
}

TEST(EngineLayerPixels, LiquifyBacksUpEachCellOncePerStroke) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}, {LAYER_32BPP}});
  for (int i = 0; i < 4; ++i) PaintAll(d.L(i));
  d.L(1)->SetVisible(false);
  d.L(2)->SetLocked(true);
  d.engine.AddSelected({0, 1, 2});  // 3 active; 0 selected too
  // A field without displacement: the stroke re-renders its cells from their backups.
  const NRECT r(20, 20, 30, 30);
  d.engine.ApplyLiquify(nullptr, &r, true, false);
  EXPECT_TRUE(d.L(0)->CopyExists());
  EXPECT_TRUE(d.L(3)->CopyExists());
  EXPECT_FALSE(d.L(1)->CopyExists());
  EXPECT_FALSE(d.L(2)->CopyExists());
  EXPECT_FALSE(d.L(3)->IsEdited());
  // A later change inside the cell is not backed up again: the next pass renders the first
  // backup, so the pixel returns to what it was when the stroke began.
  const TBpp32 before = d.L(3)->img32.PixelGet(30, 30);
  d.L(3)->img32.PixelSet(30, 30, Opaque(0xABCDEF));
  d.engine.ApplyLiquify(nullptr, &r, true, true);
  EXPECT_EQ(d.L(3)->img32.PixelGet(30, 30), before);
  EXPECT_TRUE(d.L(3)->IsEdited());
  d.engine.ClearLiquifyBuffer();
  EXPECT_FALSE(d.engine.LayerCopyExists());
}

// A layer in a hidden or locked folder is hidden or locked for the liquify too: the stroke's
// undo steps list only the layers the brush reaches by that rule, so a layer moved outside
// them could not be given back.
TEST(EngineLayerPixels, LiquifySkipsLayersOfHiddenAndLockedFolders) {
  Doc d(300, 200);
  d.Build({{LAYER_32BPP, 1}, {LAYER_FOLDER}, {LAYER_32BPP, 3}, {LAYER_FOLDER}, {LAYER_32BPP}});
  for (int i : {0, 2, 4}) PaintAll(d.L(i));
  d.L(1)->SetVisible(false);
  d.L(3)->SetLocked(true);
  d.engine.AddSelected({0, 2});  // 4 active
  const NRECT r(20, 20, 30, 30);
  d.engine.ApplyLiquify(nullptr, &r, true, false);
  EXPECT_TRUE(d.L(4)->CopyExists());
  EXPECT_FALSE(d.L(0)->CopyExists()) << "in a hidden folder";
  EXPECT_FALSE(d.L(2)->CopyExists()) << "in a locked folder";
  const NRECT v(0, 0, 128, 128);
  EXPECT_EQ(d.engine.ThroughBrushIndex(&v, true, false), std::vector<int>{4});
}

TEST(EngineLayerPixels, ApplyingTheMaskBurnsItIn) {
  Doc d(200, 100);
  d.Build({{LAYER_32BPP}});
  PaintAll(d.L(0));
  d.engine.AddLayerLM();
  d.L(0)->Mask()->image.PixelSet(5, 5, TBpp16{65535});
  d.engine.ApplyLayerLM();
  EXPECT_FALSE(d.L(0)->HasMask());
  EXPECT_EQ(d.L(0)->img32.PixelGet(5, 5).a, 0);
  EXPECT_EQ(d.L(0)->img32.PixelGet(6, 5).a, 255);
  EXPECT_TRUE(d.engine.copyLM.ColoredRect().IsNull());
}

TEST(EngineLayerPixels, CopiedLayersAreCutToTheSelection) {
  Doc d(200, 100);
  d.Build({{LAYER_32BPP}, {LAYER_32BPP}});
  PaintAll(d.L(0));
  PaintAll(d.L(1));
  d.engine.AddSelected({0});
  CDizovSelect* s = d.engine.CurrentSelect();
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) s->mask.PixelSet(x, y, TBpp8{255});
  CDizovEngine part(d.param);
  part.CopySelected(d.engine);
  ASSERT_EQ(part.LayerNum(), 2);
  // The copy is cropped to the selection's bounds: (5, 5) of the source is its origin.
  EXPECT_EQ(part.Width(), 10);
  EXPECT_EQ(part.Height(), 10);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(part.LayerAt(i)->img32.PixelGet(2, 2), d.L(i)->img32.PixelGet(7, 7));
    EXPECT_EQ(part.LayerAt(i)->img32.PixelGet(9, 9), d.L(i)->img32.PixelGet(14, 14));
  }
}

}  // namespace
}  // namespace kelm::engine_test
