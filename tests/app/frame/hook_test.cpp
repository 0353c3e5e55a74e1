// The frame's application message hook with an injected clock: a foreign clipboard change
// clears the internal clipboard only after 500 ms since the own copy; the Alt release is taken
// from 401 ms after the window's last key; Alt and Space held together reach the canvas as a
// key instead of the system menu; Space is swallowed while the 3D object window shows; Tab
// hides the tool windows instead of moving the focus.
#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <string>

#include "platform/app_event_filter.h"
#include "platform/key_table.h"
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

// Counts the key events that reach a widget (installed after the canvas router, so it sees
// them first).
class KeyProbe : public QObject {
 public:
  explicit KeyProbe(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~KeyProbe() override { w_->removeEventFilter(this); }
  int presses = 0, releases = 0;
  std::vector<int> keys;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      ++presses;
      keys.push_back(static_cast<QKeyEvent*>(e)->key());
    }
    if (e->type() == QEvent::KeyRelease) ++releases;
    return false;
  }

 private:
  QWidget* w_;
};

void HookKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(type, key, mods);
  QCoreApplication::sendEvent(w, &e);
}

class Hook : public PenFixture {
 protected:
  void SetUp() override {
    PenFixture::SetUp();
    velmio::KeyStateFilter::ClearAll();
  }
  void TearDown() override {
    velmio::KeyStateFilter::ClearAll();
    PenFixture::TearDown();
  }
};

TEST_F(Hook, IsTheOneApplicationFilterAndActsOncePerEvent) {
  ASSERT_TRUE(MainForm->AppFilter);
  EXPECT_TRUE(MainForm->AppFilter->Installed());
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  // A key release the canvas router does not take climbs to the window and the frame: one call.
  const uint64_t calls = MainForm->AppFilter->Calls();
  HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Launch0);
  EXPECT_EQ(MainForm->AppFilter->Calls() - calls, 1u);
}

TEST_F(Hook, AForeignClipboardChangeClearsTheInternalOneAfter500ms) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  struct TCase {
    bool started;
    uint64_t elapsed;
    bool kept;
  };
  const TCase cases[] = {{true, 0, true}, {true, 500, true}, {true, 501, false}, {true, 60000, false},
                         {false, 501, true}};
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.elapsed);
    kelm::AM()->clipboard.Copy(kelm::AM(), w->ac->Data());
    ASSERT_NE(kelm::AM()->clipboard.data, nullptr);
    MainForm->Started = c.started;
    MainForm->LastClipTick = PenNow();
    PenNow() += c.elapsed;
    FormDebugLog->Lines.clear();
    QGuiApplication::clipboard()->setText(QString("foreign %1").arg(++n));
    QCoreApplication::processEvents();
    EXPECT_EQ(kelm::AM()->clipboard.data != nullptr, c.kept);
    EXPECT_EQ(Logged("WM_CLIPBOARDUPDATE: " + std::to_string(c.elapsed) + " [ms]"), c.started);
  }
  MainForm->Started = true;
  kelm::AM()->clipboard.Clear();
}

TEST_F(Hook, TheAltReleaseIsTakenFrom401msAfterTheLastKey) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  KeyProbe probe(w->Canvas);
  for (uint64_t elapsed : {0, 400, 401, 5000}) {
    SCOPED_TRACE(elapsed);
    // The press in edit mode is the window's last key; the release follows elapsed ms later.
    HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(w->lastKeyTick, PenNow().load());
    PenNow() += elapsed;
    const int before = probe.releases;
    HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(probe.releases - before, elapsed > 400 ? 0 : 1);
    EXPECT_FALSE(kelm::IsKeydown(0x12)) << "the key table sees the release either way";
  }
}

TEST_F(Hook, AltAndSpaceTogetherReachTheCanvasAsAKey) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  KeyProbe probe(w->Canvas);
  w->lastKeyTick = PenNow();  // the releases below stay with the window
  // Alt alone goes on as usual.
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(probe.presses, 1);
  // Space while Alt is held: taken by the hook (no system menu, nothing dispatched).
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
  EXPECT_EQ(probe.presses, 1);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Space, Qt::AltModifier);
  HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Alt);
  // Alt while Space is held: taken too.
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(probe.presses, 2);
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  EXPECT_EQ(probe.presses, 2);
  EXPECT_TRUE(kelm::IsKeydown(0x12));
}

TEST_F(Hook, SpaceIsSwallowedWhileThe3DWindowShows) {
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  KeyProbe probe(w->Canvas);
  FormObject3D->show();
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(probe.presses, 0);
  EXPECT_TRUE(kelm::IsKeydown(0x20)) << "the key table still knows Space is down";
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_A);
  EXPECT_EQ(probe.presses, 1) << "other keys go on";
  HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Space);
  FormObject3D->hide();
  HookKey(w->Canvas, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_EQ(probe.presses, 2);
  HookKey(w->Canvas, QEvent::KeyRelease, Qt::Key_Space);
}

TEST_F(Hook, TabHidesTheToolWindowsInsteadOfMovingTheFocus) {
  ASSERT_NE(MainForm->ActionWindowTab, nullptr);
  int triggered = 0;
  QObject::connect(MainForm->ActionWindowTab, &QAction::triggered, [&] { ++triggered; });
  // Two line edits in a tool window: Qt would move the focus from one to the other.
  auto* a = new QLineEdit(FormLayer);
  auto* b = new QLineEdit(FormLayer);
  FormLayer->show();
  a->setFocus();
  QCoreApplication::processEvents();
  QTest::keyClick(a, Qt::Key_Tab);
  EXPECT_EQ(triggered, 1);
  EXPECT_FALSE(b->hasFocus());
  // Ctrl+Tab is not the action's.
  QTest::keyClick(a, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(triggered, 1);
  // The action hides the chosen tool windows once start-up has ended.
  EXPECT_TRUE(MainForm->Started);
  const bool wasVisible = MainForm->TabVisible;
  MainForm->ActionWindowTab->trigger();
  EXPECT_NE(MainForm->TabVisible, wasVisible);
  MainForm->ActionWindowTab->trigger();
  EXPECT_EQ(MainForm->TabVisible, wasVisible);
  delete a;
  delete b;
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

class HookLog : public PenFixture {
 protected:
  void TearDown() override {
    SetShowWindowMessage(false);
    MainForm->WintabLog = false;
    PenFixture::TearDown();
  }
  // A pen sample over the frame (no document window).
  static void FramePen(QPointF local, double pressure) {
    QTabletEvent e(QEvent::TabletMove, PenEnd(false), local, MainForm->mapToGlobal(local), pressure, 0, 0, 0, 0, 0,
                   Qt::NoModifier, Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendEvent(MainForm, &e);
  }
  static void FrameMouse(QEvent::Type type, Qt::MouseButton button) {
    const QPointF p(5, 5);
    QMouseEvent e(type, p, MainForm->mapToGlobal(p), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(MainForm, &e);
  }
};

TEST_F(HookLog, WindowMessagesWithTheSeparatorRule) {
  kelm::AM()->system->tabletAPI = 1;
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    SetShowWindowMessage(on);
    FormDebugLog->Lines.clear();
    Proximity(true);
    FramePen({10, 20}, 0.5);
    FramePen({11, 20}, 0.5);
    FrameMouse(QEvent::MouseButtonPress, Qt::LeftButton);
    FrameMouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    FrameMouse(QEvent::MouseButtonPress, Qt::RightButton);
    FrameMouse(QEvent::MouseButtonRelease, Qt::RightButton);
    Proximity(false);
    const std::vector<std::string> expected =
        on ? std::vector<std::string>{"Wintab: Enter", "", "WT_PROXIMITY (Enter)", "", "WT_PACKET", "WT_PACKET", "",
                                      "WM_LBUTTONDOWN", "", "WM_LBUTTONUP", "", "WM_RBUTTONDOWN", "", "WM_RBUTTONUP",
                                      "Wintab: Leave", "", "WT_PROXIMITY (Leave)"}
           : std::vector<std::string>{"Wintab: Enter", "Wintab: Leave"};
    EXPECT_EQ(FormDebugLog->Lines, expected);
  }
}

TEST_F(HookLog, TheWintabLogIsWrittenWhenThePenLeaves) {
  kelm::AM()->system->tabletAPI = 1;
  MainForm->WintabLog = true;
  FormDebugLog->Lines.clear();
  Proximity(true);
  FramePen({10, 20}, 0.5);
  FramePen({12, 20}, 0.25);
  EXPECT_TRUE(FormDebugLog->Lines.size() == 1u) << "only the enter line until the pen leaves";
  EXPECT_EQ(MainForm->WintabLines.size(), 3u);
  Proximity(false);
  EXPECT_TRUE(MainForm->WintabLines.empty());
  std::vector<std::string> packets;
  for (const std::string& l : FormDebugLog->Lines) {
    if (l.rfind(" p ", 0) == 0) packets.push_back(l);
  }
  ASSERT_EQ(packets.size(), 4u) << "enter, two packets, leave";
  // Pressure with 4 decimals, positions with 2, altitude and azimuth with 3 (the tablet's units).
  const QPointF d = QPointF(10, 20) * MainForm->devicePixelRatioF();
  const std::string head =
      " p 0.5000   x " + std::to_string(int(d.x())) + ".00   y " + std::to_string(int(d.y())) + ".00";
  EXPECT_EQ(packets[1].substr(0, head.size()), head);
  EXPECT_NE(packets[1].find("   alt 1.000   azi "), std::string::npos) << packets[1];
  EXPECT_EQ(packets[2].substr(0, 9), " p 0.2500");
}

TEST_F(HookLog, APenThatLeftWhilePressingDrawsTheNextStrokeWhereItIs) {
  // The release packet of a stroke over the frame never came: the pen left pressing.
  kelm::AM()->system->tabletAPI = 1;
  kelm::AM()->system->brushThread = true;
  Proximity(true);
  FramePen({10, 20}, 0.25);
  Proximity(false);
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  velmio::KeyStateFilter::ClearAll();
  w->ac->Event()->ClearKeyState();
  const std::vector<QPointF> path = PenPath(w->Canvas, 6);
  Proximity(true);
  PenEvent(w->Canvas, QEvent::TabletPress, path[0], 0.6);
  PenEvent(w->Canvas, QEvent::TabletMove, path[1], 0.6);
  EXPECT_TRUE(WaitUntil([w] { return w->thread->Brushing(); }, 5000));
  PenEvent(w->Canvas, QEvent::TabletRelease, path[1], 0.0);
  EXPECT_TRUE(Settle(w, 1));
}

}  // namespace
}  // namespace app_test
