// Pen layer redrawing with a fake brush engine and a stepped clock: both strategies, budgets,
// batches, strokes dragged during a redraw, and the tile redraw at several thread limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer_pen.h"
#include "fake_pen_engine.h"
#include "kelm/base/sys.h"
#include "tests/support/thread_limit.h"

namespace {

using kelm::CBrushStroke;
using kelm::CDizovBrushUpdateInfo;
using kelm::CDizovCore;
using kelm::CDizovLayerPen;
using kelm::CDizovSystem;
using kelm::CStrokePoint;
using kelm::NRECT;
using pen_test::EngineScope;
using pen_test::FakePenEngine;
using PenDrawTile32 = pen_test::Tile32;

// A clock that moves by step at every read.
struct PenDrawSteppedClock {
  static inline uint64_t now = 0;
  static inline uint64_t step = 0;
  static uint64_t Tick() {
    const uint64_t t = now;
    now += step;
    return t;
  }
  explicit PenDrawSteppedClock(uint64_t s) : old(kelm::SetTickSource(&Tick)) {
    now = 1000;
    step = s;
  }
  ~PenDrawSteppedClock() { kelm::SetTickSource(old); }
  kelm::TTickSource old;
};

// A document core whose engine settings choose the strategy.
struct PenDrawDoc {
  CDizovSystem system;
  CDizovCore core{nullptr, nullptr, nullptr, &system};
  explicit PenDrawDoc(int mode) { system.penRedrawMode = mode; }
};

// Random strokes of a few points each over a w x h canvas, some partly outside it.
void PenDrawAddStrokes(CDizovLayerPen& pen, int n, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < n; ++i) {
    CBrushStroke s;
    kelm::CBrushInfo info;
    info.SetSize(2 + rng() % 30, true);
    s.SetInfo(&info);
    const int points = 1 + int(rng() % 6);
    double x = int(rng() % uint32_t(w + 40)) - 20, y = int(rng() % uint32_t(h + 40)) - 20;
    for (int k = 0; k < points; ++k) {
      CStrokePoint p;
      p.x = x, p.y = y;
      s.points.push_back(p);
      x += int(rng() % 61) - 30, y += int(rng() % 61) - 30;
    }
    CDizovBrushUpdateInfo u;
    u.colorFore = kelm::TBpp32::FromValue(0xFF000000u | (rng() & 0xFFFF));
    pen.Add(s, nullptr, u);
    pen.objects.back().seed = rng();
  }
}

struct Images {
  PenDrawTile32 target, scratch;
  Images(int w, int h) {
    target.Resize(w, h);
    scratch.Resize(w, h);
  }
};

void ExpectSame(const PenDrawTile32& a, const PenDrawTile32& b, const char* what) {
  ASSERT_EQ(a.Width(), b.Width());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.PixelGet(x, y), b.PixelGet(x, y)) << what << " at " << x << "," << y;
}

bool AnyPixel(const PenDrawTile32& t) { return !t.ColoredRectDetail().IsNull(); }

TEST(DizovLayerPenDraw, UnregisteredEngineCompletesAtOnce) {
  kelm::RegisterDizovBrushEngine(nullptr);
  for (int mode : {0, 1}) {
    PenDrawDoc doc(mode);
    CDizovLayerPen pen;
    pen.SetCore(&doc.core);
    PenDrawAddStrokes(pen, 3, 200, 150, 1);
    Images im(200, 150);
    pen.BeginDrawGradually(&im.target, &im.scratch, 300);
    EXPECT_TRUE(pen.Drawing());
    bool done = false;
    for (int i = 0; i < 5 && !done; ++i) pen.DrawGradually(&im.target, &im.scratch, &done, 10);
    EXPECT_TRUE(done) << mode;
    EXPECT_FALSE(pen.Drawing());
    EXPECT_FALSE(AnyPixel(im.target));
    EXPECT_TRUE(pen.objects[0].fragments.empty());
  }
}

// Stroke by stroke, tile by tile and every tile at once build the same target and scratch; the
// strokes were recorded without dabs (as read from a file), so both strategies rebuild them.
TEST(DizovLayerPenDraw, StrategiesAgree) {
  FakePenEngine engine;
  EngineScope scope(&engine);
  const int w = 420, h = 300;
  std::deque<Images> results;
  for (int variant = 0; variant < 3; ++variant) {
    PenDrawDoc doc(variant == 0 ? 0 : 1);
    CDizovLayerPen pen;
    pen.SetCore(&doc.core);
    PenDrawAddStrokes(pen, 12, w, h, 7);
    results.emplace_back(w, h);
    Images& im = results.back();
    if (variant < 2) {
      pen.DrawOnce(&im.target, &im.scratch, 300);
    } else {
      pen.BeginDrawGradually(&im.target, &im.scratch, 300);
      bool done = false;
      pen.DrawOnceTile(&im.target, &im.scratch, &done);
      EXPECT_TRUE(done);
      EXPECT_FALSE(pen.Drawing());
      EXPECT_FALSE(pen.drawnDirty.IsNull());
    }
    EXPECT_FALSE(pen.Drawing());
    EXPECT_FALSE(pen.objects[3].fragments.empty());
    ASSERT_TRUE(AnyPixel(im.target));
  }
  ExpectSame(results[0].target, results[1].target, "tile target");
  ExpectSame(results[0].scratch, results[1].scratch, "tile scratch");
  ExpectSame(results[0].target, results[0].scratch, "stroke scratch");
  ExpectSame(results[0].target, results[2].target, "once target");
  ExpectSame(results[0].scratch, results[2].scratch, "once scratch");

  // The dab seeds make random dabs repeat: a second redraw gives the same pixels, a new seed
  // other ones.
  PenDrawDoc doc(0);
  CDizovLayerPen pen;
  pen.SetCore(&doc.core);
  PenDrawAddStrokes(pen, 12, w, h, 7);
  Images again(w, h);
  pen.DrawOnce(&again.target, &again.scratch, 300);
  ExpectSame(results[0].target, again.target, "repeat");
  pen.objects[0].seed += 1;
  pen.objects[0].needsUpdate = true;
  pen.DrawOnce(&again.target, &again.scratch, 300);
  const auto& f = pen.objects[0].fragments[0];
  EXPECT_NE(again.target.PixelGet(int(f.x), int(f.y)), results[0].target.PixelGet(int(f.x), int(f.y)));
}

// Stroke by stroke: slices of a stroke, budget 0, strokes outside the canvas, timing.
TEST(DizovLayerPenDraw, StrokeSlicesAndBudgets) {
  FakePenEngine engine;
  engine.dabsPerSlice = 2;
  EngineScope scope(&engine);
  PenDrawSteppedClock clock(1);
  PenDrawDoc doc(0);
  CDizovLayerPen pen;
  pen.SetCore(&doc.core);
  CBrushStroke s;
  for (int k = 0; k < 5; ++k) {
    CStrokePoint p;
    p.x = 20 + 10 * k, p.y = 30;
    s.points.push_back(p);
  }
  pen.Add(s, nullptr, CDizovBrushUpdateInfo());
  CBrushStroke outside;
  CStrokePoint far;
  far.x = 5000, far.y = 5000;
  outside.points.push_back(far);
  pen.Add(outside, nullptr, CDizovBrushUpdateInfo());
  Images im(128, 64);
  pen.BeginDrawGradually(&im.target, &im.scratch, 300);
  bool done = false;
  // Five dabs at two a slice: three slices, one a call with budget 0.
  const int resume[] = {2, 4, 0};
  for (int r : resume) {
    const int before = engine.slices;
    pen.DrawGradually(&im.target, &im.scratch, &done, 0);
    EXPECT_EQ(engine.slices, before + 1);
    EXPECT_EQ(pen.resumeIndex, r);
    EXPECT_FALSE(done);
  }
  EXPECT_EQ(pen.nextIndex, 1);
  EXPECT_FALSE(pen.drawnDirty.IsNull());
  // The stroke outside the canvas finishes without drawing; the next step completes.
  const int before = engine.slices;
  pen.DrawGradually(&im.target, &im.scratch, &done, 0);
  EXPECT_EQ(engine.slices, before);
  EXPECT_EQ(pen.nextIndex, 2);
  pen.DrawGradually(&im.target, &im.scratch, &done, 0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(pen.Drawing());
  EXPECT_GT(pen.DrawMs(), 0u);
  EXPECT_EQ(im.target.PixelGet(60, 30), im.scratch.PixelGet(60, 30));
  EXPECT_NE(im.target.PixelGet(60, 30).a, 0);

  // DrawOnce returns only when all is drawn, with the time it took.
  const uint64_t ms = pen.DrawOnce(&im.target, &im.scratch, 300);
  EXPECT_EQ(ms, pen.DrawMs());
  EXPECT_GT(ms, 0u);
  EXPECT_FALSE(pen.Drawing());

  // No strokes: done on the first step, target and scratch empty.
  CDizovLayerPen empty;
  empty.SetCore(&doc.core);
  empty.BeginDrawGradually(&im.target, &im.scratch, 300);
  empty.DrawGradually(&im.target, &im.scratch, &done, 0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(AnyPixel(im.target));
  EXPECT_FALSE(AnyPixel(im.scratch));
}

// Tile by tile: batches of at most 64 with the budget checked after each; one tile a step when
// parallel runs are off.
TEST(DizovLayerPenDraw, TileBatchesWithinBudget) {
  FakePenEngine engine;
  EngineScope scope(&engine);
  PenDrawSteppedClock clock(10);        // every clock read is 10 ms later
  const int w = 128 * 12, h = 128 * 8;  // 96 tiles
  for (bool multi : {true, false}) {
    const bool old = kelm::NMultiThread();
    kelm::NSetMultiThread(multi);
    PenDrawDoc doc(1);
    CDizovLayerPen pen;
    pen.SetCore(&doc.core);
    for (int ty = 0; ty < 8; ++ty) {
      CBrushStroke s;
      for (int tx = 0; tx < 12; ++tx) {
        CStrokePoint p;
        p.x = tx * 128 + 64, p.y = ty * 128 + 64;
        s.points.push_back(p);
      }
      pen.Add(s, nullptr, CDizovBrushUpdateInfo());
    }
    Images im(w, h);
    pen.BeginDrawGradually(&im.target, &im.scratch, 300);
    std::vector<NRECT> pending;
    pen.pendingDirty.GetRects(pending);
    ASSERT_EQ(pending.size(), 96u);
    bool done = false;
    engine.tilesDrawn = 0;
    pen.DrawGradually(&im.target, &im.scratch, &done, 5);
    const int first = multi ? 64 : 1;
    EXPECT_EQ(engine.tilesDrawn, first);
    EXPECT_FALSE(done);
    pen.pendingDirty.GetRects(pending);
    EXPECT_EQ(pending.size(), size_t(96 - first));
    std::vector<NRECT> drawn;
    pen.drawnDirty.GetRects(drawn);
    EXPECT_EQ(drawn.size(), size_t(first));
    EXPECT_EQ(im.target.PixelGet(64, 64), im.scratch.PixelGet(64, 64));
    EXPECT_NE(im.target.PixelGet(64, 64).a, 0);
    int steps = 1;
    while (!done) {
      pen.DrawGradually(&im.target, &im.scratch, &done, 5);
      ++steps;
    }
    EXPECT_EQ(steps, multi ? 2 : 96);
    EXPECT_EQ(engine.tilesDrawn, 96);
    EXPECT_NE(im.target.PixelGet(w - 64, h - 64).a, 0);
    EXPECT_FALSE(pen.Drawing());
    kelm::NSetMultiThread(old);
  }
}

// A stroke dragged while a tile redraw goes on: each step adds its new cells and the cells it
// had after the step before, and later steps of the same redraw draw them.
TEST(DizovLayerPenDraw, DraggedStrokeKeepsOldAndNewCellsPending) {
  FakePenEngine engine;
  EngineScope scope(&engine);
  const bool old = kelm::NMultiThread();
  kelm::NSetMultiThread(false);
  PenDrawDoc doc(1);
  CDizovLayerPen pen;
  pen.SetCore(&doc.core);
  CBrushStroke s;
  CStrokePoint p;
  p.x = 60, p.y = 60;
  s.points.push_back(p);
  pen.Add(s, nullptr, CDizovBrushUpdateInfo());
  pen.objects[0].brushInfo.SetSize(10, true);
  Images im(128 * 6, 128 * 2);
  pen.DrawOnce(&im.target, &im.scratch, 300);
  ASSERT_NE(im.target.PixelGet(60, 60).a, 0);

  pen.UpdateMoveDirty(0);  // drag start: the stroke's cells are the move region
  pen.BeginDrawGradually(&im.target, &im.scratch, 300);
  auto pendingCells = [&] {
    std::vector<NRECT> r;
    pen.pendingDirty.GetRects(r);
    std::vector<int> cols;
    for (const NRECT& q : r) cols.push_back(q.x / 128);
    return cols;
  };
  pen.Move(0, 128, 0);  // into cell 1
  EXPECT_EQ(pendingCells(), (std::vector<int>{0, 1}));
  bool done = false;
  pen.DrawGradually(&im.target, &im.scratch, &done, 0);  // one tile: cell 0, now empty
  EXPECT_EQ(im.target.PixelGet(60, 60).a, 0);
  pen.Move(0, 128, 0);  // into cell 2: its cells after the previous step (1) stay pending
  EXPECT_EQ(pendingCells(), (std::vector<int>{1, 2}));
  while (!done) pen.DrawGradually(&im.target, &im.scratch, &done, 0);
  EXPECT_EQ(im.target.PixelGet(60 + 128, 60).a, 0);
  EXPECT_NE(im.target.PixelGet(60 + 256, 60).a, 0);
  EXPECT_EQ(im.scratch.PixelGet(60 + 256, 60), im.target.PixelGet(60 + 256, 60));
  kelm::NSetMultiThread(old);
}

// Regions of the strokes' cells: all, the selected ones, and one square per cell.
TEST(DizovLayerPenDraw, MergedRegions) {
  FakePenEngine engine;
  EngineScope scope(&engine);
  PenDrawDoc doc(1);
  CDizovLayerPen pen;
  pen.SetCore(&doc.core);
  for (double x : {10.0, 300.0}) {
    CBrushStroke s;
    CStrokePoint p;
    p.x = x, p.y = 140;
    s.points.push_back(p);
    pen.Add(s, nullptr, CDizovBrushUpdateInfo());
    pen.objects.back().brushInfo.SetSize(4, true);
  }
  Images im(400, 300);
  EXPECT_FALSE(pen.Drawing());
  pen.SetNeedsRefresh(true);
  EXPECT_TRUE(pen.Drawing());
  pen.BeginDrawGradually(&im.target, &im.scratch, 300);
  EXPECT_FALSE(pen.NeedsRefresh());
  EXPECT_EQ(pen.MergedDirtyRects(400, 300),
            (std::vector<NRECT>{NRECT(0, 128, 128, 128), NRECT(256, 128, 128, 128)}));
  pen.SetSelected(1);
  std::vector<NRECT> sel;
  pen.MergedDirtyRectSelected(400, 300).GetRects(sel);
  EXPECT_EQ(sel, std::vector<NRECT>{NRECT(256, 128, 128, 128)});
  EXPECT_EQ(pen.MergedDirtyRect(400, 300).Unit(), 128);
  EXPECT_EQ(pen.objects[0].rect, NRECT(6, 136, 9, 9));  // dab at (10, 140), radius 2, grown by 2 + 2
}

// The tile redraw gives the same pixels at every thread limit.
TEST(DizovLayerPenDrawThreads, TileRedrawIsIdenticalAtThreadLimits) {
  FakePenEngine engine;
  EngineScope scope(&engine);
  const int w = 128 * 9, h = 128 * 5;
  std::deque<Images> results;
  for (int limit : {1, 2, 16}) {
    kelm::testing_threads::ThreadLimit threads(limit);
    PenDrawDoc doc(1);
    CDizovLayerPen pen;
    pen.SetCore(&doc.core);
    PenDrawAddStrokes(pen, 40, w, h, 21);
    results.emplace_back(w, h);
    bool done = false;
    pen.BeginDrawGradually(&results.back().target, &results.back().scratch, 300);
    while (!done) pen.DrawGradually(&results.back().target, &results.back().scratch, &done, 0);
    ASSERT_TRUE(AnyPixel(results.back().target));
  }
  ExpectSame(results[0].target, results[1].target, "limit 2");
  ExpectSame(results[0].target, results[2].target, "limit 16");
  ExpectSame(results[0].scratch, results[2].scratch, "scratch at 16");
}

}  // namespace
