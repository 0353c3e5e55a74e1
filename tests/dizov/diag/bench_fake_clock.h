// Injected time for the counter and trace-log tests: NTick and NClockCount read values the test
// sets or steps, and every read is recorded so that the order of the reads can be checked.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kelm/base/sys.h"

namespace diag_test {

struct FakeTime {
  static inline std::atomic<uint64_t> tick{0};
  static inline std::atomic<uint64_t> clock{0};
  // Added to a value after each read of it.
  static inline std::atomic<uint64_t> tickStep{0};
  static inline std::atomic<uint64_t> clockStep{0};
  // "t" for a tick read, "c" for a clock read, in order (single-threaded tests only).
  static inline std::string reads;
  static inline bool recordReads = false;

  static uint64_t Tick() {
    if (recordReads) reads += 't';
    return tick.fetch_add(tickStep.load());
  }
  static uint64_t Clock() {
    if (recordReads) reads += 'c';
    return clock.fetch_add(clockStep.load());
  }
};

// Installs the fake sources for one scope and restores the real ones.
class FakeTimeScope {
 public:
  FakeTimeScope(uint64_t tick = 0, uint64_t clock = 0, uint64_t tickStep = 0, uint64_t clockStep = 0) {
    FakeTime::tick = tick;
    FakeTime::clock = clock;
    FakeTime::tickStep = tickStep;
    FakeTime::clockStep = clockStep;
    FakeTime::reads.clear();
    FakeTime::recordReads = false;
    oldTick_ = kelm::SetTickSource(&FakeTime::Tick);
    oldClock_ = kelm::SetClockSource(&FakeTime::Clock);
  }
  ~FakeTimeScope() {
    kelm::SetTickSource(oldTick_);
    kelm::SetClockSource(oldClock_);
  }
  FakeTimeScope(const FakeTimeScope&) = delete;
  FakeTimeScope& operator=(const FakeTimeScope&) = delete;

 private:
  kelm::TTickSource oldTick_;
  kelm::TTickSource oldClock_;
};

}  // namespace diag_test
