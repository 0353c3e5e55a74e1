// CDizovBucket::FillLayer: the extend setting, anti-aliasing, the fill of each depth or of the
// layer mask as one undo step under its caption, and undo bringing back every pixel.
#include <gtest/gtest.h>

#include <string>

#include "dizov/command/dizov_bucket.h"
#include "dizov/model/layer_mask.h"
#include "dizov/undo/undo_act.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/command/command_doc.h"

namespace kelm {
namespace {

using namespace command_test;
using engine_test::LayerPlan;

// Fills layers through CDizovBucket::FillLayer and compares the pixels with copies taken
// beforehand. A CommandDoc supplies the layer, the undo list, the recorded view calls and the
// bucket settings, which must be set before the fill because FillLayer is handed only the event,
// the mask, the colour and the layer. The mask is a canvas-sized 8-bit image painted by hand, and
// FillLayer may rewrite it in place. Undo is then run through CDizovUndoAct and the copies are
// compared once more.
constexpr int kW = 300, kFillLayerH = 200;

// Callers pass a newly made T8, so after the resize r is the only part holding 255 and the fill is
// expected nowhere else.
void Mask(T8& m, const NRECT& r) {
  m.Resize(kW, kFillLayerH);
  Paint(m, r, TBpp8{255});
}

// The layer image of the active layer's depth, in a form the tests compare.
struct Layers {
  // The images are copied, not referred to: a view of the layer's own pixels would make SameAs
  // true whatever the fill did.
  explicit Layers(CDizovLayer* l)
      : i64(&l->img64), i32(&l->img32), i16(&l->img16), i8(&l->img8), i1(&l->img1) {}
  // Compares all five depths, not just the one the layer uses, so a fill that strays into another
  // depth's image fails as well.
  bool SameAs(CDizovLayer* l) const {
    return Same(i64, l->img64) && Same(i32, l->img32) && Same(i16, l->img16) &&
           Same(i8, l->img8) && Same(i1, l->img1);
  }
  T64 i64;
  T32 i32;
  T16 i16;
  T8 i8;
  T1 i1;
};

TEST(BucketFillLayer, EachDepthFillsAsOneUndoStepAndUndoRestoresIt) {
  const TBpp32 colour = C32(0xFF1E3C5Bu);
  // Covers x 20 to 59 and y 30 to 54, so the sampled pixel (25, 35) is inside and the block
  // painted at (0, 0, 10, 10) is outside.
  const NRECT r(20, 30, 40, 25);
  struct Case {
    TLayerType kind;
    uint64_t inside;  // the pixel at (25, 35) afterwards
    bool fills;
  };
  // For 8 bits the colour becomes its inverted mean: (30 + 60 + 91) / 3 is 60 in whole numbers,
  // and 255 - 60 gives 195. A 1-bit layer just gets its bit set.
  const Case cases[] = {
      {LAYER_64BPP, Bpp64(colour).Value(), true},
      {LAYER_32BPP, colour.Value(), true},
      {LAYER_8BPP, 255 - (0x1E + 0x3C + 0x5B) / 3, true},
      {LAYER_1BPP, 1, true},
      {LAYER_16BPP, 0, false},  // no fill step for 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    CommandDoc d(kW, kFillLayerH, {{c.kind}});
    CDizovLayer* l = d.Active();
    Paint(l->img32, NRECT(0, 0, 10, 10), C32(0xFF00FF00u));  // something for undo to keep
    const Layers before(l);
    T8 mask;
    Mask(mask, r);
    CDizovBucket::FillLayer(&d.ev, mask, colour, l);
    // No branch below reads the 16-bit image, so got stays 0 for that case and the real check
    // there is SameAs.
    uint64_t got = 0;
    if (c.kind == LAYER_64BPP) got = l->img64.PixelGet(25, 35).Value();
    if (c.kind == LAYER_32BPP) got = l->img32.PixelGet(25, 35).Value();
    if (c.kind == LAYER_8BPP) got = l->img8.PixelGet(25, 35).v;
    if (c.kind == LAYER_1BPP) got = l->img1.PixelGet(25, 35).v;
    EXPECT_EQ(got, c.inside);
    // A depth without a fill must leave no undo step behind; the case ends here because there is
    // nothing to undo.
    if (!c.fills) {
      EXPECT_EQ(d.undo.count, 0);
      EXPECT_TRUE(before.SameAs(l));
      continue;
    }
    // Asserted rather than expected, since the next line dereferences NextUndo().
    ASSERT_EQ(d.undo.count, 1);
    EXPECT_EQ(d.undo.NextUndo()->name, "Fill (Bucket)");
    EXPECT_NE(d.view.calls.size(), 0u) << "the after-edit step marks the view";
    int kind = 0;
    CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
    EXPECT_TRUE(before.SameAs(l)) << "undo restores the layer bit for bit";
  }
}

TEST(BucketFillLayer, ExtendGrowsOrErodesTheMaskBeforeTheFill) {
  struct Case {
    int extend;
    NRECT mask;
    NRECT filled;
  };
  // A positive value moves all four sides outwards and a negative one inwards: 3 turns x 40, width
  // 30 into x 37, width 36, and -3 into x 43, width 24. Growth stops at the canvas, so 2 on a box
  // at (0, 0) adds only to the right and the bottom, 10 to 12.
  const Case cases[] = {
      {0, NRECT(40, 40, 30, 20), NRECT(40, 40, 30, 20)},
      {3, NRECT(40, 40, 30, 20), NRECT(37, 37, 36, 26)},
      {-3, NRECT(40, 40, 30, 20), NRECT(43, 43, 24, 14)},
      // The eroding shrink: the canvas edge counts as empty, so the fill leaves it too.
      {-3, NRECT(0, 50, 30, 20), NRECT(3, 53, 24, 14)},
      {-3, NRECT(0, 0, kW, kFillLayerH), NRECT(3, 3, kW - 6, kFillLayerH - 6)},
      {2, NRECT(0, 0, 10, 10), NRECT(0, 0, 12, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extend);
    CommandDoc d(kW, kFillLayerH, {{LAYER_32BPP}});
    d.Control().fillBucketExtend = c.extend;
    CDizovLayer* l = d.Active();
    // A copy from before the fill; Changed compares it with the layer and gives the box around the
    // differing pixels.
    const T32 before(&l->img32);
    T8 mask;
    Mask(mask, c.mask);
    CDizovBucket::FillLayer(&d.ev, mask, C32(0xFF0000FFu), l);
    EXPECT_EQ(Changed(before, l->img32), c.filled);
    EXPECT_EQ(mask.ColoredRectDetail(), c.filled) << "the caller's mask is changed in place";
  }
}

TEST(BucketFillLayer, AntiAliasingSoftensTheStepsOfTheEdge) {
  for (const bool aa : {false, true}) {
    SCOPED_TRACE(aa);
    CommandDoc d(kW, kFillLayerH, {{LAYER_32BPP}});
    d.Control().fillBucketAA = aa;
    T8 mask;
    mask.Resize(kW, kFillLayerH);
    // A staircase: the right edge moves out one pixel every four rows, from width 10 at y 20 to
    // width 34 at y 119. It reaches x 53 at most, so the whole shape lies in the first 128 x 128
    // cell.
    for (int y = 20; y < 120; ++y) Paint(mask, NRECT(20, y, 10 + (y - 20) / 4, 1), TBpp8{255});
    CDizovBucket::FillLayer(&d.ev, mask, C32(0xFF000000u), d.Active());
    int partial = 0;
    for (int y = 0; y < kFillLayerH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint8_t a = d.Active()->img32.PixelGet(x, y).a;
        // Counts pixels that are neither empty nor opaque. The mask holds only 0 and 255, so
        // without anti-aliasing there can be none.
        partial += a != 0 && a != 255;
        if (x >= 128 || y >= 128) {
          EXPECT_EQ(a, 0) << "outside the coloured cells";
        }
      }
    }
    if (aa) {
      // The staircase has 24 steps, so more than 50 partial pixels means over two for each step on
      // average.
      EXPECT_GT(partial, 50);
    } else {
      EXPECT_EQ(partial, 0);
    }
  }
}

TEST(BucketFillLayer, WhileTheMaskIsEditedOnlyTheMaskChanges) {
  CommandDoc d(kW, kFillLayerH, {{LAYER_32BPP}});
  CDizovLayer* l = d.Active();
  Paint(l->img32, NRECT(0, 0, kW, kFillLayerH), C32(0xFF808080u));
  l->CreateMask();
  // The rest of the test depends on the new mask being the edit target; otherwise the fill would
  // go to the 32-bit image.
  ASSERT_TRUE(l->OpMask());
  const T32 image(&l->img32);
  const T16 maskBefore(&l->Mask()->image);
  T8 mask;
    Mask(mask, NRECT(50, 60, 20, 10));
  CDizovBucket::FillLayer(&d.ev, mask, C32(0xFF000000u), l);
  EXPECT_TRUE(Same(image, l->img32));
  EXPECT_EQ(Changed(maskBefore, l->Mask()->image), NRECT(50, 60, 20, 10));
  ASSERT_EQ(d.undo.count, 1);
  EXPECT_EQ(d.undo.NextUndo()->name, "Fill Mask (Bucket)");
  int kind = 0;
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, &kind);
  EXPECT_TRUE(Same(maskBefore, l->Mask()->image));
  EXPECT_TRUE(Same(image, l->img32));
}

TEST(BucketFillLayer, APendingLiquifyEndsFirst) {
  CommandDoc d(kW, kFillLayerH, {{LAYER_32BPP}});
  CImageTile<CImage64, 128>& field = d.engine.density.liquify[0];
  field.Resize(kW, kFillLayerH);
  // One pixel other than zero is enough to make the liquify edit pending.
  field.PixelSet(5, 5, TBpp64::FromValue(0x0001000100010001ull));
  T8 mask;
    Mask(mask, NRECT(50, 60, 20, 10));
  CDizovBucket::FillLayer(&d.ev, mask, C32(0xFF000000u), d.Active());
  // The liquify edit and the fill are two steps, with the fill on top so that it is undone first.
  // The field must be empty afterwards, or the same edit would still count as pending.
  ASSERT_EQ(d.undo.count, 2);
  EXPECT_EQ(d.undo.NextUndo()->name, "Fill (Bucket)");
  EXPECT_TRUE(d.engine.density.liquify[0].ColoredRectDetail().IsNull());
}

}  // namespace
}  // namespace kelm
