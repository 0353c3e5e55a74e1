// The canvas widget over a real view: it sizes the view to its client area, repaints what the
// view queued and empties the queue, and what it shows equals the display image: grabbed
// offscreen, and grabbed from a real X screen under Xvfb (the test starts itself there).
#include "platform/view_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>

#include "dizov/view/view_event.h"
#include "tests/dizov/view/view_update_fixture.h"
#include "tests/platform/qt_app.h"
#include "tests/support/requires.h"

namespace kelm::view_test {
namespace {

// Differing pixels of the widget's picture and the display image within r (RGB only: the
// window has no alpha).
int64_t Mismatch(const QImage& shown, CImageViewWin32& display, const NRECT& r) {
  const QImage img = shown.convertToFormat(QImage::Format_RGB32);
  int64_t n = 0;
  for (int y = std::max(0, r.y); y < std::min(r.Bottom(), display.Height()); ++y)
    for (int x = std::max(0, r.x); x < std::min(r.Right(), display.Width()); ++x)
      n += (img.pixel(x, y) & 0xFFFFFFu) != (display.PixelGet(x, y).Value() & 0xFFFFFFu);
  return n;
}

struct Shown {
  QApplication& app = velmio::TestApp();  // before any widget
  UpdateDoc doc{400, 300, 1, 1};
  velmio::ViewWidget widget;
  Shown() {
    widget.SetSurface(doc.view.View());
    widget.SetQueue(&doc.view.Dirty(), &doc.view.DirtyLock());
    widget.SetResizeHandler([this](int w, int h) {
      doc.view.Event()->OnResize(w, h);
      doc.view.UpdateView();
    });
    widget.resize(320, 240);
    widget.show();
    QCoreApplication::processEvents();
  }
};

TEST(ViewWidget, RepaintsQueuedRegionsOffscreen) {
  Shown s;
  EXPECT_EQ(s.doc.view.ClientWidth(), s.widget.DeviceWidth());
  EXPECT_EQ(s.doc.view.ClientHeight(), s.widget.DeviceHeight());
  ASSERT_EQ(s.doc.view.Dirty().Rect(s.doc.view.View()), NRECT(0, 0, 320, 240));
  s.widget.Repaint();
  EXPECT_EQ(s.doc.view.Dirty().Size(), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(Mismatch(s.widget.grab().toImage(), *s.doc.view.View(), NRECT(0, 0, 320, 240)), 0);

  // A stroke-sized change: only its region is queued, and the widget shows it there.
  s.doc.PaintTop(190, 140, 9, 7, 0xFF3060F0u);
  s.doc.view.AddDirty(190, 140, 9, 7);
  s.doc.view.UpdateViewPart(190, 140, 9, 7);
  const NRECT q = s.doc.view.Dirty().Rect(s.doc.view.View());
  EXPECT_LT(q.width, 64);
  s.widget.Repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(s.doc.view.Dirty().Size(), 0u);
  EXPECT_EQ(Mismatch(s.widget.grab().toImage(), *s.doc.view.View(), q), 0);

  // A resize makes the view follow.
  s.widget.resize(200, 150);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.doc.view.ClientWidth(), 200);
  EXPECT_EQ(s.doc.view.View()->Height(), 150);
  EXPECT_EQ(s.widget.ToDevice(QPointF(10.5, 3)), QPointF(10.5, 3));
  EXPECT_EQ(s.widget.ToLogical(NRECT(3, 4, 5, 6)), QRect(3, 4, 5, 6));
}

// On a real X server the window's pixels, read back from the screen, are the display image.
TEST(ViewWidgetXvfb, ScreenShowsTheDisplayImage) {
  if (std::getenv("VELMIO_XVFB_CHILD") == nullptr) {
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
    VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
    velmio::TestApp();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMIO_XVFB_CHILD", "1");
    // The child runs this one test: a runner's sharding (scripts/memcheck.sh) would give its
    // shard of the filtered list, often nothing.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X platform plugin's D-Bus connection keeps a buffer to the end; not ours to free.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfb, {"-a", "-s", "-screen 0 1600x1000x24", QCoreApplication::applicationFilePath(),
                       "--gtest_filter=ViewWidgetXvfb.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return;
  }
  Shown s;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.widget));
  s.widget.Repaint();
  // Let the server finish drawing what was requested.
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QImage shot = screen->grabWindow(s.widget.winId()).toImage();
  ASSERT_EQ(shot.width(), 320);
  ASSERT_EQ(shot.height(), 240);
  EXPECT_EQ(Mismatch(shot, *s.doc.view.View(), NRECT(0, 0, 320, 240)), 0);
}

}  // namespace
}  // namespace kelm::view_test
