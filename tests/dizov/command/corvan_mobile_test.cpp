// The flat command facade over one canvas, with the commands installed: its start state, the
// layer queries and index handling, the undo steps it records (and the layer a property step
// restores), and filters and canvas commands against the same calls made directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/corvan_mobile.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/table_filters.h"
#include "dizov/undo/filter_undo.h"

namespace kelm {
namespace {

// Gives each test a new facade with the commands installed, plus direct access to the engine and
// history behind it, so a test can check what a facade call did or prepare a state without going
// through the facade.
class MobileFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    InstallDizovCommands();
    mobile = std::make_unique<CorvanMobile>(&manager);
    // Borrowed from the facade's canvas, like undo on the next line; both are invalid once mobile
    // is reset.
    engine = mobile->Canvas()->Core();
    undo = mobile->Canvas()->Data()->undo;
  }
  void TearDown() override {
    mobile.reset();
    EventTrim.Reset();
    StandInCalls().clear();
  }
  void Paint(CDizovLayer* l, int x0, int y0, int x1, int y1, uint32_t c) {
    // The right and bottom edges are excluded: (5, 5, 40, 30) fills x 5 to 39 and y 5 to 29. The
    // pixels are written past the layer, so OnUpdate has to follow.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(c));
    l->OnUpdate();
  }

  // Declared before mobile, which holds a pointer to it, so it is destroyed after mobile.
  CorvanManager manager;
  std::unique_ptr<CorvanMobile> mobile;
  CDizovEngine* engine = nullptr;
  CDizovUndo* undo = nullptr;
};

TEST_F(MobileFacade, StartsAsTheBenchmarkExpects) {
  EXPECT_EQ(engine->Width(), 500);
  EXPECT_EQ(engine->Height(), 700);
  EXPECT_EQ(engine->Dpi(), 350);
  ASSERT_EQ(engine->LayerNum(), 1);
  EXPECT_EQ(mobile->GetLayerBpp(0), 32);
  EXPECT_FALSE(manager.system->grid.Enabled());
  EXPECT_FALSE(manager.system->rulerShow);
  EXPECT_EQ(int(manager.system->hostOption), 1) << "the tablet host preset";
  // A dpi of 0 is replaced by 600. The 8-bit call below takes no dpi and keeps that value.
  mobile->CanvasNew(64, 40, 0);
  EXPECT_EQ(engine->Width(), 64);
  EXPECT_EQ(engine->Dpi(), 600);
  mobile->CanvasNew8(30, 20);
  EXPECT_EQ(mobile->GetLayerBpp(0), 8);
  EXPECT_EQ(engine->Dpi(), 600) << "kept";
  mobile->CanvasNew1(30, 20);
  EXPECT_EQ(mobile->GetLayerBpp(0), 1);
}

TEST_F(MobileFacade, LayerBppAndIndexesOutsideTheStack) {
  mobile->CanvasNew(64, 40, 72);
  int i = 0;
  // The layers are added on the engine itself, which records no history; the check at the end of
  // this test relies on an empty history without clearing it.
  engine->AddLayer16(&i, false, false, 0);
  engine->AddLayer64(&i, false, false);
  engine->AddLayerVector(&i, false, false);
  engine->AddLayerText(&i, false, false);
  engine->AddLayerFolder(&i, false, false);
  engine->AddLayer8(&i, false, false, 0);
  engine->AddLayer1(&i, false, false);
  struct Case {
    TLayerType type;
    int bpp;
  };
  // -1 stands both for a kind the facade has no depth for and for a bad index, while a folder
  // gives 0. A caller cannot tell a 64-bit layer from a missing one by this value.
  const Case cases[] = {{LAYER_32BPP, 32}, {LAYER_16BPP, -1}, {LAYER_64BPP, -1}, {LAYER_VECTOR, -1},
                        {LAYER_TEXT, -1},  {LAYER_FOLDER, 0}, {LAYER_8BPP, 8},   {LAYER_1BPP, 1}};
  // Layers are matched by type, so the test does not depend on where each was inserted. The total
  // of 8 is the canvas's first layer plus the seven added, and it catches a kind that was never
  // found.
  int found = 0;
  for (int k = 0; k < engine->LayerNum(); ++k)
    for (const Case& c : cases)
      if (engine->LayerAt(k)->Type() == c.type) {
        EXPECT_EQ(mobile->GetLayerBpp(k), c.bpp) << "kind " << c.type;
        ++found;
      }
  EXPECT_EQ(found, 8);
  // One below the range, one just past its end and one far outside. Setters must do nothing and
  // getters must return their neutral value.
  for (int bad : {-1, engine->LayerNum(), 1000}) {
    EXPECT_EQ(mobile->GetLayerBpp(bad), -1);
    mobile->SetLayerAlpha(bad, 10);
    mobile->SetLayerName(bad, L"x");
    mobile->SetLayerVisible(bad, false);
    EXPECT_EQ(mobile->GetLayerAlpha(bad), 0);
    EXPECT_EQ(mobile->GetLayerName(bad), L"");
    EXPECT_FALSE(mobile->GetLayerVisible(bad));
    EXPECT_EQ(mobile->GetLayerIndent(bad), 0);
  }
  EXPECT_FALSE(undo->CanUndo()) << "ignored setters record nothing";
}

// The step restores the layer the setter changed, whichever layer is active.
TEST_F(MobileFacade, PropertyStepRestoresTheChangedLayer) {
  mobile->CanvasNew(64, 40, 72);
  mobile->AddLayer32();
  ASSERT_EQ(engine->LayerNum(), 2);
  // The active layer is 0 and the setters are given 1, so a step that saved the active layer would
  // restore the wrong one.
  engine->SetActive(0);
  // AddLayer32 has recorded a step of its own; without clearing it CanUndo would be true before
  // any setter ran.
  undo->Clear();
  // Plain function pointers are enough because the lambdas capture nothing. Each getter folds its
  // property into one int so that a single loop can compare them.
  struct Case {
    void (*set)(CorvanMobile&, int);
    int (*get)(const CorvanMobile&, int);
    int changed;
  };
  // The effect row packs two values into one: width 10 times 10 plus type 1 gives 101. The setter
  // is given 40 and the getter reports 10, so the two use different units.
  const Case cases[] = {
      {[](CorvanMobile& m, int i) { m.SetLayerAlpha(i, 77); }, [](const CorvanMobile& m, int i) { return m.GetLayerAlpha(i); }, 77},
      {[](CorvanMobile& m, int i) { m.SetLayerBlend(i, 3); }, [](const CorvanMobile& m, int i) { return m.GetLayerBlend(i); }, 3},
      {[](CorvanMobile& m, int i) { m.SetLayerClipping(i, true); }, [](const CorvanMobile& m, int i) { return int(m.GetLayerClipping(i)); }, 1},
      {[](CorvanMobile& m, int i) { m.SetLayerLockAlpha(i, true); }, [](const CorvanMobile& m, int i) { return int(m.GetLayerLockAlpha(i)); }, 1},
      {[](CorvanMobile& m, int i) { m.SetLayerEffect(i, 1, 40); }, [](const CorvanMobile& m, int i) { return m.GetLayerEffectPx(i) * 10 + m.GetLayerEffectType(i); }, 101},
  };
  for (const Case& c : cases) {
    const int before0 = c.get(*mobile, 0), before1 = c.get(*mobile, 1);
    c.set(*mobile, 1);
    EXPECT_EQ(c.get(*mobile, 1), c.changed);
    ASSERT_TRUE(mobile->CanUndo());
    // Undo, redo and undo again: the step must work in both directions, and the last undo returns
    // the layer to its first state for the next case.
    mobile->OnUndo();
    EXPECT_EQ(c.get(*mobile, 1), before1) << "the changed layer is restored";
    EXPECT_EQ(c.get(*mobile, 0), before0) << "the active layer is left alone";
    mobile->OnRedo();
    EXPECT_EQ(c.get(*mobile, 1), c.changed);
    mobile->OnUndo();
  }
}

TEST_F(MobileFacade, CanvasAndLayerStepsAndRefusals) {
  mobile->CanvasNew(64, 40, 72);
  undo->Clear();
  // 7 is not a known rotation: the canvas stays as it is and no step is recorded.
  mobile->CanvasRotate(7);
  EXPECT_FALSE(undo->CanUndo());
  // 0 turns to the left, so 64 x 40 becomes 40 x 64. The step holds the kind of rotation and has
  // no name.
  mobile->CanvasRotate(0);
  EXPECT_EQ(engine->Width(), 40);
  EXPECT_EQ(engine->Height(), 64);
  ASSERT_NE(undo->NextUndo(), nullptr);
  EXPECT_EQ(undo->NextUndo()->rotType, UNDO_ROT_LEFT);
  EXPECT_TRUE(undo->NextUndo()->name.empty());
  mobile->OnUndo();
  EXPECT_EQ(engine->Width(), 64);
  undo->Clear();
  // Merge down with the bottom layer active: nothing, no step.
  mobile->AddLayer32();
  // Layer 0 has nothing below it to merge into. The history is cleared afterwards because adding
  // the layer recorded a step.
  engine->SetActive(0);
  undo->Clear();
  mobile->LayerMergeDown();
  EXPECT_EQ(engine->LayerNum(), 2);
  EXPECT_FALSE(undo->CanUndo());
  engine->SetActive(1);
  EXPECT_TRUE(mobile->CanLayerMerge());
  mobile->LayerMergeDown();
  EXPECT_EQ(engine->LayerNum(), 1);
  EXPECT_TRUE(undo->CanUndo());
}

TEST_F(MobileFacade, CropNeedsAStoredSelectionTile) {
  mobile->CanvasNew(300, 200, 72);
  ASSERT_NE(engine->CurrentSelect(), nullptr);
  CImageTile<CImage8, 128>* mask = &engine->CurrentSelect()->mask;
  ASSERT_EQ(mask->Width(), 300);
  // Marks the whole first cell as selected by its flat colour, without storing a tile. The crop
  // command does not react to that.
  mask->SetTileColor(0, 0, TBpp8{255});
  StandInCalls().clear();
  EventTrim.Reset();
  mobile->CanvasCrop();
  EXPECT_TRUE(StandInCalls().empty()) << "flat cells only";
  // A single pixel forces a stored tile in the second cell (130 / 128 = 1), and now the crop is
  // passed on to EventTrim exactly once.
  mask->PixelSet(130, 5, TBpp8{255});
  mobile->CanvasCrop();
  ASSERT_EQ(StandInCalls().size(), 1u);
  EXPECT_EQ(StandInCalls()[0].name, "EventTrim");
}

TEST_F(MobileFacade, GammaOfTheLevelsSlider) {
  struct Case {
    int low, mid, high;
    double gamma;
  };
  // With a range of 0 to 255 the expected values fit mid / 128 below the middle (64 / 128 = 0.5)
  // and 1 + (mid - 128) / 32 above it (192 gives 3, 255 gives 4.96875). The neighbours 127 and 129
  // are held at exactly 1, and so is the middle of the range 10 to 210.
  const Case cases[] = {{0, 128, 255, 1.0}, {0, 64, 255, 0.5}, {0, 192, 255, 3.0},
                        {0, 127, 255, 1.0}, {0, 129, 255, 1.0}, {0, 0, 255, 0.0},
                        {10, 110, 210, 1.0}, {0, 255, 255, 4.96875}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CorvanMobile::Gamma(c.low, c.mid, c.high), c.gamma) << c.mid;
}

TEST_F(MobileFacade, SimpleFiltersAgainstTheDirectCalls) {
  mobile->CanvasNew(64, 40, 72);
  CDizovLayer* layer = engine->ActiveLayer();
  Paint(layer, 5, 5, 40, 30, 0xFF336699u);
  // The same filter bracketed by hand on a second canvas of the same document.
  CorvanManager otherManager;
  CorvanCanvas direct(&otherManager);
  direct.Initialize(64, 40, 72);
  CDizovLayer* other = direct.Core()->ActiveLayer();
  Paint(other, 5, 5, 40, 30, 0xFF336699u);
  // The kernel has to stand between these two calls, the bracket that the facade is expected to
  // put around its own filter.
  EventFilterBefore(direct.Event(), "");
  CFilterInfo info;
  info.Set(other->img32, nullptr);
  FilterNegaPosi(&info, other->img32);
  EventFilterAfter(direct.Event());
  undo->Clear();
  // 3 selects the negative: 0x33, 0x66, 0x99 become 0xCC, 0x99, 0x66 and alpha stays. Comparing
  // the whole canvas afterwards also covers the unpainted pixels.
  mobile->FilterSimple(3);
  EXPECT_TRUE(undo->CanUndo());
  EXPECT_EQ(layer->img32.PixelGet(10, 10).Value(), 0xFFCC9966u);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(layer->img32.PixelGet(x, y), other->img32.PixelGet(x, y)) << x << "," << y;
  // Grey by luminance does nothing on an 8-bit layer, but still records its step.
  mobile->CanvasNew8(32, 32);
  // A new canvas brings new layers, so the active layer is fetched again instead of using the
  // earlier pointer.
  CDizovLayer* l8 = engine->ActiveLayer();
  l8->img8.PixelSet(3, 3, TBpp8{90});
  undo->Clear();
  mobile->FilterSimple(0);
  EXPECT_TRUE(undo->CanUndo());
  EXPECT_EQ(l8->img8.PixelGet(3, 3).v, 90);
}

TEST_F(MobileFacade, SelectTransformStartsOnlyOverContent) {
  mobile->CanvasNew(64, 40, 72);
  mobile->BeginSelectTransform(1);
  EXPECT_FALSE(mobile->Canvas()->View()->Floating()->TransformMode()) << "an empty 32-bit layer";
  // With no transform running, both ways of ending one report false.
  EXPECT_FALSE(mobile->CancelSelectTransform());
  EXPECT_FALSE(mobile->DoneSelectTransform(PGF_Nearest));
  int i = 0;
  // AddLayer16 writes the new layer's index to i, which the next line uses to make it active.
  engine->AddLayer16(&i, false, false, 0);
  engine->SetActive(i);
  // Type 2 is the perspective transform. The earlier refusal for an empty layer applies to the
  // 32-bit kind, not to this one.
  mobile->BeginSelectTransform(2);
  ASSERT_TRUE(mobile->Canvas()->View()->Floating()->TransformMode()) << "a 16-bit layer, even empty";
  EXPECT_TRUE(mobile->Canvas()->View()->Floating()->Perspective());
  EXPECT_TRUE(mobile->CancelSelectTransform());
  engine->SetActive(0);
  Paint(engine->ActiveLayer(), 2, 2, 9, 9, 0xFF000000u);
  mobile->BeginSelectTransform(0);
  EXPECT_TRUE(mobile->Canvas()->View()->Floating()->TransformMode());
  // A second start while type 0 is running is ignored: the type stays 0 and one cancel still ends
  // the transform.
  mobile->BeginSelectTransform(3);
  EXPECT_EQ(mobile->Canvas()->View()->Floating()->state.type, 0) << "one already runs";
  EXPECT_TRUE(mobile->CancelSelectTransform());
}

TEST(MobileUtil, ToolsAndColoursOfTheSharedState) {
  CDizovTool tool;
  // The tool functions work on the tool passed in, and choosing one kind replaces the one before
  // it.
  CorvanUtil::SetToolHand(&tool);
  EXPECT_TRUE(CorvanUtil::IsToolHand(&tool));
  EXPECT_FALSE(CorvanUtil::IsToolBrushPen(&tool));
  CorvanUtil::SetToolBrushPen(&tool);
  EXPECT_TRUE(CorvanUtil::IsToolBrushPen(&tool));
  CorvanUtil::SetToolSelectLasso(&tool);
  EXPECT_TRUE(tool.IsSelect());
  // Colours take no object: they go to the control shared by the process, as the last check reads
  // back through AM(), and they stay set after this test.
  CorvanUtil::SetForeColor(TBpp32::FromValue(0xFF102030u));
  CorvanUtil::SetBGColor(TBpp32::FromValue(0xFFA0B0C0u));
  EXPECT_EQ(CorvanUtil::ForeColor().Value(), 0xFF102030u);
  EXPECT_EQ(CorvanUtil::BGColor().Value(), 0xFFA0B0C0u);
  EXPECT_EQ(AM()->control->Color().Value(), 0xFF102030u);
}

}  // namespace
}  // namespace kelm
