// On a real X server: the brush window in pattern mode beside the open paste dialog, photographed
// by ImageMagick's import (the screenshot is kept as a CI artefact). The pattern list and the
// dialog's preview on screen are their surfaces pixel for pixel. The test starts itself again
// under xvfb-run and skips when xvfb-run or import is missing.
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/windows/brush/form_brush.h"
#include "app/windows/form_texture_property.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "kelm/base/file.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using PatternXvfb = MdiFixture;

// Widget pixels on the screenshot that differ from the surface shown in it.
int PatXvfbDiffering(const QImage& shot, QWidget* box, const kelm::CImageViewWin32& surface) {
  const QPoint at = box->mapToGlobal(QPoint(0, 0));
  int differing = 0;
  for (int y = 0; y < std::min(box->height(), surface.Height()); ++y) {
    for (int x = 0; x < std::min(box->width(), surface.Width()); ++x) {
      differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (surface.PixelGet(x, y).Value() & 0xFFFFFFu);
    }
  }
  return differing;
}

TEST_F(PatternXvfb, PatternListAndPasteDialogOnScreen) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  if (std::getenv("VELMIO_PATTERN_XVFB_CHILD") == nullptr) {
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    InChild("VELMIO_PATTERN_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
    return;
  }
  MainForm->resize(1200, 900);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  TMDIChild* w = MainForm->CreateDocument(600, 400, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
  ASSERT_NE(w, nullptr);
  const std::filesystem::path a = std::filesystem::path(kelm::FileSystemPath(FormBrush->PatternRoot())) / "A";
  for (int i = 0; i < 5; ++i) {
    QImage image(24 + 8 * i, 24, QImage::Format_ARGB32);
    image.fill(qRgb(40 * i, 200 - 30 * i, 90));
    for (int x = 0; x < image.width(); x += 4) image.setPixel(x, x % 24, qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString((a / ("p" + std::to_string(i) + ".png")).string())));
  }
  FormBrush->SetBounds(1250, 20, 240, 420);
  FormBrush->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormBrush));
  FormBrush->ChangeMode(1);
  FormBrush->ComboBoxPattern->setCurrentIndex(FormBrush->ComboBoxPattern->findText(QStringLiteral("A")));
  FormBrush->ComboBoxPatternSelect();
  FormBrush->textureView->SetActiveIndex(2);
  FormBrush->textureView->UpdateTexturePreview();
  FormBrush->FormResize(FormBrush);
  // The dialog as the paste shows it, without its modal loop.
  FormBrush->UpdateCurrentTexture();
  FormBrush->UpdateChildTexture(false, true);
  TFormTextureProperty* d = FormTextureProperty;
  d->move(600, 450);
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  d->UpdateView();
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(33);
  }
  const QImage shot = XvfbScreenshotWhen(QStringLiteral("pattern_window_xvfb.png"), [d](const QImage& s) {
    return PatXvfbDiffering(s, FormBrush->ListBox, FormBrush->textureView->ListSurface()) == 0 &&
           PatXvfbDiffering(s, FormBrush->PaintBoxPattern, FormBrush->textureView->PreviewSurface()) == 0 &&
           PatXvfbDiffering(s, d->PaintBox, d->PreviewView) == 0;
  });
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(PatXvfbDiffering(shot, FormBrush->ListBox, FormBrush->textureView->ListSurface()), 0);
  EXPECT_EQ(PatXvfbDiffering(shot, FormBrush->PaintBoxPattern, FormBrush->textureView->PreviewSurface()), 0);
  EXPECT_EQ(PatXvfbDiffering(shot, d->PaintBox, d->PreviewView), 0);
  d->hide();
  w->ac->View()->Filter()->WorkClear();
}

}  // namespace
}  // namespace app_test
