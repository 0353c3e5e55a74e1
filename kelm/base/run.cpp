#include "kelm/base/run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "kelm/base/sys.h"
#include "kelm/base/usable_cpus.h"

namespace kelm {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int32_t> gUserMaxThread{0};  // 0 = automatic
std::atomic<bool> gMultiThread{true};
std::atomic<TThreadStartHook> gThreadStartHook{nullptr};
std::atomic<TJobStartHook> gJobStartHook{nullptr};
std::atomic<int64_t> gSerialBelowNs{kRunSerialBelowNs};
std::atomic<TRunClock> gRunClock{nullptr};  // null: the steady clock

// What this thread's runs decided (NRunCallerCounts): plain counters, as only the thread reads them.
thread_local NRunCounts tRunCounts;

// Above 0 while this thread runs a job of a parallel batch: a run started there is serial, so a
// job never waits for jobs that need the threads its own batch is holding.
thread_local int tParallelJobDepth = 0;

int64_t NsSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

inline int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The runner's clock (NSetRunClock) as read once for a batch or a worker's watch.
inline int64_t NowNs(TRunClock clock) { return clock != nullptr ? clock() : SteadyNs(); }

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Every few dozen turns of a watching loop: on a processor shared with more threads than it can
// run (a busy machine, or a thread limit above the free cores) the thread being waited for, or
// the caller's own work, gets the processor instead of the watcher. On an idle processor it
// returns at once. Watchers that only paused held 8 threads on 2 cores 10-40 % behind 1 thread
// for batches of 10-50 us.
inline void YieldWhileWatching() { std::this_thread::yield(); }

// Batches worth handing out only to watching workers (see kWarmBatchShare) find none watching
// once a run has kept to the calling thread for a while. Every so many of them, the caller wakes
// sleeping workers without handing anything out (a batch handed to workers just woken waited
// 40 us for them here) and runs the batch alone; the woken workers watch, and the batches after
// it go to them. The spacing doubles while such wake-ups bring no hand-off that pays (batches
// far apart, which no watch bridges).
constexpr int32_t kFirstProbe = 16;
constexpr int32_t kMaxProbe = 4096;

// What the jobs of each job function cost on the calling thread, and whether handing their
// batches out paid last time, so that a run knows before its first batch what to do. Keyed by the
// function, lock-free; a collision or a race only costs one wrong guess, which the next batch
// corrects.
struct CostEntry {
  std::atomic<TRunFunc> func{nullptr};
  std::atomic<int64_t> nsPerJob{-1};  // -1 unknown
  std::atomic<int64_t> lastNsPerJob{-1};  // what the last batch measured
  std::atomic<int32_t> skip{0};       // batches still to keep on the calling thread
  std::atomic<int32_t> backoff{0};    // length of the next such stretch
  // What a hand-off to sleeping workers lost, judged together with the next hand-off.
  std::atomic<int64_t> coldLossNs{0};
  // What hand-offs gained over the calling thread alone since the last loss that counted.
  std::atomic<int64_t> creditNs{0};
  // What the hand-off that set the present stretch of kept batches took: a batch far longer is
  // handed out after all.
  std::atomic<int64_t> keptWallNs{0};
  // Batches worth handing out to watching workers that ran alone since the last wake-up probe,
  // and how many such make the next probe.
  std::atomic<int32_t> unwatched{0};
  std::atomic<int32_t> probeEvery{kFirstProbe};
};
CostEntry gCost[64];

void ForgetCostEntry(CostEntry& e, TRunFunc f) {
  e.func.store(f, std::memory_order_relaxed);
  e.nsPerJob.store(-1, std::memory_order_relaxed);
  e.lastNsPerJob.store(-1, std::memory_order_relaxed);
  e.skip.store(0, std::memory_order_relaxed);
  e.backoff.store(0, std::memory_order_relaxed);
  e.coldLossNs.store(0, std::memory_order_relaxed);
  e.creditNs.store(0, std::memory_order_relaxed);
  e.keptWallNs.store(0, std::memory_order_relaxed);
  e.unwatched.store(0, std::memory_order_relaxed);
  e.probeEvery.store(kFirstProbe, std::memory_order_relaxed);
}

CostEntry& CostOf(TRunFunc f) {
  const uintptr_t h = reinterpret_cast<uintptr_t>(f);
  CostEntry& e = gCost[((h >> 4) ^ (h >> 10)) & 63];
  if (e.func.load(std::memory_order_relaxed) != f) ForgetCostEntry(e, f);
  return e;
}

// A hand-off that took longer than the calling thread alone would have (a machine busy with other
// work wakes workers late) keeps the next batches of the function on the calling thread: 4 after
// a loss that follows hand-offs that paid (another process held a processor for a moment), and
// while hand-offs keep losing, doubling, and at least enough that the time lost is about 5% of
// the batches kept, so that a busy machine costs little over the serial run. A loss that the
// hand-offs before it gained back counts only past that gain: on 8 cores busy with other work
// most hand-offs of 50-200 us batches still gained 1.3-1.7x, and a loss now and then (a worker
// preempted inside the batch) kept so many batches on the caller that the run gained 1.05x. The
// gain banked is capped, so that a machine that turns busy stops handing out soon.
constexpr int32_t kFirstBackoff = 4;
constexpr int64_t kMaxCreditNs = 5'000'000;
constexpr int32_t kMaxBackoff = 4096;
constexpr int64_t kKeptPerLost = 20;
// Only batches of about the length of those that lost are kept: a batch expected to cost this many
// times what the hand-off that set the stretch took is handed out, and so is the rest of a kept
// batch once the work done and the work left are each that long. A hand-off that loses waited
// for workers about as long as it took, which such a batch pays back; one that gains ends the
// stretch. Kept whatever their length, radius-512 dabs ran serially for seconds after
// radius-128 ones had lost.
constexpr int64_t kKeptOutgrowsWall = 4;
// Workers that have just left a batch watch for the next and take it within microseconds: while
// one watches, a batch is handed out from a fifth of the threshold on, if its jobs hold a tenth
// of it each (the offer wakes the other workers it asks for). Here, on watching workers, 20 us of work in 8 jobs took 9.6 us
// at 8 threads, and in 2 jobs at a time 14.7 us at 2, while 5 us in 8 jobs took twice as long as
// alone at 8 threads and 1.4 times at 2.
constexpr int64_t kWarmBatchShare = 5;
constexpr int64_t kWarmJobShare = 10;
// What a run may lose in hand-offs that no worker joined, while the workers woken for them
// wake, before that counts as a loss; at least one batch's work. A virtual machine here took
// 20-40 us to wake a worker: a batch of 40 us handed out after a stretch kept on the caller,
// and the next one, which the woken workers still missed, together lost more than 20 us, which
// doubled the stretch each time until radius-128 dabs ran serially for seconds.
constexpr int64_t kWakeWaitNs = kRunSerialBelowNs;

// One batch of a parallel run, on the caller's stack. Jobs are claimed by index from `next` by
// the caller and by every worker that joined; each job keeps its own block (and so its slot),
// and a batch holds at most one job per slot, so no two jobs of a slot ever overlap.
struct Batch {
  TRunFunc func = nullptr;
  TRunClock clock = nullptr;  // times the jobs and the hand-off; null: the steady clock
  NRunJob* jobs = nullptr;
  int order[kRunMaxThread] = {};  // the jobs workers may take, in slot order
  int shared = 0;                 // entries of order
  std::atomic<int> next{0};
  int64_t callerNs = 0;  // work of the jobs the calling thread ran
  int64_t callerMaxNs = 0;  // the longest of them
  int callerJobs = 0;
  // Work of the jobs workers ran: the cost to learn when woken workers took every job, which on
  // a loaded machine can happen batch after batch.
  std::atomic<int64_t> workerNs{0};
  std::atomic<int> workerJobs{0};
  std::mutex errorMutex;
  std::exception_ptr error;
  int offer = -1;  // the pool's offer slot while handed out

  int64_t Now() const { return NowNs(clock); }
};

// Each thread times the jobs it runs with one clock read after each, the interval since its
// previous read (`mark`) being the job's: a read costs about 50 ns on the virtual machines here,
// and two a job made the runner's own measuring a few percent of a 20 us batch of 8 jobs.
void RunJob(Batch* b, int index, bool caller, int64_t& mark) {
  NRunJob* job = &b->jobs[index];
  if (const TJobStartHook hook = gJobStartHook.load(std::memory_order_acquire)) hook(job->threadIndex);
  ++tParallelJobDepth;
  try {
    b->func(job);
  } catch (...) {
    std::lock_guard<std::mutex> lock(b->errorMutex);
    if (!b->error) b->error = std::current_exception();
  }
  --tParallelJobDepth;
  const int64_t now = b->Now();
  const int64_t ns = now - mark;
  mark = now;
  if (caller) {
    b->callerNs += ns;
    b->callerMaxNs = std::max(b->callerMaxNs, ns);
    ++b->callerJobs;
  } else {
    b->workerNs.fetch_add(ns, std::memory_order_relaxed);
    b->workerJobs.fetch_add(1, std::memory_order_relaxed);
  }
}

// What the jobs left in a batch the calling thread runs alone will cost, at what its jobs so far
// cost, its longest left out when it ran more than one: a busy machine takes the processor from
// it for up to milliseconds, and a job held up so made the last jobs of a 20 us batch look long
// enough to hand out to workers woken from sleep, which cost them about ten times their work.
// What is learned for the next batches is the mean, as the batch's work: the jobs of a claimed
// run (NRunClaimed) are one that claims every item and others that find none left, and with the
// longest left out such runs were learned as free and ran serially from then on.
int64_t CallerNsPerJob(const Batch& b) {
  return b.callerJobs > 1 ? (b.callerNs - b.callerMaxNs) / (b.callerJobs - 1) : b.callerNs / b.callerJobs;
}

// Runs shared jobs until none is left to claim.
void Drain(Batch* b, bool caller, int64_t& mark) {
  for (;;) {
    const int k = b->next.fetch_add(1, std::memory_order_relaxed);
    if (k >= b->shared) return;
    RunJob(b, b->order[k], caller, mark);
  }
}

// Worker threads live from first need to the end of the process and sleep on a condition
// variable while nothing is offered: an idle pool uses no processor time. A batch is offered
// through one of a fixed set of offer slots that belong to the pool, and a worker takes a place
// in it with one atomic operation on the slot, so a hand-off to watching workers takes no lock
// (a contended mutex hand-over costs microseconds per worker here). The mutex is only taken to
// start workers, to put them to sleep and to wake sleepers.
class Pool {
 public:
  // Null once the process is ending.
  static Pool* Get() {
    static Pool pool;
    return gGone.load(std::memory_order_acquire) ? nullptr : &pool;
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true, std::memory_order_seq_cst);
    }
    work_.notify_all();
    for (std::thread& t : threads_) {
      if (t.get_id() == std::this_thread::get_id())
        t.detach();  // the process is ending from inside a job
      else if (t.joinable())
        t.join();
    }
    gGone.store(true, std::memory_order_release);
  }

  // Asks for up to `wanted` workers to claim jobs of the batch, starting workers as needed.
  // False when nothing was offered (the process is ending, or every offer slot is held by other
  // runs): the caller runs the batch alone.
  // `now`: the batch's clock read just before (no job ran since).
  bool Offer(Batch* b, int wanted, int64_t now) {
    if (stop_.load(std::memory_order_acquire)) return false;
    Offered* o = nullptr;
    for (Offered& s : offers_) {
      bool expected = false;
      if (!s.used.load(std::memory_order_relaxed) &&
          s.used.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
        o = &s;
        break;
      }
    }
    if (o == nullptr) return false;
    // Read before the offer opens: watching workers take it at once and stop counting.
    const uint64_t watchBefore = watch_.load(std::memory_order_seq_cst);
    if (int(uint32_t(watchBefore)) < wanted) LearnWatch(b->clock, now);
    if (lastWanted_.load(std::memory_order_relaxed) != wanted) lastWanted_.store(wanted, std::memory_order_relaxed);
    if (workers_.load(std::memory_order_relaxed) < kMaxWorkers && Free() < Asked() + wanted)
      StartWorkers(wanted);
    b->offer = int(o - offers_);
    o->batch.store(b, std::memory_order_relaxed);
    o->state.store(kOpen | uint32_t(wanted), std::memory_order_seq_cst);
    offerSeq_.fetch_add(1, std::memory_order_seq_cst);
    // Workers watching for a batch take it without a wake-up; a worker going to sleep looks at
    // the offers after it counted itself idle, under the lock, so none is missed. A watcher
    // counted above whose watch ended before the offer opened may be asleep already: each such
    // end counted by now is one more worker to wake. One that ends later sees the open offer.
    const uint64_t watchAfter = watch_.load(std::memory_order_seq_cst);
    const int watching = int(uint32_t(watchBefore));
    const int ended = int(uint32_t((watchAfter >> 32) - (watchBefore >> 32)));
    const int idle = idle_.load(std::memory_order_seq_cst);
    const int wake = std::min(std::max(wanted - watching + ended, 0), idle);
    if (wake > 0) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      if (wake >= idle)
        work_.notify_all();
      else
        for (int i = 0; i < wake; ++i) work_.notify_one();
    }
    return true;
  }

  // Takes the batch back from workers that have not joined yet and waits until the ones that
  // did have left it: after this no worker touches the batch. The caller is in the middle of its
  // run, not idle: it watches for the last job for a few microseconds (a batch's jobs usually
  // end close together) before it sleeps, which spares it a wake-up per batch.
  void Finish(Batch* b) {
    Offered& o = offers_[b->offer];
    o.state.fetch_and(kInsideMask, std::memory_order_seq_cst);  // no claim succeeds after this
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; (o.state.load(std::memory_order_acquire) & kInsideMask) != 0; ++i) {
      if ((i & 63) == 63) {
        if (NsSince(t0) > kWatchNs) {
          std::unique_lock<std::mutex> lock(mutex_);
          waiters_.fetch_add(1, std::memory_order_seq_cst);
          left_.wait(lock, [&o] { return (o.state.load(std::memory_order_seq_cst) & kInsideMask) == 0; });
          waiters_.fetch_sub(1, std::memory_order_relaxed);
          break;
        }
        YieldWhileWatching();
      }
      CpuRelax();
    }
    b->offer = -1;
    o.batch.store(nullptr, std::memory_order_relaxed);
    o.used.store(false, std::memory_order_release);
  }

  // A hand-off ended at `now` on `clock` (read after Finish).
  void Done(TRunClock clock, int64_t now) {
    lastDoneClock_.store(clock, std::memory_order_relaxed);
    lastDoneNs_.store(now, std::memory_order_relaxed);
  }

  // Back to the short watch after work, as before any run.
  void ForgetWatch() {
    watchNs_.store(kWorkerWatchNs, std::memory_order_relaxed);
    lastDoneClock_.store(nullptr, std::memory_order_relaxed);
    lastDoneNs_.store(kNever, std::memory_order_relaxed);
    farGaps_.store(0, std::memory_order_relaxed);
    lastWanted_.store(0, std::memory_order_relaxed);
  }

  // How long a worker that has just worked watches now (see LearnWatch).
  int64_t WatchNs() const { return watchNs_.load(std::memory_order_relaxed); }

  int Workers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(threads_.size());
  }

  // Workers that have just left a batch, or were woken, and watch for the next.
  int Watching() const { return int(uint32_t(watch_.load(std::memory_order_relaxed))); }

  // Wakes up to n sleeping workers with nothing offered, starting workers as needed: they watch
  // for a while (see Work).
  void Nudge(int n) {
    if (n <= 0 || stop_.load(std::memory_order_acquire)) return;
    if (workers_.load(std::memory_order_relaxed) < kMaxWorkers && Free() < n) StartWorkers(n);
    const int idle = idle_.load(std::memory_order_seq_cst);
    if (idle <= 0) return;
    { std::lock_guard<std::mutex> lock(mutex_); }
    if (n >= idle)
      work_.notify_all();
    else
      for (int i = 0; i < n; ++i) work_.notify_one();
  }

 private:
  // Two runs from two threads at the full limit each (the user interface and a stroke worker).
  static constexpr int kMaxWorkers = 2 * kRunMaxThread;
  // Batches handed out at once, one per calling thread; a run beyond them runs alone.
  static constexpr int kOfferSlots = 2 * kRunMaxThread;
  static constexpr int64_t kWatchNs = 30'000;
  // A worker that has just left a batch watches this long for the next one before it sleeps, on
  // the runner's clock (a test's holds the watch open until the test's jobs spend the time):
  // a run's batches follow each other within microseconds, while waking a sleeping worker took
  // 20 us to over 1 ms here (a virtual machine's idle processor is woken through its host), so
  // that on two quiet cores every hand-off of 126 us jobs but a few lost to the caller alone.
  // Bounded, and only right after work: an idle pool still uses no processor time.
  static constexpr int64_t kWorkerWatchNs = 50'000;
  // Runs that come in bursts, with serial work of 0.1-3 ms between them (a transform commit's
  // runs, its perspective run 2-2.5 ms after the one before), found every worker asleep at the
  // short watch: woken together, four of eight claimed at once and the rest 3-6 ms later, put on
  // processors where another worker ran until the system spread them at its next tick, so the
  // run took 17 ms for 11.6 ms of work over 8. An offer that finds too few watching after a gap
  // since the last hand-off ended longer than the watch, and at most kMaxWatchNs, makes the next
  // watches twice that gap (up to kMaxWatchNs); a longer gap, which no watch bridges, halves them
  // back towards the short one from the third such gap in a row (a commit's bursts of runs come
  // 20-90 ms apart). So an idle pool spins at most kMaxWatchNs after its last run, at most
  // NProcessorNum() - 1 workers of it (about 28 ms of processor time for 7 workers at 8 threads),
  // then sleeps; runs far apart after a burst spin so after each of the next two and half as long
  // at each one after, down to the short watch.
  static constexpr int64_t kMaxWatchNs = 4'000'000;
  static constexpr int64_t kNever = INT64_MIN / 2;
  static constexpr int kFarGapsKept = 2;
  static inline std::atomic<bool> gGone{false};

  // An offer slot's state: places still offered (claims), workers inside the batch, open.
  static constexpr uint32_t kClaimMask = 0xff;
  static constexpr uint32_t kInsideOne = 0x100;
  static constexpr uint32_t kInsideMask = 0xff00;
  static constexpr uint32_t kOpen = 0x10000;
  struct alignas(64) Offered {
    std::atomic<uint32_t> state{0};
    std::atomic<Batch*> batch{nullptr};  // read only by a worker holding a claim
    std::atomic<bool> used{false};       // held by a caller from Offer to the end of Finish
  };

  // A claimed batch and its slot, or null. The slot cannot close while the claim is held.
  Batch* TryClaim(Offered*& from) {
    for (Offered& o : offers_) {
      uint32_t st = o.state.load(std::memory_order_relaxed);
      while ((st & kOpen) != 0 && (st & kClaimMask) != 0) {
        if (o.state.compare_exchange_weak(st, st - 1 + kInsideOne, std::memory_order_seq_cst,
                                          std::memory_order_relaxed)) {
          from = &o;
          return o.batch.load(std::memory_order_relaxed);
        }
      }
    }
    return nullptr;
  }

  bool AnyClaimable() const {
    for (const Offered& o : offers_) {
      const uint32_t st = o.state.load(std::memory_order_seq_cst);
      if ((st & kOpen) != 0 && (st & kClaimMask) != 0) return true;
    }
    return false;
  }

  // The batch of the slot may be gone once its count of workers inside reaches 0: nothing of it
  // is read after. A caller asleep in Finish is woken; none is, when nobody waits.
  void Leave(Offered& o) {
    const uint32_t before = o.state.fetch_sub(kInsideOne, std::memory_order_seq_cst);
    if ((before & kInsideMask) == kInsideOne && waiters_.load(std::memory_order_seq_cst) > 0) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      left_.notify_all();
    }
  }

  // Places offered and not yet taken, in every open offer.
  int Asked() const {
    int n = 0;
    for (const Offered& o : offers_) {
      const uint32_t st = o.state.load(std::memory_order_relaxed);
      if ((st & kOpen) != 0) n += int(st & kClaimMask);
    }
    return n;
  }

  // Workers not inside a batch: each of them looks at the offers soon (a sleeping one once
  // woken), whatever it is doing at the moment.
  int Free() const {
    int busy = 0;
    for (const Offered& o : offers_) busy += int((o.state.load(std::memory_order_relaxed) & kInsideMask) / kInsideOne);
    return workers_.load(std::memory_order_relaxed) - busy;
  }

  // Starts workers until the free ones match the places asked for, `wanted` of them in an offer
  // about to open.
  void StartWorkers(int wanted) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_.load(std::memory_order_relaxed)) return;
    while (Free() < Asked() + wanted && int(threads_.size()) < kMaxWorkers) {
      try {
        threads_.emplace_back(&Pool::Work, this);
      } catch (const std::system_error&) {
        break;  // the jobs left over run on the caller
      }
      workers_.store(int(threads_.size()), std::memory_order_relaxed);
    }
  }

  void Work() {
    // Counted in watch_: just left a batch, or just started or woken. A worker is started when
    // work is wanted, so it watches first.
    watch_.fetch_add(1, std::memory_order_seq_cst);
    bool watch = true;
    bool longWatch = false;  // holds a place among the workers watching longer
    TRunClock watchClock = nullptr;
    int64_t watchStart = 0;
    int64_t watchEnd = 0;
    BeginWatch(watchClock, watchStart, watchEnd);
    for (;;) {
      uint64_t seen = offerSeq_.load(std::memory_order_acquire);
      Offered* from = nullptr;
      Batch* b = TryClaim(from);
      // Offers others took first do not end the watch: a run's next batch may follow.
      while (b == nullptr && watch) {
        if (!WatchForOffer(seen, watchClock, watchEnd) &&
            !ExtendWatch(watchClock, watchStart, watchEnd, longWatch))
          break;
        seen = offerSeq_.load(std::memory_order_acquire);
        b = TryClaim(from);
      }
      if (watch) {
        // Ending a watch without a batch counts in the upper half, in the same step.
        watch_.fetch_add(b != nullptr ? ~uint64_t{0} : kWatchEnded - 1, std::memory_order_seq_cst);
        watch = false;
        EndWatch(longWatch);
      }
      if (b != nullptr) {
        int64_t mark = b->Now();
        Drain(b, false, mark);
        // Counted as watching before it leaves, so that the caller's next offer, which may
        // follow at once, does not wake or start another worker for it.
        watch_.fetch_add(1, std::memory_order_seq_cst);
        watch = true;
        BeginWatch(watchClock, watchStart, watchEnd);
        Leave(*from);
        continue;
      }
      if (stop_.load(std::memory_order_acquire)) return;
      std::unique_lock<std::mutex> lock(mutex_);
      idle_.fetch_add(1, std::memory_order_seq_cst);
      bool woken = false;
      if (!stop_.load(std::memory_order_relaxed) && !AnyClaimable()) {
        work_.wait(lock);
        woken = true;
      }
      idle_.fetch_sub(1, std::memory_order_seq_cst);
      lock.unlock();
      if (woken && !stop_.load(std::memory_order_acquire)) {
        // Woken with nothing offered (a nudge, or an offer taken or closed before this worker
        // came): a run of batches too short to wake workers for nudges them now and then, so
        // that they watch for its next ones (see RunBatch).
        watch_.fetch_add(1, std::memory_order_seq_cst);
        watch = true;
        BeginWatch(watchClock, watchStart, watchEnd);
      }
    }
  }

  // Called by an offer that finds fewer workers watching than it wants: the gap since the last
  // hand-off ended sets the watch after work (see kMaxWatchNs). Racing callers only cost a guess.
  void LearnWatch(TRunClock clock, int64_t now) {
    const int64_t done = lastDoneNs_.load(std::memory_order_relaxed);
    if (done == kNever || lastDoneClock_.load(std::memory_order_relaxed) != clock) return;
    const int64_t gap = now - done;
    const int64_t watch = watchNs_.load(std::memory_order_relaxed);
    if (gap > kMaxWatchNs) {
      if (farGaps_.fetch_add(1, std::memory_order_relaxed) >= kFarGapsKept)
        watchNs_.store(std::max(watch / 2, kWorkerWatchNs), std::memory_order_relaxed);
      return;
    }
    farGaps_.store(0, std::memory_order_relaxed);
    if (gap > watch) watchNs_.store(std::min(2 * gap, kMaxWatchNs), std::memory_order_relaxed);
  }

  // Starts a worker's watch on the runner's clock as it is now, for the short watch.
  void BeginWatch(TRunClock& clock, int64_t& start, int64_t& end) {
    clock = gRunClock.load(std::memory_order_relaxed);
    start = NowNs(clock);
    end = start + kWorkerWatchNs;
  }

  // At the end of the short watch: true when the watch goes on to the length learned
  // (LearnWatch), counted from its start. Taken only then, so that batches following each other
  // at once cost no shared count, and for no more workers at a time than there are processors
  // beside the caller's (on fewer processors than threads, more would take the caller's
  // processor during its serial work) nor than the last offer wanted: seven workers left awake by
  // 8-thread runs, spinning through 2-thread ones, made those 10-20 % slower on a busy machine.
  bool ExtendWatch(TRunClock clock, int64_t start, int64_t& end, bool& longWatch) {
    const int64_t learned = WatchNs();
    if (longWatch || learned <= kWorkerWatchNs || gRunClock.load(std::memory_order_relaxed) != clock ||
        stop_.load(std::memory_order_relaxed))
      return false;
    const int most = std::min(NProcessorNum() - 1, lastWanted_.load(std::memory_order_relaxed));
    int n = longWatchers_.load(std::memory_order_relaxed);
    do {
      if (n >= most) return false;
    } while (!longWatchers_.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    longWatch = true;
    end = start + learned;
    return true;
  }

  void EndWatch(bool& longWatch) {
    if (longWatch) longWatchers_.fetch_sub(1, std::memory_order_relaxed);
    longWatch = false;
  }

  // True when an offer newer than `seen` was made, false at `end` on `clock`, at once when the
  // runner's clock is another by now, and when the pool stops (a test's clock may stand still).
  bool WatchForOffer(uint64_t seen, TRunClock clock, int64_t end) {
    for (int i = 0; offerSeq_.load(std::memory_order_acquire) == seen; ++i) {
      if ((i & 63) == 63) {
        if (gRunClock.load(std::memory_order_relaxed) != clock || NowNs(clock) > end ||
            stop_.load(std::memory_order_relaxed))
          return false;
        YieldWhileWatching();
      }
      CpuRelax();
    }
    return true;
  }

  std::mutex mutex_;
  std::condition_variable work_;  // workers sleep here
  std::condition_variable left_;  // callers wait here for workers to leave their batch
  Offered offers_[kOfferSlots];
  std::vector<std::thread> threads_;  // under the mutex
  std::atomic<int> workers_{0};       // threads_.size()
  std::atomic<int> idle_{0};          // asleep, or about to be (changed under the mutex)
  // Lower half: workers that just left a batch and watch for the next. Upper half: watches that
  // ended without a batch so far, so that an offer can tell which watchers it counted went to
  // sleep before it opened.
  std::atomic<uint64_t> watch_{0};
  static constexpr uint64_t kWatchEnded = uint64_t{1} << 32;
  std::atomic<int> waiters_{0};  // callers asleep in Finish
  std::atomic<uint64_t> offerSeq_{0};  // offers made so far
  std::atomic<bool> stop_{false};
  // The watch after work (LearnWatch), when and on which clock the last hand-off ended, and the
  // workers watching longer than kWorkerWatchNs now. Apart from what watchers spin on: the caller
  // writes here after every hand-off, and sharing their line cost batches of 5 us at 2 threads
  // a fifth more.
  alignas(64) std::atomic<int64_t> lastDoneNs_{kNever};
  std::atomic<TRunClock> lastDoneClock_{nullptr};
  std::atomic<int64_t> watchNs_{kWorkerWatchNs};
  std::atomic<int> longWatchers_{0};
  std::atomic<int> farGaps_{0};  // offers in a row that came after more than kMaxWatchNs
  std::atomic<int> lastWanted_{0};  // workers the last offer asked for
};

// Runs jobs [first, first + count) of the list as one batch in slots 0 upward; true when it
// handed jobs out. `warm`: the run's previous batch was handed out, so its workers are awake.
bool RunBatch(TRunFunc func, const std::vector<void*>& params, int64_t first, int count, int t,
              CostEntry& cost, bool warm) {
  NRunJob jobs[kRunMaxThread];
  Batch b;
  b.func = func;
  b.clock = gRunClock.load(std::memory_order_relaxed);
  b.jobs = jobs;
  int own[kRunMaxThread];  // jobs no worker may take
  int owned = 0;
  const TThreadStartHook hook = gThreadStartHook.load(std::memory_order_acquire);
  for (int s = 0; s < count; ++s) {
    const int64_t j = first + s;
    jobs[s] = NRunJob{s, t, int32_t(kRunParallelCode + j), params[size_t(j)]};
    if (hook != nullptr && !hook(s))
      own[owned++] = s;
    else
      b.order[b.shared++] = s;
  }
  // The caller claims jobs too, so it asks for one worker fewer than there are shared jobs
  // (unless its own jobs keep it busy).
  const int helpers = owned > 0 ? b.shared : b.shared - 1;
  Pool* pool = helpers > 0 ? Pool::Get() : nullptr;
  const int64_t serialBelow = gSerialBelowNs.load(std::memory_order_relaxed);
  const int64_t nsPerJob = cost.nsPerJob.load(std::memory_order_relaxed);
  // small: expected to cost less than a hand-off; kept: a recent hand-off lost.
  // warmWorthy: too small for workers asleep, enough for workers watching.
  const bool warmWorthy = pool != nullptr && serialBelow > 0 && nsPerJob >= 0 &&
                          nsPerJob * count < serialBelow &&
                          nsPerJob * count >= serialBelow / kWarmBatchShare &&
                          nsPerJob >= serialBelow / kWarmJobShare;
  bool handOutSmall = false;
  if (warmWorthy) {
    if (pool->Watching() > 0) {
      handOutSmall = true;
    } else if (cost.unwatched.fetch_add(1, std::memory_order_relaxed) + 1 >=
               cost.probeEvery.load(std::memory_order_relaxed)) {
      pool->Nudge(helpers);
      ++tRunCounts.wakeUps;
      cost.unwatched.store(0, std::memory_order_relaxed);
      cost.probeEvery.store(std::min(cost.probeEvery.load(std::memory_order_relaxed) * 2, kMaxProbe),
                            std::memory_order_relaxed);
    }
  }
  const bool small =
      serialBelow > 0 && nsPerJob >= 0 && nsPerJob * count < serialBelow && !handOutSmall;
  bool kept = false;
  bool outgrew = false;  // would have been kept but is far longer than the batches that lost
  const int64_t keepBound =
      std::max(serialBelow, kKeptOutgrowsWall * cost.keptWallNs.load(std::memory_order_relaxed));
  if (serialBelow > 0 && !small && cost.skip.load(std::memory_order_relaxed) > 0) {
    if (nsPerJob >= 0 && nsPerJob * count >= keepBound) {
      outgrew = true;
    } else {
      cost.skip.fetch_sub(1, std::memory_order_relaxed);
      kept = true;
    }
  }
  const int64_t t0 = b.Now();
  bool handedOut = false;
  // The offer is no job's work: the caller's timing starts again after it.
  int64_t mark = t0;
  if (pool != nullptr && !small && !kept && pool->Offer(&b, helpers, t0)) {
    handedOut = true;
    mark = b.Now();
  }
  for (int i = 0; i < owned; ++i) RunJob(&b, own[i], true, mark);
  if (pool != nullptr && (small || kept)) {
    // Guessed too small to hand out, or kept after hand-offs lost: the caller runs the jobs
    // alone, and hands out the rest after all once the work done shows that handing out pays
    // (the bound below, with the jobs left at the cost per job found so far). A batch guessed
    // small is held to the threshold, after at least two jobs, so that one job held up for a
    // moment (a busy machine preempts the caller) does not wake sleeping workers for the last
    // jobs: such hand-offs were a fifth of the batches of 20 us at a load of 20 on 8 cores. A
    // kept batch is held to a multiple of what the hand-off that set its stretch took: handed
    // out at the threshold, every kept batch of 200 us went to the workers, and 8 threads on two
    // busy cores ran 7x slower than one.
    const int64_t bound = small ? serialBelow : keepBound;
    for (;;) {
      const int k = b.next.load(std::memory_order_relaxed);
      if (k >= b.shared) break;
      const int left = b.shared - k;
      if (left >= 2 && b.callerJobs > 1 && mark - t0 >= bound && left * CallerNsPerJob(b) >= bound) {
        if (pool->Offer(&b, left - 1, mark)) {
          handedOut = true;
          mark = b.Now();
        }
        break;
      }
      b.next.store(k + 1, std::memory_order_relaxed);
      RunJob(&b, b.order[k], true, mark);
    }
  }
  Drain(&b, true, mark);
  if (handedOut) {
    pool->Finish(&b);
    ++tRunCounts.handOuts;
  }
  const int64_t doneNs = handedOut ? b.Now() : 0;  // read only after a hand-off
  if (handedOut) pool->Done(b.clock, doneNs);
  const int64_t wallNs = handedOut ? doneNs - t0 : 0;
  // Every worker has left the batch here, so its sums are complete.
  const int workerJobs = b.workerJobs.load(std::memory_order_relaxed);
  if (b.callerJobs > 0 || workerJobs > 0) {
    const int64_t perJob = b.callerJobs > 0 ? b.callerNs / b.callerJobs
                                            : b.workerNs.load(std::memory_order_relaxed) / workerJobs;
    // The guess for the next batch is the lower of what the last two measured: a job held up for
    // a moment (a busy machine, or a virtual one whose host takes the processor for tens of
    // microseconds) made the next batch of 5 us look long enough to wake sleeping workers for,
    // which cost it 20-40 us. Work that has really grown is learned one batch later.
    const int64_t before = cost.lastNsPerJob.exchange(perJob, std::memory_order_relaxed);
    cost.nsPerJob.store(before >= 0 ? std::min(before, perJob) : perJob, std::memory_order_relaxed);
    if (handedOut && serialBelow > 0) {
      const int64_t serialNs = std::max<int64_t>(perJob * count, 1);
      const int64_t loss = wallNs - serialNs;
      const int64_t waiting = cost.coldLossNs.load(std::memory_order_relaxed);
      if (loss > 0 && (!warm || workerJobs == 0) &&
          (waiting == 0 || waiting + loss <= std::max(kWakeWaitNs, serialNs))) {
        // Workers woken from sleep (the run's first batch, or the first after batches kept on
        // the caller): waking them alone can take longer than the batch, so a later batch,
        // handed to workers awake by then, decides, and this loss counts with its own. Until a
        // worker has joined, the caller runs every job and loses only the offer, so batches go
        // on being handed out while such losses add up to little; past that they count (else a
        // run whose batches alternate between guessed small and handed out would pay a wake-up
        // for every hand-off and never count it).
        cost.coldLossNs.store(waiting + loss, std::memory_order_relaxed);
      } else if (loss > 0) {
        const int64_t lost = loss + cost.coldLossNs.exchange(0, std::memory_order_relaxed);
        const int64_t credit = cost.creditNs.load(std::memory_order_relaxed);
        if (credit >= lost) {
          cost.creditNs.store(credit - lost, std::memory_order_relaxed);
        } else {
          cost.creditNs.store(0, std::memory_order_relaxed);
          const int32_t before = cost.backoff.load(std::memory_order_relaxed);
          const int32_t next = std::clamp(before * 2, kFirstBackoff, kMaxBackoff);
          const int64_t fair = (lost - credit) * kKeptPerLost / serialNs;
          cost.backoff.store(next, std::memory_order_relaxed);
          const int64_t keep = before == 0 ? next : std::clamp<int64_t>(fair, next, 16 * kMaxBackoff);
          cost.keptWallNs.store(wallNs, std::memory_order_relaxed);
          cost.skip.store(int32_t(keep), std::memory_order_relaxed);
        }
      } else {
        // Handing out paid: a batch of a stretch of kept ones handed out after all ends it.
        if (kept || outgrew) cost.skip.store(0, std::memory_order_relaxed);
        if (handOutSmall) cost.probeEvery.store(kFirstProbe, std::memory_order_relaxed);
        cost.backoff.store(0, std::memory_order_relaxed);
        cost.coldLossNs.store(0, std::memory_order_relaxed);
        const int64_t credit = cost.creditNs.load(std::memory_order_relaxed);
        cost.creditNs.store(std::min(credit - loss, kMaxCreditNs), std::memory_order_relaxed);
      }
    }
  }
  if (b.error) std::rethrow_exception(b.error);
  return handedOut;
}

}  // namespace

void* GetParallelFuncParam(void* job, int& threadIndex, int& threadNum, int& jobCode) {
  const NRunJob* j = static_cast<const NRunJob*>(job);
  threadIndex = j->threadIndex;
  threadNum = j->threadNum;
  jobCode = j->jobCode;
  return j->param;
}

void* GetTaskFuncParam(void* job) { return static_cast<const NRunJob*>(job)->param; }

int GetTaskFuncThreadIndex(void* job) { return static_cast<const NRunJob*>(job)->threadIndex; }

TThreadStartHook NSetThreadStartHook(TThreadStartHook hook) {
  return gThreadStartHook.exchange(hook, std::memory_order_acq_rel);
}

TJobStartHook NSetJobStartHook(TJobStartHook hook) {
  return gJobStartHook.exchange(hook, std::memory_order_acq_rel);
}

int64_t NSetRunSerialBelowNs(int64_t ns) { return gSerialBelowNs.exchange(std::max<int64_t>(ns, 0)); }

TRunClock NSetRunClock(TRunClock clock) { return gRunClock.exchange(clock, std::memory_order_acq_rel); }

NRunCounts NRunCallerCounts() { return tRunCounts; }

int NRunWatchingWorkers() {
  Pool* pool = Pool::Get();
  return pool != nullptr ? pool->Watching() : 0;
}

void NRunForgetCosts() {
  for (CostEntry& e : gCost) ForgetCostEntry(e, nullptr);
  if (Pool* pool = Pool::Get()) pool->ForgetWatch();
}

int NRunWorkerCount() {
  Pool* pool = Pool::Get();
  return pool != nullptr ? pool->Workers() : 0;
}

void NRun(NRunInfo* info, const std::vector<void*>& params) {
  if (params.empty()) return;
  if (params.size() == 1 || !NMultiThread() || tParallelJobDepth > 0)
    NSerialRun(info, params);
  else
    NParallelRun(info, params);
}

void NSerialRun(NRunInfo* info, const std::vector<void*>& params) {
  const int n = int(params.size());
  const int threadNum = NMaxThread();
  for (int i = 0; i < n; ++i) {
    NRunJob job{0, threadNum, kRunSerialCode + i, params[size_t(i)]};
    info->func(&job);
    if (!CallbackPercent(info->callback, i, n)) {
      info->status = 1;
      return;
    }
  }
  info->status = 2;
}

void NParallelRun(NRunInfo* info, const std::vector<void*>& params) {
  const int64_t n = int64_t(params.size());
  const int t = NMaxThread(info->threadNum);
  const int64_t batches = (n + t - 1) / t;
  if (info->batch < 0) info->batch = 0;
  // Also a finished run called again: nothing is left to run.
  if (int64_t(info->batch) * t >= n) {
    info->status = 2;
    return;
  }
  const uint64_t start = NTick();
  CostEntry& cost = CostOf(info->func);
  bool warm = false;
  for (;;) {
    const int64_t b = info->batch;
    const int count = int(std::min<int64_t>(t, n - b * t));
    warm = RunBatch(info->func, params, b * t, count, t, cost, warm);
    if (!CallbackPercent(info->callback, int(b), int(batches))) {
      info->status = 1;
      return;
    }
    ++info->batch;
    if (int64_t(info->batch) * t >= n) {
      info->status = 2;
      return;
    }
    if (info->timeLimit != 0 && NTick() - start >= info->timeLimit) return;
  }
}

int NProcessorNum() {
  // The processors this process may use (affinity and cgroup quota), not all the system has.
  // Reading them costs system calls and file reads, and the slice counts ask at every view
  // redraw, so the count is read once.
  static const int count = NUsableProcessorNum("");
  return count;
}

int NMaxThread() {
  const int user = gUserMaxThread.load(std::memory_order_relaxed);
  if (user > 0) return user;
  return std::clamp(NProcessorNum(), 1, int(kRunMaxThread));
}

int NMaxThread(int request) {
  const int limit = NMaxThread();
  return request > 0 && request < limit ? request : limit;
}

void NSetMaxThread(int n) {
  gUserMaxThread.store(n <= 0 ? 0 : std::min(n, int(kRunMaxThread)), std::memory_order_relaxed);
}

bool NMaxThreadAuto() { return gUserMaxThread.load(std::memory_order_relaxed) == 0; }

bool NMultiThread() { return gMultiThread.load(std::memory_order_relaxed); }

void NSetMultiThread(bool on) { gMultiThread.store(on, std::memory_order_relaxed); }

int NProperThread(int n) { return std::max(1, std::min(n, NMaxThread())); }

int NProperSliceNum(int items, int minPerSlice) {
  if (items <= minPerSlice) return 1;
  int t = NMaxThread();
  while ((int64_t(items) + t - 1) / t < minPerSlice) {
    if (t < 4) return 1;
    t /= 2;
  }
  return t;
}

uint64_t NRunThreadMs(uint64_t n) {
  std::vector<CNRunVoidTread::Param> params(size_t(n), 0);
  const uint64_t start = NTick();
  NRun<CNRunVoidTread>(params);
  return NTick() - start;
}

namespace {
// Signed 32-bit arithmetic that wraps instead of overflowing; division by zero gives 0 and
// INT32_MIN / -1 wraps to INT32_MIN.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t WrapDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return int32_t(0u - uint32_t(a));
  return a / b;
}
}  // namespace

int32_t CNRunTheoreticalTread::Step(int32_t p, int32_t v) {
  const int32_t a = WrapMul(WrapAdd(WrapAdd(p, 2), v), v);
  const int32_t b = WrapDiv(a, WrapAdd(WrapAdd(p, 1), a));
  const int32_t c = WrapMul(WrapAdd(WrapAdd(p, 20), b), b);
  return WrapDiv(c, WrapAdd(WrapAdd(p, 10), c));
}

void CNRunTheoreticalTread::Func(void* job) {
  Param* param = static_cast<Param*>(GetTaskFuncParam(job));
  int passes = 0;
  int count = 0;
  if (param->kind == 0) {
    passes = 30;
    count = kSide * kSide;
  } else if (param->kind == 1) {
    passes = 3000;
    count = 128 * 128;
  }
  int32_t sum = 0;
  int32_t* values = param->buffer;
  for (int p = 0; p < passes; ++p)
    for (int i = 0; i < count; ++i) {
      values[i] = Step(p, values[i]);
      sum = WrapAdd(sum, values[i]);
    }
  param->sum = sum;
}

uint64_t NRunTheoretical(int kind) {
  constexpr size_t kValues = size_t(CNRunTheoreticalTread::kSide) * CNRunTheoreticalTread::kSide;
  struct FreeDeleter {
    void operator()(int32_t* p) const { std::free(p); }
  };
  // calloc: zero pages come from the system without being written first.
  std::vector<std::unique_ptr<int32_t, FreeDeleter>> buffers;
  for (int i = 0; i < kRunMaxThread; ++i) {
    buffers.emplace_back(static_cast<int32_t*>(std::calloc(kValues, sizeof(int32_t))));
    if (!buffers.back()) return 0;  // no memory for the benchmark: nothing measured
  }
  std::vector<CNRunTheoreticalTread::Param> params(static_cast<size_t>(NMaxThread()));
  for (size_t i = 0; i < params.size(); ++i) params[i] = {kind, buffers[i].get(), 0};
  const uint64_t start = NTick();
  NRun<CNRunTheoreticalTread>(params);
  return NTick() - start;
}

}  // namespace kelm
