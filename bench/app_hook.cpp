// The frame's application message hook sees every event of the process: 100,000 mouse moves
// posted to the frame and delivered by the event loop, with the hook installed and without it,
// in the same run (the frame made with all its windows, no document). Goal: the hook adds
// under 10 %.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "app/frame/font_list.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/frame/startup_hooks.h"
#include "bench_app_frame.h"
#include "bench_compare.h"
#include "platform/app_event_filter.h"
#include "platform/dialogs.h"
#include "platform/key_table.h"
#include "platform/sys_hooks_qt.h"

namespace {

constexpr int kMoves = 100000;

// The frame's document area: where the moves are posted.
QWidget* Frame() { return static_cast<QWidget*>(velmio::bench::AppFrame()->ClientArea); }

void PostMoves(benchmark::State& state, bool hook) {
  QWidget* target = Frame();
  if (hook) {
    MainForm->AppFilter->Install();
  } else {
    MainForm->AppFilter->Remove();
  }
  const QPointF global = target->mapToGlobal(QPointF(0, 0));
  auto batch = [&] {
    for (int i = 0; i < kMoves; ++i) {
      const QPointF p(i % 400, (i / 400) % 300);
      QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, p, global + p, Qt::NoButton,
                                                          Qt::NoButton, Qt::NoModifier));
    }
    QCoreApplication::processEvents();
  };
  // One batch untimed first, on both sides: the first batch of a process also grows the event
  // queue and the allocator's arenas, which only the side run first would otherwise pay.
  batch();
  for (auto _ : state) batch();
  MainForm->AppFilter->Install();
  state.SetItemsProcessed(int64_t(state.iterations()) * kMoves);
}

void BM_HookMoves(benchmark::State& state) { PostMoves(state, true); }
void BM_NoHookMoves(benchmark::State& state) { PostMoves(state, false); }

BENCHMARK(BM_HookMoves)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoHookMoves)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
VELMIO_COMPARE("BM_HookMoves/iterations:3/real_time", "BM_NoHookMoves/iterations:3/real_time");

}  // namespace
