// On a real X server: each of the ten top menus opened in Japanese, English and Chinese, as the
// menu draws itself with the server's fonts; one picture per language (menu_translation_xvfb_N.png)
// is kept as a CI artefact. The test starts itself again under xvfb-run and skips when xvfb-run is
// missing.
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <set>
#include <vector>

#include "app/translation/translate.h"
#include "dizov/model/message_text.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using MenuTranslationXvfb = MdiFixture;

TEST_F(MenuTranslationXvfb, EveryTopMenuOpenedInThreeLanguages) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  if (std::getenv("VELMIO_MENUTR_XVFB_CHILD") == nullptr) {
    QProcessEnvironment extra;
    extra.insert("QT_QPA_PLATFORM", "xcb");
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":detect_leaks=0");
    InChild("VELMIO_MENUTR_XVFB_CHILD", extra, xvfb, {"-a", "-s", "-screen 0 1280x1000x24"});
    return;
  }
  const int saved = kelm::SLocale();
  MainForm->resize(900, 700);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  QMenuBar* bar = MainForm->menuBar();
  // The design texts first: a translated menu cannot go back.
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    translation::TranslateMainMenu();
    std::vector<QImage> shots;
    for (QAction* top : bar->actions()) {
      QMenu* menu = top->menu();
      ASSERT_NE(menu, nullptr);
      menu->popup(bar->mapToGlobal(bar->actionGeometry(top).bottomLeft()));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << top->text().toStdString();
      QCoreApplication::processEvents();
      const QImage shot = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
      menu->hide();
      // Drawn rows: far more than the background's one or two colours.
      std::set<QRgb> colours;
      for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
      }
      EXPECT_GT(colours.size(), 8u) << top->text().toStdString();
      shots.push_back(shot);
    }
    int width = 0, height = 0;
    for (const QImage& s : shots) {
      width += s.width() + 8;
      height = std::max(height, s.height());
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter p(&sheet);
    int x = 0;
    for (const QImage& s : shots) {
      p.drawImage(x, 0, s);
      x += s.width() + 8;
    }
    p.end();
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("menu_translation_xvfb_%1.png").arg(language));
    EXPECT_TRUE(sheet.save(path)) << path.toStdString();
  }
  kelm::SetSLocale(saved);
}

}  // namespace
}  // namespace app_test
