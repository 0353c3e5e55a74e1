// Cost of the job runner: an empty batch handed to parked workers (beside starting and joining as
// many std::threads by hand, which the runner did before it kept its workers), and batches of
// known work at 8 threads beside the same batches on one thread, with and without the threshold
// below which a batch stays on the calling thread (kRunSerialBelowNs is read off these).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/run.h"

namespace {

void EmptyJob(void*) {}

// A fixed amount of arithmetic: the same work whichever thread runs it. (A job that spun until
// a deadline finished on time even while another thread held its processor, which flattered
// threads on a busy machine.)
uint64_t Churn(uint64_t steps) {
  uint64_t x = 88172645463325252ull;
  for (uint64_t i = 0; i < steps; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  return x;
}

// Steps of Churn per microsecond on this machine, measured once on a quiet moment of the process.
double StepsPerUs() {
  static const double steps = [] {
    constexpr uint64_t kSteps = 20'000'000;
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(Churn(kSteps));
      best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return double(kSteps) / best;
  }();
  return steps;
}

// Work of the nanoseconds the parameter holds, measured on one quiet thread.
void SpinJob(void* job) {
  const int64_t ns = *static_cast<int64_t*>(kelm::GetTaskFuncParam(job));
  benchmark::DoNotOptimize(Churn(uint64_t(double(ns) * StepsPerUs() / 1000.0)));
}

// Thread limit and serial threshold for one benchmark; restored after.
class Setup {
 public:
  Setup(int threads, bool handOffAlways)
      : wasAuto_(kelm::NMaxThreadAuto()), before_(kelm::NMaxThread()),
        serialBelow_(kelm::NSetRunSerialBelowNs(handOffAlways ? 0 : kelm::kRunSerialBelowNs)) {
    kelm::NSetMaxThread(threads);
  }
  ~Setup() {
    kelm::NSetMaxThread(wasAuto_ ? 0 : before_);
    kelm::NSetRunSerialBelowNs(serialBelow_);
  }

 private:
  bool wasAuto_;
  int before_;
  int64_t serialBelow_;
};

// Arguments: jobs (one batch), 1 = every batch handed to the workers, 0 = the runner decides.
void BM_NRunEmptyBatch(benchmark::State& state) {
  const int jobs = int(state.range(0));
  Setup setup(jobs, state.range(1) != 0);
  std::vector<int64_t> slots(size_t(jobs), 0);
  std::vector<void*> params;
  for (int64_t& s : slots) params.push_back(&s);
  {
    kelm::NRunInfo warm(&EmptyJob);
    kelm::NRun(&warm, params);  // workers started and parked
  }
  for (auto _ : state) {
    kelm::NRunInfo info(&EmptyJob);
    kelm::NRun(&info, params);
    benchmark::DoNotOptimize(info.status);
  }
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_NRunEmptyBatch)->Args({8, 1})->Args({8, 0})->Args({16, 1})->UseRealTime();

void BM_SpawnJoinThreads(benchmark::State& state) {
  const int jobs = int(state.range(0));
  std::vector<int> slots(size_t(jobs), 0);
  for (auto _ : state) {
    std::thread threads[16];
    for (int s = 0; s < jobs; ++s) threads[s] = std::thread(&EmptyJob, &slots[size_t(s)]);
    for (int s = 0; s < jobs; ++s) threads[s].join();
  }
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_SpawnJoinThreads)->Arg(8)->Arg(16)->UseRealTime();

// Arguments: work of the whole run in microseconds (8 equal jobs: one batch at 8 threads, four
// at 2), threads, 1 = always hand off.
void BM_NRunWork(benchmark::State& state) {
  StepsPerUs();
  const int64_t batchNs = state.range(0) * 1000;
  Setup setup(int(state.range(1)), state.range(2) != 0);
  std::vector<int64_t> work(8, batchNs / 8);
  std::vector<void*> params;
  for (int64_t& w : work) params.push_back(&w);
  for (auto _ : state) {
    kelm::NRunInfo info(&SpinJob);
    kelm::NRun(&info, params);
    benchmark::DoNotOptimize(info.status);
  }
}
void WorkArgs(benchmark::internal::Benchmark* b) {
  for (int us : {5, 20, 50, 200}) {
    b->Args({us, 1, 0});
    for (int threads : {2, 8}) {
      b->Args({us, threads, 1});
      b->Args({us, threads, 0});
    }
  }
}
BENCHMARK(BM_NRunWork)->Apply(WorkArgs)->UseRealTime();

VELMIO_COMPARE("BM_NRunEmptyBatch/16/1/real_time", "BM_SpawnJoinThreads/16/real_time");
VELMIO_COMPARE("BM_NRunEmptyBatch/8/1/real_time", "BM_SpawnJoinThreads/8/real_time");
const bool kWorkPairs = [] {
  for (int us : {5, 20, 50, 200}) {
    const std::string serial = "BM_NRunWork/" + std::to_string(us) + "/1/0/real_time";
    for (int threads : {2, 8})
      for (int always : {1, 0})
        velmio::bench::Compare("BM_NRunWork/" + std::to_string(us) + "/" + std::to_string(threads) + "/" +
                                   std::to_string(always) + "/real_time",
                               serial);
  }
  return true;
}();

}  // namespace
