// Tiles drawn by workers (Allocate, then Rasterize on worker slots 0..15 through the job runner,
// or bands of their rows) equal the tiles drawn on the calling thread by Get (slot -1), bit for
// bit, at every thread limit.
#include <vector>

#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/run.h"
#include "kelm/image/img_32.h"
#include "tests/dizov/view/view_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm::view_test {
namespace {

struct Job {
  CDizovViewGPU* cache;
  CDizovViewDraw* draw;
  int index, x, y, level;
  double zoom;
};

void RunJob(void* p) {
  int slot, num, code;
  Job* j = static_cast<Job*>(GetParallelFuncParam(p, slot, num, code));
  j->cache->Rasterize(j->draw, j->index, j->x, j->y, j->level, j->zoom, slot);
}

// A document with overlapping layers of several blend modes and opacities, its content ending
// inside the last tile column and row.
void Fill(ViewDoc& d) {
  d.AddFilled32(NRECT(0, 0, 900, 700), 0xFF3080C0u);
  d.AddFilled32(NRECT(100, 50, 500, 400), 0x80FF2010u, BLEND_NORMAL, 200);
  d.AddFilled32(NRECT(300, 200, 650, 480), 0xC020F040u, BLEND_MUL);
  d.AddFilled32(NRECT(50, 420, 800, 200), 0xFF808080u, BLEND_SCREEN, 128);
  d.AddFilled32(NRECT(700, 10, 190, 600), 0x60000000u);
}

// Pixels of two display tiles that differ; every pixel when either is missing.
int TileDiff(const CImage32* got, const CImage32* want) {
  if (got == nullptr || want == nullptr) return 128 * 128;
  int diff = 0;
  for (int py = 0; py < 128; ++py)
    for (int px = 0; px < 128; ++px) diff += got->PixelGet(px, py).Value() != want->PixelGet(px, py).Value();
  return diff;
}

TEST(ViewTileCacheThreads, WorkerSlotsMatchTheCallingThread) {
  ViewDoc d(900, 700);
  Fill(d);
  ViewDoc::TSecondView serialView(d);
  for (const double zoom : {1.0, 0.5, 0.125}) {
    const int level = CDizovViewInfo::MipInfoOf(zoom).level;
    const int side = int(128 / zoom);
    for (const int limit : {1, 2, 16}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " threads " << limit);
      testing_threads::ThreadLimit threads(limit);
      const int64_t oldSerial = NSetRunSerialBelowNs(0);
      d.view.Resize(1000, 800);
      CDizovViewGPU& cache = *d.view.GPU();
      std::vector<Job> jobs;
      for (int y = 0; y < d.engine.Height() + 64; y += side)
        for (int x = 0; x < d.engine.Width() + 64; x += side) {
          const int i = cache.Allocate(x, y, zoom);
          ASSERT_GE(i, 0);
          jobs.push_back({&cache, d.view.Draw(), i, x, y, level, zoom});
        }
      std::vector<void*> params;
      for (Job& j : jobs) params.push_back(&j);
      NRunInfo info(RunJob);
      NRun(&info, params);
      NSetRunSerialBelowNs(oldSerial);

      serialView->Resize(1000, 800);
      for (const Job& j : jobs) {
        bool clean;
        const CImage32* want =
            serialView->GPU()->Get(serialView->Draw(), j.x, j.y, level, zoom, clean, false);
        EXPECT_EQ(TileDiff(cache.SlotAt(j.index)->image.get(), want), 0) << "tile " << j.x << "," << j.y;
      }
    }
  }
}

// Parts of tiles narrower than the tile are drawn apart, into scratch memory of the worker's
// compositor slot, and copied into their tile. Every tile dirty in a part of its own size and
// place, redrawn by workers twice (the scratch then holds the last part of another size),
// equals the calling thread's tile.
TEST(ViewTileCacheThreads, PartsDrawnApartMatchTheCallingThread) {
  ViewDoc d(900, 700);
  Fill(d);
  ViewDoc::TSecondView serialView(d);
  const double zoom = 1.0;
  const int side = 128;
  for (const int limit : {1, 2, 16}) {
    SCOPED_TRACE(testing::Message() << "threads " << limit);
    testing_threads::ThreadLimit threads(limit);
    const int64_t oldSerial = NSetRunSerialBelowNs(0);
    d.view.Resize(1000, 800);
    CDizovViewGPU& cache = *d.view.GPU();
    std::vector<Job> jobs;
    for (int y = 0; y < d.engine.Height(); y += side)
      for (int x = 0; x < d.engine.Width(); x += side) {
        const int i = cache.Allocate(x, y, zoom);
        ASSERT_GE(i, 0);
        jobs.push_back({&cache, d.view.Draw(), i, x, y, 0, zoom});
      }
    std::vector<void*> params;
    for (Job& j : jobs) params.push_back(&j);
    auto run = [&] {
      NRunInfo info(RunJob);
      NRun(&info, params);
    };
    run();
    for (int round = 0; round < 2; ++round) {
      for (size_t k = 0; k < jobs.size(); ++k) {
        const int w = 9 + int((k * 37 + size_t(round) * 11) % 100);
        const int h = 5 + int((k * 53 + size_t(round) * 29) % 120);
        cache.DirtPart(jobs[k].x, jobs[k].y, zoom,
                       NRECT(jobs[k].x + int(k * 7 % 17), jobs[k].y + int(k % 3), w, h));
      }
      run();
      serialView->GPU()->Clear();
      for (const Job& j : jobs) {
        bool clean;
        const CImage32* want =
            serialView->GPU()->Get(serialView->Draw(), j.x, j.y, 0, zoom, clean, false);
        EXPECT_EQ(TileDiff(cache.SlotAt(j.index)->image.get(), want), 0)
            << "round " << round << " tile " << j.x << "," << j.y;
      }
    }
    NSetRunSerialBelowNs(oldSerial);
  }
}

// The view's pass over fewer tiles than are worth a worker each cuts tiles drawn whole into bands
// of rows on the workers; tiles only partly dirty are redrawn whole by one worker. Tiles at the
// canvas corner (painted beyond the canvas) and at the origin, cold, then partly dirty, then
// under a time limit (tile by tile), with and without the checker, equal the calling thread's.
TEST(ViewTileCacheThreads, FewTilesInBandsMatchTheCallingThread) {
  ViewDoc d(900, 700);
  Fill(d);
  d.AddFilled32(NRECT(3, 517, 893, 1), 0xFF10E0E0u);  // one row, inside one band
  ViewDoc::TSecondView serialView(d);
  testing_threads::HandOutEveryBatch handOut;
  for (const bool checker : {false, true}) {
    d.engine.checkerBG = checker;
    for (const double zoom : {1.0, 0.5, 0.125}) {
      const int level = CDizovViewInfo::MipInfoOf(zoom).level;
      const int side = int(128 / zoom);
      const int cx = (d.engine.Width() - 1) / side * side, cy = (d.engine.Height() - 1) / side * side;
      std::vector<NRECT> tiles{NRECT(0, 0, side, side)};
      for (const int y : {cy - side, cy})
        for (const int x : {cx - side, cx})
          if (x > 0 && y > 0) tiles.emplace_back(x, y, side, side);
      for (const int limit : {1, 2, 16}) {
        SCOPED_TRACE(testing::Message() << "checker " << checker << " zoom " << zoom << " threads " << limit);
        testing_threads::ThreadLimit threads(limit);
        d.view.Resize(1000, 800);
        serialView->Resize(1000, 800);
        auto expectSame = [&](const char* step) {
          for (const NRECT& t : tiles) {
            bool clean;
            const CImage32* want = serialView->GPU()->Get(serialView->Draw(), t.x, t.y, level, zoom, clean, false);
            const CImage32* got = d.view.GPU()->GetCached(t.x, t.y, level, zoom);
            EXPECT_EQ(TileDiff(got, want), 0) << step << ": tile " << t.x << "," << t.y;
          }
          EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 0) << step;
        };
        d.view.RasterCanvasMipmap(CUpdateViewState(), tiles, zoom, level);
        expectSame("cold");
        const NRECT part(cx - 3 * side / 4, cy + 5, side, side / 3);
        d.view.GPU()->Dirt(part, zoom);
        serialView->GPU()->Clear();
        d.view.RasterCanvasMipmap(CUpdateViewState(), tiles, zoom, level);
        expectSame("partly dirty");
        d.view.GPU()->ClearDelay();
        d.view.RasterCanvasMipmap(CUpdateViewState::Delayed(1000000), tiles, zoom, level);
        expectSame("time limit");
      }
    }
  }
}

}  // namespace
}  // namespace kelm::view_test
