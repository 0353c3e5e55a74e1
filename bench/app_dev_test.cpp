// The long Dev Test buttons ("Optimize": 300 million pixel writes; "Hash": 17.5 million hashes)
// and the Brush Test runs clicked once at their full sizes in the optimised build, each memo or
// caption printed after it. The figures are for reading beside each other: none has a goal.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QPushButton>

#include <iostream>
#include <string>

#include "app/dev_brush_win.h"
#include "app/dev_test_win.h"
#include "bench_app_frame.h"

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
  for (auto _ : state) (FormDevBrush->*button)->click();
  std::cout << "  " << FormDevBrush->windowTitle().toStdString() << "\n";
}

BENCHMARK_CAPTURE(DevTestClick, Optimize, &TFormDevTest::ButtonOptimize)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DevTestClick, Hash, &TFormDevTest::ButtonHash)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Canvas item, segment item: the largest canvas with the most points, and the smallest.
BENCHMARK_CAPTURE(DevBrushRun, MouseStroke, &TFormDevBrush::ButtonStroke)
    ->Args({0, 2})
    ->Args({2, 6})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DevBrushRun, FillBrush, &TFormDevBrush::ButtonFill)
    ->Args({0, 2})
    ->Args({2, 6})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
