#include "kelm/base/release_freed_memory.h"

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

// Requests are numbered; a pass serves every request numbered up to the count it saw when it
// began. Never destroyed: layers of static documents are freed during exit, after any
// destructor of this file would have run.
struct Releaser {
  std::mutex mutex;
  std::condition_variable wake;  // the thread: a request, a batch's end, the stop
  std::condition_variable done;  // waiters: a pass finished
  std::thread thread;
  uint64_t asked = 0;
  uint64_t served = 0;
  uint64_t passes = 0;
  int batches = 0;
  bool enabled = true;
  bool stopping = false;

  // Called with the mutex held.
  bool Ready() const { return stopping || (asked > served && batches == 0); }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return Ready(); });
      if (stopping) break;
      const uint64_t upTo = asked;
      lock.unlock();
      TrimHeap();
      lock.lock();
      served = upTo;
      ++passes;
      done.notify_all();
    }
    // Nobody waits for a pass any more: the program is ending.
    served = asked;
    done.notify_all();
  }
};

Releaser& TheReleaser() {
  static Releaser* const releaser = new Releaser;
  return *releaser;
}

// Joins the thread at the end of the program; made before the first thread starts, so it is
// destroyed after everything constructed later has gone.
struct ReleaserJoin {
  ~ReleaserJoin() {
    Releaser& r = TheReleaser();
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      r.stopping = true;
      thread.swap(r.thread);
    }
    r.wake.notify_all();
    if (thread.joinable()) thread.join();
  }
};

// Called with the mutex held.
void StartThread(Releaser& r) {
  if (r.thread.joinable() || r.stopping) return;
  r.thread = std::thread([&r] { r.Run(); });
}

}  // namespace

void ReleaseFreedMemory() {
  static ReleaserJoin join;
  Releaser& r = TheReleaser();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.enabled || r.stopping) return;
    ++r.asked;
    StartThread(r);
  }
  r.wake.notify_one();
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

void ReleaseFreedMemoryWait() {
  Releaser& r = TheReleaser();
  std::unique_lock<std::mutex> lock(r.mutex);
  const uint64_t upTo = r.asked;
  r.done.wait(lock, [&r, upTo] { return r.served >= upTo; });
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

}  // namespace kelm
