/*
 * Runs the CDizovAct colour fills on layers of several depths and on a layer mask, and checks the
 * pixels written, the rectangle handed back and the undo step left behind. A test paints a
 * coverage mask in canvas coordinates, calls one fill and then reads the image directly. A fill
 * may lower that coverage mask by the selection, so the mask is an input that is also changed. A
 * layer fill answers in layer coordinates, which differ from the mask's once the layer has an
 * offset. The last test repeats one fill under several thread limits against a serial run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using engine_test::Doc;
using Tile8 = CImageTile<CImage8, 128>;

// Coverage v is written over r with the right and bottom edges excluded: (10, 20, 4, 3) covers x
// 10 to 13 and y 20 to 22. There is no clipping here, so r has to fit inside w by h.
std::unique_ptr<Tile8> MaskPtr(int w, int h, const NRECT &r, uint8_t v) {
  auto m = std::make_unique<Tile8>();
  m->Resize(w, h);
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) m->PixelSet(x, y, TBpp8{v});
  return m;
}

struct FillDoc : Doc {
  // The base document is constructed before the undo member, so the engine exists when its address
  // is taken.
  explicit FillDoc(TLayerType kind, int w = 300, int h = 200) : Doc(w, h), undo(&engine) {
    Build({{kind}});
  }
  CDizovLayer *Active() { return engine.ActiveLayer(); }
  CDizovUndo undo;
};

TEST(FillValues, WhatEachDepthWrites) {
  // Full coverage over a 4 x 3 rectangle; the pixel inside and one outside are
  // read.
  const NRECT r(10, 20, 4, 3);
  struct Case {
    const char *what;
    TLayerType kind;
    uint32_t colour;
    bool protectAlpha;
    uint32_t before;  // painted at the probe first (32-bit layers: a colour;
                      // others: a value)
    uint64_t expect;
  };
  // Worked through for 0xFF1E3C5B on an 8-bit layer: the channels are 30, 60 and 91, their sum 181
  // divides to 60 in integers, and 255 - 60 gives density 195. Density runs opposite to
  // brightness, so black writes 255 and white writes 0, while colour 0 is an erase, not black, and
  // also leaves 0.
  const Case cases[] = {
      {"32: colour over nothing", LAYER_32BPP, 0xFF102030u, false, 0, 0xFF102030u},
      {"32: colour 0 erases", LAYER_32BPP, 0, false, 0xFF00FF00u, 0},
      {"32: colour 0 erases despite protected alpha", LAYER_32BPP, 0, true, 0xFF00FF00u, 0},
      {"32: protected alpha keeps nothing as nothing", LAYER_32BPP, 0xFF102030u, true, 0, 0},
      {"8: black is density 255", LAYER_8BPP, 0xFF000000u, false, 0, 255},
      {"8: white over ink is density 0", LAYER_8BPP, 0xFFFFFFFFu, false, 200, 0},
      {"8: 255 minus the mean", LAYER_8BPP, 0xFF1E3C5Bu, false, 0, 255 - (30 + 60 + 91) / 3},
      {"8: colour 0 erases", LAYER_8BPP, 0, false, 200, 0},
      {"1: luma 127 sets", LAYER_1BPP, 0xFF7F7F7Fu, false, 0, 1},
      {"1: luma 128 clears", LAYER_1BPP, 0xFF808080u, false, 1, 0},
      {"1: colour 0 clears", LAYER_1BPP, 0, false, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FillDoc d(c.kind);
    CDizovLayer *l = d.Active();
    l->SetProtectAlpha(c.protectAlpha);
    if (c.kind == LAYER_32BPP) l->img32.PixelSet(11, 21, TBpp32::FromValue(c.before));
    if (c.kind == LAYER_8BPP) l->img8.PixelSet(11, 21, TBpp8{uint8_t(c.before)});
    if (c.kind == LAYER_1BPP) l->img1.PixelSet(11, 21, TBpp1{uint8_t(c.before)});
    auto maskOwner = MaskPtr(300, 200, r, 255);
    Tile8 &mask = *maskOwner;
    const TBpp32 colour = TBpp32::FromValue(c.colour);
    NRECT got;
    if (c.kind == LAYER_32BPP) got = CDizovAct::Fill32_(colour, mask, &d.engine, &d.undo, "fill");
    if (c.kind == LAYER_8BPP) got = CDizovAct::Fill8_(colour, mask, &d.engine, &d.undo, "fill");
    if (c.kind == LAYER_1BPP) got = CDizovAct::Fill1_(colour, mask, &d.engine, &d.undo, "fill");
    EXPECT_EQ(got, r);
    uint64_t v = 0, outside = 0;
    if (c.kind == LAYER_32BPP) {
      // At alpha 0 the colour channels show nothing, so such a pixel is read as 0 whatever they
      // hold.
      v = l->img32.PixelGet(11, 21).a == 0 ? 0 : l->img32.PixelGet(11, 21).Value();
      outside = l->img32.PixelGet(14, 21).Value();
    }
    if (c.kind == LAYER_8BPP) v = l->img8.PixelGet(11, 21).v, outside = l->img8.PixelGet(14, 21).v;
    if (c.kind == LAYER_1BPP) v = l->img1.PixelGet(11, 21).v, outside = l->img1.PixelGet(9, 21).v;
    EXPECT_EQ(v, c.expect);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(d.undo.count, 1);
    EXPECT_EQ(d.undo.NextUndo()->name, "fill");
  }
}

TEST(FillValues, SixtyFourBitAndMaskWidenTheColour) {
  FillDoc d(LAYER_64BPP);
  auto maskOwner = MaskPtr(300, 200, NRECT(0, 0, 8, 8), 255);
  Tile8 &mask = *maskOwner;
  CDizovAct::Fill64_(TBpp32::FromValue(0xFF804020u), mask, &d.engine, &d.undo, "f");
  EXPECT_EQ(d.Active()->img64.PixelGet(3, 3), Bpp64(TBpp32::FromValue(0xFF804020u)));

  FillDoc m(LAYER_32BPP);
  m.Active()->CreateMask();
  auto mask2Owner = MaskPtr(300, 200, NRECT(5, 5, 3, 3), 255);
  Tile8 &mask2 = *mask2Owner;
  const NRECT got =
      CDizovAct::FillMask_(TBpp32::FromValue(0xFF1E3C5Bu), mask2, &m.engine, &m.undo, "m");
  EXPECT_EQ(got, NRECT(5, 5, 3, 3));
  // The mean of 30, 60 and 91 is 60, so the 8-bit density is 195; multiplying by 257 stretches
  // 0..255 to 0..65535 exactly, giving 50115 in the mask.
  EXPECT_EQ(m.Active()->Mask()->image.PixelGet(6, 6).v, (255 - 60) * 257);
  EXPECT_EQ(m.engine.copyLM.PixelGet(6, 6).v, (255 - 60) * 257) << "the mask copy follows";
  EXPECT_EQ(m.undo.NextUndo()->type, UNDO_RECT_LM);
}

// A halftone fill reads colour 0 the other way round from the plain 1-bit fill: there it clears
// the pixel, here it sets the dots. Other colours split at luma 128 in both.
TEST(FillValues, HalftoneFillSetsBelowLuma128AndZeroSets) {
  struct Case {
    uint32_t colour;
    int before;
    int expect;
  };
  for (const Case &c : {Case{0, 0, 1}, Case{0xFF7F7F7Fu, 0, 1}, Case{0xFF808080u, 1, 0}}) {
    FillDoc d(LAYER_1BPP);
    d.Active()->img1.PixelSet(40, 40, TBpp1{uint8_t(c.before)});
    // Full coverage screens to every dot set.
    auto maskOwner = MaskPtr(300, 200, NRECT(32, 32, 16, 16), 255);
    Tile8 &mask = *maskOwner;
    const NRECT got =
        CDizovAct::Fill1HT_(TBpp32::FromValue(c.colour), mask, 60, 600, &d.engine, &d.undo, "ht");
    // The mask spans 32 to 47 on both axes, inside cell (0, 0), and the halftone path reports that
    // whole 128-pixel cell, unlike the plain fills above, which hand back the exact mask
    // rectangle.
    EXPECT_EQ(got, NRECT(0, 0, 128, 128)) << "the coarse coloured rectangle";
    EXPECT_EQ(int(d.Active()->img1.PixelGet(40, 40).v), c.expect) << std::hex << c.colour;
    EXPECT_EQ(int(d.Active()->img1.PixelGet(20, 20).v), 0) << "outside the mask";
  }
}

TEST(FillSelection, CutsTheMaskAndTheRecordedRectangle) {
  FillDoc d(LAYER_8BPP);
  CDizovSelect *s = d.engine.CurrentSelect();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) s->mask.PixelSet(x, y, TBpp8{uint8_t(x < 5 ? 255 : 100)});
  auto maskOwner = MaskPtr(300, 200, NRECT(0, 0, 200, 150), 200);
  Tile8 &mask = *maskOwner;
  const NRECT got =
      CDizovAct::Fill8_(TBpp32::FromValue(0xFF000000u), mask, &d.engine, &d.undo, "sel");
  // The mask reaches cells 0 and 1 on both axes, since 200 and 150 both pass 128, but the
  // selection has pixels in cell (0, 0) only, so the result and the undo record shrink to that
  // cell.
  EXPECT_EQ(got, NRECT(0, 0, 128, 128)) << "cut to the selection's coloured cells";
  EXPECT_EQ(mask.PixelGet(2, 2).v, 200) << "fully selected: unchanged";
  // The fill lowers the caller's mask in place: 200 - 155 is 45 here. At (50, 50) the selection is
  // 0 and 200 - 255 would be negative, so it stops at 0; without that stop an 8-bit value would
  // wrap to 201.
  EXPECT_EQ(mask.PixelGet(7, 2).v, 200 - (255 - 100)) << "lowered by 255 minus the selection";
  EXPECT_EQ(mask.PixelGet(50, 50).v, 0) << "never below 0";
  EXPECT_EQ(d.Active()->img8.PixelGet(2, 2).v, 200);
  EXPECT_EQ(d.Active()->img8.PixelGet(50, 50).v, 0);
  EXPECT_EQ(d.undo.NextUndo()->rect, NRECT(0, 0, 128, 128));
}

TEST(FillSelection, OffsetLayerAndHalftoneUnderSelection) {
  FillDoc d(LAYER_1BPP);
  // A layer pixel is the canvas pixel minus the offset, so canvas (0, 0) is layer (128, 128). The
  // image grows to 428 x 328 so that it still reaches the canvas's far corner.
  d.Active()->SetOffset(-128, -128);
  d.Active()->img1.Resize(300 + 128, 200 + 128);
  CDizovSelect *s = d.engine.CurrentSelect();
  for (int x = 0; x < 20; ++x) s->mask.PixelSet(x, 5, TBpp8{uint8_t(x < 10 ? 128 : 127)});
  auto maskOwner = MaskPtr(300, 200, NRECT(0, 0, 30, 30), 255);
  Tile8 &mask = *maskOwner;
  const NRECT got = CDizovAct::Fill1HT_(TBpp32{}, mask, 60, 600, &d.engine, &d.undo, "ht");
  EXPECT_EQ(got, NRECT(128, 128, 128, 128)) << "in layer coordinates";
  EXPECT_EQ(int(d.Active()->img1.PixelGet(128 + 9, 128 + 5).v), 1) << "selection 128";
  EXPECT_EQ(int(d.Active()->img1.PixelGet(128 + 10, 128 + 5).v), 0) << "selection 127";
  EXPECT_EQ(int(d.Active()->img1.PixelGet(128 + 9, 128 + 6).v), 0) << "not selected";
}

TEST(FillUndo, RecordedFirstAndUndoneExactly) {
  FillDoc d(LAYER_32BPP);
  CDizovLayer *l = d.Active();
  for (int x = 0; x < 300; x += 7) l->img32.PixelSet(x, x % 200, TBpp32::FromValue(0x80112233u));
  const CImageTile<CImage32, 128> before(&l->img32);
  act_test::CRecordingView view(&d.engine);
  auto maskOwner = MaskPtr(300, 200, NRECT(3, 4, 250, 150), 180);
  Tile8 &mask = *maskOwner;
  // Coverage 180 blends with what lies below, so the old pixels cannot be worked back from the
  // result; undo depends on pixels saved before the fill wrote.
  CDizovAct::Fill32_(TBpp32::FromValue(0xFF00FF00u), mask, &d.engine, &d.undo, "f");
  EXPECT_NE(l->img32.PixelGet(7, 7), before.PixelGet(7, 7));
  int kind = 0;
  EXPECT_EQ(CDizovUndoAct::Undo(&d.engine, &view, &d.undo, &kind), 0x11);
  EXPECT_EQ(kind, UNDO_RECT_32);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(l->img32.PixelGet(x, y), before.PixelGet(x, y));
}

// While the mask is the edit target a colour fill of the layer's own image still records the
// rectangle where it writes, so its undo brings every pixel back.
TEST(FillUndo, LayerFillRecordsInTheLayersCoordinatesWhileTheMaskIsEdited) {
  FillDoc d(LAYER_32BPP);
  CDizovLayer *l = d.Active();
  l->CreateMask()->SetOffset(0, 0);
  l->SetOffset(-128, -128);  // the layer reaches beyond the canvas, its mask does not
  l->img32.Resize(300 + 128, 200 + 128);
  // These two checks guard the setup: if the layer and its edit target shared an offset, a step
  // recorded in the wrong coordinates would still restore the right pixels and the test would
  // prove nothing.
  ASSERT_TRUE(l->OpMask());
  ASSERT_NE(l->OfsX(), l->OpOfsX());
  const CImageTile<CImage32, 128> before(&l->img32);
  act_test::CRecordingView view(&d.engine);
  auto maskOwner = MaskPtr(300, 200, NRECT(210, 140, 60, 40), 255);
  const NRECT got =
      CDizovAct::Fill32_(TBpp32::FromValue(0xFF0000FFu), *maskOwner, &d.engine, &d.undo, "f");
  // With the offset at -128 the expected rectangle is (338, 268, 60, 40), which fits the enlarged
  // 428 x 328 image.
  EXPECT_EQ(got, NRECT(210 - l->OfsX(), 140 - l->OfsY(), 60, 40));
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &view, &d.undo, &kind);
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x)
      ASSERT_EQ(l->img32.PixelGet(x, y), before.PixelGet(x, y)) << x << "," << y;
}

TEST(FillUndo, NoActiveLayerDoesNothing) {
  // No layer is built, so there is no active one. An empty rectangle tells the caller that nothing
  // was written, and no undo step may be left for it.
  Doc d;
  CDizovUndo undo(&d.engine);
  auto maskOwner = MaskPtr(300, 200, NRECT(0, 0, 10, 10), 255);
  Tile8 &mask = *maskOwner;
  EXPECT_EQ(CDizovAct::Fill32_(TBpp32{}, mask, &d.engine, &undo, "x"), NRECT());
  EXPECT_EQ(CDizovAct::Fill1HT_(TBpp32{}, mask, 60, 600, &d.engine, &undo, "x"), NRECT());
  EXPECT_EQ(CDizovAct::FillMask_(TBpp32{}, mask, &d.engine, &undo, "x"), NRECT());
  EXPECT_EQ(undo.count, 0);
}

// The tile-parallel fills against the same fill with parallel runs off, over a
// mask of flat, partial and empty cells and an aligned layer offset.
TEST(FillThreads, ParallelFillsEqualTheSerialBlit) {
  std::mt19937 rng(7);
  Tile8 mask;
  mask.Resize(900, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 900; ++x) {
      // 9 is a multiple of 3, so the row drops out and the pattern runs in columns of cells: 0, 3
      // and 6 get random coverage, 1, 4 and 7 full coverage, 2 and 5 stay empty.
      const int cell = (x / 128 + y / 128 * 9) % 3;
      if (cell == 0) mask.PixelSet(x, y, TBpp8{uint8_t(rng())});
      if (cell == 1) mask.PixelSet(x, y, TBpp8{255});
    }
  mask.Optimize(0, 0, 900, 600);
  for (TLayerType kind : {LAYER_32BPP, LAYER_64BPP, LAYER_8BPP}) {
    auto run = [&](int threads) {
      auto d = std::make_unique<FillDoc>(kind, 900, 600);
      CDizovLayer *l = d->Active();
      // The offset is one whole cell, so the mask's cell column 0 falls on the layer's column 1
      // and cell borders still line up; the layer is then 900 + 128 = 1028 wide.
      l->SetOffset(-128, 0);
      if (kind == LAYER_32BPP) l->img32.Resize(1028, 600);
      if (kind == LAYER_64BPP) l->img64.Resize(1028, 600);
      if (kind == LAYER_8BPP) l->img8.Resize(1028, 600);
      for (int x = 0; x < 1028; x += 3) {
        l->img32.PixelSet(x, x % 600, TBpp32::FromValue(0x80FF0000u));
        l->img64.PixelSet(x, x % 600, TBpp64::FromValue(0x8000FFFF00000000ull));
        l->img8.PixelSet(x, x % 600, TBpp8{90});
      }
      // Each run fills through its own copy, because a fill may change the mask it is given and
      // all runs must start from the same coverage.
      Tile8 m(&mask);
      testing_threads::ThreadLimit limit(threads);
      // 0 is this test's marker for the serial reference run, in which parallel runs are switched
      // off altogether.
      if (threads == 0) NSetMultiThread(false);
      const TBpp32 c = TBpp32::FromValue(0xC0204060u);
      if (kind == LAYER_32BPP) CDizovAct::Fill32_(c, m, &d->engine, &d->undo, "t");
      if (kind == LAYER_64BPP) CDizovAct::Fill64_(c, m, &d->engine, &d->undo, "t");
      if (kind == LAYER_8BPP) CDizovAct::Fill8_(c, m, &d->engine, &d->undo, "t");
      return d;
    };
    const auto serial = run(0);
    for (int threads : {1, 2, 16}) {
      SCOPED_TRACE(std::to_string(int(kind)) + " at " + std::to_string(threads));
      const auto par = run(threads);
      const CDizovLayer *a = serial->Active();
      const CDizovLayer *b = par->Active();
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1028; ++x) {
          ASSERT_EQ(a->img32.PixelGet(x, y), b->img32.PixelGet(x, y)) << x << "," << y;
          ASSERT_EQ(a->img64.PixelGet(x, y), b->img64.PixelGet(x, y)) << x << "," << y;
          ASSERT_EQ(a->img8.PixelGet(x, y), b->img8.PixelGet(x, y)) << x << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace kelm
