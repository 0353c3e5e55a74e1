// Document windows in the frame as a user meets them: a new or opened document joins a maximised
// one maximised and on top, the next-window key keeps the maximised state, a restored window's successors
// open at the remembered place; a first run sizes new windows from the frame, and the five status
// fields of a document window never overlap, however narrow the window.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

#include "app/windows/form_new.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

QMdiSubWindow* SubOf(TMDIChild* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

// The active document window maximised over the whole of the area's viewport and on top. The
// area keeps one window maximised at a time: the others wait under it in their normal places and
// take the maximised state when they become active.
void ExpectMaximisedOnTop(TMDIChild* active) {
  QMdiArea* area = MainForm->ClientArea;
  QMdiSubWindow* sub = SubOf(active);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_TRUE(sub->isVisible());
  EXPECT_EQ(sub->geometry(), area->viewport()->rect());
  EXPECT_EQ(area->activeSubWindow(), sub);
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), sub);
  EXPECT_EQ(MainForm->AC(), active);
  // Its view takes the maximised canvas.
  EXPECT_EQ(active->ac->View()->ClientWidth(), active->Canvas->DeviceWidth());
  EXPECT_EQ(active->ac->View()->ClientHeight(), active->Canvas->DeviceHeight());
}

using WindowOrder = MdiFixture;

TEST_F(WindowOrder, NewAndOpenedDocumentsJoinAMaximisedOne) {
  const QTemporaryDir docs;
  const std::wstring file = (docs.path() + "/open.vlp").toStdWString();
  {
    std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore(120, 80, kelm::LAYER_32BPP, 350));
    ASSERT_NE(engine, nullptr);
    kelm::CVLISaveInfo info;
    ASSERT_TRUE(kelm::CDizovFileVLP::Save(engine.get(), file, &info)) << info.error;
  }
  TMDIChild* first = NewDoc(300, 200);
  SubOf(first)->showMaximized();
  QCoreApplication::processEvents();
  ExpectMaximisedOnTop(first);

  TMDIChild* made = NewDoc(200, 100);
  QCoreApplication::processEvents();
  ExpectMaximisedOnTop(made);
  ASSERT_TRUE(MainForm->OpenProject(file, false, false));
  QCoreApplication::processEvents();
  TMDIChild* opened = MainForm->AC();
  ASSERT_NE(opened, made);
  ExpectMaximisedOnTop(opened);

  // The next-window key goes round in creation order and keeps them maximised.
  const std::vector<TMDIChild*> order = {first, made, opened};
  for (TMDIChild* next : {first, made, opened}) {
    MainForm->ClientArea->activateNextSubWindow();
    QCoreApplication::processEvents();
    ExpectMaximisedOnTop(next);
  }
  EXPECT_EQ(MainForm->ChildList(), order);

  // Restored: the next new window opens normal, at the remembered place.
  SubOf(opened)->showNormal();
  QCoreApplication::processEvents();
  TMDIChild* normal = NewDoc(64, 64);
  QCoreApplication::processEvents();
  EXPECT_FALSE(SubOf(normal)->isMaximized());
  const CMainConfig& c = MainForm->Config();
  EXPECT_EQ(SubOf(normal)->size(), QSize(c.childWidth, c.childHeight));
  EXPECT_EQ(MainForm->ClientArea->subWindowList(QMdiArea::StackingOrder).back(), SubOf(normal));
}

// The five status fields of the document window side by side without overlap at every width the
// window can take, the first ones whole.
TEST_F(WindowOrder, StatusFieldsNeverOverlap) {
  TMDIChild* w = NewDoc(300, 200);
  for (int width : {900, 400, 200, 120}) {
    SCOPED_TRACE(width);
    SubOf(w)->resize(width, 300);
    QCoreApplication::processEvents();
    int right = 0;
    for (int i = 0; i < 5; ++i) {
      QLabel* panel = w->StatusPanel[i];
      if (!panel->isVisible()) continue;
      const QRect r(panel->mapTo(w, QPoint(0, 0)), panel->size());
      EXPECT_GE(r.left(), right) << "panel " << i << " overlaps the one before";
      EXPECT_EQ(r.width(), TMDIChild::kStatusWidths[i]) << i;
      right = r.right() + 1;
    }
    EXPECT_TRUE(w->StatusPanel[0]->isVisible());
  }
}

using WindowFit = velmio_test::FrameTest;

// A first run sizes new document windows from the frame as it starts (the whole screen) less the
// tool windows' room, and a large canvas opens at the zoom that fits that size.
TEST_F(WindowFit, AFirstRunSizesNewWindowsFromTheFrame) {
  const CMainConfig& c = MainForm->Config();
  ASSERT_TRUE(c.firstRun);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  using kelm::CDizov;
  const int toolbar = FormToolbar->Width();
  EXPECT_EQ(FormToolbar->ClientWidth(), CDizov::MagInt(50));
  EXPECT_GE(toolbar, CDizov::MagInt(50));
  EXPECT_EQ(c.childLeft, 0);
  EXPECT_EQ(c.childTop, 0);
  EXPECT_EQ(c.childWidth, std::max(CDizov::MagInt(200), screen.width() - CDizov::MagInt(230 + 212 + 50) - toolbar));
  EXPECT_EQ(c.childHeight, std::max(CDizov::MagInt(200), screen.height() - CDizov::MagInt(125)));
  EXPECT_GT(c.childWidth, CDizov::MagInt(200));
  EXPECT_GT(c.childHeight, CDizov::MagInt(200));

  MainForm->show();
  QCoreApplication::processEvents();
  kelm::AM()->system->fitZoom = true;
  TMDIChild* big = MainForm->CreateDocument(c.childWidth * 3, c.childHeight * 3, 350, kelm::LAYER_32BPP, false, 0, -1);
  TMDIChild* small = MainForm->CreateDocument(c.childWidth / 2, c.childHeight / 2, 350, kelm::LAYER_32BPP, false, 0,
                                              -1);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  kelm::CDizovViewInfo probe(big->ac->View());
  probe.SetZoom(1.0 / 3.0);
  EXPECT_DOUBLE_EQ(big->ac->View()->Info()->Zoom(), probe.ZoomOut());
  EXPECT_DOUBLE_EQ(small->ac->View()->Info()->Zoom(), 1.0);
  EXPECT_EQ(SubOf(small)->size(), QSize(c.childWidth, c.childHeight));
  // The window lies inside the frame's area.
  EXPECT_TRUE(MainForm->ClientArea->viewport()->rect().contains(SubOf(small)->geometry()))
      << MainForm->ClientArea->viewport()->width() << "x" << MainForm->ClientArea->viewport()->height();
  for (TMDIChild* w : MainForm->ChildList()) {
    w->changedOutsideUndo = false;
    SubOf(w)->close();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace app_test
