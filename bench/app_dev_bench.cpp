// Every benchmark button of the Dev Bench window clicked once at its full sizes in the optimised
// build, each click's memo printed after it. The figures are for reading beside each other: none
// has a goal. "Max Malloc" holds up to 90 % of the available memory for up to a minute, and
// "Circle New ->" leaves two documents of 10000 x 10000 open.
#include <benchmark/benchmark.h>

#include <QPushButton>

#include <iostream>
#include <string>

#include "app/dev_bench_win.h"
#include "bench_app_frame.h"

namespace {

void DevBenchClick(benchmark::State& state, QPushButton* TFormDevBench::*button) {
  velmio::bench::AppFrame();
  for (auto _ : state) (FormDevBench->*button)->click();
  for (const std::string& line : FormDevBench->Lines()) std::cout << "  " << line << "\n";
}

#define VELMIO_DEV_BENCH_CLICK(name, member)                                 \
  BENCHMARK_CAPTURE(DevBenchClick, name, &TFormDevBench::member)              \
      ->Iterations(1)                                                        \
      ->UseRealTime()                                                        \
      ->Unit(benchmark::kMillisecond)

VELMIO_DEV_BENCH_CLICK(Fill1, ButtonFillTest1);
VELMIO_DEV_BENCH_CLICK(Fill8, ButtonFillTest8);
VELMIO_DEV_BENCH_CLICK(Fill32, ButtonFillTest32);
VELMIO_DEV_BENCH_CLICK(Fill64And16, ButtonFillTest64);
VELMIO_DEV_BENCH_CLICK(Mipmap, ButtonMipmap);
VELMIO_DEV_BENCH_CLICK(FillCircle, ButtonCircle);
VELMIO_DEV_BENCH_CLICK(CircleNew, ButtonCircleNew);
VELMIO_DEV_BENCH_CLICK(Rot, ButtonRot);
VELMIO_DEV_BENCH_CLICK(Alloc, ButtonAlloc);
VELMIO_DEV_BENCH_CLICK(Line, ButtonLine);
VELMIO_DEV_BENCH_CLICK(MaxMalloc, ButtonMaxMalloc);
VELMIO_DEV_BENCH_CLICK(PixelSetGet, ButtonSetGet);
VELMIO_DEV_BENCH_CLICK(FileWrite, ButtonFileWrite);

#undef VELMIO_DEV_BENCH_CLICK

}  // namespace
