// The one QApplication of the platform test executable, made by whichever test asks first.
#pragma once

#include <QApplication>

namespace velmio {

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace velmio
