// The close of a large document as its window closes it (the canvas deleted), with the heap's
// release of the freed memory as the program asks for it (on the releaser's thread, the close
// returning at once), against the same close with the release switched off; beside them the
// close that also waits for the release's pass, which is what the pass would cost the window's
// thread if it ran there. The page: 8000 x 8000 at 32 bits with a pixel in every tile (248 MiB
// of tiles) and one step of its whole layer in the history, a small block allocated after it and
// kept, as the program keeps allocating while a document is open. Then what the next work pays
// while the pass runs: the close followed at once by 256 tile-sized blocks allocated, written
// and freed (a stroke's new tiles), with and without the release. The heap's trim holds each
// arena's lock while it walks it, so an allocation that must lock the same arena waits for it;
// the tiles' own blocks go back from the image block pool's mappings outside any such lock,
// which leaves the trim little to walk. Arg: 0 no release, 1 the release as the program runs it,
// 2 the release waited for, 3 the release then the tiles, 4 no release then the tiles. Counter:
// resident MiB after the close (and its pass), median over the iterations. Goals: 1 / 0 >= 0.9,
// 3 / 4 >= 0.7.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_compare.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/release_freed_memory.h"
#include "tests/support/resident_memory.h"

namespace {

using namespace kelm;

constexpr int kCloseSide = 8000;

double CloseResidentMiB() { return double(testing_resident::ResidentBytes()) / double(uint64_t{1} << 20); }

CorvanCanvas* OpenPaintedPage(CorvanManager* manager) {
  auto* canvas = new CorvanCanvas(manager);
  canvas->Initialize(kCloseSide, kCloseSide, 350);
  CDizovLayer* layer = canvas->Core()->LayerAt(0);
  for (int y = 0; y < kCloseSide; y += 128) {
    for (int x = 0; x < kCloseSide; x += 128) layer->img32.PixelSet(x, y, TBpp32{40, 80, 120, 255});
  }
  canvas->Data()->undo->PushUndoRect(layer->img32, NRECT{0, 0, kCloseSide, kCloseSide}, 0, "fill");
  return canvas;
}

// A stroke's worth of new tiles on this thread: allocated, written and freed.
void AllocateTiles() {
  std::vector<void*> tiles(256);
  for (void*& t : tiles) {
    t = std::malloc(65536);
    std::memset(t, 1, 65536);
  }
  for (void* t : tiles) std::free(t);
  benchmark::ClobberMemory();
}

void BM_DocumentClose(benchmark::State& state) {
  const int mode = int(state.range(0));
  CorvanManager manager;
  SetReleaseFreedMemoryEnabled(mode != 0 && mode != 4);
  std::vector<std::unique_ptr<char[]>> kept;
  std::vector<double> resident;
  for (auto _ : state) {
    state.PauseTiming();
    CorvanCanvas* canvas = OpenPaintedPage(&manager);
    kept.push_back(std::make_unique<char[]>(256));
    state.ResumeTiming();
    delete canvas;
    if (mode == 2) ReleaseFreedMemoryWait();
    if (mode >= 3) AllocateTiles();
    state.PauseTiming();
    // Each close starts from a settled heap: the pass of the one before has ended.
    ReleaseFreedMemoryWait();
    resident.push_back(CloseResidentMiB());
    state.ResumeTiming();
  }
  SetReleaseFreedMemoryEnabled(true);
  if (!resident.empty()) {
    std::sort(resident.begin(), resident.end());
    state.counters["resident_after_MiB"] = resident[resident.size() / 2];
  }
}
BENCHMARK(BM_DocumentClose)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Six large layers removed one after another by one command (a folder's or the selected layers'
// removal), on a page that stays open: each layer asks for a release as it goes. Arg: 0 no
// release, 1 the release as the program runs it (the requests open the window thread's turn, the
// pass runs once the command has returned), 2 a pass per layer at once (the requests held by
// nothing), which then runs while the next layers are freed. The 8000 x 8000 page's layers hold a
// pixel in every tile (248 MiB each). Goal: 1 / 0 >= 0.8.
void BM_LayersRemoved(benchmark::State& state) {
  const int mode = int(state.range(0));
  constexpr int kLayers = 6;
  CorvanManager manager;
  SetReleaseFreedMemoryEnabled(mode != 0);
  SetReleaseFreedMemoryTurnThread(mode == 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto canvas = std::make_unique<CorvanCanvas>(&manager);
    canvas->Initialize(kCloseSide, kCloseSide, 350);
    CDizovEngine& e = *canvas->Core();
    for (int n = 0; n < kLayers; ++n) {
      int index = 0;
      CDizovLayer* layer = e.AddLayer32(&index, false, false);
      for (int y = 0; y < kCloseSide; y += 128) {
        for (int x = 0; x < kCloseSide; x += 128) layer->img32.PixelSet(x, y, TBpp32{40, 80, 120, 255});
      }
    }
    state.ResumeTiming();
    for (int n = 0; n < kLayers; ++n) e.RemoveLayer(e.LayerNum() - 1);
    state.PauseTiming();
    ReleaseFreedMemoryTurnEnd();
    ReleaseFreedMemoryWait();
    canvas.reset();
    ReleaseFreedMemoryTurnEnd();
    ReleaseFreedMemoryWait();
    state.ResumeTiming();
  }
  SetReleaseFreedMemoryTurnThread(false);
  SetReleaseFreedMemoryEnabled(true);
}
BENCHMARK(BM_LayersRemoved)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

VELMIO_COMPARE("BM_DocumentClose/1/iterations:3/real_time", "BM_DocumentClose/0/iterations:3/real_time");
VELMIO_COMPARE("BM_DocumentClose/2/iterations:3/real_time", "BM_DocumentClose/0/iterations:3/real_time");
VELMIO_COMPARE("BM_DocumentClose/3/iterations:3/real_time", "BM_DocumentClose/4/iterations:3/real_time");
VELMIO_COMPARE("BM_LayersRemoved/1/iterations:3/real_time", "BM_LayersRemoved/0/iterations:3/real_time");
VELMIO_COMPARE("BM_LayersRemoved/2/iterations:3/real_time", "BM_LayersRemoved/0/iterations:3/real_time");

}  // namespace
