// The brush control window under real mouse events: value texts, the window height for the
// brush's options, slider drags with their status line, the size box's reset and hints on an
// injected clock, the size pop-up's placement, polling and choice, the callers that reload the
// brush, and a stroke painted at the size chosen from the pop-up.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/brush/form_brush_size.h"
#include "app/windows/brush/form_brush_size_list.h"
#include "app/windows/form_toolbar.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "platform/cursors.h"
#include "platform/key_table.h"
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

// The pointer the pop-up polls, put where a test wants it.
QPoint& CtlPointer() {
  // The point lives as long as the process, so a position set by one test is still there in the
  // next. Callers get a reference and assign to it directly.
  static QPoint p;
  return p;
}
// Has the shape that SetCursorPosSource expects. The fixture installs it in SetUp and takes it out
// in TearDown.
QPoint CtlPointerSource() { return CtlPointer(); }

// Looks the brush up on each call, because another tool brings another brush. A pointer kept from
// before FormToolbar->SetActiveTool would still refer to the previous tool's brush.
kelm::CBrushInfo* CtlBrush() { return kelm::AM()->control->BrushInfo(); }

// Coordinates are those of the control window, not of the screen. A point such as (5, 5) lies on
// the size box, so a press there opens the size pop-up.
void CtlPress(int x, int y) {
  Mouse(FormBrushControl, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
}
// The left button is reported as held, as in a drag. Some tests send this without a press before
// it, and then it serves as a plain move over the window.
void CtlMove(int x, int y) { Mouse(FormBrushControl, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
// The left button is the cause of the event and is no longer among the held ones, which is how Qt
// reports the end of a drag.
void CtlRelease(int x, int y) {
  Mouse(FormBrushControl, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
}

std::string CtlStatus() { return FormBrushControl->StatusText().toStdString(); }

// The pointer over a cell of the pop-up (its centre), polled once.
void CtlPointAtCell(int column, int row) {
  // Row and column may lie outside the grid: column -1 or 5 gives a point beside the pop-up. The
  // timer's handler is called directly, so a test does not have to wait for the next tick.
  const int sw = kelm::CDizovBrushSizeView::SW(), sh = kelm::CDizovBrushSizeView::SH();
  CtlPointer() = FormBrushSize->mapToGlobal(QPoint(column * sw + sw / 2, row * sh + sh / 2));
  FormBrushSize->TimerTimer();
}

// ValueText needs no window, so each text is checked from plain numbers.
TEST(BrushControlTexts, ValueTextsForEachKind) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Sizes below 100 show one decimal, so 99.96 rounds to 100.0; from 100 on the fraction is cut
  // off and 150.7 reads 150. Millimetres are size / dpi * 25.4, which for 10 px at 300 dpi gives
  // 0.85. A dpi of -1 leaves them out, and 0 shows 0.00 instead of dividing. Percentages round
  // half up: 0.125 gives 13 and 0.005 gives 1.
  struct Case {
    int kind;
    double size, sizeMin, opacity;
    int dpi;
    const wchar_t* text;
  } cases[] = {
      {0, 99.96, 0, 1, -1, L"Diameter: 100.0 [px]"},
      {0, 100, 0, 1, -1, L"Diameter: 100 [px]"},
      {0, 150.7, 0, 1, -1, L"Diameter: 150 [px]"},
      {0, 0.1, 0, 1, -1, L"Diameter: 0.1 [px]"},
      {0, 2000, 0, 1, -1, L"Diameter: 2000 [px]"},
      {0, 10, 0, 1, 300, L"Diameter: 10.0 [px]  0.85 [mm]"},
      {0, 10, 0, 1, 0, L"Diameter: 10.0 [px]  0.00 [mm]"},
      {1, 10, 0.125, 1, -1, L"Min Width: 13 [%]"},
      {1, 10, 0.124, 1, -1, L"Min Width: 12 [%]"},
      {1, 10, 0.25, 1, 300, L"Min Width: 25 [%]"},
      {2, 10, 0, 1, -1, L"Opacity: 100 [%]"},
      {2, 10, 0, 0.005, -1, L"Opacity: 1 [%]"},
      {2, 10, 0, 0, -1, L"Opacity: 0 [%]"},
      {3, 10, 0, 1, 300, L""},
      {-1, 10, 0, 1, 300, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFormBrushControl::ValueText(c.kind, c.size, c.sizeMin, c.opacity, c.dpi), c.text)
        << c.kind << " " << c.size;
  }
}

// Checks the two layout rules as plain arithmetic, without opening a window. The measures of the
// view are asked for rather than written as numbers, so the test follows them.
TEST(BrushControlTexts, HeightAndPopupPlace) {
  const int r = kelm::CDizovBrushControlView::R(), oh = kelm::CDizovBrushControlView::OH();
  EXPECT_EQ(TFormBrushControl::ClientHeightFor(0, 20), r + 20) << "no extra pixel without options";
  EXPECT_EQ(TFormBrushControl::ClientHeightFor(1, 20), r + 20 + oh + 1);
  // The extra pixel comes once for the whole block of options, not once per row.
  EXPECT_EQ(TFormBrushControl::ClientHeightFor(9, 22), r + 22 + 9 * oh + 1);
  // The pop-up goes to the left when frame x minus its width is at least 11, and then stands at
  // that distance less 10: 400 - 120 - 10 = 270. Otherwise it keeps the frame's x and goes 10
  // below the lower edge: 50 + 150 + 10 = 210. A frame that starts left of the screen, x = -50,
  // falls under the same rule.
  struct Case {
    QRect frame;
    int width;
    QPoint place;
  } cases[] = {
      {QRect(100, 50, 212, 150), 120, QPoint(100, 210)},  // 100 - 120 < 11: below
      {QRect(400, 50, 212, 150), 120, QPoint(270, 50)},   // to the left, a gap of 10
      {QRect(131, 0, 212, 100), 120, QPoint(1, 0)},       // exactly 11 left: still beside
      {QRect(130, 0, 212, 100), 120, QPoint(130, 110)},   // 10 left: below
      {QRect(-50, 30, 212, 100), 200, QPoint(-50, 140)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFormBrushControl::PopupPlace(c.frame, c.width), c.place) << c.frame.x() << " " << c.width;
  }
}

// Puts the control window on the screen in English with an injected pointer, so that neither the
// real mouse nor the user's language decides a result.
class BrushControl : public PenFixture {
 protected:
  void SetUp() override {
    PenFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    kelm::SetCursorPosSource(CtlPointerSource);
    // Far away from any window, so the pop-up finds no cell under the pointer until a test puts it
    // on one.
    CtlPointer() = QPoint(-10000, -10000);
    FormBrushControl->show();
    // At x = 600 there is room for the pop-up on the left. A test that needs the other placement
    // moves the window itself.
    FormBrushControl->move(600, 300);
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The source is global, so it is taken out before the base class cleans up. The pop-up is
    // hidden as well, because an assertion that ends a test early can leave it open.
    kelm::SetCursorPosSource(nullptr);
    FormBrushSize->hide();
    PenFixture::TearDown();
  }
};

TEST_F(BrushControl, WindowHeightFollowsTheBrushOptions) {
  kelm::CBrushInfo* b = CtlBrush();
  // The height of the status line depends on the style and the font, so it is asked for instead of
  // assumed.
  const int status = FormBrushControl->StatusBar->sizeHint().height();
  for (int n : {0, 1, 4}) {
    // Writing the number of options does not resize anything by itself; InitBrush reads it and
    // lays the window out again.
    b->property.num = n;
    FormBrushControl->InitBrush();
    EXPECT_EQ(FormBrushControl->ClientHeight(), TFormBrushControl::ClientHeightFor(n, status)) << n;
    // The status line sits under the panel, which covers the rest.
    EXPECT_EQ(FormBrushControl->StatusBar->geometry().bottom() + 1, FormBrushControl->ClientHeight()) << n;
    // Panel and status line share the client height without a gap or an overlap.
    EXPECT_EQ(FormBrushControl->panel.Height(), FormBrushControl->ClientHeight() - status) << n;
  }
  EXPECT_EQ(FormBrushControl->panel.Width(), FormBrushControl->ClientWidth());
}

// Drags the three sliders in turn and checks the brush, the status text and the remembered kind of
// caption after each.
TEST_F(BrushControl, SliderDragsEditTheBrushWithTheirText) {
  kelm::CBrushInfo* b = CtlBrush();
  b->opacity = 1;
  b->SetSizeMin(0);
  FormBrushControl->InitBrush();
  const kelm::NRECT opacity = FormBrushControl->panel.OpacityBar().Rect();
  const int y = opacity.y + opacity.height / 2;
  CtlPress(opacity.x + opacity.width / 2, y);
  // The position comes in whole pixels, so the middle of the bar need not be exactly one half. The
  // left edge, in contrast, gives exactly 0.
  EXPECT_NEAR(b->opacity, 0.5, 0.01);
  CtlMove(opacity.x, y);
  EXPECT_EQ(b->opacity, 0.0);
  EXPECT_EQ(CtlStatus(), "Opacity: 0 [%]");
  CtlRelease(opacity.x, y);
  EXPECT_EQ(FormBrushControl->captionKind, 2);

  const kelm::NRECT min = FormBrushControl->panel.MinBar().Rect();
  // The last column inside the bar is x + width - 1. It may fall slightly short of the full value,
  // hence the comparison with 0.95 below.
  CtlPress(min.x + min.width - 1, min.y + min.height / 2);
  CtlRelease(min.x + min.width - 1, min.y + min.height / 2);
  EXPECT_GT(b->sizeMin, 0.95);
  EXPECT_EQ(CtlStatus(), "Min Width: " + std::to_string(std::lround(b->sizeMin * 100)) + " [%]");

  // A size drag shows the size with the document's millimetres, and only the current size moves.
  ASSERT_NE(Doc(), nullptr);
  // The base size is what a click on the size box returns to, so a drag of the slider must leave
  // it alone.
  const double base = b->baseSize;
  const kelm::NRECT size = FormBrushControl->panel.SizeBar().Rect();
  CtlPress(size.x + size.width / 2, size.y + 2);
  // One column past the bar's last one: the drag goes on outside the rectangle.
  CtlMove(size.x + size.width, size.y + 2);
  EXPECT_EQ(b->size, FormBrushControl->panel.SizeBar().GetValue());
  EXPECT_NE(b->size, base);
  EXPECT_EQ(b->baseSize, base);
  EXPECT_EQ(FormBrushControl->StatusText(),
            QString::fromStdWString(TFormBrushControl::ValueText(0, b->size, 0, 1, 350)));
  CtlRelease(size.x + size.width, size.y + 2);
  // Moving off the size box shows the last kind again.
  FormBrushControl->UpdateCaption(1);
  // The point (150, 5) is beside the size box, so the status line returns to the kind set just
  // above, the minimum width.
  CtlMove(150, 5);
  EXPECT_EQ(CtlStatus().rfind("Min Width: ", 0), 0u) << CtlStatus();
}

// Time comes from PenNow, which the test moves by hand, so the limit of 500 ms is checked to the
// millisecond.
TEST_F(BrushControl, SizeBoxResetsAndHintsOnTheClock) {
  kelm::CBrushInfo* b = CtlBrush();
  // Sets the current and the base size to 20; the next line changes just the current one to 35.
  // This difference is what the press has to undo.
  b->SetSize(20, true);
  b->SetSizeTemp(35);
  FormBrushControl->InitBrush();
  FormBrushControl->UpdateCaption(0);
  // One press does two things: it resets the size to its base and opens the pop-up for as long as
  // the button is held.
  CtlPress(10, 10);
  EXPECT_EQ(b->size, 20.0);
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), 20.0);
  EXPECT_EQ(CtlStatus(), "Size has been reset");
  EXPECT_TRUE(FormBrushSize->isVisible());
  // Within 500 ms over the box the reset text stays; after it the hint for an unchanged size.
  PenNow() += 500;
  CtlMove(12, 12);
  EXPECT_EQ(CtlStatus(), "Size has been reset");
  // At exactly 500 ms the reset text was still there; 501 is the first value at which the hint may
  // replace it.
  PenNow() += 1;
  CtlMove(12, 12);
  EXPECT_EQ(CtlStatus(), "Click and Hold to show size list");
  // The poll has to come after the pointer has moved away and before the release, because the
  // release applies whatever cell the last poll found.
  CtlPointer() = QPoint(-10000, -10000);
  FormBrushSize->TimerTimer();
  CtlRelease(12, 12);
  EXPECT_FALSE(FormBrushSize->isVisible());
  EXPECT_EQ(b->size, 20.0) << "no candidate under the pointer";

  // A changed size gives the other hint; a press on an unchanged size opens the pop-up without
  // the reset text.
  b->SetSizeTemp(30);
  PenNow() += 1000;
  CtlMove(5, 5);
  EXPECT_EQ(CtlStatus(), "Click to reset size");
  // Back at the base size of 20, so the press that follows has nothing to reset and the size text
  // stays.
  b->SetSizeTemp(20);
  FormBrushControl->UpdateCaption(0);
  CtlPress(5, 5);
  EXPECT_EQ(CtlStatus(), "Diameter: 20.0 [px]");
  EXPECT_TRUE(FormBrushSize->isVisible());
  CtlRelease(5, 5);
}

// Sends the same leave event twice. What differs is the injected pointer, so the handler must look
// at the pointer's place and not trust the event alone.
TEST_F(BrushControl, LeavingThePanelClearsTheHint) {
  FormBrushControl->UpdateCaption(0);
  const std::string value = CtlStatus();
  // Moves the clock well past the 500 ms during which a hint could still be held back.
  PenNow() += 1000;
  CtlPointer() = FormBrushControl->mapToGlobal(QPoint(5, 5));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(CtlPointer()));
  QCoreApplication::sendEvent(FormBrushControl, &enter);
  CtlMove(5, 5);
  ASSERT_NE(CtlStatus(), value) << "a hint over the size box";
  // Still over the panel: the hint stays.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(FormBrushControl, &leave);
  EXPECT_NE(CtlStatus(), value);
  // 40 pixels left of the window, so this time the pointer has really gone.
  CtlPointer() = FormBrushControl->mapToGlobal(QPoint(-40, 5));
  QCoreApplication::sendEvent(FormBrushControl, &leave);
  EXPECT_EQ(CtlStatus(), value);
}

// Shows that the real windows follow PopupPlace: x = 100 leaves too little room on the left and x
// = 600 leaves enough.
TEST_F(BrushControl, PopupPlacedBesideOrBelowTheWindow) {
  for (int left : {100, 600}) {
    FormBrushControl->move(left, 300);
    QCoreApplication::processEvents();
    CtlPress(5, 5);
    ASSERT_TRUE(FormBrushSize->isVisible());
    const QRect frame = FormBrushControl->frameGeometry();
    // The width is read after the press, because the pop-up takes its size from the candidates
    // when it opens.
    const QPoint want = TFormBrushControl::PopupPlace(frame, FormBrushSize->Width());
    EXPECT_EQ(FormBrushSize->frameGeometry().topLeft(), want) << left;
    EXPECT_EQ(want.x() == frame.left(), left == 100) << "below only without room on the left";
    // The pop-up is as large as the grid of the candidates: 30 in six rows of five.
    EXPECT_EQ(FormBrushSize->ClientWidth(), 5 * kelm::CDizovBrushSizeView::SW());
    EXPECT_EQ(FormBrushSize->ClientHeight(), 6 * kelm::CDizovBrushSizeView::SH());
    CtlRelease(5, 5);
  }
}

// While the button is held on the control window, the mouse events go there and not to the pop-up.
// The pop-up therefore asks for the pointer on a timer, and the release takes the cell it found
// last.
TEST_F(BrushControl, PopupFollowsThePointerByPollingAndAppliesTheRelease) {
  ASSERT_EQ(FormBrushSize->Timer->interval(), 50);
  EXPECT_TRUE(FormBrushSize->Timer->isActive());
  EXPECT_TRUE(FormBrushSize->testAttribute(Qt::WA_ShowWithoutActivating));
  // testFlag alone would not be enough: the value of Qt::Tool contains the bits of Qt::Popup. The
  // window type settles which of them it is.
  EXPECT_FALSE(FormBrushSize->windowFlags().testFlag(Qt::Popup) &&
               FormBrushSize->windowType() == Qt::Popup);
  const std::vector<double>& sizes = FormBrush->sizeList;
  ASSERT_EQ(sizes.size(), 30u);
  // The index is row * 5 + column: column 3 in row 1 gives 8, and column 4 in row 5 gives 29, the
  // last of the 30. Column 5 in row 1 would come to 10 by that formula, but it lies outside the
  // grid and must not spill into the next row.
  struct Case {
    int column, row;
    int index;  // -1: nothing applied
  } cases[] = {{0, 0, 0}, {3, 1, 8}, {4, 5, 29}, {5, 1, -1}, {-1, 0, -1}};
  for (const Case& c : cases) {
    // Each round starts from 7.5, which has to be left standing when the release finds no cell.
    CtlBrush()->SetSize(7.5, true);
    FormBrushControl->InitBrush();
    CtlPress(5, 5);
    ASSERT_TRUE(FormBrushSize->isVisible());
    EXPECT_EQ(FormBrushSize->ActiveIndex(), -1) << "each showing starts without a highlight";
    // A move over the pop-up reaches it only through the timer.
    CtlPointAtCell(2, 2);
    // Row 2, column 2: 2 * 5 + 2 = 12. Having a highlight first matters for the cases that end
    // outside, since they must clear it.
    EXPECT_EQ(FormBrushSize->ActiveIndex(), 12);
    CtlPointAtCell(c.column, c.row);
    EXPECT_EQ(FormBrushSize->ActiveIndex(), c.index) << c.column << "," << c.row;
    // The release is at the same spot as the press. The choice comes from the highlighted cell,
    // not from the position of this event.
    CtlRelease(5, 5);
    EXPECT_FALSE(FormBrushSize->isVisible());
    EXPECT_EQ(FormBrushSize->ActiveIndex(), -1);
    const double want = c.index >= 0 ? sizes[size_t(c.index)] : 7.5;
    EXPECT_EQ(CtlBrush()->size, want) << c.column << "," << c.row;
    EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), c.index >= 0 ? want : 7.5);
  }
  // A click into the pop-up hides it.
  CtlPress(5, 5);
  // Any press will do, not just the left button; here it is the right one. The release below then
  // ends the press that still counts for the control window.
  Mouse(FormBrushSize, QEvent::MouseButtonPress, 3, 3, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(FormBrushSize->isVisible());
  CtlRelease(5, 5);
}

// With the dot tool active, the pop-up may move the slider but must not write into the brush.
// Column 4 in row 2 is candidate 2 * 5 + 4 = 14.
TEST_F(BrushControl, OtherToolsKeepTheBrushSize) {
  kelm::AM()->tool->SetBrushDot();
  const double before = CtlBrush()->size;
  CtlPress(5, 5);
  CtlPointAtCell(4, 2);
  CtlRelease(5, 5);
  EXPECT_EQ(CtlBrush()->size, before);
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), FormBrush->sizeList[14]) << "the slider still moves";
}

TEST_F(BrushControl, CallersReloadTheBrush) {
  ASSERT_NE(Doc(), nullptr);
  // The frame's brush-size refresh.
  CtlBrush()->SetSize(33, true);
  FormBrushControl->StatusSimple->setText(QStringLiteral("old"));
  MainForm->FormUpdate(0x4);
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), 33.0);
  EXPECT_EQ(CtlStatus(), "Diameter: 33.0 [px]  2.39 [mm]");

  // A brush chosen in the brush window: its values in the sliders, the size text.
  ASSERT_GE(FormBrush->brushList.size(), 2u);
  FormBrush->brushList[1].SetSize(48, true);
  FormBrush->brushList[1].opacity = 0.25;
  FormBrush->listView->SetActiveIndex(1);
  // Sets the caption to opacity first, so the kind 0 found afterwards must come from the change of
  // brush.
  FormBrushControl->UpdateCaption(2);
  FormBrush->SetCurrentBrush(false);
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), 48.0);
  EXPECT_EQ(FormBrushControl->panel.OpacityBar().Pos(0), 0.25);
  EXPECT_EQ(FormBrushControl->captionKind, 0);

  // Another tool: its list's brush becomes current, so the sliders and the text show its size.
  FormBrush->eraserList[0].SetSize(123, true);
  FormBrush->eraserList[0].opacity = 0.5;
  FormBrushControl->UpdateCaption(2);
  // Tool 1 takes its brush from the eraser list. At 123 px the text drops the decimal, and 123 /
  // 350 * 25.4 gives 8.93 mm.
  FormToolbar->SetActiveTool(1, false);
  EXPECT_EQ(CtlBrush(), &FormBrush->eraserList[0]);
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), 123.0);
  EXPECT_EQ(FormBrushControl->panel.OpacityBar().Pos(0), 0.5);
  EXPECT_EQ(CtlStatus(), "Diameter: 123 [px]  8.93 [mm]");
  // Returns to tool 0, so the eraser does not stay active.
  FormToolbar->SetActiveTool(0, false);
}

// Walks through activation, closing, placing, saving and the wheel on a single window; the later
// steps build on the state left by the earlier ones.
TEST_F(BrushControl, WindowEventsAndPlace) {
  // The first activation translates the caption once.
  FormBrushControl->FirstActivation = true;
  FormBrushControl->setWindowTitle(QStringLiteral("x"));
  FormBrushControl->FormActivate(FormBrushControl);
  EXPECT_EQ(FormBrushControl->windowTitle(), QStringLiteral("Brush Control"));
  // In another language the second activation must leave the title as it is, which shows that the
  // translation runs on the first one alone.
  kelm::SetSLocale(kelm::SLOCALE_CHINESE);
  FormBrushControl->FormActivate(FormBrushControl);
  EXPECT_EQ(FormBrushControl->windowTitle(), QStringLiteral("Brush Control"));
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Closing only clears the shown flag.
  FormBrushControl->ShownFlag = true;
  FormBrushControl->close();
  EXPECT_FALSE(FormBrushControl->ShownFlag);
  EXPECT_NE(FormBrushControl, nullptr);
  // The default place: right above the brush window, shown again.
  FormBrush->move(300, 500);
  // The brush window's move has to be processed before its position is used to place the control
  // window.
  QCoreApplication::processEvents();
  FormBrushControl->InitWindowPos();
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormBrushControl->isVisible());
  EXPECT_TRUE(FormBrushControl->ShownFlag);
  EXPECT_EQ(FormBrushControl->Left(), FormBrush->Left());
  // The lower edge of the frame touches the upper edge of the brush window, without a gap.
  EXPECT_EQ(FormBrushControl->Top() + FormBrushControl->Height(), FormBrush->Top());
  // The place and the size are written; the size is never read back.
  FormBrushControl->SaveConfig();
  const kelm::CConfigFile& config = MainForm->MainConfig.config;
  // Starts at a value that none of the entries read below is expected to have, so a read that
  // changes nothing would show.
  int32_t v = -1;
  EXPECT_TRUE(kelm::ConfigGetNum(config, "BrushControlWindow", "Left", v));
  EXPECT_EQ(v, FormBrushControl->Left());
  EXPECT_TRUE(kelm::ConfigGetNum(config, "BrushControlWindow", "ClientWidth", v));
  EXPECT_EQ(v, FormBrushControl->ClientWidth());
  EXPECT_TRUE(kelm::ConfigGetNum(config, "BrushControlWindow", "ClientHeight", v));
  EXPECT_EQ(v, FormBrushControl->ClientHeight());
  // The wheel goes on to the canvas: with a document it zooms there.
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  const double zoom = w->ac->View()->Info()->Zoom();
  QWheelEvent wheel(QPointF(20, 20), FormBrushControl->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(FormBrushControl, &wheel);
  EXPECT_NE(w->ac->View()->Info()->Zoom(), zoom);
}

// While the worker draws, it uses the brush, so a press in this window must change neither the
// opacity nor the size and must not open the pop-up.
TEST_F(BrushControl, NoPressesWhileTheWorkerDraws) {
  kelm::AM()->system->tabletAPI = 1;
  kelm::AM()->system->brushThread = true;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  velmio::KeyStateFilter::ClearAll();
  w->ac->Event()->ClearKeyState();
  const std::vector<QPointF> path = PenPath(w->Canvas, 6);
  Proximity(true);
  PenEvent(w->Canvas, QEvent::TabletPress, path[0], 0.6);
  PenEvent(w->Canvas, QEvent::TabletMove, path[1], 0.6);
  // The worker runs on its own, so the test waits until it is really inside the stroke; a press
  // sent earlier could slip in before the drawing begins.
  ASSERT_TRUE(WaitUntil([w] { return w->thread->Brushing(); }));
  kelm::CBrushInfo* b = CtlBrush();
  const double opacity = b->opacity, size = b->size;
  const kelm::NRECT bar = FormBrushControl->panel.OpacityBar().Rect();
  // The left end of the bar stands for opacity 0. The identical press after the stroke does set 0,
  // which shows that it was the running stroke that blocked this one.
  CtlPress(bar.x, bar.y + 2);
  EXPECT_EQ(b->opacity, opacity);
  EXPECT_FALSE(FormBrushControl->panel.Pressed());
  CtlPress(5, 5);
  EXPECT_FALSE(FormBrushSize->isVisible());
  EXPECT_EQ(b->size, size);
  PenEvent(w->Canvas, QEvent::TabletRelease, path[1], 0.0);
  ASSERT_TRUE(Settle(w, 1));
  CtlPress(bar.x, bar.y + 2);
  EXPECT_EQ(b->opacity, 0.0);
  CtlRelease(bar.x, bar.y + 2);
}

// The rows of one image column whose alpha is not zero.
int CtlPaintedRows(TMDIChild* w, int x) {
  // Alpha is the top byte of the pixel value. Counting the rows in one column gives the thickness
  // of a horizontal stroke there.
  const auto& img = w->ac->Core()->ActiveLayer()->img32;
  int n = 0;
  for (int y = 0; y < img.Height(); ++y) n += (img.PixelGet(x, y).Value() >> 24) != 0 ? 1 : 0;
  return n;
}

TEST_F(BrushControl, SizeChosenFromThePopupPaintsThatWide) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  kelm::CBrushInfo* b = CtlBrush();
  // Full opacity and a small starting size of 6 make sure that a wide stroke can come from the
  // chosen size alone.
  b->opacity = 1;
  b->SetSize(6, true);
  FormBrushControl->InitBrush();
  CtlPress(5, 5);
  CtlPointAtCell(4, 2);  // 40
  CtlRelease(5, 5);
  ASSERT_EQ(b->size, 40.0);
  QWidget* canvas = w->Canvas;
  const double cy = canvas->height() / 2.0, cx = canvas->width() / 2.0;
  Mouse(canvas, QEvent::MouseButtonPress, cx - 120, cy, Qt::LeftButton, Qt::LeftButton);
  // 24 steps of 10 pixels lead from 120 left of the middle to 120 right of it, at constant height.
  for (int i = 1; i <= 24; ++i) Mouse(canvas, QEvent::MouseMove, cx - 120 + 10 * i, cy, Qt::NoButton, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, cx + 120, cy, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(Settle(w, 1));
  // The stroke must be finished before the count, hence the wait above. Column 300 has to lie well
  // inside the stroke; near its round ends the count would be smaller.
  const int rows = CtlPaintedRows(w, 300);
  EXPECT_GE(rows, 40);
  EXPECT_LE(rows, 42) << "anti-aliased edges add at most a pixel each side";
}

// Runs the same edit twice, first cancelled and then confirmed, so the list after the loop comes
// from the second run.
TEST_F(BrushControl, SizeListMenuKeepsTheEditOnlyOnOk) {
  const std::vector<double> before = FormBrush->sizeList;
  for (int result : {shim::mrCancel, shim::mrOk}) {
    // The handler has to be queued before the menu item is triggered: it stands in for the user
    // while the dialog is open, and its return value is the button pressed.
    shim::Dialogs::Push([result](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormBrushSizeList);
      EXPECT_EQ(FormBrushSizeList->Memo->toPlainText().split('\n').size(), 30);
      FormBrushSizeList->Memo->setPlainText(QStringLiteral("3\nabc\n0.5\n4000"));
      return result;
    });
    FormBrush->BrushSizeListItem->trigger();
    if (result == shim::mrCancel) {
      EXPECT_EQ(FormBrush->sizeList, before);
    }
  }
  // The line abc is dropped, 4000 is limited to 2000, and the others keep the order in which they
  // were typed.
  EXPECT_EQ(FormBrush->sizeList, (std::vector<double>{3, 0.5, 2000}));
  // The pop-up lays out the new candidates.
  CtlPress(5, 5);
  // Three candidates fit into one row of five, so the pop-up is a single cell high.
  EXPECT_EQ(FormBrushSize->ClientHeight(), kelm::CDizovBrushSizeView::SH());
  CtlRelease(5, 5);
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The place is read from the settings while the forms are created. The fixture therefore holds
// that back, so that the test can write the settings file first.
class BrushControlPlace : public velmio_test::FrameTest {
 protected:
  BrushControlPlace() { createForms_ = false; }
};

TEST_F(BrushControlPlace, PlaceKeysFollowLeftAndTheSizeIsNeverRead) {
  namespace fs = std::filesystem;
  const fs::path settings = fs::path(xdg_->Root().toStdString()) / "config" / "velmio++";
  fs::create_directories(settings);
  // The second column is what the file says under Visible and the third what must come of it. In
  // the first case false is stored, yet the window is shown, because without Left the stored value
  // is ignored.
  struct Case {
    bool left;
    bool visible;
    bool shown;  // the shown flag after start
  } cases[] = {
      // Without "Left", "Top" and "Visible" are not read: the default place, shown.
      {false, false, true},
      {true, false, false},
      {true, true, true},
  };
  for (const Case& c : cases) {
    kelm::CConfigFile file;
    if (c.left) kelm::ConfigSetNum(file, "BrushControlWindow", "Left", 40);
    kelm::ConfigSetNum(file, "BrushControlWindow", "Top", 70);
    // Width and height are values the window would not take by itself, so if they were read the
    // checks at the end of the loop would notice.
    kelm::ConfigSetNum(file, "BrushControlWindow", "ClientWidth", 500);
    kelm::ConfigSetNum(file, "BrushControlWindow", "ClientHeight", 999);
    kelm::ConfigSetBool(file, "BrushControlWindow", "Visible", c.visible);
    ASSERT_TRUE(file.Save((settings / "config.xml").wstring()));
    CreateForms();
    EXPECT_EQ(FormBrushControl->ShownFlag, c.shown) << c.left;
    EXPECT_EQ(FormBrushControl->isVisible(), c.shown) << c.left;
    if (c.left) {
      EXPECT_EQ(FormBrushControl->Left(), 40);
      EXPECT_EQ(FormBrushControl->Top(), 70);
    } else {
      EXPECT_EQ(FormBrushControl->Left(), FormBrush->Left());
      EXPECT_EQ(FormBrushControl->Top() + FormBrushControl->Height(), FormBrush->Top());
    }
    // The width is the fixed 212 passed through the program's own scaling, not the stored 500.
    EXPECT_EQ(FormBrushControl->Width(), kelm::CDizov::MagInt(212));
    EXPECT_NE(FormBrushControl->ClientHeight(), 999);
    // The next round needs new forms, since they take up the settings when they are created.
    DestroyForms();
  }
}

}  // namespace
}  // namespace app_test
