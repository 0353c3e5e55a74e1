// Cost of one job-runner batch against the floor it is built on: starting and joining the same
// number of std::threads by hand.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "bench_compare.h"
#include "kelm/base/run.h"

namespace {

void EmptyJob(void*) {}

void BM_NRunEmptyJobs(benchmark::State& state) {
  const int jobs = int(state.range(0));
  const bool wasAuto = kelm::NMaxThreadAuto();
  const int previous = kelm::NMaxThread();
  kelm::NSetMaxThread(jobs);  // one batch, like the reference
  std::vector<int> slots(size_t(jobs), 0);
  std::vector<void*> params;
  for (int& s : slots) params.push_back(&s);
  for (auto _ : state) {
    kelm::NRunInfo info(&EmptyJob);
    kelm::NRun(&info, params);
    benchmark::DoNotOptimize(info.status);
  }
  kelm::NSetMaxThread(wasAuto ? 0 : previous);
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_NRunEmptyJobs)->Arg(16)->UseRealTime();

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
BENCHMARK(BM_SpawnJoinThreads)->Arg(16)->UseRealTime();

VELMIO_COMPARE("BM_NRunEmptyJobs/16/real_time", "BM_SpawnJoinThreads/16/real_time");

}  // namespace
