// Tool windows sit still while nothing changes: a window whose paint handler refreshes its
// children must not be painted again by their repaint, over and over, while the program is idle.
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>

#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

class PaintCounter : public QObject {
 public:
  std::map<std::string, int> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched->objectName().toStdString()];
    return false;
  }
};

class IdlePaint : public MdiFixture {};

TEST_F(IdlePaint, ToolWindowsAreNotPaintedWhileNothingChanges) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  QWidget* const windows[] = {FormPalette, FormToolbar, FormControl, FormAlign, FormColor, FormNavi, FormBrush};
  for (QWidget* f : windows) f->show();
  QTest::qWait(300);
  PaintCounter counter;
  for (QWidget* f : windows) f->installEventFilter(&counter);
  QTest::qWait(500);
  for (QWidget* f : windows) f->removeEventFilter(&counter);
  // The frame's 50 ms watch may refresh a window now and then; a loop paints hundreds of times.
  for (QWidget* f : windows) {
    EXPECT_LE(counter.paints[f->objectName().toStdString()], 12) << f->objectName().toStdString();
  }
}

}  // namespace
}  // namespace app_test
