// Copy of a 4000 x 3000 32-bit layer into the in-process clipboard (the whole command: the
// bitmap block and our mark) beside memcpy of its pixels and Qt's BMP writer of the same image
// into memory; and the paste's decoding of that block into a layer's tiles (the layer refresh and
// the undo record timed apart) beside Qt's decoding of the same bytes as a BMP file.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstring>
#include <memory>

#include "bench_compare.h"
#include "bench_memcpy.h"
#include "bench_null_view.h"
#include "dizov/command/command_clipboard.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "kelm/win/util_clipboard.h"

namespace {

constexpr int kClipBenchW = 4000, kClipBenchH = 3000;

class ClipBenchEvent : public kelm::CDizovEventBase {
 public:
  ClipBenchEvent(kelm::CDizovViewBase* v, kelm::CDizovUndo* u) : view_(v), undo_(u) {}
  kelm::CDizovViewBase* View() override { return view_; }
  kelm::CDizovUndo* Undo() override { return undo_; }
  void SyncCopy(kelm::CDizovLayer*, const kelm::NRECT&) override {}

 private:
  kelm::CDizovViewBase* view_;
  kelm::CDizovUndo* undo_;
};

struct ClipBenchDoc {
  kelm::CDizovEngineParam param;
  std::unique_ptr<kelm::CDizovEngine> engine;
  std::unique_ptr<kelm::CDizovUndo> undo;
  std::unique_ptr<velmio::bench::NullView> view;
  std::unique_ptr<ClipBenchEvent> ev;

  ClipBenchDoc() {
    engine = std::make_unique<kelm::CDizovEngine>(param);
    engine->Initialize(kClipBenchW, kClipBenchH);
    int at = 0;
    kelm::CDizovLayer* l = engine->layers.add(&at);
    l->Initialize(kelm::LAYER_32BPP, kClipBenchW, kClipBenchH, engine.get());
    for (int y = 0; y < kClipBenchH; ++y) {
      for (int x = 0; x < kClipBenchW; ++x) {
        l->img32.PixelSet(x, y, kelm::TBpp32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255});
      }
    }
    engine->SetActive(0);
    undo = std::make_unique<kelm::CDizovUndo>(engine.get());
    view = std::make_unique<velmio::bench::NullView>(engine.get());
    ev = std::make_unique<ClipBenchEvent>(view.get(), undo.get());
  }
};

ClipBenchDoc& ClipDoc() {
  static ClipBenchDoc doc;
  return doc;
}

QImage ClipQtImage() {
  QImage image(kClipBenchW, kClipBenchH, QImage::Format_ARGB32);
  const kelm::CImageTile<kelm::CImage32, 128>& t = ClipDoc().engine->LayerAt(0)->img32;
  for (int y = 0; y < kClipBenchH; ++y) {
    auto* row = reinterpret_cast<kelm::TBpp32*>(image.scanLine(y));
    for (int x = 0; x < kClipBenchW; ++x) row[x] = t.PixelGet(x, y);
  }
  return image;
}

// Copies after the first: the clipboard's previous bitmap block is built into again (the first
// copy of a session pays the fresh pages, about 0.2 s here on a loaded machine).
void BM_ClipCopy32(benchmark::State& state) {
  ClipBenchDoc& d = ClipDoc();
  kelm::command::EventCopy(d.ev.get());
  kelm::command::EventCopy(d.ev.get());
  for (auto _ : state) {
    kelm::command::EventCopy(d.ev.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kClipBenchW * kClipBenchH * 4);
}
BENCHMARK(BM_ClipCopy32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClipMemcpy32(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kClipBenchW) * kClipBenchH * 4);
}
BENCHMARK(BM_ClipMemcpy32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClipQtSaveBmp(benchmark::State& state) {
  const QImage image = ClipQtImage();
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ClipQtSaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decoding of the pasted block into the new layer's tiles.
void BM_ClipPasteDecode32(benchmark::State& state) {
  kelm::command::EventCopy(ClipDoc().ev.get());
  for (auto _ : state) {
    kelm::CClipImage image;
    kelm::GetClipImage(image);
    kelm::CImageTile<kelm::CImage32, 128> tiles;
    tiles.Copy(&image.image32);
    benchmark::DoNotOptimize(&tiles);
  }
}
BENCHMARK(BM_ClipPasteDecode32)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole paste: the layer, its refresh and the undo record.
void BM_ClipPaste32(benchmark::State& state) {
  ClipBenchDoc& d = ClipDoc();
  kelm::command::EventCopy(d.ev.get());
  for (auto _ : state) {
    kelm::command::EventPaste(d.ev.get());
    state.PauseTiming();
    d.engine->RemoveLayer(d.engine->ActiveIndex());
    d.engine->SetActive(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClipPaste32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ClipQtLoadBmp(benchmark::State& state) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ClipQtImage().save(&buffer, "BMP");
  for (auto _ : state) {
    QImage image;
    image.loadFromData(bytes, "BMP");
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ClipQtLoadBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

VELMIO_COMPARE("BM_ClipCopy32/real_time", "BM_ClipQtSaveBmp/real_time");
VELMIO_COMPARE("BM_ClipCopy32/real_time", "BM_ClipMemcpy32/real_time");
VELMIO_COMPARE("BM_ClipPasteDecode32/real_time", "BM_ClipQtLoadBmp/real_time");

}  // namespace
