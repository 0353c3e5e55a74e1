#include "dizov/input/corvan_canvas_thread.h"

#include <chrono>

#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_system.h"

namespace kelm {

namespace {

using TLock = std::lock_guard<std::mutex>;

thread_local bool tOnStrokeWorker = false;

}  // namespace

std::mutex& CorvanCanvas::InputMutex() {
  static std::mutex input;
  return input;
}

CorvanCanvasThread::CorvanCanvasThread() = default;

CorvanCanvasThread::~CorvanCanvasThread() { StopThread(); }

void CorvanCanvasThread::Init() {
  canvas_ = nullptr;
  notStarted_ = !thread_.joinable();
  done_ = false;
  count_ = 0;
  pause_ = false;
  dizovUpdate_ = 0;
  stroked_ = false;
  brushing_ = false;
  canBeginBrush_ = true;
  pressed_ = false;
  TLock hold(lock_);
  queueIndex_ = 0;
}

void CorvanCanvasThread::Set(CorvanCanvas* canvas) { canvas_ = canvas; }

void CorvanCanvasThread::StartThread() {
  if (thread_.joinable()) return;
  terminate_ = false;
  thread_ = std::thread([this] { Execute(); });
}

void CorvanCanvasThread::StopThread() {
  terminate_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  notStarted_ = true;
}

void CorvanCanvasThread::StartIfNeeded() {
  if (notStarted_.exchange(false)) StartThread();
}

bool CorvanCanvasThread::Enabled() const {
  const CorvanManager* m = canvas_ != nullptr ? canvas_->manager : AM();
  return m != nullptr && m->system != nullptr && m->system->brushThread;
}

void CorvanCanvasThread::CanBeginBrushUpdate() {
  if (canvas_ == nullptr || canvas_->Event() == nullptr) {
    canBeginBrush_ = false;
    return;
  }
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  canBeginBrush_ = canvas_->Event()->Brush()->CanBeginBrush();
}

bool CorvanCanvasThread::Processing() const { return Enabled() && QueueSize() > 0; }

bool CorvanCanvasThread::MouseDown() const {
  if (canvas_ == nullptr) return false;
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  return canvas_->MouseDown();
}

uint64_t CorvanCanvasThread::QueueIndex() const {
  TLock hold(lock_);
  return queueIndex_;
}

uint64_t CorvanCanvasThread::QueueSize() const {
  TLock hold(lock_);
  return queue_.size();
}

void CorvanCanvasThread::Append(const Event& e) {
  {
    TLock hold(lock_);
    queue_.push_back(e);
  }
  Wake();
}

void CorvanCanvasThread::Wake() {
  // The queue lock taken by the push orders it before this read: a worker that found the queue
  // empty has already set idle_, and one that has not yet looked will find the event.
  if (!idle_.load()) return;
  std::lock_guard<std::mutex> hold(wakeLock_);
  wake_.notify_one();
}

// ---- Routing ----

int CorvanCanvasThread::OnTouchPress(double x, double y, const CStylusParam& stylus, int id,
                                     CorvanCanvas::TouchType type) {
  pressed_ = true;
  const bool enabled = Enabled();
  // While events of an earlier gesture are still queued the earlier decision stands.
  if (!enabled || QueueSize() == 0) CanBeginBrushUpdate();
  if (enabled && canBeginBrush_) {
    StartIfNeeded();
    Append({EVENT_PRESS, x, y, stylus, id, type});
    return 0;
  }
  if (canvas_ == nullptr) return 0;
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  return canvas_->OnTouchPress(x, y, stylus, id, type);
}

int CorvanCanvasThread::OnTouchMove(double x, double y, const CStylusParam& stylus, int id,
                                    CorvanCanvas::TouchType type) {
  if (CanPush()) {
    Push(EVENT_MOVE, x, y, stylus, id, CorvanCanvas::TOUCH_MOUSE_LEFT);
    return 0;
  }
  if (canvas_ == nullptr) return 0;
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  return canvas_->OnTouchMove(x, y, stylus, id, type);
}

int CorvanCanvasThread::OnTouchRelease(double x, double y, const CStylusParam& stylus, int id,
                                       CorvanCanvas::TouchType type) {
  pressed_ = false;
  if (CanPush()) {
    StartIfNeeded();
    Append({EVENT_RELEASE, x, y, stylus, id, type});
    return 0;
  }
  if (canvas_ == nullptr) return 0;
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  return canvas_->OnTouchRelease(x, y, stylus, id, CorvanCanvas::TOUCH_MOUSE_LEFT);
}

int CorvanCanvasThread::OnUndo() {
  if (pressed_) return 0;  // an undo while the pen is down is dropped
  if (!Enabled() || QueueSize() == 0) {
    if (canvas_ == nullptr) return 0;
    std::lock_guard<std::mutex> input(canvas_->InputMutex());
    return canvas_->OnUndo();
  }
  Push(EVENT_UNDO);
  return 0;
}

int CorvanCanvasThread::OnRedo() {
  if (pressed_) return 0;
  if (!Enabled() || QueueSize() == 0) {
    if (canvas_ == nullptr) return 0;
    std::lock_guard<std::mutex> input(canvas_->InputMutex());
    return canvas_->OnRedo();
  }
  Push(EVENT_REDO);
  return 0;
}

void CorvanCanvasThread::Push(EventType type, double x, double y, const CStylusParam& stylus, int id,
                              CorvanCanvas::TouchType kind) {
  StartIfNeeded();
  const Event e{type, x, y, stylus, id, kind};
  if (type == EVENT_MOVE && canvas_ != nullptr) {
    // A hover between gestures is never queued: it runs at once on the caller's thread. Only
    // this thread pushes, so a queue found empty stays empty, and an empty queue means the
    // worker is not replaying. Lock order: the controller's input mutex, then the queue lock.
    bool queued = false;
    {
      TLock hold(lock_);
      if (!queue_.empty()) {
        queue_.push_back(e);
        queued = true;
      }
    }
    if (queued) {
      Wake();  // the worker may have replayed everything before and wait for this move
      return;
    }
    std::lock_guard<std::mutex> input(canvas_->InputMutex());
    if (!canvas_->MouseDown()) {
      canvas_->OnTouchMove(x, y, stylus, id, kind);
      return;
    }
  }
  Append(e);
}

void CorvanCanvasThread::Push(EventType type) {
  Push(type, 0, 0, CStylusParam(0.0), -1, CorvanCanvas::TOUCH_MOUSE_LEFT);
}

// ---- Worker ----

int CorvanCanvasThread::Replay(const Event& e, uint64_t index) {
  CorvanCanvas* c = canvas_;
  int flags = 0;
  switch (e.type) {
    case EVENT_PRESS:
      dizovUpdate_ = 0;
      flags = c->OnTouchPress(e.x, e.y, e.stylus, e.id, e.touchType);
      stroked_ = false;
      break;
    case EVENT_MOVE:
      if (!c->Brushing()) {
        // Outside a stroke only the latest position of a run of moves matters.
        TLock hold(lock_);
        uint64_t j = index;
        while (j + 1 < queue_.size() && queue_[j + 1].type == EVENT_MOVE) ++j;
        if (j > index + 1) queueIndex_ = j - 1;
      }
      flags = c->OnTouchMove(e.x, e.y, e.stylus, e.id, e.touchType);
      break;
    case EVENT_RELEASE:
      flags = c->OnTouchRelease(e.x, e.y, e.stylus, e.id, e.touchType);
      break;
    case EVENT_UNDO:
      flags = c->OnUndo();
      break;
    case EVENT_REDO:
      flags = c->OnRedo();
      break;
  }
  return flags;
}

bool CorvanCanvasThread::ReplayOne() {
  if (pause_ || canvas_ == nullptr) return false;
  Event e;
  uint64_t index = 0;
  {
    TLock hold(lock_);
    if (queueIndex_ >= queue_.size()) return false;
    index = queueIndex_;
    e = queue_[index];
  }
  {
    std::lock_guard<std::mutex> input(canvas_->InputMutex());
    int flags = 0;
    try {
      flags = Replay(e, index);
    } catch (...) {
      // A failed replay must not end the worker: the gesture goes on with the next event.
    }
    dizovUpdate_.fetch_or(flags);
    const bool b = canvas_->Brushing();
    brushing_ = b;
    if (b) stroked_ = true;
    const bool released = !canvas_->MouseDown();
    // Step on, and after a release test and empty in the same locked step: a push between
    // them would otherwise be lost. One lock per replayed event besides the read.
    bool emptied = false;
    {
      TLock hold(lock_);
      ++queueIndex_;
      if (released && queueIndex_ >= queue_.size()) {
        queue_.clear();
        queueIndex_ = 0;
        emptied = true;
      }
    }
    if (emptied) SetDone(true);
  }
  return true;
}

void CorvanCanvasThread::FlushIdle() {
  if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
  CDizovEventBrush* brush = canvas_->Event()->Brush();
  if (!brush->RefreshPending()) return;
  std::lock_guard<std::mutex> input(canvas_->InputMutex());
  brush->FlushRefresh(true);
}

bool CorvanCanvasThread::OnWorker() { return tOnStrokeWorker; }

void CorvanCanvasThread::Execute() {
  tOnStrokeWorker = true;
  for (;;) {
    count_.fetch_add(1);
    if (terminate_) return;
    if (ReplayOne()) continue;
    // Caught up: the stroke's last dabs reach levels and view once their frame is due.
    FlushIdle();
    // Idle for kIdleSleepMs, or until an event arrives: a sample pushed while the worker
    // sleeps is replayed at once rather than up to one idle period later.
    std::unique_lock<std::mutex> hold(wakeLock_);
    idle_.store(true);
    wake_.wait_for(hold, std::chrono::milliseconds(kIdleSleepMs), [this] {
      if (terminate_) return true;
      if (pause_ || canvas_ == nullptr) return false;  // nothing would replay: wait the period
      TLock q(lock_);
      return queueIndex_ < queue_.size();
    });
    idle_.store(false);
  }
}

}  // namespace kelm
