#include "kelm/base/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"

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
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
  }
  void TearDown() override {
    NSetMaxThread(userLimit_);
    NSetMultiThread(multi_);
    SetTickSource(tick_);
    NSetThreadStartHook(hook_);
    CCallbackInfo::gLastCallbacked = 0;
    CCallbackInfo::InitPhase();
  }
  int userLimit_ = 0;
  bool multi_ = true;
  TTickSource tick_ = nullptr;
  TThreadStartHook hook_ = nullptr;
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
  std::vector<std::thread::id> batchThreads;
  for (int j = 0; j < 17; ++j) {
    EXPECT_EQ(seen[j].runs, 1);
    EXPECT_EQ(seen[j].slot, j % 16);
    EXPECT_EQ(seen[j].threadNum, 16);
    EXPECT_EQ(seen[j].code, 1000000 + j);
    EXPECT_NE(seen[j].thread, std::this_thread::get_id());
    if (j < 16) batchThreads.push_back(seen[j].thread);
  }
  std::sort(batchThreads.begin(), batchThreads.end());
  EXPECT_EQ(std::unique(batchThreads.begin(), batchThreads.end()), batchThreads.end()) << "one thread per job";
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
      EXPECT_EQ(seen[j].thread == std::this_thread::get_id(), !hook(j % 4)) << j;
    }
    // Batches stay apart also with inline jobs.
    for (int j = 4; j < 10; ++j)
      for (int k = 0; k < (j / 4) * 4; ++k) EXPECT_GT(seen[j].startSeq, seen[k].endSeq);
  }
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
  const int automatic = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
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
