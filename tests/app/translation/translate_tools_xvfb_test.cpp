// On a real X server: each of the ten tool windows after its first activation in Japanese,
// English and Chinese, as it draws itself with the server's fonts; one picture per window and
// language (artefacts/tool_<window>_<language>.png) is kept as a CI artefact. The test starts
// itself again under xvfb-run and skips when xvfb-run is missing.
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/form_color.h"
#include "app/windows/control/form_control.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project.h"
#include "app/windows/form_toolbar.h"
#include "dizov/model/message_text.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using TranslateToolsXvfb = velmio_test::FrameTest;

template <class F>
std::pair<const char*, std::function<QWidget*()>> TrXvfbWindow(const char* name, F*& form) {
  return {name, [&form] {
            form->FormActivate(form);
            return static_cast<QWidget*>(form);
          }};
}

TEST_F(TranslateToolsXvfb, EveryToolWindowInThreeLanguages) {
  const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
  VELMIO_REQUIRE_PACKAGE("xvfb", !xvfb.isEmpty());
  VELMIO_REQUIRE_PACKAGE("xauth", velmio::testing_deps::HaveProgram("xauth"));
  if (!InXvfbChild("VELMIO_TOOLTR_XVFB_CHILD", xvfb)) return;
  QDir().mkpath(QStringLiteral("artefacts"));
  const int saved = kelm::SLocale();
  for (const int language : {kelm::SLOCALE_JAPANESE, kelm::SLOCALE_ENGLISH, kelm::SLOCALE_CHINESE}) {
    SCOPED_TRACE(language);
    // A translated window cannot go back: the windows are made again in each language.
    DestroyForms();
    CreateForms();
    kelm::SetSLocale(language);
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> windows = {
        TrXvfbWindow("FormColor", FormColor),     TrXvfbWindow("FormPalette", FormPalette),
        TrXvfbWindow("FormToolbar", FormToolbar), TrXvfbWindow("FormNavi", FormNavi),
        TrXvfbWindow("FormBrushControl", FormBrushControl), TrXvfbWindow("FormControl", FormControl),
        TrXvfbWindow("FormBrush", FormBrush),     TrXvfbWindow("FormLayer", FormLayer),
        TrXvfbWindow("FormObject", FormObject),   TrXvfbWindow("FormProject", FormProject),
    };
    for (const auto& [name, activate] : windows) {
      SCOPED_TRACE(name);
      QWidget* form = activate();
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
      QCoreApplication::processEvents();
      const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // The whole window: the navigator without a document is one plain colour, so only the
      // size is checked; the pictures are for the eye.
      EXPECT_EQ(shot.size(), form->size() * form->devicePixelRatio());
      const QString path = QStringLiteral("artefacts/tool_%1_%2.png").arg(QString::fromLatin1(name)).arg(language);
      EXPECT_TRUE(shot.save(path)) << path.toStdString();
      form->hide();
    }
  }
  kelm::SetSLocale(saved);
}

}  // namespace
}  // namespace app_test
