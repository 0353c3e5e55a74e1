// The one QApplication of a test executable, made by whichever test asks first and deleted when
// all tests have run (see tests/support/qt_app_end.h).
#pragma once

#include <QApplication>

#include "tests/support/qt_app_end.h"

namespace velmio {

inline QApplication& TestApp() {
  static QApplication* app = nullptr;
  if (app == nullptr) {
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    velmio_test::DeleteAppAfterTests(&app);
  }
  return *app;
}

}  // namespace velmio
