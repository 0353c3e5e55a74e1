// The canvas shows the dispatcher's tool cursor after real pointer and key events, and keeps the
// one it shows while the controller is held by another thread (the stroke worker).
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "dizov/input/corvan_canvas.h"
#include "dizov/model/dizov_tool.h"
#include "platform/canvas_input_qt.h"
#include "platform/cursors.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

class CanvasCursor : public MdiFixture {
 protected:
  void TearDown() override {
    kelm::AM()->tool->SetBrushPen();
    MdiFixture::TearDown();
  }
};

// Whether the canvas shows the window's cursor of a tool cursor value.
bool Shows(TMDIChild* w, int toolCursor) {
  const QCursor shown = w->Canvas->cursor();
  const int slot = ToolCursorSlot(toolCursor);
  switch (slot) {
    case -18: return shown.shape() == Qt::ForbiddenCursor;
    case -11: return shown.shape() == Qt::WaitCursor;
    case -4: return shown.shape() == Qt::IBeamCursor;
    default: {
      const QCursor want = kelm::ScreenCursor(slot);
      return shown.shape() == want.shape() && shown.hotSpot() == want.hotSpot() &&
             shown.pixmap().toImage() == want.pixmap().toImage();
    }
  }
}

TEST_F(CanvasCursor, FollowsTheToolAfterMovesAndKeys) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  kelm::CDizovTool* tool = kelm::AM()->tool;
  struct Case {
    const char* name;
    void (*set)(kelm::CDizovTool*);
    int cursor;
  };
  const Case cases[] = {
      {"pen", [](kelm::CDizovTool* t) { t->SetBrushPen(); }, 14},
      {"hand", [](kelm::CDizovTool* t) { t->SetViewMove(); }, 18},
      {"view turn", [](kelm::CDizovTool* t) { t->SetViewRot(); }, 19},
      {"zoom in", [](kelm::CDizovTool* t) { t->SetViewZoomIn(); }, 20},
      {"zoom out", [](kelm::CDizovTool* t) { t->SetViewZoomOut(); }, 21},
      {"rectangle selection", [](kelm::CDizovTool* t) { t->SetSelectRect(); }, 22},
      {"bucket", [](kelm::CDizovTool* t) { t->SetFillBucket(); }, 9},
      {"gradient", [](kelm::CDizovTool* t) { t->SetGrad(); }, 12},
      {"layer pick", [](kelm::CDizovTool* t) { t->SetPathLayerSelect(); }, 59},
  };
  const double x = w->Canvas->width() / 2.0, y = w->Canvas->height() / 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(tool);
    Mouse(w->Canvas, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(Shows(w, c.cursor));
  }
  // Held keys change the cursor without a move: Space is the hand over any tool.
  tool->SetViewZoomIn();
  Mouse(w->Canvas, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
  QTest::keyPress(w->Canvas, Qt::Key_Space);
  EXPECT_TRUE(Shows(w, 18));
  QTest::keyRelease(w->Canvas, Qt::Key_Space);
  EXPECT_TRUE(Shows(w, 20));
}

TEST_F(CanvasCursor, HeldControllerKeepsTheShownCursor) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  kelm::AM()->tool->SetViewZoomIn();
  int value = -1;
  ASSERT_TRUE(w->Router()->ToolCursor(&value));
  EXPECT_EQ(value, 20);
  // Another thread holds the controller, as the worker does while it replays an event.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, done = false;
  std::thread holder([&] {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    std::unique_lock<std::mutex> lock(m);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return held; });
  }
  value = -1;
  EXPECT_FALSE(w->Router()->ToolCursor(&value));
  EXPECT_EQ(value, -1);
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_TRUE(w->Router()->ToolCursor(&value));
  EXPECT_EQ(value, 20);
}

}  // namespace
}  // namespace app_test
