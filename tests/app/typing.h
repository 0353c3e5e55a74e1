// Typing into a dialog's edit as a user does: the old text gone, then key by key, so that the
// edit's key-release handlers run (at least once, also for an empty text); and a press on an
// up-down's arrow.
#pragma once

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "platform/up_down.h"

namespace app_test {

inline void TypeText(QLineEdit* edit, const QString& text) {
  edit->clear();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Backspace);
    return;
  }
  QTest::keyClicks(edit, text);
}

// A press on the upper (up) or lower half of an up-down.
inline void PressUpDown(shim::TUpDown* u, bool up) {
  const QPointF p(4, up ? 2 : u->height() - 2);
  QMouseEvent e(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(u, &e);
}

}  // namespace app_test
