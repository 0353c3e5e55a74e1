// Many independent items of similar size (the tiles of an image) on the job runner, claimed one
// at a time: min(thread limit, items) jobs go out as one batch, and each job takes the next
// unclaimed item until none is left. Handed out one item per job, the items would form a batch
// per thread limit and every batch would wait for its slowest job; dealt out in fixed groups,
// the run would wait for the slowest group. On a busy machine a worker that wakes late or loses
// its processor for a while then holds up all the others. Claimed, such a worker takes fewer
// items.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

#include "kelm/base/progress.h"
#include "kelm/base/run.h"

namespace kelm {

namespace run_claim_detail {

template <class Fn>
struct Claims {
  Fn* fn;
  int64_t count;
  TProgressCallback callback;
  std::thread::id caller;
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> done{0};
  std::atomic<bool> stop{false};
};

template <class Fn>
void ClaimItems(void* job) {
  int slot = 0, batch = 0, code = 0;
  auto* c = static_cast<Claims<Fn>*>(GetParallelFuncParam(job, slot, batch, code));
  // Progress goes to the callback from the calling thread only, as the caller expects.
  const bool reports = c->callback != nullptr && std::this_thread::get_id() == c->caller;
  while (!c->stop.load(std::memory_order_relaxed)) {
    const int64_t i = c->next.fetch_add(1, std::memory_order_relaxed);
    if (i >= c->count) return;
    try {
      if constexpr (std::is_invocable_v<Fn&, int64_t, int, int>) {
        // A job code for the item as if it were a job of its own: items of a run the runner
        // took serially count from kRunSerialCode, the others from kRunParallelCode.
        const int32_t first = code >= kRunSerialCode ? kRunSerialCode : kRunParallelCode;
        (*c->fn)(i, slot, int32_t(first + i));
      } else {
        (*c->fn)(i, slot);
      }
    } catch (...) {
      c->stop.store(true, std::memory_order_relaxed);  // as the runner starts no later batch
      throw;
    }
    if (c->callback == nullptr) continue;
    const int64_t done = c->done.fetch_add(1, std::memory_order_relaxed) + 1;
    if (reports && !CallbackPercent(c->callback, int(done), int(c->count)))
      c->stop.store(true, std::memory_order_relaxed);
  }
}

}  // namespace run_claim_detail

// Calls fn(item, slot) (or fn(item, slot, code), code being the item's index counted from the
// runner's serial or parallel job code as the run went) once for every item 0 .. n - 1 (n below
// 2^31), on up to NMaxThread(threadNum) threads; slot (0 .. that count - 1) is unique among the
// calls running at the same time, so fn may use it to pick scratch memory. With a callback, the
// calling thread reports the items done of n after each item it ran; the callback answering
// false lets no further item start (items already started finish), and the result is false. An
// item that throws lets no further item start either; the first exception reaches the caller.
template <class Fn>
bool NRunClaimed(int64_t n, int threadNum, TProgressCallback callback, Fn&& fn) {
  using F = std::remove_reference_t<Fn>;
  if (n <= 0) return true;
  run_claim_detail::Claims<F> claims{&fn, n, callback, std::this_thread::get_id()};
  const int t = NMaxThread(threadNum);
  const std::vector<void*> list(size_t(std::min<int64_t>(t, n)), &claims);
  NRunInfo info(&run_claim_detail::ClaimItems<F>);
  info.threadNum = t;
  NRun(&info, list);
  return !claims.stop.load(std::memory_order_relaxed);
}

}  // namespace kelm
