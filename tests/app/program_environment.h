// The surroundings of the program itself when a window test starts it: settings, state and its
// instance socket in a folder of the test's, on the X server, with a log of what it opened
// (VELMIO_OPEN_LOG: every path that reaches the open, "opened " before those that opened).
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace app_test {

inline QProcessEnvironment ProgramEnvironment(const QString& root) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_STATE_HOME", root + "/state");
  env.insert("XDG_RUNTIME_DIR", root);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("VELMIO_OPEN_LOG", root + "/opened.txt");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  return env;
}

}  // namespace app_test
