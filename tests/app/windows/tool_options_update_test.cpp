// The tool options' timed update row by row, the enabling rule per tool and mode, the brush
// shape and symmetry transfers, and the previews: slider bars, the gradient preview and the
// stamp previews over a document's layer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/windows/control/form_control.h"
#include "app/windows/form_texture_property.h"
#include "app/windows/form_toolbar.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using ToolOptionsUpdate = MdiFixture;

// Looks the control up afresh on each call, so the capture-free lambdas in the table below read
// its state at the moment they run, not at the moment the table was built.
kelm::CDizovControl* OptC() { return kelm::AM()->control; }

// One control set away from its creation state, then the field the tick writes.
struct OptRow {
  // Row label for SCOPED_TRACE. The expectations sit inside lambdas, so a failure would otherwise
  // not tell which row it came from.
  const char* control;
  // Runs before the tick and normally touches the form only. The "ClosedFirst" row is the
  // exception: it ignores the form, sets the control's field to true directly and relies on the
  // tick to clear it.
  std::function<void(TFormControl*)> set;
  // Runs after the tick and takes no form, because it looks only at what has arrived in the
  // control.
  std::function<void()> check;
};

// Drives one form through a table of rows, each of them a change, a call to UpdateTimer and a
// check. Nothing is reset between rows, so a row sees whatever the earlier ones left in the form
// and in the control.
TEST_F(ToolOptionsUpdate, EveryControlReachesItsFieldAtTheNextTick) {
  using C = kelm::CBrushUnifiedStroke;
  // The order of the rows matters. "DotAA on" and "StampType solid" undo what the row before them
  // set, and "BucketLeak +++++" needs the box that "BucketLeak +" checked. "EraseDither (pen)"
  // leaves its box checked, which the eraser part after the loop uses.
  const OptRow rows[] = {
      {"BrushAA", [](TFormControl* f) { f->CheckBoxBrushAA->setChecked(false); }, [] { EXPECT_FALSE(OptC()->brushAA); }},
      {"BrushPress", [](TFormControl* f) { f->CheckBoxBrushPress->setChecked(false); }, [] { EXPECT_FALSE(OptC()->brushPress); }},
      {"BrushBezier", [](TFormControl* f) { f->CheckBoxBrushBezier->setChecked(false); }, [] { EXPECT_EQ(OptC()->brushBezier, 0); }},
      {"BrushBuffer", [](TFormControl* f) { f->ComboBoxBrushBuffer->setCurrentIndex(17); }, [] { EXPECT_EQ(OptC()->brushBuffer, 17); }},
      {"EraseDither (pen)", [](TFormControl* f) { f->CheckBoxEraseDither->setChecked(true); }, [] { EXPECT_FALSE(OptC()->BrushInfo()->property.dither); }},
      {"Dot", [](TFormControl* f) { f->UpDownDot->SetPosition(3); }, [] { EXPECT_EQ(OptC()->brushDot.property.dotSize, 3); }},
      {"DotAA off", [](TFormControl* f) { f->CheckBoxDotAA->setChecked(false); }, [] { EXPECT_EQ(OptC()->brushDot.unified.stroke[0].aa, int(C::AA_OFF)); }},
      {"DotAA on", [](TFormControl* f) { f->CheckBoxDotAA->setChecked(true); }, [] { EXPECT_EQ(OptC()->brushDot.unified.stroke[0].aa, int(C::AA_ON)); }},
      {"StampMode", [](TFormControl* f) { f->ComboBoxStampMode->setCurrentIndex(0); }, [] {
         // One list choice has to arrive in two places: the mode number, and the type of the stamp
         // brush itself.
         EXPECT_EQ(OptC()->brushStampMode, 0);
         EXPECT_EQ(OptC()->brushStamp.Type(), kelm::BRUSH_PATTERN);
       }},
      {"StampType", [](TFormControl* f) { f->ComboBoxStampType->setCurrentIndex(2); }, [] {
         // Entry 2 also switches on dithering for the brush and a soft edge on the first tip of
         // its first stroke, so the number alone is not the whole transfer.
         EXPECT_EQ(OptC()->brushStampType, 2);
         EXPECT_TRUE(OptC()->brushStamp.property.dither);
         EXPECT_TRUE(OptC()->brushStamp.unified.stroke[0].tips[0].softEdge);
       }},
      {"StampType solid", [](TFormControl* f) { f->ComboBoxStampType->setCurrentIndex(0); }, [] {
         // These two expectations mean something only because the preceding row left both flags
         // set; run on its own, this row could pass without any transfer.
         EXPECT_FALSE(OptC()->brushStamp.property.dither);
         EXPECT_FALSE(OptC()->brushStamp.unified.stroke[0].tips[0].softEdge);
       }},
      {"SpoitType", [](TFormControl* f) { f->ComboBoxSpoitType->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->spoitType, 1); }},
      {"SpoitIgnore", [](TFormControl* f) { f->CheckBoxSpoitIgnore->setChecked(true); }, [] { EXPECT_TRUE(OptC()->spoitIgnoreColor); }},
      {"SpoitDraft", [](TFormControl* f) { f->CheckBoxSpoitDraft->setChecked(true); }, [] { EXPECT_TRUE(OptC()->spoitIgnoreDraft); }},
      {"SpoitTrans", [](TFormControl* f) { f->CheckBoxSpoitTrans->setChecked(true); }, [] { EXPECT_TRUE(OptC()->spoitTrans); }},
      {"SpoitAve", [](TFormControl* f) { f->ComboBoxSpoitAve->setCurrentIndex(2); }, [] { EXPECT_EQ(OptC()->spoitAverage, 2); }},
      {"FillAA", [](TFormControl* f) { f->CheckBoxFillAA->setChecked(false); }, [] { EXPECT_FALSE(OptC()->fillAA); }},
      {"BucketType", [](TFormControl* f) { f->ComboBoxBucketType->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->fillBucketType, 1); }},
      {"BucketExtend", [](TFormControl* f) { f->UpDownBucketExtend->SetPosition(-7); }, [] { EXPECT_EQ(OptC()->fillBucketExtend, -7); }},
      {"BucketAA", [](TFormControl* f) { f->CheckBoxBucketAA->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillBucketAA); }},
      {"BucketProtect", [](TFormControl* f) { f->CheckBoxBucketProtect->setChecked(false); }, [] { EXPECT_FALSE(OptC()->fillBucketProtect); }},
      {"BucketLeak off", [](TFormControl* f) { f->ComboBoxBucketLeak->setCurrentIndex(4); }, [] { EXPECT_EQ(OptC()->fillBucketLeak, 0); }},
      {"BucketLeak +", [](TFormControl* f) {
         // The list counts only while its box is checked: the row before picks entry 4 without
         // touching the box and expects 0. The field is not the list index either, since entry 0
         // gives 2 and entry 4 gives 15.
         f->CheckBoxBucketLeak->setChecked(true);
         f->ComboBoxBucketLeak->setCurrentIndex(0);
       }, [] { EXPECT_EQ(OptC()->fillBucketLeak, 2); }},
      {"BucketLeak +++++", [](TFormControl* f) { f->ComboBoxBucketLeak->setCurrentIndex(4); }, [] { EXPECT_EQ(OptC()->fillBucketLeak, 15); }},
      {"FillRound", [](TFormControl* f) { f->CheckBoxFillRound->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillRound); }},
      {"FillRound ratio", [](TFormControl* f) { f->ComboBoxFillRound->setEditText(QStringLiteral("35")); }, [] { EXPECT_EQ(OptC()->fillRoundRatio, 0.35); }},
      {"FillWidth", [](TFormControl* f) {
         // Setting the text from code does not count as finished editing in Qt, so the row calls
         // SetFillWidth itself before the tick.
         f->EditFillWidth->setText(QStringLiteral("42.5"));
         f->SetFillWidth();
       }, [] { EXPECT_EQ(OptC()->fillWidth, 42.5); }},
      {"FillOddEven", [](TFormControl* f) { f->CheckBoxFillOddEven->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillOddEven); }},
      {"FillAspect", [](TFormControl* f) { f->CheckBoxFillAspect->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillAspect); }},
      {"FillCenter", [](TFormControl* f) { f->CheckBoxFillCenter->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillCenter); }},
      {"GradColor", [](TFormControl* f) { f->ComboBoxGradColor->setCurrentIndex(2); }, [] { EXPECT_EQ(OptC()->gradColor, 2); }},
      {"GradType", [](TFormControl* f) { f->ComboBoxGradType->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->gradType, 1); }},
      {"GradSpread", [](TFormControl* f) { f->ComboBoxGradSpread->setCurrentIndex(2); }, [] { EXPECT_EQ(OptC()->gradSpread, 2); }},
      {"SelectAA", [](TFormControl* f) { f->CheckBoxSelectAA->setChecked(false); }, [] { EXPECT_FALSE(OptC()->selectAA); }},
      {"WandType", [](TFormControl* f) { f->ComboBoxWandType->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->selectWandType, 1); }},
      {"WandExtend", [](TFormControl* f) { f->UpDownWandExtend->SetPosition(32); }, [] { EXPECT_EQ(OptC()->selectWandExtend, 32); }},
      {"WandRef", [](TFormControl* f) { f->CheckBoxWandRef->setChecked(false); }, [] { EXPECT_FALSE(OptC()->selectWandRef); }},
      {"WandAA", [](TFormControl* f) { f->CheckBoxWandAA->setChecked(true); }, [] { EXPECT_TRUE(OptC()->selectWandAA); }},
      {"SelectPenAA", [](TFormControl* f) { f->CheckBoxSelectPenAA->setChecked(false); }, [] { EXPECT_FALSE(OptC()->selectPenAA); }},
      {"WandLeak", [](TFormControl* f) {
         // Box and list are both set before the one tick, as the field depends on the pair. Entry
         // 3 of this list stands for 12.
         f->CheckBoxWandLeak->setChecked(true);
         f->ComboBoxWandLeak->setCurrentIndex(3);
       }, [] { EXPECT_EQ(OptC()->selectWandLeak, 12); }},
      {"SelectOddEven", [](TFormControl* f) { f->CheckBoxSelectOddEven->setChecked(true); }, [] { EXPECT_TRUE(OptC()->selectOddEven); }},
      {"SelectAspect", [](TFormControl* f) { f->CheckBoxSelectAspect->setChecked(true); }, [] { EXPECT_TRUE(OptC()->selectAspect); }},
      {"SelectCenter", [](TFormControl* f) { f->CheckBoxSelectCenter->setChecked(true); }, [] { EXPECT_TRUE(OptC()->selectCenter); }},
      {"SelectRound", [](TFormControl* f) { f->CheckBoxSelectRound->setChecked(true); }, [] { EXPECT_TRUE(OptC()->selectRound); }},
      {"SelectRound ratio", [](TFormControl* f) { f->UpDownSelectRound->SetPosition(5); }, [] { EXPECT_EQ(OptC()->selectRoundRatio, 0.05); }},
      {"EnvDiv", [](TFormControl* f) { f->CheckBoxEnvDiv->setChecked(false); }, [] { EXPECT_FALSE(OptC()->divideEnv); }},
      {"DivWidth", [](TFormControl* f) { f->UpDownDivWidth->SetPosition(1000); }, [] { EXPECT_EQ(OptC()->divideValueX, 1000); }},
      {"DivHeight", [](TFormControl* f) { f->UpDownDivHeight->SetPosition(9); }, [] { EXPECT_EQ(OptC()->divideValueY, 9); }},
      {"DivWidthUnit", [](TFormControl* f) { f->ComboBoxDivWidthUnit->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->divideUnitX, 1); }},
      {"DivHeightUnit", [](TFormControl* f) { f->ComboBoxDivHeightUnit->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->divideUnitY, 1); }},
      {"MoveActive", [](TFormControl* f) { f->CheckBoxMoveActive->setChecked(true); }, [] { EXPECT_TRUE(OptC()->moveActive); }},
      {"MoveUndo", [](TFormControl* f) { f->CheckBoxMoveUndo->setChecked(true); }, [] { EXPECT_TRUE(OptC()->moveUndo); }},
      {"LiquifyType", [](TFormControl* f) { f->ComboBoxLiquifyType->setCurrentIndex(4); }, [] { EXPECT_EQ(OptC()->brushLiquify.property.liquifyMode, 4); }},
      {"Closed", [](TFormControl* f) { f->CheckBoxClosed->setChecked(true); }, [] { EXPECT_TRUE(OptC()->fillClosed); }},
      {"ClosedType", [](TFormControl* f) { f->ComboBoxClosedType->setCurrentIndex(3); }, [] { EXPECT_EQ(OptC()->fillClosedType, 3); }},
      {"FillLassoRef", [](TFormControl* f) { f->ComboBoxFillLassoRef->setCurrentIndex(1); }, [] { EXPECT_EQ(OptC()->fillLassoRef, 1); }},
      {"FillLassoExtend", [](TFormControl* f) { f->UpDownFillLassoExtend->SetPosition(-32); }, [] { EXPECT_EQ(OptC()->fillLassoExtend, -32); }},
      {"FillLassoAA", [](TFormControl* f) { f->CheckBoxFillLassoAA->setChecked(false); }, [] { EXPECT_FALSE(OptC()->fillLassoAA); }},
      {"ClosedFirst", [](TFormControl*) { OptC()->fillClosedFirst = true; }, [] { EXPECT_FALSE(OptC()->fillClosedFirst); }},
      {"LassoLeak", [](TFormControl* f) {
         // The same pairing of box and list for the lasso fill, where entry 2 stands for 8. The
         // closed-area box is already checked by the "Closed" row above.
         f->CheckBoxLassoLeak->setChecked(true);
         f->ComboBoxLassoLeak->setCurrentIndex(2);
       }, [] { EXPECT_EQ(OptC()->fillLassoLeak, 8); }},
  };
  // Tool 0, the pen, stays active for the whole table. The stamp, fill, wand and selection rows
  // therefore also show that the tick carries over the options of tools that are not active. A row
  // that switched the tool would change which brush BrushInfo() returns for the rows after it.
  FormToolbar->SetActiveTool(0, false);
  for (const OptRow& r : rows) {
    SCOPED_TRACE(r.control);
    r.set(FormControl);
    // The tick is called directly, so the test needs no event loop and no waiting for a timer.
    FormControl->UpdateTimer();
    r.check();
  }
  // The eraser's dither follows its box; any other brush loses it at the next tick.
  FormToolbar->SetActiveTool(1, false);
  // The dither box has been checked since the "EraseDither (pen)" row, where the pen had to ignore
  // it. Only the tool has changed here, so the true that follows comes from the same box now being
  // obeyed.
  FormControl->UpdateTimer();
  EXPECT_TRUE(OptC()->BrushInfo()->property.dither);
  FormControl->CheckBoxEraseDither->setChecked(false);
  FormControl->UpdateTimer();
  EXPECT_FALSE(OptC()->BrushInfo()->property.dither);
}

// Each rule: the tool, a control, whether it is enabled.
struct OptEnableRow {
  const char* name;
  // Selects the tool on the model object directly, not through the toolbar, which is why the loop
  // has to call UpdatePanel itself afterwards.
  std::function<void(kelm::CDizovTool*)> tool;
  // Finds the widget when the row runs. QWidget* as the common return type lets boxes, lists,
  // labels and buttons share one column.
  std::function<QWidget*(TFormControl*)> control;
  bool enabled;
};

// Checks the enabling rules first as a table of independent rows, then as sequences in which a box
// or a brush changes the outcome for a tool that stays the same.
TEST_F(ToolOptionsUpdate, EachControlIsEnabledExactlyWhereItApplies) {
  using T = kelm::CDizovTool;
  // Each of these accessors names one widget to stand for a rule that several rows test. The fill
  // side watches the aspect box for its square rule, the selection side the centre box.
  auto width = [](TFormControl* f) -> QWidget* { return f->EditFillWidth; };
  auto round = [](TFormControl* f) -> QWidget* { return f->UpDownFillRound; };
  auto square = [](TFormControl* f) -> QWidget* { return f->CheckBoxFillAspect; };
  auto oddEven = [](TFormControl* f) -> QWidget* { return f->CheckBoxFillOddEven; };
  auto selOddEven = [](TFormControl* f) -> QWidget* { return f->CheckBoxSelectOddEven; };
  auto selSquare = [](TFormControl* f) -> QWidget* { return f->CheckBoxSelectCenter; };
  auto selRound = [](TFormControl* f) -> QWidget* { return f->ComboBoxSelectRound; };
  auto selAA = [](TFormControl* f) -> QWidget* { return f->CheckBoxSelectAA; };
  // A rule named above appears with at least one tool that enables it and one that does not, so a
  // control that is stuck in either state fails a row. The lasso fill rows expect only false and
  // the pen buffer row only true; their opposite cases follow after the loop. No row checks a box,
  // so these are the results with the boxes as the form has them.
  const OptEnableRow rows[] = {
      {"line width", [](T* t) { t->SetFillLine(); }, width, true},
      {"frame width", [](T* t) { t->SetFillFrame(); }, width, true},
      {"frame rect width", [](T* t) { t->SetFillFrameRect(); }, width, true},
      {"rect width", [](T* t) { t->SetFillRect(); }, width, false},
      {"frame ellipse width", [](T* t) { t->SetFillFrameEllipse(); }, width, false},
      {"rect round", [](T* t) { t->SetFillRect(); }, round, true},
      {"polygon round", [](T* t) { t->SetFillPolygon(); }, round, true},
      {"ellipse round", [](T* t) { t->SetFillEllipse(); }, round, false},
      {"rect square", [](T* t) { t->SetFillRect(); }, square, true},
      {"ellipse square", [](T* t) { t->SetFillEllipse(); }, square, true},
      {"frame rect square", [](T* t) { t->SetFillFrameRect(); }, square, true},
      {"polygon square", [](T* t) { t->SetFillPolygon(); }, square, false},
      {"polygon odd/even", [](T* t) { t->SetFillPolygon(); }, oddEven, true},
      {"line odd/even", [](T* t) { t->SetFillLine(); }, oddEven, false},
      {"select polygon odd/even", [](T* t) { t->SetSelectPolygon(); }, selOddEven, true},
      {"select lasso odd/even", [](T* t) { t->SetSelectLasso(); }, selOddEven, true},
      {"select rect odd/even", [](T* t) { t->SetSelectRect(); }, selOddEven, false},
      {"select ellipse centre", [](T* t) { t->SetSelectEllipse(); }, selSquare, true},
      {"select lasso centre", [](T* t) { t->SetSelectLasso(); }, selSquare, false},
      {"select rect round", [](T* t) { t->SetSelectRect(); }, selRound, true},
      {"select ellipse round", [](T* t) { t->SetSelectEllipse(); }, selRound, false},
      {"select rect AA", [](T* t) { t->SetSelectRect(); }, selAA, false},
      {"select ellipse AA", [](T* t) { t->SetSelectEllipse(); }, selAA, true},
      {"lasso fill tolerance label", [](T* t) { t->SetFillLasso(); },
       [](TFormControl* f) -> QWidget* { return f->LabelFillLassoTole; }, false},
      {"lasso fill gap box", [](T* t) { t->SetFillLasso(); },
       [](TFormControl* f) -> QWidget* { return f->CheckBoxLassoLeak; }, false},
      {"move done without a document", [](T* t) { t->SetMove(); },
       [](TFormControl* f) -> QWidget* { return f->ButtonLayerDone; }, false},
      {"move 1px without a document", [](T* t) { t->SetMove(); },
       [](TFormControl* f) -> QWidget* { return f->SpeedButtonMoveUp; }, false},
      {"pen buffer", [](T* t) { t->SetBrushPen(); },
       [](TFormControl* f) -> QWidget* { return f->ComboBoxBrushBuffer; }, true},
  };
  for (const OptEnableRow& r : rows) {
    r.tool(kelm::AM()->tool);
    // Brings the panel to the tool just chosen before any enabling is judged, because the tool was
    // changed behind the form's back.
    FormControl->UpdatePanel();
    // Every control on first, so that a rule that does not apply would show.
    r.control(FormControl)->setEnabled(!r.enabled);
    // The control now holds the opposite of the expected state: "rect width" was switched on and
    // "rect round" off. Both kinds of row therefore pass only if EnableDisable really writes the
    // state.
    FormControl->EnableDisable();
    // In Qt a widget is also disabled when a parent is, so a row expecting true needs the panels
    // around the control to be enabled as well.
    EXPECT_EQ(r.control(FormControl)->isEnabled(), r.enabled) << r.name;
  }
  // Rounding the rectangle selection enables its anti-aliasing at once: the tick runs first.
  kelm::AM()->tool->SetSelectRect();
  FormControl->UpdatePanel();
  // The table expects this anti-aliasing box to be off for a plain rectangle. No UpdateTimer call
  // stands between checking the round box and EnableDisable, so the new setting has to be picked
  // up by EnableDisable itself.
  FormControl->CheckBoxSelectRound->setChecked(true);
  FormControl->EnableDisable();
  EXPECT_TRUE(FormControl->CheckBoxSelectAA->isEnabled());
  // The closed-area box opens the lasso fill's reference and gap controls and its slider.
  kelm::AM()->tool->SetFillLasso();
  FormControl->UpdatePanel();
  // The gap box on its own is not enough: with the closed-area box still unchecked, both the gap
  // list and the tolerance slider must stay disabled.
  FormControl->CheckBoxLassoLeak->setChecked(true);
  FormControl->EnableDisable();
  EXPECT_FALSE(FormControl->ComboBoxLassoLeak->isEnabled()) << "the lasso's gap list follows the closed area";
  EXPECT_FALSE(FormControl->BarFillLassoTole.Enabled());
  // The second condition is now met. The gap box is still checked from above, so the list opens
  // together with the slider.
  FormControl->CheckBoxClosed->setChecked(true);
  FormControl->EnableDisable();
  EXPECT_TRUE(FormControl->ComboBoxLassoLeak->isEnabled());
  EXPECT_TRUE(FormControl->BarFillLassoTole.Enabled());
  // A pen whose brush keeps its own stabiliser and anti-aliasing greys the tool's.
  kelm::AM()->tool->SetBrushPen();
  FormControl->UpdatePanel();
  // A brush with settings of its own: the correction of 5 is what greys the buffer list, and the
  // anti-aliasing on its first stroke greys the tool's box.
  kelm::CBrushInfo own;
  own.correction = 5;
  own.unified.stroke[0].aa = kelm::CBrushUnifiedStroke::AA_ON;
  // Remembered so that the pen can get its former brush back below.
  kelm::CBrushInfo* before = OptC()->brushStroke.Info();
  OptC()->SetBrushInfo(&own);
  FormControl->EnableDisable();
  EXPECT_FALSE(FormControl->ComboBoxBrushBuffer->isEnabled());
  EXPECT_FALSE(FormControl->CheckBoxBrushAA->isEnabled());
  // Put back while own is still in scope, so that the control is not left with a pointer to a
  // local object. The next EnableDisable must also lift the greying, which shows that it followed
  // the brush and not the tool.
  OptC()->SetBrushInfo(before);
  FormControl->EnableDisable();
  EXPECT_TRUE(FormControl->CheckBoxBrushAA->isEnabled());
}

// Calls UpdateBrushType and UpdateSymm directly instead of going through the tick. The brush tool,
// a shape tool and the selection are taken in turn, as the active tool decides which lists count
// and where the result goes.
TEST_F(ToolOptionsUpdate, BrushShapeAndSymmetryFollowTheLists) {
  FormToolbar->SetActiveTool(0, false);
  // Shape number for each list entry. Entries 0 to 4 give 1 to 5, but entry 5 gives 7, so index
  // plus one would be wrong for the last. 0 is kept for no shape.
  const int shapes[] = {1, 2, 3, 4, 5, 7};
  FormControl->CheckBoxBrushShape->setChecked(true);
  for (int i = 0; i < 6; ++i) {
    FormControl->ComboBoxBrushType->setCurrentIndex(i);
    FormControl->UpdateBrushType();
    EXPECT_EQ(OptC()->brushShape, shapes[i]) << i;
  }
  // The list still stands at entry 5, so the 0 comes from the box alone.
  FormControl->CheckBoxBrushShape->setChecked(false);
  FormControl->UpdateBrushType();
  EXPECT_EQ(OptC()->brushShape, 0);
  FormControl->CheckBoxBrushSymm->setChecked(true);
  // Entry 13 must set two properties together, a tiling and its half-drop variant.
  FormControl->ComboBoxBrushSymm->setCurrentIndex(13);
  FormControl->UpdateSymm(false);
  EXPECT_TRUE(kelm::CDizovControl::g_symmBrush.TypeTile());
  EXPECT_TRUE(kelm::CDizovControl::g_symmBrush.HalfDrop());
  // The list stays at entry 13; unchecking the box is enough to bring the type back to none. The
  // symmetry is a static member and outlives the form, so it should not be left switched on.
  FormControl->CheckBoxBrushSymm->setChecked(false);
  FormControl->UpdateSymm(false);
  EXPECT_EQ(kelm::CDizovControl::g_symmBrush.Type(), kelm::CDizovBrushSymmetry::TYPE_NONE);
  // A shape tool takes the shape presets.
  FormToolbar->SetActiveTool(6, false);
  FormControl->CheckBoxFillSymm->setChecked(true);
  // With a shape tool active the result goes to g_symmShape, not g_symmBrush. Entry 5 means a
  // rotation with a count of 3 plus mirroring.
  FormControl->ComboBoxFillSymm->setCurrentIndex(5);
  FormControl->UpdateSymm(false);
  EXPECT_TRUE(kelm::CDizovControl::g_symmShape.TypeRotate());
  EXPECT_EQ(kelm::CDizovControl::g_symmShape.RotateNum(), 3);
  EXPECT_TRUE(kelm::CDizovControl::g_symmShape.RotateMirror());
  FormControl->CheckBoxFillSymm->setChecked(false);
  // Switches the static shape symmetry off again before the next tool is chosen.
  FormControl->UpdateSymm(false);
  // The selection clears the brush shape whatever the list says.
  FormToolbar->SetActiveTool(18, false);
  // Written by hand because the field may still hold the 0 from the unchecked box above; starting
  // from 4, only the call below can clear it.
  OptC()->brushShape = 4;
  FormControl->UpdateBrushType();
  EXPECT_EQ(OptC()->brushShape, 0);
}

// Builds a pixel from one number with alpha in the top byte, followed by red, green and blue:
// 0x8000FF00 is a half-transparent green.
kelm::TBpp32 OptPx(uint32_t v) { return kelm::TBpp32::FromValue(v); }

// Takes a fresh document per layer type through the two stages of a copy stamp: source chosen but
// stroke not yet anchored, then anchored with the mouse moved on. Layers of 8 bits are drawn too,
// in the layer's colour; 16 and 64 bits leave the checker bare.
TEST_F(ToolOptionsUpdate, CopyStampPreviewsCentreTheSourceOnThirtyTwoBitLayersOnly) {
  struct Case {
    kelm::TLayerType type;
    bool drawn;
  };
  for (const Case& c : {Case{kelm::LAYER_32BPP, true}, Case{kelm::LAYER_8BPP, true}, Case{kelm::LAYER_16BPP, false},
                        Case{kelm::LAYER_64BPP, false}}) {
    SCOPED_TRACE(int(c.type));
    TMDIChild* w = NewDoc(64, 48, 350, c.type);
    ASSERT_NE(w, nullptr);
    kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
    ASSERT_NE(layer, nullptr);
    if (c.type == kelm::LAYER_32BPP) {
      // Two marks in different colours: one at the source point, one 5 to the right and 2 down,
      // where the copy point will be after the press. A preview centred on the wrong one shows the
      // wrong colour.
      layer->img32.PixelSet(10, 20, OptPx(0xFF123456u));
      layer->img32.PixelSet(15, 22, OptPx(0xFF00FF00u));
    }
    if (c.type == kelm::LAYER_8BPP) {
      // An 8-bit pixel has no colour of its own, so both marks are expected in the layer's colour.
      layer->img8.PixelSet(10, 20, kelm::TBpp8{255});
      layer->img8.PixelSet(15, 22, kelm::TBpp8{255});
    }
    FormToolbar->SetActiveTool(3, false);
    FormControl->ComboBoxStampMode->setCurrentIndex(0);
    kelm::CDizovEventMouse* m = w->ac->Event()->Mouse();
    // Source chosen, anchoring press still to come. In this state only the first preview may show
    // the layer.
    m->stampSourceSet = m->stampPending = true;
    m->stampSourceX = 10;
    m->stampSourceY = 20;
    FormControl->UpdateView();
    // References to the form's own images, so the checks after the second UpdateView read the
    // redrawn pixels without fetching them again.
    const kelm::CImageViewWin32& first = FormControl->ImageStamp;
    const kelm::CImageViewWin32& second = FormControl->ImageStamp2;
    // The checks below rely on this size: in a preview 50 wide, pixel 25 is the centre on which
    // the source point must land.
    ASSERT_EQ(first.Width(), 50);
    const kelm::TBpp32 ink = c.type == kelm::LAYER_32BPP ? OptPx(0xFF123456u) : layer->Color();
    if (c.drawn) {
      EXPECT_EQ(first.PixelGet(25, 25), ink);
    } else {
      // Pixel 25 lies in checker square 3 both ways (25 / 8), and 3 + 3 is even, so the bare
      // background is white here.
      EXPECT_EQ(first.PixelGet(25, 25), OptPx(0xFFFFFFFFu)) << "the bare checker";
    }
    // The checker of 8-pixel squares and the half-black frame; the second preview waits for the
    // first press.
    for (const kelm::CImageViewWin32* p : {&first, &second}) {
      // Squares with an even sum of column and row are white. (9, 1) is in square 1, 0 and is
      // grey; (9, 9) is in square 1, 1 and is white again. On the frame half of the colour
      // remains, 0xD0 turning into 104, with a tolerance of 1 for rounding.
      EXPECT_EQ(p->PixelGet(1, 1), OptPx(0xFFFFFFFFu));
      EXPECT_EQ(p->PixelGet(9, 1), OptPx(0xFFD0D0D0u));
      EXPECT_EQ(p->PixelGet(9, 9), OptPx(0xFFFFFFFFu));
      EXPECT_NEAR(p->PixelGet(0, 1).r, 127, 1);
      EXPECT_NEAR(p->PixelGet(9, 0).r, 0xD0 / 2, 1);
      EXPECT_NEAR(p->PixelGet(49, 49).r, 127, 1);
    }
    EXPECT_EQ(second.PixelGet(25, 25), OptPx(0xFFFFFFFFu));
    // After the anchoring press the second preview centres the point the stroke copies now.
    m->stampPending = false;
    // The copy point is the source plus the mouse's distance from the target. The mouse at (35.7,
    // 32.2) counts as pixel (35, 32), which is (5, 2) from (30, 30), so (10, 20) becomes (15, 22),
    // the second mark. Rounding 35.7 up would give 16 and miss it.
    m->stampTargetX = 30;
    m->stampTargetY = 30;
    m->imagePos = kelm::CVector2<double>(35.7, 32.2);
    FormControl->UpdateView();
    if (c.drawn) {
      EXPECT_EQ(second.PixelGet(25, 25), c.type == kelm::LAYER_32BPP ? OptPx(0xFF00FF00u) : layer->Color());
      EXPECT_EQ(first.PixelGet(25, 25), ink);
    } else {
      EXPECT_EQ(second.PixelGet(25, 25), OptPx(0xFFFFFFFFu));
    }
    // The window, layer and mouse pointers of this round belong to the document closed here; the
    // next round fetches its own.
    CloseAll();
  }
}

// Pattern stamp mode: the first preview repeats the loaded pattern from its top-left corner in
// its depth's colours over the checker; the second keeps the bare checker.
TEST_F(ToolOptionsUpdate, PatternStampPreviewRepeatsThePatternInItsDepthsColours) {
  // The patterns are kept by this form, one image per depth, and TextureBpp says which of them the
  // stamp uses.
  TFormTextureProperty* d = FormTextureProperty;
  ASSERT_NE(d, nullptr);
  FormToolbar->SetActiveTool(3, false);
  FormControl->ComboBoxStampMode->setCurrentIndex(1);
  const kelm::TBpp32 white = OptPx(0xFFFFFFFFu), light = OptPx(0xFFD0D0D0u);
  // Computes the expected background independently of the form: (17, 9) is in square 2, 1, an odd
  // sum, and so light grey.
  auto checker = [&](int x, int y) { return (x / 8 + y / 8) % 2 == 0 ? white : light; };
  // Tiles whose sides divide neither the preview nor each other, so a wrong wrap shows.
  ASSERT_TRUE(d->Texture1.Resize(3, 2));
  for (int y = 0; y < 2; ++y) {
    // Sets the bit at (0, 0) and (2, 1) only. A set bit is expected in black and a clear one in
    // opaque white, so the checker never shows through this pattern.
    for (int x = 0; x < 3; ++x) d->Texture1.PixelSet(x, y, kelm::TBpp1{uint8_t((x + y) % 3 == 0)});
  }
  ASSERT_TRUE(d->Texture8.Resize(2, 3));
  for (int y = 0; y < 3; ++y) {
    // Gives the six pixels the distinct values 0 to 200 in steps of 40, so any mix-up of column
    // and row changes the grey.
    for (int x = 0; x < 2; ++x) d->Texture8.PixelSet(x, y, kelm::TBpp8{uint8_t(40 * (x + 2 * y))});
  }
  // A single row, so each line of the preview must repeat it, with three different alphas side by
  // side.
  ASSERT_TRUE(d->Texture32.Resize(3, 1));
  d->Texture32.PixelSet(0, 0, OptPx(0xFF2040C0u));
  d->Texture32.PixelSet(1, 0, OptPx(0x00FF0000u));
  d->Texture32.PixelSet(2, 0, OptPx(0x8000FF00u));
  struct Case {
    int depth;
    std::function<kelm::TBpp32(int, int)> expected;
  };
  const Case cases[] = {
      {1, [&](int x, int y) { return (x % 3 + y % 2) % 3 == 0 ? OptPx(0xFF000000u) : white; }},
      {8,
       [&](int x, int y) {
         // The value is inverted into a grey. Preview pixel (3, 4) falls on tile pixel (1, 1),
         // whose 120 becomes 255 - 120 = 135.
         const uint32_t g = 255u - uint32_t(40 * (x % 2 + 2 * (y % 3)));
         return OptPx(0xFF000000u | g << 16 | g << 8 | g);
       }},
      // Blended by the pattern's own alpha: opaque, clear, half over the checker.
      {32,
       [&](int x, int y) {
         const kelm::TBpp32 under = checker(x, y);
         if (x % 3 == 0) return OptPx(0xFF2040C0u);
         if (x % 3 == 1) return under;
         // Alpha 0x80 weighs the pattern by 128 and the checker by 127; adding 127 before the
         // division rounds to nearest. Over the light grey 208 this gives red (0 + 26416 + 127) /
         // 255 = 104 and green 232.
         auto mix = [](int top, int bottom) { return uint8_t((top * 128 + bottom * 127 + 127) / 255); };
         return kelm::TBpp32{mix(0, under.b), mix(255, under.g), mix(0, under.r), 255};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // All three images stay loaded, so this number alone has to switch the preview from one
    // pattern to the next.
    d->TextureBpp = c.depth;
    FormControl->UpdateView();
    const kelm::CImageViewWin32& first = FormControl->ImageStamp;
    ASSERT_EQ(first.Width(), 50);
    int off = 0;
    // Inside the half-black frame.
    for (int y = 1; y < 49; ++y) {
      for (int x = 1; x < 49; ++x) {
        const kelm::TBpp32 got = first.PixelGet(x, y), want = c.expected(x, y);
        // Colours may differ by 1 to leave room for another way of rounding the blend, but alpha
        // must match exactly.
        const bool near = std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 &&
                          std::abs(got.b - want.b) <= 1 && got.a == want.a;
        // Counts every wrong pixel but reports only the first three, so a shifted pattern does not
        // flood the log. std::hex comes after the coordinates, which therefore stay decimal.
        if (!near && off++ < 3) ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got.Value();
      }
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(FormControl->ImageStamp2.PixelGet(25, 25), white);
    EXPECT_EQ(FormControl->ImageStamp2.PixelGet(9, 1), light);
  }
}

TEST_F(ToolOptionsUpdate, SlidersAndTheGradientPreviewAreDrawnForTheirTool) {
  // Tool 15 is the one whose panel shows the gradient preview; the drawing is done by UpdateView.
  FormToolbar->SetActiveTool(15, false);
  FormControl->UpdateView();
  const kelm::CImageViewWin32& g = FormControl->ImageGrad;
  ASSERT_EQ(g.Width(), 168);
  ASSERT_EQ(g.Height(), 40);
  // The opaque grey frame, the foreground-to-background ramp inside it, the grey gear near the
  // right end.
  EXPECT_EQ(g.PixelGet(0, 0), OptPx(0xFFADADADu));
  EXPECT_EQ(g.PixelGet(167, 39), OptPx(0xFFADADADu));
  // Relies on the foreground being darker than the background, so red must grow from left to
  // right.
  EXPECT_LT(g.PixelGet(2, 20).r, g.PixelGet(120, 20).r);
  bool gear = false;
  // Compares row 20 with row 10 over columns 147 to 164. The ramp changes only from left to right,
  // so without the gear both rows would be equal there.
  for (int x = 168 - 3 - 18; x < 168 - 3; ++x) gear = gear || g.PixelGet(x, 20) != g.PixelGet(x, 19 - 9);
  EXPECT_TRUE(gear);
  // A disabled slider is still drawn: as a plain grey field.
  FormToolbar->SetActiveTool(5, false);
  FormControl->EnableDisable();
  ASSERT_FALSE(FormControl->BarFillLassoTole.Enabled());
  // Red serves as a marker: if UpdateView skipped the disabled slider, it would still be there at
  // (5, 5).
  FormControl->BarFillLassoTole.Fill(OptPx(0xFFFF0000u));
  FormControl->UpdateView();
  EXPECT_NE(FormControl->BarFillLassoTole.PixelGet(5, 5), OptPx(0xFFFF0000u));
  EXPECT_EQ(FormControl->BarFillLassoTole.Width(), 90);
}

}  // namespace
}  // namespace app_test
