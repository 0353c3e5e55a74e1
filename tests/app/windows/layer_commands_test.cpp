// The layers window's commands on a real document: the Layer, Mask, Edit and Convert menus'
// enabled items for each kind of active layer, the commands' undo steps and what undo brings
// back, the mask toggles, the halftone dialog, stretch, opaque, homogenise, rasterize and the
// colour exchange, the Rotate menu's flips and the transform panel's commit, with every dialog
// answered by a script.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QSpinBox>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "app/document/canvas_commands.h"
#include "app/dialogs/canvas_reso_win.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/object/form_object.h"
#include "app/dialogs/homo_win.h"
#include "app/dialogs/distance_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/dialogs/rotate_win.h"
#include "app/frame/main_form.h"
#include "dizov/command/layer_flip.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/filter/halftone_update.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_8.h"
#include "kelm/ui/object_view.h"
#include "platform/key_table.h"
#include "platform/up_down.h"
#include "tests/app/layer_command_fixture.h"
#include "tests/app/typing.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {
namespace {

using kelm::engine_test::LayerPlan;

// Runs the layer window's commands through their menu items, buttons and methods, and judges them
// by what they leave in the engine and in the undo history. A test builds its document with Stack,
// which also starts the step count afresh, queues the answers to coming dialogs in the order of
// asking, runs the command, and compares layers, captions and steps. Several tests take the
// expected pixels from the engine's own rendering or commands. Menu items get their state when a
// menu announces that it will show, so tests emit that signal before judging them.
class LayerCommands : public LayerCommandTest {
 protected:
  // Feeds a made-up key event to the key state table, so a command that looks up Shift or Ctrl
  // finds it held without a keyboard. The state lasts until the matching release is sent, so a
  // press without one would carry into later commands.
  static void Hold(Qt::Key key, bool down) {
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    velmio::KeyStateFilter::Note(&ev);
  }
  // Picks the message boxes out of the dialog log and leaves out the forms. The log grows until
  // ClearLog, so a test that compares the whole list clears it first.
  static std::vector<std::wstring> Questions() {
    std::vector<std::wstring> texts;
    for (const shim::DialogRequest& r : shim::Dialogs::Log()) {
      if (r.kind == shim::DialogRequest::kMessage) texts.push_back(r.text.toStdWString());
    }
    return texts;
  }
};

// Gives one digit per item in the order passed, 1 for enabled, so a failed comparison shows by its
// position which item is wrong.
std::string LayerCmdEnabled(const std::vector<QAction*>& items) {
  std::string s;
  for (QAction* a : items) s += a->isEnabled() ? '1' : '0';
  return s;
}

// The menus judge the active layer: a 32-bit layer at the bottom, the layer under test above it.
TEST_F(LayerCommands, MenusFollowTheActiveLayer) {
  using namespace kelm;
  // The strings hold one digit per menu item in the order noted above each. For the 8-bit layer,
  // 1101111 means that of the first seven items just Rasterize is off.
  struct Row {
    const char* what;
    TLayerType kind;
    bool locked;
    bool twoSelected;
    // Delete, Property, Rasterize, Mask, Stencil, Duplicate, Add 1bpp
    const char* layer;
    // Merge Down, Stretch, Rotate, Move, Expand, Homogenise, ForeColor->Layer, Merge Selected
    const char* edit;
    // To 1bpp, To 8bpp, To Color, Fix Halftone, Opaque, Lineart
    const char* convert;
  };
  const Row rows[] = {
      {"1-bit", LAYER_1BPP, false, false, "1100011", "11111010", "011000"},
      {"8-bit with a halftone", LAYER_8BPP, false, false, "1101111", "11111110", "101100"},
      {"32-bit", LAYER_32BPP, false, false, "1100011", "11110000", "110011"},
      // The engine's opaque and line-art conversions change 32-bit layers only.
      {"64-bit", LAYER_64BPP, false, false, "1100011", "11110000", "110000"},
      {"folder", LAYER_FOLDER, false, false, "1110011", "00110000", "000000"},
      {"vector", LAYER_VECTOR, false, false, "1110011", "11110000", "000000"},
      {"locked 8-bit: the Edit menu offers nothing", LAYER_8BPP, true, false, "0001111", "00000000", "000000"},
      {"two selected: only Move and the merges", LAYER_8BPP, false, true, "0101111", "00010001", "111000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A plan entry is a layer's kind and the index of its parent folder, -1 for none; the last
    // argument is the active index, here the layer under test.
    Stack({{LAYER_32BPP, -1}, {r.kind, -1}}, 1);
    e_->LayerAt(1)->SetLocked(r.locked);
    // Fix Halftone needs a halftone to work on, so the 8-bit rows get one; a lock or a second
    // selected layer still turns the item off.
    if (r.kind == LAYER_8BPP) e_->LayerAt(1)->Prop().halftoneType = HALFTONE_CIRCLE;
    if (r.twoSelected) *e_->layers.sel.items[0] = true;
    // Emitting aboutToShow runs the enabling rules connected to it without putting a popup on
    // screen.
    FormLayer->LayerMenu->aboutToShow();
    FormLayer->EditMenu->aboutToShow();
    FormLayer->ConvertMenu->aboutToShow();
    TFormLayer* f = FormLayer;
    EXPECT_EQ(LayerCmdEnabled({f->LayerDeleteItem, f->LayerPropertyItem, f->LayerRasterItem, f->LayerMaskItem,
                               f->LayerMaskInverseItem, f->LayerCopyItem, f->LayerAdd1Item}),
              r.layer);
    EXPECT_EQ(LayerCmdEnabled({f->EditMergeItem, f->EditStretchItem, f->EditRotateItem, f->EditMoveItem,
                               f->EditExpandItem, f->EditHomogenItem, f->EditFore2LayerItem, f->EditMergeSelectedItem}),
              r.edit);
    EXPECT_EQ(LayerCmdEnabled({f->Convert1bppItem, f->Convert8bppItem, f->Convert32bppItem, f->ConvertHalftoneItem,
                               f->ConvertAlphaItem, f->ConvertBrightItem}),
              r.convert);
    EXPECT_FALSE(f->LayerAdd64Item->isVisible());
    EXPECT_FALSE(f->LayerAdd16Item->isVisible());
    EXPECT_FALSE(f->LayerAddPenItem->isVisible());
  }
}

// A click on the window's menu bar opens the menu with its rules applied afresh.
TEST_F(LayerCommands, MenuBarOpensEachMenuWithItsRules) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  FormLayer->show();
  FormLayer->resize(230, 400);
  FormLayer->FormResize(MainForm);
  QCoreApplication::processEvents();
  QMenuBar* bar = FormLayer->MainMenu;
  ASSERT_EQ(bar->actions().size(), 4);
  // Set wrong on purpose: the item can be found enabled below only if opening the menu judged it
  // again.
  FormLayer->LayerDeleteItem->setEnabled(false);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(FormLayer->LayerMenu->menuAction()).center());
  // The popup opens through the event loop, so the test waits for up to two seconds instead of
  // expecting it right after the click.
  ASSERT_TRUE(WaitUntil([] { return FormLayer->LayerMenu->isVisible(); }, 2000));
  EXPECT_TRUE(FormLayer->LayerDeleteItem->isEnabled());
  // An open popup would receive the next click in place of the menu bar.
  FormLayer->LayerMenu->close();
  e_->LayerAt(1)->SetLocked(true);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(FormLayer->EditMenu->menuAction()).center());
  ASSERT_TRUE(WaitUntil([] { return FormLayer->EditMenu->isVisible(); }, 2000));
  EXPECT_FALSE(FormLayer->EditMoveItem->isEnabled());
  FormLayer->EditMenu->close();
  // The list sits below the menu bar and the top panel.
  EXPECT_EQ(FormLayer->ListTop(), FormLayer->MenuHeight() + CDizov::MagInt(73));
  // Rules out a menu height of 0, with which the sum above would hold without a menu bar in the
  // layout.
  EXPECT_GT(FormLayer->MenuHeight(), 0);
}

TEST_F(LayerCommands, MaskMenuAndMaskChecks) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  e_->LayerAt(1)->SetMasking(true);
  // Masking type 1 is the inverted mask, so the tick belongs to the inverse item and the plain one
  // stays clear.
  e_->LayerAt(1)->SetMaskingType(1);
  FormLayer->LayerMenu->aboutToShow();
  EXPECT_FALSE(FormLayer->LayerMaskItem->isChecked());
  EXPECT_TRUE(FormLayer->LayerMaskInverseItem->isChecked());
  FormLayer->MaskMenu->aboutToShow();
  EXPECT_TRUE(FormLayer->LayerAddLMItem->isEnabled());
  EXPECT_FALSE(FormLayer->LayerRemoveLMItem->isEnabled());
  FormLayer->AddLayerLM();
  EXPECT_EQ(LastCaption(), "Layer Mask");
  FormLayer->MaskMenu->aboutToShow();
  EXPECT_TRUE(FormLayer->LayerRemoveLMItem->isEnabled());
  EXPECT_TRUE(FormLayer->LayerEnableLMItem->isChecked());
}

TEST_F(LayerCommands, BusyDocumentOrNoDocumentDisablesEveryItem) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  // Announces all four menus before reading, so a call reflects the document's state at that
  // moment and not an earlier one.
  const auto all = [] {
    TFormLayer* f = FormLayer;
    f->LayerMenu->aboutToShow();
    f->EditMenu->aboutToShow();
    f->ConvertMenu->aboutToShow();
    f->MaskMenu->aboutToShow();
    return LayerCmdEnabled({f->LayerAdd1Item, f->LayerDeleteItem, f->LayerPropertyItem, f->LayerAddCustomItem,
                            f->LayerAddFileItem, f->EditMoveItem, f->EditMergeSelectedItem, f->Convert1bppItem,
                            f->LayerAddLMItem});
  };
  // Without this the all-zero strings below would prove nothing, since the items might have been
  // disabled from the start.
  EXPECT_NE(all(), "000000000");
  e_->SetWorking(true);
  EXPECT_EQ(all(), "000000000");
  e_->SetWorking(false);
  CloseAll();
  EXPECT_EQ(all(), "000000000");
  // Every command does nothing without a document.
  FormLayer->AddLayer1();
  FormLayer->OnMask();
  FormLayer->OnRasterize();
  FormLayer->PopupHalftone(0);
  FormLayer->PopupProp(0);
  FormLayer->AddCustomLayer(0);
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

// One row of the command table: the stack to start from, the action, and what must hold
// afterwards. run is a function so a row can click a button, call a method or hold a key around
// the call.
struct LayerCmdCase {
  const char* what;
  std::vector<LayerPlan> plan;
  int active;
  std::function<void()> run;
  std::string caption;  // of the new undo step; empty: none
  int layers;           // afterwards
  int activeAfter;
  kelm::TLayerType kind;  // of the active layer afterwards
};

TEST_F(LayerCommands, CommandsRecordOneStepThatUndoes) {
  using namespace kelm;
  // Index 0 is the bottom layer. An added layer goes above the active one, so active 0 gives the
  // new layer index 1; with Shift or Ctrl it goes below, so active 1 also gives index 1 and the
  // 8-bit layer moves up to 2.
  const std::vector<LayerPlan> two = {{LAYER_32BPP, -1}, {LAYER_8BPP, -1}};
  TFormLayer* f = FormLayer;
  const LayerCmdCase cases[] = {
      {"add 1bpp above", two, 0, [f] { f->AddLayer1(); }, "Layer Add (1bpp)", 3, 1, LAYER_1BPP},
      {"add 1bpp below with Shift", two, 1,
       [f] {
         // Held just around the command and released in the same row, since the key table outlives
         // the row.
         Hold(Qt::Key_Shift, true);
         f->AddLayer1();
         Hold(Qt::Key_Shift, false);
       },
       "Layer Add (1bpp)", 3, 1, LAYER_1BPP},
      {"add 1bpp below with Ctrl", two, 1,
       [f] {
         Hold(Qt::Key_Control, true);
         f->SpeedButtonAdd1->click();
         Hold(Qt::Key_Control, false);
       },
       "Layer Add (1bpp)", 3, 1, LAYER_1BPP},
      {"the 8bpp button", two, 1, [f] { f->SpeedButtonAdd8->click(); }, "Layer Add (8bpp)", 3, 2, LAYER_8BPP},
      {"the colour button", two, 1, [f] { f->SpeedButtonAdd32->click(); }, "Layer Add (32bpp)", 3, 2, LAYER_32BPP},
      {"the vector button", two, 1, [f] { f->SpeedButtonAddVector->click(); }, "Layer Add (Vector)", 3, 2,
       LAYER_VECTOR},
      {"the folder button", two, 1, [f] { f->SpeedButtonAddFolder->click(); }, "Layer Add (Folder)", 3, 2,
       LAYER_FOLDER},
      {"add mask layer", two, 1, [f] { f->AddLayerMask(); }, "Layer Add (Mask)", 3, 2, LAYER_8BPP},
      {"the delete button", two, 1, [f] { f->SpeedButtonRemove->click(); }, "Layer (Delete)", 1, 0, LAYER_32BPP},
      {"duplicate", two, 1, [f] { f->OnDuplicate(); }, "Layer (Duplicate)", 3, 2, LAYER_8BPP},
      {"merge down", two, 1, [f] { f->OnMergeDown(); }, "Merge Down", 1, 0, LAYER_32BPP},
      {"mask on an 8-bit layer", two, 1, [f] { f->OnMask(); }, "Mask", 2, 1, LAYER_8BPP},
      {"foreground colour to layer colour", two, 1, [f] { f->OnFore2Layer(); }, "LayerColor", 2, 1, LAYER_8BPP},
      {"rasterize a vector layer: a 32-bit copy above", {{LAYER_32BPP, -1}, {LAYER_VECTOR, -1}}, 1,
       [f] { f->OnRasterize(); }, "Layer (Rasterize)", 3, 2, LAYER_32BPP},
      {"rasterize a 32-bit layer adds nothing", two, 0, [f] { f->OnRasterize(); }, "", 2, 0, LAYER_32BPP},
      {"to 1bpp", two, 1, [f] { f->Convert1bppItemClick(); }, "Layer (to 1bpp)", 2, 1, LAYER_1BPP},
      {"to colour", two, 1, [f] { f->Convert32bppItemClick(); }, "Layer (to 32bpp)", 2, 1, LAYER_32BPP},
  };
  for (const LayerCmdCase& c : cases) {
    SCOPED_TRACE(c.what);
    Stack(c.plan, c.active);
    const int before = e_->LayerNum();
    c.run();
    EXPECT_EQ(LastCaption(), c.caption);
    EXPECT_EQ(Steps(), c.caption.empty() ? 0 : 1);
    EXPECT_EQ(e_->LayerNum(), c.layers);
    EXPECT_EQ(e_->ActiveIndex(), c.activeAfter);
    ASSERT_NE(e_->ActiveLayer(), nullptr);
    EXPECT_EQ(e_->ActiveLayer()->Type(), c.kind);
    if (!c.caption.empty()) {
      // Undo has to restore the count and also the kind of the layer that was on top: after the
      // conversion to 1bpp, index 1 must be 8-bit again.
      MainForm->ActionEditUndoExecute(nullptr);
      EXPECT_EQ(e_->LayerNum(), before);
      EXPECT_EQ(e_->LayerAt(c.plan.size() - 1)->Type(), c.plan.back().kind);
    }
  }
}

TEST_F(LayerCommands, MaskAndStencilToggleInOneStepEach) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  struct Step {
    void (TFormLayer::*command)();
    bool masking;
    int type;
  };
  // A toggle for the type in force switches masking off; the other toggle keeps masking on and
  // changes the type. So the third step gives type 0, the fourth changes it to 1, and the fifth
  // switches off.
  const Step steps[] = {{&TFormLayer::OnMask, true, 0},
                        {&TFormLayer::OnMask, false, 0},
                        {&TFormLayer::OnMask, true, 0},
                        {&TFormLayer::OnMaskInv, true, 1},
                        {&TFormLayer::OnMaskInv, false, 1},
                        {&TFormLayer::OnMaskInv, true, 1},
                        {&TFormLayer::OnMask, true, 0}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n);
    (FormLayer->*s.command)();
    EXPECT_EQ(Steps(), ++n);
    EXPECT_EQ(LastCaption(), "Mask");
    EXPECT_EQ(l->Masking(), s.masking);
    if (s.masking) {
      EXPECT_EQ(l->MaskingType(), s.type);
    }
  }
  // Takes back the last step alone, the change from inverse to plain mask, so the type returns to
  // 1.
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(l->MaskingType(), 1);
}

// The action path skips the menu's rule: a layer that cannot mask stays as it is.
TEST_F(LayerCommands, MaskActionsRefuseALayerThatCannotMask) {
  using namespace kelm;
  const struct {
    const char* what;
    std::vector<LayerPlan> plan;
    int active;
    bool clipped;
  } rows[] = {
      {"the bottom layer masks nothing", {{LAYER_8BPP, -1}, {LAYER_32BPP, -1}}, 0, false},
      {"a 32-bit layer", {{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1, false},
      {"a clipped 8-bit layer", {{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Stack(r.plan, r.active);
    // Clipping is set on the layer directly, after the stack is built, and adds no step of its
    // own; the count below must stay 0 in all three rows.
    e_->ActiveLayer()->SetClipping(r.clipped);
    FormLayer->OnMask();
    FormLayer->OnMaskInv();
    EXPECT_FALSE(e_->ActiveLayer()->Masking());
    EXPECT_EQ(Steps(), 0);
  }
}

TEST_F(LayerCommands, LayerColourBothWays) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  AM()->control->SetColor(TBpp32{10, 20, 30, 255});
  FormLayer->OnFore2Layer();
  EXPECT_EQ(e_->LayerAt(1)->Color().Value(), (TBpp32{10, 20, 30, 255}.Value()));
  // Written straight to the layer, so the value differs from the foreground colour and the copy in
  // the other direction can be seen.
  e_->LayerAt(1)->SetColor(TBpp32{1, 2, 3, 255});
  FormLayer->OnLayer2Fore();
  EXPECT_EQ(AM()->control->Color().Value(), (TBpp32{1, 2, 3, 255}.Value()));
  // The newest step is still the one from OnFore2Layer, as copying to the foreground recorded
  // none; undo puts back the opaque black the layer had before it, over the colour written
  // directly.
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(e_->LayerAt(1)->Color().Value(), 0xFF000000u);
}

TEST_F(LayerCommands, RasterizedFolderEqualsItsComposite) {
  using namespace kelm;
  // Layers 1 and 2 name index 3 as their parent: a folder lies above its children in the stack.
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, 3}, {LAYER_32BPP, 3}, {LAYER_FOLDER, -1}}, 3);
  // Two 30 by 20 blocks, the second shifted by 10 and 5 and half transparent, so the overlap from
  // (10, 5) to (29, 19) tests the blending and not just a copy.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      e_->LayerAt(1)->img32.PixelSet(x, y, TBpp32{200, 0, 0, 255});
      e_->LayerAt(2)->img32.PixelSet(x + 10, y + 5, TBpp32{0, 100, 0, 128});
    }
  }
  e_->LayerAt(2)->SetMode(BLEND_MUL);
  e_->LayerAt(3)->SetMode(BLEND_NORMAL);
  CImageTile<CImage32, 128> expected;
  // The reference is rendered before the command runs, while the document has no rasterized copy.
  e_->Raster()->RasterizeLayer(&expected, e_->LayerAt(3));
  FormLayer->OnRasterize();
  ASSERT_EQ(e_->LayerNum(), 5);
  EXPECT_EQ(LastCaption(), "Layer (Rasterize)");
  // Directly above the folder, in the folder's parent; the folder stays.
  EXPECT_TRUE(e_->LayerAt(3)->IsFolder());
  const CDizovLayer* copy = e_->LayerAt(4);
  ASSERT_TRUE(copy->Is32Bpp());
  EXPECT_EQ(copy->ParentID(), -1);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      ASSERT_EQ(copy->img32.PixelGet(x, y).Value(), expected.PixelGet(x, y).Value()) << x << "," << y;
    }
  }
}

TEST_F(LayerCommands, HalftoneDialogRecordsItsStep) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  // An index naming no layer opens nothing.
  for (int index : {-1, 2, 1000}) FormLayer->PopupHalftone(index);
  EXPECT_EQ(shim::Dialogs::Log().size(), 0u);
  // OK without a change still records the step and keeps the halftone.
  AnswerForm<TFormLayerHalftone>(nullptr);
  FormLayer->PopupHalftone(1);
  EXPECT_EQ(LastCaption(), "Layer Property (Halftone)");
  EXPECT_EQ(l->HalftoneType(), HALFTONE_NONE);
  AnswerForm<TFormLayerHalftone>([](TFormLayerHalftone* h) {
    h->CheckBoxHalftone->setChecked(true);
    h->ComboBoxHalftoneType->setCurrentIndex(2);
    h->ComboBoxHalftoneLine->setEditText(QStringLiteral("45"));
  });
  FormLayer->PopupHalftone(1);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(l->HalftoneType(), HALFTONE_YLINE);
  EXPECT_EQ(l->HalftoneLine(), 45);
  // A line count that is no number drops the result.
  AnswerForm<TFormLayerHalftone>([](TFormLayerHalftone* h) { h->ComboBoxHalftoneLine->setEditText(QStringLiteral("x")); });
  // The form is answered with OK, yet the unusable line count discards the whole result: no step
  // is added and the 45 from before stays.
  FormLayer->PopupHalftone(1);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(l->HalftoneLine(), 45);
  // Undoes the second step, the one that set the halftone; the first kept the type at none, so
  // none is what comes back.
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(l->HalftoneType(), HALFTONE_NONE);
}

// The halftone dialog as the user opens it, by a double click on an 8-bit layer's halftone band
// in the object window: the preview is the white-to-black ramp screened exactly as the layer's
// own halftone render screens it, follows the user's changes in the dialog, and shows the plain
// ramp when the screen is switched off. Inside its one-pixel frame.
TEST_F(LayerCommands, HalftonePreviewIsTheLayersScreen) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  FormObject->ShowPopups = false;
  FormObject->show();
  FormObject->resize(212, FormObject->PanelTop() + 240);
  FormObject->FormResize(MainForm);
  QCoreApplication::processEvents();

  // Sends the click to the top-level window at the control's place, so Qt finds the target itself
  // as it does with a real mouse; a control that is covered or misplaced would not get it.
  const auto click = [](QWidget* target) {
    QWidget* top = target->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(top, target->rect().center()));
  };
  // start is set on the layer before the dialog opens and has to be back after Cancel; shown is
  // what the layer and the preview have while the dialog is open, after user has acted.
  struct Case {
    const char* name;
    THalftoneType start;
    int startLine;
    std::function<void(TFormLayerHalftone*)> user;
    THalftoneType shown;
    int shownLine;
  } const cases[] = {
      {"Apply checked", HALFTONE_NONE, 60, [&](TFormLayerHalftone* h) { click(h->CheckBoxHalftone); },
       HALFTONE_CIRCLE, 60},
      // Typed after the layer's "6": every key release updates the layer and the preview.
      {"line count typed", HALFTONE_XLINE, 6,
       [&](TFormLayerHalftone* h) {
         click(h->ComboBoxHalftoneLine);
         QTest::keyClick(h->windowHandle(), Qt::Key_5);
       },
       HALFTONE_XLINE, 65},
      {"Apply cleared", HALFTONE_YLINE, 30, [&](TFormLayerHalftone* h) { click(h->CheckBoxHalftone); },
       HALFTONE_NONE, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    l->SetHalftone(c.start, c.startLine, true);
    bool answered = false;
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      auto* h = dynamic_cast<TFormLayerHalftone*>(r.form);
      // An ASSERT cannot be used in a lambda that returns a value, so the null case is reported
      // and then answered with Cancel.
      EXPECT_NE(h, nullptr);
      if (h == nullptr) return int(shim::mrCancel);
      answered = true;
      // Clicks need a native window to go to, so the form is shown before the user part runs.
      h->show();
      QCoreApplication::processEvents();
      c.user(h);
      QCoreApplication::processEvents();
      // The layer changes while the dialog is still open: the edits are applied live and not first
      // on OK.
      EXPECT_EQ(l->HalftoneType(), c.shown);
      EXPECT_EQ(l->HalftoneLine(), c.shownLine);
      const CImage32& view = h->Preview;
      const int w = view.Width(), ht = view.Height();
      EXPECT_EQ(w, 220);
      EXPECT_EQ(ht, 69);
      // The ramp the preview screens, and the layer's render of it: densities in an 8-bit image
      // through the layer's own screen.
      CImage32 ramp(w, ht);
      // With no halftone passed the function draws the bare ramp, which serves as the source for
      // the comparison.
      CDizovViewObject::DrawHalftonePreview(&ramp, 0, 0, w, ht, nullptr);
      CImageTile<CImage8, 128> density;
      CImageTile<CImage1, 128> dots;
      density.Resize(256, 128);
      dots.Resize(256, 128);
      // Density is the reverse of brightness: a white ramp pixel of 255 gives density 0, a black
      // one of 0 gives 255.
      for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) density.PixelSet(x, y, TBpp8{uint8_t(255 - ramp.PixelGetY(x, y))});
      if (c.shown != HALFTONE_NONE) UpdateHalftone(l->halftoneData, dots, density, 0, 0, 256, 128, 0, 0);
      int black = 0, white = 0, mismatched = 0;
      // Leaves out the outermost pixels, where the frame is drawn over the picture.
      for (int y = 1; y + 1 < ht; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
          const uint32_t got = view.PixelGet(x, y).Value();
          const uint32_t want = c.shown == HALFTONE_NONE ? ramp.PixelGet(x, y).Value()
                                : dots.PixelGet(x, y).v != 0 ? 0xFF000000u
                                                             : 0xFFFFFFFFu;
          mismatched += got != want;
          black += got == 0xFF000000u;
          white += got == 0xFFFFFFFFu;
        }
      }
      EXPECT_EQ(mismatched, 0);
      // For 220 by 69 this is 218 * 67 = 14606 pixels, so dots and paper each need more than 1460.
      const int inside = (w - 2) * (ht - 2);
      if (c.shown != HALFTONE_NONE) {
        // A screen: dots and paper only, both plentiful.
        EXPECT_EQ(black + white, inside);
        EXPECT_GT(black, inside / 10);
        EXPECT_GT(white, inside / 10);
      } else {
        // A ramp is mostly greys, so pure black and pure white together stay under half; its
        // brightness falls from the top left to the bottom right.
        EXPECT_LT(black + white, inside / 2);
        EXPECT_GT(view.PixelGetY(2, 2), view.PixelGetY(w - 3, ht - 3));
      }
      // The frame: black at half opacity over what lies under it.
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w / 2, 0}, std::pair{0, ht / 2}, std::pair{w - 1, ht - 1}}) {
        // Halving white gives 127 and halving black 0; the tolerance of 1 absorbs rounding in the
        // blend.
        const int under = c.shown == HALFTONE_NONE ? ramp.PixelGetY(x, y)
                          : dots.PixelGet(x, y).v != 0 ? 0 : 255;
        EXPECT_NEAR(view.PixelGetY(x, y), under / 2, 1) << x << "," << y;
      }
      h->hide();
      return int(shim::mrCancel);
    });
    const QPoint band(40, FormObject->PanelTop() + CDizov::MagInt(70) + 30);
    QTest::mouseDClick(FormObject->windowHandle(), Qt::LeftButton, Qt::NoModifier, band);
    // The checks sit inside the script, so without this a double click that opened nothing could
    // pass unnoticed.
    EXPECT_TRUE(answered);
    // Cancel gives the layer its halftone back.
    EXPECT_EQ(l->HalftoneType(), c.start);
    EXPECT_EQ(l->HalftoneLine(), c.startLine);
  }
  FormObject->hide();
}

// The layer keeps room for its old size after a stretch: its coloured area shows the new size.
TEST_F(LayerCommands, StretchRoundsAsksAndResamples) {
  using namespace kelm;
  const std::wstring expand = S(TDizovString(40));
  // The size is rounded to whole pixels, 150.5 to 151 and 99.4 to 99, and the question naming the
  // result comes when the entry had a fraction. Whole entries ask nothing, and 0 is raised to 1.
  const struct {
    double w, h;
    int answer;  // to the question; -1 none asked
    int newW, newH;
    std::vector<std::wstring> asked;
  } rows[] = {
      {150.5, 99.4, NDialog::RESULT_OK, 151, 99, {expand + L"\n\n151 px * 99 px"}},
      {150.5, 99.4, NDialog::RESULT_CANCEL, 100, 100, {expand + L"\n\n151 px * 99 px"}},
      {200, 40, -1, 200, 40, {}},
      {0, 0, -1, 1, 1, {}},
      {100, 100, -1, 100, 100, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
    // The canvas goes back to 100 by 100 for each row, the size that counts as unchanged in the
    // step check at the end.
    e_->Initialize(100, 100);
    Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
    CDizovLayer* l = e_->LayerAt(1);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) l->img32.PixelSet(x, y, TBpp32{0, 0, 255, 255});
    }
    shim::Dialogs::ClearLog();
    // The size form is answered first and the question second, so the question's result is queued
    // after this script.
    AnswerForm<TFormCanvasReso>([&r](TFormCanvasReso* f) {
      EXPECT_FALSE(f->EditDpi->isEnabled());
      f->Sizes.Size.SetX(r.w, 350);
      f->Sizes.Size.SetY(r.h, 350);
    });
    if (r.answer >= 0) shim::Dialogs::PushResult(r.answer);
    FormLayer->EditStretchItemClick();
    EXPECT_EQ(Questions(), r.asked);
    // Places outside the image count as transparent, so the probes just past the new edge also
    // work when the image is no larger than the new size.
    const auto alpha = [l](int x, int y) {
      return x < l->img32.Width() && y < l->img32.Height() ? int(l->img32.PixelGet(x, y).a) : 0;
    };
    EXPECT_EQ(alpha(r.newW - 1, r.newH - 1), 255);
    EXPECT_EQ(alpha(r.newW, 0), 0);
    EXPECT_EQ(alpha(0, r.newH), 0);
    EXPECT_EQ(Steps(), r.newW != 100 || r.newH != 100 ? 1 : 0);
  }
}

TEST_F(LayerCommands, OpaqueAndLineartAskThenConvert) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->SetName(L"Ink");
  // A half-covered black pixel: over white, alpha 128 leaves 255 - 128 = 127 in each colour
  // channel, the value expected after the conversion.
  l->img32.PixelSet(3, 4, TBpp32{0, 0, 0, 128});
  shim::Dialogs::PushResult(NDialog::RESULT_CANCEL);
  FormLayer->ConvertAlphaItemClick();
  EXPECT_EQ(Steps(), 0);
  shim::Dialogs::PushResult(NDialog::RESULT_OK);
  FormLayer->ConvertAlphaItemClick();
  EXPECT_EQ(Questions().back(), L"Opacify the transparent area of Ink?");
  EXPECT_EQ(LastCaption(), "Layer (Opaque)");
  EXPECT_EQ(l->img32.PixelGet(3, 4).Value(), (TBpp32{127, 127, 127, 255}.Value()));
  shim::Dialogs::PushResult(NDialog::RESULT_OK);
  FormLayer->ConvertBrightItemClick();
  EXPECT_EQ(LastCaption(), "Layer (Lineart)");
  EXPECT_EQ(Steps(), 2);
}

// The window's own commands remove without asking; the asking form names a layer selected alone
// and removes only on OK.
TEST_F(LayerCommands, RemovalAsksOnlyInItsAskingForm) {
  using namespace kelm;
  const std::wstring ask = L"Proceed to delete the layer?";
  struct Case {
    const char* name;
    bool ask, twoSelected;
    int answer;  // -1: nothing asked
    int layersAfter;
    std::wstring question;
  };
  const Case cases[] = {
      {"tool button and menus", false, false, -1, 2, L""},
      {"asked, Cancel", true, false, NDialog::RESULT_CANCEL, 3, ask + L"\n\nInk"},
      {"asked, OK", true, false, NDialog::RESULT_OK, 2, ask + L"\n\nInk"},
      {"asked with two selected, OK", true, true, NDialog::RESULT_OK, 1, ask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three layers with the top one active leave 2 after a single removal and 1 when index 1 is
    // selected as well.
    Stack({{LAYER_32BPP, -1}, {LAYER_32BPP, -1}, {LAYER_32BPP, -1}}, 2);
    e_->LayerAt(2)->SetName(L"Ink");
    if (c.twoSelected) *e_->layers.sel.items[1] = true;
    shim::Dialogs::ClearLog();
    if (c.answer >= 0) shim::Dialogs::PushResult(c.answer);
    FormLayer->RemoveLayer(c.ask);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    const std::vector<std::wstring> asked = Questions();
    if (c.answer < 0) {
      EXPECT_TRUE(asked.empty());
    } else {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0], c.question);
    }
    EXPECT_EQ(e_->LayerNum(), c.layersAfter);
  }
}

TEST_F(LayerCommands, ConvertToGreyAsksOnlyForAColouredMonoLayer) {
  using namespace kelm;
  const std::wstring ask = L"Apply the layer color to the opacity level?";
  const struct {
    const char* what;
    // Components run blue, green, red, alpha, so {0, 0, 255, 255} is red.
    TBpp32 colour;
    int answer;  // -1: nothing asked
  } rows[] = {{"black asks nothing", TBpp32{0, 0, 0, 255}, -1},
              {"red, No still converts", TBpp32{0, 0, 255, 255}, NDialog::RESULT_NO},
              {"red, Yes", TBpp32{0, 0, 255, 255}, NDialog::RESULT_YES}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Stack({{LAYER_32BPP, -1}, {LAYER_1BPP, -1}}, 1);
    e_->LayerAt(1)->SetColor(r.colour);
    shim::Dialogs::ClearLog();
    if (r.answer >= 0) shim::Dialogs::PushResult(r.answer);
    FormLayer->Convert8bppItemClick();
    EXPECT_EQ(Questions(), r.answer >= 0 ? std::vector<std::wstring>{ask} : std::vector<std::wstring>{});
    // The answer does not decide whether to convert: No gives an 8-bit layer just as Yes does.
    EXPECT_TRUE(e_->LayerAt(1)->Is8Bpp());
    EXPECT_EQ(LastCaption(), "Layer (to 8bpp)");
  }
}

TEST_F(LayerCommands, ExpandContractAndFixHalftone) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->img8.PixelSet(10, 10, TBpp8{255});
  AnswerForm<TFormSelectExtend>([](TFormSelectExtend* f) {
    EXPECT_EQ(f->windowTitle().toStdString(), "Expand Image Area");
    EXPECT_TRUE(f->CheckBoxRound->isEnabled());
    f->UpDownPixel->SetPosition(2);
    // Without rounding the single pixel grows to a square reaching 2 in both directions, 8 to 12,
    // so the corner (12, 12) is filled while (13, 10), 3 away, is not.
    f->CheckBoxRound->setChecked(false);
  });
  FormLayer->EditExpandItemClick();
  EXPECT_EQ(LastCaption(), "Layer (Extend)");
  EXPECT_EQ(l->img8.PixelGet(12, 12).v, 255);
  EXPECT_EQ(l->img8.PixelGet(13, 10).v, 0);
  AnswerForm<TFormSelectExtend>([](TFormSelectExtend* f) {
    EXPECT_EQ(f->windowTitle().toStdString(), "Contract Image Area");
    // Taking 1 off the square leaves 9 to 11: the corner (12, 12) goes and the centre (10, 10)
    // stays.
    f->UpDownPixel->SetPosition(1);
  });
  FormLayer->EditContractItemClick();
  EXPECT_EQ(LastCaption(), "Layer (Shrink)");
  EXPECT_EQ(l->img8.PixelGet(12, 12).v, 0);
  EXPECT_EQ(l->img8.PixelGet(10, 10).v, 255);
  AnswerForm<TFormSelectExtend>(nullptr, shim::mrCancel);
  FormLayer->EditExpandItemClick();
  EXPECT_EQ(Steps(), 2);

  l->SetHalftone(HALFTONE_CIRCLE, 60, true);
  l->SetName(L"Dots");
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(NDialog::RESULT_OK);
  FormLayer->ConvertHalftoneItemClick();
  EXPECT_EQ(Questions(), std::vector<std::wstring>{L"Stabilize the halftone of Dots?"});
  EXPECT_EQ(LastCaption(), "Layer (fix)");
  EXPECT_EQ(l->HalftoneType(), HALFTONE_NONE);
  // Fixing clears the type but keeps the line count.
  EXPECT_EQ(l->HalftoneLine(), 60);
}

TEST_F(LayerCommands, HomogeniseLevelFromItsText) {
  // Integers are held within 0 to 255, so 300 gives 255 and -4 gives 0. Text that is not an int,
  // because it has a fraction, is empty or is too large, falls back to 255.
  const struct {
    const char* text;
    int level;
  } rows[] = {{"128", 128}, {"300", 255}, {"-4", 0}, {"abc", 255}, {"", 255}, {"4.5", 255}, {"99999999999", 255}};
  for (const auto& r : rows) EXPECT_EQ(TFormHomo::Value(QString::fromLatin1(r.text)), r.level) << r.text;
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  e_->LayerAt(1)->img8.PixelSet(2, 2, TBpp8{40});
  AnswerForm<TFormHomo>([](TFormHomo* h) { h->EditValue->setText(QStringLiteral("300")); });
  FormLayer->EditHomogenItemClick();
  EXPECT_EQ(e_->LayerAt(1)->img8.PixelGet(2, 2).v, 255);
  EXPECT_EQ(LastCaption(), "Layer (Homogenize)");
}

TEST_F(LayerCommands, OffsetIsHeldWithinTheCanvas) {
  // Typed one row after the other on the 64 x 48 document: text that is no number keeps the
  // distance before it; sizes past int's range are held in floating point before truncation.
  const struct {
    const char* x;
    const char* y;
    int dx, dy;
  } rows[] = {{"5", "-3", 5, -3},          {"1000", "-1000", 64, -48}, {"x", "", 64, -48},
              {"-64", "48", -64, 48},      {"2.5", "-2.5", 2, -2},     {"1e30", "-1e30", 64, -48},
              {"-1e300", "1e300", -64, 48}};
  // The limits are the canvas size in both directions, 64 and 48, and fractions are cut toward
  // zero: 2.5 gives 2 and -2.5 gives -2. The rows depend on their order: x and the empty text
  // repeat the 64 and -48 of the row before.
  for (const auto& r : rows) {
    TypeText(FormOffset->EditX, QString::fromLatin1(r.x));
    TypeText(FormOffset->EditY, QString::fromLatin1(r.y));
    // No row expects 1, so a distance that GetOffset failed to write is noticed.
    int dx = 1, dy = 1;
    FormOffset->GetOffset(&dx, &dy);
    EXPECT_EQ(dx, r.dx) << r.x;
    EXPECT_EQ(dy, r.dy) << r.y;
  }
}

TEST_F(LayerCommands, OffsetAndAlignMoveTheLayer) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->img8.PixelSet(10, 10, TBpp8{255});
  // Takes canvas coordinates and subtracts the layer's offset, because a move may change the
  // offset, the pixels or both.
  const auto at = [l](int x, int y) { return int(l->img8.PixelGet(x - l->OfsX(), y - l->OfsY()).v); };
  AnswerForm<TFormOffset>([](TFormOffset* f) {
    TypeText(f->EditX, QStringLiteral("0"));
    TypeText(f->EditY, QStringLiteral("0"));
  });
  FormLayer->EditMoveOffsetItemClick();
  EXPECT_EQ(Steps(), 0);
  AnswerForm<TFormOffset>([](TFormOffset* f) {
    TypeText(f->EditX, QStringLiteral("5"));
    TypeText(f->EditY, QStringLiteral("-3"));
  });
  FormLayer->EditMoveOffsetItemClick();
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(at(15, 7), 255);
  // Top left: the inked pixel goes to the corner.
  FormLayer->MoveAlign(0);
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(at(0, 0), 255);
}

// The Rotate menu's flips reach the layer commands: a marked pixel of the 64 x 48 layer goes to
// its mirror place, one step each with the command's caption; undo brings it back. A folder
// flips under its own caption.
TEST_F(LayerCommands, RotateMenuFlipsTheLayer) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  CDizovLayer* l = e_->LayerAt(1);
  l->img8.PixelSet(10, 12, TBpp8{255});
  // Captures l by reference, so after l is pointed at the folder's child further down the same
  // helper reads that layer.
  const auto at = [&l](int x, int y) { return int(l->img8.PixelGet(x - l->OfsX(), y - l->OfsY()).v); };
  // trigger() does nothing on a disabled item, so the enabling rules are run and checked first.
  FormLayer->EditMenu->aboutToShow();
  ASSERT_TRUE(FormLayer->EditRotateMirrorItem->isEnabled());
  ASSERT_TRUE(FormLayer->EditRotateUpsideItem->isEnabled());
  FormLayer->EditRotateMirrorItem->trigger();
  EXPECT_EQ(LastCaption(), "Layer Mirror");
  // A column x goes to 63 - x, so 10 becomes 53; the second flip takes row 12 to 47 - 12 = 35.
  EXPECT_EQ(at(53, 12), 255);
  EXPECT_EQ(at(10, 12), 0);
  FormLayer->EditRotateUpsideItem->trigger();
  EXPECT_EQ(LastCaption(), "Layer Upside Down");
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(at(53, 35), 255);
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(at(53, 12), 255);
  EXPECT_EQ(at(53, 35), 0);

  Stack({{LAYER_8BPP, 1}, {LAYER_FOLDER, -1}}, 1);
  l = e_->LayerAt(0);
  l->img8.PixelSet(10, 12, TBpp8{255});
  FormLayer->EditMenu->aboutToShow();
  ASSERT_TRUE(FormLayer->EditRotateMirrorItem->isEnabled());
  FormLayer->EditRotateMirrorItem->trigger();
  EXPECT_EQ(LastCaption(), "Folder Mirror");
  EXPECT_EQ(at(53, 12), 255);
}

// The Rotate menu's turns reach the layer turn command with their kinds: each item leaves the
// 8-bit layer as the command's own turn of that kind does, in one "Layer (Rotate)" step; "Rotate..."
// turns by the dialog's angle (90 clockwise: the command's -90) in one "Rotate Layer" step.
TEST_F(LayerCommands, RotateMenuTurnsTheLayer) {
  using namespace kelm;
  const auto fresh = [this] {
    Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
    CDizovLayer* l = e_->LayerAt(1);
    // A horizontal run of ten pixels away from the canvas centre, so the tested turns change its
    // place or direction.
    for (int x = 10; x < 20; ++x) l->img8.PixelSet(x - l->OfsX(), 12 - l->OfsY(), TBpp8{255});
    l->OnUpdate(true);
  };
  // The inked pixels with their canvas places.
  const auto ink = [this] {
    CDizovLayer* l = e_->LayerAt(1);
    // An entry is canvas x, canvas y and density, so two results are equal only if place and
    // strength agree.
    std::vector<std::vector<int>> v;
    for (int y = 0; y < l->img8.Height(); ++y) {
      for (int x = 0; x < l->img8.Width(); ++x) {
        const int d = l->img8.PixelGet(x, y).v;
        if (d != 0) v.push_back({x + l->OfsX(), y + l->OfsY(), d});
      }
    }
    return v;
  };
  fresh();
  const auto unturned = ink();
  // The position in this array is the kind passed to RotateLayer: 0 turns right, 1 left and 2 by
  // 180 degrees.
  QAction* items[3] = {FormLayer->EditRotateRightItem, FormLayer->EditRotateLeftItem, FormLayer->EditRotate180Item};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    fresh();
    RotateLayer(kind);
    // The direct command gives the reference; fresh then rebuilds the same layer, so the menu item
    // starts from the unturned picture.
    const auto expected = ink();
    fresh();
    FormLayer->EditMenu->aboutToShow();
    ASSERT_TRUE(items[kind]->isEnabled());
    items[kind]->trigger();
    EXPECT_EQ(LastCaption(), "Layer (Rotate)");
    EXPECT_EQ(Steps(), 1);
    // Guards against both sides doing nothing, which would also make the two results equal.
    EXPECT_NE(expected, unturned);
    EXPECT_EQ(ink(), expected);
  }
  fresh();
  command::EventLayerRotateDeg(w_->ac->Event(), -90, true, nullptr);
  const auto clockwise = ink();
  fresh();
  AnswerForm<TFormRot>([](TFormRot* f) {
    f->EditDeg->setText(QStringLiteral("90"));
    f->CheckBoxClock->setChecked(true);
    f->UpdateRad();
  });
  ASSERT_TRUE(FormLayer->EditRotateRadItem->isEnabled());
  FormLayer->EditRotateRadItem->trigger();
  EXPECT_EQ(LastCaption(), "Rotate Layer");
  EXPECT_EQ(Steps(), 1);
  EXPECT_NE(clockwise, unturned);
  EXPECT_EQ(ink(), clockwise);
}

// The Select menu's selections from content: the active layer's pixels replacing or adding to
// the selection, and the opaque pixels of the foreground colour.
TEST_F(LayerCommands, SelectMenuSelectsFromTheLayerAndTheForeground) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}}, 0);
  CDizovLayer* l = e_->LayerAt(0);
  l->img32.PixelSet(5 - l->OfsX(), 5 - l->OfsY(), TBpp32::FromValue(0xFF336699u));
  // One less in the lowest channel than the pixel two columns to its left: too close to tell by
  // eye, yet selecting by foreground colour must leave it out.
  l->img32.PixelSet(7 - l->OfsX(), 5 - l->OfsY(), TBpp32::FromValue(0xFF336698u));
  l->OnUpdate(true);
  const auto selected = [this](int x, int y) { return int(e_->CurrentSelect()->mask.PixelGet(x, y).v); };
  // A place selected beforehand where nothing is drawn: adding has to keep it, replacing has to
  // drop it.
  e_->CurrentSelect()->mask.PixelSet(20, 20, TBpp8{255});
  MainForm->ActionSelectConvertAdd->trigger();
  EXPECT_EQ(LastCaption(), "Select Pixels");
  EXPECT_EQ(selected(5, 5), 255);
  EXPECT_EQ(selected(20, 20), 255);
  MainForm->ActionSelectConvert->trigger();
  EXPECT_EQ(selected(7, 5), 255);
  EXPECT_EQ(selected(20, 20), 0);
  w_->ac->Event()->control->SetColor(TBpp32::FromValue(0xFF336699u));
  MainForm->ActionSelectFore->trigger();
  EXPECT_EQ(LastCaption(), "Select (ForeColor)");
  EXPECT_EQ(Steps(), 3);
  EXPECT_EQ(selected(5, 5), 255);
  EXPECT_EQ(selected(7, 5), 0);
}

// The transform panel's flip and OK commit the floating transform through the installed
// command: the 2 x 2 block's columns change places, one "Transform" step that undo takes back.
TEST_F(LayerCommands, TransformPanelCommitsTheFlip) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}}, 0);
  CDizovLayer* l = e_->LayerAt(0);
  const uint32_t block[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u};
  // Fills the block row by row: k 0 and 1 are the upper pixels, 2 and 3 the lower ones. A
  // horizontal flip therefore swaps 0 with 1 and 2 with 3.
  for (int k = 0; k < 4; ++k) l->img32.PixelSet(20 + k % 2, 20 + k / 2, TBpp32::FromValue(block[k]));
  const auto at = [l](int x, int y) { return l->img32.PixelGet(x - l->OfsX(), y - l->OfsY()).Value(); };
  MainForm->ActionSelectTransform->trigger();
  CDizovViewFloating* f = w_->ac->View()->Floating();
  ASSERT_TRUE(f->TransformMode());
  ASSERT_TRUE(w_->PanelTransform->isVisible());
  w_->SpeedButtonFlip->click();
  // click() is ignored by a disabled button, so this has to hold before the commit can be tested.
  ASSERT_TRUE(w_->BitBtnOk->isEnabled());
  w_->BitBtnOk->click();
  EXPECT_FALSE(f->TransformMode());
  EXPECT_FALSE(w_->PanelTransform->isVisible());
  EXPECT_EQ(LastCaption(), "Transform");
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(at(20, 20), block[1]);
  EXPECT_EQ(at(21, 20), block[0]);
  EXPECT_EQ(at(20, 21), block[3]);
  EXPECT_EQ(at(21, 21), block[2]);
  MainForm->ActionEditUndoExecute(nullptr);
  EXPECT_EQ(at(20, 20), block[0]);
  EXPECT_EQ(at(21, 21), block[3]);
}

}  // namespace
}  // namespace app_test
