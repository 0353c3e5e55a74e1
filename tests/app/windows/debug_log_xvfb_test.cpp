// The diagnostic log window on a real X server beside a shown frame, photographed by
// ImageMagick's import (the screenshot is kept as a CI artefact): it sits docked at the frame's
// lower left, on top, and its status lines and log (with text outside ASCII) are on screen as the
// widgets draw them. The test starts itself again under xvfb-run and skips when xvfb-run or
// import is missing.
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/windows/form_debug_log.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_shot.h"

namespace app_test {
namespace {

using DebugLogXvfb = MdiFixture;

// Differing pixels between the screenshot at the widget's place and the widget's own drawing.
int DebugLogXvfbDiff(const QImage& shot, QWidget* widget) {
  const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  int differing = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      differing += (shot.pixel(at + QPoint(x, y)) & 0xFFFFFFu) != (own.pixel(x, y) & 0xFFFFFFu);
    }
  }
  return differing;
}

TEST_F(DebugLogXvfb, DockedOnScreenWithItsLines) {
  if (!InXvfbChild("VELMIO_DEBUGLOG_XVFB_CHILD")) return;

  MainForm->setGeometry(100, 80, 900, 700);
  MainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
  FormDebugLog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FormDebugLog));
  FormDebugLog->CheckBoxAdd->setChecked(true);
  FormDebugLog->PushString("Stroke: 12 ms");
  FormDebugLog->PushString("\xe7\xad\x86\xe5\x9c\xa7 \xf0\x9f\x96\x8c");
  FormDebugLog->UpdateLabel(0, "status \xc3\xa9");
  FormDebugLog->UpdateTouchLabel();
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(33);
  }
  // Docked at the frame's lower left, wholly on the frame.
  const QRect frame = MainForm->frameGeometry(), log = FormDebugLog->frameGeometry();
  EXPECT_EQ(log.left(), frame.left());
  EXPECT_TRUE(frame.contains(log)) << log.x() << "," << log.y() << " " << log.width() << "x" << log.height();

  const QImage shot = XvfbScreenshotWhen(QStringLiteral("debug_log_xvfb.png"), [](const QImage& s) {
    return DebugLogXvfbDiff(s, FormDebugLog->Label1) == 0 && DebugLogXvfbDiff(s, FormDebugLog->Label2) == 0;
  });
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(FormDebugLog->Label1->text(), QString::fromUtf8("status \xc3\xa9"));
  EXPECT_EQ(DebugLogXvfbDiff(shot, FormDebugLog->Label1), 0);
  EXPECT_EQ(DebugLogXvfbDiff(shot, FormDebugLog->Label2), 0);
  FormDebugLog->hide();
}

}  // namespace
}  // namespace app_test
