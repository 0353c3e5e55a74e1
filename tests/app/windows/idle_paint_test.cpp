// Tool windows sit still while nothing changes: a window whose paint handler refreshes its
// children must not be painted again by their repaint, over and over, while the program is idle.
#include <QEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>

#include "platform/form_base.h"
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

// A form whose paint handler draws its own picture, with one child control on it.
class IdlePaintForm : public shim::FormBase<QWidget> {
 public:
  IdlePaintForm() {
    PaintHandler = true;
    resize(200, 120);
    child = new QWidget(this);
    child->setGeometry(20, 20, 60, 40);
  }
  void FormPaint(shim::TObject*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::darkCyan);
  }
  QWidget* child = nullptr;
  int paints = 0;
};

// The rule that keeps the handler from running for a region its children cover counts only the
// children that show: the place of a hidden control is the form's own to draw again, or it keeps
// the control's last picture.
TEST_F(IdlePaint, TheHandlerRunsForTheRegionOfAHiddenChild) {
  IdlePaintForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QRect under = form.child->geometry();
  const QRect across = under.adjusted(0, 0, 30, 0);
  struct Case {
    const char* name;
    bool childShown;
    QRect region;
    bool paints;
  };
  const Case cases[] = {
      {"under a shown child", true, under, false},
      {"partly beside a shown child", true, across, true},
      {"under a hidden child", false, under, true},
      {"inside a hidden child", false, under.adjusted(5, 5, -5, -5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.child->setVisible(c.childShown);
    QCoreApplication::processEvents();
    form.paints = 0;
    form.repaint(c.region);
    EXPECT_EQ(form.paints > 0, c.paints);
  }
  // Hiding the control asks the form to paint its place, and the handler answers.
  form.child->show();
  QCoreApplication::processEvents();
  form.paints = 0;
  form.child->hide();
  QTest::qWait(50);
  EXPECT_GT(form.paints, 0);
}

}  // namespace
}  // namespace app_test
