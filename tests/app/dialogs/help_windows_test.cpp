// The about box and the pointer input log, offscreen: the version line and a licence line that
// names no other program or address, presses counted over openings up to the reveal of the
// developer items; the log's lines, lost while hidden, cleared and copied, and written by the
// frame's pointer road and the document window's dropped mouse events.
#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/about_win.h"
#include "app/dialogs/user_debug_win.h"
#include "kelm/win/util_clipboard.h"
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

using HelpWindows = MdiFixture;
using PointerLog = PenFixture;

// Delivers the press straight to Image1 with sendEvent, so its handler has run by the time this
// returns. No release follows: presses alone are counted. The point (20, 20) lies inside the image
// of either box.
void AboutPress(TAboutBoxBase* box, Qt::MouseButton button) {
  const QPointF p(20, 20);
  QMouseEvent e(QEvent::MouseButtonPress, p, box->Image1->mapToGlobal(p), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(box->Image1, &e);
}

// True only when the action and both menu items are visible, so a partial reveal reads as not
// revealed.
bool AboutRevealed() {
  return MainForm->ActionHelpDev->isVisible() && MainForm->HelpDebugViewItem->isVisible() &&
         MainForm->HelpGammaItem->isVisible();
}

TEST_F(HelpWindows, AboutBoxShowsOurVersionAndNoAddress) {
  // The casts give both elements the common base type, without which the list's type could not be
  // deduced.
  for (TAboutBoxBase* box : {static_cast<TAboutBoxBase*>(AboutBox), static_cast<TAboutBoxBase*>(AboutBox3)}) {
    EXPECT_EQ(box->StatusBar->currentMessage(), "ver. 1.24.6");
    const QString texts = box->windowTitle() + box->LabelURL->text() + box->StatusBar->currentMessage();
    EXPECT_TRUE(box->LabelURL->text().contains("velmio+")) << box->LabelURL->text().toStdString();
    for (const char* address : {"http", "www", "://", ".com", ".jp", "@"})
      EXPECT_FALSE(texts.contains(QLatin1String(address), Qt::CaseInsensitive)) << address;
    box->LabelURLClick();  // opens nothing and reports nothing
  }
  EXPECT_EQ(AboutBox->Image1->size(), QSize(300, 200));
  EXPECT_EQ(AboutBox3->Image1->size(), QSize(550, 309));
}

TEST_F(HelpWindows, TheSeventhPressOverAllOpeningsRevealsTheDeveloperItems) {
  // The count carries over from one opening to the next: 4, then 4 + 2 = 6, then 6 + 1 = 7, which
  // reveals the items. The nine presses of the last opening come after the reveal and no longer
  // close the box.
  struct Opening {
    int presses;
    bool revealedAfter;
    int result;  // the box closes itself only at the reveal
  } const openings[] = {{4, false, shim::mrNone}, {2, false, shim::mrNone}, {1, true, shim::mrOk},
                        {9, true, shim::mrNone}};
  int opened = 0;
  for (const Opening& o : openings) {
    SCOPED_TRACE(opened++);
    // The answering script has to be queued before the command that opens the box, because the
    // command runs it.
    shim::Dialogs::Push([&o](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, AboutBox);
      // Reset at each opening, or the mrOk of the third would still be there in the fourth, which
      // expects mrNone.
      AboutBox->ModalResult = shim::mrNone;
      // Left and right alternate, starting with left, which shows that either button counts.
      for (int i = 0; i < o.presses; ++i) AboutPress(AboutBox, i % 2 ? Qt::RightButton : Qt::LeftButton);
      EXPECT_EQ(AboutRevealed(), o.revealedAfter);
      EXPECT_EQ(AboutBox->ModalResult, o.result);
      return shim::mrOk;
    });
    MainForm->ActionHelpVersionExecute(nullptr);
  }
  // Sixteen presses were sent in all, yet the count stands at the threshold: presses after the
  // reveal are not added.
  EXPECT_EQ(AboutBox->Presses(), TAboutBoxBase::kRevealPresses);
}

TEST_F(HelpWindows, PointerLogLinesWhileShownClearAndCopy) {
  // A line is the message name, id, type name, pressure and the touch count in brackets. A message
  // or type without a name leaves its place empty but keeps the space, so one row starts with a
  // space and the last has two spaces between 2 and 0.
  struct {
    uint64_t message;
    int id;
    unsigned long type;
    int pressure, touches;
    const char* line;
  } const lines[] = {
      {0x0245, 1, 3, 512, 0, "WM_POINTERUPDATE 1 PT_PEN 512 [0]"},
      {0x0246, 7, 2, 0, 2, "WM_POINTERDOWN 7 PT_TOUCH 0 [2]"},
      {0x024A, 0, 5, 0, 0, "WM_POINTERLEAVE 0 PT_TOUCHPAD 0 [0]"},
      {0x0247, 3, 4, 0, 1, " 3 PT_MOUSE 0 [1]"},  // WM_POINTERUP has no name
      {0x0245, 2, 1, 1024, 0, "WM_POINTERUPDATE 2 PT_POINTER 1024 [0]"},
      {0x0245, 2, 6, 0, 0, "WM_POINTERUPDATE 2  0 [0]"},
  };
  TFormUserDebug* f = FormUserDebug;
  f->hide();
  // Both ways of adding a line are tried while the window is hidden; showing it afterwards must
  // not bring them back.
  f->AddStylus(0x0245, 1, 3, 512, 0);
  f->Add("lost");
  f->show();
  EXPECT_TRUE(f->Lines().empty());
  // A value other than the empty string, so that the check below fails if the clipboard read
  // leaves it untouched.
  std::string copied = "x";
  f->ButtonCopy->click();
  ASSERT_TRUE(kelm::GetClipboardText(&copied));
  EXPECT_EQ(copied, "");
  std::string expected;
  for (const auto& l : lines) {
    // The formatter is checked by itself first; the copied text then shows that AddStylus stores
    // the same line.
    EXPECT_EQ(TFormUserDebug::StylusLine(l.message, l.id, l.type, l.pressure, l.touches), l.line);
    f->AddStylus(l.message, l.id, l.type, l.pressure, l.touches);
    // Copying ends each line with a newline, the last one included.
    expected += std::string(l.line) + "\n";
  }
  f->Add("ペン");
  expected += "ペン\n";
  EXPECT_EQ(f->Lines().size(), std::size(lines) + 1);
  f->ButtonCopy->click();
  ASSERT_TRUE(kelm::GetClipboardText(&copied));
  EXPECT_EQ(copied, expected);
  f->ButtonClear->click();
  EXPECT_TRUE(f->Lines().empty());
  f->hide();
}

TEST_F(PointerLog, PenAndTouchOnThePointerRoadAndDroppedMouseEvents) {
  kelm::AM()->system->tabletAPI = 2;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  FormUserDebug->show();
  QWidget* c = w->Canvas;
  // The log opens centred on the screen: over the canvas, where the fingers below would touch it.
  const QRect canvasOnScreen(c->mapToGlobal(QPoint(0, 0)), c->size());
  FormUserDebug->move(canvasOnScreen.right() + 20, canvasOnScreen.top());
  ASSERT_FALSE(FormUserDebug->frameGeometry().intersects(canvasOnScreen));
  Proximity(true);
  // Pressure 0.5 is logged as 512. The stroke gives one down and five updates at that pressure,
  // then one update at 0 for the release.
  PenStroke(c, PenPath(c, 6), 0.5);
  Proximity(false);
  ASSERT_TRUE(Settle(w, 1));
  const std::vector<std::string> pen = FormUserDebug->Lines();
  // Matches the start and end of a line and leaves the pointer id between them free. The size test
  // comes first because the unsigned subtraction would wrap on a line shorter than the suffix.
  const auto count = [&pen](const std::string& prefix, const std::string& suffix) {
    return std::count_if(pen.begin(), pen.end(), [&](const std::string& l) {
      return l.rfind(prefix, 0) == 0 && l.size() >= suffix.size() &&
             l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
  };
  // The pen is no touch: its lines count none, though the controller tracks it among its touches.
  EXPECT_EQ(count("WM_POINTERDOWN ", " PT_PEN 512 [0]"), 1);
  EXPECT_EQ(count("WM_POINTERUPDATE ", " PT_PEN 512 [0]"), 5);
  EXPECT_EQ(count("WM_POINTERUPDATE ", " PT_PEN 0 [0]"), 1);  // the release
  EXPECT_EQ(count("WM_POINTERLEAVE ", " PT_PEN 0 [0]"), 1);
  FormUserDebug->ButtonClearClick();

  const QPoint a(c->width() / 2 - 60, c->height() / 2), b(c->width() / 2 + 60, c->height() / 2);
  // The touch sequence is sent when the temporary is destroyed at the end of the statement, so
  // both presses arrive in one event. They are still logged one by one, with counts 1 and 2.
  QTest::touchEvent(c, TouchScreenDevice()).press(0, a, c).press(1, b, c);
  // Both fingers are still down here, so the press, the move and the release are each dropped and
  // logged as cancelled.
  Mouse(c, QEvent::MouseButtonPress, 40, 40, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, 140, 60, Qt::NoButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, 140, 60, Qt::LeftButton, Qt::NoButton);
  QTest::touchEvent(c, TouchScreenDevice()).release(0, a, c).release(1, b, c);
  // Compared whole, so order matters too. The count on a leave line is what remains after that
  // finger: 1, then 0.
  const std::vector<std::string> want = {"WM_POINTERDOWN 0 PT_TOUCH 0 [1]", "WM_POINTERDOWN 1 PT_TOUCH 0 [2]",
                                         "PointerCount Canceled (Down)",    "PointerCount Canceled (Move)",
                                         "PointerCount Canceled (Up)",      "WM_POINTERLEAVE 0 PT_TOUCH 0 [1]",
                                         "WM_POINTERLEAVE 1 PT_TOUCH 0 [0]"};
  EXPECT_EQ(FormUserDebug->Lines(), want);
  // Hidden, the same input adds nothing.
  FormUserDebug->ButtonClearClick();
  FormUserDebug->hide();
  QTest::touchEvent(c, TouchScreenDevice()).press(0, a, c);
  Mouse(c, QEvent::MouseButtonPress, 40, 40, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, 40, 40, Qt::LeftButton, Qt::NoButton);
  QTest::touchEvent(c, TouchScreenDevice()).release(0, a, c);
  // Shown again before reading, to prove that the hidden input was dropped and not merely held
  // back.
  FormUserDebug->show();
  EXPECT_TRUE(FormUserDebug->Lines().empty());
  FormUserDebug->hide();
}

}  // namespace
}  // namespace app_test
