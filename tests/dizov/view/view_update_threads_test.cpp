// The update pipeline's threaded steps against their serial forms at thread limits 1, 2 and 16:
// parallel tile rendering, the threaded rotate-zoom (whole and partial), the banded work image
// (fill, tile blits, grid) and final merge, the sliced overlay blend; and a producer thread
// queueing regions while another thread drains the queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "dizov/model/dizov_grid.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/run.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "tests/dizov/view/view_update_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm::view_test {
namespace {

constexpr double kUpdateThreadsDeg = M_PI / 180.0;

class SerialScope {
 public:
  SerialScope() : old(NMultiThread()) { NSetMultiThread(false); }
  ~SerialScope() { NSetMultiThread(old); }
  SerialScope(const SerialScope&) = delete;
  SerialScope& operator=(const SerialScope&) = delete;

 private:
  bool old;
};

struct Mapping {
  double zoom, rotDeg, mirror;
};

// A whole update of a fresh view (every tile rendered) with the mapping; with a grid unit, the
// document grid in that unit is drawn into the work image.
CImage32 WholeUpdate(const Mapping& m, const CDizovGrid::TUnit* grid = nullptr) {
  UpdateDoc d(700, 500, 600, 400);  // 6 x 4 tiles at zoom 1: the parallel path
  if (grid != nullptr) {
    d.param.system.auxShown = true;
    d.param.system.grid.SetEnabled(true);
    d.param.system.grid.SetUnit(*grid);
    d.param.system.grid.SetPixelX(7);
    d.param.system.grid.SetPixelY(5);
  }
  d.Info().SetZoom(m.zoom);
  d.Info().SetRot(m.rotDeg * kUpdateThreadsDeg);
  d.Info().mirrorX = m.mirror;
  d.view.UpdateView();
  CImage32 out;
  out.Copy(*d.view.View());
  return out;
}

bool Same(const CImage32& a, const CImage32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.PixelAddress(0, 0), b.PixelAddress(0, 0),
                     size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// run() with multithreading off, then at each thread limit: the same bits every time.
template <class Run>
void ExpectSerialBits(Run run) {
  const CImage32 want = [&] {
    SerialScope serial;
    return run();
  }();
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit scope(limit);
    testing_threads::HandOutEveryBatch handOut;  // small batches still go to the workers
    EXPECT_TRUE(Same(run(), want)) << "limit " << limit;
  }
}

TEST(ViewUpdateThreads, WholeUpdatesMatchSerial) {
  const Mapping cases[] = {{1.0, 0, 1},   {0.665, 0, 1},  {3.0, 0, 1},
                           {1.0, 30, 1},  {0.3325, 30, -1}, {1.5, 200, -1}};
  for (const Mapping& m : cases) {
    SCOPED_TRACE(testing::Message() << m.zoom << " " << m.rotDeg << " " << m.mirror);
    ExpectSerialBits([&] { return WholeUpdate(m); });
  }
}

// Tiles the window shows in part are drawn only there, and grow when a scroll shows more. A
// whole update, then a scroll and another, give the picture of a view whose tiles were all
// drawn whole, on the serial path, in bands of rows (few tiles) and on the workers (many), with
// the window's edges inside tiles.
TEST(ViewUpdateThreads, PartlyShownTilesGiveThePictureOfWholeTiles) {
  struct Case {
    double zoom, rotDeg;
    double fromX, fromY, toX, toY;  // the view's offset before and after the scroll
  };
  const Case cases[] = {{12.0, 0, 37, -21, -90, 55},   {3.0, 30, 11, 7, 200, -130},
                        {1.0, 0, 45, 33, -70, 20},     {1.5, 200, -13, 9, 150, 100},
                        {0.5, 0, 300, -150, 250, 120}, {16.0, 0, 0, 0, 1000, -500}};
  auto doc = [](const Case& m, double vx, double vy) {
    auto d = std::make_unique<UpdateDoc>(700, 500, 600, 400);
    d->Info().SetZoom(m.zoom);
    d->Info().SetRot(m.rotDeg * kUpdateThreadsDeg);
    d->Info().SetView(vx, vy);
    return d;
  };
  for (const Case& m : cases) {
    SCOPED_TRACE(testing::Message() << m.zoom << " " << m.rotDeg);
    // The tiles of the window drawn whole beforehand: the update finds them clean.
    const CImage32 want = [&] {
      SerialScope serial;
      auto d = doc(m, m.toX, m.toY);
      d->view.UpdateView();
      CDizovViewGPU& c = *d->view.GPU();
      const std::vector<NRECT> tiles = c.tileRects;
      c.Clear();
      const CDizovViewInfo::TMipInfo mip = d->Info().MipInfo();
      for (const NRECT& t : tiles) {
        bool clean;
        c.Get(d->view.Draw(), t.x, t.y, mip.level, mip.scale, clean, false);
      }
      d->view.UpdateView();
      EXPECT_EQ(c.hitPercent, 100);
      CImage32 out;
      out.Copy(*d->view.View());
      return out;
    }();
    auto scrolled = [&] {
      auto d = doc(m, m.fromX, m.fromY);
      d->view.UpdateView();
      d->Info().SetView(m.toX, m.toY);
      d->view.UpdateView();
      // Some tile is drawn only in part, so the case tests that.
      int partial = 0;
      for (const NRECT& t : d->view.GPU()->tileRects) {
        NRECT drawn;
        const CDizovViewInfo::TMipInfo mip = d->Info().MipInfo();
        if (d->view.GPU()->GetCached(t.x, t.y, mip.level, mip.scale, &drawn) != nullptr &&
            drawn != NRECT(0, 0, 128, 128))
          ++partial;
      }
      EXPECT_GT(partial, 0);
      CImage32 out;
      out.Copy(*d->view.View());
      return out;
    };
    {
      SerialScope serial;
      EXPECT_EQ(DiffCount(scrolled(), want), 0) << "serial";
    }
    for (int limit : {1, 2, 16}) {
      testing_threads::ThreadLimit scope(limit);
      testing_threads::HandOutEveryBatch handOut;
      EXPECT_EQ(DiffCount(scrolled(), want), 0) << "limit " << limit;
    }
  }
}

// The grid is drawn into the work image in bands of rows: every form, and the pixel grid at
// zoom 12, over turned and mirrored views.
TEST(ViewUpdateThreads, WholeUpdatesWithGridMatchSerial) {
  const Mapping cases[] = {{1.0, 30, 1}, {0.665, 200, -1}, {12.0, 30, 1}};
  const CImage32 bare = WholeUpdate(cases[0]);
  const CDizovGrid::TUnit cm = CDizovGrid::UNIT_CM;
  EXPECT_GT(DiffCount(WholeUpdate(cases[0], &cm), bare), 1000);
  for (CDizovGrid::TUnit unit : {CDizovGrid::UNIT_PIXEL, CDizovGrid::UNIT_CM,
                                 CDizovGrid::UNIT_MM, CDizovGrid::UNIT_DIV}) {
    for (const Mapping& m : cases) {
      SCOPED_TRACE(testing::Message() << int(unit) << " " << m.zoom << " " << m.rotDeg);
      ExpectSerialBits([&] { return WholeUpdate(m, &unit); });
    }
  }
}

// A partial update large enough for the threaded rotate-zoom (a rotated square of about 570
// pixels) against the plain one.
TEST(ViewUpdateThreads, LargePartialRotateZoomMatchesSerial) {
  // At zoom 3 the parts of tiles are stretched into the work image.
  for (double zoom : {1.0, 3.0}) {
    SCOPED_TRACE(zoom);
    ExpectSerialBits([zoom] {
      UpdateDoc d(700, 500, 800, 700);
      d.Info().SetZoom(zoom);
      d.Info().SetRot(30 * kUpdateThreadsDeg);
      d.view.UpdateView();
      d.PaintTop(100, 50, 400, 400, 0x80FFFF00u);
      d.view.AddDirty(100, 50, 400, 400);
      d.view.UpdateViewPart(100, 50, 400, 400);
      NRECT r;
      d.view.ImageToViewRect(100, 50, 400, 400, &r);
      EXPECT_GE(int64_t(r.width) * r.height, 262144);
      CImage32 out;
      out.Copy(*d.view.View());
      return out;
    });
  }
}

// A whole update's stages against their plain forms, whatever the images held before: the canvas
// is the background with the work image rotated and zoomed over it (nearest sampling leaves the
// background where the work image does not reach), the display is the canvas with the overlay
// blended over it, and the cache its copy. The images are filled with a colour no stage draws
// beforehand, so that a pixel a stage forgets shows. Rulers, a grid and an outline make the
// overlay and the work image carry aids. A progressive update keeps the work image of the
// mapping before, so that after a quarter turn it does not reach every canvas pixel.
TEST(ViewUpdateThreads, WholeUpdateStagesGiveTheirPlainForms) {
  enum Kind { kPlain, kRotating, kKeptWork };
  struct Case {
    double zoom, rotDeg, mirror;
    Kind kind;
  };
  const Case cases[] = {{1.0, 0, 1, kPlain},     {1.0, 90, 1, kPlain},     {1.0, 30, 1, kRotating},
                        {0.665, 0, 1, kPlain},   {3.0, 30, -1, kPlain},    {0.5, 200, -1, kRotating},
                        {0.25, 0, -1, kPlain},   {1.0, 90, 1, kKeptWork},  {2.0, 270, -1, kKeptWork}};
  constexpr uint32_t kJunk = 0xFF00FF01u;
  const CDizovGrid::TUnit pixel = CDizovGrid::UNIT_PIXEL;
  for (const Case& m : cases) {
    for (int limit : {0, 1, 2, 16}) {  // 0: multithreading off
      SCOPED_TRACE(testing::Message() << m.zoom << " " << m.rotDeg << " " << m.mirror << " kind "
                                      << int(m.kind) << " limit " << limit);
      const bool multi = NMultiThread();
      NSetMultiThread(limit != 0);
      testing_threads::ThreadLimit scope(std::max(limit, 1));
      testing_threads::HandOutEveryBatch handOut;
      UpdateDoc d(700, 500, 600, 400);
      d.param.system.auxShown = true;
      d.param.system.rulerShow = true;
      d.param.system.grid.SetEnabled(true);
      d.param.system.grid.SetUnit(pixel);
      d.param.system.grid.SetPixelX(9);
      d.param.system.grid.SetPixelY(9);
      d.view.alignRect = NRECT(40, 30, 200, 150);
      d.Info().SetZoom(m.zoom);
      d.Info().SetRot(m.kind == kKeptWork ? 0.0 : m.rotDeg * kUpdateThreadsDeg);
      d.Info().mirrorX = m.mirror;
      CUpdateViewState state;
      if (m.kind == kRotating) state = CUpdateViewState::Rotate();
      d.view.UpdateView(state);  // sizes the work image
      if (m.kind == kKeptWork) {
        d.Info().SetRot(m.rotDeg * kUpdateThreadsDeg);
        state = CUpdateViewState::Delayed(1000000);
      }
      for (CImage32* img : {d.view.ViewTmp(), d.view.ViewCanvas(), static_cast<CImage32*>(d.view.View()),
                            static_cast<CImage32*>(d.view.ViewCache())})
        img->Fill(TBpp32::FromValue(kJunk));
      if (m.kind == kKeptWork) d.view.ViewTmp()->Fill(TBpp32::FromValue(0xFF336699u));
      d.view.AddDirty();
      d.view.UpdateView(state);
      NSetMultiThread(multi);

      const CImage32& work = *d.view.ViewTmp();
      int64_t junk = 0;
      for (int y = 0; y < work.Height(); ++y)
        for (int x = 0; x < work.Width(); ++x) junk += work.PixelGet(x, y).Value() == kJunk;
      EXPECT_EQ(junk, 0) << "work image";
      CImage32 canvas(d.view.ViewCanvas()->Width(), d.view.ViewCanvas()->Height());
      const TBpp32 bg(d.param.system.viewBackground);
      canvas.Fill(bg);
      const CVector2<double> mirror(d.Info().MirrorX(), d.Info().ScaleY());
      const double rot = d.Info().Rot(), t = d.view.tmpZoom;
      BltRotZoom32(&canvas, &work, rot, t, d.view.IsAA(t, rot, state), &mirror,
                   int(work.Width() * 0.5), int(work.Height() * 0.5));
      EXPECT_EQ(DiffCount(*d.view.ViewCanvas(), canvas), 0) << "canvas";
      if (m.kind == kKeptWork) {
        int64_t background = 0;
        for (int y = 0; y < canvas.Height(); ++y)
          for (int x = 0; x < canvas.Width(); ++x) background += canvas.PixelGet(x, y) == bg;
        EXPECT_GT(background, 10000) << "the work image misses canvas pixels";
      }
      const CImage32& aux = *d.view.ViewAux();
      int64_t drawn = 0;
      for (int y = 0; y < aux.Height(); ++y)
        for (int x = 0; x < aux.Width(); ++x) drawn += aux.PixelGet(x, y).a != 0;
      EXPECT_GT(drawn, 1000) << "the overlay carries aids";
      CImageViewWin32 display(canvas.Width(), canvas.Height());
      display.Blt(0, 0, &canvas);
      CBltInfo<TBpp32> rec;
      rec.type = BLT_NORMAL_DA;
      BltRect(&rec, display, 0, 0, aux, 0, 0, aux.Width(), aux.Height());
      EXPECT_EQ(DiffCount(*d.view.View(), display), 0) << "display";
      EXPECT_EQ(DiffCount(*d.view.ViewCache(), display), 0) << "cache";
    }
  }
}

TEST(ViewUpdateThreads, SlicedOverlayBlendMatchesOneCall) {
  auto run = [] {
    UpdateDoc d(300, 200, 333, 517);
    d.view.UpdateView();
    std::mt19937 rng(7);
    CImage32* aux = d.view.ViewAux();
    for (int y = 0; y < aux->Height(); ++y)
      for (int x = 0; x < aux->Width(); ++x) {
        uint32_t v = rng();
        if ((v & 7) != 0) v &= 0x00FFFFFFu;
        aux->PixelSet(x, y, TBpp32::FromValue(v));
      }
    d.view.MergeView();
    CImage32 out;
    out.Copy(*d.view.View());
    return out;
  };
  ExpectSerialBits(run);
}

// A stroke worker updating the view while the window thread drains the queue under the lock,
// as the window does: every queued region reaches the window, and the queue ends empty.
TEST(ViewUpdateThreads, ProducerAndDrainingWindow) {
  for (int limit : {1, 2, 16}) {
    testing_threads::ThreadLimit scope(limit);
    UpdateDoc d(300, 200, 300, 200);
    d.view.UpdateView();
    d.view.Dirty().Clear();
    constexpr int kSteps = 120;
    std::atomic<bool> done{false};
    std::thread producer([&] {
      for (int i = 0; i < kSteps; ++i) {
        const int x = (i * 37) % 280, y = (i * 23) % 180;
        d.view.AddDirty(x, y, 8, 8);
        d.view.UpdateViewPart(x, y, 8, 8);
      }
      done = true;
    });
    std::vector<uint8_t> seen(size_t(300) * 200, 0);
    auto drain = [&] {
      std::lock_guard<std::mutex> lock(d.view.DirtyLock());
      const NRECT r = d.view.Dirty().Rect(d.view.View());
      for (int y = std::max(0, r.y); y < std::min(200, r.Bottom()); ++y)
        for (int x = std::max(0, r.x); x < std::min(300, r.Right()); ++x) seen[size_t(y) * 300 + x] = 1;
      d.view.Dirty().Clear();
    };
    while (!done) drain();
    producer.join();
    drain();
    EXPECT_EQ(d.view.Dirty().Size(), 0u);
    int missed = 0;
    for (int i = 0; i < kSteps; ++i) {
      const int x = (i * 37) % 280, y = (i * 23) % 180;
      for (int yy = y; yy < y + 8; ++yy)
        for (int xx = x; xx < x + 8; ++xx) missed += seen[size_t(yy) * 300 + xx] == 0;
    }
    EXPECT_EQ(missed, 0) << "limit " << limit;
  }
}

// Queueing takes the lock whatever the stroke-worker switch says: a producer waits while the
// window holds it, and goes on once it is released.
TEST(ViewUpdateThreads, QueueingAlwaysTakesTheLock) {
  for (bool brushThread : {false, true}) {
    UpdateDoc d(64, 64, 32, 32);
    d.param.system.brushThread = brushThread;
    std::atomic<bool> queued{false};
    std::unique_lock<std::mutex> window(d.view.DirtyLock());
    std::thread producer([&] {
      d.view.DisplayView(NRECT(1, 2, 3, 4));
      queued = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(queued) << "queued past the window's lock, brushThread " << brushThread;
    window.unlock();
    producer.join();
    EXPECT_TRUE(queued);
    EXPECT_EQ(d.view.Dirty().Rect(d.view.View()).IsNull(), false);
  }
}

}  // namespace
}  // namespace kelm::view_test
