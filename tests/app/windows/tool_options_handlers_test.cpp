// The tool options' handlers under real events: slider drags that store on release or follow
// every move, the percentage edits and up-downs, the unbound line-width up-down, rounding turned
// on by its list, symmetry, the gradient preview press, path modes and the one-pixel moves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/frame/form_registry.h"
#include "app/windows/form_toolbar.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using ToolOptionsHandlers = MdiFixture;

// The object behind kelm::AM() outlives a single test, so a value written here stays for the tests
// that follow. A test that relies on a starting value has to write it first.
kelm::CDizovControl* HandC() { return kelm::AM()->control; }

// The three helpers follow Qt's convention for button state: the press names the left button and
// holds it, a move names no button but still holds left, and the release names left with nothing
// held any more. Only x varies, since the bars are horizontal.
void HandPress(QWidget* w, int x) { Mouse(w, QEvent::MouseButtonPress, x, 5, Qt::LeftButton, Qt::LeftButton); }
void HandMove(QWidget* w, int x) { Mouse(w, QEvent::MouseMove, x, 5, Qt::NoButton, Qt::LeftButton); }
void HandRelease(QWidget* w, int x) { Mouse(w, QEvent::MouseButtonRelease, x, 5, Qt::LeftButton, Qt::NoButton); }

// A typed text, then a key released in the edit.
void HandType(QLineEdit* edit, const char* text) {
  // setText sends no key event, so the key release is sent separately. It adds no character to the
  // text, because a line edit inserts on the press.
  edit->setText(QString::fromUtf8(text));
  QKeyEvent e(QEvent::KeyRelease, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
  QCoreApplication::sendEvent(edit, &e);
}

// Takes the tool's setter as a member pointer and calls it on the shared tool directly, not
// through the toolbar. The panel therefore has to be refreshed here by hand before a test touches
// its controls.
void HandUseTool(void (kelm::CDizovTool::*set)()) {
  (kelm::AM()->tool->*set)();
  FormControl->UpdatePanel();
  FormControl->EnableDisable();
}

TEST(ToolOptionsPercent, RoundsHalfAwayFromZero) {
  // The byte is 2.55 times the percentage, rounded: 50 gives 127.5 and so 128, 37.4 gives 95.37
  // and so 95, 99.9 gives 254.7 and so 255.
  const std::pair<double, int> rows[] = {{0, 0}, {1, 3}, {50, 128}, {37.4, 95}, {99.9, 255}, {100, 255}, {2, 5}};
  for (const auto& [p, byte] : rows) EXPECT_EQ(TFormControl::PercentToByte(p), byte) << p;
}

TEST_F(ToolOptionsHandlers, PercentBarsStoreOnlyOnRelease) {
  HandUseTool(&kelm::CDizovTool::SetFillRect);
  QWidget* box = FormControl->PaintBoxFillAlpha;
  // The positions and percentages below are worked out for a bar 62 pixels wide, so another width
  // stops the test here.
  ASSERT_EQ(FormControl->BarFillAlpha.Rect().width, 62);
  HandC()->fillAlpha = 255;
  // x 23 of 62 pixels is 37.1 %.
  HandPress(box, 40);
  HandMove(box, 23);
  EXPECT_NEAR(FormControl->BarFillAlpha.Pos(0), 2300.0 / 62, 1e-9) << "the knob follows the pointer";
  EXPECT_EQ(HandC()->fillAlpha, 255) << "nothing stored during the drag";
  EXPECT_EQ(FormControl->UpDownFillAlpha->Position(), 100);
  HandRelease(box, 23);
  EXPECT_EQ(FormControl->UpDownFillAlpha->Position(), 37);
  EXPECT_EQ(FormControl->EditFillAlpha->text(), QStringLiteral("37"));
  // The byte comes from the bar's exact position, not from the 37 on display: 37.097 % is 94.6 and
  // gives 95, whereas 37 % would be 94.35 and give 94.
  EXPECT_EQ(HandC()->fillAlpha, 95);
  // Released at 0: the field takes 0, the up-down stops at its minimum.
  HandPress(box, 0);
  HandRelease(box, 0);
  EXPECT_EQ(HandC()->fillAlpha, 0);
  EXPECT_EQ(FormControl->UpDownFillAlpha->Position(), 1);
  // A move without a press moves nothing.
  HandMove(box, 50);
  EXPECT_EQ(FormControl->BarFillAlpha.Pos(0), 0.0);

  // The lasso fill's density bar the same way. The field belongs to the process: an earlier test
  // may have left another value in it.
  HandC()->fillLassoDensity = 255;
  HandUseTool(&kelm::CDizovTool::SetFillLasso);
  QWidget* density = FormControl->PaintBoxFillLassoDensity;
  const int w = FormControl->BarFillLassoDensity.Rect().width;
  // This bar's width is read rather than fixed, and the expected values are derived from where the
  // knob ends up, so the checks hold at any width.
  HandPress(density, w / 2);
  EXPECT_EQ(HandC()->fillLassoDensity, 255);
  HandRelease(density, w / 2);
  const double p = FormControl->BarFillLassoDensity.Pos(0);
  // The up-down takes the whole part of the position, while the byte below is again made from the
  // unrounded one.
  EXPECT_EQ(FormControl->UpDownFillLassoDensity->Position(), int(p));
  EXPECT_EQ(HandC()->fillLassoDensity, TFormControl::PercentToByte(p));
}

TEST_F(ToolOptionsHandlers, TolerancesFollowEveryMove) {
  HandUseTool(&kelm::CDizovTool::SetFillBucket);
  QWidget* box = FormControl->PaintBoxBucketTole;
  ASSERT_EQ(FormControl->BarBucketTole.Rect().width, 90);
  // 1 + 253 / 90 * x, truncated.
  const std::pair<int, int> path[] = {{10, 29}, {45, 127}, {89, 251}, {200, 254}, {-5, 1}};
  // Here the press alone already stores: 1 + 253 / 90 * 10 is 29.1, cut to 29. In the path, 45
  // gives 127.5 and so 127, while 200 and -5 lie off the bar and stop at its ends, 254 and 1.
  HandPress(box, 10);
  EXPECT_EQ(HandC()->fillBucketTole, 29);
  for (const auto& [x, tole] : path) {
    HandMove(box, x);
    EXPECT_EQ(HandC()->fillBucketTole, tole) << x;
    EXPECT_EQ(FormControl->LabelBucketToleValue->text(), QString::number(tole)) << x;
  }
  HandRelease(box, -5);
  // HandMove still reports the left button as held, so it is the end of the bar's own drag, not
  // the button state, that makes it ignore this move.
  HandMove(box, 45);
  EXPECT_EQ(HandC()->fillBucketTole, 1) << "moves after the release do not reach the bar";

  // The lasso tolerance bar is disabled while the closed-area box is off: the press is ignored
  // but still applies the unchanged value.
  HandUseTool(&kelm::CDizovTool::SetFillLasso);
  FormControl->CheckBoxClosed->setChecked(false);
  ASSERT_FALSE(FormControl->BarFillLassoTole.Enabled());
  // 77 is written to the field only, without telling the bar. Finding 1 after the press shows that
  // the handler wrote the bar's own value over it although no drag began.
  HandC()->fillLassoTole = 77;
  HandPress(FormControl->PaintBoxFillLassoTole, 60);
  EXPECT_FALSE(FormControl->BarFillLassoTole.Dragging());
  EXPECT_EQ(HandC()->fillLassoTole, 1);
  // EnableDisable is not called here, unlike in HandUseTool: the change of the box alone has to
  // enable the bar again.
  FormControl->CheckBoxClosed->setChecked(true);
  ASSERT_TRUE(FormControl->BarFillLassoTole.Enabled()) << "the box's click runs the enabling rule";
  HandPress(FormControl->PaintBoxFillLassoTole, 60);
  EXPECT_GT(HandC()->fillLassoTole, 1);
  HandRelease(FormControl->PaintBoxFillLassoTole, 60);
}

TEST_F(ToolOptionsHandlers, PercentEditsAndUpDownsMoveTheBar) {
  HandUseTool(&kelm::CDizovTool::SetFillRect);
  struct EditRow {
    const char* text;
    int upDown, byte;
  };
  // The rows run in order on the same controls, so text that is refused keeps the 50 of the row
  // before it. Whole numbers are held to 1..100, which makes a typed 0 become 1 and store 3,
  // unlike a drag to 0, which stores 0. A number too large for an int is refused, not cut to 100,
  // and so is a fraction; blanks around a number are allowed.
  const EditRow rows[] = {{"150", 100, 255}, {"0", 1, 3}, {"50", 50, 128}, {"abc", 50, 128}, {"", 50, 128},
                          {"99999999999", 50, 128}, {"12.5", 50, 128}, {" 7 ", 7, 18}};
  for (const EditRow& r : rows) {
    HandType(FormControl->EditFillAlpha, r.text);
    EXPECT_EQ(FormControl->UpDownFillAlpha->Position(), r.upDown) << r.text;
    EXPECT_EQ(FormControl->BarFillAlpha.Pos(0), r.upDown) << r.text;
    EXPECT_EQ(HandC()->fillAlpha, r.byte) << r.text;
  }
  // The up-down's click: stepped first, then bar and field follow.
  QTest::mouseClick(FormControl->UpDownFillAlpha, Qt::LeftButton, Qt::NoModifier, QPoint(8, 3));
  EXPECT_EQ(FormControl->UpDownFillAlpha->Position(), 8);
  EXPECT_EQ(FormControl->BarFillAlpha.Pos(0), 8.0);
  EXPECT_EQ(HandC()->fillAlpha, 20);

  HandUseTool(&kelm::CDizovTool::SetFillLasso);
  HandType(FormControl->EditFillLassoDensity, "150");
  EXPECT_EQ(FormControl->UpDownFillLassoDensity->Position(), 100);
  EXPECT_EQ(HandC()->fillLassoDensity, 255);
  HandType(FormControl->EditFillLassoDensity, "1");
  EXPECT_EQ(FormControl->BarFillLassoDensity.Pos(0), 1.0);
  EXPECT_EQ(HandC()->fillLassoDensity, 3);
}

TEST_F(ToolOptionsHandlers, LineWidthUpDownActsOnlyInPixels) {
  HandUseTool(&kelm::CDizovTool::SetFillRect);
  shim::TUpDown* ud = FormControl->UpDownFillWidth;
  // One point near the top edge for the upper button and one near the bottom edge for the lower.
  const QPoint up(8, 3), down(8, ud->height() - 3);
  struct WidthRow {
    const char* text;
    QPoint at;
    const char* after;
    double width;
  };
  // Each step starts from the text in the edit, not from a position kept by the up-down: 9 goes
  // down to 8, and both 1 and -4 end at the minimum of 1. Text that is no number stays as typed,
  // and the width remains the 1.0 of the row before.
  const WidthRow rows[] = {{"1", down, "1", 1.0}, {"1", up, "2", 2.0}, {"9", down, "8", 8.0},
                           {"-4", down, "1", 1.0}, {"x", up, "x", 1.0}};
  for (const WidthRow& r : rows) {
    FormControl->EditFillWidth->setText(QString::fromUtf8(r.text));
    QTest::mouseClick(ud, Qt::LeftButton, Qt::NoModifier, r.at);
    EXPECT_EQ(FormControl->EditFillWidth->text(), QString::fromUtf8(r.after)) << r.text;
    EXPECT_EQ(FormControl->FillWidth.Width(), r.width) << r.text;
  }
  // In cm the up-down greys, and a click that still arrives changes nothing.
  FormControl->EditFillWidth->setText(QStringLiteral("600"));
  // Setting the text does not by itself take over the width, so the 600 pixels are applied before
  // the unit changes.
  FormControl->SetFillWidth();
  FormControl->ComboBoxFillWidth->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it itself here and in the tests below.
  Q_EMIT FormControl->ComboBoxFillWidth->activated(1);
  EXPECT_FALSE(ud->isEnabled());
  const QString cm = FormControl->EditFillWidth->text();
  EXPECT_EQ(FormControl->FillWidth.Width(), 600.0) << "a unit change keeps the width";
  // A disabled widget gets no mouse clicks, so the handler is called directly to show that it
  // checks the unit itself.
  FormControl->UpDownFillWidthClick(shim::btNext);
  EXPECT_EQ(FormControl->EditFillWidth->text(), cm);
  EXPECT_EQ(FormControl->FillWidth.Width(), 600.0);
  FormControl->ComboBoxFillWidth->setCurrentIndex(0);
  Q_EMIT FormControl->ComboBoxFillWidth->activated(0);
  EXPECT_TRUE(ud->isEnabled());
}

TEST_F(ToolOptionsHandlers, RoundnessChoicesSwitchRoundingOn) {
  HandUseTool(&kelm::CDizovTool::SetSelectRect);
  FormControl->CheckBoxSelectRound->setChecked(false);
  FormControl->EnableDisable();
  // The index is not changed first: choosing an entry, even the current one, is enough to turn
  // rounding on.
  Q_EMIT FormControl->ComboBoxSelectRound->activated(0);
  EXPECT_TRUE(FormControl->CheckBoxSelectRound->isChecked());
  EXPECT_TRUE(HandC()->selectRound) << "the enabling rule's tick ran";
  EXPECT_TRUE(FormControl->CheckBoxSelectAA->isEnabled());

  HandUseTool(&kelm::CDizovTool::SetFillRect);
  FormControl->CheckBoxFillRound->setChecked(false);
  FormControl->EnableDisable();
  // The click arrives only if the up-down stays enabled while rounding is off, so the enabling
  // rule must not grey it along with the box.
  QTest::mouseClick(FormControl->UpDownFillRound, Qt::LeftButton, Qt::NoModifier, QPoint(8, 3));
  EXPECT_TRUE(FormControl->CheckBoxFillRound->isChecked());
  EXPECT_TRUE(HandC()->fillRound);
}

TEST_F(ToolOptionsHandlers, SymmetryChoicesReachTheToolAtOnce) {
  FormToolbar->SetActiveTool(0, false);
  FormControl->UpdatePanel();
  // Starting unticked makes every setChecked(true) in the loop a real change; on a box already
  // ticked Qt would send no signal.
  FormControl->CheckBoxBrushSymm->setChecked(false);
  for (int i : {1, 4, TFormControl::kBrushSymmItems - 1}) {
    FormControl->CheckBoxBrushSymm->setChecked(true);
    EXPECT_TRUE(FormControl->ComboBoxBrushSymm->isEnabled());
    FormControl->ComboBoxBrushSymm->setCurrentIndex(i);
    Q_EMIT FormControl->ComboBoxBrushSymm->activated(i);
    const kelm::CDizovBrushSymmetry& preset = FormControl->BrushSymm[size_t(i)];
    // g_symmBrush is static and is compared with the preset of the chosen entry. Unticking at the
    // end of each pass has to clear it, which also keeps the symmetry from reaching later tests.
    EXPECT_EQ(kelm::CDizovControl::g_symmBrush.Type(), preset.Type()) << i;
    EXPECT_EQ(kelm::CDizovControl::g_symmBrush.RotateNum(), preset.RotateNum()) << i;
    EXPECT_EQ(kelm::CDizovControl::g_symmBrush.LineTypeFree(), preset.LineTypeFree()) << i;
    FormControl->CheckBoxBrushSymm->setChecked(false);
    EXPECT_FALSE(FormControl->ComboBoxBrushSymm->isEnabled());
    EXPECT_TRUE(kelm::CDizovControl::g_symmBrush.TypeNone()) << i;
  }
}

TEST_F(ToolOptionsHandlers, GradientPreviewPressOpensTheCustomEditor) {
  FormToolbar->SetActiveTool(15, false);
  FormControl->UpdatePanel();
  ASSERT_NE(FormGradEdit, nullptr);
  // Hidden first, so that finding the editor visible later can only be the work of the press.
  FormGradEdit->hide();
  FormControl->ComboBoxGradColor->setCurrentIndex(0);
  FormControl->UpdateTimer();
  // The right button is used on purpose: the preview reacts to it as well, not just to the left
  // one.
  Mouse(FormControl->PaintBoxGrad, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(FormControl->ComboBoxGradColor->currentIndex(), 3);
  EXPECT_EQ(HandC()->gradColor, 3) << "the editing state holds the custom source at once";
  EXPECT_FALSE(FormControl->ComboBoxGradType->isEnabled());
  EXPECT_FALSE(FormControl->ComboBoxGradSpread->isEnabled());
  EXPECT_TRUE(FormGradEdit->isVisible());
  FormGradEdit->hide();
  FormControl->ComboBoxGradColor->setCurrentIndex(1);
  Q_EMIT FormControl->ComboBoxGradColor->activated(1);
  EXPECT_TRUE(FormControl->ComboBoxGradType->isEnabled());
}

TEST_F(ToolOptionsHandlers, PatternStampModeBringsUpTheBrushWindow) {
  HandUseTool(&kelm::CDizovTool::SetBrushStamp);
  ASSERT_NE(FormBrush, nullptr);
  struct StampRow {
    int item;
    bool hiddenBefore, shownAfter;
  };
  // Entry 0 leaves a hidden window hidden, entry 1 brings it up, and entry 1 with the window
  // already shown must not toggle it away.
  const StampRow rows[] = {{0, true, false}, {1, true, true}, {1, false, true}};
  for (const StampRow& r : rows) {
    FormBrush->setVisible(!r.hiddenBefore);
    // Visibility and ShownFlag are separate states, so both are set before the choice and both are
    // checked after it.
    FormBrush->ShownFlag = !r.hiddenBefore;
    FormControl->ComboBoxStampMode->setCurrentIndex(r.item);
    Q_EMIT FormControl->ComboBoxStampMode->activated(r.item);
    EXPECT_EQ(FormBrush->isVisible(), r.shownAfter) << r.item;
    EXPECT_EQ(FormBrush->ShownFlag, r.shownAfter) << r.item;
  }
}

TEST_F(ToolOptionsHandlers, ModeButtonsSetPathAndSelectionPenModes) {
  // The plain vertex button comes last: by then the pick button holds the check, so the loop's
  // condition that the button starts unchecked is met for it too.
  const std::pair<QRadioButton*, int> paths[] = {{FormControl->RadioButtonVertexAdd, 2},
                                                 {FormControl->RadioButtonVertexDelete, 3},
                                                 {FormControl->RadioButtonVertexPick, 4},
                                                 {FormControl->RadioButtonVertex, 0}};
  HandUseTool(&kelm::CDizovTool::SetPathVertex);
  for (const auto& [button, mode] : paths) {
    // No button in the table stands for mode 1, so the mode read after the click cannot be left
    // over from before.
    kelm::AM()->tool->SetMode(1);
    ASSERT_FALSE(button->isChecked());
    button->click();
    EXPECT_EQ(kelm::AM()->tool->GetMode(kelm::CDizovTool::KIND_PATH), mode);
  }
  HandUseTool(&kelm::CDizovTool::SetSelectPen);
  FormControl->RadioButtonSelectErase->click();
  EXPECT_EQ(kelm::AM()->system->selectPenErase, 1);
  FormControl->RadioButtonSelectPen->click();
  EXPECT_EQ(kelm::AM()->system->selectPenErase, 0);
}

TEST_F(ToolOptionsHandlers, ArrowsMoveTheLayerFinishedOrPending) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
  ASSERT_NE(l, nullptr);
  // A 4 by 4 block with its corner at (20, 10) on an otherwise empty layer; the coloured
  // rectangle's corner then shows how far the layer has moved.
  for (int y = 10; y < 14; ++y) {
    for (int x = 20; x < 24; ++x) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF336699u));
  }
  // The pixels were written straight into the image, so the layer has to be told of the change
  // before its coloured rectangle is relied on.
  l->OnUpdate();
  HandUseTool(&kelm::CDizovTool::SetMove);
  // Undo steps are counted from here, so whatever creating the document recorded does not matter.
  const int steps = w->ac->Data()->Undo()->count;

  // Determined at each drag: a finished move, one undo step.
  FormControl->CheckBoxMoveUndo->setChecked(true);
  FormControl->UpdateTimer();
  FormControl->SpeedButtonMoveRight->click();
  EXPECT_EQ(l->ColoredRectCanvasDetail().x, 21);
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 1);

  // Otherwise the offset waits for "Determine Position".
  FormControl->CheckBoxMoveUndo->setChecked(false);
  FormControl->UpdateTimer();
  FormControl->SpeedButtonMoveDown->click();
  FormControl->SpeedButtonMoveDown->click();
  // The two presses add up in the pending offset, and the undo count stays put until the position
  // is determined.
  EXPECT_EQ(l->MovingFixedY(), 2.0);
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 1);
  EXPECT_TRUE(FormControl->ButtonLayerDone->isEnabled());
  FormControl->ButtonLayerDone->click();
  // Both pending moves become a single undo step, and the block's top goes from 10 to 12.
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 2);
  EXPECT_EQ(l->ColoredRectCanvasDetail().y, 12);
}

}  // namespace
}  // namespace app_test
