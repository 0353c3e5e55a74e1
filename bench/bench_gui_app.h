// The one QGuiApplication of a benchmark executable that draws with QPainter: text needs the
// application's font database. The offscreen platform unless the environment names another.
#pragma once

#include <QtGui/QGuiApplication>

#include <cstdlib>

namespace velmio::bench {

inline QGuiApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

}  // namespace velmio::bench
