// The stroke worker of one canvas controller: while "BrushThread" is on and the tool can begin a
// brush stroke, the document window's presses, moves, releases, undo and redo are queued here and
// replayed on the controller from the worker's own thread, so drawing never waits for the
// window. Otherwise every call goes straight to the controller on the caller's thread.
//
// Threads: the queue and its index are guarded by one lock; the flags the window's timer reads
// are atomics, written before done is released. Every call into a controller, from a worker or
// from the window, holds the input mutex (CorvanCanvas::InputMutex), so keys, timer work and
// wheel turns on the UI thread never meet a replayed event, nor two workers each other.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "dizov/input/corvan_canvas.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CorvanCanvasThread {
 public:
  enum EventType : int32_t { EVENT_PRESS = 0, EVENT_MOVE = 1, EVENT_RELEASE = 2, EVENT_UNDO = 3, EVENT_REDO = 4 };
  struct Event {
    EventType type = EVENT_PRESS;
    double x = 0, y = 0;
    CStylusParam stylus;
    int32_t id = -1;
    CorvanCanvas::TouchType touchType = CorvanCanvas::TOUCH_MOUSE_LEFT;
  };
  static constexpr int kIdleSleepMs = 5;

  CorvanCanvasThread();
  // Stops and joins the thread first: the controller it replays on may be freed afterwards.
  ~CorvanCanvasThread();
  CorvanCanvasThread(const CorvanCanvasThread&) = delete;
  CorvanCanvasThread& operator=(const CorvanCanvasThread&) = delete;

  // Every member back to its initial value except the queue.
  void Init();
  // The controller to replay on; not owned. Set before the first event.
  void Set(CorvanCanvas* canvas);
  CorvanCanvas* Canvas() const { return canvas_; }
  void StartThread();
  // True on a worker's own thread: what only the UI thread may do checks it in debug builds.
  static bool OnWorker();
  // Terminates and joins the thread; queued events that were not replayed stay queued.
  void StopThread();
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

  // ---- Routing entries (refresh flags; 0 when queued) ----
  int OnTouchPress(double x, double y, const CStylusParam& stylus, int id, CorvanCanvas::TouchType type);
  int OnTouchMove(double x, double y, const CStylusParam& stylus, int id, CorvanCanvas::TouchType type);
  int OnTouchRelease(double x, double y, const CStylusParam& stylus, int id, CorvanCanvas::TouchType type);
  int OnUndo();
  int OnRedo();

  void Push(EventType type, double x, double y, const CStylusParam& stylus, int id, CorvanCanvas::TouchType kind);
  void Push(EventType type);

  // ---- Queries ----
  bool Enabled() const;  // the "BrushThread" setting
  bool CanPush() const { return Enabled() && canBeginBrush_.load(); }
  bool CanBeginBrush() const { return canBeginBrush_.load(); }
  void CanBeginBrushUpdate();
  bool Processing() const;
  bool MouseDown() const;
  uint64_t QueueIndex() const;
  uint64_t QueueSize() const;
  uint64_t Count() const { return count_.load(); }
  int DizovUpdate() const { return dizovUpdate_.load(); }
  bool Stroked() const { return stroked_.load(); }
  bool Brushing() const { return brushing_.load(); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  void SetDone(bool on) {
    done_.store(on, std::memory_order_release);
    done_.notify_all();
  }
  // Blocks until the worker has replayed a released gesture (Done), without polling: a poll
  // on the worker's core takes it from the worker each time it looks.
  void WaitDone() const { done_.wait(false, std::memory_order_acquire); }
  bool Pause() const { return pause_.load(); }
  void SetPause(bool on) { pause_.store(on); }
  bool Pressed() const { return pressed_.load(); }
  bool Started() const { return !notStarted_.load(); }

  // One step of the worker loop: replays the next queued event when there is one (true), else
  // does nothing. The thread calls it; tests call it to replay without the thread.
  bool ReplayOne();
  // The thread body: loops until StopThread.
  void Execute();

 private:
  void StartIfNeeded();
  // Ends the idle worker's wait when it waits (after a push, or to stop).
  void Wake();
  // While idle: the stroke's pending refresh once its display frame is due.
  void FlushIdle();
  void Append(const Event& e);
  int Replay(const Event& e, uint64_t index);

  CorvanCanvas* canvas_ = nullptr;
  std::atomic<bool> notStarted_{true};
  std::atomic<bool> done_{false};
  std::atomic<uint64_t> count_{0};
  std::atomic<bool> pause_{false};
  std::atomic<int32_t> dizovUpdate_{0};
  std::atomic<bool> stroked_{false};
  std::atomic<bool> brushing_{false};
  std::atomic<bool> canBeginBrush_{true};
  std::atomic<bool> pressed_{false};
  mutable std::mutex lock_;  // guards queue_ and queueIndex_
  std::vector<Event> queue_;
  uint64_t queueIndex_ = 0;
  std::atomic<bool> terminate_{false};
  // The idle worker waits here at most kIdleSleepMs; a push or the stop wakes it at once.
  std::mutex wakeLock_;
  std::condition_variable wake_;
  std::atomic<bool> idle_{false};
  std::thread thread_;
};

}  // namespace kelm
