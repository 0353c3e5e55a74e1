// The update pipeline: the per-zoom scales, the work image's size, smoothing, the client bounds
// of a canvas rectangle, and whole and partial updates against the compositor's full picture
// and the display queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_merged.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_tile_cache.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "tests/dizov/view/view_update_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm::view_test {
namespace {

constexpr double kViewUpdateDeg = M_PI / 180.0;

TEST(ViewUpdate, ScalesPerZoom) {
  struct Case {
    double zoom, drawScale, tmpZoom;
    int level;
  };
  const Case cases[] = {
      {3.0, 4.0, 0.75, 0},  {64.0, 64.0, 1.0, 0},   {1.0, 1.0, 1.0, 0},   {0.3, 0.5, 0.6, 1},
      {1.5, 2.0, 0.75, 0},  {12.0, 16.0, 0.75, 0},  {0.125, 0.125, 1.0, 3},
      {0.3325, 0.5, 0.665, 1}, {2.0, 2.0, 1.0, 0},
  };
  UpdateDoc d(300, 200, 64, 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    d.Info().SetZoom(c.zoom);
    d.view.UpdateView();
    EXPECT_EQ(d.view.drawScale, c.drawScale);
    EXPECT_DOUBLE_EQ(d.view.tmpZoom, c.tmpZoom);
    EXPECT_EQ(d.view.mipLevel, c.level);
  }
  double s = 0, t = 0;
  CDizovView::GetCzMz(0.25, 0.9, 0.225, &s, &t);  // at or below 1 the mipmap pair passes
  EXPECT_EQ(s, 0.25);
  EXPECT_EQ(t, 0.9);
  CDizovView::GetCzMz(1, 1, 100.0, &s, &t);  // past 64: 128
  EXPECT_EQ(s, 128.0);
  EXPECT_DOUBLE_EQ(t, 100.0 / 128.0);
}

TEST(ViewUpdate, WorkImageSize) {
  struct Case {
    double zoom, rotDeg;
    int w, h;
  };
  // Client 200 x 100: a rotated bounding box of 202 x 102, divided by tmpZoom, plus one, odd
  // sides made even.
  const Case cases[] = {
      {1.0, 0, 200, 100},    // untouched
      {3.0, 0, 270, 138},    // 202 / 0.75 + 1 = 270.3; 102 / 0.75 + 1 = 137 -> 138
      {1.0, 90, 104, 204},   // 103 -> 104, 203 -> 204
      {0.3, 0, 338, 172},    // 202 / 0.6 + 1 = 337.7 -> 337 -> 338; 171 -> 172
  };
  UpdateDoc d(300, 200, 200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom * 1000 + c.rotDeg);
    d.Info().SetZoom(c.zoom);
    d.Info().SetRot(c.rotDeg * kViewUpdateDeg);
    d.view.UpdateView();
    EXPECT_EQ(d.view.ViewTmp()->Width(), c.w);
    EXPECT_EQ(d.view.ViewTmp()->Height(), c.h);
    int w = 0, h = 0;
    d.view.GetViewTmpSize(200, 100, w, h, d.view.tmpZoom);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(ViewUpdate, SmoothingRule) {
  struct Case {
    double t, rotDeg;
    bool moving, rotating, smooth, noSmoothing, whileMoving;
    bool aa;
  };
  const Case cases[] = {
      {1.0, 0, false, false, true, false, false, false},     // nothing to smooth
      {1.0, 90, false, false, true, false, false, false},    // a right angle
      {1.0, 89.95, false, false, true, false, false, false},  // within 0.1 degree
      {1.0, 90.2, false, false, true, false, false, true},
      {1.0, 45, false, false, true, false, false, true},
      {1.0, 45, true, false, true, false, false, false},     // moving: right angles only
      {0.75, 0, true, false, true, false, false, true},      // scaling at a right angle
      {0.75, 180, true, false, true, false, false, true},
      {1.0, 45, false, true, true, false, false, false},     // dragging the rotation
      {1.0, 45, false, false, false, false, false, false},   // the state forbids it
      {1.0, 45, false, false, true, true, false, false},     // the system forbids it
      {1.0, 45, false, true, true, false, true, true},       // smoothing while moving
      {1.0, 0, true, false, false, true, true, true},
      {0.6, 360, false, false, true, false, false, true},
  };
  UpdateDoc d(64, 64, 32, 32);
  CDizovSystem& sys = d.param.system;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.rotDeg << " " << c.moving << c.rotating
                                    << c.smooth << c.noSmoothing << c.whileMoving);
    sys.noSmoothing = c.noSmoothing;
    sys.smoothWhileMoving = c.whileMoving;
    CUpdateViewState s;
    s.moving = c.moving, s.rotating = c.rotating, s.smooth = c.smooth;
    EXPECT_EQ(d.view.IsAA(c.t, c.rotDeg * kViewUpdateDeg, s), c.aa);
  }
  EXPECT_FALSE(d.view.RotAA(0));
  EXPECT_FALSE(d.view.RotAA(270 * kViewUpdateDeg));
  EXPECT_TRUE(d.view.RotAA(30 * kViewUpdateDeg));
}

TEST(ViewUpdate, ClientBoundsOfACanvasRectangle) {
  struct Case {
    double zoom, rotDeg, mirror;
    NRECT in, out;
  };
  // Canvas 300 x 200 in a 300 x 200 client, centred.
  const Case cases[] = {
      {1.0, 0, 1, {10, 20, 30, 40}, {9, 19, 32, 42}},
      // Zoom 3 measures with drawScale 4: centre (25, 40) lands at (-225, -80).
      {3.0, 0, 1, {10, 20, 30, 40}, {-286, -161, 122, 162}},
      // The general mapping: a square of trunc(40 x 1.414 + 2) = 58 about the turned centre.
      {1.0, 180, 1, {10, 20, 30, 40}, {246, 131, 58, 58}},
      {1.0, 0, -1, {10, 20, 30, 40}, {246, 11, 58, 58}},
  };
  UpdateDoc d(300, 200, 300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom * 1000 + c.rotDeg + c.mirror);
    d.Info().SetZoom(c.zoom);
    d.Info().SetRot(c.rotDeg * kViewUpdateDeg);
    d.Info().mirrorX = c.mirror;
    d.view.UpdateView();
    NRECT r;
    d.view.ImageToViewRect(c.in.x, c.in.y, c.in.width, c.in.height, &r);
    EXPECT_EQ(r, c.out);
  }
}

// At zoom 1 without rotation the display image is the composite itself, the background around
// it, and the whole client area is queued.
TEST(ViewUpdate, WholeUpdateShowsTheCompositeAndQueuesTheClient) {
  UpdateDoc d(300, 200, 300, 200);
  d.view.UpdateView();
  EXPECT_EQ(d.TakeQueued(), NRECT(0, 0, 300, 200));
  const CImage32 ref = d.Composite();
  EXPECT_EQ(DiffCount(*d.view.View(), ref), 0);
  EXPECT_EQ(DiffCount(*d.view.ViewCache(), ref), 0);

  // A smaller canvas in a larger client, moved: the canvas where the mapping puts it, the view
  // background everywhere else.
  UpdateDoc e(100, 60, 160, 120);
  e.Info().SetView(10, -6);
  e.view.UpdateView();
  const CImage32 small = e.Composite();
  const TBpp32 bg = TBpp32(e.param.system.viewBackground);
  int64_t wrong = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      double ix = 0, iy = 0;
      e.view.ClientToImage(x + 0.5, y + 0.5, &ix, &iy);
      const bool in = ix >= 0 && iy >= 0 && ix < 100 && iy < 60;
      const TBpp32 want = in ? small.PixelGet(int(ix), int(iy)) : bg;
      wrong += e.view.View()->PixelGet(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(ViewUpdate, PartialUpdatesQueueOnlyTheirRegion) {
  UpdateDoc d(300, 200, 300, 200);
  d.view.UpdateView();
  d.TakeQueued();

  // Outside the canvas: nothing drawn, nothing queued.
  const CImage32 before = *d.view.View();
  d.view.UpdateViewPart(400, 10, 20, 20);
  d.view.UpdateViewPart(-50, -50, 20, 20);
  EXPECT_EQ(d.view.Dirty().Size(), 0u);
  EXPECT_EQ(DiffCount(*d.view.View(), before), 0);

  // A layer edit: the partial update queues a rectangle around the change only, and the picture
  // then equals a fresh whole update.
  d.PaintTop(40, 50, 12, 9, 0xFF00FF00u);
  d.view.AddDirty(40, 50, 12, 9);
  d.view.UpdateViewPart(40, 50, 12, 9);
  const NRECT q = d.TakeQueued();
  EXPECT_LE(q.width, 256);
  EXPECT_LE(q.height, 256);
  EXPECT_LE(q.x, 39);
  EXPECT_LE(q.y, 49);
  EXPECT_GE(q.Right(), 52);
  EXPECT_GE(q.Bottom(), 59);
  EXPECT_EQ(DiffCount(*d.view.View(), d.Composite()), 0);

  // display false: the images change, nothing is queued.
  d.PaintTop(100, 20, 5, 5, 0xFF0000FFu);
  d.view.AddDirty(100, 20, 5, 5);
  CUpdateViewState quiet;
  quiet.display = false;
  d.view.UpdateViewPart(100, 20, 5, 5, quiet);
  EXPECT_EQ(d.view.Dirty().Size(), 0u);
  EXPECT_EQ(d.view.View()->PixelGet(102, 22), TBpp32::FromValue(0xFF0000FFu));
}

TEST(ViewUpdate, BusyEngineRepaintsTheLastPicture) {
  UpdateDoc d(300, 200, 200, 150);
  d.view.UpdateView();
  d.TakeQueued();
  const CImage32 before = *d.view.View();
  d.Info().SetZoom(3.0);
  d.engine.SetWorking(true);
  d.view.UpdateView();
  d.engine.SetWorking(false);
  EXPECT_EQ(d.TakeQueued(), NRECT(0, 0, 200, 150));
  EXPECT_EQ(DiffCount(*d.view.View(), before), 0);
  EXPECT_EQ(d.view.drawScale, 1.0);  // nothing ran
}

TEST(ViewUpdate, NoEngineDoesNothing) {
  UpdateDoc d(64, 64, 32, 32);
  d.view.SetCore(nullptr);
  d.view.UpdateView();
  d.view.UpdateViewPart(0, 0, 10, 10);
  EXPECT_EQ(d.view.Dirty().Size(), 0u);
  d.view.SetCore(&d.engine);
}

// Serial rendering under a time limit stops after the first tile that ends at or past it;
// repeated delayed updates finish the picture, keeping the work image in between. The clock
// models a compositor that spends 10 ms per tile it draws.
const CDizovViewGPU* gClockCache = nullptr;
uint64_t TileClock() { return 1000 + 10 * uint64_t(6 - gClockCache->DirtyTileNum()); }

TEST(ViewUpdate, DelayedUpdatesRefineProgressively) {
  UpdateDoc d(300, 200, 300, 200);  // 3 x 2 tiles: the serial path
  d.param.system.delayUpdate = true;
  d.view.UpdateView();
  d.PaintTop(0, 0, 300, 200, 0x4000FF00u);
  const CImage32 old = *d.view.View();
  gClockCache = d.view.GPU();
  d.view.AddDirtyDelay();  // every tile dirty, none released
  ASSERT_EQ(d.view.GPU()->DirtyTileNum(), 6);
  const TTickSource saved = SetTickSource(&TileClock);
  // Two tiles per call: 20 ms after the second.
  EXPECT_TRUE(d.view.UpdateViewDelay(true));
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 4);
  EXPECT_EQ(d.view.GPU()->hitPercent, 0);
  const CImage32 partial = *d.view.View();
  int calls = 1;
  while (d.view.UpdateViewDelay(true)) ++calls;
  SetTickSource(saved);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 0);
  EXPECT_EQ(d.view.GPU()->hitPercent, 100);  // the last call found everything clean
  const CImage32 ref = d.Composite();
  EXPECT_EQ(DiffCount(*d.view.View(), ref), 0);
  // The first step showed the new picture in two tiles and the old one elsewhere.
  EXPECT_GT(DiffCount(partial, ref), 0);
  EXPECT_GT(DiffCount(partial, old), 0);
  EXPECT_EQ(partial.PixelGet(299, 199), old.PixelGet(299, 199));
  EXPECT_EQ(partial.PixelGet(0, 0), ref.PixelGet(0, 0));

  // Without keep the call itself marks everything dirty again and starts over.
  SetTickSource(&TileClock);
  EXPECT_TRUE(d.view.UpdateViewDelay(false));
  SetTickSource(saved);
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 4);
}

// A delayed update cut short keeps the old pictures of the tiles it did not reach, but of a
// tile drawn only where the window showed it, only that part: after a scroll the rest of it is
// never shown. The parts never drawn hold a colour the document has nowhere; at zoom 2 the work
// image is shown pixel for pixel.
uint64_t gStepTick = 0;
uint64_t StepClock() { return gStepTick += 1000; }

TEST(ViewUpdate, ACutShortUpdateNeverShowsUndrawnParts) {
  constexpr uint32_t kUndrawn = 0xFF00FF01u;
  for (const int limit : {0, 1, 2}) {  // 0: the calling thread alone
    SCOPED_TRACE(limit);
    UpdateDoc d(700, 500, 600, 400);
    d.param.system.delayUpdate = true;
    d.Info().SetZoom(2.0);
    d.Info().SetView(170, 90);
    d.view.UpdateView();
    CDizovViewGPU& c = *d.view.GPU();
    int partial = 0;
    for (int i = 0; i < c.SlotCount(); ++i) {
      const CDizovViewGPU::Slot* s = c.SlotAt(i);
      if (!s->image) continue;
      const NRECT drawn = s->drawn;  // zoom 1 tiles: canvas pixels are tile pixels
      partial += drawn != NRECT(0, 0, 128, 128);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          if (!drawn.Inside(x, y)) s->image->PixelSet(x, y, TBpp32::FromValue(kUndrawn));
    }
    ASSERT_GT(partial, 0);
    d.Info().SetView(-150, -100);
    const bool multi = NMultiThread();
    NSetMultiThread(limit != 0);
    testing_threads::ThreadLimit threads(std::max(limit, 1));
    const TTickSource saved = SetTickSource(&StepClock);
    d.view.UpdateViewDelay(false);
    SetTickSource(saved);
    NSetMultiThread(multi);
    EXPECT_GT(c.DirtyTileNum(), 0) << "cut short";
    int shown = 0;
    for (int y = 0; y < d.view.View()->Height(); ++y)
      for (int x = 0; x < d.view.View()->Width(); ++x) shown += d.view.View()->PixelGet(x, y).Value() == kUndrawn;
    EXPECT_EQ(shown, 0);
  }
}

TEST(ViewUpdate, DirtyMarkingEntries) {
  UpdateDoc d(300, 200, 300, 200);
  d.view.UpdateView();
  const int tiles = d.view.GPU()->SlotCount();
  ASSERT_GT(tiles, 0);
  auto cached = [&] {
    int n = 0;
    for (int i = 0; i < d.view.GPU()->SlotCount(); ++i) n += d.view.GPU()->SlotAt(i)->image != nullptr;
    return n;
  };
  EXPECT_EQ(cached(), 6);
  d.view.AddDirtyAfterStroke(0, 0, 300, 200);  // the tiles stay clean
  EXPECT_EQ(cached(), 6);
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 0);
  d.view.AddDirtyDelay();  // the tiles stay but all become dirty
  EXPECT_EQ(cached(), 6);
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 6);
  d.view.AddDirty();
  EXPECT_EQ(cached(), 0);
  d.view.UpdateView();
  const NRECT r(10, 10, 5, 5);
  d.view.AddDirty(&r);
  EXPECT_EQ(d.view.GPU()->DirtyTileNum(), 1);
}

}  // namespace
}  // namespace kelm::view_test
