// The canvas's context menus opened by real clicks: when a right or middle click opens one and
// when not, the menu each tool gets, the brush menu's checks and enabled items, the snap items'
// effects, and the frame division items with their dialog.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/koma_div_win.h"
#include "platform/up_down.h"
#include "dizov/command/command_install.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/stroke/dizov_align.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

class CanvasMenu : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    *kelm::AM()->align = kelm::CDizovAlign();
    kelm::AM()->tool->SetBrushPen();
    // The division commands answer through their stand-ins, which record the calls.
    panelsInstalled_ = kelm::EventDivFrameRect.Installed();
    // Whether the commands were installed is noted before these resets, since afterwards TearDown
    // could no longer find out.
    kelm::CanEventDivFrameRect.Reset();
    kelm::EventDivFrameRect.Reset();
    kelm::EventDivFrameRectN.Reset();
    // Calls recorded by earlier tests would upset the exact counts checked later.
    kelm::StandInCalls().clear();
  }
  void TearDown() override {
    // Reinstalls the panel commands only if SetUp found them, so a test leaves the program as it
    // met it.
    if (panelsInstalled_) kelm::command::InstallPanelCommands();
    *kelm::AM()->align = kelm::CDizovAlign();
    kelm::AM()->tool->SetBrushPen();
    MdiFixture::TearDown();
  }

 private:
  // What SetUp found, kept for TearDown.
  bool panelsInstalled_ = false;
};

// The menu that opened, or null: every opening is answered with "nothing chosen". The click is
// timed on a clock of its own that stands still but for the lateMs the release comes late.
QMenu* MenuClick(TMDIChild* w, Qt::MouseButton button, int dx, int dy, int lateMs = 0) {
  uint64_t now = 1000000;
  // The clock refers to a local variable, so it has to be taken off the window again before this
  // function returns.
  w->middleClickClock = [&now] { return now; };
  QMenu* opened = nullptr;
  shim::Dialogs::Push([&opened](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kMenu);
    // Gives null if the form is not a menu, which a caller sees as no menu opened.
    opened = qobject_cast<QMenu*>(r.form);
    return -1;
  });
  const double x = w->Canvas->width() / 2.0, y = w->Canvas->height() / 2.0;
  Mouse(w->Canvas, QEvent::MouseButtonPress, x, y, button, button);
  // Time moves only between press and release, so lateMs is exactly how long the button was held.
  now += uint64_t(lateMs);
  Mouse(w->Canvas, QEvent::MouseButtonRelease, x + dx, y + dy, button, Qt::NoButton);
  w->middleClickClock = nullptr;
  // When no menu opened the script is still queued and would answer the next dialog, so it is
  // dropped here.
  shim::Dialogs::ClearScripts();
  return opened;
}

TEST_F(CanvasMenu, OpensOnlyForAStillRightOrAShortMiddleClick) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* name;
    Qt::MouseButton button;
    int dx, dy, lateMs;
    bool opens;
  };
  // The right button tolerates no movement at all. For the middle button the limit holds for each
  // axis alone: 9 and -9 lie about 12.7 pixels from the press and still open the menu, while 10
  // along one axis does not. The time limit lies above 290 ms and at or below 300 ms.
  const Case cases[] = {
      {"right, still", Qt::RightButton, 0, 0, 0, true},
      {"right, moved a pixel", Qt::RightButton, 1, 0, 0, false},
      {"middle, 9 px", Qt::MiddleButton, 9, -9, 0, true},
      {"middle, 10 px", Qt::MiddleButton, 10, 0, 0, false},
      {"middle, 10 px up", Qt::MiddleButton, 0, -10, 0, false},
      {"middle, 290 ms", Qt::MiddleButton, 0, 0, 290, true},
      {"middle, 300 ms", Qt::MiddleButton, 0, 0, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QMenu* m = MenuClick(w, c.button, c.dx, c.dy, c.lateMs);
    EXPECT_EQ(m, c.opens ? w->PopupMenuBrush : nullptr);
  }
  // A key the dispatcher records as held keeps the menu shut.
  QTest::keyPress(w->Canvas, Qt::Key_Shift);
  EXPECT_EQ(MenuClick(w, Qt::RightButton, 0, 0), nullptr);
  QTest::keyRelease(w->Canvas, Qt::Key_Shift);
  // The same click works again once Shift is up, so it was the key that stopped the one before.
  EXPECT_EQ(MenuClick(w, Qt::RightButton, 0, 0), w->PopupMenuBrush);
}

TEST_F(CanvasMenu, EachToolItsMenu) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  kelm::CDizovTool* tool = kelm::AM()->tool;
  struct Case {
    const char* name;
    void (*set)(kelm::CDizovTool*);
    // A pointer to member, because the menus belong to a window that does not exist when the type
    // is written.
    QMenu* TMDIChild::*menu;  // null: none
  };
  const Case cases[] = {
      {"pen", [](kelm::CDizovTool* t) { t->SetBrushPen(); }, &TMDIChild::PopupMenuBrush},
      {"rectangle selection", [](kelm::CDizovTool* t) { t->SetSelectRect(); }, &TMDIChild::PopupMenuShape},
      {"polygon selection", [](kelm::CDizovTool* t) { t->SetSelectPolygon(); }, nullptr},
      {"polygon fill", [](kelm::CDizovTool* t) { t->SetFillPolygon(); }, nullptr},
      {"line fill", [](kelm::CDizovTool* t) { t->SetFillLine(); }, nullptr},
      {"view move", [](kelm::CDizovTool* t) { t->SetViewMove(); }, nullptr},
      {"text", [](kelm::CDizovTool* t) { t->SetText(); }, &TMDIChild::PopupMenuDiv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(tool);
    QMenu* m = MenuClick(w, Qt::RightButton, 0, 0);
    // The member is read after the click, so the check also holds for a menu first created at its
    // opening.
    EXPECT_EQ(m, c.menu != nullptr ? w->*c.menu : nullptr);
  }
}

TEST_F(CanvasMenu, BrushMenuFollowsTheSnapState) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  kelm::CDizovAlign* a = kelm::AM()->align;
  a->SetBrush(kelm::CDizovAlign::BRUSH_PARA);
  // Checks and enabled states are compared after an opening, so each change of the snapping is
  // followed by a new click before its items are read.
  ASSERT_EQ(MenuClick(w, Qt::RightButton, 0, 0), w->PopupMenuBrush);
  EXPECT_EQ(w->ItemSnapPara->text().toStdWString(), ChildStr(11));
  EXPECT_TRUE(w->ItemSnapPara->isChecked());
  EXPECT_FALSE(w->ItemSnapNone->isChecked());
  EXPECT_TRUE(w->ItemSnapWay->isEnabled());
  EXPECT_FALSE(w->ItemSnapCenter->isEnabled());
  EXPECT_FALSE(w->ItemCurveSnapCenter->isEnabled());
  // No frame under the pointer: the division items are off.
  EXPECT_FALSE(w->RowDivItem2->isEnabled());
  EXPECT_FALSE(w->KomaDivItem2->isEnabled());

  a->SetBrush(kelm::CDizovAlign::BRUSH_CURVE);
  a->curvePivotSet = true;
  kelm::CanEventDivFrameRect.Install([](kelm::CDizovEvent*, int, int, int*) { return true; });
  ASSERT_EQ(MenuClick(w, Qt::RightButton, 0, 0), w->PopupMenuBrush);
  EXPECT_TRUE(w->ItemCurveSnapCenterEnd->isEnabled());
  EXPECT_TRUE(w->ItemCurveSnapFixed->isEnabled());
  EXPECT_FALSE(w->ItemSnapWay->isEnabled());
  EXPECT_TRUE(w->RowDivItem2->isEnabled());
  EXPECT_TRUE(w->KomaDivItem3->isEnabled());
  // The same menu object each time: kept, not rebuilt.
  QMenu* kept = w->PopupMenuBrush;
  // Blocks the menu although the tool and the rest of the snapping are unchanged; TearDown clears
  // it with the other snapping values.
  a->curveEditFlagA = true;  // a curve being placed: no menu
  EXPECT_EQ(MenuClick(w, Qt::RightButton, 0, 0), nullptr);
  EXPECT_EQ(w->PopupMenuBrush, kept);
}

TEST_F(CanvasMenu, BrushShapesEndedByTheRightButtonKeepTheBrushMenuShut) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  kelm::CDizovControl* control = w->ac->Event()->control;
  ASSERT_NE(control, nullptr);
  // 0 freehand, 1 line, 2 polyline, 3 closed polyline, 4 rectangle, 5 ellipse, 6 super-ellipse, 7 curve.
  const bool opens[] = {true, true, false, false, true, true, true, false};
  for (int shape = 0; shape < 8; ++shape) {
    SCOPED_TRACE(shape);
    control->brushShape = shape;
    // Shapes 2, 3 and 7 give null; the other five open the brush menu.
    EXPECT_EQ(MenuClick(w, Qt::RightButton, 0, 0), opens[shape] ? w->PopupMenuBrush : nullptr);
    control->brushShape = 0;
    // Empties the record of held keys, because an entry left in it would keep the next menu shut
    // whatever the shape.
    w->ac->Event()->ClearKeyState();
  }
  // A selection tool's shape menu does not look at the brush shape.
  kelm::AM()->tool->SetSelectRect();
  // Shape 2 is one that shuts the brush menu, so an opening here shows that the shape is not
  // consulted.
  control->brushShape = 2;
  EXPECT_EQ(MenuClick(w, Qt::RightButton, 0, 0), w->PopupMenuShape);
  // TearDown resets the snapping and the tool but not this field, so the test does it.
  control->brushShape = 0;
}

TEST_F(CanvasMenu, SnapItemsChangeTheSharedSnapping) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  kelm::CDizovAlign* a = kelm::AM()->align;
  kelm::CDizovEventMouse* mouse = w->ac->Event()->Mouse();
  // A chosen item of the opened menu is carried out.
  shim::Dialogs::Push([w](shim::DialogRequest& r) {
    // The answer is the item's position among the menu's actions. If the item were missing,
    // indexOf would give -1, the answer for nothing chosen, and the snapping check after the click
    // would fail.
    return int(qobject_cast<QMenu*>(r.form)->actions().indexOf(w->ItemSnapRad));
  });
  const double x = w->Canvas->width() / 2.0, y = w->Canvas->height() / 2.0;
  Mouse(w->Canvas, QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
  Mouse(w->Canvas, QEvent::MouseButtonRelease, x, y, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(a->Brush(), kelm::CDizovAlign::BRUSH_RADIAL);

  // The items as the opened menu carries them out (their enabled state is the menu's business).
  mouse->pressImagePos = kelm::CVector2<double>(120.7, 80.2);
  w->ItemSnapCenterClick();
  // The fraction is cut off: 120.7 becomes 120, where rounding to nearest would give 121.
  EXPECT_EQ(a->centerX, 120);
  EXPECT_EQ(a->centerY, 80);
  w->StartRulerDirection();
  EXPECT_EQ(a->Brush(), kelm::CDizovAlign::BRUSH_PARA);
  EXPECT_EQ(a->paraPointX, 120);
  EXPECT_EQ(a->paraPointY, 80);
  // The direction is still being placed. While this flag is set a right click opens no menu, so
  // StartRulerNone has to clear it as well as the snapping.
  EXPECT_TRUE(a->curveEditFlagA);
  w->StartRulerNone();
  EXPECT_EQ(a->Brush(), kelm::CDizovAlign::BRUSH_NONE);
  EXPECT_FALSE(a->curveEditFlagA);

  struct Case {
    QAction* TMDIChild::*item;
    int brush;
  };
  // The item for no snapping comes last, so it has to change 7 back to 0; at the start the value
  // is already 0 and the check would prove nothing.
  const Case brushes[] = {{&TMDIChild::ItemSnapXY, 2}, {&TMDIChild::ItemSnapFour, 3}, {&TMDIChild::ItemSnapCircle, 5},
                          {&TMDIChild::ItemSnapCurve, 6}, {&TMDIChild::ItemSnap3D, 7}, {&TMDIChild::ItemSnapNone, 0}};
  for (const Case& c : brushes) {
    (w->*c.item)->trigger();
    EXPECT_EQ(int(a->Brush()), c.brush);
  }
  // The same struct serves the shape items, so its brush field holds the expected Shape value
  // here. Again the item for none is last.
  const Case shapes[] = {{&TMDIChild::ItemShapeGrid, 1}, {&TMDIChild::ItemShapeRuler, 2},
                         {&TMDIChild::ItemShapeRuler2, 3}, {&TMDIChild::ItemShapeNone, 0}};
  for (const Case& c : shapes) {
    (w->*c.item)->trigger();
    EXPECT_EQ(int(a->Shape()), c.brush);
  }
  // The curve pivot is taken from imagePos, not from the press position used above, and keeps its
  // fraction: 33.5 stays 33.5.
  mouse->imagePos = kelm::CVector2<double>(33.5, 44.25);
  w->ItemCurveSnapCenterClick();
  EXPECT_TRUE(a->curvePivotSet);
  EXPECT_EQ(a->curvePivotX, 33.5);
  w->ItemCurveSnapCenterEndClick();
  EXPECT_FALSE(a->curvePivotSet);
  w->ItemCurveSnapFixedClick();
  EXPECT_TRUE(a->curveFixed);
}

TEST_F(CanvasMenu, FrameDivisionAtThePointWithTheDialogsCounts) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEventMouse* mouse = w->ac->Event()->Mouse();
  // Division reads the snapped position and cuts the fractions off, so (70.9, 40.6) arrives as 70
  // and 40.
  mouse->snapImagePos = kelm::CVector2<double>(70.9, 40.6);
  StubCalls().clear();
  w->DivFrameRect(true);
  w->DivFrameRect(false);
  // Has to stop the test on failure, because the next lines index both entries.
  ASSERT_EQ(kelm::StandInCalls().size(), 2u);
  EXPECT_EQ(kelm::StandInCalls()[0].name, "EventDivFrameRect");
  EXPECT_EQ(kelm::StandInCalls()[0].args, (std::vector<double>{70, 40, 1}));
  EXPECT_EQ(kelm::StandInCalls()[1].args, (std::vector<double>{70, 40, 0}));
  // The windows that show the frames are resized in the same command.
  EXPECT_NE(std::find(StubCalls().begin(), StubCalls().end(), "TFormObject::FormResize"), StubCalls().end());

  struct Case {
    const char* name;
    int result;
    const char *gapX, *gapY;
    std::vector<double> args;  // empty: not divided
  };
  // The expected arguments are x, y, rows, columns, both gaps and a final 1, matching the unit
  // index set in the script. Rows and columns differ, 3 and 2, so a swap would show. The gaps are
  // not treated alike: an unreadable first one also sets the second to 0, giving 0, 0 although 6
  // was readable, while an unreadable second one leaves the 5 alone.
  const Case cases[] = {
      {"cancelled", shim::mrCancel, "5", "6", {}},
      {"both gaps", shim::mrOk, "5", "6", {70, 40, 3, 2, 5, 6, 1}},
      {"letters left-right: both 0", shim::mrOk, "ab", "6", {70, 40, 3, 2, 0, 0, 1}},
      {"letters top-bottom: only it", shim::mrOk, "5", "x", {70, 40, 3, 2, 5, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is judged by its own calls only.
    kelm::StandInCalls().clear();
    // The script fills in the form as a user would and returns the button that closes it. It is
    // queued before DivFrameRectN, which opens the dialog and reads the fields.
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormKomaDiv);
      FormKomaDiv->UpDownRow->SetPosition(3);
      FormKomaDiv->UpDownColumn->SetPosition(2);
      FormKomaDiv->EditFrameMarginX->setText(QString::fromUtf8(c.gapX));
      FormKomaDiv->EditFrameMarginY->setText(QString::fromUtf8(c.gapY));
      FormKomaDiv->ComboBoxFrameMarginUnit->setCurrentIndex(1);
      return c.result;
    });
    w->DivFrameRectN();
    if (c.args.empty()) {
      // After Cancel the command must not be called at all, even though the fields held usable
      // numbers.
      EXPECT_TRUE(kelm::StandInCalls().empty());
    } else {
      ASSERT_EQ(kelm::StandInCalls().size(), 1u);
      EXPECT_EQ(kelm::StandInCalls()[0].name, "EventDivFrameRectN");
      EXPECT_EQ(kelm::StandInCalls()[0].args, c.args);
    }
  }
}

}  // namespace
}  // namespace app_test
