// The long Dev Test buttons ("Optimize": 300 million pixel writes; "Hash": 17.5 million hashes)
// and the Brush Test runs clicked once at their full sizes in the optimised build, each memo or
// caption printed after it. The figures are for reading beside each other: none has a goal. The
// Brush Test runs with the benchmark counters on and the pen chosen, so that its caption splits
// the time, and prints the documents and the resident memory before and after: a run keeps
// neither its canvas nor its memory.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QPushButton>

#include <iostream>
#include <string>

#include "app/dev/dev_brush_win.h"
#include "app/dev/dev_test_win.h"
#include "bench_app_frame.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/brush_info.h"

namespace {

void DevTestClick(benchmark::State& state, QPushButton* TFormDevTest::*button) {
  velmio::bench::AppFrame();
  DevTestConfig() = DevTestSizes{};
  FormDevTest->ClearMemo();
  for (auto _ : state) (FormDevTest->*button)->click();
  const std::vector<std::string>& lines = FormDevTest->Lines();
  // "Hash" prints 1 020 lines: its four timings are the ones worth reading.
  for (size_t i = 0; i < lines.size() && i < 9; ++i) std::cout << "  " << lines[i] << "\n";
}

void DevBrushRun(benchmark::State& state, QPushButton* TFormDevBrush::*button) {
  velmio::bench::AppFrame();
  FormDevBrush->ComboBoxCanvas->setCurrentIndex(static_cast<int>(state.range(0)));
  FormDevBrush->ComboBoxDiv->setCurrentIndex(static_cast<int>(state.range(1)));
  kelm::AM()->tool->SetBrushPen();
  kelm::DizovBench()->SetEnabled(true);
  const size_t documents = MainForm->ChildList().size();
  const int64_t resident = velmio::bench::ResidentMiB();
  for (auto _ : state) (FormDevBrush->*button)->click();
  kelm::DizovBench()->SetEnabled(false);
  std::cout << "  " << FormDevBrush->windowTitle().toStdString() << "\n";
  std::cout << "  brush " << kelm::AM()->control->BrushInfo()->Size() << ", documents " << documents << " -> "
            << MainForm->ChildList().size() << ", resident " << resident << " -> " << velmio::bench::ResidentMiB()
            << " MiB\n";
}

BENCHMARK_CAPTURE(DevTestClick, Optimize, &TFormDevTest::ButtonOptimize)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DevTestClick, Hash, &TFormDevTest::ButtonHash)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Canvas item, segment item: the smallest canvas with 16 points, the middle one with 256, the
// largest with the most points.
BENCHMARK_CAPTURE(DevBrushRun, MouseStroke, &TFormDevBrush::ButtonStroke)
    ->Args({0, 2})
    ->Args({1, 4})
    ->Args({2, 6})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DevBrushRun, FillBrush, &TFormDevBrush::ButtonFill)
    ->Args({0, 2})
    ->Args({1, 4})
    ->Args({2, 6})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
