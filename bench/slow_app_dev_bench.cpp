// Every benchmark and drawing button of the Dev Bench window clicked once at its full sizes in the
// optimised build, each click's memo printed after it, with the documents it opened and the
// resident memory once they are closed. The figures are for reading beside each other: none has a
// goal. "Max Malloc" holds up to 90 % of the available memory for up to a minute.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstddef>
#include <iostream>
#include <string>

#include "app/dev/dev_bench_win.h"
#include "bench_app_frame.h"
#include "platform/dialogs.h"
#include "tests/app/close_documents.h"

namespace {

// "64B", "64C", "MoveAlign" and "APNG Encode" work on the active document: one of this size.
constexpr int kExperimentDocSide = 4000;

// Every file chooser answers with this folder's animation, so that "APNG Encode" writes the file
// that "APNG Decode" then reads; any other window that would wait for a person is refused.
QString ExperimentFile() {
  static QTemporaryDir dir;
  return QDir(dir.path()).filePath(QStringLiteral("dev_bench.png"));
}

void DevBenchFrame() {
  velmio::bench::AppFrame();
  static const bool scripted = [] {
    shim::Dialogs::SetScripted(true);
    shim::Dialogs::SetUnscripted([](const shim::DialogRequest& r) {
      std::cout << "  (a window asked and was refused: " << r.text.toStdString() << ")\n";
    });
    return true;
  }();
  (void)scripted;
}

// Prints the memo, then closes what the click opened and shows what stays resident.
void DevBenchReport() {
  for (const std::string& line : FormDevBench->Lines()) std::cout << "  " << line << "\n";
  const size_t opened = MainForm->ChildList().size();
  velmio_test::CloseDocumentsUnasked();
  std::cout << "  documents " << opened << ", resident after closing them " << velmio::bench::ResidentMiB()
            << " MiB\n";
}

void DevBenchClick(benchmark::State& state, QPushButton* TFormDevBench::*button) {
  DevBenchFrame();
  // Some buttons print nothing, or do not clear what the last one printed.
  FormDevBench->ClearMemo();
  for (auto _ : state) (FormDevBench->*button)->click();
  DevBenchReport();
}

void DevBenchTipp(benchmark::State& state, int item) {
  DevBenchFrame();
  FormDevBench->ClearMemo();
  FormDevBench->ComboBoxTipp->setCurrentIndex(item);
  for (auto _ : state) FormDevBench->ButtonTipp->click();
  DevBenchReport();
}

void DevBenchExperiment(benchmark::State& state, int item, bool needsDocument) {
  DevBenchFrame();
  if (needsDocument) {
    MainForm->CreateDocument(kExperimentDocSide, kExperimentDocSide, 350, kelm::LAYER_32BPP, false, 0, -1);
  }
  FormDevBench->ComboBoxTest->setCurrentIndex(item);
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    r.fileName = ExperimentFile();
    return 1;
  });
  for (auto _ : state) FormDevBench->ButtonExperiment->click();
  shim::Dialogs::ClearScripts();
  DevBenchReport();
}

#define VELMIO_DEV_BENCH_ONCE(bench, name, ...) \
  BENCHMARK_CAPTURE(bench, name, __VA_ARGS__)   \
      ->Iterations(1)                           \
      ->UseRealTime()                           \
      ->Unit(benchmark::kMillisecond)
#define VELMIO_DEV_BENCH_CLICK(name, member) VELMIO_DEV_BENCH_ONCE(DevBenchClick, name, &TFormDevBench::member)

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

// The drawing buttons: each opens the pictures it compares.
VELMIO_DEV_BENCH_CLICK(BltRect, ButtonBltRect);
VELMIO_DEV_BENCH_CLICK(BltCopyTiled, ButtonBltCopy);
VELMIO_DEV_BENCH_CLICK(BltRectMask, ButtonBltRectMask);
VELMIO_DEV_BENCH_CLICK(Inline, ButtonInline);
VELMIO_DEV_BENCH_CLICK(PixelSetBlend, ButtonPixelSetBlend);
VELMIO_DEV_BENCH_CLICK(Bilinear, Bilinear);
VELMIO_DEV_BENCH_CLICK(PolygonRand, ButtonPolygon);
VELMIO_DEV_BENCH_CLICK(PolygonCircle, ButtonPolygon2);
VELMIO_DEV_BENCH_CLICK(PolygonCircle2, ButtonPolygon3);
VELMIO_DEV_BENCH_CLICK(Gauss, ButtonGauss);
VELMIO_DEV_BENCH_CLICK(Blend, ButtonBlend);
VELMIO_DEV_BENCH_CLICK(GradGamma, ButtonGrad);

// "Tipp ->", its items in order.
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp1, 0);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp2, 1);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp3, 2);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp4, 3);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp5, 4);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp6, 5);
VELMIO_DEV_BENCH_ONCE(DevBenchTipp, Tipp7, 6);

// "Test ->", its items in order but the brush-texture name, which reads a brush file and has no
// size. "APNG Encode" comes before "APNG Decode", which opens the animation it wrote.
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, Test64A, 0, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, Test64B, 1, true);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, Test64C, 2, true);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, Test16, 3, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestDivide, 4, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestGrad32, 5, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestGrad64, 6, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestMoveAlign, 7, true);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestOptimize, 8, false);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestApngEncode, 10, true);
VELMIO_DEV_BENCH_ONCE(DevBenchExperiment, TestApngDecode, 9, false);

#undef VELMIO_DEV_BENCH_CLICK
#undef VELMIO_DEV_BENCH_ONCE

}  // namespace
