#include "kelm/base/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"
#include "kelm/base/usable_cpus.h"
#include "tests/support/timed_barrier.h"

namespace kelm {
namespace {

std::atomic<uint64_t> gFakeTick{0};
uint64_t FakeTick() { return gFakeTick.load(); }

// Saves and restores every piece of process-wide state a run test may change.
class RunState : public testing::Test {
 protected:
  void SetUp() override {
    userLimit_ = NMaxThreadAuto() ? 0 : NMaxThread();
    multi_ = NMultiThread();
    tick_ = SetTickSource(&FakeTick);
    gFakeTick = 1'000'000;
    hook_ = NSetThreadStartHook(nullptr);
    jobHook_ = NSetJobStartHook(nullptr);
    serialBelow_ = NSetRunSerialBelowNs(kRunSerialBelowNs);
    runClock_ = NSetRunClock(nullptr);
    NRunForgetCosts();  // also under --gtest_repeat, as the process's first run of each function
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
  }
  void TearDown() override {
    NSetMaxThread(userLimit_);
    NSetMultiThread(multi_);
    SetTickSource(tick_);
    NSetThreadStartHook(hook_);
    NSetJobStartHook(jobHook_);
    NSetRunSerialBelowNs(serialBelow_);
    NSetRunClock(runClock_);
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
  }
  int userLimit_ = 0;
  bool multi_ = true;
  TTickSource tick_ = nullptr;
  TThreadStartHook hook_ = nullptr;
  TJobStartHook jobHook_ = nullptr;
  int64_t serialBelow_ = 0;
  TRunClock runClock_ = nullptr;
};

// What one job saw, and when it ran relative to the others.
struct Seen {
  int slot = -1, threadNum = -1, code = -1, runs = 0;
  std::thread::id thread;
  int startSeq = -1, endSeq = -1;
};
std::atomic<int> gSeq{0};

void RecordJob(void* job) {
  int slot = 0, threadNum = 0, code = 0;
  Seen* s = static_cast<Seen*>(GetParallelFuncParam(job, slot, threadNum, code));
  s->startSeq = gSeq++;
  s->slot = slot;
  s->threadNum = threadNum;
  s->code = code;
  s->thread = std::this_thread::get_id();
  ++s->runs;
  EXPECT_EQ(GetTaskFuncParam(job), s);
  EXPECT_EQ(GetTaskFuncThreadIndex(job), slot);
  std::this_thread::sleep_for(std::chrono::microseconds(200));  // let batch members overlap
  s->endSeq = gSeq++;
}

std::vector<void*> Pointers(std::vector<Seen>& seen) {
  std::vector<void*> list;
  for (auto& s : seen) list.push_back(&s);
  return list;
}

std::vector<double> gPercents;
bool gCancel = false;
// Every report passes the throttle: the tick moves a second on each report.
bool RecordPercent(CCallbackInfo info) {
  gPercents.push_back(info.percent);
  return !gCancel;
}

class RunThreads : public RunState {
 protected:
  void SetUp() override {
    RunState::SetUp();
    gPercents.clear();
    gCancel = false;
    gSeq = 0;
  }
};

TEST_F(RunThreads, EmptyListLeavesStatusParallelPathReportsDone) {
  std::vector<void*> none;
  NRunInfo info(&RecordJob, &RecordPercent);
  info.status = 7;
  NRun(&info, none);
  EXPECT_EQ(info.status, 7);
  NParallelRun(&info, none);
  EXPECT_EQ(info.status, 2);
  EXPECT_TRUE(gPercents.empty());
}

TEST_F(RunThreads, OneJobRunsOnTheCallingThread) {
  NSetMaxThread(6);
  std::vector<Seen> seen(1);
  NRunInfo info(&RecordJob);
  info.threadNum = 3;
  NRun(&info, Pointers(seen));
  EXPECT_EQ(info.status, 2);
  EXPECT_EQ(seen[0].slot, 0);
  EXPECT_EQ(seen[0].code, 2000000);
  EXPECT_EQ(seen[0].threadNum, 6);  // the global limit, not the request
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
}

TEST_F(RunThreads, SeventeenJobsRunAsBatchesOf16And1) {
  NSetMaxThread(16);
  std::vector<Seen> seen(17);
  NRunInfo info(&RecordJob, [](CCallbackInfo i) {
    gFakeTick += 1000;
    return RecordPercent(i);
  });
  gFakeTick += 1000;
  NRun(&info, Pointers(seen));
  EXPECT_EQ(info.status, 2);
  EXPECT_EQ(info.batch, 2);
  EXPECT_EQ(gPercents, (std::vector<double>{0.0, 50.0}));
  for (int j = 0; j < 17; ++j) {
    EXPECT_EQ(seen[j].runs, 1);
    EXPECT_EQ(seen[j].slot, j % 16);
    EXPECT_EQ(seen[j].threadNum, 16);
    EXPECT_EQ(seen[j].code, 1000000 + j);
  }
  // The second batch starts only after every job of the first has ended.
  int lastEnd = 0;
  for (int j = 0; j < 16; ++j) lastEnd = std::max(lastEnd, seen[j].endSeq);
  EXPECT_GT(seen[16].startSeq, lastEnd);
}

TEST_F(RunThreads, CancelStopsAfterTheFirstBatchOrJob) {
  NSetMaxThread(4);
  struct Case {
    bool multi;
    int jobs;
    int ran;
    int batch;
  } cases[] = {{false, 9, 1, 0}, {true, 9, 4, 0}, {true, 3, 3, 0}, {false, 1, 1, 0}};
  for (const Case& c : cases) {
    NSetMultiThread(c.multi);
    std::vector<Seen> seen(size_t(c.jobs));
    gCancel = true;
    gPercents.clear();
    gFakeTick += 1000;
    NRunInfo info(&RecordJob, &RecordPercent);
    NRun(&info, Pointers(seen));
    EXPECT_EQ(info.status, 1) << c.multi << " " << c.jobs;
    EXPECT_EQ(info.batch, c.batch);
    int ran = 0;
    for (auto& s : seen) ran += s.runs;
    EXPECT_EQ(ran, c.ran) << c.multi << " " << c.jobs;
    EXPECT_EQ(gPercents.size(), 1u);
  }
}

TEST_F(RunThreads, SerialPathReportsEveryJob) {
  NSetMaxThread(3);
  NSetMultiThread(false);
  std::vector<Seen> seen(4);
  NRunInfo info(&RecordJob, [](CCallbackInfo i) {
    gFakeTick += 1000;
    return RecordPercent(i);
  });
  info.threadNum = 2;
  gFakeTick += 1000;
  NRun(&info, Pointers(seen));
  EXPECT_EQ(info.status, 2);
  EXPECT_EQ(gPercents, (std::vector<double>{0, 25, 50, 75}));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].slot, 0);
    EXPECT_EQ(seen[i].threadNum, 3);
    EXPECT_EQ(seen[i].code, 2000000 + i);
    EXPECT_EQ(seen[i].thread, std::this_thread::get_id());
  }
}

// Each batch takes 60 ms of the fake clock; a 100 ms limit lets each call run two batches.
void SlowJob(void* job) {
  int slot = 0, n = 0, code = 0;
  auto* runs = static_cast<std::atomic<int>*>(GetParallelFuncParam(job, slot, n, code));
  ++*runs;
  if (slot == 0) gFakeTick += 60;
}

TEST_F(RunThreads, TimeLimitedRunResumesAtTheNextBatch) {
  NSetMaxThread(2);
  std::vector<std::atomic<int>> runs(10);
  std::vector<void*> list;
  for (auto& r : runs) list.push_back(&r);
  NRunInfo info(&SlowJob);
  info.timeLimit = 100;
  std::vector<int> batchAfterCall;
  for (int call = 0; call < 10 && info.status == 0; ++call) {
    NRun(&info, list);
    batchAfterCall.push_back(info.batch);
    if (info.status == 0) {
      int ran = 0;
      for (auto& r : runs) ran += r;
      EXPECT_EQ(ran, info.batch * 2);
    }
  }
  EXPECT_EQ(batchAfterCall, (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(info.status, 2);
  for (auto& r : runs) EXPECT_EQ(r.load(), 1);
  // Called again after the end: nothing runs twice.
  NRun(&info, list);
  EXPECT_EQ(info.status, 2);
  for (auto& r : runs) EXPECT_EQ(r.load(), 1);
}

// A deterministic result per job, built in the scratch buffer of the job's slot: two jobs
// sharing a slot at the same time would corrupt each other's sums.
struct SliceJob {
  struct Param {
    int index;
    uint64_t out;
    int runs;
  };
  static std::vector<std::vector<uint64_t>>* scratch;
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    Param* p = static_cast<Param*>(GetParallelFuncParam(job, slot, n, code));
    std::vector<uint64_t>& buf = (*scratch)[size_t(slot)];
    for (size_t k = 0; k < buf.size(); ++k) buf[k] = uint64_t(p->index) * 2654435761u + k * k;
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : buf) h = (h ^ v) * 1099511628211ull;
    p->out = h;
    ++p->runs;
  }
};
std::vector<std::vector<uint64_t>>* SliceJob::scratch = nullptr;

std::vector<SliceJob::Param> RunSlices(int jobs) {
  std::vector<std::vector<uint64_t>> scratch(16, std::vector<uint64_t>(1024));
  SliceJob::scratch = &scratch;
  std::vector<SliceJob::Param> params(static_cast<size_t>(jobs));
  for (int i = 0; i < jobs; ++i) params[size_t(i)] = {i, 0, 0};
  NRun<SliceJob>(params);
  SliceJob::scratch = nullptr;
  return params;
}

TEST_F(RunThreads, ParallelEqualsSerialAtLimits1To16) {
  NSetMultiThread(false);
  const auto serial = RunSlices(40);
  NSetMultiThread(true);
  for (int limit : {1, 2, 16}) {
    NSetMaxThread(limit);
    const auto parallel = RunSlices(40);
    for (size_t i = 0; i < serial.size(); ++i) {
      EXPECT_EQ(parallel[i].out, serial[i].out) << "limit " << limit << " job " << i;
      EXPECT_EQ(parallel[i].runs, 1);
    }
  }
}

bool FailOddSlots(int slot) { return slot % 2 == 0; }
bool FailAll(int) { return false; }

TEST_F(RunThreads, JobsWhoseThreadCannotStartRunInline) {
  NSetMaxThread(4);
  for (TThreadStartHook hook : {&FailOddSlots, &FailAll}) {
    NSetThreadStartHook(hook);
    std::vector<Seen> seen(10);
    NRunInfo info(&RecordJob);
    NRun(&info, Pointers(seen));
    EXPECT_EQ(info.status, 2);
    for (int j = 0; j < 10; ++j) {
      EXPECT_EQ(seen[j].runs, 1);
      EXPECT_EQ(seen[j].slot, j % 4);
      EXPECT_EQ(seen[j].code, 1000000 + j);
      // Refused jobs run on the calling thread; the others on whichever thread claims them.
      if (!hook(j % 4)) {
        EXPECT_EQ(seen[j].thread, std::this_thread::get_id()) << j;
      }
    }
    // Batches stay apart also with inline jobs.
    for (int j = 4; j < 10; ++j)
      for (int k = 0; k < (j / 4) * 4; ++k) EXPECT_GT(seen[j].startSeq, seen[k].endSeq);
  }
}

using testing_threads::TimedBarrier;
TimedBarrier gBarrier;

struct BarrierSeen {
  int slot = -1;
  bool met = false;
};
void BarrierJob(void* job) {
  int slot = 0, n = 0, code = 0;
  auto* s = static_cast<BarrierSeen*>(GetParallelFuncParam(job, slot, n, code));
  s->slot = slot;
  s->met = gBarrier.Arrive();
}

TEST_F(RunThreads, EverySlotOfABatchRunsAtTheSameTime) {
  NSetRunSerialBelowNs(0);  // hand out whatever earlier runs measured
  for (const int limit : {2, 3, 8, 16}) {
    NSetMaxThread(limit);
    gBarrier.Reset(limit);
    std::vector<BarrierSeen> seen(size_t(3 * limit));
    std::vector<void*> list;
    for (auto& s : seen) list.push_back(&s);
    NRunInfo info(&BarrierJob);
    NRun(&info, list);
    EXPECT_EQ(info.status, 2);
    for (size_t j = 0; j < seen.size(); ++j) {
      EXPECT_TRUE(seen[j].met) << "limit " << limit << " job " << j;
      EXPECT_EQ(seen[j].slot, int(j) % limit);
    }
  }
}

// Random job counts at several limits, cancelled after every batch in turn: each job runs at
// most once, in its slot, with its code; the jobs of later batches never run; and no two jobs
// ever hold one slot at the same time.
struct CountJob {
  std::atomic<int> runs{0};
  int slot = -1, threadNum = -1, code = -1;
};
std::atomic<int> gSlotBusy[16];
std::atomic<int> gSlotClash{0};
void CountingJob(void* job) {
  int slot = 0, n = 0, code = 0;
  auto* c = static_cast<CountJob*>(GetParallelFuncParam(job, slot, n, code));
  if (gSlotBusy[slot].exchange(1) != 0) ++gSlotClash;
  c->slot = slot;
  c->threadNum = n;
  c->code = code;
  ++c->runs;
  gSlotBusy[slot].store(0);
}
int gCallsBeforeCancel = -1;
bool CancelAtCall(CCallbackInfo) {
  gFakeTick += 1000;  // every report passes the throttle
  return gCallsBeforeCancel-- != 0;
}

TEST_F(RunThreads, RandomCountsCancelledAtEveryBatch) {
  std::mt19937 rng(19);
  for (const int limit : {1, 2, 3, 8, 16}) {
    NSetMaxThread(limit);
    for (int round = 0; round < 2; ++round) {
      const int n = int(rng() % 1001);
      const int batches = (n + limit - 1) / limit;
      // -1: not cancelled.
      for (int cancel = -1; cancel < batches; ++cancel) {
        std::vector<CountJob> jobs(static_cast<size_t>(n));
        std::vector<void*> list;
        for (auto& j : jobs) list.push_back(&j);
        gCallsBeforeCancel = cancel;
        gFakeTick += 1000;
        NRunInfo info(&CountingJob, &CancelAtCall);
        NRun(&info, list);
        const int ran = cancel < 0 ? n : std::min(n, (cancel + 1) * limit);
        const bool parallel = n > 1;  // also at a limit of 1: batches of one
        if (n == 0) {
          EXPECT_EQ(info.status, 0);
          continue;
        }
        EXPECT_EQ(info.status, cancel < 0 ? 2 : 1) << limit << " " << n << " " << cancel;
        if (parallel) {
          EXPECT_EQ(info.batch, cancel < 0 ? batches : cancel);
        }
        bool ok = true;
        for (int j = 0; j < n && ok; ++j) {
          const CountJob& c = jobs[size_t(j)];
          if (j >= (parallel ? ran : (cancel < 0 ? n : std::min(n, cancel + 1)))) {
            ok = c.runs == 0;
            continue;
          }
          ok = c.runs == 1 && c.slot == (parallel ? j % limit : 0) &&
               c.code == (parallel ? 1000000 : 2000000) + j &&
               c.threadNum == (parallel ? limit : NMaxThread());
        }
        EXPECT_TRUE(ok) << "limit " << limit << " jobs " << n << " cancel at " << cancel;
        if (!ok) return;
      }
    }
  }
  EXPECT_EQ(gSlotClash.load(), 0);
}

// Runs from more threads at once than batches can be handed out together: every run still runs
// each of its jobs once, in its slot, with no two jobs of one run in a slot at the same time,
// whether its batches went to the workers or stayed on its own thread.
struct CallerJob {
  std::atomic<int>* slotBusy;  // the run's own slots
  std::atomic<int>* clashes;
  std::atomic<int> runs{0};
  int slot = -1, code = -1;
};
void CallerCountingJob(void* job) {
  int slot = 0, n = 0, code = 0;
  auto* c = static_cast<CallerJob*>(GetParallelFuncParam(job, slot, n, code));
  if (c->slotBusy[slot].exchange(1) != 0) ++*c->clashes;
  c->slot = slot;
  c->code = code;
  ++c->runs;
  std::this_thread::yield();
  c->slotBusy[slot].store(0);
}

TEST_F(RunThreads, ManyCallersAtOnceEachRunEveryJobOnceInItsSlot) {
  NSetRunSerialBelowNs(0);  // hand out every batch that can be
  constexpr int kCallers = 40, kJobs = 37, kRuns = 20;
  for (const int limit : {3, 8}) {
    NSetMaxThread(limit);
    std::vector<int> failures(kCallers, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
      callers.emplace_back([c, limit, &failures] {
        std::atomic<int> busy[16] = {};
        std::atomic<int> clashes{0};
        for (int r = 0; r < kRuns; ++r) {
          std::vector<CallerJob> jobs(kJobs);
          std::vector<void*> list;
          for (auto& j : jobs) {
            j.slotBusy = busy;
            j.clashes = &clashes;
            list.push_back(&j);
          }
          NRunInfo info(&CallerCountingJob);
          NRun(&info, list);
          if (info.status != 2) ++failures[size_t(c)];
          for (int j = 0; j < kJobs; ++j) {
            const CallerJob& job = jobs[size_t(j)];
            if (job.runs.load() != 1 || job.slot != j % limit || job.code != 1000000 + j) ++failures[size_t(c)];
          }
        }
        failures[size_t(c)] += clashes.load();
      });
    for (std::thread& t : callers) t.join();
    for (int c = 0; c < kCallers; ++c) EXPECT_EQ(failures[size_t(c)], 0) << "limit " << limit << " caller " << c;
  }
}

// A job that throws: the rest of its batch still runs, no later batch starts, the status and
// batch index stay, and the exception reaches the caller on every path.
struct ThrowJob {
  std::atomic<int> runs{0};
  bool fail = false;
};
void MaybeThrow(void* job) {
  auto* t = static_cast<ThrowJob*>(GetTaskFuncParam(job));
  ++t->runs;
  if (t->fail) throw std::runtime_error("job failed");
}

TEST_F(RunThreads, AJobThatThrowsStopsTheRunAfterItsBatch) {
  for (const int limit : {1, 2, 8, 0}) {  // 0: multithreading off
    NSetMaxThread(std::max(limit, 1));
    NSetMultiThread(limit != 0);
    std::vector<ThrowJob> jobs(40);
    jobs[19].fail = true;
    std::vector<void*> list;
    for (auto& j : jobs) list.push_back(&j);
    NRunInfo info(&MaybeThrow);
    EXPECT_THROW(NRun(&info, list), std::runtime_error) << limit;
    EXPECT_EQ(info.status, 0);
    const int t = std::max(limit, 1);
    // Serially the run stops at the failing job; in parallel at the end of its batch.
    const int ran = limit == 0 ? 20 : (19 / t + 1) * t;
    if (limit != 0) {
      EXPECT_EQ(info.batch, 19 / t);
    }
    for (int j = 0; j < 40; ++j) EXPECT_EQ(jobs[size_t(j)].runs.load(), j < ran ? 1 : 0) << limit << " " << j;
  }
}

// A job that runs a run of its own: the inner run is serial in the calling job, so it cannot
// wait for threads its own batch holds; a direct inner parallel run finishes as well.
struct NestedJob {
  std::thread::id outer;
  std::vector<Seen> inner = std::vector<Seen>(5);
  std::vector<Seen> direct = std::vector<Seen>(12);
};
void NestedOuter(void* job) {
  auto* p = static_cast<NestedJob*>(GetTaskFuncParam(job));
  p->outer = std::this_thread::get_id();
  NRunInfo inner(&RecordJob);
  NRun(&inner, Pointers(p->inner));
  EXPECT_EQ(inner.status, 2);
  NRunInfo direct(&RecordJob);
  NParallelRun(&direct, Pointers(p->direct));
  EXPECT_EQ(direct.status, 2);
}

TEST_F(RunThreads, NestedRunsRunSeriallyInTheCallingJob) {
  for (const int limit : {2, 8, 16}) {
    NSetMaxThread(limit);
    std::vector<NestedJob> jobs(size_t(2 * limit + 1));
    std::vector<void*> list;
    for (auto& j : jobs) list.push_back(&j);
    NRunInfo info(&NestedOuter);
    NRun(&info, list);
    EXPECT_EQ(info.status, 2);
    for (const NestedJob& j : jobs) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(j.inner[size_t(i)].runs, 1);
        EXPECT_EQ(j.inner[size_t(i)].code, 2000000 + i);
        EXPECT_EQ(j.inner[size_t(i)].slot, 0);
        EXPECT_EQ(j.inner[size_t(i)].thread, j.outer);
      }
      for (int i = 0; i < 12; ++i) EXPECT_EQ(j.direct[size_t(i)].runs, 1);
    }
  }
}

// ---- When the runner hands a batch out ----
//
// These tests run on a clock of their own (NSetRunClock), which moves only as their jobs say, so
// that what the runner measures, and so what it decides, is the same on a busy machine (two cores
// shared with other processes, under ThreadSanitizer) as on a quiet one; and they count the
// batches the runner handed out (NRunCallerCounts) rather than watch where jobs ran, which a
// worker kept from the processor can change. A job on the calling thread spends its time as it
// runs; a job on a worker spends none, unless its batch is timed (see TimedJob).
std::thread::id gCaller;
std::atomic<int64_t> gRunNowNs{0};

// A batch whose hand-off the test times: its job count, when it began on the test clock, how many
// of its jobs are timed and how many ran on workers.
struct TimedBatch {
  int jobs = 0;
  std::atomic<int64_t> start{-1};
  std::atomic<int> timed{0};
  std::atomic<int> onWorkers{0};
  std::atomic<bool> noWorker{false};  // the calling thread waited for a worker in vain
  void Reset(int n) {
    jobs = n;
    start = -1;
    timed = 0;
    onWorkers = 0;
    noWorker = false;
  }
};
// Set by a job of a timed batch on the calling thread: the runner's next reading of the clock
// there ends that job.
thread_local TimedBatch* tUntimedJob = nullptr;

int64_t TestRunClock() {
  const int64_t now = gRunNowNs.load();
  if (tUntimedJob != nullptr) {
    ++tUntimedJob->timed;
    tUntimedJob = nullptr;
  }
  return now;
}

bool OnCaller() { return std::this_thread::get_id() == gCaller; }

// The runner's clock from here to the end of the test, the calling thread being this one. Like a
// steady clock it never goes back: a second on, so that workers still watching on it since an
// earlier test stop.
void StartTestClock() {
  gCaller = std::this_thread::get_id();
  gRunNowNs += 1'000'000'000;
  tUntimedJob = nullptr;
  NSetRunClock(&TestRunClock);
}

int64_t HandOuts() { return NRunCallerCounts().handOuts; }

// Waits up to 5 s of real time for other threads to make `done` true; returns whether they did.
template <class Done>
bool WaitUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// A job's work: on the calling thread it moves the clock; a worker's costs the runner nothing here.
void Spend(int64_t ns) {
  if (OnCaller()) gRunNowNs += ns;
}

// A job of a timed batch. On the calling thread it waits (up to 5 s) until a worker has joined the
// batch, so that the batch is in fact shared, and spends `callerNs`. On a worker it ends
// `workerEndNs` after the batch began: it sets the clock there once every other job of the batch
// is timed, so that the time shows in the caller's reading after the batch (the hand-off's length)
// and in no job's cost, as with a worker that ends its job late.
void TimedJob(TimedBatch& b, int64_t callerNs, int64_t workerEndNs) {
  int64_t unset = -1;
  b.start.compare_exchange_strong(unset, gRunNowNs.load());  // read before any job of it spent
  if (OnCaller()) {
    if (!WaitUntil([&b] { return b.onWorkers.load() > 0 || b.noWorker.load(); })) b.noWorker = true;
    gRunNowNs += callerNs;
    tUntimedJob = &b;
    return;
  }
  ++b.onWorkers;
  ++b.timed;
  WaitUntil([&b] { return b.timed.load() >= b.jobs; });
  const int64_t end = b.start.load() + workerEndNs;
  int64_t now = gRunNowNs.load();
  while (now < end && !gRunNowNs.compare_exchange_weak(now, end)) {
  }
}

int JobIndex(void* job) {
  int slot = 0, threadNum = 0, code = 0;
  GetParallelFuncParam(job, slot, threadNum, code);
  return code - kRunParallelCode;
}

std::vector<void*> IntPointers(std::vector<int>& params) {
  std::vector<void*> list;
  for (int& p : params) list.push_back(&p);
  return list;
}

void TinyJob(void*) { Spend(1'000); }
void SlowAfterAll(void* job) {
  if (*static_cast<int*>(GetTaskFuncParam(job)) != 0) Spend(5'000'000);
}

TEST_F(RunThreads, SmallBatchesStayOnTheCallingThread) {
  // Batches of 8 jobs of 1 us, under the threshold of 20 us, stay on the calling thread once
  // their cost is known.
  NSetMaxThread(8);
  StartTestClock();
  std::vector<int> params(800, 0);
  std::vector<void*> list = IntPointers(params);
  NRunInfo learn(&TinyJob);
  NRun(&learn, list);  // learns the cost
  const int64_t before = HandOuts();
  NRunInfo info(&TinyJob);
  NRun(&info, list);
  EXPECT_EQ(info.status, 2);
  EXPECT_EQ(HandOuts() - before, 0);

  // A batch guessed small that turns out long is handed out after its first jobs.
  NRunInfo cheap(&SlowAfterAll);
  NRun(&cheap, list);  // all zero: cheap
  for (int& p : params) p = 1;
  const int64_t beforeSlow = HandOuts();
  NRunInfo slow(&SlowAfterAll);
  const std::vector<void*> eight(list.begin(), list.begin() + 8);
  NRun(&slow, eight);
  EXPECT_EQ(slow.status, 2);
  EXPECT_EQ(HandOuts() - beforeSlow, 1) << "a batch found to be long is handed out";
}

// Jobs of 3 ms, two to a batch. In the first batch the worker's job ends 23 ms after the batch
// began, as a worker woken from sleep on a busy or virtual machine can.
TimedBatch gLateWake;
void LateWakeThreeMs(void* job) {
  if (JobIndex(job) < 2)
    TimedJob(gLateWake, 3'000'000, 23'000'000);
  else
    Spend(3'000'000);
}

TEST_F(RunThreads, ALateWakeOfSleepingWorkersDoesNotKeepTheRunOnTheCaller) {
  // The first batch loses to its late worker (23 ms against 6 ms alone). That measures the
  // wake-up, not the hand-off: the next batch, whose worker has just worked and is awake, is
  // handed out again (a loss counted at once would keep the following batches on the caller).
  // The runner learns per job function, so this holds for the function's first run (the fixture
  // makes the runner forget). Two batches only, so that nothing after the second can lose.
  NSetMaxThread(2);
  StartTestClock();
  gLateWake.Reset(2);
  std::vector<int> params(4, 0);
  const int64_t before = HandOuts();
  NRunInfo info(&LateWakeThreeMs);
  NRun(&info, IntPointers(params));
  EXPECT_EQ(info.status, 2);
  ASSERT_EQ(gLateWake.onWorkers.load(), 1) << "the first batch was not shared";
  EXPECT_EQ(HandOuts() - before, 2) << "the second batch ran on the caller alone";
}

// Jobs of 1 ms, four to a batch, the caller keeping slots 2 and 3. In the first two batches a
// worker's job ends 21 ms after its batch began, as on a machine whose processors other processes
// hold: both hand-offs lose 17 ms against 4 ms alone.
TimedBatch gKeptLost[2];
bool KeptKeepsSlots2And3(int slot) { return slot < 2; }
void KeptOneMs(void* job) {
  const int batch = JobIndex(job) / 4;
  if (batch < 2)
    TimedJob(gKeptLost[batch], 1'000'000, 21'000'000);
  else
    Spend(1'000'000);
}

TEST_F(RunThreads, BatchesKeptOnTheCallerAfterHandOffsLostStayThereWhole) {
  // The second loss keeps the next four batches on the caller. Each of them passes the threshold
  // after its first job but stays far shorter than the losing hand-offs took, so it must not hand
  // out the rest: handed out at the threshold, every kept batch of a long run went to the
  // workers, and 8 threads on two busy cores ran 7x slower than one.
  NSetMaxThread(4);
  StartTestClock();
  for (TimedBatch& b : gKeptLost) b.Reset(4);
  std::vector<int> params(24, 0);
  NSetThreadStartHook(&KeptKeepsSlots2And3);
  const int64_t before = HandOuts();
  NRunInfo info(&KeptOneMs);
  NRun(&info, IntPointers(params));
  EXPECT_EQ(info.status, 2);
  ASSERT_GT(gKeptLost[0].onWorkers.load(), 0);
  ASSERT_GT(gKeptLost[1].onWorkers.load(), 0);
  EXPECT_EQ(HandOuts() - before, 2) << "a kept batch was handed out";
}

// One job function for short and long batches, four jobs to a batch. Short: jobs of 1 ms, the
// caller keeping slots 2 and 3, a worker's job ending 6 ms after its batch began, so that each
// batch is handed out and loses 2 ms. Long: jobs of 20 ms, nothing held back.
std::atomic<bool> gLongJobs{false};
TimedBatch gShortLost[2];
bool ShortKeepsSlots2And3(int slot) { return gLongJobs.load() || slot < 2; }
void ShortThenLong(void* job) {
  if (gLongJobs.load())
    Spend(20'000'000);
  else
    TimedJob(gShortLost[JobIndex(job) / 4], 1'000'000, 6'000'000);
}

TEST_F(RunThreads, BatchesFarLongerThanThoseThatLostAreHandedOutAfterAll) {
  // Two short batches lose, which keeps the function's next four batches on the caller. Every
  // batch of the long run that follows in the same process is still handed out: its first once
  // the work done shows it is far longer than the losing hand-offs took, which ends the stretch
  // of kept batches, and the next ones at once. Kept whatever their length, radius-512 dabs ran
  // serially after radius-128 ones had lost.
  NSetMaxThread(4);
  StartTestClock();
  gLongJobs = false;
  for (TimedBatch& b : gShortLost) b.Reset(4);
  std::vector<int> params(8, 0);
  NSetThreadStartHook(&ShortKeepsSlots2And3);
  NRunInfo shortRun(&ShortThenLong);
  NRun(&shortRun, IntPointers(params));
  EXPECT_EQ(shortRun.status, 2);
  ASSERT_GT(gShortLost[0].onWorkers.load(), 0);
  ASSERT_GT(gShortLost[1].onWorkers.load(), 0);
  gLongJobs = true;
  params.resize(12);
  const int64_t before = HandOuts();
  NRunInfo longRun(&ShortThenLong);
  NRun(&longRun, IntPointers(params));
  EXPECT_EQ(longRun.status, 2);
  EXPECT_EQ(HandOuts() - before, 3) << "a long batch ran on the caller alone";
}

// Jobs of 12 us of work.
void SpendTwelveUs(void*) { Spend(12'000); }

// A start hook that notes, for each batch of two, the calling thread's counts before its hand-off
// is decided (right after the hook). In the batch after the runner woke sleeping workers, it first
// waits (up to 5 s) until one of them watches, as they do within microseconds on a quiet machine;
// on the test clock the watch lasts until the jobs have spent 50 us, so it still does then.
std::vector<NRunCounts> gCountsAtBatch;
bool NoteBatchAndWaitForAWatcher(int slot) {
  if (slot != 1) return true;
  const NRunCounts counts = NRunCallerCounts();
  if (!gCountsAtBatch.empty() && counts.wakeUps > gCountsAtBatch.back().wakeUps)
    WaitUntil([] { return NRunWatchingWorkers() > 0; });
  gCountsAtBatch.push_back(counts);
  return true;
}

// The run of the test below; 0 when it went as it should, else what went wrong on stderr.
int RunBatchesTooShortForSleepingWorkers() {
  NSetMaxThread(2);
  NSetRunSerialBelowNs(100'000);
  StartTestClock();
  std::vector<int> params(2000, 0);
  std::vector<void*> list = IntPointers(params);
  const std::vector<void*> two(list.begin(), list.begin() + 2);
  NSetThreadStartHook(&FailAll);
  NRunInfo learn(&SpendTwelveUs);
  NRun(&learn, two);  // the cost, learned on the calling thread alone
  gCountsAtBatch.clear();
  NSetThreadStartHook(&NoteBatchAndWaitForAWatcher);
  NRunInfo run(&SpendTwelveUs);
  NRun(&run, list);
  gCountsAtBatch.push_back(NRunCallerCounts());
  const std::vector<NRunCounts>& at = gCountsAtBatch;
  size_t wake = 0;  // the first batch that woke workers
  while (wake + 2 < at.size() && at[wake + 1].wakeUps == at[wake].wakeUps) ++wake;
  if (run.status != 2 || at.size() != 1001) return std::fprintf(stderr, "the run did not end\n"), 1;
  if (wake + 2 >= at.size()) return std::fprintf(stderr, "sleeping workers were never woken\n"), 2;
  if (at[wake + 1].handOuts != at[0].handOuts)
    return std::fprintf(stderr, "handed out before a worker watched\n"), 3;
  if (at[wake + 2].handOuts == at[wake + 1].handOuts)
    return std::fprintf(stderr, "the batch after the wake-up ran on the caller\n"), 4;
  return 0;
}

TEST_F(RunThreads, BatchesTooShortToWakeWorkersForGoToWorkersWokenToWatch) {
  // Under a threshold of 100 us, batches of 24 us in two jobs are too short to hand to sleeping
  // workers and long enough for watching ones. With every worker asleep, the caller wakes them
  // now and then without handing anything out; the woken ones watch, and the batch after goes
  // to them. Left on the caller, such runs at 2 threads gained nothing over 1. In a process of its
  // own, where no worker exists before the run: one that an earlier test woke, and a busy
  // machine ran late, would watch unasked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int result = RunBatchesTooShortForSleepingWorkers();
        NSetRunClock(nullptr);
        std::exit(result);
      },
      testing::ExitedWithCode(0), "");
}

// Jobs of 20 ms, two to a batch, a worker's job ending 20 ms after its batch began: batches 0
// and 1 gain 20 ms each over the caller alone. In batch 2 the caller's job takes 5 ms and the
// worker's ends at 12 ms: the batch loses 2 ms against the caller alone at the cost its job
// measured.
TimedBatch gCredit[3];
void CreditTwentyMs(void* job) {
  const int batch = JobIndex(job) / 2;
  if (batch < 3)
    TimedJob(gCredit[batch], batch == 2 ? 5'000'000 : 20'000'000, batch == 2 ? 12'000'000 : 20'000'000);
  else
    Spend(20'000'000);
}

TEST_F(RunThreads, ALossThatEarlierHandOffsGainedBackKeepsNoBatchOnTheCaller) {
  // Batches 0 and 1 gain 20 ms each (5 ms of it banked). Batch 2's loss is paid from that, so
  // batch 3 is handed out too: keeping batches after every loss gave up most of the gain of
  // 50-200 us batches on a busy 8-core machine.
  NSetMaxThread(2);
  StartTestClock();
  for (TimedBatch& b : gCredit) b.Reset(2);
  std::vector<int> params(8, 0);
  const int64_t before = HandOuts();
  NRunInfo info(&CreditTwentyMs);
  NRun(&info, IntPointers(params));
  EXPECT_EQ(info.status, 2);
  for (const TimedBatch& b : gCredit) ASSERT_EQ(b.onWorkers.load(), 1);
  EXPECT_EQ(HandOuts() - before, 4) << "batch 3 ran on the caller alone";
}

// Jobs of 1 ms, eight to a batch, under a threshold of 50 ms; the job whose parameter is 1 is
// held up for 60 ms, as the caller preempted by another process can be.
void HeldOrOneMs(void* job) { Spend(*static_cast<int*>(GetTaskFuncParam(job)) != 0 ? 60'000'000 : 1'000'000); }

TEST_F(RunThreads, AJobHeldUpNeitherHandsOutItsBatchNorTheNext) {
  // Counted in, the held job would make the rest of its batch (4 ms left) and the next batch
  // (8 ms) look long enough to hand out to workers.
  NSetMaxThread(8);
  NSetRunSerialBelowNs(50'000'000);
  StartTestClock();
  std::vector<int> params(8, 0);
  std::vector<void*> list = IntPointers(params);
  NSetThreadStartHook(&FailAll);
  NRunInfo learn(&HeldOrOneMs);
  NRun(&learn, list);  // the cost, learned on the calling thread alone
  NSetThreadStartHook(nullptr);
  int64_t before = HandOuts();
  params[3] = 1;
  NRunInfo held(&HeldOrOneMs);
  NRun(&held, list);
  EXPECT_EQ(held.status, 2);
  EXPECT_EQ(HandOuts() - before, 0) << "the rest of the batch was handed out";
  before = HandOuts();
  params[3] = 0;
  NRunInfo next(&HeldOrOneMs);
  NRun(&next, list);
  EXPECT_EQ(next.status, 2);
  EXPECT_EQ(HandOuts() - before, 0) << "the next batch was handed out";
}

// ---- How long workers watch after work ----
//
// On the test clock, which stands still unless the test moves it, a watch ends only once the test
// has moved the clock past it: whether workers still watch some time after a run shows how long
// their watch after work is.

// Two jobs: the one on the calling thread waits (up to 5 s) until a worker has run the other, so
// that a worker leaves the batch, and begins its watch, before the run returns.
std::atomic<bool> gGapRunJoined{false};
void GapRunJob(void*) {
  if (OnCaller())
    WaitUntil([] { return gGapRunJoined.load(); });
  else
    gGapRunJoined = true;
}

// One run handed out; false when no worker joined it.
bool GapRun() {
  gGapRunJoined = false;
  std::vector<int> params(2, 0);
  NRunInfo info(&GapRunJob);
  NRun(&info, IntPointers(params));
  return info.status == 2 && gGapRunJoined.load();
}

// Moves the test clock on and waits until no worker watches any more.
bool GapAfterWatchesEnd(int64_t ns) {
  gRunNowNs += ns;
  return WaitUntil([] { return NRunWatchingWorkers() == 0; });
}

// A run, then a run after each gap (every worker asleep by then), then the clock moved on by
// `probeUs` after the last run.
struct GapCase {
  const char* what;
  std::vector<int64_t> gapsUs;
  int64_t probeUs;
  bool watching;  // a worker still watches then
};

// 0 when the case went as it should; 1 when a worker watched through a gap, or no worker joined a
// run; 2 when the probe found otherwise.
int RunGapCase(const GapCase& c) {
  NRunForgetCosts();
  if (!GapAfterWatchesEnd(100'000'000) || !GapRun()) return 1;
  for (const int64_t gap : c.gapsUs)
    if (!GapAfterWatchesEnd(gap * 1000) || !GapRun()) return 1;
  gRunNowNs += c.probeUs * 1000;
  if (c.watching) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a watch that ended has noticed
    return NRunWatchingWorkers() > 0 ? 0 : 2;
  }
  return WaitUntil([] { return NRunWatchingWorkers() == 0; }) ? 0 : 2;
}

TEST_F(RunThreads, WorkersWatchAcrossTheGapsOfRecentRuns) {
  // A transform commit's runs come 0.1-3 ms apart, and workers that slept through such gaps woke
  // 3-6 ms late. A case is tried up to three times: a sleeping worker woken with the one meant
  // for a run (a condition variable may wake more than one) begins its watch whenever it gets a
  // processor, perhaps after the test moved the clock, and so outlasts the watch measured.
  if (NProcessorNum() < 2) GTEST_SKIP() << "no processor beside the caller's to watch on";
  const GapCase cases[] = {
      {"one run: the short watch", {}, 100, false},
      {"runs far apart keep the short watch", {10'000, 10'000}, 100, false},
      {"a gap of 1 ms makes the watch 2 ms", {1'000}, 1'500, true},
      {"a later, longer gap makes it longer", {500, 1'500}, 2'500, true},
      {"a gap of 3 ms makes it 4 ms", {3'000}, 3'500, true},
      {"4 ms at most", {3'000}, 4'500, false},
      {"a far gap between bursts keeps it", {1'000, 10'000}, 1'500, true},
      {"far gaps in a row halve it", {1'000, 10'000, 10'000, 10'000}, 1'500, false},
  };
  NSetMaxThread(2);
  NSetRunSerialBelowNs(0);  // every batch handed out
  StartTestClock();
  for (const GapCase& c : cases) {
    int result = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
      if ((result = RunGapCase(c)) == 0) break;
    EXPECT_EQ(result, 0) << c.what;
  }
  EXPECT_TRUE(GapAfterWatchesEnd(100'000'000));
}

// Two 8-thread runs 1 ms apart, then a 2-thread run at once; the workers watching 1 ms after it,
// or -1 when a run went wrong.
int WatchersAfterANarrowerRun() {
  NRunForgetCosts();
  if (!GapAfterWatchesEnd(100'000'000)) return -1;
  NSetMaxThread(8);
  std::vector<BarrierSeen> seen(8);
  std::vector<void*> list;
  for (auto& s : seen) list.push_back(&s);
  for (int run = 0; run < 2; ++run) {
    if (run > 0 && !GapAfterWatchesEnd(1'000'000)) return -1;
    gBarrier.Reset(8);
    NRunInfo info(&BarrierJob);
    NRun(&info, list);  // every worker joins: the barrier needs all 8
    for (const BarrierSeen& s : seen)
      if (!s.met) return -1;
  }
  NSetMaxThread(2);
  if (!GapRun()) return -1;
  gRunNowNs += 1'000'000;
  // Up to 5 s for the watches that ended to notice (a busy machine, ThreadSanitizer).
  WaitUntil([] { return NRunWatchingWorkers() <= 1; });
  return NRunWatchingWorkers();
}

TEST_F(RunThreads, NoMoreWorkersWatchLongThanTheLastRunWanted) {
  // The two 8-thread runs make the watch 2 ms and leave seven workers watching. 1 ms after the
  // 2-thread run one worker still watches, not seven: workers awake from wider runs spinning
  // through narrower ones made those slower on a busy machine. Tried up to three times, as a
  // sleeping worker woken with those meant for a run may begin its watch after the test moved
  // the clock (see WorkersWatchAcrossTheGapsOfRecentRuns).
  if (NProcessorNum() < 3) GTEST_SKIP() << "too few processors to tell the bounds apart";
  NSetRunSerialBelowNs(0);
  StartTestClock();
  int watching = 0;
  for (int attempt = 0; attempt < 3; ++attempt)
    if ((watching = WatchersAfterANarrowerRun()) == 1) break;
  EXPECT_EQ(watching, 1);
  EXPECT_TRUE(GapAfterWatchesEnd(100'000'000));
}

// The run of the test below on two processors; the workers watching 1 ms after the second of two
// runs 1 ms apart, or -1 when a run went wrong.
int WatchersOnTwoProcessors() {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof(mine), &mine) != 0) return -1;
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
    if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &two), ++kept;
  if (sched_setaffinity(0, sizeof(two), &two) != 0 || NProcessorNum() != 2) return -1;
  NSetMaxThread(8);
  NSetRunSerialBelowNs(0);
  StartTestClock();
  std::vector<BarrierSeen> seen(8);
  std::vector<void*> list;
  for (auto& s : seen) list.push_back(&s);
  for (int run = 0; run < 2; ++run) {
    if (run > 0 && !GapAfterWatchesEnd(1'000'000)) return -1;
    gBarrier.Reset(8);
    NRunInfo info(&BarrierJob);
    NRun(&info, list);  // every worker joins: the barrier needs all 8
    for (const BarrierSeen& s : seen)
      if (!s.met) return -1;
  }
  gRunNowNs += 1'000'000;
  WaitUntil([] { return NRunWatchingWorkers() <= 1; });  // the watches that ended have noticed
  return NRunWatchingWorkers();
}

TEST(RunPool, OnTwoProcessorsOneWorkerWatchesLongAtEightThreads) {
  // Seven workers watching through the caller's serial work between runs would take its processor
  // from it. In a process of its own, whose processor count is read after it kept to two.
  if (NAffinityProcessorNum() < 2) GTEST_SKIP() << "fewer than two processors";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int watching = WatchersOnTwoProcessors();
        NSetRunClock(nullptr);
        std::exit(watching == 1 ? 0 : 10 + watching);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(RunThreads, ParkedWorkersUseNoProcessorTime) {
  NSetMaxThread(8);
  NSetRunSerialBelowNs(0);
  std::vector<BarrierSeen> seen(8);
  std::vector<void*> list;
  for (auto& s : seen) list.push_back(&s);
  gBarrier.Reset(8);
  NRunInfo info(&BarrierJob);
  NRun(&info, list);
  ASSERT_GE(NRunWorkerCount(), 7);
  // Workers leaving a batch watch a few milliseconds for the next one (up to 7 x 4 ms of
  // processor time): parked is after that.
  ASSERT_TRUE(WaitUntil([] { return NRunWatchingWorkers() == 0; })) << "workers never park";
  timespec a{}, b{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  const double ms = double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
  EXPECT_LT(ms, 20.0) << "idle workers must sleep";
}

// Workers are ended at exit: a process that ran parallel work exits normally.
TEST(RunPool, ProcessWithWorkersExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        NSetMaxThread(8);
        NSetRunSerialBelowNs(0);
        std::vector<BarrierSeen> seen(8);
        std::vector<void*> list;
        for (auto& s : seen) list.push_back(&s);
        gBarrier.Reset(8);
        NRunInfo info(&BarrierJob);
        NRun(&info, list);
        std::exit(NRunWorkerCount() >= 7 ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}

// NRun_Once deals records into groups by index modulo the thread count.
struct OnceJob {
  struct Param {
    int slot = -1, code = -1, order = -1;
  };
  using ParamOnce = NRunOnceGroup<Param>;
  static std::atomic<int> order[16];
  static void Func(void* job) {
    int slot = 0, n = 0, code = 0;
    Param* p = static_cast<Param*>(GetParallelFuncParam(job, slot, n, code));
    p->slot = slot;
    p->code = code;
    p->order = order[slot]++;
  }
  static void FuncOnce(void* job) { NRunOnceFunc<OnceJob>(job); }
};
std::atomic<int> OnceJob::order[16];

TEST_F(RunThreads, RunOnceGroupsByIndexModuloThreads) {
  NSetMaxThread(2);
  for (bool multi : {true, false}) {
    NSetMultiThread(multi);
    for (auto& o : OnceJob::order) o = 0;
    std::vector<OnceJob::Param> five(5);
    NRun_Once<OnceJob>(five, 0);
    const int code0 = multi ? 1000000 : 2000000;
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(five[j].slot, multi ? j % 2 : 0);
      EXPECT_EQ(five[j].code, code0 + j % 2);
      // Ascending inside a group; serially group 0 (0, 2, 4) runs before group 1 (1, 3).
      EXPECT_EQ(five[j].order, multi || j % 2 == 0 ? j / 2 : 3 + j / 2);
    }
  }
  NSetMultiThread(true);
  for (auto& o : OnceJob::order) o = 0;
  std::vector<OnceJob::Param> two(2);
  NRun_Once<OnceJob>(two, 0);
  EXPECT_EQ(two[0].code, 1000000);
  EXPECT_EQ(two[1].code, 1000001);
  EXPECT_EQ(two[1].slot, 1);
}

TEST_F(RunThreads, RunThreadMsAndTheoreticalRun) {
  NSetMaxThread(4);
  EXPECT_LT(NRunThreadMs(8), 1000u);  // the fake clock stands still
  EXPECT_EQ(NRunTheoretical(2), 0u);
}

using RunPolicy = RunState;

TEST_F(RunPolicy, ThreadLimit) {
  NSetMaxThread(0);
  EXPECT_TRUE(NMaxThreadAuto());
  const int automatic = std::clamp(NUsableProcessorNum(""), 1, 16);
  EXPECT_EQ(NMaxThread(), automatic);
  EXPECT_GE(NProcessorNum(), 1);

  NSetMaxThread(6);
  EXPECT_FALSE(NMaxThreadAuto());
  struct Case {
    int request, expect;
  } cases[] = {{0, 6}, {-3, 6}, {6, 6}, {7, 6}, {5, 5}, {1, 1}, {INT_MAX, 6}};
  for (const Case& c : cases) EXPECT_EQ(NMaxThread(c.request), c.expect) << c.request;
  EXPECT_EQ(NProperThread(3), 3);
  EXPECT_EQ(NProperThread(30), 6);
  EXPECT_EQ(NProperThread(-2), 1);

  NSetMaxThread(40);
  EXPECT_EQ(NMaxThread(), 16);
  NSetMaxThread(-1);
  EXPECT_TRUE(NMaxThreadAuto());
  EXPECT_EQ(NMaxThread(), automatic);

  NSetMultiThread(false);
  EXPECT_FALSE(NMultiThread());
  NSetMultiThread(true);
  EXPECT_TRUE(NMultiThread());
}

TEST_F(RunPolicy, ProperSliceNum) {
  struct Case {
    int limit, items, minimum, expect;
  } cases[] = {{16, 1000, 128, 4}, {16, 100, 128, 1}, {3, 300, 200, 1},  {16, 128, 128, 1},
               {16, 100000, 128, 16}, {8, 2048, 128, 8}, {16, 129, 128, 1}, {4, INT_MAX, 128, 4}};
  for (const Case& c : cases) {
    NSetMaxThread(c.limit);
    EXPECT_EQ(NProperSliceNum(c.items, c.minimum), c.expect) << c.limit << " " << c.items << " " << c.minimum;
  }
}

TEST(RunRecord, ConstructorsAndInit) {
  NRunInfo a(&RecordJob, &RecordPercent);
  EXPECT_EQ(a.func, &RecordJob);
  EXPECT_EQ(a.callback, &RecordPercent);
  EXPECT_EQ(a.threadNum, 0);
  EXPECT_EQ(a.batch, 0);
  EXPECT_EQ(a.timeLimit, 0u);
  EXPECT_EQ(a.status, 0);
  NRunInfo b(&RecordJob);
  EXPECT_EQ(b.callback, nullptr);
  b.batch = 3;
  b.status = 2;
  b.Init();
  EXPECT_EQ(b.func, nullptr);
  EXPECT_EQ(b.batch, 0);
  EXPECT_EQ(b.status, 0);
}

// The processor benchmark's arithmetic wraps like 32-bit hardware instead of overflowing.
TEST(RunTheoretical, StepWrapsAndSurvivesZeroDivisors) {
  EXPECT_EQ(CNRunTheoreticalTread::Step(0, 0), 0);
  EXPECT_EQ(CNRunTheoreticalTread::Step(0, 1), 0);
  EXPECT_EQ(CNRunTheoreticalTread::Step(0, -1), 0);  // (0 + 1 + a) is 0
  // a = 46348 * 46341 wraps to -2147154628; b = a / (a + 6) = 1; c = 26; v = 26 / 41 = 0.
  EXPECT_EQ(CNRunTheoreticalTread::Step(5, 46341), 0);
  for (int32_t v : {INT32_MIN, INT32_MAX, -2, 65536, -65537}) (void)CNRunTheoreticalTread::Step(7, v);
}

}  // namespace
}  // namespace kelm
