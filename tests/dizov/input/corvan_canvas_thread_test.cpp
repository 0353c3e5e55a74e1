// The stroke worker: routing by "BrushThread" and the gesture's decision, the queue replayed in
// order on the controller, thinning only outside strokes, hover moves never queued, undo dropped
// while pressed, done after the release; and on real threads a flood of moves during a stroke
// and two canvases with two workers at once.
#include "dizov/input/corvan_canvas_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

using TT = CorvanCanvas::TouchType;
using W = CorvanCanvasThread;

// One canvas with the brush tool and a brush, its worker bound to it but not started: tests of
// the queue replay with ReplayOne on this thread, thread tests start it.
struct WorkerFixture {
  explicit WorkerFixture(CorvanManager& m) {
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(300, 200, 72);
    canvas->OnResize(400, 300);
    canvas->View()->Info()->SetZoom(1.0);
    canvas->View()->SetViewAt(0, 0, 0, 0);
    // The begin test reads the button of the mouse handler's last press.
    canvas->Event()->mouse->mouseButton = 1;
    canvas->Event()->mouse->trace = &calls;
    worker.Set(canvas.get());
  }
  ~WorkerFixture() {
    worker.StopThread();
    canvas->Event()->mouse->trace = nullptr;
  }
  CDizovEventMouse& Mouse() { return *canvas->Event()->mouse; }
  // The mouse handler's calls without hover, as "name button x".
  std::vector<std::string> Calls() {
    std::vector<std::string> v;
    for (const auto& c : calls) {
      if (c.name.rfind("hover", 0) != 0) v.push_back(c.name + std::to_string(c.button) + " " + std::to_string(int(c.x)));
    }
    return v;
  }
  void ReplayAll() {
    while (worker.ReplayOne()) {
    }
  }
  // The mouse handler's trace; written by whichever thread replays, read after it is done.
  std::vector<CDizovEventMouse::TCall> calls;
  std::unique_ptr<CorvanCanvas> canvas;
  W worker;
};

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    m.system->brushThread = true;
    brush.SetSize(8, true);
    m.control->SetBrushInfo(&brush);
    f = std::make_unique<WorkerFixture>(m);
  }
  void TearDown() override { f.reset(); }
  // Begins a brush stroke on the controller as the real mouse handler would on a press.
  void BeginStroke() {
    CDizovEvent* ev = f->canvas->Event();
    ev->mouse->SetMouseDown(true);
    ev->OnMouseBrushDraw(1, 10, 10, CStylusParam(1.0));
    ASSERT_TRUE(f->canvas->Brushing());
  }
  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<WorkerFixture> f;
};

TEST_F(WorkerTest, OffPassesEverythingThroughAtOnce) {
  m.system->brushThread = false;
  W& w = f->worker;
  EXPECT_FALSE(w.Enabled());
  w.OnTouchPress(10, 10, CStylusParam(0.5), 7, TT::TOUCH_PEN);
  w.OnTouchMove(12, 10, CStylusParam(0.5), 7, TT::TOUCH_PEN);
  w.OnTouchMove(14, 10, CStylusParam(0.5), 7, TT::TOUCH_PEN);
  w.OnTouchRelease(16, 10, CStylusParam(0), 7, TT::TOUCH_PEN);
  EXPECT_EQ(w.QueueSize(), 0u);
  EXPECT_FALSE(w.Started());
  EXPECT_EQ(f->Calls(), (std::vector<std::string>{"down1 10", "move1 12", "move1 14", "up1 16"}));
  EXPECT_FALSE(w.Processing());
}

TEST_F(WorkerTest, GestureIsQueuedAndReplayedInOrder) {
  W& w = f->worker;
  w.SetPause(true);  // keep the thread's hands off while the test replays
  EXPECT_EQ(w.OnTouchPress(10, 10, CStylusParam(0.5), 7, TT::TOUCH_PEN), 0);
  EXPECT_TRUE(w.Started());
  BeginStroke();  // moves inside a stroke are all replayed
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(w.OnTouchMove(10 + i, 10, CStylusParam(0.5), 7, TT::TOUCH_PEN), 0);
  EXPECT_EQ(w.OnTouchRelease(20, 10, CStylusParam(0), 7, TT::TOUCH_PEN), 0);
  EXPECT_EQ(w.QueueSize(), 7u);
  EXPECT_TRUE(f->Calls().empty()) << "nothing reaches the controller before the replay";
  w.StopThread();
  w.SetPause(false);
  f->ReplayAll();
  EXPECT_EQ(f->Calls(), (std::vector<std::string>{"down1 10", "move1 11", "move1 12", "move1 13", "move1 14",
                                                 "move1 15", "up1 20"}));
  EXPECT_EQ(w.QueueSize(), 0u);
  EXPECT_EQ(w.QueueIndex(), 0u);
  EXPECT_TRUE(w.Done());
  EXPECT_TRUE(w.Stroked());
}

// Queued moves carry kind 3 whatever the caller gave; the release keeps the caller's kind; the
// direct road's release gets kind 3.
TEST_F(WorkerTest, QueuedKinds) {
  W& w = f->worker;
  w.SetPause(true);
  w.OnTouchPress(5, 5, CStylusParam(1), 3, TT::TOUCH_PEN_ALT);
  w.OnTouchMove(6, 5, CStylusParam(1), 3, TT::TOUCH_PEN_ALT);
  w.OnTouchRelease(7, 5, CStylusParam(0), 3, TT::TOUCH_PEN_ALT);
  w.StopThread();
  EXPECT_EQ(w.QueueSize(), 3u);
  w.SetPause(false);
  f->ReplayAll();
  // Button 2 for the pen's second end, at press and release; the move is button 2 as well since
  // the touch record (not the queued kind) decides the button.
  EXPECT_EQ(f->Calls(), (std::vector<std::string>{"down2 5", "move2 6", "up2 7"}));
}

// Ten queued moves after a press outside a stroke: the first and the last are replayed; with a
// run of two or one nothing is skipped. The gesture was routed to the queue with the brush tool
// and the tool became a selection tool before the replay (the decision stands for the gesture),
// so the replay previews a selection drag, not a stroke.
TEST_F(WorkerTest, ThinningOutsideStrokes) {
  struct Case {
    int moves;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {10, {"down1 100", "move1 101", "move1 110", "up1 200"}},
      {2, {"down1 100", "move1 101", "move1 102", "up1 200"}},
      {1, {"down1 100", "move1 101", "up1 200"}},
      {3, {"down1 100", "move1 101", "move1 103", "up1 200"}},
      {0, {"down1 100", "up1 200"}},
  };
  for (const Case& c : cases) {
    m.tool->SetBrushPen();
    f = std::make_unique<WorkerFixture>(m);
    W& w = f->worker;
    w.SetPause(true);
    w.OnTouchPress(100, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    m.tool->SetFillRect();
    for (int i = 1; i <= c.moves; ++i) w.OnTouchMove(100 + i, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchRelease(200, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
    w.StopThread();
    w.SetPause(false);
    f->ReplayAll();
    EXPECT_EQ(f->Calls(), c.calls) << c.moves;
    EXPECT_FALSE(w.Stroked());
  }
}

TEST_F(WorkerTest, HoverBetweenGesturesIsNeverQueued) {
  W& w = f->worker;
  w.SetPause(true);
  EXPECT_EQ(w.OnTouchMove(30, 40, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT), 0);
  EXPECT_EQ(w.QueueSize(), 0u);
  ASSERT_FALSE(f->calls.empty());
  EXPECT_EQ(f->calls.back().name, "hover");
  EXPECT_EQ(f->calls.back().x, 30);
  // With a button down (a gesture on the direct road, then the tool switched) a move is queued.
  f->Mouse().SetMouseDown(true);
  w.OnTouchMove(31, 40, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_EQ(w.QueueSize(), 1u);
}

TEST_F(WorkerTest, UndoWhilePressedIsDroppedAndAfterReleaseQueued) {
  W& w = f->worker;
  w.SetPause(true);
  CDizovUndo* undo = f->canvas->Data()->undo;
  undo->PushUndoCore(*f->canvas->Core(), nullptr, "step");
  ASSERT_TRUE(undo->CanUndo());
  w.OnTouchPress(10, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_EQ(w.OnUndo(), 0);
  EXPECT_EQ(w.OnRedo(), 0);
  EXPECT_EQ(w.QueueSize(), 1u) << "nothing queued while pressed";
  w.OnTouchRelease(10, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_EQ(w.OnUndo(), 0);
  EXPECT_EQ(w.QueueSize(), 3u) << "queued behind the release";
  EXPECT_FALSE(undo->CanRedo()) << "not yet undone";
  w.StopThread();
  w.SetPause(false);
  f->ReplayAll();
  // The gesture may have left a step of its own (a dot of the brush): the undo takes back the
  // latest step, whichever it is.
  EXPECT_TRUE(undo->CanRedo());
  // With the queue empty a redo runs at once on the caller's thread.
  w.OnRedo();
  EXPECT_EQ(w.QueueSize(), 0u);
  EXPECT_FALSE(undo->CanRedo());
}

TEST_F(WorkerTest, DoneOnlyAfterTheReleaseIsReplayed) {
  W& w = f->worker;
  w.SetPause(true);
  w.OnTouchPress(10, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  w.OnTouchMove(11, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  w.OnTouchRelease(12, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  w.StopThread();
  w.SetPause(false);
  EXPECT_TRUE(w.ReplayOne());
  EXPECT_FALSE(w.Done());
  EXPECT_TRUE(w.ReplayOne());
  EXPECT_FALSE(w.Done()) << "caught up, but the button is still down";
  EXPECT_EQ(w.QueueSize(), 3u);
  EXPECT_TRUE(w.ReplayOne());
  EXPECT_TRUE(w.Done());
  EXPECT_FALSE(w.ReplayOne());
  w.SetDone(false);
  EXPECT_FALSE(w.Done());
}

// The decision is taken at the start of a gesture and stands while its events are queued: a
// tool switch in between does not split the gesture over two roads.
TEST_F(WorkerTest, DecisionStandsWhileEventsAreQueued) {
  W& w = f->worker;
  w.SetPause(true);
  w.OnTouchPress(10, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  w.OnTouchRelease(10, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_TRUE(w.CanBeginBrush());
  m.tool->SetFillRect();
  w.OnTouchPress(20, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_TRUE(w.CanBeginBrush()) << "queue not empty: the earlier decision stands";
  EXPECT_EQ(w.QueueSize(), 3u);
  w.OnTouchRelease(20, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  w.StopThread();
  w.SetPause(false);
  f->ReplayAll();
  w.OnTouchPress(30, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  EXPECT_FALSE(w.CanBeginBrush()) << "retaken on an empty queue";
  EXPECT_EQ(w.QueueSize(), 0u);
  EXPECT_EQ(f->Calls().back(), "down1 30") << "the direct road";
}

// One brush engine serves every canvas: while one canvas's stroke is open another cannot begin.
// The pen's eraser end (a negative altitude) and its tilt reach the stroke on both roads: the
// worker replays the whole sample, not only its pressure. An opaque layer loses alpha under the
// eraser end and keeps it under the pen end; the two roads leave the same pixels.
TEST_F(WorkerTest, EraserEndAndTiltOnBothRoads) {
  struct Case {
    const char* name;
    double altitude, azimuth;
    bool erases;
  };
  const Case cases[] = {{"pen end tilted", 0.5, 0.375, false}, {"eraser end tilted", -0.5, 0.625, true}};
  for (const Case& c : cases) {
    std::vector<TBpp32> first;
    for (bool worker : {false, true}) {
      f.reset();
      m.system->brushThread = worker;
      f = std::make_unique<WorkerFixture>(m);
      CDizovEngine* e = f->canvas->Core();
      auto& img = e->ActiveLayer()->img32;
      for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, TBpp32{40, 90, 160, 255});
      }
      e->UpdateCopy();
      W& w = f->worker;
      w.SetPause(true);
      CStylusParam s(0.8);
      s.altitude = c.altitude;
      s.azimuth = c.azimuth;
      w.OnTouchPress(40, 50, s, 7, TT::TOUCH_PEN);
      for (int i = 1; i <= 12; ++i) w.OnTouchMove(40 + 15 * i, 50 + 5 * i, s, 7, TT::TOUCH_PEN);
      CStylusParam up = s;
      up.pressure = 0;
      w.OnTouchRelease(40 + 15 * 12, 50 + 5 * 12, up, 7, TT::TOUCH_PEN);
      w.StopThread();
      w.SetPause(false);
      f->ReplayAll();
      const CBrushStroke* last = f->canvas->View()->lastStroke.get();
      ASSERT_NE(last, nullptr) << c.name << " " << worker;
      ASSERT_GT(last->Num(), 12) << c.name << " " << worker;
      EXPECT_EQ(last->points[5].altitude, c.altitude) << c.name << " " << worker;
      EXPECT_EQ(last->points[5].azimuth, c.azimuth) << c.name << " " << worker;
      const TBpp32 mid = img.PixelGet(40 + 15 * 6, 50 + 5 * 6);
      if (c.erases) {
        EXPECT_LT(mid.a, 255) << c.name << " " << worker;
      } else {
        EXPECT_EQ(mid.a, 255) << c.name << " " << worker;
        EXPECT_NE(mid, (TBpp32{40, 90, 160, 255})) << c.name << " " << worker;
      }
      std::vector<TBpp32> pixels;
      for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) pixels.push_back(img.PixelGet(x, y));
      }
      if (first.empty()) {
        first = pixels;
      } else {
        EXPECT_TRUE(first == pixels) << c.name << ": the roads differ";
      }
    }
  }
  m.system->brushThread = true;
}

TEST_F(WorkerTest, StrokeOwnerIsProcessWide) {
  WorkerFixture other(m);
  other.Mouse().SetMouseDown(true);
  other.Mouse().mouseButton = 1;
  f->Mouse().SetMouseDown(true);
  f->Mouse().mouseButton = 1;
  EXPECT_TRUE(other.canvas->Event()->Brush()->CanBeginBrush());
  BeginStroke();
  EXPECT_EQ(CDizovEventBrush::StrokeOwner(), f->canvas->Event()->Brush());
  EXPECT_FALSE(other.canvas->Event()->Brush()->CanBeginBrush());
  EXPECT_TRUE(f->canvas->Event()->Brush()->CanBeginBrush());
  other.canvas->Event()->OnMouseBrushDraw(1, 50, 50, CStylusParam(1.0));
  EXPECT_FALSE(other.canvas->Brushing()) << "the second stroke did not begin";
  f->canvas->Event()->OnBrushClose();
  EXPECT_EQ(CDizovEventBrush::StrokeOwner(), nullptr);
  EXPECT_TRUE(other.canvas->Event()->Brush()->CanBeginBrush());
}

// ---- On real threads (ThreadSanitizer runs these) ----

bool WaitDone(W& w, int ms = 20000) {
  for (int i = 0; i < ms && !w.Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return w.Done();
}

class WorkerThreadsTest : public WorkerTest {};

// A flood of moves pushed during a stroke while the worker replays and the timer repaints: none is
// lost and the order is kept; then the worker reports done and the flags it gathered.
TEST_F(WorkerThreadsTest, FloodDuringAStrokeLosesNothing) {
  // A worker reading a queued event outside the queue lock races with the vector's growth; under
  // ThreadSanitizer that showed in 10 of 10 runs from 40,000 moves on two loaded cores (8 of 10
  // at 20,000): four times that. Moves dropped by the worker's thinning show at any count, and
  // only those show without the thread checker, which never caught the race at 200,000.
#if defined(__SANITIZE_THREAD__)
  constexpr int kMoves = 160000;
#else
  constexpr int kMoves = 5000;
#endif
  // A slow drag of about 20 pixels: every sample goes through the stroke, few dabs are drawn.
  auto X = [](int i) { return 10.0 + i * 1e-4; };
  W& w = f->worker;
  BeginStroke();
  f->calls.reserve(kMoves + 8);
  w.OnTouchPress(X(0), 10, CStylusParam(1), 7, TT::TOUCH_PEN);
  for (int i = 1; i <= kMoves; ++i) {
    w.OnTouchMove(X(i), 10, CStylusParam(1), 7, TT::TOUCH_PEN);
    if (i % 4096 == 0) {
      std::lock_guard<std::mutex> input(f->canvas->InputMutex());  // the timer's repaint
      uint64_t regions = 0, rects = 0;
      f->canvas->Win32CheckRepaint(nullptr, &regions, &rects);
    }
  }
  w.OnTouchRelease(X(kMoves + 1), 10, CStylusParam(0), 7, TT::TOUCH_PEN);
  ASSERT_TRUE(WaitDone(w, 120000));
  w.StopThread();
  std::vector<double> moves;
  int downs = 0, ups = 0;
  for (const auto& c : f->calls) {
    if (c.name == "move") moves.push_back(c.x);
    downs += c.name == "down";
    ups += c.name == "up";
  }
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  ASSERT_EQ(moves.size(), size_t(kMoves));
  for (int i = 0; i < kMoves; ++i) {
    if (moves[i] != X(i + 1)) {
      ADD_FAILURE() << "move " << i << " is " << moves[i];
      break;
    }
  }
  EXPECT_TRUE(w.Stroked());
  EXPECT_EQ(w.QueueSize(), 0u);
  EXPECT_GT(w.Count(), 0u);
}

// Gestures pushed back to back while the worker finishes the one before: a press arriving
// between the worker's "caught up" test and its emptying of the queue must not be lost (a lost
// release would leave a stroke open).
TEST_F(WorkerThreadsTest, BackToBackGesturesAreAllReplayed) {
  constexpr int kGestures = 300;
  W& w = f->worker;
  for (int g = 0; g < kGestures; ++g) {
    w.OnTouchPress(g % 250, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchMove(g % 250 + 1, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchRelease(g % 250 + 2, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
    // The next press goes in the moment the worker has caught up, which is when it empties.
    for (int spin = 0; spin < 10000000 && w.QueueIndex() < w.QueueSize(); ++spin) {
    }
  }
  for (int i = 0; i < 20000 && (w.QueueSize() != 0 || f->canvas->MouseDown()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  w.StopThread();
  int downs = 0, ups = 0;
  for (const auto& c : f->calls) {
    downs += c.name == "down";
    ups += c.name == "up";
  }
  EXPECT_EQ(downs, kGestures);
  EXPECT_EQ(ups, kGestures);
  EXPECT_FALSE(f->canvas->MouseDown());
}

// The blocking wait wakes for every released gesture, re-armed after each, and only once the
// release has been replayed (a missed wake-up hangs here).
TEST_F(WorkerThreadsTest, WaitDoneWakesAfterEachReleasedGesture) {
  constexpr int kGestures = 50;
  W& w = f->worker;
  for (int g = 0; g < kGestures; ++g) {
    w.OnTouchPress(g, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchMove(g + 1, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchRelease(g + 2, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
    w.WaitDone();
    ASSERT_TRUE(w.Done());
    EXPECT_EQ(w.QueueSize(), 0u);
    EXPECT_FALSE(f->canvas->MouseDown());
    w.SetDone(false);
  }
  w.StopThread();
  int ups = 0;
  for (const auto& c : f->calls) ups += c.name == "up";
  EXPECT_EQ(ups, kGestures);
}

// Outside a stroke the worker thins runs of moves but always replays the latest position.
TEST_F(WorkerThreadsTest, FloodOutsideAStrokeEndsAtTheLastMove) {
  W& w = f->worker;
  w.OnTouchPress(0, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  m.tool->SetFillRect();  // queued with the brush tool, replayed as a selection drag
  for (int i = 1; i <= 20000; ++i) w.OnTouchMove(i, 10, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
  w.OnTouchRelease(30000, 10, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
  ASSERT_TRUE(WaitDone(w));
  w.StopThread();
  std::vector<int> moves;
  for (const auto& c : f->calls) {
    if (c.name == "move") moves.push_back(int(c.x));
  }
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), 20000);
  for (size_t i = 1; i < moves.size(); ++i) ASSERT_LT(moves[i - 1], moves[i]);
  EXPECT_EQ(f->Calls().back(), "up1 30000");
}

// Two canvases, two workers and the UI thread's timer work at once; keys and wheel on the UI
// thread take the controller's mutex, the timer only try_locks it.
TEST_F(WorkerThreadsTest, TwoCanvasesTwoWorkers) {
  WorkerFixture g(m);
  W* workers[2] = {&f->worker, &g.worker};
  CorvanCanvas* canvases[2] = {f->canvas.get(), g.canvas.get()};
  for (int round = 0; round < 3; ++round) {
    // Both presses are decided before either worker replays: a stroke already open on the
    // other canvas would send this canvas's gesture down the direct road, which reports no done.
    for (int k = 0; k < 2; ++k) workers[k]->SetPause(true);
    for (int k = 0; k < 2; ++k) workers[k]->OnTouchPress(1, 1, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    for (int k = 0; k < 2; ++k) {
      EXPECT_TRUE(workers[k]->CanBeginBrush()) << round << " " << k;
      workers[k]->SetPause(false);
    }
    for (int i = 0; i < 3000; ++i) {
      for (int k = 0; k < 2; ++k) {
        workers[k]->OnTouchMove(2 + i % 200, 2, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
        if (i % 500 == 0) {
          {
            std::unique_lock<std::mutex> tick(canvases[k]->InputMutex(), std::try_to_lock);
            if (tick.owns_lock()) {
              bool hold = false, repaint = false;
              canvases[k]->OnTimer(hold, repaint);
            }
          }
          std::lock_guard<std::mutex> input(canvases[k]->InputMutex());
          canvases[k]->OnKeyDown(0x10);
          canvases[k]->OnKeyUp(0x10);
        }
      }
    }
    for (int k = 0; k < 2; ++k) workers[k]->OnTouchRelease(3, 3, CStylusParam(0), -1, TT::TOUCH_MOUSE_LEFT);
    for (int k = 0; k < 2; ++k) {
      ASSERT_TRUE(WaitDone(*workers[k])) << round << " " << k;
      workers[k]->SetDone(false);
    }
  }
  for (int k = 0; k < 2; ++k) {
    workers[k]->StopThread();
    EXPECT_EQ(workers[k]->QueueSize(), 0u);
    EXPECT_FALSE(canvases[k]->MouseDown());
  }
}

// The worker is joined before the controller it replays on is freed, even with events queued.
TEST_F(WorkerThreadsTest, DestroyedWhileReplaying) {
  for (int n = 0; n < 5; ++n) {
    auto g = std::make_unique<WorkerFixture>(m);
    g->worker.OnTouchPress(1, 1, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    for (int i = 0; i < 2000; ++i) g->worker.OnTouchMove(i, 1, CStylusParam(1), -1, TT::TOUCH_MOUSE_LEFT);
    g.reset();  // the fixture stops the worker before the canvas goes
  }
  SUCCEED();
}

// A pen held still mid-stroke: once the worker has caught up, its idle loop refreshes layer and
// view over the last dabs when their display frame is due, without any further input.
TEST_F(WorkerThreadsTest, IdleWorkerRefreshesAHeldStroke) {
  W& w = f->worker;
  CDizovEventBrush* brush = f->canvas->Event()->Brush();
  BeginStroke();
  w.OnTouchPress(10, 10, CStylusParam(1), 7, TT::TOUCH_PEN);
  for (int i = 1; i <= 40; ++i) w.OnTouchMove(10 + i, 10 + i / 2, CStylusParam(1), 7, TT::TOUCH_PEN);
  auto caughtUp = [&] { return w.QueueIndex() == w.QueueSize(); };
  for (int i = 0; i < 20000 && !caughtUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(caughtUp());
  for (int i = 0; i < 5000 && brush->RefreshPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(brush->RefreshPending());
  {
    std::lock_guard<std::mutex> input(f->canvas->InputMutex());
    EXPECT_TRUE(brush->Drawing()) << "the stroke is still open";
    EXPECT_GE(brush->RefreshCount(), 1);
  }
  w.OnTouchRelease(60, 30, CStylusParam(0), 7, TT::TOUCH_PEN);
  ASSERT_TRUE(WaitDone(w));
  w.StopThread();
  EXPECT_FALSE(brush->RefreshPending());
  EXPECT_EQ(f->canvas->Data()->undo->count, 1);
}

}  // namespace
}  // namespace kelm
