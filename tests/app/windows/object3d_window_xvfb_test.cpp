// The 3D object window with a small scene on a real X server, photographed by ImageMagick's
// import (the screenshot is kept as a CI artefact): its 3D area and its object list on screen are
// the view's and the list panel's surfaces pixel for pixel. The test starts itself again under
// xvfb-run and skips when xvfb-run or import is missing.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>

#include "app/windows/object/form_object3d.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using Object3DWindowXvfb = MdiFixture;

TEST_F(Object3DWindowXvfb, SceneOnScreen) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  VELMIO_REQUIRE_PACKAGE("imagemagick", !QStandardPaths::findExecutable("import").isEmpty());
  if (std::getenv("VELMIO_OBJECT3D_XVFB_CHILD") == nullptr) {
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    InChild("VELMIO_OBJECT3D_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1600x1000x24"});
    return;
  }
  TMDIChild* w = NewDoc(600, 400);
  ASSERT_NE(w, nullptr);
  TFormObject3D* f = FormObject3D;
  f->CanvasRect = kelm::NRECT(0, 0, 600, 400);
  f->InitScene();
  f->SetBounds(100, 80, f->Width(), f->Height());
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  f->ObjectAddBoxItemClick();
  f->ObjectAddRoofItemClick();
  f->Objects.Get(2)->position.x = 120;
  f->Objects.Get(2)->position.z = -60;
  f->Scene.ry = 0.5;
  f->SceneOverlayItem->trigger();
  f->UpdateView();
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(33);
  }
  const kelm::CImageViewWin32& surface = *f->View->surface;
  ASSERT_GT(surface.Width(), 100);
  const QPoint at = f->mapToGlobal(QPoint(0, f->MenuHeight()));
  const auto differs = [&surface, &at](const QImage& shot) { return XvfbSurfaceDiff(shot, at, surface); };
  // The object list beside it: the last object on top, the active one highlighted.
  const kelm::CImageViewWin32& list = f->ListView.Panel();
  ASSERT_GT(list.Width(), 0);
  const QPoint listAt = f->mapToGlobal(f->ListRect().topLeft() + QPoint(0, f->MenuHeight()));
  const auto listDiffers = [&list, &listAt](const QImage& shot) { return XvfbSurfaceDiff(shot, listAt, list); };
  const QString shotName = QStringLiteral("object3d_window_xvfb.png");
  const QImage shot = XvfbScreenshotWhen(
      shotName, [&differs, &listDiffers](const QImage& s) { return differs(s) == 0 && listDiffers(s) == 0; });
  ASSERT_FALSE(shot.isNull());
  const int differing = differs(shot);
  const std::string shotPath = QDir::current().absoluteFilePath(shotName).toStdString();
  EXPECT_EQ(differing, 0) << "at " << at.x() << "," << at.y() << " " << shotPath;
  EXPECT_EQ(listDiffers(shot), 0) << "list at " << listAt.x() << "," << listAt.y() << " " << shotPath;
  f->hide();
}

}  // namespace
}  // namespace app_test
