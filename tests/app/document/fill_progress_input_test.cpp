// A magic wand or bucket fill started by a click runs inside the canvas's input handling, which
// holds the input mutex, and reports its progress on this thread. Once its progress window shows,
// the messages queued meanwhile (a repaint of the canvas, a second click) must wait until it is
// done: a repaint handled inside a report would wait for the mutex on its own thread for ever,
// and the click would start a second fill inside the first.
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "app/dialogs/progress_win.h"
#include "app/windows/control/form_control.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// Every reading of the clock a quarter second later than the one before: a long operation's
// progress window shows at its first reports.
uint64_t SteppingTick() {
  static uint64_t now = 1000000;
  return now += 250;
}

// While an operation's progress bracket is open: notes that its progress window showed, and
// counts and drops every canvas paint, click and timer that reaches the event loop. Dropped, so
// that the fault shows as a count instead of a hang.
class WhileBusy : public QObject {
 public:
  explicit WhileBusy(QWidget* canvas) : canvas_(canvas) { qApp->installEventFilter(this); }
  ~WhileBusy() override { qApp->removeEventFilter(this); }

  bool progressShown = false;
  int paints = 0, clicks = 0, timers = 0;
  int canvasPresses = 0;  // outside the bracket

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (kelm::ProgressDepth() == 0) {
      if (o == canvas_ && e->type() == QEvent::MouseButtonPress) ++canvasPresses;
      return false;
    }
    switch (e->type()) {
      case QEvent::Show:
        if (o == FormProgress) progressShown = true;
        return false;
      case QEvent::Paint:
        if (o != canvas_) return false;
        ++paints;
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        ++clicks;
        return true;
      case QEvent::Timer:
        ++timers;
        return true;
      default: return false;
    }
  }

 private:
  QWidget* canvas_;
};

// Ends the process when the test has not finished in time: a hang the counts missed.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            std::fprintf(stderr, "a fill with its progress window hung\n");
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class FillProgressInput : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    savedExtend_ = FormControl->UpDownWandExtend->Position();
    oldTick_ = kelm::SetTickSource(&SteppingTick);
  }
  void TearDown() override {
    kelm::SetTickSource(oldTick_);
    FormControl->UpDownWandExtend->SetPosition(savedExtend_);
    kelm::AM()->tool->SetBrushPen();
    MdiFixture::TearDown();
  }

 private:
  kelm::TTickSource oldTick_ = nullptr;
  int savedExtend_ = 0;
};

// A click as the window system queues it for the frame's window.
void PostClick(QWindow* window, QPoint at) {
  const QPointF local(at), global(window->mapToGlobal(at));
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

TEST_F(FillProgressInput, QueuedRepaintAndClickWaitForTheFill) {
  const struct {
    const char* name;
    void (*tool)();
    bool reports;  // the operation reports progress, so its window shows
  } cases[] = {
      // The wand grows what it found by a few pixels, a pass that reports its progress.
      {"magic wand", [] { kelm::AM()->tool->SetSelectWand(); }, true},
      {"bucket fill", [] { kelm::AM()->tool->SetFillBucket(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMDIChild* w = NewDoc(2400, 2400);
    ASSERT_NE(w, nullptr);
    {
      // A dot every 16 pixels: the wand finds all but the dots, and growing that covers the page.
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
      ASSERT_NE(l, nullptr);
      for (int y = 8; y < 2400; y += 16)
        for (int x = 8; x < 2400; x += 16) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u));
      l->OnUpdate();
    }
    w->UpdateViewDirty();
    c.tool();
    // The wand grows what it found by 12 pixels, as its tool option says: the option reaches
    // the tools at the tool window's next update tick (every 250 ms), later on a loaded machine.
    FormControl->UpDownWandExtend->SetPosition(12);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      QTest::qWait(10);
    } while (kelm::AM()->control->selectWandExtend != 12 && std::chrono::steady_clock::now() < until);
    ASSERT_EQ(kelm::AM()->control->selectWandExtend, 12);
    QWindow* top = MainForm->windowHandle();
    ASSERT_NE(top, nullptr);
    const QPoint at = w->Canvas->mapTo(MainForm, QPoint(w->Canvas->width() / 2, w->Canvas->height() / 2));
    const kelm::CDizovUndo* undo = w->ac->Data()->Undo();
    const int before = undo->count;
    {
      Watchdog dog(180);
      WhileBusy busy(w->Canvas);
      // Queued before the click, so that they wait in the loop while it runs.
      w->Canvas->update();
      PostClick(top, at);
      QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
      QCoreApplication::processEvents();
      if (c.reports) {
        EXPECT_TRUE(busy.progressShown) << "the operation was over before its window showed";
      }
      EXPECT_EQ(busy.paints, 0) << "the canvas painted while the operation held its lock";
      EXPECT_EQ(busy.clicks, 0) << "a click reached the window inside the operation";
      EXPECT_EQ(busy.timers, 0) << "timers ran inside the operation";
      // The queued click came afterwards.
      EXPECT_EQ(busy.canvasPresses, 2);
    }
    EXPECT_GT(undo->count, before);
    EXPECT_FALSE(FormProgress->isVisible());
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
