// Process start to the frame's first paint after start-up has ended (all windows created, timers
// running), beside the same for a minimal Qt Widgets program showing one QMainWindow: the floor
// any Qt program pays. Each run is a new process on a warm file cache (one untimed start first);
// the median of 20 runs is reported. Needs a display (scripts/bench.sh provides Xvfb).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"

namespace {

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Seconds from the start of the process to its reported first paint; negative on failure.
double StartOnce(const char* program, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProgram(QString::fromUtf8(program));
  p.setProcessChannelMode(QProcess::SeparateChannels);
  const int64_t start = Now();
  p.start();
  if (!p.waitForStarted(10000)) return -1;
  QByteArray out;
  while (!out.contains('\n')) {
    if (!p.waitForReadyRead(20000)) break;
    out += p.readAllStandardOutput();
  }
  p.waitForFinished(20000);
  const int at = int(out.indexOf("first-paint "));
  if (at < 0) return -1;
  const int64_t painted = std::atoll(out.constData() + at + 12);
  return double(painted - start) * 1e-9;
}

void Run(benchmark::State& state, const char* program) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (run it under xvfb-run)");
    return;
  }
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
  env.insert("XDG_STATE_HOME", dir.path() + "/state");
  env.insert("XDG_RUNTIME_DIR", dir.path());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("VELMIO_FIRST_PAINT_REPORT", "1");
  QDir().mkpath(dir.path());
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (StartOnce(program, env) < 0) {  // warms the file cache and the settings folder
    state.SkipWithError("the program reported no first paint");
    return;
  }
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    const double s = StartOnce(program, env);
    if (s < 0) {
      failure.Note("the program reported no first paint");
      continue;
    }
    state.SetIterationTime(s);
  }
}

// Twenty starts in one iteration: the median as its time, the 90th percentile as a counter. Kept
// settings: every start reads what the untimed first start left. Fresh: each start makes its
// settings folder anew, as a first start on a new machine does.
void RunP90(benchmark::State& state, bool fresh) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display (run it under xvfb-run)");
    return;
  }
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir.path());
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("VELMIO_FIRST_PAINT_REPORT", "1");
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto settings = [&env, &dir](const QString& name) {
    env.insert("XDG_CONFIG_HOME", dir.path() + "/" + name + "/config");
    env.insert("XDG_STATE_HOME", dir.path() + "/" + name + "/state");
  };
  settings(QStringLiteral("kept"));
  if (StartOnce(VELMIO_APP_EXE, env) < 0) {
    state.SkipWithError("the program reported no first paint");
    return;
  }
  int round = 0;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
      if (fresh) settings(QStringLiteral("fresh%1").arg(round++));
      const double s = StartOnce(VELMIO_APP_EXE, env);
      if (s < 0) {
        failure.Note("the program reported no first paint");
        break;
      }
      times.push_back(s);
    }
    if (failure.Failed()) continue;
    std::sort(times.begin(), times.end());
    state.SetIterationTime(times[times.size() / 2]);
    state.counters["p90_ms"] = times[times.size() * 9 / 10 - 1] * 1e3;
  }
}

void BM_AppStartup(benchmark::State& state) { Run(state, VELMIO_APP_EXE); }
void BM_AppStartupP90(benchmark::State& state) { RunP90(state, false); }
void BM_AppStartupFreshP90(benchmark::State& state) { RunP90(state, true); }
void BM_QtFloorStartup(benchmark::State& state) { Run(state, VELMIO_FLOOR_EXE); }

}  // namespace

BENCHMARK(BM_AppStartup)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppStartupP90)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppStartupFreshP90)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFloorStartup)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
VELMIO_COMPARE("BM_AppStartup/iterations:1/repeats:20/manual_time", "BM_QtFloorStartup/iterations:1/repeats:20/manual_time");
VELMIO_COMPARE("BM_AppStartupFreshP90/iterations:1/manual_time", "BM_QtFloorStartup/iterations:1/repeats:20/manual_time");
