/*
 * Paints layers, refreshes them and checks the result at several thread limits. The first test
 * compares rectangle refreshes with a whole refresh, and the second recomputes the halftone screen
 * from the 8-bit image. The last counts hand-outs through a thread start hook, which it must put
 * back together with the serial threshold because both outlive the layers.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layer_test_util.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace layer_test;

// Random edits to two equal layers; one is refreshed rectangle by rectangle after each edit,
// the other once for the whole layer at the end. Pyramids, halftone screen, bounds and
// thumbnails must agree.
void RunEquivalence(TLayerType kind, int threads) {
  testing_threads::ThreadLimit limit(threads);
  Doc doc(700, 430);
  doc.system.layerThumbMin = (kind % 2) == 0;
  CDizovLayer byRect, whole;
  for (CDizovLayer* l : {&byRect, &whole}) {
    l->Initialize(kind, 700, 430, &doc.core);
    l->Prop().ofsx = -130;
    l->Prop().ofsy = -256;
    if (kind == LAYER_8BPP) l->SetHalftone(HALFTONE_CIRCLE, 53, true);
    l->OnUpdate(true);
  }
  // Equal seeds give both layers the same pixels, as each painting draws equally often from its
  // own generator. The shapes have a third generator seeded by kind alone, so the rectangles are
  // the same at every thread limit.
  std::mt19937 rngA(int(kind) * 100 + threads), rngB(int(kind) * 100 + threads);
  std::mt19937 shapes{static_cast<unsigned>(kind)};
  for (int i = 0; i < 12; ++i) {
    const int w = 1 + int(shapes() % 200), h = 1 + int(shapes() % 150);
    // Rectangles may run past the layer: x up to 649 plus a width up to 200 can pass 700, so
    // clipping is exercised too.
    const NRECT r(int(shapes() % 650), int(shapes() % 400), w, h);
    const bool solid = shapes() % 3 == 0;
    PaintLayer(byRect, r, rngA, solid);
    PaintLayer(whole, r, rngB, solid);
    byRect.OnUpdate(&r, true);
  }
  whole.OnUpdate(true);
  ExpectSameLevels(byRect.mip64, whole.mip64, "mip64");
  ExpectSameLevels(byRect.mip32, whole.mip32, "mip32");
  ExpectSameLevels(byRect.mip16, whole.mip16, "mip16");
  ExpectSameLevels(byRect.mip8, whole.mip8, "mip8");
  ExpectSameLevels(byRect.mip1, whole.mip1, "mip1");
  ExpectSamePixels(byRect.img1, whole.img1, "screen");
  EXPECT_EQ(byRect.BoundRect(), whole.BoundRect());
  ExpectSamePlain(byRect.thumb64, whole.thumb64, "thumb64");
  ExpectSamePlain(byRect.thumb32, whole.thumb32, "thumb32");
  ExpectSamePlain(byRect.thumb16, whole.thumb16, "thumb16");
  ExpectSamePlain(byRect.thumb8, whole.thumb8, "thumb8");
}

TEST(LayerUpdateThreads, RectangleUpdatesEqualTheWholeLayerUpdate) {
  for (int kind = 1; kind <= 9; ++kind) {
    for (int threads : {1, 2, 16}) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " threads " << threads);
      RunEquivalence(TLayerType(kind), threads);
      // A failed ASSERT in a helper leaves only that helper, so the loop has to stop itself here.
      if (HasFailure()) return;
    }
  }
}

TEST(LayerUpdateThreads, HalftoneScreenFollowsTheLayerOffset) {
  Doc doc(400, 300);
  for (int threads : {1, 2, 16}) {
    testing_threads::ThreadLimit limit(threads);
    CDizovLayer layer;
    layer.Initialize(LAYER_8BPP, 400, 300, &doc.core);
    layer.Prop().ofsx = -130;
    layer.Prop().ofsy = 0;
    layer.SetHalftone(HALFTONE_XLINE, 75, true);  // 8-pixel cells at 600 dpi
    ASSERT_EQ(layer.halftoneData.CellW(), 8);
    std::mt19937 rng(3);
    PaintLayer(layer, NRECT(10, 20, 300, 200), rng, false);
    layer.OnUpdate(true);
    // Phase 8 - (130 mod 8) = 6 on x, 0 on y.
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        const int d = layer.img8.PixelGet(x, y).v;
        // The offset shifts the pattern, not the image: x = 2 reads pattern column 8, where a new
        // cell starts. Pixels outside the painted rectangle are checked as well.
        ASSERT_EQ(layer.img1.PixelGet(x, y).v, layer.halftoneData.DitherPixel(6 + x, y, d) & 1)
            << x << "," << y;
      }
    }
  }
}

int gHandedOut = 0;
bool CountHandOut(int /*slot*/) {
  ++gHandedOut;
  return true;
}

TEST(LayerUpdateThreads, BrushRectangleInsideOneTileStartsNoThreads) {
  testing_threads::ThreadLimit limit(16);
  const int64_t serialBelow = NSetRunSerialBelowNs(0);  // hand out whatever can be handed out
  const TThreadStartHook old = NSetThreadStartHook(&CountHandOut);
  // 8 x 8 tiles: the whole refresh's first levels have enough tiles for the workers.
  Doc doc(1024, 1024);
  for (TLayerType kind : {LAYER_32BPP, LAYER_8BPP, LAYER_64BPP, LAYER_PEN}) {
    CDizovLayer layer;
    layer.Initialize(kind, 1024, 1024, &doc.core);
    std::mt19937 rng(8);
    PaintLayer(layer, NRECT(0, 0, 1024, 1024), rng, true);
    gHandedOut = 0;
    layer.OnUpdate(false);
    EXPECT_GT(gHandedOut, 0) << kind;  // the whole refresh does use the workers
    PaintLayer(layer, NRECT(300, 300, 64, 64), rng, false);
    gHandedOut = 0;
    // Tiles are 128 pixels wide, so 300..363 stays within the tile covering 256..383 on both axes.
    const NRECT r(300, 300, 64, 64);
    layer.OnUpdateBrush(&r);
    EXPECT_EQ(gHandedOut, 0) << kind;
  }
  // The checks above are EXPECT, not ASSERT, so a failure still reaches these two restoring calls.
  NSetThreadStartHook(old);
  NSetRunSerialBelowNs(serialBelow);
}

}  // namespace
}  // namespace kelm
