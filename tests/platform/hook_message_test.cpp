// The control hook: wheel, key-down and key-up events of a control reach the window instead,
// each only when its mask bit is set; everything else stays with the control; a hook taken off
// (or destroyed) leaves the control as it was.
#include "platform/hook_message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

#include "tests/platform/qt_app.h"

namespace {

// Counts what arrives, by type.
class Counter : public QWidget {
 public:
  using QWidget::QWidget;
  int wheels = 0, presses = 0, releases = 0, mouses = 0;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::Wheel: ++wheels; return true;
      case QEvent::KeyPress: ++presses; return true;
      case QEvent::KeyRelease: ++releases; return true;
      case QEvent::MouseButtonPress: ++mouses; return true;
      default: return QWidget::event(e);
    }
  }
};

void SendAll(QWidget* to) {
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(to, &wheel);
  QCoreApplication::sendEvent(to, &down);
  QCoreApplication::sendEvent(to, &up);
  QCoreApplication::sendEvent(to, &press);
}

TEST(HookMessage, MaskBitsChooseWhatTheWindowGets) {
  velmio::TestApp();
  struct Case {
    unsigned mask;
    int formWheels, formPresses, formReleases;
  };
  const Case cases[] = {
      {0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 1, 0}, {4, 0, 0, 1}, {7, 1, 1, 1}, {6, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Counter form;
    auto* control = new Counter(&form);
    shim::CHookMessage hook;
    hook.Set(&form, control, c.mask);
    EXPECT_TRUE(hook.Armed());
    SendAll(control);
    EXPECT_EQ(form.wheels, c.formWheels) << c.mask;
    EXPECT_EQ(form.presses, c.formPresses) << c.mask;
    EXPECT_EQ(form.releases, c.formReleases) << c.mask;
    // What the window takes, the control never sees; mouse presses always stay.
    EXPECT_EQ(control->wheels, 1 - c.formWheels) << c.mask;
    EXPECT_EQ(control->presses, 1 - c.formPresses) << c.mask;
    EXPECT_EQ(control->releases, 1 - c.formReleases) << c.mask;
    EXPECT_EQ(control->mouses, 1);
    EXPECT_EQ(form.mouses, 0);
  }
}

TEST(HookMessage, ReleasedHookAndDeadControl) {
  velmio::TestApp();
  Counter form;
  auto* control = new Counter(&form);
  {
    shim::CHookMessage hook;
    hook.Set(&form, control, 7);
  }
  SendAll(control);
  EXPECT_EQ(form.wheels + form.presses + form.releases, 0);
  EXPECT_EQ(control->wheels + control->presses + control->releases, 3);

  // Moved to another control: the first is free again.
  auto* second = new Counter(&form);
  shim::CHookMessage hook;
  hook.Set(&form, control, 7);
  hook.Set(&form, second, 1);
  SendAll(control);
  EXPECT_EQ(form.wheels, 0);
  SendAll(second);
  EXPECT_EQ(form.wheels, 1);
  // A control deleted before the hook: the hook forgets it and its destructor touches nothing.
  delete second;
  EXPECT_FALSE(hook.Armed());
  // Null arguments arm nothing.
  hook.Set(nullptr, control, 7);
  EXPECT_FALSE(hook.Armed());
}

// Counts the wheel turns that reach a control; installed before the hook, it runs after it.
class HookWheelSpy : public QObject {
 public:
  int wheels = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Wheel) ++wheels;
    return false;
  }
};

// The two uses of the windows: an edit whose wheel zooms the window while typing still edits,
// and a button whose keys become the window's once the mask is widened.
TEST(HookMessage, EditWheelAndButtonKeysAfterSetMask) {
  velmio::TestApp();
  Counter form;
  auto* edit = new QLineEdit(&form);
  HookWheelSpy spy;
  edit->installEventFilter(&spy);
  shim::CHookMessage editHook;
  editHook.Set(&form, edit, shim::CHookMessage::kWheel);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(edit, &wheel);
  QTest::keyClicks(edit, QStringLiteral("12"));
  EXPECT_EQ(form.wheels, 1);
  EXPECT_EQ(spy.wheels, 0);
  EXPECT_EQ(form.presses, 0);
  EXPECT_EQ(edit->text(), QStringLiteral("12"));

  auto* button = new QPushButton(QStringLiteral("OK"), &form);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  shim::CHookMessage buttonHook;
  buttonHook.Set(&form, button, shim::CHookMessage::kWheel);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.presses, 0);
  buttonHook.SetMask(7);
  EXPECT_EQ(buttonHook.Mask(), 7u);
  EXPECT_TRUE(buttonHook.Armed());
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.presses, 1);
  EXPECT_EQ(form.releases, 1);
  // Narrowed again: the button takes its keys back.
  buttonHook.SetMask(0);
  QTest::keyClick(button, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(form.presses, 1);
}

}  // namespace
