// Typing into a dialog's edit as a user does: the old text gone, then key by key, so that the
// edit's key-release handlers run (at least once, also for an empty text).
#pragma once

#include <QLineEdit>
#include <QTest>

namespace app_test {

inline void TypeText(QLineEdit* edit, const QString& text) {
  edit->clear();
  if (text.isEmpty()) {
    QTest::keyClick(edit, Qt::Key_Backspace);
    return;
  }
  QTest::keyClicks(edit, text);
}

}  // namespace app_test
