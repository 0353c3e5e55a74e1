// On a real X server: a new document at 100 % with a stroke of synthetic mouse events, then a
// screenshot of the whole screen taken by ImageMagick's import. The canvas rectangle of the
// screenshot equals the view's display image pixel for pixel. The test starts itself again
// under xvfb-run and skips when xvfb-run or import is missing; the screenshot is kept.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

int64_t Mismatch(const QImage& shot, QPoint at, kelm::CImageViewWin32& display) {
  const QImage img = shot.convertToFormat(QImage::Format_RGB32);
  int64_t n = 0;
  for (int y = 0; y < display.Height(); ++y)
    for (int x = 0; x < display.Width(); ++x) {
      const QPoint p = at + QPoint(x, y);
      if (!img.rect().contains(p)) {
        ++n;
        continue;
      }
      n += (img.pixel(p) & 0xFFFFFFu) != (display.PixelGet(x, y).Value() & 0xFFFFFFu);
    }
  return n;
}

using DocumentWindowXvfb = MdiFixture;

TEST_F(DocumentWindowXvfb, ScreenshotShowsTheDisplayImage) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  QProcessEnvironment extra;
  extra.insert("QT_QPA_PLATFORM", "xcb");
  // The X platform plugin's D-Bus connection keeps a buffer to the end; not ours to free.
  extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
  if (!InChild("VELMIO_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"})) return;
  MainForm->resize(1400, 900);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  // The floating tool windows stay on top and would cover parts of the canvas.
  for (QWidget* tool : {static_cast<QWidget*>(FormToolbar), static_cast<QWidget*>(FormUndo),
                        static_cast<QWidget*>(FormNavi)}) {
    tool->hide();
  }
  TMDIChild* w = MainForm->CreateDocument(800, 600, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
  ASSERT_NE(w, nullptr);
  w->Zoom(1.0);
  QTest::qWait(100);
  QWidget* canvas = w->Canvas;
  const double cx = canvas->width() / 2.0, cy = canvas->height() / 2.0;
  Mouse(canvas, QEvent::MouseButtonPress, cx - 60, cy, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 24; ++i)
    Mouse(canvas, QEvent::MouseMove, cx - 60 + 5 * i, cy + (i % 6) * 3, Qt::NoButton, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, cx + 60, cy, Qt::LeftButton, Qt::NoButton);
  // Let the window timer finish the stroke and the server draw what was requested.
  ASSERT_TRUE(Settle(w, 1));
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(33);
  }
  const QString shotPath = QDir::current().absoluteFilePath("mdi_child_xvfb.png");
  const QImage shot = XvfbScreenshotWhen(QStringLiteral("mdi_child_xvfb.png"), [w, canvas](const QImage& s) {
    return Mismatch(s, canvas->mapToGlobal(QPoint(0, 0)), *w->ac->View()->View()) == 0;
  });
  ASSERT_FALSE(shot.isNull());
  kelm::CImageViewWin32& display = *w->ac->View()->View();
  ASSERT_EQ(display.Width(), w->Canvas->DeviceWidth());
  EXPECT_EQ(Mismatch(shot, canvas->mapToGlobal(QPoint(0, 0)), display), 0) << shotPath.toStdString();
}

}  // namespace
}  // namespace app_test
