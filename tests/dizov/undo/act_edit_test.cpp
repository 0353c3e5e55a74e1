/*
 * Runs the steps that follow an edit and checks their traces in the view, the engine and the undo
 * list. Small documents are changed directly through their pixels, masks or liquify field, then
 * handed to a static CDizovAct call. Recording doubles log view and event calls as strings, so one
 * comparison covers arguments, number and order. The mask gate test needs no document and works on
 * bare tiled images. The liquify tests depend on state held by the engine: the displacement field,
 * the pending flag, the active layer and the current tool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"

namespace kelm {
namespace {

using act_test::CRecordingEvent;
using act_test::CRecordingView;
using Calls = std::vector<std::string>;

// Index 0 is the 32-bit layer, 1 the vector layer and 2 the 8-bit layer; the tests pick layers by
// these positions.
struct EditDoc : act_test::ContextDoc {
  EditDoc() : ContextDoc({{LAYER_32BPP}, {LAYER_VECTOR}, {LAYER_8BPP}}) {}
};

TEST(AfterEdit, ViewCallsAndEditedDocument) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and reach the document only through
    // their argument.
    void (*step)(EditDoc&);
    Calls calls;
    bool edited;
  };
  // Layer, mask and vector steps mark the document edited, while selection steps only repaint.
  // Note the difference between the two mask calls: without a mask LayerMaskEdit does nothing, but
  // LayerMaskEditClear still repaints and marks the edit.
  const Case cases[] = {
      {"layer rectangle, offset layer",
       [](EditDoc& d) {
         // Rectangles are given in layer coordinates and reported in canvas coordinates: 5 - 128 =
         // -123 and 6 + 64 = 70.
         d.L(0)->SetOffset(-128, 64);
         CDizovAct::LayerEdit(&d.view, d.L(0), 5, 6, 7, 8);
       },
       {"AddDirty -123,70,7,8"},
       true},
      {"layer rectangle as NRECT",
       [](EditDoc& d) { CDizovAct::LayerEdit(&d.view, d.L(0), NRECT(1, 2, 3, 4)); },
       {"AddDirty 1,2,3,4"},
       true},
      {"whole layer",
       [](EditDoc& d) { CDizovAct::LayerEdit(&d.view, d.L(2)); },
       {"AddDirty"},
       true},
      {"whole layer without copy",
       [](EditDoc& d) { CDizovAct::LayerEdit(&d.view, d.L(2), false); },
       {"AddDirty"},
       true},
      {"clear", [](EditDoc& d) { CDizovAct::LayerEditClear(&d.view, d.L(2)); }, {"AddDirty"}, true},
      {"mask step without a mask does nothing",
       [](EditDoc& d) { CDizovAct::LayerMaskEdit(&d.view, d.L(0), 1, 1, 2, 2); },
       {},
       false},
      {"mask rectangle at the mask's offset",
       [](EditDoc& d) {
         // The mask has an offset of its own, which is the one added here: 1 + 10 = 11 and 2 + 20
         // = 22.
         d.L(0)->CreateMask()->SetOffset(10, 20);
         CDizovAct::LayerMaskEdit(&d.view, d.L(0), 1, 2, 3, 4);
       },
       {"AddDirty 11,22,3,4"},
       true},
      {"whole mask",
       [](EditDoc& d) {
         d.L(0)->CreateMask();
         CDizovAct::LayerMaskEdit(&d.view, d.L(0));
       },
       {"AddDirty 0,0,300,200"},
       true},
      {"mask clear",
       [](EditDoc& d) { CDizovAct::LayerMaskEditClear(&d.view, d.L(0)); },
       {"AddDirty"},
       true},
      {"selection",
       [](EditDoc& d) { CDizovAct::SelectEdit(&d.view, d.engine.CurrentSelect(), 0, 0, 9, 9); },
       {"AddDirty"},
       false},
      {"new selection",
       [](EditDoc& d) { CDizovAct::SelectEditNew(&d.view, d.engine.CurrentSelect(), 0, 0, 9, 9); },
       {"AddDirty"},
       false},
      {"selection cleared, filled",
       [](EditDoc& d) {
         CDizovAct::SelectEditClear(&d.view, d.engine.CurrentSelect());
         CDizovAct::SelectEditFill(&d.view, d.engine.CurrentSelect());
       },
       {"AddDirty", "AddDirty"},
       false},
      {"vector layer without object",
       [](EditDoc& d) { CDizovAct::VectorEdit(&d.ev, d.L(1), nullptr); },
       {"UpdateVectorCache 2", "AddDirty"},
       true},
      {"vector rectangle",
       [](EditDoc& d) { CDizovAct::VectorEdit(&d.ev, d.L(1), nullptr, 4, 5, 6, 7); },
       {"UpdateVectorCache 2", "AddDirty 4,5,6,7"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditDoc d;
    // Saving sets the baseline, so an edited state seen afterwards comes from the step alone.
    d.engine.Save();
    c.step(d);
    EXPECT_EQ(d.view.calls, c.calls);
    EXPECT_EQ(d.engine.IsEdit(), c.edited);
  }
}

TEST(AfterEdit, RefreshesLayerBoundsAndCopies) {
  EditDoc d;
  CDizovLayer* l = d.L(2);
  // copy8 is checked below, so the 8-bit layer has to be the active one before the edit.
  d.engine.SetActive(2);
  for (int y = 130; y < 140; ++y)
    for (int x = 10; x < 20; ++x) l->img8.PixelSet(x, y, TBpp8{255});
  // Covers the first tile of the second row, cut at the canvas bottom: 200 - 128 = 72. The painted
  // block lies inside it.
  CDizovAct::LayerEdit(&d.view, l, 0, 128, 128, 72);
  EXPECT_EQ(d.engine.copy8.PixelGet(15, 135).v, 255) << "edit copy refreshed";
  EXPECT_TRUE(l->IsEdited());
  EXPECT_FALSE(l->BoundRect().IsNull());
}

TEST(AfterEdit, SelectionStepsOptimiseEveryTile) {
  EditDoc d;
  CDizovSelect* s = d.engine.CurrentSelect();
  // Fills tile (1, 0) uniformly. Optimising may then drop its pixels and keep just the colour,
  // which is why Tile returns null below while Color still gives 255.
  for (int y = 0; y < 128; ++y)
    for (int x = 128; x < 256; ++x) s->mask.PixelSet(x, y, TBpp8{255});
  s->mask.PixelSet(3, 3, TBpp8{255});
  // Writing 255 first makes the tile exist, and writing 0 back leaves it allocated with nothing in
  // it.
  s->mask.PixelSet(3, 3, TBpp8{0});  // a tile of zeros
  // The rectangle touches only tile (0, 0), yet tile (1, 0) must be optimised too.
  CDizovAct::SelectEdit(&d.view, s, 0, 0, 1, 1);
  EXPECT_EQ(s->mask.Tile(0, 0), nullptr) << "even outside the rectangle";
  EXPECT_EQ(s->mask.Tile(1, 0), nullptr);
  EXPECT_EQ(s->mask.Color(1, 0).v, 255);
  EXPECT_EQ(d.engine.copySelect.PixelGet(0, 0).v, 0);
}

TEST(MaskGate, CopiesAndWeighsWhereTheGateAllows) {
  CImageTile<CImage1, 128> src1, dst1;
  CImageTile<CImage8, 128> src8, dst8, gate;
  // The sources are two pixels shorter than the targets, so pixels 8 and 9 read past them. The
  // gate's 12 pixels are the target's 10 plus the offset of 2.
  src1.Resize(8, 1), dst1.Resize(10, 1), src8.Resize(8, 1), dst8.Resize(10, 1);
  gate.Resize(12, 1);
  const uint8_t gateRow[12] = {0, 0, 127, 128, 255, 1, 200, 128, 128, 128, 255, 0};
  for (int x = 0; x < 12; ++x) gate.PixelSet(x, 0, TBpp8{gateRow[x]});
  for (int x = 0; x < 8; ++x) {
    src1.PixelSet(x, 0, TBpp1{1});
    src8.PixelSet(x, 0, TBpp8{200});
  }
  for (int x = 0; x < 10; ++x) {
    // Pixel 8 starts set: its gate is open at 255 and the source ends at 7, so it must be cleared
    // to 0.
    dst1.PixelSet(x, 0, TBpp1{uint8_t(x == 8 ? 1 : 0)});
    dst8.PixelSet(x, 0, TBpp8{100});
  }
  NRECT r(0, 0, 10, 1);
  // Gate offset 2: pixel px reads gate px + 2.
  CDizovAct::ApplyWithMask1(r, src1, dst1, gate, 2, 0);
  CDizovAct::ApplyWithMask8(r, src8, dst8, gate, 2, 0);
  // One-bit pixels are copied whole where the gate is at least 128. Pixel 0 reads 127 and stays,
  // pixel 1 reads 128 and is copied, and pixel 3 reads 1 and stays.
  const int bits[10] = {0, 1, 1, 0, 1, 1, 1, 1, 0, 0};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(int(dst1.PixelGet(x, 0).v), bits[x]) << x;
    const uint8_t g = x + 2 < 12 ? gateRow[x + 2] : 0;
    const int s = x < 8 ? 200 : 0;
    // The weighted write of the tiled image: 100 moved toward the source by g / 255.
    TBpp8 expect{100};
    // The expected value comes from the image's own weighted write, so the rounding matches. A
    // gate of 0 leaves the target at 100.
    if (g != 0) {
      CImageTile<CImage8, 128> one;
      one.Resize(1, 1);
      one.PixelSet(0, 0, TBpp8{100});
      one.PixelSet(0, 0, TBpp8{uint8_t(s)}, g);
      expect = one.PixelGet(0, 0);
    }
    EXPECT_EQ(dst8.PixelGet(x, 0).v, expect.v) << x;
  }
  EXPECT_EQ(dst8.PixelGet(8, 0).v, 0) << "outside the source writes 0";
  NRECT none(0, 0, 10, 0);
  dst1.PixelSet(0, 0, TBpp1{0});
  CDizovAct::ApplyWithMask1(none, src1, dst1, gate, 2, 0);
  EXPECT_EQ(dst1.PixelGet(0, 0).v, 0);
}

TEST(EndLiquify, RecordsOneStepOnlyWithDisplacement) {
  EditDoc d;
  d.engine.SetActive(0);
  CDizovLayer* l = d.L(0);
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF0000FFu));
  l->UpdateBoundRect();
  // The flag alone must not create an undo step; the field has to hold a displacement.
  d.engine.liquifyPending = true;
  CDizovAct::EndLiquify(&d.ev);
  EXPECT_EQ(d.undo.count, 0) << "empty field, no dirty cells";
  EXPECT_TRUE(d.ev.syncs.empty());

  CImageTile<CImage64, 128>& field = d.engine.density.liquify[0];
  ASSERT_GE(field.Width(), 60);
  // Three pixels and a bit to the right at (50, 50).
  field.PixelSet(50, 50, TBpp64::FromValue(uint64_t(uint32_t(3 << 16 | 5))));
  CDizovAct::EndLiquify(&d.ev);
  ASSERT_EQ(d.undo.count, 1);
  EXPECT_EQ(d.undo.NextUndo()->name, "Liquify Done");
  EXPECT_EQ(d.undo.NextUndo()->type, UNDO_LAYER_LIQUIFY_DONE);
  EXPECT_EQ(d.undo.NextUndo()->indexes, std::vector<int>({0}));
  EXPECT_EQ(d.ev.syncs, Calls({"50,50,1,1"}));
  EXPECT_EQ(field.ColoredRect(), NRECT()) << "the field is emptied";
  EXPECT_TRUE(d.engine.liquifyPending) << "only the before-edit form clears it";
}

TEST(EndLiquify, BeforeEditWaitsForTheLiquifyTool) {
  EditDoc d;
  d.engine.SetActive(0);
  ASSERT_NE(d.engine.tool, nullptr);
  // One whole pixel of shift. Nothing is painted on the layer, so the displacement alone is enough
  // for a step to be recorded.
  d.engine.density.liquify[0].PixelSet(5, 5, TBpp64::FromValue(1u << 16));
  d.engine.liquifyPending = true;
  // While the liquify brush is selected the stroke may go on, so the call keeps both the field and
  // the flag. Switching to the pen lets the next call record the step.
  d.engine.tool->SetBrushLiquify();
  CDizovAct::EndLiquifyBeforeEdit(&d.ev);
  EXPECT_EQ(d.undo.count, 0);
  EXPECT_TRUE(d.engine.liquifyPending);
  d.engine.tool->SetBrushPen();
  CDizovAct::EndLiquifyBeforeEdit(&d.ev);
  EXPECT_EQ(d.undo.count, 1);
  EXPECT_FALSE(d.engine.liquifyPending);
  CDizovAct::EndLiquifyBeforeEdit(&d.ev);
  EXPECT_EQ(d.undo.count, 1) << "nothing pending any more";
}

}  // namespace
}  // namespace kelm
