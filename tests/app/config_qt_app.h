// A QApplication for the settings tests that need widgets, made once and headless, unless the
// test program already has one; deleted after the tests (see tests/support/qt_app_end.h).
#pragma once

#include <QApplication>

#include "tests/support/qt_app_end.h"

namespace velmio_config_test {

inline void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELMIO_FONTS_CONF
  // The small test font set: the system's own fonts make fontconfig's start-up slow and leave
  // allocations the leak checker reports.
  qputenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF);
#endif
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = nullptr;
  app = new QApplication(argc, argv);
  velmio_test::DeleteAppAfterTests(&app);
}

}  // namespace velmio_config_test
