// The held-key hint on the status bar ("[Shift]") goes once its key is up, also when the release
// went to another window (a dialog's field typed into) and never reached the canvas.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <memory>

#include "dizov/input/event.h"
#include "platform/key_table.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

class KeyHint : public MdiFixture {
 protected:
  void TearDown() override {
    velmio::KeyStateFilter::ClearAll();
    MdiFixture::TearDown();
  }
};

TEST_F(KeyHint, AHeldKeyHintGoesWhenItsKeyIsUpInAnotherWindow) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  QWindow* frame = MainForm->windowHandle();
  ASSERT_NE(frame, nullptr);
  // The frame's watch takes the new window on (and clears the status bar) first.
  QTest::qWait(200);
  const QPoint canvas = w->Canvas->mapTo(MainForm, w->Canvas->rect().center());
  w->Canvas->setFocus();
  QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(MainForm->StatusPanels[0]->text(), QStringLiteral("[Shift]"));

  // A dialog over the frame takes the release while its field has the focus (a file name typed).
  auto dialog = std::make_unique<QDialog>(MainForm);
  auto* field = new QLineEdit(dialog.get());
  dialog->setModal(true);
  dialog->show();
  dialog->activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  QTest::keyRelease(dialog->windowHandle(), Qt::Key_Shift);
  QTest::qWait(200);
  dialog.reset();
  // Back over the canvas, the status bar shows what is held now: nothing.
  QTest::mouseMove(frame, canvas);
  QTest::mouseMove(frame, canvas + QPoint(3, 2));
  QTest::qWait(200);
  EXPECT_EQ(MainForm->StatusPanels[0]->text(), QString());
  EXPECT_TRUE(w->ac->Event()->captionSub.empty());

  // A key still held keeps its hint.
  w->Canvas->setFocus();
  QTest::keyPress(frame, Qt::Key_Shift, Qt::ShiftModifier);
  // The window system names Shift in every pointer event while it is held.
  QTest::mouseEvent(QTest::MouseMove, frame, Qt::NoButton, Qt::ShiftModifier, canvas);
  QTest::qWait(200);
  EXPECT_EQ(MainForm->StatusPanels[0]->text(), QStringLiteral("[Shift]"));
  QTest::keyRelease(frame, Qt::Key_Shift);
}

}  // namespace
}  // namespace app_test
