// The vector layer: group questions, selection, deletion, and the band-parallel render against
// the serial one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../../support/thread_limit.h"
#include "dizov/model/layer_vector.h"
#include "kelm/base/run.h"
#include "vector_fixture.h"

namespace kelm {
namespace {

using testing_vector::At;
using testing_vector::Diff;
using LayerVectorDoc = testing_vector::Doc;
using Tile32 = CImageTile<CImage32, 128>;

// n rectangles side by side, 10 wide, at x = 20·i.
void LayerVectorAddRects(CDizovLayerVector& layer, LayerVectorDoc& doc, int n) {
  for (int i = 0; i < n; ++i) {
    CDizovVector* v = layer.list.add(-1);
    v->core = &doc.core;
    v->SetRect(20 * i, 0, 10, 10);
  }
}

TEST(LayerVector, AddIndexSelectedTypeAndCentre) {
  LayerVectorDoc doc(400, 300);
  CDizovLayerVector layer;
  EXPECT_EQ(layer.AddIndex(), 0);
  TVectorType type = VECTOR_LINE;
  EXPECT_TRUE(layer.SelectedType(&type));
  EXPECT_EQ(type, VECTOR_LINE);
  LayerVectorAddRects(layer, doc, 6);
  layer.Select({1, 4});
  EXPECT_EQ(layer.AddIndex(), 5);
  layer.Select({2});
  EXPECT_EQ(layer.list.index, 2);
  EXPECT_EQ(layer.AddIndex(), 3);
  layer.Object(4)->SetEllipse(0, 0, 5, 5);
  layer.Select({1, 4});
  EXPECT_FALSE(layer.SelectedType(&type));
  layer.Select({1, 3, 99, -1});
  EXPECT_TRUE(layer.SelectedType(&type));
  EXPECT_EQ(type, VECTOR_RECT);
  double x = 1, y = 1;
  EXPECT_EQ(layer.Center(&x, &y), 0);  // rectangles may not be rotated
  EXPECT_EQ(x, 0);
  layer.Object(1)->SetLine({{0, 0}, {10, 20}}, false, 1, 1);    // region (-1, -1, 13, 23)
  layer.Object(3)->SetFrame({{100, 100}, {110, 100}, {110, 110}}, 1);  // (100, 100, 11, 11)
  EXPECT_EQ(layer.Center(&x, &y), 2);
  EXPECT_EQ(x, (5 + 105) / 2.0);
  EXPECT_EQ(y, (10 + 105) / 2.0);
  EXPECT_EQ(layer.Center({0, 3, 17, -2}, &x, &y), 2);  // selected or not; missing skipped
  EXPECT_EQ(x, (5 + 105) / 2.0);
  EXPECT_EQ(y, (5 + 105) / 2.0);
  EXPECT_EQ(layer.Center({}, &x, &y), 0);
}

TEST(LayerVector, DeleteAndEraseKeepFlagsWithObjects) {
  LayerVectorDoc doc(400, 300);
  CDizovLayerVector layer;
  LayerVectorAddRects(layer, doc, 5);
  CDizovVector* keep = layer.Object(1);
  layer.Select({0, 2});
  layer.Delete();
  ASSERT_EQ(layer.Num(), 3);
  EXPECT_EQ(layer.Object(0), keep);
  CDizovVector stranger;
  layer.Delete({layer.Object(2), &stranger});
  ASSERT_EQ(layer.Num(), 2);
  EXPECT_EQ(layer.list.sel.num, 2);
  layer.list.index = 1;
  EXPECT_TRUE(layer.list.erase(1));
  EXPECT_EQ(layer.list.index, 0);
  EXPECT_FALSE(layer.list.erase(5));
  EXPECT_TRUE(layer.HasVisibleObject());
  layer.Object(0)->prop.visible = false;
  EXPECT_FALSE(layer.HasVisibleObject());
  EXPECT_FALSE(layer.HasTextObject());
  layer.Object(0)->SetText(L"a");
  EXPECT_TRUE(layer.HasTextObject());
}

TEST(LayerVector, EmptyOrHiddenLeavesTargetAndDragMovesOnlySelected) {
  LayerVectorDoc doc(300, 300);
  CDizovLayerVector layer;
  Tile32 t;
  t.Resize(300, 300);
  t.PixelSet(5, 5, TBpp32::FromValue(0x11223344u));
  layer.RenderObjects(300, 300, &t, LAYER_AA_OBJECT);
  LayerVectorAddRects(layer, doc, 2);
  for (int i = 0; i < 2; ++i) layer.Object(i)->prop.visible = false;
  layer.RenderObjects(300, 300, &t, LAYER_AA_OBJECT);
  EXPECT_EQ(t.ColoredRectDetail(), NRECT(5, 5, 1, 1));
  EXPECT_EQ(At(t, 5, 5), 0x11223344u);

  for (int i = 0; i < 2; ++i) layer.Object(i)->prop.visible = true;
  layer.Select({1});
  Tile32 u;
  u.Resize(300, 300);
  layer.RenderObjects(300, 300, &u, LAYER_AA_OBJECT, 10, 0);
  EXPECT_EQ(At(u, 0, 0), 0xFF000000u);   // object 0 in place
  EXPECT_EQ(At(u, 30, 0), 0xFF000000u);  // object 1 at 20 + 10
  EXPECT_EQ(At(u, 39, 0), 0xFF000000u);
  EXPECT_EQ(At(u, 29, 0), 0u);
  EXPECT_EQ(layer.Object(1)->rect.x, 20);  // displaced only in the render
}

TEST(LayerVector, LastBandIsCutByTheTarget) {
  // 300 rows: bands at 0, -128 and -256; the last holds rows 256..299 of the target.
  LayerVectorDoc doc(50, 300);
  CDizovLayerVector layer;
  CDizovVector* v = layer.list.add(-1);
  v->core = &doc.core;
  v->SetRect(0, 250, 50, 60);
  Tile32 t;
  t.Resize(50, 300);
  layer.RenderObjects(50, 300, &t, LAYER_AA_OBJECT);
  EXPECT_EQ(t.ColoredRectDetail(), NRECT(0, 250, 50, 50));
}

// A layer of every kind the band render must reproduce: shapes at whole-pixel coordinates,
// frames, a texture-mapped and a blitted image, a coverage image and a comic page.
void FillLayer(CDizovLayerVector& layer, LayerVectorDoc& doc) {
  auto add = [&]() {
    CDizovVector* v = layer.list.add(-1);
    v->core = &doc.core;
    return v;
  };
  add()->SetComic(L"page");
  for (int i = 0; i < 12; ++i) {
    CDizovVector* f = add();
    f->SetFrameRect(10 + 60 * (i % 4), 20 + 120 * (i / 4), 50, 110, 3);
    f->prop.color = TBpp32::FromValue(0xFF000000u | uint32_t(i * 0x151515));
  }
  CDizovVector* r = add();
  r->SetRect(30, 100, 200, 60);
  r->prop.alpha = 140;
  r->prop.color = TBpp32::FromValue(0xFF3060C0u);
  CDizovVector* e = add();
  e->SetEllipse(100, 120, 120, 180);
  e->prop.aa = true;
  CDizovVector* p = add();
  p->SetPolygon({{20, 300}, {200, 260}, {150, 380}}, false, 1);
  p->prop.aa = true;
  CDizovVector* l = add();
  l->SetLine({{10, 10}, {240, 370}}, false, 1, 4);
  CImage32 pic(90, 70);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 90; ++x)
      pic.PixelSet(x, y, TBpp32::FromValue((x * 3 + y > 40 ? 0xFF000000u : 0x80000000u) |
                                           uint32_t(x * 0x020401 + y * 0x010302)));
  CDizovVector* i1 = add();
  i1->SetImg32(&pic, VECTOR_IMAGE);
  i1->SetOffset(40, 110);
  i1->prop.zoomx = 1.37;
  i1->prop.zoomy = 1.37;
  i1->prop.repeatx = 2;
  CDizovVector* i2 = add();
  i2->SetImg32(&pic, VECTOR_IMAGE);
  i2->SetOffset(120, 230);
  CImage8 cov(60, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) cov.PixelSet(x, y, TBpp8{uint8_t(x * 4 + y)});
  CDizovVector* i3 = add();
  i3->SetImg8(&cov, VECTOR_IMAGE);
  i3->SetOffset(170, 120);
  i3->prop.color = TBpp32::FromValue(0xFF00A000u);
}

TEST(LayerVectorThreads, BandsEqualTheSerialRender) {
  LayerVectorDoc doc(260, 400, 600);
  doc.core.SetShowFrameMargin(false, -1);
  CDizovLayerVector layer;
  FillLayer(layer, doc);
  layer.Select({3, 14});
  for (TLayerAA aa : {LAYER_AA_OBJECT, LAYER_AA_ON, LAYER_AA_OFF}) {
    Tile32 serial;
    serial.Resize(260, 400);
    layer.RenderObjectsOld(260, 400, &serial, aa, 7, -3);
    ASSERT_FALSE(serial.ColoredRect().IsNull());
    for (int threads : {1, 2, 16}) {
      testing_threads::ThreadLimit limit(threads);
      Tile32 bands;
      bands.Resize(260, 400);
      layer.RenderObjects(260, 400, &bands, aa, 7, -3);
      EXPECT_EQ(Diff(bands, serial), 0) << "aa " << int(aa) << " threads " << threads;
    }
  }
  // Scaled into a smaller target the outlines land between pixels; the band shift may round
  // differently there, by at most one step of a channel.
  Tile32 serial;
  serial.Resize(173, 267);
  layer.RenderObjectsOld(260, 400, &serial, LAYER_AA_ON, 0, 0);
  for (int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    Tile32 bands;
    bands.Resize(173, 267);
    layer.RenderObjects(260, 400, &bands, LAYER_AA_ON, 0, 0);
    int delta = 0;
    Diff(bands, serial, &delta);
    EXPECT_LE(delta, 1) << threads;
  }
}

// Which cells of a target hold a block, and every cell's change count: what undo and saving
// read besides the pixels.
struct LayerVectorCells {
  std::vector<bool> blocks;
  std::vector<uint64_t> counts;
  bool operator==(const LayerVectorCells&) const = default;
};

LayerVectorCells LayerVectorCellsOf(const Tile32& t) {
  LayerVectorCells cells;
  for (int r = 0; r < t.Rows(); ++r)
    for (int c = 0; c < t.Columns(); ++c) cells.blocks.push_back(t.Tile(c, r) != nullptr);
  for (const TileCounter& k : t.Counters()) cells.counts.push_back(k.count);
  return cells;
}

// Where the bands may round apart from the serial render (a target smaller than the document),
// with panel guides, which reach every band from a frame in one of them, and with a target that
// already holds pixels in a cell the objects draw into and in one they miss: every thread limit
// gives the same pixels, blocks and change counts, and the pixels held before stay OR-ed in.
TEST(LayerVectorThreads, ScaledGuidesAndHeldPixelsAreTheSameAtEveryLimit) {
  LayerVectorDoc doc(260, 400, 600);
  CDizovLayerVector layer;
  FillLayer(layer, doc);
  CDizovVector* slanted = layer.list.add(-1);
  slanted->core = &doc.core;
  slanted->SetFrame({{150, 30}, {250, 40}, {240, 120}, {160, 110}}, 4);
  layer.Select({3, 14});
  // Hand the bands out even where the runner would judge them too small to.
  const int64_t serialBelow = NSetRunSerialBelowNs(0);
  constexpr int kW = 173, kH = 267;
  const TBpp32 held[2] = {TBpp32::FromValue(0x80402010u), TBpp32::FromValue(0x01020304u)};
  const int heldX[2] = {40, 170}, heldY[2] = {60, 262};
  auto render = [&](Tile32& t, int threads, bool guides, bool holding) {
    testing_threads::ThreadLimit limit(threads);
    doc.core.SetShowFrameMargin(guides, 1);
    t.Resize(kW, kH);
    if (holding) {
      for (int k = 0; k < 2; ++k) t.PixelSet(heldX[k], heldY[k], held[k]);
    }
    layer.RenderObjects(260, 400, &t, LAYER_AA_ON, 7, -3);
  };
  Tile32 plain, guided, heldOne;
  render(plain, 1, false, false);
  render(guided, 1, true, false);
  // The guides of the frames above reach the last band (rows 256 .. 266).
  int lastBand = 0;
  for (int y = 256; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lastBand += At(plain, x, y) != At(guided, x, y);
  EXPECT_GT(lastBand, 0);
  render(heldOne, 1, true, true);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t want = At(guided, x, y);
      for (int k = 0; k < 2; ++k) {
        if (x == heldX[k] && y == heldY[k]) want |= held[k].Value();
      }
      ASSERT_EQ(At(heldOne, x, y), want) << x << ", " << y;
    }
  }
  for (int threads : {2, 16}) {
    for (bool holding : {false, true}) {
      const Tile32& one = holding ? heldOne : guided;
      Tile32 t;
      render(t, threads, true, holding);
      EXPECT_EQ(Diff(t, one), 0) << threads << " threads, holding " << holding;
      EXPECT_TRUE(LayerVectorCellsOf(t) == LayerVectorCellsOf(one))
          << threads << " threads, holding " << holding;
    }
  }
  NSetRunSerialBelowNs(serialBelow);
  doc.core.SetShowFrameMargin(false, -1);
}

}  // namespace
}  // namespace kelm
