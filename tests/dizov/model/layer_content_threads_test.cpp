// The layer's rendered content at several thread limits: a vector layer's buffer is its objects
// drawn directly, a pen layer redrawn by timer slices ends as one whole redraw, and the effect
// refreshed rectangle by rectangle agrees with one whole refresh inside the rectangles.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "fake_pen_engine.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/mipmap_boost.h"
#include "layer_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace layer_test;
using Tile32 = CImageTile<CImage32, 128>;

void AddShapes(CDizovLayer& layer, Doc& doc) {
  auto add = [&]() {
    CDizovVector* v = layer.Vector().List().add(-1);
    v->core = &doc.core;
    return v;
  };
  add()->SetRect(30, 100, 200, 60);
  CDizovVector* e = add();
  e->SetEllipse(100, 120, 120, 180);
  e->prop.color = TBpp32::FromValue(0xFF3060C0u);
  e->prop.alpha = 150;
  add()->SetPolygon({{20, 300}, {200, 260}, {150, 380}}, false, 1);
  add()->SetLine({{10, 10}, {240, 370}}, false, 1, 4);
  add()->SetFrameRect(150, 20, 90, 70, 3);
  CDizovVector* hidden = add();
  hidden->SetRect(0, 0, 50, 50);
  hidden->prop.visible = false;
}

// The layer's buffer after UpdateVectorBuffer (bands on the job runner) and after
// UpdateVectorBufferOld is each visible object rendered straight into a target with the layer's
// anti-aliasing and the pending move on the selected objects; the levels follow.
TEST(LayerContentThreads, VectorLayerBufferIsItsObjectsRendered) {
  const int w = 260, h = 400;
  Doc doc(w, h);
  doc.core.SetShowFrameMargin(false, -1);
  CDizovLayer layer;
  layer.Initialize(LAYER_VECTOR, w, h, &doc.core);
  AddShapes(layer, doc);
  layer.Vector().Select({1, 3});
  layer.Prop().movingX = 6.5;
  layer.Prop().movingY = -4.2;
  for (TLayerAA aa : {LAYER_AA_OBJECT, LAYER_AA_ON, LAYER_AA_OFF}) {
    layer.SetAA(aa);
    Tile32 direct;
    direct.Resize(w, h);
    for (int i = 0; i < layer.Vector().Num(); ++i) {
      CDizovVector* v = layer.Vector().Object(i);
      if (!v->prop.visible) continue;
      const CRenderVectorInfo info = layer.Vector().RenderInfo(i, w, h, direct, aa, 7, -4);
      v->RenderObject(&direct, &info, 0);
    }
    ASSERT_FALSE(direct.ColoredRect().IsNull());
    CMipmapTile32 levels;
    levels.source = &direct;
    levels.ResizeLevels();
    CMipmapBoost::Update(levels, 0, 0, w, h);
    for (int threads : {1, 2, 16}) {
      SCOPED_TRACE(::testing::Message() << "aa " << int(aa) << " threads " << threads);
      testing_threads::ThreadLimit limit(threads);
      layer.img32.PixelSet(0, 0, TBpp32::FromValue(0xFF112233u));  // stale pixels go
      layer.OnUpdate(true);
      ExpectSamePixels(layer.img32, direct, "buffer");
      ExpectSameLevels(layer.mip32, levels, "levels");
      layer.UpdateVectorBufferOld();
      ExpectSamePixels(layer.img32, direct, "serial buffer");
      ExpectSameLevels(layer.mip32, levels, "serial levels");
    }
  }
  EXPECT_EQ(layer.thumb32.Width(), 23);  // 36 x 260 / 400, the canvas's shape
  layer.UpdateColoredRectDetail();
  NRECT all;
  for (int i = 0; i < layer.Vector().Num(); ++i) {
    const NRECT r = layer.Vector().Object(i)->RegionRect();
    all.Add(&r);
  }
  EXPECT_EQ(layer.ColoredRectDetailCached(), all);
  EXPECT_EQ(all.x, 0);  // the hidden object counts too

  // Other kinds keep their pixels; an empty vector layer renders nothing.
  CDizovLayer raster;
  raster.Initialize(LAYER_32BPP, w, h, &doc.core);
  raster.img32.PixelSet(3, 3, TBpp32::FromValue(0xFF0000FFu));
  raster.UpdateVectorBuffer();
  raster.UpdateVectorBufferOld();
  raster.Update3D();
  EXPECT_EQ(raster.img32.PixelGet(3, 3).Value(), 0xFF0000FFu);
  CDizovLayer empty;
  empty.Initialize(LAYER_VECTOR, w, h, &doc.core);
  empty.UpdateVectorBuffer();
  EXPECT_TRUE(empty.img32.ColoredRect().IsNull());
  empty.UpdateColoredRectDetail();
  EXPECT_TRUE(empty.ColoredRectDetailCached().IsNull());
}

// Random strokes of a few points each over a w x h canvas, some partly outside it.
void AddStrokes(CDizovLayerPen& pen, int n, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < n; ++i) {
    CBrushStroke s;
    CBrushInfo info;
    info.SetSize(2 + rng() % 30, true);
    s.SetInfo(&info);
    double x = int(rng() % uint32_t(w + 40)) - 20, y = int(rng() % uint32_t(h + 40)) - 20;
    for (int k = 0, points = 1 + int(rng() % 6); k < points; ++k) {
      CStrokePoint p;
      p.x = x, p.y = y;
      s.points.push_back(p);
      x += int(rng() % 61) - 30, y += int(rng() % 61) - 30;
    }
    CDizovBrushUpdateInfo u;
    u.colorFore = TBpp32::FromValue(0xFF000000u | (rng() & 0xFFFF));
    pen.Add(s, nullptr, u);
    pen.objects.back().seed = rng();
  }
}

// A clock that moves by 4 ms at every read, so that budgets run out after a few reads.
struct SteppedClock {
  static inline uint64_t now = 0;
  static uint64_t Tick() { return now += 4; }
  SteppedClock() : old(SetTickSource(&Tick)) { now = 1000; }
  ~SteppedClock() { SetTickSource(old); }
  TTickSource old;
};

// The timer slices of either strategy leave the layer as one whole redraw followed by a whole
// refresh: pixels, levels, thumbnail and bounds; every slice reports what it drew and runs under
// the pen counters.
TEST(LayerContentThreads, PenTimerSlicesEqualOneWholeRedraw) {
  pen_test::FakePenEngine engine;
  pen_test::EngineScope scope(&engine);
  const int w = 420, h = 300;
  const bool wasOn = DizovBench()->Enabled();
  DizovBench()->SetEnabled(true);
  for (int mode : {0, 1}) {
    // 0: no parallel runs, so the tile strategy draws one tile between budget checks.
    for (int threads : {0, 1, 2, 16}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " threads " << threads);
      testing_threads::ThreadLimit limit(threads == 0 ? 1 : threads);
      if (threads == 0) NSetMultiThread(false);
      Doc doc(w, h);
      doc.system.penRedrawMode = mode;
      doc.core.copy32.Resize(w, h);
      CDizovLayer layer, ref;
      layer.Initialize(LAYER_PEN, w, h, &doc.core);
      ref.Initialize(LAYER_PEN, w, h, &doc.core);
      AddStrokes(layer.Pen(), 14, w, h, 11);
      ref.Pen().Copy(layer.Pen());
      layer.img32.PixelSet(400, 290, TBpp32::FromValue(0xFF00FF00u));  // stale, outside strokes
      layer.OnUpdate(true);

      SteppedClock clock;
      DizovBench()->ClearPen();
      layer.OnUpdatePenRefresh();
      ASSERT_TRUE(layer.Pen().Drawing());
      // Stroke by stroke starts from a cleared image: its old levels go with it.
      if (mode == 0) {
        EXPECT_TRUE(layer.img32.ColoredRect().IsNull());
        EXPECT_TRUE(layer.mip32.levels[1]->ColoredRect().IsNull());
      }
      bool done = false;
      int slices = 0, reported = 0;
      const uint64_t begin = SteppedClock::now;
      while (!done && slices < 1000) {
        NRECT drawn;
        layer.OnUpdatePenTimer(doc.core.copy32, 10, drawn, done);
        ++slices;
        if (!drawn.IsNull()) ++reported;
        EXPECT_TRUE(layer.Pen().drawnDirty.IsNull());
      }
      ASSERT_TRUE(done);
      // The budget cut the redraw (a parallel batch takes all 12 tiles at once).
      if (mode == 0 || threads == 0) {
        EXPECT_GT(slices, 2);
      }
      EXPECT_GT(reported, 0);
      EXPECT_GT(DizovBench()->Ms(BENCH_PEN_DRAW), 0);
      EXPECT_GT(DizovBench()->Ms(BENCH_PEN_MIPMAP), 0);
      // Each slice is counted once: the two counters add up to no more than the time spent.
      EXPECT_LE(uint64_t(DizovBench()->Ms(BENCH_PEN_DRAW) + DizovBench()->Ms(BENCH_PEN_MIPMAP)),
                SteppedClock::now - begin);
      NRECT none;
      layer.OnUpdatePenTimer(doc.core.copy32, 10, none, done);  // finished: nothing happens
      EXPECT_FALSE(done);
      EXPECT_TRUE(none.IsNull());

      Tile32 scratch;
      scratch.Resize(w, h);
      ref.Pen().DrawOnce(&ref.img32, &scratch, doc.core.Dpi());
      ref.OnUpdate(true);
      ExpectSamePixels(layer.img32, ref.img32, "pixels");
      ExpectSameLevels(layer.mip32, ref.mip32, "levels");
      ExpectSamePlain(layer.thumb32, ref.thumb32, "thumbnail");
      EXPECT_EQ(layer.BoundRect(), ref.BoundRect());
      ExpectSamePixels(doc.core.copy32, scratch, "scratch");
    }
  }
  DizovBench()->SetEnabled(wasOn);

  // OnUpdatePen starts a redraw with the document's resolution; without a document nothing starts.
  Doc doc(w, h, 300);
  CDizovLayer started;
  started.Initialize(LAYER_PEN, w, h, &doc.core);
  started.OnUpdatePen();
  EXPECT_TRUE(started.Pen().Drawing());
  EXPECT_EQ(started.Pen().dpi, 300);
  CDizovLayer loose;
  loose.SetType(LAYER_PEN);
  loose.OnUpdatePen();
  EXPECT_FALSE(loose.Pen().Drawing());
}

// Random edits refreshed rectangle by rectangle leave the effect as one whole refresh leaves
// it, at every pixel of a rectangle that no later edit came near.
void RunEffectEquivalence(TLayerType kind, int threads) {
  testing_threads::ThreadLimit limit(threads);
  Doc doc(520, 330);
  CDizovLayer byRect, whole;
  for (CDizovLayer* l : {&byRect, &whole}) {
    l->Initialize(kind, 520, 330, &doc.core);
    l->SetColor(TBpp32::FromValue(0xFF2050A0u));
    l->Effect().SetProp({CDizovLayerEffect::EFFECT_WC_EDGE, 3, 220, false});
    l->OnUpdate(true);
  }
  std::mt19937 rngA(int(kind) * 31 + threads), rngB(int(kind) * 31 + threads);
  std::mt19937 shapes{static_cast<unsigned>(kind) + 7};
  std::vector<NRECT> rects;
  for (int i = 0; i < 10; ++i) {
    const NRECT r(int(shapes() % 480), int(shapes() % 300), 1 + int(shapes() % 150),
                  1 + int(shapes() % 110));
    const bool solid = shapes() % 2 == 0;
    PaintLayer(byRect, r, rngA, solid);
    PaintLayer(whole, r, rngB, solid);
    if (i % 3 == 2) {
      byRect.OnUpdateBrush(&r);
    } else {
      byRect.OnUpdate(&r, false);
    }
    rects.push_back(r);
  }
  whole.OnUpdate(true);
  const bool deep = kind == LAYER_64BPP;
  const int margin = 12;  // farther than the edge width, its widening and the neighbour test
  int compared = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const NRECT& r = rects[i];
    for (int y = r.y; y < std::min(r.Bottom(), 330); ++y) {
      for (int x = r.x; x < std::min(r.Right(), 520); ++x) {
        bool touchedLater = false;
        for (size_t j = i + 1; j < rects.size() && !touchedLater; ++j) {
          NRECT near = rects[j];
          near.Extend(margin, margin);
          touchedLater = x >= near.x && x < near.Right() && y >= near.y && y < near.Bottom();
        }
        if (touchedLater) continue;
        ++compared;
        if (deep) {
          ASSERT_TRUE(byRect.Effect().image64.PixelGet(x, y) == whole.Effect().image64.PixelGet(x, y))
              << x << "," << y;
        } else {
          ASSERT_TRUE(byRect.Effect().image32.PixelGet(x, y) == whole.Effect().image32.PixelGet(x, y))
              << x << "," << y;
        }
      }
    }
  }
  EXPECT_GT(compared, 5000);
  // The result is the effect of the layer, not a plain copy: some rim pixel differs from it.
  if (kind == LAYER_32BPP) {
    int differ = 0;
    for (int y = 0; y < 330; ++y)
      for (int x = 0; x < 520; ++x) differ += whole.Effect().image32.PixelGet(x, y) != whole.img32.PixelGet(x, y);
    EXPECT_GT(differ, 0);
  }
}

TEST(LayerContentThreads, EffectByRectanglesEqualsTheWholeRefresh) {
  for (TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_32BPP, LAYER_64BPP, LAYER_TEXT, LAYER_PEN}) {
    for (int threads : {1, 2, 16}) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " threads " << threads);
      RunEffectEquivalence(kind, threads);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kelm
