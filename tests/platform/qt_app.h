// The one QApplication of a test executable, made by whichever test asks first. It is never
// destroyed: Qt's input-device registry, made after it by the first key or tablet event, is a
// global that dies before a static application would, whose destructor then touches it.
#pragma once

#include <QApplication>

namespace velmio {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace velmio
