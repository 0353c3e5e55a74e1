// Every dialog form with OK and Cancel answers the keyboard as it runs modally: Enter and the
// keypad's Enter press OK, Esc presses Cancel, with the focus in the form's first text field when
// it has one (where a user has just typed a value); in a multi-line text Enter starts a new line
// instead. A button the form shows disabled or hides (in the state its plain opening leaves it)
// is not pressed. The keys go to the form's top-level QWindow, as the window system delivers them.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/form_base.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using DialogKeys = MdiFixture;

struct DialogKeyCase {
  const char* what;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* button;
  int result;
  bool multiLine;  // the focus in a multi-line text, where Enter is typed
};

bool DialogKeysMultiLine(const QWidget* w) {
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
  return false;
}

// The text field a user types into last before the key: the first line edit or spin box, or the
// first multi-line text; null when the form has none.
QWidget* DialogKeysField(QWidget* form, bool multiLine) {
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form) || !w->isEnabled()) continue;
    const auto* edit = qobject_cast<QLineEdit*>(w);
    const bool single = (edit != nullptr && !edit->isReadOnly()) || qobject_cast<QAbstractSpinBox*>(w) != nullptr;
    if (multiLine ? DialogKeysMultiLine(w) : single) return w;
  }
  return nullptr;
}

TEST_F(DialogKeys, EnterPressesOkAndEscPressesCancelInEveryDialog) {
  ASSERT_NE(NewDoc(200, 150), nullptr);
  const DialogKeyCase cases[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, "BitBtnOk", shim::mrOk, false},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "BitBtnOk", shim::mrOk, false},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, "BitBtnCancel", shim::mrCancel, false},
      {"Enter in a multi-line text", Qt::Key_Return, Qt::NoModifier, "BitBtnOk", shim::mrCancel, true},
  };
  std::vector<shim::FormBase<QWidget>*> forms;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* form = dynamic_cast<shim::FormBase<QWidget>*>(w);
    if (form != nullptr && form->findChild<QPushButton*>(QStringLiteral("BitBtnOk")) != nullptr &&
        form->findChild<QPushButton*>(QStringLiteral("BitBtnCancel")) != nullptr) {
      forms.push_back(form);
    }
  }
  ASSERT_GE(forms.size(), 40u);
  int pressed = 0, multiLines = 0;
  shim::Dialogs::SetScripted(false);
  for (shim::FormBase<QWidget>* form : forms) {
    SCOPED_TRACE(form->objectName().toStdString());
    for (const DialogKeyCase& c : cases) {
      SCOPED_TRACE(c.what);
      auto* button = form->findChild<QPushButton*>(QLatin1String(c.button));
      int clicks = 0;
      const QMetaObject::Connection counted =
          QObject::connect(button, &QPushButton::clicked, button, [&clicks] { ++clicks; });
      bool pressable = false, tried = false, stuck = false;
      QTimer press, guard;
      press.setSingleShot(true);
      guard.setSingleShot(true);
      QObject::connect(&press, &QTimer::timeout, form, [&, form, button] {
        form->activateWindow();
        QCoreApplication::processEvents();
        QWidget* field = DialogKeysField(form, c.multiLine);
        if (field != nullptr) field->setFocus();
        // Wherever the focus is, a multi-line text takes Enter as a new line.
        const bool typed = c.key != Qt::Key_Escape && DialogKeysMultiLine(form->focusWidget());
        tried = field != nullptr || !c.multiLine;
        pressable = tried && button->isVisibleTo(form) && button->isEnabled() && !typed;
        if (tried) QTest::keyClick(form->windowHandle(), c.key, c.modifiers);
        // A key that must press nothing leaves the run going: it ends here.
        if (!pressable && form->isVisible()) form->close();
      });
      // A run the key did not end is closed, so that the test fails instead of hanging.
      QObject::connect(&guard, &QTimer::timeout, form, [&stuck, form] {
        stuck = true;
        form->close();
      });
      press.start(0);
      guard.start(3000);
      const int result = form->ShowModal();
      QObject::disconnect(counted);
      EXPECT_EQ(clicks, pressable ? 1 : 0);
      EXPECT_FALSE(stuck);
      EXPECT_EQ(result, pressable ? c.result : shim::mrCancel);
      pressed += pressable ? 1 : 0;
      multiLines += c.multiLine && tried ? 1 : 0;
    }
  }
  shim::Dialogs::SetScripted(true);
  // Most forms open with both buttons pressable; some hold a multi-line text.
  EXPECT_GE(pressed, 100);
  EXPECT_GE(multiLines, 1);
}

}  // namespace
}  // namespace app_test
