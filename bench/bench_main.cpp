#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <string>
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
  // The run's own counters (percentiles of a latency, counts), for goals on a counter.
  std::map<std::string, double> counters;
};

// Console output as usual, and a note of each result for the ratios. With repetitions the
// ratio takes the median of the runs (or the reported median when only aggregates are shown).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour codes only on a terminal.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The wall time since the last report belongs to this run: its set-up, the iteration count's
    // estimate and the untimed parts of its loop as well as what it measured. Only without random
    // interleaving: with it a benchmark's runs are reported together after its last repetition.
    const auto now = std::chrono::steady_clock::now();
    if (!runs.empty() && runs.front().run_type == Run::RT_Iteration)
      wall_[runs.front().run_name.str()] += std::chrono::duration<double>(now - last_).count();
    last_ = now;
    for (const Run& run : runs) {
      // A failed run keeps its planned iteration count but no time: it is no measurement.
      if (run.iterations == 0 || run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      // Two registrations under one name would mix their runs into one figure.
      auto [it, fresh] = families_.emplace(run.run_name.str(), run.family_index);
      if (!fresh && it->second != run.family_index)
        std::fprintf(stderr, "warning: two benchmarks are named %s\n", run.run_name.str().c_str());
      Measure m;
      m.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const char* key : {"bytes_per_second", "items_per_second"}) {
        auto it = run.counters.find(key);
        if (it != run.counters.end() && m.rate == 0) m.rate = it->second.value;
      }
      for (const auto& [key, counter] : run.counters) {
        if (key != "bytes_per_second" && key != "items_per_second") m.counters[key] = counter.value;
      }
      if (median) {
        medians_[run.run_name.str()] = m;
      } else {
        runs_[run.run_name.str()].push_back(m);
      }
    }
  }
  // The median of every benchmark measured.
  std::map<std::string, Measure> All() const {
    std::map<std::string, Measure> all = medians_;
    for (const auto& [name, runs] : runs_) {
      Measure m;
      if (!all.count(name) && Find(name, &m)) all[name] = m;
    }
    return all;
  }
  // The runs that took the most wall time, longest first (VELMIO_BENCH_WALL=N prints N of them;
  // meaningful with --benchmark_enable_random_interleaving=false).
  void PrintWall(size_t count) const {
    std::vector<std::pair<double, std::string>> v;
    double all = 0;
    for (const auto& [name, seconds] : wall_) {
      v.emplace_back(seconds, name);
      all += seconds;
    }
    std::sort(v.rbegin(), v.rend());
    std::fprintf(stderr, "wall seconds per benchmark (all %.1f):\n", all);
    for (size_t i = 0; i < v.size() && i < count; ++i)
      std::fprintf(stderr, "  %8.1f %s\n", v[i].first, v[i].second.c_str());
  }
  bool Find(const std::string& name, Measure* out) const {
    if (auto it = medians_.find(name); it != medians_.end()) {
      *out = it->second;
      return true;
    }
    auto it = runs_.find(name);
    if (it == runs_.end() || it->second.empty()) return false;
    std::vector<Measure> v = it->second;
    auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end(),
                     [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    *out = *mid;
    return true;
  }

 private:
  std::map<std::string, Measure> medians_;
  std::map<std::string, std::vector<Measure>> runs_;
  std::map<std::string, int64_t> families_;
  std::map<std::string, double> wall_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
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
  if (const char* wall = std::getenv("VELMIO_BENCH_WALL")) reporter.PrintWall(size_t(std::atoi(wall)));

  // scripts/bench.sh collects the pairs of every run from this file for its summary.
  std::FILE* results = nullptr;
  if (const char* path = std::getenv("VELMIO_BENCH_RESULTS")) results = std::fopen(path, "a");
  bool header = false;
  for (const auto& [subject, reference] : Pairs()) {
    Measure s, r;
    if (!reporter.Find(subject, &s) || !reporter.Find(reference, &r)) continue;
    if (!header) {
      std::printf("\n%-48s %-40s %10s\n", "subject", "reference", "speed");
      header = true;
    }
    // Speed relative to the reference: above 1 means faster than the reference.
    double ratio = (s.rate > 0 && r.rate > 0) ? s.rate / r.rate : r.seconds / s.seconds;
    std::printf("%-48s %-40s %9.3fx\n", subject.c_str(), reference.c_str(), ratio);
    if (results != nullptr)
      std::fprintf(results, "%s\t%s\t%.9g\t%.9g\t%.6g\t%.6g\n", subject.c_str(), reference.c_str(),
                   s.seconds, r.seconds, ratio, s.rate);
  }
  if (results != nullptr) {
    for (const auto& [name, m] : reporter.All()) {
      std::fprintf(results, "%s\t-\t%.9g\t0\t0\t%.6g\n", name.c_str(), m.seconds, m.rate);
      // A counter as "@name" in the reference column, its value in the seconds column (in the
      // counter's own unit): the summary's goals on counters read these.
      for (const auto& [key, value] : m.counters)
        std::fprintf(results, "%s\t@%s\t%.9g\t0\t0\t0\n", name.c_str(), key.c_str(), value);
    }
    std::fclose(results);
  }
  return 0;
}
