// The layers and palette windows on a real X server at interface magnification 1.0 and 2.0,
// beside a document with a folder and a clipped layer, photographed by ImageMagick's import (the
// screenshots are kept as CI artefacts): the layer list and the swatch grid on screen are their
// panels' surfaces pixel for pixel. The test starts itself again under xvfb-run and skips when
// xvfb-run or import is missing.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>
#include <vector>

#include "app/windows/layer/form_layer.h"
#include "app/windows/form_palette.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/ui/layer_list_view.h"
#include "platform/surface_widget.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using LayerPaletteXvfb = MdiFixture;

// Differing pixels between the screenshot at the widget's place and the surface it shows.
int LayerPaletteXvfbDiff(const QImage& shot, const QWidget* widget, const kelm::CImageViewWin32& surface) {
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  int differing = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) {
      differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (surface.PixelGet(x, y).Value() & 0xFFFFFFu);
    }
  }
  return differing;
}

TEST_F(LayerPaletteXvfb, WindowsOnScreenAtTwoMagnifications) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  const bool child = std::getenv("VELMIO_LAYERPAL_XVFB_CHILD") != nullptr;
  for (const char* dpi : {"96", "192"}) {
    if (child && qEnvironmentVariable("VELMIO_LAYERPAL_XVFB_DPI") != QLatin1String(dpi)) continue;
    SCOPED_TRACE(dpi);
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("VELMIO_LAYERPAL_XVFB_DPI", dpi);
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    if (!child) {
      InChild("VELMIO_LAYERPAL_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
      continue;
    }
    // The frame took the X server's magnification (1.0); both windows are made again at the one
    // of this round.
    kelm::CDizov::SetUIMag(std::atoi(dpi) / 96.0);
    delete FormLayer;
    shim::CreateForm(FormLayer);
    delete FormPalette;
    shim::CreateForm(FormPalette);
    MainForm->resize(420, 900);
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    TMDIChild* w = MainForm->CreateDocument(400, 300, 350, kelm::LAYER_32BPP, true, 0xFFFFFFFFu, -1);
    ASSERT_NE(w, nullptr);
    kelm::CDizovEngine* e = w->ac->Core();
    using kelm::engine_test::LayerPlan;
    kelm::engine_test::BuildStack(*e, std::vector<LayerPlan>{{kelm::LAYER_32BPP, -1},
                                                             {kelm::LAYER_8BPP, -1},
                                                             {kelm::LAYER_32BPP, 3},
                                                             {kelm::LAYER_FOLDER, -1},
                                                             {kelm::LAYER_32BPP, -1}});
    e->LayerAt(1)->SetClipping(true);
    for (int i = 0; i < e->LayerNum(); ++i) e->LayerAt(i)->UpdateThumb();
    e->SetActive(4);
    for (int i = 0; i < 24; ++i) {
      kelm::CDizovPalette s;
      s.color = kelm::TBpp32::FromValue(0xFF000000u | uint32_t(i * 10) << 16 | uint32_t(255 - i * 10) << 8 | 0x40u);
      s.name = L"S" + std::to_wstring(i);
      FormPalette->Groups[0].push_back(s);
    }
    FormLayer->SetBounds(900, 20, FormLayer->Width(), FormLayer->Height());
    FormPalette->SetBounds(440, 20, FormPalette->Width(), FormPalette->Height());
    for (QWidget* tool : {static_cast<QWidget*>(FormLayer), static_cast<QWidget*>(FormPalette)}) {
      tool->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    }
    FormLayer->FormResize(MainForm);
    FormLayer->UpdateControl();
    FormLayer->UpdateView();
    FormPalette->ComboBoxSelect();
    FormPalette->SetActive(5);
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(33);
    }
    const QString shotName = QStringLiteral("layer_palette_xvfb_%1.png").arg(dpi);
    const QString shotPath = QDir::current().absoluteFilePath(shotName);
    const QImage shot = XvfbScreenshotWhen(shotName, [](const QImage& s) {
      return LayerPaletteXvfbDiff(s, FormLayer->View, FormLayer->List->Surface()) == 0 &&
             LayerPaletteXvfbDiff(s, FormPalette->View, FormPalette->PaletteView.Surface()) == 0 &&
             LayerPaletteXvfbDiff(s, FormPalette->PaintBox, FormPalette->ColorBox) == 0;
    });
    ASSERT_FALSE(shot.isNull());
    ASSERT_GT(FormLayer->List->Surface().Width(), 0);
    EXPECT_EQ(LayerPaletteXvfbDiff(shot, FormLayer->View, FormLayer->List->Surface()), 0) << shotPath.toStdString();
    ASSERT_GT(FormPalette->PaletteView.Surface().Width(), 0);
    EXPECT_EQ(LayerPaletteXvfbDiff(shot, FormPalette->View, FormPalette->PaletteView.Surface()), 0)
        << shotPath.toStdString();
    EXPECT_EQ(LayerPaletteXvfbDiff(shot, FormPalette->PaintBox, FormPalette->ColorBox), 0) << shotPath.toStdString();
    kelm::CDizov::SetUIMag(1.0);
  }
}

}  // namespace
}  // namespace app_test
