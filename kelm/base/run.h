// The job runner: a caller cuts its work into independent jobs, one parameter record each, and
// the runner runs them on the calling thread or, in batches of at most the thread limit (16),
// on the calling thread together with parked worker threads that live for the whole process,
// reporting progress between batches. A job's slot (0 .. batch size - 1) is unique among the
// jobs running at the same time whichever thread runs it, so jobs may use it to pick per-thread
// scratch buffers. A batch whose work is too small to pay for waking workers runs on the calling
// thread alone (see run.cpp), and NRun called from inside a job of a parallel batch runs
// serially in that job.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/progress.h"

namespace kelm {

using TRunFunc = void (*)(void*);

// One per run, owned by the caller; kept across calls to resume a time-limited run.
struct NRunInfo {
  NRunInfo(TRunFunc f, TProgressCallback cb) : func(f), callback(cb) {}
  explicit NRunInfo(TRunFunc f) : func(f) {}
  void Init() { *this = NRunInfo(nullptr, nullptr); }

  TRunFunc func = nullptr;
  TProgressCallback callback = nullptr;
  int32_t threadNum = 0;   // requested threads; <= 0 or >= the limit means the limit
  int32_t batch = 0;       // next batch of a parallel run
  uint64_t timeLimit = 0;  // ms; a parallel run returns after the first batch ending past it
  int32_t status = 0;      // 0 not finished, 1 cancelled, 2 finished
};

// What each job receives; read it only through the accessors below.
struct NRunJob {
  int32_t threadIndex;  // slot in the batch; 0 on the serial path
  int32_t threadNum;    // batch size; NMaxThread() on the serial path
  int32_t jobCode;      // 1000000 + index (parallel) or 2000000 + index (serial)
  void* param;
};

constexpr int32_t kRunMaxThread = 16;
constexpr int32_t kRunParallelCode = 1000000;
constexpr int32_t kRunSerialCode = 2000000;
// Handing a batch to watching workers and waiting for the last of them costs about 5 us at 8
// threads and 1-2 us at 2 on an 8-core machine (bench_kelm_base: BM_NRunEmptyBatch, BM_NRunWork);
// waking parked ones takes 20 us to over 1 ms. Batches of 20-50 us gained 1.5-2x at 8 threads
// when handed out, and none of 5-10 us did on a busy machine, so a batch expected to hold less
// work than this runs on the calling thread alone (a fifth of this, while workers that have just
// worked watch for the next batch). The expectation is the lower of the costs per job the calling
// thread measured in the last two batches of the same job function; a batch found longer than
// guessed is handed out after its first jobs, and hand-offs that took longer than the calling
// thread alone would have, past what earlier ones gained, keep the next batches of about their
// length on the calling thread for a while (see run.cpp), so that the threaded form is not
// slower than the serial one on a busy machine either.
constexpr int64_t kRunSerialBelowNs = 20'000;

void* GetParallelFuncParam(void* job, int& threadIndex, int& threadNum, int& jobCode);
void* GetTaskFuncParam(void* job);
int GetTaskFuncThreadIndex(void* job);

// Serial with one job, with multithreading off or from inside a job of a parallel batch; parallel
// otherwise. No jobs: status untouched. A job that throws: the other jobs of its batch still
// run, no later batch starts, the status and batch index stay as they were and the first
// exception reaches the caller.
void NRun(NRunInfo* info, const std::vector<void*>& params);
void NParallelRun(NRunInfo* info, const std::vector<void*>& params);
void NSerialRun(NRunInfo* info, const std::vector<void*>& params);

// Test seams. The start hook is called on the calling thread for each job of a parallel batch,
// with the job's slot, before any job of the batch runs; answering false keeps that job from
// the workers, as if no worker could be had for it (it runs on the calling thread, in its own
// slot). The job hook is called on the thread that runs a job of a parallel batch, just before
// the job. Null removes either.
using TThreadStartHook = bool (*)(int slot);
TThreadStartHook NSetThreadStartHook(TThreadStartHook hook);
using TJobStartHook = void (*)(int slot);
TJobStartHook NSetJobStartHook(TJobStartHook hook);

// Work per batch, in nanoseconds, below which a parallel batch runs on the calling thread alone
// (the default is kRunSerialBelowNs); 0 hands every batch to the workers whatever it measured
// (tests that prove parallelism do this). Returns the old value.
int64_t NSetRunSerialBelowNs(int64_t ns);
// The clock the runner times jobs, hand-offs and workers' watches for the next batch with, in
// nanoseconds; null restores the steady clock. A batch reads the setting when it starts; a watch
// begun on another clock ends. A test's clock, which moves only as the test's jobs say, makes what
// the runner measures, and so what it decides, independent of how busy the machine is. Returns
// the old clock.
using TRunClock = int64_t (*)();
TRunClock NSetRunClock(TRunClock clock);
// What the parallel runs started on the calling thread have decided so far: batches handed out to
// workers, and wake-ups of sleeping workers with nothing handed out (see run.cpp).
struct NRunCounts {
  int64_t handOuts = 0;
  int64_t wakeUps = 0;
};
NRunCounts NRunCallerCounts();
// Workers that have just left a batch, or were woken, and watch for the next one now.
int NRunWatchingWorkers();
// Forgets what earlier runs taught the runner about the cost of their job functions, about
// hand-offs that lost and about the gaps between runs (how long workers watch after work), so
// that a test starts as a process's first run of its function would.
void NRunForgetCosts();
// Worker threads alive now (they are started on first need and ended at exit).
int NRunWorkerCount();

// Thread policy, process-wide. The processor count is what this process may use, read once
// (kelm/base/usable_cpus.h); the automatic thread limit is that count clamped to 1..16.
int NProcessorNum();
int NMaxThread();
int NMaxThread(int request);
void NSetMaxThread(int n);
bool NMaxThreadAuto();
bool NMultiThread();
void NSetMultiThread(bool on);
int NProperThread(int n);
int NProperSliceNum(int items, int minPerSlice);

// Job classes provide `Param` and a static `Func(void*)`; for NRun_Once also `ParamOnce` (use
// NRunOnceGroup<Param>) and `FuncOnce` (usually NRunOnceFunc<Job>).
template <class Job>
void NRun(std::vector<typename Job::Param>& params, int threadNum, TProgressCallback callback) {
  std::vector<void*> list;
  list.reserve(params.size());
  for (auto& p : params) list.push_back(&p);
  NRunInfo info(&Job::Func, callback);
  info.threadNum = threadNum;
  NRun(&info, list);
}

template <class Job>
void NRun(std::vector<typename Job::Param>& params, TProgressCallback callback) {
  NRun<Job>(params, 0, callback);
}

template <class Job>
void NRun(std::vector<typename Job::Param>& params) {
  NRun<Job>(params, 0, nullptr);
}

// For jobs that read their record with GetTaskFuncParam and their slot with GetTaskFuncThreadIndex.
template <class Job>
void NRunTask(std::vector<typename Job::Param>& params) {
  NRun<Job>(params, 0, nullptr);
}

// A group of NRun_Once: the caller's records and the indices this group runs, in order.
template <class Param>
struct NRunOnceGroup {
  std::vector<Param>* params = nullptr;
  std::vector<uint64_t> indices;
};

// Runs Job::Func for each index of the group, as if each record were a job in the group's slot.
template <class Job>
void NRunOnceFunc(void* job) {
  int threadIndex = 0, threadNum = 0, jobCode = 0;
  auto* group = static_cast<typename Job::ParamOnce*>(GetParallelFuncParam(job, threadIndex, threadNum, jobCode));
  for (uint64_t index : group->indices) {
    NRunJob one{threadIndex, threadNum, jobCode, &group->params->at(index)};
    Job::Func(&one);
  }
}

// Many small records in one batch of at most the limit: records are dealt into groups by
// index modulo the thread count.
template <class Job>
void NRun_Once(std::vector<typename Job::Param>& params, int threadNum) {
  const int t = NMaxThread(threadNum);
  if (params.size() <= size_t(t)) {
    NRun<Job>(params);
    return;
  }
  std::vector<typename Job::ParamOnce> groups(static_cast<size_t>(t));
  for (size_t g = 0; g < groups.size(); ++g) groups[g].params = &params;
  for (size_t j = 0; j < params.size(); ++j) groups[j % size_t(t)].indices.push_back(uint64_t(j));
  std::vector<void*> list;
  list.reserve(groups.size());
  for (auto& g : groups) list.push_back(&g);
  NRunInfo info(&Job::FuncOnce);
  info.threadNum = threadNum;
  NRun(&info, list);
}

// Developer measurements.
struct CNRunVoidTread {
  using Param = int32_t;
  static void Func(void*) {}
};

struct CNRunTheoreticalTread {
  struct Param {
    int32_t kind;
    int32_t* buffer;  // kSide * kSide values
    int32_t sum;
  };
  static constexpr int kSide = 1500;
  static void Func(void* job);
  // One value update of pass p, in wrapping 32-bit arithmetic (a zero divisor gives 0).
  static int32_t Step(int32_t p, int32_t v);
};

// Elapsed ms of n empty jobs run through NRun.
uint64_t NRunThreadMs(uint64_t n);
// Elapsed ms of a processor benchmark over NMaxThread() jobs (kind 0 full, 1 cache-sized).
uint64_t NRunTheoretical(int kind);

}  // namespace kelm
