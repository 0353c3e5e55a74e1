// The object window on a real X server, photographed by ImageMagick's import (the screenshots are
// kept as CI artefacts): the object list of a vector layer and the raster view of a 32-bit layer
// on screen are the panel's surface pixel for pixel. The test starts itself again under xvfb-run
// and skips when xvfb-run or import is missing.
#include <QDir>
#include <QTest>

#include <string>
#include <vector>

#include "app/windows/object/form_object.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/ui/object_view.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {
namespace {

using ObjectWindowXvfb = MdiFixture;

// Differing pixels between the screenshot where the window shows its panel and the panel.
int ObjectPanelXvfbDiff(const QImage& shot) {
  return XvfbSurfaceDiff(shot, FormObject->mapToGlobal(QPoint(0, FormObject->PanelTop())), FormObject->View->Panel());
}

TEST_F(ObjectWindowXvfb, ListAndRasterViewOnScreen) {
  if (!InXvfbChild("VELMIO_OBJECT_XVFB_CHILD")) return;
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::engine_test::BuildStack(*e, {{kelm::LAYER_32BPP, -1}, {kelm::LAYER_VECTOR, -1}});
  for (int i = 0; i < 3; ++i) e->AddVector(e->LayerAt(1), -1)->SetRect(4 + 10 * i, 4, 10, 10);
  e->LayerAt(0)->UpdateThumb();
  FormObject->ShowPopups = false;
  FormObject->SetBounds(100, 80, 212, FormObject->Height());
  FormObject->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormObject));
  FormObject->resize(212, FormObject->PanelTop() + 200);
  FormObject->FormResize(MainForm);
  struct Case {
    const char* name;
    int active;
  };
  const Case cases[] = {{"object_window_xvfb_list", 1}, {"object_window_xvfb_raster", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e->SetActive(c.active);
    FormObject->UpdateView();
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(33);
    }
    ASSERT_GT(FormObject->View->Panel().Width(), 0);
    const QString shotName = QString::fromLatin1(c.name) + QStringLiteral(".png");
    const QImage shot = XvfbScreenshotWhen(shotName, [](const QImage& s) { return ObjectPanelXvfbDiff(s) == 0; });
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(ObjectPanelXvfbDiff(shot), 0) << QDir::current().absoluteFilePath(shotName).toStdString();
  }
  FormObject->hide();
}

}  // namespace
}  // namespace app_test
