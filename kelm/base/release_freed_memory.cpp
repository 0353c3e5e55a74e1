#include "kelm/base/release_freed_memory.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kelm {

namespace {

void TrimHeap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

constexpr int kMaxSteps = 8;

// Requests are numbered; a pass serves every request numbered up to the count it saw when it
// began, so one made while it runs waits for the next. Never destroyed: layers of static
// documents are freed during exit, after any destructor of this file would have run, and a
// pass left running at exit still reads it.
struct Releaser {
  std::mutex mutex;
  std::condition_variable wake;  // the thread: a request, a batch's end, a waiter, the stop
  std::condition_variable done;  // waiters: a pass finished
  std::thread thread;
  bool started = false;
  uint64_t asked = 0;
  uint64_t begun = 0;
  uint64_t served = 0;
  uint64_t passes = 0;
  int batches = 0;
  int waiters = 0;
  bool turn = false;
  bool running = false;
  bool enabled = true;
  TReleaseStep steps[kMaxSteps] = {};
  std::atomic<bool> stopping{false};
  std::atomic<bool> turnOpen{false};  // read without the lock by the turn's end
  std::atomic<void (*)()> requestHook{nullptr};

  // Called with the mutex held.
  bool Held() const { return batches > 0 || turn; }
  bool Ready() const {
    return stopping.load(std::memory_order_relaxed) || (asked > served && (!Held() || waiters > 0));
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return Ready(); });
      if (stopping.load(std::memory_order_relaxed)) break;
      const uint64_t upTo = asked;
      begun = upTo;
      running = true;
      TReleaseStep run[kMaxSteps];
      std::copy(std::begin(steps), std::end(steps), run);
      lock.unlock();
      for (TReleaseStep step : run) {
        if (step != nullptr && !stopping.load(std::memory_order_relaxed)) step();
      }
      if (!stopping.load(std::memory_order_relaxed)) TrimHeap();
      lock.lock();
      running = false;
      served = upTo;
      ++passes;
      done.notify_all();
    }
    // Nobody waits for a pass any more: the program is ending.
    running = false;
    served = asked;
    done.notify_all();
  }
};

thread_local bool t_turnThread = false;

Releaser& TheReleaser() {
  static Releaser* const releaser = new Releaser;
  return *releaser;
}

// The end of the program stops the thread. An idle thread is joined (it ends at once); one in
// a pass is left to finish on its own: its steps stop between pieces of work, the heap's trim
// touches nothing that exit takes away, and the process's end takes the thread with it.
struct ReleaserStop {
  ~ReleaserStop() {
    Releaser& r = TheReleaser();
    std::thread thread;
    bool join = false;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      r.stopping.store(true, std::memory_order_relaxed);
      thread.swap(r.thread);
      join = !r.running;
    }
    r.wake.notify_all();
    if (!thread.joinable()) return;
    if (join) {
      thread.join();
    } else {
      thread.detach();
    }
  }
};

// Called with the mutex held. A thread that cannot be made leaves the releaser without one;
// the next request tries again.
bool StartLocked(Releaser& r) {
  if (r.started) return true;
  if (r.stopping.load(std::memory_order_relaxed)) return false;
  try {
    r.thread = std::thread([&r] { r.Run(); });
    r.started = true;
  } catch (...) {
    // std::system_error when the system has no thread to give, bad_alloc for its state.
  }
  return r.started;
}

void EnsureStopAtExit() {
  // Made before the first thread starts, so it is destroyed after everything made later.
  static ReleaserStop stop;
}

}  // namespace

bool ReleaseFreedMemoryStart() {
  EnsureStopAtExit();
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  return StartLocked(r);
}

void ReleaseFreedMemory() {
  EnsureStopAtExit();
  Releaser& r = TheReleaser();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.enabled || r.stopping.load(std::memory_order_relaxed)) return;
    // Unserved requests without a thread would make a waiter wait for ever: not counted.
    if (!StartLocked(r)) return;
    if (t_turnThread && !r.turn) {
      r.turn = true;
      r.turnOpen.store(true, std::memory_order_relaxed);
    }
    ++r.asked;
  }
  r.wake.notify_one();
  if (void (*hook)() = r.requestHook.load(std::memory_order_acquire)) hook();
}

CFreedMemoryBatch::CFreedMemoryBatch() {
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  ++r.batches;
}

CFreedMemoryBatch::~CFreedMemoryBatch() {
  Releaser& r = TheReleaser();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    --r.batches;
  }
  r.wake.notify_one();
}

void SetReleaseFreedMemoryTurnThread(bool isTurnThread) { t_turnThread = isTurnThread; }

void ReleaseFreedMemoryTurnEnd() {
  Releaser& r = TheReleaser();
  // Called each time the event loop goes to wait: nothing to do unless a request opened a turn.
  if (!r.turnOpen.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.turn = false;
    r.turnOpen.store(false, std::memory_order_relaxed);
  }
  r.wake.notify_one();
}

void ReleaseFreedMemoryWait() {
  Releaser& r = TheReleaser();
  std::unique_lock<std::mutex> lock(r.mutex);
  const uint64_t upTo = r.asked;
  if (r.served >= upTo) return;
  ++r.waiters;
  r.wake.notify_one();
  r.done.wait(lock, [&r, upTo] { return r.served >= upTo; });
  --r.waiters;
}

uint64_t ReleaseFreedMemoryPasses() {
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.passes;
}

void SetReleaseFreedMemoryEnabled(bool enabled) {
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.enabled = enabled;
}

void AddReleaseFreedMemoryStep(TReleaseStep step) {
  if (step == nullptr) return;
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (std::find(std::begin(r.steps), std::end(r.steps), step) != std::end(r.steps)) return;
  TReleaseStep* free = std::find(std::begin(r.steps), std::end(r.steps), nullptr);
  if (free != std::end(r.steps)) *free = step;
}

void RemoveReleaseFreedMemoryStep(TReleaseStep step) {
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::replace(std::begin(r.steps), std::end(r.steps), step, TReleaseStep{nullptr});
}

bool ReleaseFreedMemoryStopping() { return TheReleaser().stopping.load(std::memory_order_relaxed); }

void SetReleaseFreedMemoryRequestHook(void (*hook)()) {
  TheReleaser().requestHook.store(hook, std::memory_order_release);
}

TReleaseFreedMemoryCounts ReleaseFreedMemoryCounts() {
  Releaser& r = TheReleaser();
  std::lock_guard<std::mutex> lock(r.mutex);
  TReleaseFreedMemoryCounts c;
  c.asked = r.asked;
  c.begun = r.begun;
  c.served = r.served;
  c.held = r.Held();
  c.running = r.running;
  c.started = r.started;
  return c;
}

}  // namespace kelm
