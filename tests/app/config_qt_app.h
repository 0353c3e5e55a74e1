// A QApplication for the settings tests that need widgets, made once and headless, unless the
// test program already has one.
#pragma once

#include <QApplication>

namespace velmio_config_test {

inline void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace velmio_config_test
