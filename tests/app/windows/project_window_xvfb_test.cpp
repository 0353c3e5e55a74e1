// The project window on a real X server beside a shown frame, photographed by ImageMagick's
// import (the screenshot is kept as a CI artefact): a three-page project with a spread, pages
// made through scripted page dialogs; the window stays on top of the frame, its panel is on
// screen as it draws itself, and a double click on an open page's row focuses that page's
// window. The test starts itself again under xvfb-run and skips when a package is missing.
#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project.h"
#include "dizov/engine/engine.h"
#include "kelm/ui/project_view.h"
#include "tests/app/open_save_fixture.h"
#include "tests/app/xvfb_shot.h"

namespace app_test {
namespace {

using ProjectWindowXvfb = OpenSaveFixture;

// Differing pixels between the screenshot at the widget's place and the widget's own drawing.
int ProjectXvfbDiff(const QImage& shot, QWidget* widget) {
  const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  int differing = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x)
      differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (own.pixel(x, y) & 0xFFFFFFu);
  return differing;
}

TEST_F(ProjectWindowXvfb, PagesOnScreenAndADoubleClickFocusesAnOpenPage) {
  if (!InXvfbChild("VELMIO_PROJECT_XVFB_CHILD")) return;

  MainForm->setGeometry(100, 80, 1000, 760);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  kelm::CDizovProjectView p;
  p.InitProject();
  p.SetPageNum(3);
  p.width = 600;
  p.height = 850;
  p.dpi = 350;
  p.layer = 2;
  p.path = Doc(L"book.vlps");
  ASSERT_TRUE(p.Save());
  ASSERT_TRUE(MainForm->OpenProject(p.path, false, false));
  kelm::CDizovProjectView& P = *FormProject->projectView;
  for (int index : {0, 1}) {
    P.current = index;
    shim::Dialogs::Push([](shim::DialogRequest&) {
      FormPageAdd->PageControl->setCurrentIndex(TFormPageAdd::kTabNew);
      FormPageAdd->ComboBoxType->setCurrentIndex(1);  // a preset with its comic page
      return shim::mrOk;
    });
    ASSERT_TRUE(FormProject->EditPage(index));
  }
  P.current = 1;
  FormProject->PageSpreadItemClick();
  ASSERT_TRUE(P.pages[1].spread);
  TMDIChild* second = MainForm->AC();
  ASSERT_EQ(second->ac->Core()->FileName(), Doc(L"0002.vlp"));

  FormProject->move(1150, 90);
  FormProject->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormProject));
  EXPECT_TRUE(FormProject->windowFlags() & Qt::Tool);
  // Above the frame as its tool window, not above other programs' windows.
  EXPECT_FALSE(FormProject->windowFlags() & Qt::WindowStaysOnTopHint);
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(33);
  }
  ASSERT_FALSE(FormProject->PanelImage.isNull());

  const QImage shot = XvfbScreenshotWhen(QStringLiteral("project_window_xvfb.png"), [](const QImage& s) {
    return ProjectXvfbDiff(s, FormProject->Panel) == 0;
  });
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(ProjectXvfbDiff(shot, FormProject->Panel), 0);
  // The panel shows pictures, not only its ground: more than a few colours.
  const QImage own = FormProject->Panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < own.height(); y += 2)
    for (int x = 0; x < own.width(); x += 2) colours.insert(own.pixel(x, y));
  EXPECT_GT(colours.size(), 3);

  // A double click on page 1's picture: the page is open, so its window comes to the front.
  const kelm::NRECT& r = P.pages[0].rect;
  ASSERT_GT(r.width, 0);
  const QPoint row0(r.x + r.width / 2, r.y + r.height / 2);
  QTest::mouseMove(FormProject->Panel, row0);
  // A user's double click: a click, then the second press that the system reports as double.
  QTest::mouseClick(FormProject->Panel, Qt::LeftButton, Qt::NoModifier, row0);
  QTest::mouseDClick(FormProject->Panel, Qt::LeftButton, Qt::NoModifier, row0);
  QCoreApplication::processEvents();
  EXPECT_EQ(P.current, 0);
  ASSERT_NE(MainForm->AC(), nullptr);
  EXPECT_EQ(MainForm->AC()->ac->Core()->FileName(), Doc(L"0001.vlp"));
  EXPECT_EQ(Windows(), 2);
  FormProject->hide();
}

}  // namespace
}  // namespace app_test
