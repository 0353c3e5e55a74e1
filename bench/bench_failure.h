// A failure inside the timed loop is noted and reported once, after the loop: Google Benchmark
// 1.7.1 aborts on PauseTiming/ResumeTiming after SkipWithError. The loop runs on to its planned
// count (a failed iteration ends with `continue`), so no repetition stops short of the others.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace velmio::bench {

class TLoopFailure {
 public:
  explicit TLoopFailure(benchmark::State& state) : state_(state) {}
  TLoopFailure(const TLoopFailure&) = delete;
  TLoopFailure& operator=(const TLoopFailure&) = delete;
  // An error reported before the loop already stands; a second one is not allowed.
  ~TLoopFailure() {
    if (failed_ && !state_.error_occurred()) state_.SkipWithError(message_.c_str());
  }

  // The first failure is the one reported: later ones usually follow from it.
  void Note(const char* message) {
    if (failed_) return;
    failed_ = true;
    message_ = message;
  }
  bool Failed() const { return failed_; }

 private:
  benchmark::State& state_;
  bool failed_ = false;
  std::string message_;
};

}  // namespace velmio::bench
