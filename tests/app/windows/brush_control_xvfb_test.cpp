// On a real X server at interface magnification 1.0 and 2.0: the brush control window with the
// size pop-up open beside it, photographed by ImageMagick's import (kept as CI artefacts). The
// panel and the pop-up's grid on screen are their surfaces pixel for pixel. The test starts
// itself again under xvfb-run and skips when xvfb-run or import is missing.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/brush/form_brush_size.h"
#include "kelm/base/dizov_globals.h"
#include "platform/cursors.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using BrushControlXvfb = MdiFixture;

QPoint& CtlXvfbPointer() {
  static QPoint p;
  return p;
}
QPoint CtlXvfbPointerSource() { return CtlXvfbPointer(); }

// Pixels of a widget's region on the screenshot that differ from the widget as drawn, and of
// the widget as drawn that differ from its surface (when their sizes match).
std::pair<int, int> CtlXvfbDiffer(const QImage& shot, QWidget* box, const kelm::CImageViewWin32& surface) {
  const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = box->mapToGlobal(QPoint(0, 0));
  int onScreen = 0, asDrawn = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      onScreen += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (drawn.pixel(x, y) & 0xFFFFFFu);
      if (drawn.size() == QSize(surface.Width(), surface.Height()))
        asDrawn += (drawn.pixel(x, y) & 0xFFFFFFu) != (surface.PixelGet(x, y).Value() & 0xFFFFFFu);
    }
  }
  return {onScreen, asDrawn};
}

TEST_F(BrushControlXvfb, WindowAndPopupAtTwoMagnifications) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  const bool child = std::getenv("VELMIO_BRUSHCTL_XVFB_CHILD") != nullptr;
  for (const char* dpi : {"96", "192"}) {
    if (child && qEnvironmentVariable("VELMIO_BRUSHCTL_XVFB_DPI") != QLatin1String(dpi)) continue;
    SCOPED_TRACE(dpi);
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("VELMIO_BRUSHCTL_XVFB_DPI", dpi);
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!child) {
      InChild("VELMIO_BRUSHCTL_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
      continue;
    }
    const double mag = std::atoi(dpi) / 96.0;
    kelm::CDizov::SetUIMag(mag);
    delete FormBrushSize;
    shim::CreateForm(FormBrushSize);
    delete FormBrushControl;
    shim::CreateForm(FormBrushControl);
    MainForm->resize(1400, 900);
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    TMDIChild* w = MainForm->CreateDocument(600, 400, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
    ASSERT_NE(w, nullptr);
    FormBrushControl->show();
    FormBrushControl->move(900, 100);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormBrushControl));
    FormBrushControl->InitBrush();
    FormBrushControl->UpdateCaption(0);
    // Held on the size box: the pop-up opens to the left, the pointer over its second row.
    Mouse(FormBrushControl, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormBrushSize));
    kelm::SetCursorPosSource(CtlXvfbPointerSource);
    const int sw = kelm::CDizovBrushSizeView::SW(), sh = kelm::CDizovBrushSizeView::SH();
    CtlXvfbPointer() = FormBrushSize->mapToGlobal(QPoint(sw + sw / 2, sh + sh / 2));
    FormBrushSize->TimerTimer();
    EXPECT_EQ(FormBrushSize->ActiveIndex(), 6);
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(33);
    }
    const QString shotName = QStringLiteral("brush_control_xvfb_%1.png").arg(dpi);
    const QString shotPath = QDir::current().absoluteFilePath(shotName);
    const QImage shot = XvfbScreenshotWhen(shotName, [](const QImage& s) {
      return CtlXvfbDiffer(s, FormBrushControl->View, FormBrushControl->panel).first == 0 &&
             CtlXvfbDiffer(s, FormBrushSize->View, FormBrushSize->panel.Shown()).first == 0;
    });
    ASSERT_FALSE(shot.isNull());
    const auto [panelScreen, panelDrawn] = CtlXvfbDiffer(shot, FormBrushControl->View, FormBrushControl->panel);
    EXPECT_EQ(panelScreen, 0) << shotPath.toStdString();
    EXPECT_EQ(panelDrawn, 0);
    const auto [popupScreen, popupDrawn] = CtlXvfbDiffer(shot, FormBrushSize->View, FormBrushSize->panel.Shown());
    EXPECT_EQ(popupScreen, 0) << shotPath.toStdString();
    EXPECT_EQ(popupDrawn, 0);
    Mouse(FormBrushControl, QEvent::MouseButtonRelease, 5, 5, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(FormBrushSize->isVisible());
    kelm::SetCursorPosSource(nullptr);
    kelm::CDizov::SetUIMag(1.0);
  }
}

}  // namespace
}  // namespace app_test
