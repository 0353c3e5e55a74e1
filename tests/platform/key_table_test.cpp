// Real Qt key events through the key table: the live key-state table behind kelm::IsKeydown, and
// the virtual-key codes fed into a canvas key history.
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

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

  // Keys held when the application loses the focus are forgotten: their releases go elsewhere.
  QTest::keyPress(&canvas, Qt::Key_Escape, Qt::NoModifier);
  QTest::keyPress(&canvas, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(kelm::IsKeydown(0x1B));
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
  EXPECT_FALSE(kelm::IsKeydown(0x1B));
  EXPECT_FALSE(kelm::IsKeydown(0x41));

  // Keys typed into a modal window (a file chooser, a message box) are not held over the canvas;
  // the release of a key held before it opened still counts there.
  QWidget chooser;
  chooser.setWindowModality(Qt::ApplicationModal);
  chooser.show();
  QTest::keyPress(&canvas, Qt::Key_Shift);
  QTest::keyPress(&chooser, Qt::Key_A);
  EXPECT_FALSE(kelm::IsKeydown(0x41));
  QKeyEvent overrideA(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
  QCoreApplication::sendEvent(&chooser, &overrideA);
  EXPECT_FALSE(kelm::IsKeydown(0x41));
  QTest::keyRelease(&chooser, Qt::Key_Shift);
  EXPECT_FALSE(kelm::IsKeydown(0x10));
  chooser.hide();
  QTest::keyPress(&canvas, Qt::Key_A);
  EXPECT_TRUE(kelm::IsKeydown(0x41));
  QTest::keyRelease(&canvas, Qt::Key_A);
  kelm::SetSysHooks(saved);
}

}  // namespace
}  // namespace velmio
