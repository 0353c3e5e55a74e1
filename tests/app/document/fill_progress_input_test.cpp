// A magic wand or bucket fill started by a click runs inside the canvas's input handling, which
// holds the input mutex, and reports its progress on this thread. Once its progress window shows,
// the messages queued meanwhile (a repaint of the canvas, a second click) must wait until it is
// done: a repaint handled inside a report would wait for the mutex on its own thread for ever,
// and the click would start a second fill inside the first. The progress window's own messages
// still run, so that its Cancel button and Esc stop the operation. Paints of other windows asked
// for meanwhile come once it is over, and so does the reset of the canvas input when the program
// loses the focus, unless the user has come back by then.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs/progress_win.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/control/form_control.h"
#include "dizov/command/filter_frame.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/xvfb_twm.h"
#include "tests/support/pixel_dump.h"

namespace app_test {
namespace {

// Every reading of the clock a quarter second later than the one before: a long operation's
// progress window shows at its first reports.
uint64_t SteppingTick() {
  static uint64_t now = 1000000;
  return now += 250;
}

// The progress window, its controls and its window-system window: what may run inside a fill.
bool ProgressWindowOwns(const QObject* o) {
  if (o->isWindowType()) return o == FormProgress->windowHandle();
  const auto* w = qobject_cast<const QWidget*>(o);
  return w != nullptr && w->window() == FormProgress;
}

// While an operation's progress bracket is open: notes that its progress window showed, and
// counts and drops every canvas paint, click and timer that reaches the event loop, but for the
// progress window's own. Dropped, so that the fault shows as a count instead of a hang.
class WhileBusy : public QObject {
 public:
  explicit WhileBusy(QWidget* canvas) : canvas_(canvas) { qApp->installEventFilter(this); }
  ~WhileBusy() override { qApp->removeEventFilter(this); }

  bool progressShown = false;
  int paints = 0, clicks = 0, timers = 0;
  int canvasPresses = 0;    // outside the bracket
  int paintsAfterShown = 0;  // canvas paints outside the bracket once the window has shown
  std::function<void()> whenShown;           // at each show of the progress window
  std::function<void()> atCanvasPress;       // before each canvas press outside the bracket

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (kelm::ProgressDepth() == 0) {
      if (o == canvas_ && e->type() == QEvent::MouseButtonPress) {
        ++canvasPresses;
        if (atCanvasPress) atCanvasPress();
      }
      if (o == canvas_ && e->type() == QEvent::Paint && progressShown) ++paintsAfterShown;
      return false;
    }
    if (e->type() == QEvent::Show && o == FormProgress) {
      progressShown = true;
      if (whenShown) whenShown();
      return false;
    }
    if (ProgressWindowOwns(o)) return false;
    switch (e->type()) {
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

// The tools whose click runs a flood with its progress window.
struct FillTool {
  const char* name;
  void (*select)();
};
const FillTool kFillTools[] = {
    // The wand's flood, and its growth by a few pixels, report their progress.
    {"magic wand", [] { kelm::AM()->tool->SetSelectWand(); }},
    // The bucket's flood over the merged canvas reports its progress.
    {"bucket fill", [] { kelm::AM()->tool->SetFillBucket(); }},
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

  // A large page with a dot every 16 pixels: the wand finds all but the dots, and growing that
  // covers the page.
  static TMDIChild* DottedPage() {
    TMDIChild* w = NewDoc(2400, 2400);
    if (w == nullptr) return nullptr;
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
      if (l == nullptr) return nullptr;
      for (int y = 8; y < 2400; y += 16)
        for (int x = 8; x < 2400; x += 16) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u));
      l->OnUpdate();
    }
    w->UpdateViewDirty();
    return w;
  }

  // The wand grows what it found by 12 pixels, a pass that reports its progress, as its tool
  // option says: the option reaches the tools at the tool window's next update tick (every
  // 250 ms), later on a loaded machine.
  static bool WandGrowsBy12() {
    FormControl->UpDownWandExtend->SetPosition(12);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      QTest::qWait(10);
    } while (kelm::AM()->control->selectWandExtend != 12 && std::chrono::steady_clock::now() < until);
    return kelm::AM()->control->selectWandExtend == 12;
  }

  // A dotted page with the tool chosen, growing its region as WandGrowsBy12 says; null when
  // either failed.
  static TMDIChild* ToolOnDottedPage(const FillTool& tool);
  // The same once the frame's watch has taken on the new window: its first look resets the
  // window's input, which would come after the operation otherwise.
  static TMDIChild* WatchedToolPage(const FillTool& tool) {
    TMDIChild* w = ToolOnDottedPage(tool);
    if (w == nullptr || !WaitUntil([w] { return MainForm->LastActiveChild == static_cast<const void*>(w); }, 5000))
      return nullptr;
    return w;
  }

  // The middle of the canvas in the frame's window.
  static QPoint CanvasMiddle(TMDIChild* w) {
    return w->Canvas->mapTo(MainForm, QPoint(w->Canvas->width() / 2, w->Canvas->height() / 2));
  }

 private:
  kelm::TTickSource oldTick_ = nullptr;
  int savedExtend_ = 0;
};

// A click as the window system queues it for a window.
void PostClick(QWindow* window, QPoint at) {
  const QPointF local(at), global(window->mapToGlobal(at));
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

// Alt tapped as the window system queues it for a window: in a document the frame's hook hands
// its release to the canvas, whose input the running operation holds on this thread.
void PostAltTap(QWindow* window) {
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier));
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier));
}


TMDIChild* FillProgressInput::ToolOnDottedPage(const FillTool& tool) {
  TMDIChild* w = DottedPage();
  if (w == nullptr) return nullptr;
  tool.select();
  return WandGrowsBy12() ? w : nullptr;
}

// A click, a repaint and a close request queued while a flood runs wait for its end; keys typed
// into its progress window reach that window alone.
TEST_F(FillProgressInput, QueuedRepaintClickAndCloseWaitForTheFill) {
  QWindow* layers = FormLayer->windowHandle();
  ASSERT_NE(layers, nullptr);
  ASSERT_TRUE(FormLayer->isVisible());
  for (const FillTool& tool : kFillTools) {
    SCOPED_TRACE(tool.name);
    TMDIChild* w = ToolOnDottedPage(tool);
    ASSERT_NE(w, nullptr) << "no page, or the tool's growth never reached it";
    QWindow* top = MainForm->windowHandle();
    ASSERT_NE(top, nullptr);
    const QPoint at = CanvasMiddle(w);
    const kelm::CDizovUndo* undo = w->ac->Data()->Undo();
    const int before = undo->count;
    bool layersShownAfterTheFill = false;
    bool pressHeldInside = false;
    {
      Watchdog dog(60);
      WhileBusy busy(w->Canvas);
      int shows = 0;
      busy.whenShown = [&] {
        if (++shows != 1) return;  // the queued click's operation runs undisturbed
        // Typed into the progress window, which has no use for it: it must not reach the canvas.
        PostAltTap(FormProgress->windowHandle());
        // The window system's request to close a tool window.
        QCoreApplication::postEvent(layers, new QCloseEvent);
        // The program loses the focus: its reset of the canvas input waits for the fill.
        kelm::CDizovEvent* ev = w->ac->Event();
        ev->keyMode = 7;
        qApp->applicationStateChanged(Qt::ApplicationInactive);
        pressHeldInside = ev->mouse->MouseDown() && ev->keyMode == 7;
      };
      busy.atCanvasPress = [&] {
        if (busy.canvasPresses == 2) layersShownAfterTheFill = FormLayer->isVisible();
      };
      // Queued before the click, so that they wait in the loop while it runs.
      w->Canvas->update();
      PostClick(top, at);
      QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
      QCoreApplication::processEvents();
      EXPECT_TRUE(busy.progressShown) << "the operation was over before its window showed";
      EXPECT_EQ(busy.paints, 0) << "the canvas painted while the operation held its lock";
      EXPECT_EQ(busy.clicks, 0) << "a click reached the window inside the operation";
      EXPECT_EQ(busy.timers, 0) << "timers ran inside the operation";
      // The queued click came afterwards.
      EXPECT_EQ(busy.canvasPresses, 2);
    }
    EXPECT_TRUE(pressHeldInside) << "the loss of the focus reset the canvas input inside the operation";
    EXPECT_TRUE(WaitUntil([w] { return w->ac->Event()->keyMode == 0; }, 5000)) << "nor after it";
    EXPECT_TRUE(layersShownAfterTheFill) << "the tool window closed inside the operation";
    EXPECT_FALSE(FormLayer->isVisible()) << "the close request was lost";
    EXPECT_GT(undo->count, before);
    EXPECT_FALSE(FormProgress->isVisible());
    FormLayer->show();
    CloseAll();
  }
}

// The paints one widget gets, inside an operation's progress bracket and after it, seen on the
// widget itself: only the paints the application's filters let through. When armed, its next
// paint asks for another, as a widget that draws in steps does.
class FillPaintCount : public QObject {
 public:
  explicit FillPaintCount(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  ~FillPaintCount() override {
    if (widget_ != nullptr) widget_->removeEventFilter(this);
  }

  int inside = 0, after = 0;
  bool askAgain = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != widget_ || e->type() != QEvent::Paint) return false;
    ++(kelm::ProgressDepth() > 0 ? inside : after);
    if (askAgain) {
      askAgain = false;
      widget_->update();
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
};

// A window the operation does not touch (the layers window) asks to be painted while it runs:
// its paint waits and comes once the operation has ended. Asked for while the operation's
// reports process the messages, or by its own paint just before the click, which the toolkit
// delivers as a paint of its own.
TEST_F(FillProgressInput, APaintAskedForDuringTheFillComesAfterIt) {
  ASSERT_TRUE(FormLayer->isVisible());
  QWidget* list = FormLayer->View;
  ASSERT_NE(list, nullptr);
  for (const bool whilePainting : {false, true}) {
    for (const FillTool& tool : kFillTools) {
      SCOPED_TRACE(std::string(tool.name) + (whilePainting ? ", asked while painting" : ", asked by an update"));
      TMDIChild* w = ToolOnDottedPage(tool);
      ASSERT_NE(w, nullptr) << "no page, or the tool's growth never reached it";
      QWindow* top = MainForm->windowHandle();
      ASSERT_NE(top, nullptr);
      // What the page's start asked for painted first, so that a paint later is the one asked
      // for around the operation.
      QTest::qWait(50);
      FillPaintCount paints(list);
      bool asked = false;
      {
        Watchdog dog(60);
        WhileBusy busy(w->Canvas);
        busy.whenShown = [&] {
          if (asked || whilePainting) return;
          asked = true;
          QMetaObject::invokeMethod(
              list, [list] { list->update(); }, Qt::QueuedConnection);
        };
        if (whilePainting) {
          paints.askAgain = true;
          list->repaint();
          asked = paints.after == 1 && !paints.askAgain;
          paints.after = 0;
        }
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, CanvasMiddle(w));
        EXPECT_TRUE(busy.progressShown) << "the operation was over before its window showed";
      }
      ASSERT_TRUE(asked);
      EXPECT_EQ(paints.inside, 0) << "the layers window painted inside the operation";
      EXPECT_TRUE(WaitUntil([&paints] { return paints.after > 0; }, 3000))
          << "the paint asked for during the operation never came";
      EXPECT_FALSE(FormProgress->isVisible());
      CloseAll();
    }
  }
}

// Runs a step once, inside the operation, as its progress window goes: the operation ends right
// after, so that the step's deferred work comes after what follows the end.
class FillStepAtEnd : public QObject {
 public:
  explicit FillStepAtEnd(std::function<void()> step) : step_(std::move(step)) { qApp->installEventFilter(this); }
  ~FillStepAtEnd() override { qApp->removeEventFilter(this); }
  bool ran = false;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!ran && e->type() == QEvent::Hide && o == FormProgress && kelm::ProgressDepth() > 0) {
      ran = true;
      step_();
    }
    return false;
  }

 private:
  std::function<void()> step_;
};

// The program loses the focus while the operation runs, and the user comes back before it ends:
// the reset of the canvas input that waited for the operation's end does not come. A Space
// pressed once the frame has the keyboard again stays held, in the key table and in the canvas,
// with the mode it chose.
TEST_F(FillProgressInput, ASpacePressedAfterComingBackDuringTheFillStaysHeld) {
  constexpr uint16_t kSpace = 0x20;
  for (const FillTool& tool : kFillTools) {
    SCOPED_TRACE(tool.name);
    TMDIChild* w = WatchedToolPage(tool);
    ASSERT_NE(w, nullptr) << "no page, the tool's growth never reached it, or the frame never watched it";
    QWindow* top = MainForm->windowHandle();
    ASSERT_NE(top, nullptr);
    kelm::CDizovEvent* ev = w->ac->Event();
    // The Space comes once the frame has the keyboard back from the progress window: the hand
    // over lets go of every key, and the user presses it afterwards.
    bool pressed = false;
    const QMetaObject::Connection back =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [top, &pressed](QWindow* focus) {
          if (pressed || focus != top || kelm::ProgressDepth() != 0) return;
          pressed = true;
          QTest::keyPress(top, Qt::Key_Space);
        });
    {
      Watchdog dog(60);
      FillStepAtEnd away([] {
        // Away and back while the operation still runs.
        ASSERT_TRUE(kelm::filter_frame::InputHeldHere());
        qApp->applicationStateChanged(Qt::ApplicationInactive);
        qApp->applicationStateChanged(Qt::ApplicationActive);
      });
      QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, CanvasMiddle(w));
      EXPECT_TRUE(away.ran) << "the operation showed no progress window";
    }
    EXPECT_EQ(kelm::ProgressDepth(), 0);
    EXPECT_TRUE(WaitUntil([&pressed] { return pressed; }, 5000)) << "the frame never got the keyboard back";
    QObject::disconnect(back);
    if (pressed) {
      EXPECT_TRUE(ev->keys.JustKeydown(kSpace)) << "the Space did not reach the canvas";
      const uint32_t handMode = ev->keyMode;
      EXPECT_NE(handMode, 0u) << "the Space chose no mode";
      // Longer than the deferred reset waits between its looks.
      QTest::qWait(300);
      EXPECT_TRUE(kelm::IsKeydown(kSpace)) << "the key table let the Space go";
      EXPECT_TRUE(ev->keys.JustKeydown(kSpace)) << "the canvas input was reset after the return";
      EXPECT_EQ(ev->keyMode, handMode);
      QTest::keyRelease(top, Qt::Key_Space);
      EXPECT_FALSE(kelm::IsKeydown(kSpace));
    }
    EXPECT_FALSE(FormProgress->isVisible());
    CloseAll();
  }
}

// Counts the Shift presses that reach a widget once no operation runs.
class FillLateShift : public QObject {
 public:
  FillLateShift() { qApp->installEventFilter(this); }
  ~FillLateShift() override { qApp->removeEventFilter(this); }
  int shiftPresses = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && o->isWidgetType() && kelm::ProgressDepth() == 0 &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) {
      ++shiftPresses;
    }
    return false;
  }
};

// Shift pressed once a flood has started, before its progress window shows, waits with the other
// input for the end of the operation; it is let go in the progress window, which has the keyboard
// then. Once it is over, the canvas holds exactly the keys that are down: Space alone chooses the
// hand and a drag pans, where Shift+Space would turn the view. (The press reaches the canvas after
// the operation, and the key table hears of the release only from the next event's modifiers.)
TEST_F(FillProgressInput, AShiftLetGoInTheProgressWindowIsLetGoOnTheCanvas) {
  constexpr uint16_t kShift = 0x10, kSpace = 0x20;
  for (const FillTool& tool : kFillTools) {
    SCOPED_TRACE(tool.name);
    TMDIChild* w = WatchedToolPage(tool);
    ASSERT_NE(w, nullptr) << "no page, the tool's growth never reached it, or the frame never watched it";
    QWindow* top = MainForm->windowHandle();
    ASSERT_NE(top, nullptr);
    kelm::CDizovEvent* ev = w->ac->Event();
    const QPoint at = CanvasMiddle(w);
    bool releasedInside = false;
    FillLateShift late;
    {
      Watchdog dog(60);
      WhileBusy busy(w->Canvas);
      busy.whenShown = [&] {
        if (releasedInside) return;
        releasedInside = true;
        QCoreApplication::postEvent(FormProgress->windowHandle(),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier));
      };
      // Queued behind the click: it comes while the operation runs.
      QCoreApplication::postEvent(top, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
      QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
      EXPECT_TRUE(busy.progressShown) << "the operation was over before its window showed";
    }
    ASSERT_TRUE(releasedInside);
    EXPECT_TRUE(WaitUntil([&late] { return late.shiftPresses > 0; }, 3000))
        << "the Shift press that waited for the operation never came";
    QCoreApplication::processEvents();
    const double rot = w->ac->View()->Info()->Rot(), viewX = w->ac->View()->Info()->ViewX();
    QTest::keyPress(top, Qt::Key_Space);
    EXPECT_FALSE(kelm::IsKeydown(kShift)) << "the key table holds Shift";
    EXPECT_TRUE(ev->keys.JustKeydown(kSpace)) << "the canvas holds more than Space";
    EXPECT_EQ(ev->keyMode, 1u) << "Space chose no hand";
    QTest::mousePress(top, Qt::LeftButton, Qt::NoModifier, at);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(top, at + QPoint(20 * i, 10 * i));
    QTest::mouseRelease(top, Qt::LeftButton, Qt::NoModifier, at + QPoint(80, 40));
    QTest::keyRelease(top, Qt::Key_Space);
    EXPECT_TRUE(WaitUntil([&] { return w->ac->View()->Info()->ViewX() != viewX; }, 3000)) << "the drag did not pan";
    EXPECT_EQ(w->ac->View()->Info()->Rot(), rot) << "the drag turned the view";
    EXPECT_TRUE(ev->keys.NoKeydown());
    EXPECT_FALSE(FormProgress->isVisible());
    CloseAll();
  }
}

// The window system reports the application's state, and its events are handled at once.
void FillAppState(Qt::ApplicationState state) {
  QWindowSystemInterface::handleApplicationStateChanged(state);
  QWindowSystemInterface::flushWindowSystemEvents();
}

// The program goes inactive while the operation runs, as the window system reports it. When it
// stays so, the reset of the canvas input that waited for the end of the operation comes by
// itself once it is over, with nothing queued after it; when the program is active again before
// the end, no reset comes. The reset's mark: it drops the lasso's points, which the click's own
// release after the operation leaves alone.
TEST_F(FillProgressInput, TheDeferredDeactivationFollowsTheStateTheWindowSystemReports) {
  const struct {
    const char* name;
    bool back;
  } cases[] = {{"stays inactive", false}, {"active again before the end", true}};
  for (const auto& c : cases) {
    for (const FillTool& tool : kFillTools) {
      SCOPED_TRACE(std::string(tool.name) + ", " + c.name);
      TMDIChild* w = WatchedToolPage(tool);
      ASSERT_NE(w, nullptr) << "no page, the tool's growth never reached it, or the frame never watched it";
      QWindow* top = MainForm->windowHandle();
      ASSERT_NE(top, nullptr);
      kelm::CDizovEvent* ev = w->ac->Event();
      FillAppState(Qt::ApplicationActive);
      ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
      const std::vector<kelm::CVector2<double>> points = {{10, 10}, {60, 10}, {30, 50}};
      bool heldInside = false;
      {
        Watchdog dog(60);
        FillStepAtEnd away([&] {
          ev->polygon = points;
          FillAppState(Qt::ApplicationInactive);
          if (c.back) FillAppState(Qt::ApplicationActive);
          heldInside = ev->polygon == points &&
                       QGuiApplication::applicationState() == (c.back ? Qt::ApplicationActive : Qt::ApplicationInactive);
        });
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, CanvasMiddle(w));
        EXPECT_TRUE(away.ran) << "the operation showed no progress window";
      }
      EXPECT_TRUE(heldInside) << "the input was reset inside the operation, or the state did not change";
      if (c.back) {
        // Longer than the deferred reset waits between its looks.
        QTest::qWait(300);
        EXPECT_EQ(ev->polygon, points) << "the input was reset though the program was active again";
      } else {
        EXPECT_TRUE(WaitUntil([ev] { return ev->polygon.empty(); }, 5000)) << "the deferred reset never came";
      }
      ev->polygon.clear();
      FillAppState(Qt::ApplicationActive);
      EXPECT_FALSE(FormProgress->isVisible());
      CloseAll();
    }
  }
}

// Esc as the window system queues it for a window.
void PostFillCancelKey(QWindow* window) {
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

// The document as far as an operation that stops may leave it: undo steps, selection, pixels.
struct FillCancelState {
  int undoSteps = 0;
  std::vector<uint64_t> selection, pixels;
  bool operator==(const FillCancelState&) const = default;
};

FillCancelState FillCancelStateOf(TMDIChild* w) {
  kelm::CDizovEngine* e = w->ac->Core();
  return {w->ac->Data()->Undo()->count, kelm::pixel_dump::Values(e->CurrentSelect()->mask),
          kelm::pixel_dump::Values(e->ActiveLayer()->img32)};
}

// A Cancel click or Esc reaches the progress window of a running wand or bucket fill through its
// window-system window: the operation stops without an undo step, the selection and the pixels
// stay as they were, and a canvas click and repaint queued meanwhile run once it has ended. The
// queued click starts the next operation, which is not taken for cancelled: it selects or fills.
TEST_F(FillProgressInput, CancelInItsWindowStopsTheFillAndQueuedInputWaits) {
  const struct {
    const char* name;
    void (*cancel)(QWindow* progress);
  } cancels[] = {
      {"Cancel clicked",
       [](QWindow* progress) {
         const QPushButton* b = FormProgress->BitBtnCancel;
         PostClick(progress, b->mapTo(FormProgress, b->rect().center()));
       }},
      {"Esc pressed", [](QWindow* progress) { PostFillCancelKey(progress); }},
  };
  for (const FillTool& tool : kFillTools) {
    for (const auto& c : cancels) {
      SCOPED_TRACE(std::string(tool.name) + ", " + c.name);
      TMDIChild* w = ToolOnDottedPage(tool);
      ASSERT_NE(w, nullptr) << "no page, or the tool's growth never reached it";
      const bool wand = kelm::AM()->tool->IsSelectWand();
      if (wand) {
        // A selection already there, away from the click: the cancelled wand must leave it. (The
        // bucket fills only inside a selection: it gets none.)
        std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
        kelm::CDizovSelect* s = w->ac->Core()->CurrentSelect();
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) s->mask.PixelSet(x, y, kelm::TBpp8{255});
      }
      QWindow* top = MainForm->windowHandle();
      ASSERT_NE(top, nullptr);
      const QPoint at = CanvasMiddle(w);
      const FillCancelState before = FillCancelStateOf(w);
      FillCancelState whenTheNextClickCame;
      {
        Watchdog dog(60);
        WhileBusy busy(w->Canvas);
        int shows = 0;
        bool cancelHandled = false;
        busy.whenShown = [&] {
          if (++shows != 1) return;  // the next operation runs to its end
          QWindow* progress = FormProgress->windowHandle();
          ASSERT_NE(progress, nullptr);
          c.cancel(progress);
          // Queued during the operation: they must wait for its end.
          PostClick(top, at);
          w->Canvas->update();
        };
        QObject::connect(FormProgress->BitBtnCancel, &QPushButton::clicked, &busy,
                         [&] { cancelHandled = kelm::ProgressDepth() > 0; });
        busy.atCanvasPress = [&] {
          if (busy.canvasPresses == 2) whenTheNextClickCame = FillCancelStateOf(w);
        };
        QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(WaitUntil([&] { return busy.canvasPresses == 2 && kelm::ProgressDepth() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(shows, 2) << "both operations show their progress window";
        EXPECT_TRUE(cancelHandled) << "the progress window did not hear the cancel while the operation ran";
        EXPECT_TRUE(whenTheNextClickCame == before) << "the cancelled operation changed the document";
        EXPECT_EQ(busy.paints, 0) << "the canvas painted while the operation held its lock";
        EXPECT_EQ(busy.clicks, 0) << "a click reached the frame inside the operation";
        EXPECT_EQ(busy.timers, 0) << "timers ran inside the operation";
        EXPECT_GT(busy.paintsAfterShown, 0) << "the repaint queued during the operation never came";
      }
      const FillCancelState after = FillCancelStateOf(w);
      EXPECT_EQ(after.undoSteps, before.undoSteps + 1) << "the operation after a cancel recorded no step";
      if (wand) {
        EXPECT_NE(after.selection, before.selection) << "the wand after a cancel selected nothing";
      } else {
        EXPECT_NE(after.pixels, before.pixels) << "the bucket after a cancel filled nothing";
      }
      EXPECT_FALSE(FormProgress->isVisible());
      CloseAll();
    }
  }
}

// ---- On a real X server ----

// xdotool with the arguments, waited for without an event loop: it runs from inside a report.
bool FillXdo(const QStringList& args) {
  QProcess xdo;
  xdo.start(QStringLiteral("xdotool"), args);
  return xdo.waitForFinished(10000) && xdo.exitStatus() == QProcess::NormalExit && xdo.exitCode() == 0;
}

// What a report's reading of the clock does once the progress window is up: a few milliseconds
// a reading, so that the server's events reach the reports that follow, and the input to send
// through the X server once the window has the keyboard (a window manager maps it first), or
// two seconds on without it (an operation here reads the clock some 1500 times once it shows).
std::function<void()>& FillXvfbAtTick() {
  static std::function<void()> at;
  return at;
}

uint64_t FillXvfbTick() {
  static int afterShown = 0, sentAt = 0;
  if (FormProgress == nullptr || !FormProgress->isVisible()) {
    afterShown = sentAt = 0;
    return SteppingTick();
  }
  ++afterShown;
  if (sentAt == 0 && (FormProgress->isActiveWindow() || afterShown == 400)) {
    sentAt = afterShown;
    if (FillXvfbAtTick()) FillXvfbAtTick()();
  }
  if (sentAt == 0 || afterShown < sentAt + 40) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return SteppingTick();
}

// The same cancels through the X server: a click, and Esc typed with the pointer still on the
// canvas (the progress window takes the keyboard when it shows, whether a window manager gives
// the focus by the pointer or there is none). Each stops the operation, and the window it was
// started from has the keyboard again afterwards.
class FillProgressXvfb : public FillProgressInput {
 protected:
  bool InServer(bool twm) {
    return HaveXTestServerTools(twm) && InXvfbChild(twm ? "VELMIO_FILL_CANCEL_TWM_CHILD" : "VELMIO_FILL_CANCEL_CHILD",
                                             QStandardPaths::findExecutable("xvfb-run"));
  }

  void Body(bool twm);
  void ShiftBody();
};

void FillProgressXvfb::Body(bool twm) {
  const struct {
    const char* name;
    QStringList (*input)();
    bool pointerMoves;  // under twm the keyboard then goes where the pointer is left
  } cancels[] = {
      {"Cancel clicked",
       [] {
         const QPushButton* b = FormProgress->BitBtnCancel;
         const QPoint at = b->mapToGlobal(b->rect().center());
         return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"};
       },
       true},
      {"Esc typed", [] { return QStringList{"key", "Escape"}; }, false},
  };
  const kelm::TTickSource stepping = kelm::SetTickSource(&FillXvfbTick);
  for (const FillTool& tool : kFillTools) {
    for (const auto& c : cancels) {
      SCOPED_TRACE(std::string(tool.name) + ", " + c.name);
      TMDIChild* w = ToolOnDottedPage(tool);
      ASSERT_NE(w, nullptr) << "no page, or the tool's growth never reached it";
      MainForm->activateWindow();
      ASSERT_TRUE(WaitUntil([] { return MainForm->isActiveWindow(); })) << "the frame never became active";
      // Away from the middle of the screen, where the progress window shows: under twm a window
      // that appears under the pointer gets the keyboard anyway.
      const QPoint at = w->Canvas->mapToGlobal(QPoint(w->Canvas->width() / 5, w->Canvas->height() / 5));
      const FillCancelState before = FillCancelStateOf(w);
      bool sent = false, cancelHeard = false;
      bool pointerOnProgress = false;
      FillXvfbAtTick() = [&] {
        pointerOnProgress = FormProgress->frameGeometry().contains(QCursor::pos());
        sent = FillXdo(c.input());
      };
      const QMetaObject::Connection heard = QObject::connect(FormProgress->BitBtnCancel, &QPushButton::clicked,
                                                             [&] { cancelHeard = kelm::ProgressDepth() > 0; });
      {
        Watchdog dog(120);
        // The click that starts the operation, through the server; the pointer stays there.
        ASSERT_TRUE(FillXdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2",
                             "click", "1"}));
        ASSERT_TRUE(WaitUntil([&] { return sent && kelm::ProgressDepth() == 0; }, 30000))
            << "the operation did not run, or its progress window never showed";
        QTest::qWait(100);
      }
      QObject::disconnect(heard);
      FillXvfbAtTick() = nullptr;
      if (!c.pointerMoves) {
        EXPECT_FALSE(pointerOnProgress) << "the progress window showed under the pointer";
      }
      EXPECT_TRUE(cancelHeard) << "the progress window did not hear the cancel while the operation ran";
      EXPECT_TRUE(FillCancelStateOf(w) == before) << "the cancelled operation changed the document";
      EXPECT_FALSE(FormProgress->isVisible());
      if (!twm || !c.pointerMoves) {
        EXPECT_TRUE(WaitUntil([] { return MainForm->isActiveWindow(); }, 5000))
            << "the frame did not get the keyboard back; active: "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
      }
      // Back where the pointer was, for the next round: under twm the keyboard follows it.
      FillXdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
      CloseAll();
    }
  }
  kelm::SetTickSource(stepping);
}

// The Shift case through the X server: the click that starts the operation, Shift pressed while it
// runs (queued behind the click), let go once the progress window has the keyboard. Afterwards
// Space+drag pans the view and does not turn it, and the canvas holds no key.
void FillProgressXvfb::ShiftBody() {
  constexpr uint16_t kShift = 0x10;
  const kelm::TTickSource stepping = kelm::SetTickSource(&FillXvfbTick);
  for (const FillTool& tool : kFillTools) {
    SCOPED_TRACE(tool.name);
    TMDIChild* w = ToolOnDottedPage(tool);
    ASSERT_NE(w, nullptr) << "no page, or the tool's growth never reached it";
    MainForm->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return MainForm->isActiveWindow(); })) << "the frame never became active";
    const QPoint at = w->Canvas->mapToGlobal(QPoint(w->Canvas->width() / 5, w->Canvas->height() / 5));
    const QString x = QString::number(at.x()), y = QString::number(at.y());
    bool sent = false, progressHadTheKeyboard = false;
    FillXvfbAtTick() = [&] {
      progressHadTheKeyboard = FormProgress->isActiveWindow();
      sent = FillXdo({"keyup", "shift"});
    };
    {
      Watchdog dog(120);
      ASSERT_TRUE(FillXdo({"mousemove", x, y, "sleep", "0.2", "click", "1", "keydown", "shift"}));
      ASSERT_TRUE(WaitUntil([&] { return sent && kelm::ProgressDepth() == 0; }, 30000))
          << "the operation did not run, or its progress window never showed";
    }
    FillXvfbAtTick() = nullptr;
    EXPECT_TRUE(progressHadTheKeyboard) << "the release did not go to the progress window";
    ASSERT_TRUE(WaitUntil([] { return MainForm->isActiveWindow(); }, 5000)) << "the frame did not get the keyboard back";
    QTest::qWait(100);
    const kelm::CDizovViewInfo* info = w->ac->View()->Info();
    const double rot = info->Rot(), viewX = info->ViewX();
    QStringList drag = {"mousemove", x, y, "keydown", "space", "sleep", "0.2", "mousedown", "1"};
    for (int i = 1; i <= 6; ++i) drag << "sleep" << "0.03" << "mousemove" << QString::number(at.x() + 20 * i) << y;
    drag << "sleep" << "0.05" << "mouseup" << "1" << "sleep" << "0.1" << "keyup" << "space";
    ASSERT_TRUE(FillXdo(drag));
    EXPECT_TRUE(WaitUntil([&] { return info->ViewX() != viewX; }, 5000)) << "Space+drag did not pan";
    QTest::qWait(100);
    EXPECT_EQ(info->Rot(), rot) << "Space+drag turned the view";
    EXPECT_FALSE(kelm::IsKeydown(kShift));
    EXPECT_TRUE(w->ac->Event()->keys.NoKeydown()) << "the canvas holds a key";
    CloseAll();
  }
  kelm::SetTickSource(stepping);
}

TEST_F(FillProgressXvfb, AShiftLetGoInTheProgressWindowNoWindowManager) {
  if (!InServer(false)) return;
  ShiftBody();
}

TEST_F(FillProgressXvfb, AShiftLetGoInTheProgressWindowUnderTwm) {
  if (!InServer(true)) return;
  XvfbTwm twm;
  ASSERT_TRUE(twm.Start()) << "twm did not start";
  ShiftBody();
}

TEST_F(FillProgressXvfb, NoWindowManager) {
  if (!InServer(false)) return;
  Body(false);
}

TEST_F(FillProgressXvfb, UnderTwm) {
  if (!InServer(true)) return;
  XvfbTwm twm;
  ASSERT_TRUE(twm.Start()) << "twm did not start";
  Body(true);
}

}  // namespace
}  // namespace app_test
