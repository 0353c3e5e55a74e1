// The colour window on a real X server at interface magnification 1.0 and 2.0, photographed by
// ImageMagick's import (the screenshots are kept as CI artefacts): its picker on screen is the
// picker's surface pixel for pixel. The test starts itself again under xvfb-run and skips when
// xvfb-run or import is missing.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QLabel>

#include <string>

#include "app/windows/form_color.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using ColorWindowXvfb = MdiFixture;

TEST_F(ColorWindowXvfb, PickerOnScreenAtTwoMagnifications) {
  // The search returns an empty string when the program is not on the path, which is what the
  // requirement below tests.
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  const bool child = std::getenv("VELMIO_COLOR_XVFB_CHILD") != nullptr;
  for (const char* dpi : {"96", "192"}) {
    // The parent goes through both values and starts one child for each. A child runs the same
    // loop but does only the value it was given.
    if (child && qEnvironmentVariable("VELMIO_COLOR_XVFB_DPI") != QLatin1String(dpi)) continue;
    SCOPED_TRACE(dpi);
    QProcessEnvironment extra;
    // Qt picks its platform plugin when the application object is made, so a real X server needs a
    // new process. The sanitizer options already set are kept, with leak detection switched off
    // after them.
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("VELMIO_COLOR_XVFB_DPI", dpi);
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!child) {
      InChild("VELMIO_COLOR_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
      continue;
    }
    kelm::CDizov::SetUIMag(std::atoi(dpi) / 96.0);
    // The window is built anew after the magnification is set, 192 / 96 = 2.0 for the second run,
    // so that its creation code already sees the new scale.
    delete FormColor;
    shim::CreateForm(FormColor);
    FormColor->SetBounds(200, 100, FormColor->Width(), FormColor->Height());
    FormColor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormColor));
    kelm::AM()->control->SetColor(kelm::TBpp32::FromValue(0xFF3080C0u));
    FormColor->OnSpoit();
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(33);
    }
    kelm::CImageViewWin32& picker = FormColor->Palette.Surface();
    const QRect box = FormColor->PaintBoxRect();
    ASSERT_GT(picker.Width(), 20);
    // Equal widths mean that the surface is drawn unscaled, the condition for comparing it with
    // the screen pixel by pixel.
    ASSERT_EQ(picker.Width(), box.width());
    const QPoint at = FormColor->mapToGlobal(box.topLeft());
    const auto differs = [&picker, &at](const QImage& shot) {
      int n = 0;
      for (int y = 0; y < picker.Height(); ++y) {
        for (int x = 0; x < picker.Width(); ++x) {
          // Only the low 24 bits are compared, because the alpha of a screenshot says nothing
          // about the picker's. All differing pixels are counted, so a failure shows how far off
          // the picture is.
          n += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (picker.PixelGet(x, y).Value() & 0xFFFFFFu);
        }
      }
      return n;
    };
    const QString shotName = QStringLiteral("color_window_xvfb_%1.png").arg(dpi);
    // The predicate accepts a shot only when no pixel differs. The count is taken again on the
    // returned image, so that a failure can report the number together with the file.
    const QImage shot = XvfbScreenshotWhen(shotName, [&differs](const QImage& s) { return differs(s) == 0; });
    ASSERT_FALSE(shot.isNull());
    const int differing = differs(shot);
    const std::string shotPath = QDir::current().absoluteFilePath(shotName).toStdString();
    EXPECT_EQ(differing, 0) << "at " << at.x() << "," << at.y() << " " << shotPath;
    EXPECT_EQ(FormColor->LabelRGB->text().toStdString(), "#3080C0");
    kelm::CDizov::SetUIMag(1.0);
  }
}

}  // namespace
}  // namespace app_test
