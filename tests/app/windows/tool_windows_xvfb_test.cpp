// On a real X server at interface magnification 1.0 and 2.0: the toolbar, the undo bar and the
// navigator beside a document, and the brush window, photographed by ImageMagick's import (the screenshots are kept as
// CI artefacts). The toolbar's icons and the brush list on screen are their screen surfaces pixel
// for pixel. The test
// starts itself again under xvfb-run and skips when xvfb-run or import is missing.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <string>

#include "app/windows/form_align.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/form_undo.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using ToolWindowsXvfb = MdiFixture;

// Works in two roles. The parent starts one child per magnification under xvfb-run; the child,
// recognised by an environment variable, runs only its own round, takes the screenshot and
// compares it with what the widgets draw.
TEST_F(ToolWindowsXvfb, ScreenshotsAtTwoMagnifications) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  // The xvfb-run script calls xauth to set up access to its server, so having xvfb-run alone is
  // not enough.
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  const bool child = std::getenv("VELMIO_TOOLS_XVFB_CHILD") != nullptr;
  for (const char* dpi : {"96", "192"}) {
    // The child goes through the same loop and passes over the round meant for the other child.
    if (child && qEnvironmentVariable("VELMIO_TOOLS_XVFB_DPI") != QLatin1String(dpi)) continue;
    SCOPED_TRACE(dpi);
    QProcessEnvironment extra;
    // Qt has to use the X11 platform here, or no window would reach the server being photographed.
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("VELMIO_TOOLS_XVFB_DPI", dpi);
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!child) {
      // With -a xvfb-run looks for a free server number, so parallel runs do not collide. The
      // 24-bit screen keeps 8 bits per colour, which the exact comparison needs.
      InChild("VELMIO_TOOLS_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
      continue;
    }
    // The frame took the X server's magnification (1.0); the three windows are made again at
    // the one of this round.
    const double mag = std::atoi(dpi) / 96.0;
    // Must come before the forms are created, since they are built for the magnification in force
    // at that time.
    kelm::CDizov::SetUIMag(mag);
    // Six windows in all are replaced, and their global pointers with them; a pointer taken from
    // an old form before this would dangle.
    delete FormToolbar;
    shim::CreateForm(FormToolbar);
    delete FormUndo;
    shim::CreateForm(FormUndo);
    delete FormNavi;
    shim::CreateForm(FormNavi);
    delete FormBrush;
    shim::CreateForm(FormBrush);
    delete FormAlign;
    shim::CreateForm(FormAlign);
    delete FormControl;
    shim::CreateForm(FormControl);
    MainForm->resize(1400, 900);
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    TMDIChild* w = MainForm->CreateDocument(600, 400, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
    ASSERT_NE(w, nullptr);
    // The screenshot holds only what is on top, so a window covering one of the compared areas
    // would count as differing pixels.
    FormToolbar->SetBounds(1420, 20, FormToolbar->Width(), FormToolbar->Height());
    FormNavi->SetBounds(880, 20, FormNavi->Width(), FormNavi->Height());
    FormUndo->SetBounds(880, 560, FormUndo->Width(), FormUndo->Height());
    FormBrush->SetBounds(300, 450, FormBrush->Width(), FormBrush->Height());
    FormAlign->SetBounds(20, 20, FormAlign->Width(), FormAlign->Height());
    FormControl->SetBounds(20, 140, FormControl->Width(), FormControl->Height());
    for (QWidget* tool : {static_cast<QWidget*>(FormToolbar), static_cast<QWidget*>(FormNavi),
                          static_cast<QWidget*>(FormUndo), static_cast<QWidget*>(FormBrush),
                          static_cast<QWidget*>(FormAlign), static_cast<QWidget*>(FormControl)}) {
      tool->show();
      // An X server shows windows asynchronously, so each must be exposed before the shot is
      // taken.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    }
    FormToolbar->SetActiveTool(9, false);
    FormNavi->UpdateToolbar();
    FormNavi->DoResize(true);
    // About 660 ms of event handling, in which pending timers and repaints can finish before the
    // photograph.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(33);
    }
    // The resolution in the name keeps the second round from overwriting the first one's picture.
    const QString shotPath = QDir::current().absoluteFilePath(QStringLiteral("tool_windows_xvfb_%1.png").arg(dpi));
    QProcess import;
    import.start("import", {"-window", "root", shotPath});
    ASSERT_TRUE(import.waitForFinished(60000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    const QImage shot = QImage(shotPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    // Lets the widget draw itself again into an image, which is then laid over the screenshot at
    // the widget's global position.
    const QImage icons = FormToolbar->View->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = FormToolbar->View->mapToGlobal(QPoint(0, 0));
    // 50 pixels at magnification 1.0 and 100 at 2.0, which shows that the toolbar was rebuilt at
    // the new size.
    ASSERT_EQ(icons.width(), int(std::ceil(50 * mag)));
    int differing = 0;
    for (int y = 0; y < icons.height(); ++y) {
      for (int x = 0; x < icons.width(); ++x) {
        // The mask drops the unused top byte; each unequal pixel adds one.
        differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (icons.pixel(x, y) & 0xFFFFFFu);
      }
    }
    EXPECT_EQ(differing, 0) << "at " << at.x() << "," << at.y() << " " << shotPath.toStdString();

    // The brush list: on screen as drawn, and drawn as its surface (logical pixels, scaled by Qt).
    kelm::CImageViewWin32& surface = FormBrush->listView->ListSurface();
    const QImage list = FormBrush->ListBox->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint listAt = FormBrush->ListBox->mapToGlobal(QPoint(0, 0));
    ASSERT_GT(surface.Width(), 0);
    ASSERT_EQ(FormBrush->ListBox->width(), surface.Width());
    ASSERT_EQ(FormBrush->ListBox->height(), surface.Height());
    int listDiffering = 0, surfaceDiffering = 0;
    for (int y = 0; y < list.height(); ++y) {
      for (int x = 0; x < list.width(); ++x) {
        listDiffering += (shot.pixel(listAt + QPoint(x, y)) & 0xFFFFFFu) != (list.pixel(x, y) & 0xFFFFFFu);
        // Pixels can be paired only when both images have the same size. If Qt scales the grab up,
        // this comparison is left out and the count stays at 0.
        if (list.size() == QSize(surface.Width(), surface.Height()))
          surfaceDiffering += (list.pixel(x, y) & 0xFFFFFFu) != (surface.PixelGet(x, y).Value() & 0xFFFFFFu);
      }
    }
    EXPECT_EQ(listDiffering, 0) << "at " << listAt.x() << "," << listAt.y() << " " << shotPath.toStdString();
    EXPECT_EQ(surfaceDiffering, 0);

    // The snap bar's strip and the fill tool's opacity slider: on screen as drawn.
    struct Drawn {
      // Pairs a widget with the image it should show, so that one loop can make both comparisons
      // for each pair.
      QWidget* box;
      const kelm::CImageViewWin32* surface;
    };
    for (const Drawn& d : {Drawn{FormAlign->PaintBoxBrush, &FormAlign->ImageStrip},
                           Drawn{FormControl->PaintBoxFillAlpha, &FormControl->BarFillAlpha}}) {
      const QImage drawn = d.box->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QPoint boxAt = d.box->mapToGlobal(QPoint(0, 0));
      int onScreen = 0, asDrawn = 0;
      for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
          onScreen += (shot.pixel(boxAt + QPoint(x, y)) & 0xFFFFFFu) != (drawn.pixel(x, y) & 0xFFFFFFu);
          if (drawn.size() == QSize(d.surface->Width(), d.surface->Height()))
            asDrawn += (drawn.pixel(x, y) & 0xFFFFFFu) != (d.surface->PixelGet(x, y).Value() & 0xFFFFFFu);
        }
      }
      EXPECT_EQ(onScreen, 0) << "at " << boxAt.x() << "," << boxAt.y() << " " << shotPath.toStdString();
      EXPECT_EQ(asDrawn, 0);
    }
    // The magnification is global and would otherwise stay in force after the round.
    kelm::CDizov::SetUIMag(1.0);
  }
}

}  // namespace
}  // namespace app_test
