// The layer-stack commands' heavy steps, at 1 and 8 threads, each beside its reference in the
// same run:
// - Duplicate of an 8000 x 8000 32-bit layer, the whole command (the engine's copy of tiles and
//   mip levels, the copy's histogram, the add record) beside memcpy of the layer's bytes into
//   fresh blocks. Goal: at most 1.5 x.
// - Merge Down of two 4000 x 3000 32-bit layers (the engine's merge) beside pixman OVER of the same
//   pixels; Merge All of 20 layers of 2000 x 1500 (the composite) beside a chain of pixman OVERs.
//   Goal: faster than pixman at 8 threads. (20 layers of 4000 x 3000 and their pixman copies
//   would hold 2 GB on these shared machines.)
// - The undo records those merges take (the merge pair, the whole document), timed apart.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_compare.h"
#include "bench_null_view.h"
#include "dizov/command/layer_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "tests/support/thread_limit.h"

namespace {

using T32 = kelm::CImageTile<kelm::CImage32, 128>;

class BenchLayerEvent : public kelm::CDizovEventBase {
 public:
  BenchLayerEvent(kelm::CDizovViewBase* v, kelm::CDizovUndo* u) : view(v), undo(u) {}
  kelm::CDizovViewBase* View() override { return view; }
  kelm::CDizovUndo* Undo() override { return undo; }
  void SyncCopy(kelm::CDizovLayer*, const kelm::NRECT&) override {}
  kelm::CDizovViewBase* view;
  kelm::CDizovUndo* undo;
};

// A document of n 32-bit layers of w x h with partial-alpha noise in every pixel.
struct BenchLayerDoc {
  BenchLayerDoc(int w, int h, int n) : engine(param), undo(&engine), view(&engine), ev(&view, &undo) {
    engine.Initialize(w, h);
    std::mt19937 rng(7);
    for (int i = 0; i < n; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = engine.layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, w, h, &engine);
      l->SetID(i + 1);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(rng()));
      }
      l->OnUpdate();
    }
    engine.SetActive(n - 1);
  }
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine;
  kelm::CDizovUndo undo;
  velmio::bench::NullView view;
  BenchLayerEvent ev;
};

// Premultiplied a8r8g8b8 copies of the layers, for pixman.
std::vector<std::vector<uint32_t>> BenchPremultiplied(kelm::CDizovEngine& e) {
  std::vector<std::vector<uint32_t>> out;
  for (int i = 0; i < e.LayerNum(); ++i) {
    const T32& img = e.LayerAt(i)->img32;
    std::vector<uint32_t> px(size_t(img.Width()) * size_t(img.Height()));
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        const kelm::TBpp32 p = img.PixelGet(x, y);
        const auto pm = [&](uint8_t c) { return uint32_t((c * p.a + 127) / 255); };
        px[size_t(y) * size_t(img.Width()) + size_t(x)] = uint32_t(p.a) << 24 | pm(p.r) << 16 | pm(p.g) << 8 | pm(p.b);
      }
    }
    out.push_back(std::move(px));
  }
  return out;
}

BenchLayerDoc& DuplicateDoc() {
  static BenchLayerDoc d(8000, 8000, 1);
  return d;
}

void BM_LayerDuplicate(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit limit(int(state.range(0)));
  BenchLayerDoc& d = DuplicateDoc();
  for (auto _ : state) {
    kelm::command::EventLayerDuplicate(&d.ev);
    state.PauseTiming();
    d.engine.RemoveLayer(d.engine.ActiveIndex());
    d.undo.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LayerDuplicate)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The layer's bytes (tiles and mip levels) copied block by block into freshly allocated blocks.
void BM_LayerDuplicateMemcpy(benchmark::State& state) {
  BenchLayerDoc& d = DuplicateDoc();
  const uint64_t bytes = d.engine.LayerAt(0)->Size();
  constexpr size_t kBlock = 128 * 128 * 4;
  const size_t blocks = size_t((bytes + kBlock - 1) / kBlock);
  std::vector<unsigned char> source(kBlock, 0x5A);
  for (auto _ : state) {
    std::vector<std::unique_ptr<unsigned char[]>> fresh(blocks);
    for (auto& b : fresh) {
      b.reset(new unsigned char[kBlock]);
      std::memcpy(b.get(), source.data(), kBlock);
    }
    benchmark::DoNotOptimize(fresh.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LayerDuplicateMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

struct BenchMergeScene {
  BenchMergeScene(int w, int h, int n) : pristine(w, h, n), premultiplied(BenchPremultiplied(pristine.engine)) {}
  BenchLayerDoc pristine;
  std::vector<std::vector<uint32_t>> premultiplied;
};

BenchMergeScene& MergeDownScene() {
  static BenchMergeScene s(4000, 3000, 2);
  return s;
}

BenchMergeScene& MergeAllScene() {
  static BenchMergeScene s(2000, 1500, 20);
  return s;
}

void BM_MergeDownEngine(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit limit(int(state.range(0)));
  BenchMergeScene& s = MergeDownScene();
  BenchLayerDoc work(16, 16, 0);
  for (auto _ : state) {
    state.PauseTiming();
    work.engine.Copy(s.pristine.engine);
    work.engine.SetActive(1);
    state.ResumeTiming();
    work.engine.MergeDownLayer(1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MergeDownEngine)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BenchPixmanChain(benchmark::State& state, BenchMergeScene& s) {
  const int w = s.pristine.engine.Width(), h = s.pristine.engine.Height();
  std::vector<uint32_t> out(size_t(w) * size_t(h));
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, out.data(), w * 4);
  std::vector<pixman_image_t*> srcs;
  for (auto& px : s.premultiplied) srcs.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, px.data(), w * 4));
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(out.data(), s.premultiplied[0].data(), out.size() * 4);
    state.ResumeTiming();
    for (size_t i = 1; i < srcs.size(); ++i) {
      pixman_image_composite32(PIXMAN_OP_OVER, srcs[i], nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
    }
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* p : srcs) pixman_image_unref(p);
  pixman_image_unref(dst);
}

void BM_MergeDownPixman(benchmark::State& state) { BenchPixmanChain(state, MergeDownScene()); }
BENCHMARK(BM_MergeDownPixman)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MergeAllComposite(benchmark::State& state) {
  kelm::testing_threads::ThreadLimit limit(int(state.range(0)));
  kelm::CDizovEngine& e = MergeAllScene().pristine.engine;
  T32 target;
  kelm::CRasterizeOption option;
  option.SetBGColor(&e);
  for (auto _ : state) {
    target.Resize(e.Width(), e.Height());
    kelm::RasterizeFast(&target, nullptr, &e, &option, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MergeAllComposite)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MergeAllPixman(benchmark::State& state) { BenchPixmanChain(state, MergeAllScene()); }
BENCHMARK(BM_MergeAllPixman)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The records the merges take, outside the goals.
void BM_MergeDownUndoRecord(benchmark::State& state) {
  BenchMergeScene& s = MergeDownScene();
  kelm::CDizovEngine& e = s.pristine.engine;
  for (auto _ : state) {
    s.pristine.undo.PushUndoLayerMerge(*e.LayerAt(1), 1, *e.LayerAt(0), 0, 0, "Merge Down");
    state.PauseTiming();
    s.pristine.undo.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeDownUndoRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MergeAllUndoRecord(benchmark::State& state) {
  BenchMergeScene& s = MergeAllScene();
  for (auto _ : state) {
    s.pristine.undo.PushUndoCore(s.pristine.engine, nullptr, "Merge All");
    state.PauseTiming();
    s.pristine.undo.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeAllUndoRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

VELMIO_COMPARE("BM_LayerDuplicate/1/iterations:3/real_time", "BM_LayerDuplicateMemcpy/iterations:3/real_time");
VELMIO_COMPARE("BM_LayerDuplicate/8/iterations:3/real_time", "BM_LayerDuplicateMemcpy/iterations:3/real_time");
VELMIO_COMPARE("BM_MergeDownEngine/1/iterations:3/real_time", "BM_MergeDownPixman/iterations:3/real_time");
VELMIO_COMPARE("BM_MergeDownEngine/8/iterations:3/real_time", "BM_MergeDownPixman/iterations:3/real_time");
VELMIO_COMPARE("BM_MergeAllComposite/1/iterations:3/real_time", "BM_MergeAllPixman/iterations:3/real_time");
VELMIO_COMPARE("BM_MergeAllComposite/8/iterations:3/real_time", "BM_MergeAllPixman/iterations:3/real_time");

}  // namespace
