// The cost of the benchmark counters at an instrumented step (counters 23 to 33 are hit once per
// dab). Off: a Begin+End pair against the two relaxed loads it cannot do without. On: the pair
// against the bare time reads it makes (NTick and NClockCount, twice).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "bench_compare.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/sys.h"

namespace {

std::atomic<bool> gFlag{false};

void BM_DizovBenchPairOff(benchmark::State& state) {
  kelm::CDizovBench* bench = kelm::DizovBench();
  bench->SetEnabled(false);
  // Instrumented code names its counter by a constant, so the bound test folds away.
  for (auto _ : state) {
    bench->Begin(kelm::BENCH_MBD_BLT);
    bench->End(kelm::BENCH_MBD_BLT);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DizovBenchPairOff);

void BM_RelaxedLoadPair(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(gFlag.load(std::memory_order_relaxed));
    benchmark::DoNotOptimize(gFlag.load(std::memory_order_relaxed));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelaxedLoadPair);

void BM_DizovBenchPairOn(benchmark::State& state) {
  kelm::CDizovBench* bench = kelm::DizovBench();
  const bool was = bench->Enabled();
  bench->SetEnabled(true);
  for (auto _ : state) {
    bench->Begin(kelm::BENCH_MBD_BLT);
    bench->End(kelm::BENCH_MBD_BLT);
  }
  bench->SetEnabled(was);
  bench->ClearMBD();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DizovBenchPairOn);

void BM_BareTimeReads(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelm::NTick());
    benchmark::DoNotOptimize(kelm::NClockCount());
    benchmark::DoNotOptimize(kelm::NTick());
    benchmark::DoNotOptimize(kelm::NClockCount());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTimeReads);

VELMIO_COMPARE("BM_DizovBenchPairOff", "BM_RelaxedLoadPair");
VELMIO_COMPARE("BM_DizovBenchPairOn", "BM_BareTimeReads");

}  // namespace
