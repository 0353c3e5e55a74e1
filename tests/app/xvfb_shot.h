// What a test on a real X server needs around its body: the packages present (else it skips,
// or fails under CI), the test run again in a child under xvfb-run with the X platform, and a
// screenshot of the whole screen by ImageMagick's import, kept in the working folder.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "kelm/image/img_view.h"

#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {

// True in the child, where the test goes on; false in the parent (which checked the child's
// result) and when a package is missing.
inline bool InXvfbChild(const char* marker) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  if (!velmio::testing_deps::Have("xvfb", !xvfb.isEmpty())) return false;
  if (!velmio::testing_deps::Have("xauth", velmio::testing_deps::HaveProgram("xauth"))) return false;
  if (!velmio::testing_deps::Have("imagemagick", !QStandardPaths::findExecutable("import").isEmpty())) return false;
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "xcb");
  // The X platform plugin's D-Bus connection keeps a buffer to the end; not ours to free.
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  return InChild(marker, extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
}

// The screen as RGB32, saved as name in the working folder; null (with a failure) when import
// fails.
inline QImage XvfbScreenshot(const QString& name) {
  const QString path = QDir::current().absoluteFilePath(name);
  QProcess import;
  import.start("import", {"-window", "root", path});
  if (!import.waitForFinished(60000) || import.exitCode() != 0) {
    ADD_FAILURE() << "import failed: " << import.readAllStandardError().toStdString();
    return QImage();
  }
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Screenshots until shown(shot) holds: the server draws what a window asked for when it gets to
// it, later on a loaded machine, so a fixed wait before one shot races it. Bounded by time; the
// last shot (null when import fails).
template <class Shown>
QImage XvfbScreenshotWhen(const QString& name, Shown shown, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    QCoreApplication::processEvents();
    QImage shot = XvfbScreenshot(name);
    if (shot.isNull() || shown(shot) || clock.elapsed() > ms) return shot;
    QTest::qWait(50);
  }
}

// Pixels of a surface that differ (in R, G, B) from the screenshot where it is shown, its top
// left corner at the screen point at.
inline int XvfbSurfaceDiff(const QImage& shot, QPoint at, const kelm::CImageViewWin32& surface) {
  int differing = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (surface.PixelGet(x, y).Value() & 0xFFFFFFu);
    }
  }
  return differing;
}

}  // namespace app_test
