#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "bench_compare.h"

namespace velmio::bench {
namespace {

std::vector<std::pair<std::string, std::string>>& Pairs() {
  static std::vector<std::pair<std::string, std::string>> pairs;
  return pairs;
}

struct Measure {
  double seconds = 0;  // real time per iteration
  double rate = 0;     // bytes or items per second, when the benchmark set one
};

// Console output as usual, and a note of each result for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Measure m;
      m.seconds = run.real_accumulated_time / double(run.iterations);
      for (const char* key : {"bytes_per_second", "items_per_second"}) {
        auto it = run.counters.find(key);
        if (it != run.counters.end() && m.rate == 0) m.rate = it->second.value;
      }
      results[run.benchmark_name()] = m;
    }
  }
  std::map<std::string, Measure> results;
};

}  // namespace

void Compare(const std::string& subject, const std::string& reference) {
  Pairs().emplace_back(subject, reference);
}

}  // namespace velmio::bench

int main(int argc, char** argv) {
  using namespace velmio::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bool header = false;
  for (const auto& [subject, reference] : Pairs()) {
    auto s = reporter.results.find(subject);
    auto r = reporter.results.find(reference);
    if (s == reporter.results.end() || r == reporter.results.end()) continue;
    if (!header) {
      std::printf("\n%-48s %-40s %10s\n", "subject", "reference", "speed");
      header = true;
    }
    // Speed relative to the reference: above 1 means faster than the reference.
    double ratio = (s->second.rate > 0 && r->second.rate > 0)
                       ? s->second.rate / r->second.rate
                       : r->second.seconds / s->second.seconds;
    std::printf("%-48s %-40s %9.3fx\n", subject.c_str(), reference.c_str(), ratio);
  }
  return 0;
}
