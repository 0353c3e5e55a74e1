// Real Qt key events through the key table: the live key-state table behind kelm::IsKeydown, and
// the virtual-key codes fed into a canvas key history.
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cwctype>
#include <string>

#include "qt_app.h"

#include "kelm/base/sys.h"
#include "kelm/win/key_sequence.h"

namespace velmio {
namespace {

TEST(QtKeyTable, QtKeysAsVirtualKeyCodes) {
  TestApp();
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    uint16_t vk;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 0x41},        {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
      {Qt::Key_0, Qt::NoModifier, 0x30},        {Qt::Key_9, Qt::NoModifier, 0x39},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'}, {Qt::Key_At, Qt::ShiftModifier, '2'},
      {Qt::Key_Percent, Qt::ShiftModifier, '5'}, {Qt::Key_ParenRight, Qt::ShiftModifier, '0'},
      {Qt::Key_Asterisk, Qt::ShiftModifier, '8'}, {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
      {Qt::Key_Plus, Qt::KeypadModifier, 0x6B}, {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
      {Qt::Key_0, Qt::KeypadModifier, 0x60},    {Qt::Key_7, Qt::KeypadModifier, 0x67},
      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D}, {Qt::Key_Return, Qt::NoModifier, 0x0D},
      {Qt::Key_Backspace, Qt::NoModifier, 0x08}, {Qt::Key_Tab, Qt::NoModifier, 0x09},
      {Qt::Key_Backtab, Qt::ShiftModifier, 0x09}, {Qt::Key_Shift, Qt::ShiftModifier, 0x10},
      {Qt::Key_Control, Qt::ControlModifier, 0x11}, {Qt::Key_Alt, Qt::AltModifier, 0x12},
      {Qt::Key_Escape, Qt::NoModifier, 0x1B},   {Qt::Key_Muhenkan, Qt::NoModifier, 0x1D},
      {Qt::Key_Space, Qt::NoModifier, 0x20},    {Qt::Key_PageUp, Qt::NoModifier, 0x21},
      {Qt::Key_PageDown, Qt::NoModifier, 0x22}, {Qt::Key_End, Qt::NoModifier, 0x23},
      {Qt::Key_Home, Qt::NoModifier, 0x24},     {Qt::Key_Left, Qt::NoModifier, 0x25},
      {Qt::Key_Down, Qt::NoModifier, 0x28},     {Qt::Key_Insert, Qt::NoModifier, 0x2D},
      {Qt::Key_Delete, Qt::NoModifier, 0x2E},   {Qt::Key_F1, Qt::NoModifier, 0x70},
      {Qt::Key_F10, Qt::NoModifier, 0x79},      {Qt::Key_F24, Qt::NoModifier, 0x87},
      {Qt::Key_Plus, Qt::ShiftModifier, 0xBB},  {Qt::Key_Minus, Qt::NoModifier, 0xBD},
      {Qt::Key_BracketLeft, Qt::NoModifier, 0xDB}, {Qt::Key_unknown, Qt::NoModifier, 0},
      {Qt::Key_VolumeUp, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QtKeyToVK(c.key, c.mods), c.vk) << std::hex << c.key;
}

// A canvas stand-in: feeds its key history by virtual-key code, as the document window does.
class KeyCanvas : public QWidget {
 public:
  kelm::CKeySequence keys;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!e->isAutoRepeat()) keys.OnKeyDown(QtKeyToVK(*e));
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (!e->isAutoRepeat()) keys.OnKeyUp(QtKeyToVK(*e));
  }
};

TEST(QtKeyTable, RealKeyEventsReachIsKeydownAndTheKeyHistory) {
  TestApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  InstallKeyState();
  KeyStateFilter::ClearAll();
  KeyCanvas canvas;
  canvas.show();

  // Ctrl+Shift+1 on a US layout arrives as Key_Exclam: matched by the key, not the character.
  QTest::keyPress(&canvas, Qt::Key_Control, Qt::NoModifier);
  QTest::keyPress(&canvas, Qt::Key_Shift, Qt::ControlModifier);
  QTest::keyPress(&canvas, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(kelm::IsKeydown(0x11));
  EXPECT_TRUE(kelm::IsKeydown(0x10));
  EXPECT_TRUE(kelm::IsKeydown('1'));
  EXPECT_FALSE(kelm::IsKeydown(0x12));
  EXPECT_TRUE(canvas.keys.JustKeydown({0x11, 0x10, '1'}));
  EXPECT_FALSE(kelm::CKeySequence::NoKeydownRT());

  // QTest releases the event's modifiers after the key, as a user letting go of all three.
  QTest::keyRelease(&canvas, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(kelm::IsKeydown('1'));
  EXPECT_FALSE(kelm::IsKeydown(0x10));
  EXPECT_FALSE(kelm::IsKeydown(0x11));
  EXPECT_TRUE(canvas.keys.NoKeydown());
  uint16_t key = 0;
  bool down = true;
  canvas.keys.GetKey(&key, &down, nullptr, 2);
  EXPECT_EQ(key, '1');
  EXPECT_FALSE(down);

  // A keyboard repeat changes nothing; the release of the key clears it.
  QTest::keyPress(&canvas, Qt::Key_Control);
  QTest::keyPress(&canvas, Qt::Key_Space);
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::ControlModifier, QString(), true);
  QCoreApplication::sendEvent(&canvas, &repeatUp);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  EXPECT_TRUE(canvas.keys.JustKeydown({0x11, 0x20}));
  QTest::keyRelease(&canvas, Qt::Key_Control);
  EXPECT_TRUE(canvas.keys.JustKeydown(0x20));
  EXPECT_FALSE(kelm::IsKeydown(0x11));
  QTest::keyRelease(&canvas, Qt::Key_Space);
  EXPECT_TRUE(canvas.keys.NoKeydown());
  EXPECT_TRUE(kelm::CKeySequence::NoKeydownRT());

  // A key the table let go of (the focus changed) while it stays held is down again at its next
  // repeat: the repeat came to this program, and so will the release.
  QTest::keyPress(&canvas, Qt::Key_Space);
  KeyStateFilter::ClearAll();
  QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&canvas, &repeatDown);
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  QTest::keyRelease(&canvas, Qt::Key_Space);
  EXPECT_FALSE(kelm::IsKeydown(0x20));
  EXPECT_TRUE(canvas.keys.NoKeydown());

  // Keys held when the application loses the focus are forgotten: their releases go elsewhere.
  QTest::keyPress(&canvas, Qt::Key_Escape, Qt::NoModifier);
  QTest::keyPress(&canvas, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(kelm::IsKeydown(0x1B));
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
  EXPECT_FALSE(kelm::IsKeydown(0x1B));
  EXPECT_FALSE(kelm::IsKeydown(0x41));

  kelm::SetSysHooks(saved);
}

// Shift, Ctrl and Alt are what the window system says at each input event: a release that went to
// another window (a dialog that took the key, another program) leaves no modifier held.
TEST(QtKeyTable, ModifiersFollowEveryInputEvent) {
  TestApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  InstallKeyState();
  KeyStateFilter::ClearAll();
  QWidget canvas;
  canvas.resize(50, 50);
  canvas.show();
  const auto send = [&canvas](QEvent::Type type, Qt::KeyboardModifiers mods) {
    const QPointF p(10, 10);
    QMouseEvent e(type, p, canvas.mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QCoreApplication::sendEvent(&canvas, &e);
  };
  struct Case {
    const char* what;
    QEvent::Type type;
    Qt::KeyboardModifiers mods;
    bool shift, ctrl, alt;
  };
  const Case cases[] = {
      {"press with Shift", QEvent::MouseButtonPress, Qt::ShiftModifier, true, false, false},
      {"move with Ctrl+Alt", QEvent::MouseMove, Qt::ControlModifier | Qt::AltModifier, false, true, true},
      {"release with nothing", QEvent::MouseButtonRelease, Qt::NoModifier, false, false, false},
      {"move with all three", QEvent::MouseMove, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
       true, true, true},
  };
  // Shift pressed with its release lost, as a save-as dialog that opened at Ctrl+Shift+S took it.
  QTest::keyPress(&canvas, Qt::Key_Shift);
  EXPECT_TRUE(kelm::IsKeydown(0x10));
  for (const Case& c : cases) {
    send(c.type, c.mods);
    EXPECT_EQ(kelm::IsKeydown(0x10), c.shift) << c.what;
    EXPECT_EQ(kelm::IsKeydown(0x11), c.ctrl) << c.what;
    EXPECT_EQ(kelm::IsKeydown(0x12), c.alt) << c.what;
  }
  // A key event's modifiers count too; a modifier's own press and release say what it did.
  QTest::keyPress(&canvas, Qt::Key_Space, Qt::NoModifier);
  EXPECT_FALSE(kelm::IsKeydown(0x10));
  EXPECT_TRUE(kelm::IsKeydown(0x20));
  QTest::keyPress(&canvas, Qt::Key_Control, Qt::NoModifier);
  EXPECT_TRUE(kelm::IsKeydown(0x11));
  QTest::keyRelease(&canvas, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_FALSE(kelm::IsKeydown(0x11));
  QTest::keyRelease(&canvas, Qt::Key_Space);
  kelm::SetSysHooks(saved);
}

// A key counts for the window it was pressed in while it is held, a modal window included (the
// 3D window's camera keys); everything is let go when a modal window opens or closes and when the
// focus moves to another window, since the release may then go elsewhere.
TEST(QtKeyTable, KeysAreLetGoWhenTheKeyboardChangesHands) {
  TestApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  InstallKeyState();
  KeyStateFilter::ClearAll();
  QWidget canvas;
  canvas.show();
  QTest::keyPress(&canvas, Qt::Key_Space);
  QTest::keyPress(&canvas, Qt::Key_A);
  EXPECT_TRUE(kelm::IsKeydown(0x20));

  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  EXPECT_FALSE(kelm::IsKeydown(0x20)) << "a modal window opened";
  EXPECT_FALSE(kelm::IsKeydown(0x41));
  QTest::keyPress(&modal, Qt::Key_Space);
  EXPECT_TRUE(kelm::IsKeydown(0x20)) << "a key held in the modal window counts there";
  QKeyEvent overrideA(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
  QCoreApplication::sendEvent(&modal, &overrideA);
  EXPECT_TRUE(kelm::IsKeydown(0x41));
  modal.hide();
  EXPECT_FALSE(kelm::IsKeydown(0x20)) << "the modal window closed with the key held";
  EXPECT_FALSE(kelm::IsKeydown(0x41));

  // The focus moving to another top-level window lets go of what the last one held.
  QTest::keyPress(&canvas, Qt::Key_Space);
  ASSERT_TRUE(kelm::IsKeydown(0x20));
  QWidget other;
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QGuiApplication::focusWindow(), other.windowHandle());
  EXPECT_FALSE(kelm::IsKeydown(0x20)) << "the focus moved";
  kelm::SetSysHooks(saved);
}

// A change of the application's state away from active lets go of every key by itself: Qt sends
// no deactivation with it on the way to hidden or suspended, nor where the platform reports
// states of its own. Keys held through the top-level window, as the window system hands them in.
TEST(QtKeyTable, AStateChangeAloneLetsGoOfTheKeys) {
  TestApp();
  const kelm::TSysHooks saved = kelm::GetSysHooks();
  InstallKeyState();
  QWidget canvas;
  canvas.show();
  canvas.activateWindow();
  QWindow* window = canvas.windowHandle();
  ASSERT_NE(window, nullptr);
  // Active first: the focus arriving later would let go of the keys itself.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const struct {
    Qt::ApplicationState state;
    bool held;
  } cases[] = {
      {Qt::ApplicationInactive, false},
      {Qt::ApplicationHidden, false},
      {Qt::ApplicationSuspended, false},
      {Qt::ApplicationActive, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.state));
    KeyStateFilter::ClearAll();
    QTest::keyPress(window, Qt::Key_Space);
    QTest::keyPress(window, Qt::Key_A);
    ASSERT_TRUE(kelm::IsKeydown(0x20));
    ASSERT_TRUE(kelm::IsKeydown(0x41));
    QApplicationStateChangeEvent change(c.state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(kelm::IsKeydown(0x20), c.held);
    EXPECT_EQ(kelm::IsKeydown(0x41), c.held);
    QTest::keyRelease(window, Qt::Key_A);
    QTest::keyRelease(window, Qt::Key_Space);
    EXPECT_FALSE(kelm::IsKeydown(0x20));
  }
  kelm::SetSysHooks(saved);
}

TEST(QtKeyTable, ShortcutKeyNamesByPlace) {
  TestApp();
  // US-layout events: Qt's key, the X11 key code of the place, and the name the place has.
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    uint32_t scan;
    const wchar_t* name;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 38, L"A"},          {Qt::Key_Z, Qt::ShiftModifier, 52, L"Z"},
      {Qt::Key_Exclam, Qt::ShiftModifier, 10, L"1"},  {Qt::Key_0, Qt::ControlModifier, 19, L"0"},
      {Qt::Key_F1, Qt::NoModifier, 67, L"F1"},        {Qt::Key_F12, Qt::NoModifier, 96, L"F12"},
      {Qt::Key_Backspace, Qt::NoModifier, 22, L"BkSp"}, {Qt::Key_PageUp, Qt::NoModifier, 112, L"PgUp"},
      {Qt::Key_PageDown, Qt::NoModifier, 117, L"PgDn"}, {Qt::Key_Home, Qt::NoModifier, 110, L"Home"},
      {Qt::Key_End, Qt::NoModifier, 115, L"End"},     {Qt::Key_Insert, Qt::NoModifier, 118, L"Ins"},
      {Qt::Key_Delete, Qt::NoModifier, 119, L"Del"},  {Qt::Key_Left, Qt::NoModifier, 113, L"Left"},
      {Qt::Key_Up, Qt::NoModifier, 111, L"Up"},       {Qt::Key_Right, Qt::NoModifier, 114, L"Right"},
      {Qt::Key_Down, Qt::NoModifier, 116, L"Down"},
      // Punctuation by place, with the Japanese layout's meaning: right of P, right of L and the next.
      {Qt::Key_BracketLeft, Qt::NoModifier, 34, L"@"}, {Qt::Key_BracketRight, Qt::NoModifier, 35, L"["},
      {Qt::Key_Semicolon, Qt::NoModifier, 47, L";"}, {Qt::Key_Apostrophe, Qt::NoModifier, 48, L":"},
      {Qt::Key_Backslash, Qt::NoModifier, 51, L"]"}, {Qt::Key_Comma, Qt::NoModifier, 59, L","},
      {Qt::Key_Period, Qt::NoModifier, 60, L"."},    {Qt::Key_yen, Qt::NoModifier, 132, L"\\"},
      // A German layout's keys at the same places name the same keys.
      {Qt::Key_Odiaeresis, Qt::NoModifier, 47, L";"}, {Qt::Key_Udiaeresis, Qt::NoModifier, 34, L"@"},
      // Without a scan code the US place of Qt's key counts.
      {Qt::Key_Semicolon, Qt::ControlModifier, 0, L";"}, {Qt::Key_BracketLeft, Qt::NoModifier, 0, L"@"},
      {Qt::Key_Apostrophe, Qt::NoModifier, 0, L":"},
      // Keys that cannot be captured.
      {Qt::Key_Minus, Qt::NoModifier, 20, L""},      {Qt::Key_Minus, Qt::NoModifier, 0, L""},
      {Qt::Key_Equal, Qt::NoModifier, 21, L""},      {Qt::Key_Slash, Qt::NoModifier, 61, L""},
      {Qt::Key_QuoteLeft, Qt::NoModifier, 49, L""},  {Qt::Key_Space, Qt::NoModifier, 65, L""},
      {Qt::Key_Tab, Qt::NoModifier, 23, L""},        {Qt::Key_Return, Qt::NoModifier, 36, L""},
      {Qt::Key_Escape, Qt::NoModifier, 9, L""},      {Qt::Key_Enter, Qt::KeypadModifier, 104, L""},
      {Qt::Key_5, Qt::KeypadModifier, 84, L""},      {Qt::Key_Minus, Qt::KeypadModifier, 82, L""},
      {Qt::Key_Control, Qt::ControlModifier, 37, L""}, {Qt::Key_Shift, Qt::ShiftModifier, 50, L""},
      {Qt::Key_F13, Qt::NoModifier, 191, L""},       {Qt::Key_Pause, Qt::NoModifier, 127, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutKeyName(ShortcutKeyOf(c.key, c.mods, c.scan)), c.name) << std::hex << c.key << " " << c.scan;
  }
  // Every name leads back to its code, in either letter case; "-" is the minus key.
  int named = 0;
  for (uint16_t vk = 0; vk < 256; ++vk) {
    const std::wstring name = ShortcutKeyName(vk);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(ShortcutKeyCode(name), vk) << vk;
    std::wstring lower = name;
    for (wchar_t& ch : lower) ch = wchar_t(std::towlower(wint_t(ch)));
    EXPECT_EQ(ShortcutKeyCode(lower), vk) << vk;
    EXPECT_NE(ShortcutQtKey(vk), 0) << vk;
  }
  EXPECT_EQ(named, 10 + 26 + 12 + 19);
  EXPECT_EQ(ShortcutKeyCode(L"-"), 0xBD);
  EXPECT_EQ(ShortcutQtKey(0xBD), Qt::Key_Minus);
  for (const wchar_t* none : {L"", L"Space", L"Tab", L"F13", L"Ctrl", L"AB", L"+"}) {
    EXPECT_EQ(ShortcutKeyCode(none), 0) << QString::fromWCharArray(none).toStdString();
  }
}

}  // namespace
}  // namespace velmio
