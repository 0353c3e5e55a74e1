// Keys on their three roads to the active canvas: from any tool window (forwarded by the frame),
// from the canvas itself (the document window's rules) and through the key-state table behind
// IsKeydown. Keys arrive as virtual-key codes, are dropped while a stroke runs and the held-key
// mode's end adds the view to the navigator's history.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/view/view_info.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

uint64_t gKeysNow = 50000;
uint64_t KeysClock() { return gKeysNow; }

class Keys : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // The watch timer resets the dispatcher's key state on a tick: not in the middle of a test.
    for (QTimer* t : {MainForm->TimerWatch, MainForm->TimerScroll, MainForm->TimerAnt}) t->stop();
    previous_ = kelm::SetTickSource(KeysClock);
  }
  void TearDown() override {
    kelm::SetTickSource(previous_);
    FormLayer->PreviewLayer = -1;
    FormLayer->MouseOver = false;
    FormObject->MouseOver = false;
    // Nothing stays held for the next test.
    velmio::KeyStateFilter::ClearAll();
    MdiFixture::TearDown();
  }
  kelm::TTickSource previous_ = nullptr;
};

// The keys the dispatcher holds after its latest key event.
// The tool options' enabling runs the timed update first: the editing state takes the controls
// again after being spoilt here.
void KeysSpoilOptions() { kelm::AM()->control->fillOddEven = !FormControl->CheckBoxFillOddEven->isChecked(); }
bool KeysOptionsRefreshed() { return kelm::AM()->control->fillOddEven == FormControl->CheckBoxFillOddEven->isChecked(); }

std::vector<uint16_t> Held(TMDIChild* w) { return w->ac->Event()->Keys().KeyState(0); }
bool Holds(TMDIChild* w, uint16_t vk) {
  const std::vector<uint16_t> h = Held(w);
  return std::find(h.begin(), h.end(), vk) != h.end();
}

bool Called(const char* call) {
  return std::find(StubCalls().begin(), StubCalls().end(), std::string(call)) != StubCalls().end();
}


// The undo bar's buttons set against a document without steps: a refresh turns both off again.
void KeysSpoilUndoBar() {
  FormUndo->ToolButtonUndo->setEnabled(true);
  FormUndo->ToolButtonRedo->setEnabled(true);
}
// The navigator's cursor and status panel set astray: its cursor update and refresh put them back
// (a document without steps shows no step names).
void KeysSpoilNavi() {
  FormNavi->setCursor(Qt::ArrowCursor);
  FormNavi->StatusPanels[0]->setText(QStringLiteral("stale"));
}
bool KeysNaviCursorUpdated() { return FormNavi->cursor().shape() == Qt::PointingHandCursor; }
bool KeysNaviRefreshed() { return FormNavi->PanelText(0).isEmpty(); }
// The navigator's hand log ends with an empty line in the (shown) debug log.
bool KeysHandLogged() { return !FormDebugLog->Lines.empty() && FormDebugLog->Lines.back().empty(); }
bool KeysUndoBarRefreshed() { return !FormUndo->ToolButtonUndo->isEnabled() && !FormUndo->ToolButtonRedo->isEnabled(); }

// Qt keys whose virtual-key codes differ from Qt's own numbers (and one where they agree), with
// the keys held after the press: a key typed with Shift comes after the Shift key's own press.
// None is a shortcut of the frame's default keys, which the frame takes before any window.
const struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  uint16_t vk;
  std::vector<uint16_t> held;
} kKeys[] = {
    {Qt::Key_Control, Qt::NoModifier, 0x11, {0x11}},        {Qt::Key_Home, Qt::NoModifier, 0x24, {0x24}},
    {Qt::Key_F5, Qt::NoModifier, 0x74, {0x74}},             {Qt::Key_Exclam, Qt::ShiftModifier, '1', {0x10, '1'}},
    {Qt::Key_PageDown, Qt::NoModifier, 0x22, {0x22}},       {Qt::Key_Q, Qt::NoModifier, 'Q', {'Q'}},
};

TEST_F(Keys, EveryToolWindowForwardsVirtualKeyCodes) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QWidget* const tools[] = {FormAlign, FormBrushControl, FormBrush,  FormColor,  FormControl,
                            FormLayer, FormNavi,         FormObject, FormPalette, FormToolbar};
  for (QWidget* tool : tools) {
    for (const KeyCase& k : kKeys) {
      const std::string what = tool->windowTitle().toStdString() + " " + std::to_string(k.vk);
      StubCalls().clear();
      KeysSpoilNavi();
      QTest::keyPress(tool, k.key, k.modifiers);
      EXPECT_EQ(Held(w), k.held) << what;
      // The document window's cursor and the navigator's follow the key.
      EXPECT_TRUE(KeysNaviCursorUpdated()) << what;
      StubCalls().clear();
      KeysSpoilUndoBar();
      KeysSpoilNavi();
      QTest::keyRelease(tool, k.key, k.modifiers);
      EXPECT_TRUE(Held(w).empty()) << what;
      EXPECT_TRUE(KeysNaviRefreshed()) << what;
      EXPECT_TRUE(KeysUndoBarRefreshed()) << what;
    }
  }
  // Windows that are not tool windows keep their keys.
  QTest::keyPress(FormProgress, Qt::Key_Control);
  EXPECT_TRUE(Held(w).empty());
  QTest::keyRelease(FormProgress, Qt::Key_Control);
}

TEST_F(Keys, ToolWindowKeysWithoutADocumentDoNothing) {
  StubCalls().clear();
  QTest::keyClick(FormColor, Qt::Key_Q);
  QTest::keyClick(FormBrush, Qt::Key_Space);
  EXPECT_TRUE(StubCalls().empty());
}

TEST_F(Keys, KeysDuringAStrokeAreDropped) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 10, y + 4, Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(w->ac->Event()->Brush()->Drawing() || w->ac->Event()->Mouse()->MouseDown());
  // From a tool window and from the canvas alike.
  QTest::keyPress(FormColor, Qt::Key_Control);
  QTest::keyPress(c, Qt::Key_Shift);
  EXPECT_TRUE(Held(w).empty());
  Mouse(c, QEvent::MouseButtonRelease, x + 10, y + 4, Qt::LeftButton, Qt::NoButton);
  // The releases after the stroke still arrive (and find nothing held); the next press counts.
  QTest::keyRelease(FormColor, Qt::Key_Control);
  QTest::keyRelease(c, Qt::Key_Shift);
  EXPECT_TRUE(Held(w).empty());
  QTest::keyPress(FormColor, Qt::Key_Control);
  EXPECT_EQ(Held(w), std::vector<uint16_t>{0x11});
  QTest::keyRelease(FormColor, Qt::Key_Control);

  // The layer preview holds keys off on both roads too.
  FormLayer->PreviewLayer = 0;
  QTest::keyPress(FormColor, Qt::Key_Control);
  QTest::keyPress(c, Qt::Key_Shift);
  EXPECT_TRUE(Held(w).empty());
  FormLayer->PreviewLayer = -1;
  QTest::keyRelease(FormColor, Qt::Key_Control);
  QTest::keyRelease(c, Qt::Key_Shift);
}

TEST_F(Keys, CanvasKeysGoThroughTheDocumentWindow) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  for (const KeyCase& k : kKeys) {
    QTest::keyPress(c, k.key, k.modifiers);
    EXPECT_EQ(Held(w), k.held) << k.vk;
    QTest::keyRelease(c, k.key, k.modifiers);
    EXPECT_TRUE(Held(w).empty()) << k.vk;
  }
  // Over the layers and objects windows their lists are redrawn after each key.
  FormLayer->MouseOver = true;
  FormObject->MouseOver = true;
  StubCalls().clear();
  QTest::keyPress(c, Qt::Key_Q);
  EXPECT_TRUE(Called("TFormLayer::UpdateView"));
  EXPECT_TRUE(Called("TFormObject::UpdateView"));
  StubCalls().clear();
  QTest::keyRelease(c, Qt::Key_Q);
  EXPECT_TRUE(Called("TFormLayer::UpdateStatus"));
  EXPECT_TRUE(Called("TFormLayer::UpdateView"));
  EXPECT_TRUE(Called("TFormObject::UpdateView"));
}

TEST_F(Keys, AKeyOfTheDocumentWindowReachesTheCanvasOnce) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  // Focus on the window itself (not its canvas): Qt hands an unused key up to the frame, whose
  // key events forward keys to the canvas as well.
  StubCalls().clear();
  KeysSpoilNavi();
  QTest::keyPress(w, Qt::Key_Q);
  EXPECT_EQ(Held(w), std::vector<uint16_t>{'Q'});
  EXPECT_TRUE(KeysNaviCursorUpdated());
  StubCalls().clear();
  KeysSpoilUndoBar();
  QTest::keyRelease(w, Qt::Key_Q);
  EXPECT_TRUE(Held(w).empty());
  EXPECT_TRUE(KeysUndoBarRefreshed());
}

TEST_F(Keys, EnterEndsAndEscapeCancelsAFloatingMove) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  StubCalls().clear();
  KeysSpoilUndoBar();
  KeysSpoilOptions();
  QTest::keyPress(w->Canvas, Qt::Key_Return);
  EXPECT_TRUE(KeysUndoBarRefreshed());
  EXPECT_TRUE(KeysOptionsRefreshed());
  QTest::keyRelease(w->Canvas, Qt::Key_Return);
  StubCalls().clear();
  KeysSpoilUndoBar();
  KeysSpoilOptions();
  QTest::keyPress(w->Canvas, Qt::Key_Escape);
  EXPECT_TRUE(KeysUndoBarRefreshed());
  EXPECT_TRUE(KeysOptionsRefreshed());
  QTest::keyRelease(w->Canvas, Qt::Key_Escape);
  // Another key ends nothing.
  StubCalls().clear();
  KeysSpoilOptions();
  QTest::keyPress(w->Canvas, Qt::Key_Q);
  EXPECT_FALSE(KeysOptionsRefreshed());
  QTest::keyRelease(w->Canvas, Qt::Key_Q);
}

TEST_F(Keys, LastKeyTickAndTheHandHistory) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  w->lastKeyTick = 0;
  // Alt pressed with no held-key mode: the tick is set.
  gKeysNow = 1000;
  QTest::keyPress(c, Qt::Key_Alt);
  EXPECT_EQ(w->lastKeyTick, 1000u);
  // Every release that reaches the window sets it (an Alt release more than 400 ms after the
  // last key is the frame's hook's).
  gKeysNow = 1400;
  QTest::keyRelease(c, Qt::Key_Alt);
  EXPECT_EQ(w->lastKeyTick, 1400u);
  gKeysNow = 1500;
  QTest::keyClick(c, Qt::Key_Q);
  EXPECT_EQ(w->lastKeyTick, 1500u);
  // Other presses do not.
  gKeysNow = 2000;
  QTest::keyPress(c, Qt::Key_Space);
  EXPECT_EQ(w->lastKeyTick, 1500u);
  ASSERT_EQ(w->ac->Event()->keyMode, 1u);  // Space alone: the hand
  // Alt while the hand mode runs: not in edit mode, so the tick stays.
  gKeysNow = 2500;
  QTest::keyPress(c, Qt::Key_Alt);
  EXPECT_EQ(w->lastKeyTick, 1500u);
  // Released 1500 ms after the last key: the hook hands the release to the dispatcher, so the
  // window's tick stays.
  gKeysNow = 3000;
  StubCalls().clear();
  FormDebugLog->show();
  FormDebugLog->Lines.clear();
  QTest::keyRelease(c, Qt::Key_Alt);
  EXPECT_EQ(w->lastKeyTick, 1500u);
  // Alt's release fell back to Space alone: the hand mode goes on, no history entry yet.
  EXPECT_FALSE(KeysHandLogged());
  ASSERT_EQ(w->ac->Event()->keyMode, 1u);
  QTest::keyRelease(c, Qt::Key_Space);
  EXPECT_TRUE(KeysHandLogged());
  // A key that starts no view mode adds nothing.
  StubCalls().clear();
  FormDebugLog->Lines.clear();
  QTest::keyClick(c, Qt::Key_Q);
  EXPECT_FALSE(KeysHandLogged());
  FormDebugLog->hide();
}

TEST_F(Keys, SpaceDragMovesTheView) {
  TMDIChild* w = NewDoc(3000, 2000);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  const auto view = [w] { return std::make_pair(w->ac->View()->Info()->ViewX(), w->ac->View()->Info()->ViewY()); };
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  const auto drag = [&] {
    Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Mouse(c, QEvent::MouseMove, x + 20 * i, y + 10 * i, Qt::NoButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, x + 80, y + 40, Qt::LeftButton, Qt::NoButton);
  };
  // The Space key pressed in a tool window holds the hand just as on the canvas.
  for (QWidget* target : {static_cast<QWidget*>(c), static_cast<QWidget*>(FormNavi)}) {
    const auto before = view();
    QTest::keyPress(target, Qt::Key_Space);
    drag();
    StubCalls().clear();
    FormDebugLog->show();
    FormDebugLog->Lines.clear();
    QTest::keyRelease(target, Qt::Key_Space);
    EXPECT_NE(view(), before) << target->windowTitle().toStdString();
    EXPECT_EQ(KeysHandLogged(), target == c);
    FormDebugLog->hide();
  }
  // Without Space the drag paints and leaves the view where it is.
  const auto before = view();
  drag();
  EXPECT_EQ(view(), before);
}

TEST_F(Keys, KeyStateTableFollowsSpaceAndForgetsOnDeactivation) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(kelm::IsKeydown(0x20));
  QTest::keyPress(FormBrush, Qt::Key_Space);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  // Auto-repeat changes nothing.
  QTest::keyPress(FormBrush, Qt::Key_Space, Qt::NoModifier, -1);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  QTest::keyRelease(FormBrush, Qt::Key_Space);
  EXPECT_FALSE(kelm::IsKeydown(0x20));

  QTest::keyPress(w->Canvas, Qt::Key_Space);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  // The release goes to another program once the application is left.
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(kelm::IsKeydown(0x20));
}

TEST_F(Keys, ShortcutsWorkWhileAToolWindowIsActive) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  auto* action = new QAction(MainForm);
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F9));
  action->setShortcutContext(Qt::ApplicationShortcut);
  MainForm->addAction(action);
  int fired = 0;
  QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
  FormColor->show();
  FormColor->activateWindow();
  QApplication::setActiveWindow(FormColor);
  ASSERT_TRUE(QTest::qWaitForWindowActive(FormColor));
  QTest::keyClick(FormColor, Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);
  // The shortcut took the key: the canvas never saw F9.
  EXPECT_FALSE(Holds(w, 0x78));
  FormColor->hide();
  delete action;
}

}  // namespace
}  // namespace app_test
