// The stroke worker's road beside direct calls: a recorded 1,000-sample pen stroke pushed into
// the worker (press, moves, release) and waited for until it reports the gesture done, against
// the same samples handed to the canvas controller on this thread; samples per second, radius
// 10 and 100, same run (goal: worker / direct >= 0.95). Both roads draw on the same core, and
// the worker road's pushing thread sits on another (see Cores). The worker's push-to-dab
// latency: the samples pushed at a tablet's 1 kHz, each timed from its push to the drawing pass
// that put its dabs on the layer, reported as percentiles beside the worker's 5 ms idle poll
// (goal: p99 below twice the poll); beside it the time to the view refresh, which waits for its
// frame.
//
// Input to ink: the same pen stroke replayed at its 1 kHz with the window modelled on this
// thread as the program's frame clock drains the view's queue (kelm::CFramePacer at 60 Hz: at
// most one drain per display frame, only while something is queued), each sample timed from its
// push to the display frame that shows the refresh of the pass that took it. The smoothing holds
// back the stroke's last samples until later ones arrive; timing from the pass that took each
// sample leaves that hold-back out. Beside it the window as it was: a fixed 33 ms tick and a
// 33 ms stroke refresh. Args: statistic (0 median, 1 p99, the iteration's manual time), pace
// (0 display frames, 1 the 33 ms tick). Counters: the pooled median and p99 in milliseconds and
// in display frames, and the frames per second that showed new ink during the stroke. Goals:
// median <= one 60 Hz frame plus the hold-back of two 1 kHz samples (18.7 ms), p99 <= two frames.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "dizov/brush/brush_engine_link.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/frame_pacer.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace kelm;
using Clock = std::chrono::steady_clock;
using TT = CorvanCanvas::TouchType;

constexpr int kSamples = 1000;

struct Sample {
  double x, y, pressure;
};

// A recorded hand stroke in client pixels: a wave across the view, about a pixel apart.
std::vector<Sample> Recorded() {
  std::vector<Sample> s;
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / (kSamples - 1);
    s.push_back({100 + 1000 * t, 450 + 300 * std::sin(t * 6.0), 0.6 + 0.4 * std::sin(t * 17.0)});
  }
  return s;
}

// Where the strokes are drawn. Under `taskset -c 2,3` the worker, started while this thread ran,
// took the other core of the pair and kept it, while the direct road drew on this thread's core:
// each road had a core of its own for the whole process, and whichever core other work shared
// for a while was slow for one road only (each road took about 10 or 14 ms per stroke, the ratio
// swung between 0.75x and 1.4x from run to run). Both roads now draw on the same core, the first
// one the process may use; the threads that push samples stay on the last one, apart from the
// worker as the window's thread is (on a single allowed core everything shares it).
class Cores {
 public:
  static const Cores& Get() {
    static const Cores c;
    return c;
  }
  int Draw() const { return draw_; }
  int Push() const { return push_; }

 private:
  Cores() {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof(all), &all) != 0) return;
    for (int i = 0; i < CPU_SETSIZE; ++i) {
      if (!CPU_ISSET(i, &all)) continue;
      if (draw_ < 0) draw_ = i;
      push_ = i;
    }
  }
  int draw_ = -1, push_ = -1;
};

// Keeps the calling thread on one core until the end of the scope; threads it starts meanwhile
// inherit the core.
class Pinned {
 public:
  explicit Pinned(int cpu) {
    CPU_ZERO(&old_);
    if (cpu < 0 || sched_getaffinity(0, sizeof(old_), &old_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~Pinned() {
    if (pinned_) sched_setaffinity(0, sizeof(old_), &old_);
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  cpu_set_t old_;
  bool pinned_ = false;
};

struct Document {
  CorvanManager manager;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  std::unique_ptr<CorvanCanvasThread> worker;

  Document() {
    manager.control->SetBrushInfo(&brush);
    manager.tool->SetBrushPen();
    canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(2000, 2000, 350);
    canvas->OnResize(1200, 900);
    canvas->View()->Info()->SetZoom(1.0);
    canvas->View()->SetViewAt(0, 0, 0, 0);
    worker = std::make_unique<CorvanCanvasThread>();
    worker->Set(canvas.get());
    Pinned onDrawCore(Cores::Get().Draw());
    worker->StartThread();
  }
  ~Document() { worker->StopThread(); }
  void ClearUndo() { canvas->Data()->undo->Clear(); }
};

Document& Doc() {
  // The engine is registered before the manager makes the shared editing state, which creates
  // its brush engine through the registration.
  static const bool registered = [] {
    RegisterDizovBrushEngine(DizovBrushEngineLink());
    return true;
  }();
  (void)registered;
  static Document* d = new Document();
  return *d;
}

// The window learns of the end from its timer; here the thread blocks until the worker says
// done. A poll (0.1 ms sleeps) woke about 115 times per gesture and, on the worker's core, took
// the core from it each time: 15-20 % of the road on one core, none of it the worker's work.
void WaitDone(CorvanCanvasThread& w) {
  w.WaitDone();
  w.SetDone(false);
}

void BM_WorkerRoad(benchmark::State& state) {
  Document& d = Doc();
  Pinned onCore(Cores::Get().Push());
  d.brush.SetSize(2.0 * double(state.range(0)), true);
  d.manager.system->brushThread = true;
  const std::vector<Sample> s = Recorded();
  CorvanCanvasThread& w = *d.worker;
  int strokes = 0;
  for (auto _ : state) {
    w.OnTouchPress(s[0].x, s[0].y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    for (const Sample& p : s) w.OnTouchMove(p.x, p.y, CStylusParam(p.pressure), -1, TT::TOUCH_MOUSE_LEFT);
    w.OnTouchRelease(s.back().x, s.back().y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    WaitDone(w);
    state.PauseTiming();
    strokes += w.Stroked() && d.canvas->Event()->Brush()->RawInput().Num() > kSamples;
    d.ClearUndo();
    state.ResumeTiming();
  }
  if (strokes != int(state.iterations())) state.SkipWithError("the worker did not draw every sample");
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_DirectRoad(benchmark::State& state) {
  Document& d = Doc();
  Pinned onCore(Cores::Get().Draw());
  d.brush.SetSize(2.0 * double(state.range(0)), true);
  d.manager.system->brushThread = false;
  const std::vector<Sample> s = Recorded();
  CorvanCanvas& c = *d.canvas;
  int strokes = 0;
  for (auto _ : state) {
    c.OnTouchPress(s[0].x, s[0].y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    for (const Sample& p : s) c.OnTouchMove(p.x, p.y, CStylusParam(p.pressure), -1, TT::TOUCH_MOUSE_LEFT);
    c.OnTouchRelease(s.back().x, s.back().y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    state.PauseTiming();
    strokes += c.Event()->Brush()->RawInput().Num() > kSamples;
    d.ClearUndo();
    state.ResumeTiming();
  }
  if (strokes != int(state.iterations())) state.SkipWithError("the direct road did not draw every sample");
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Push times, and per sample the first drawing pass that took it (its dabs) and the first view
// refresh after that; the pass and refresh side runs on the worker.
struct Latency {
  struct Stamps {
    std::vector<Clock::time_point> at;
    int timed = 0;  // samples stamped so far (worker side)
  };
  Latency(size_t samples, const CDizovEventBrush* b) : pushed(samples), brush(b) {
    dab.at.assign(samples, Clock::time_point());
    view.at.assign(samples, Clock::time_point());
  }

  std::vector<Clock::time_point> pushed;
  Stamps dab, view;
  std::atomic<int> pushedCount{0};
  const CDizovEventBrush* brush = nullptr;

  void Stamp(Stamps& s) {
    // The stroke's raw input holds the press first, then one point per move sample.
    const int taken = std::min(brush->RawInput().Num() - 1, pushedCount.load());
    const Clock::time_point now = Clock::now();
    for (; s.timed < taken; ++s.timed) s.at[size_t(s.timed)] = now;
  }
  static void OnPass(void* self, const NRECT&) {
    auto* l = static_cast<Latency*>(self);
    l->Stamp(l->dab);
  }
  static void OnRefresh(void* self, const NRECT&) {
    auto* l = static_cast<Latency*>(self);
    l->Stamp(l->view);
  }
};

// Percentiles of a set of milliseconds into counters named prefix + p50_ms and so on.
void Percentiles(benchmark::State& state, std::vector<double>& ms, const std::string& prefix) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
  state.counters[prefix + "p50_ms"] = at(0.50);
  state.counters[prefix + "p90_ms"] = at(0.90);
  state.counters[prefix + "p99_ms"] = at(0.99);
  state.counters[prefix + "max_ms"] = ms.back();
}

// Push to dab is the goal's measure (p99 below twice the poll); push to the view's refresh is
// bounded by the display frame the refresh waits for, shown beside it (view_...).
void BM_WorkerLatency(benchmark::State& state) {
  Document& d = Doc();
  Pinned onCore(Cores::Get().Push());
  d.brush.SetSize(2.0 * double(state.range(0)), true);
  d.manager.system->brushThread = true;
  const std::vector<Sample> s = Recorded();
  CorvanCanvasThread& w = *d.worker;
  CDizovEventBrush* brush = d.canvas->Event()->Brush();
  std::vector<double> dabMs, viewMs;
  for (auto _ : state) {
    Latency l(s.size(), brush);
    brush->SetPassObserver(&Latency::OnPass, &l);
    brush->SetDirtyObserver(&Latency::OnRefresh, &l);
    const Clock::time_point start = Clock::now();
    w.OnTouchPress(s[0].x, s[0].y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    for (size_t i = 0; i < s.size(); ++i) {
      // A pen at 1 kHz: each sample waits for its moment.
      const Clock::time_point due = start + std::chrono::microseconds(1000 * (i + 1));
      while (Clock::now() < due) std::this_thread::yield();
      l.pushed[i] = Clock::now();
      l.pushedCount.store(int(i) + 1);
      w.OnTouchMove(s[i].x, s[i].y, CStylusParam(s[i].pressure), -1, TT::TOUCH_MOUSE_LEFT);
    }
    w.OnTouchRelease(s.back().x, s.back().y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    WaitDone(w);
    brush->SetPassObserver(nullptr, nullptr);
    brush->SetDirtyObserver(nullptr, nullptr);
    state.PauseTiming();
    for (size_t i = 0; i < s.size(); ++i) {
      // Samples drawn only by the closing passes are not timed.
      if (l.dab.at[i] != Clock::time_point()) {
        dabMs.push_back(std::chrono::duration<double, std::milli>(l.dab.at[i] - l.pushed[i]).count());
      }
      if (l.view.at[i] != Clock::time_point()) {
        viewMs.push_back(std::chrono::duration<double, std::milli>(l.view.at[i] - l.pushed[i]).count());
      }
    }
    d.ClearUndo();
    state.ResumeTiming();
  }
  if (dabMs.empty()) {
    state.SkipWithError("no sample was timed");
    return;
  }
  state.counters["timed"] = double(dabMs.size());
  Percentiles(state, dabMs, "");
  Percentiles(state, viewMs, "view_");
  state.counters["poll_ms"] = CorvanCanvasThread::kIdleSleepMs;
  state.counters["frame_ms"] = double(CDizovEventBrush::RefreshFrameMs());
}

// The window of the input-to-ink benchmark on the pushing thread: the view's queue tells it
// (from the worker) that something is queued, and it drains by the frame rule or the old tick,
// stamping as shown every sample whose refresh came before the drain.
struct InkWindow {
  CorvanCanvas* canvas = nullptr;
  Latency* latency = nullptr;
  bool tick = false;  // the fixed 33 ms tick instead of display frames
  CFramePacer pacer;
  Clock::time_point start, lastTick;
  std::atomic<bool> queued{false};
  std::atomic<int> refreshed{0};  // samples whose refresh has been queued (worker side)
  std::vector<Clock::time_point> shown;
  int shownCount = 0;
  int inkFrames = 0;  // drains that showed a sample

  static void OnQueued(void* self) { static_cast<InkWindow*>(self)->queued.store(true); }
  static void OnRefresh(void* self, const NRECT& r) {
    auto* w = static_cast<InkWindow*>(self);
    Latency::OnRefresh(w->latency, r);
    w->refreshed.store(w->latency->view.timed, std::memory_order_release);
  }
  int64_t Us(Clock::time_point t) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(t - start).count();
  }
  // One look of the window's event loop.
  void Poll() {
    const Clock::time_point now = Clock::now();
    if (tick) {
      if (now - lastTick < std::chrono::milliseconds(33)) return;
      lastTick = now;
    } else if (!queued.load() || pacer.DelayUs(Us(now)) > 0) {
      return;
    }
    queued.store(false);
    const int ready = refreshed.load(std::memory_order_acquire);
    {
      std::lock_guard<std::mutex> hold(canvas->View()->DirtyLock());
      canvas->View()->Dirty().Clear();
    }
    pacer.Drained(Us(now));
    if (ready > shownCount) ++inkFrames;
    for (; shownCount < ready; ++shownCount) shown[size_t(shownCount)] = now;
  }
};

void BM_InputToInk(benchmark::State& state) {
  const bool p99 = state.range(0) == 1, tick = state.range(1) == 1;
  Document& d = Doc();
  Pinned onCore(Cores::Get().Push());
  d.brush.SetSize(20.0, true);
  d.manager.system->brushThread = true;
  const std::vector<Sample> s = Recorded();
  CorvanCanvasThread& w = *d.worker;
  CDizovEventBrush* brush = d.canvas->Event()->Brush();
  CFramePacer display;
  display.SetRate(60);
  const double frameMs = double(display.PeriodUs()) / 1000.0;
  CDizovEventBrush::SetRefreshFrameMs(tick ? 33 : display.RefreshMs());
  std::vector<double> all;
  double inkFrames = 0, strokeSeconds = 0;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    Latency l(s.size(), brush);
    InkWindow win;
    win.canvas = d.canvas.get();
    win.latency = &l;
    win.tick = tick;
    win.pacer = display;
    win.shown.assign(s.size(), Clock::time_point());
    brush->SetPassObserver(&Latency::OnPass, &l);
    brush->SetDirtyObserver(&InkWindow::OnRefresh, &win);
    d.canvas->View()->SetDisplayQueued(&InkWindow::OnQueued, &win);
    win.start = win.lastTick = Clock::now();
    w.OnTouchPress(s[0].x, s[0].y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    for (size_t i = 0; i < s.size(); ++i) {
      const Clock::time_point due = win.start + std::chrono::microseconds(1000 * (i + 1));
      while (Clock::now() < due) {
        win.Poll();
        std::this_thread::yield();
      }
      l.pushed[i] = Clock::now();
      l.pushedCount.store(int(i) + 1);
      w.OnTouchMove(s[i].x, s[i].y, CStylusParam(s[i].pressure), -1, TT::TOUCH_MOUSE_LEFT);
    }
    const Clock::time_point strokeEnd = Clock::now();
    const int inkDuringStroke = win.inkFrames;
    w.OnTouchRelease(s.back().x, s.back().y, CStylusParam(0.0), -1, TT::TOUCH_MOUSE_LEFT);
    while (!w.Done()) {
      win.Poll();
      std::this_thread::yield();
    }
    w.SetDone(false);
    for (int k = 0; k < 3; ++k) {  // the frames that show the closing refresh
      std::this_thread::sleep_for(std::chrono::microseconds(display.PeriodUs()));
      win.queued.store(true);
      win.Poll();
    }
    d.canvas->View()->SetDisplayQueued(nullptr, nullptr);
    brush->SetPassObserver(nullptr, nullptr);
    brush->SetDirtyObserver(nullptr, nullptr);
    std::vector<double> ms;
    for (size_t i = 0; i < s.size(); ++i) {
      // Samples first drawn by the closing passes (held back to the end) are not timed.
      if (l.dab.at[i] == Clock::time_point() || l.dab.at[i] > strokeEnd) continue;
      if (win.shown[i] == Clock::time_point()) continue;
      ms.push_back(std::chrono::duration<double, std::milli>(win.shown[i] - l.pushed[i]).count());
    }
    if (ms.empty()) {
      failure.Note("no sample reached the window");
      d.ClearUndo();
      continue;
    }
    std::sort(ms.begin(), ms.end());
    const double q = p99 ? 0.99 : 0.50;
    state.SetIterationTime(ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))] / 1000.0);
    all.insert(all.end(), ms.begin(), ms.end());
    inkFrames += inkDuringStroke;
    strokeSeconds += std::chrono::duration<double>(strokeEnd - win.start).count();
    d.ClearUndo();
  }
  CDizovEventBrush::SetRefreshFrameMs(0);
  if (all.empty()) return;
  std::sort(all.begin(), all.end());
  auto at = [&](double q) { return all[std::min(all.size() - 1, size_t(q * double(all.size())))]; };
  state.counters["median_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["median_frames"] = at(0.50) / frameMs;
  state.counters["p99_frames"] = at(0.99) / frameMs;
  state.counters["frame_ms"] = frameMs;
  state.counters["ink_fps"] = strokeSeconds > 0 ? inkFrames / strokeSeconds : 0;
  state.counters["timed"] = double(all.size());
}

// Each pair's two sides run one after the other, so that a burst of load on the drawing core
// is less likely to fall on one side only.
BENCHMARK(BM_WorkerRoad)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectRoad)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerRoad)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectRoad)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerLatency)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InputToInk)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
VELMIO_COMPARE("BM_WorkerRoad/10/real_time", "BM_DirectRoad/10/real_time");
VELMIO_COMPARE("BM_WorkerRoad/100/real_time", "BM_DirectRoad/100/real_time");

}  // namespace
