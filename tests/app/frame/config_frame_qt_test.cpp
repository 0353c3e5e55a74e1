// The frame-geometry seam over a real window, headless: the size saved from the outer frame
// comes back the same at the next start, however large the decoration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>
#include <ostream>

#include "app/frame/frame_settings.h"
#include "app/frame/frame_settings_qt.h"
#include "kelm/base/config_file.h"
#include "tests/app/config_qt_app.h"

// Readable failures.
void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

using velmio_config_test::EnsureApplication;

// One run of the program: a window gets the stored settings before it shows, then closes.
struct TRun {
  QRect frame, client;
  bool maximized;
};

TRun RunProgram(kelm::CConfigFile& file, bool maximizeBeforeClose) {
  auto window = std::make_unique<QMainWindow>();
  CFrameGeometryQt geometry(window.get());
  TFrameSettingsTargets targets;
  targets.frame = &geometry;
  LoadFrameSettings(file, targets);
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QApplication::processEvents();
  if (maximizeBeforeClose) {
    geometry.SetState(CFrameGeometry::kMaximized);
    QApplication::processEvents();
  }
  TRun run{window->frameGeometry(), window->geometry(), window->isMaximized()};
  SaveFrameSettings(file, targets);
  return run;
}

TEST(FrameGeometryQtTest, OuterSizeComesBackWithoutCreeping) {
  EnsureApplication();
  kelm::CConfigFile file;
  for (const char* key : {"Left", "Top", "Width", "Height", "WindowState"}) {
    kelm::ConfigSetNum(file, "MainWindow", key, 0);
  }
  kelm::ConfigSetNum(file, "MainWindow", "Left", 100);
  kelm::ConfigSetNum(file, "MainWindow", "Top", 50);
  kelm::ConfigSetNum(file, "MainWindow", "Width", 700);
  kelm::ConfigSetNum(file, "MainWindow", "Height", 500);
  for (int i = 0; i < 3; ++i) {
    const TRun run = RunProgram(file, false);
    EXPECT_EQ(run.frame, QRect(100, 50, 700, 500)) << "run " << i;
    EXPECT_FALSE(run.maximized);
  }
  // Whether the platform decorates windows at all decides how strong the check above is.
  const TRun last = RunProgram(file, false);
  RecordProperty("decoration", last.frame.width() - last.client.width());
}

TEST(FrameGeometryQtTest, MaximisedStateSurvives) {
  EnsureApplication();
  kelm::CConfigFile file;
  kelm::ConfigSetNum(file, "MainWindow", "WindowState", 0);
  kelm::ConfigSetNum(file, "MainWindow", "Width", 640);
  kelm::ConfigSetNum(file, "MainWindow", "Height", 480);
  RunProgram(file, true);
  int32_t state = -1;
  ASSERT_TRUE(kelm::ConfigGetNum(file, "MainWindow", "WindowState", state));
  EXPECT_EQ(state, 1);
  const TRun next = RunProgram(file, false);
  EXPECT_TRUE(next.maximized);
}

TEST(FrameGeometryQtTest, FirstRunTakesTheAvailableScreen) {
  EnsureApplication();
  kelm::CConfigFile file;
  const TRun run = RunProgram(file, false);
  const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_EQ(run.frame, QRect(QPoint(0, 0), available));
}

}  // namespace
