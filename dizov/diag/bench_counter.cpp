/*
 * Takes the clock readings around a timed step and adds the differences, or a plain count, to the
 * sums of one counter.
 */
#include "dizov/diag/bench_counter.h"

#include "kelm/base/sys.h"

namespace kelm {

constinit CDizovBench gDizovBench;

void TDizovBenchCell::Begin() {
  startTick.store(int64_t(NTick()), std::memory_order_relaxed);
  startClock.store(int64_t(NClockCount()), std::memory_order_relaxed);
}

// The start values stay, so a second End without a new Begin counts the first span again.
void TDizovBenchCell::End() {
  ms.fetch_add(int64_t(NTick()) - startTick.load(std::memory_order_relaxed), std::memory_order_relaxed);
  clock.fetch_add(int64_t(NClockCount()) - startClock.load(std::memory_order_relaxed),
                  std::memory_order_relaxed);
}

void TDizovBenchCell::Inc(int64_t n) {
  ms.fetch_add(n, std::memory_order_relaxed);
  clock.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace kelm
