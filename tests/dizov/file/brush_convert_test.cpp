// Old-style brushes converted into unified brushes in place.
#include <gtest/gtest.h>

#include "brush_file_fixture.h"
#include "dizov/file/brush_convert.h"
#include "kelm/stroke/brush_info.h"

namespace {

using namespace velmio_test;
using namespace kelm;
using S = CBrushUnifiedStroke;
using Tip = CBrushUnifiedTip;

// The opacity is assigned after SetType, so nothing SetType writes can replace the value a test
// asks for.
CBrushInfo Old(TBrushType kind, double opacity = 1.0) {
  CBrushInfo b;
  b.SetType(kind);
  b.opacity = opacity;
  return b;
}

// The reference points into the brush itself, and conversion happens in place, so the same call
// reads the old settings before Convert and the new ones after it. The brush has to outlive the
// reference.
const S& S0(const CBrushInfo& b) { return b.unified.stroke[0]; }

// The loop runs over the kinds by number and names the refused ones, so a kind added below
// kBrushTypeNum is expected to be convertible until it is listed here.
TEST(UnifiedConvert, CanConvert) {
  for (int k = 0; k < kBrushTypeNum; ++k) {
    CBrushInfo b;
    b.type = TBrushType(k);
    const bool want = k != BRUSH_BLUR && k != BRUSH_PROGRAM && k != BRUSH_UNIFIED;
    EXPECT_EQ(CUnifiedConvert::CanConvert(&b), want) << k;
  }
  EXPECT_FALSE(CUnifiedConvert::CanConvert(nullptr));
}

// The opacity 0.3 and interval 0.7 are markers that a conversion would disturb: it would set the
// interval from the old step, for instance. Both are stored and read back without arithmetic, so
// exact comparison of the doubles is sound.
TEST(UnifiedConvert, RefusedBrushesStayUnchanged) {
  for (TBrushType kind : {BRUSH_BLUR, BRUSH_PROGRAM, BRUSH_UNIFIED}) {
    CBrushInfo b = Old(kind, 0.3);
    b.unified.stroke[0].interval = 0.7;
    CUnifiedConvert::Convert(&b);
    EXPECT_EQ(b.type, kind);
    EXPECT_EQ(b.opacity, 0.3);
    EXPECT_EQ(S0(b).interval, 0.7);
  }
}

// One old brush and the result expected from it. The field opacity is the input, while
// brushOpacity, s0Opacity and tipOpacity show where that value ends up. The tip's share is a whole
// percentage, the other two are fractions of 1. The enum results are held as int so that they can
// be compared after a cast.
struct Case {
  const char* label;
  TBrushType kind;
  double opacity;
  int dest;
  double brushOpacity, s0Opacity;
  int tipOpacity;
  bool prioritizeAA;
  int mix;
  int tipType;
  bool scatter;
};

// The old opacity goes one of three ways. It stays on the brush (Pen 0.6 keeps 0.6, with the tip
// at 100), it moves to the first tip as a percentage with the brush back at 1.0 (WC 0.5 gives tip
// 50), or, for the two mix kinds, it is dropped (0.3 gives 1.0 and 100). The move cuts off the
// fraction: 0.257 becomes 25, not 26.
const Case kCases[] = {
    {"Pen", BRUSH_PEN, 0.6, 0, 0.6, 1.0, 100, true, 0, Tip::TYPE_CIRCLE, false},
    {"Air", BRUSH_AIR, 0.2, 0, 1.0, 1.0, 20, false, 0, Tip::TYPE_CIRCLE, false},
    {"Air truncates", BRUSH_AIR, 0.257, 0, 1.0, 1.0, 25, false, 0, Tip::TYPE_CIRCLE, false},
    {"WC", BRUSH_WC, 0.5, 2, 1.0, 1.0, 50, false, 1, Tip::TYPE_CIRCLE, false},
    {"Erase", BRUSH_ERASE, 0.9, 0, 0.9, 1.0, 100, true, 0, Tip::TYPE_CIRCLE, false},
    {"Finger", BRUSH_FINGER, 0.9, 2, 0.9, 1.0, 100, false, 2, Tip::TYPE_CIRCLE, false},
    {"Roller", BRUSH_ROLLER, 0.9, 1, 0.9, 1.0, 100, false, 0, Tip::TYPE_BMP, false},
    {"Scatter", BRUSH_SCATTER, 0.9, 2, 0.9, 1.0, 100, false, 0, Tip::TYPE_BMP, true},
    {"ScatterWC", BRUSH_SCATTER_WC, 0.4, 2, 1.0, 1.0, 40, false, 1, Tip::TYPE_BMP, true},
    {"Bitmap", BRUSH_BITMAP, 0.9, 2, 0.9, 1.0, 100, false, 0, Tip::TYPE_BMP, false},
    {"BitmapWC", BRUSH_BITMAP_WC, 0.5, 2, 1.0, 1.0, 50, false, 1, Tip::TYPE_BMP, false},
    {"Mix", BRUSH_MIX, 0.3, 2, 1.0, 1.0, 100, false, 1, Tip::TYPE_CIRCLE, false},
    {"ScatterMix", BRUSH_SCATTER_MIX, 0.3, 2, 1.0, 1.0, 100, false, 1, Tip::TYPE_BMP, true},
    {"Edge", BRUSH_EDGE, 0.3, 1, 0.3, 1.0, 100, false, 0, Tip::TYPE_CIRCLE, false},
    {"Pattern", BRUSH_PATTERN, 0.3, 1, 0.3, 1.0, 100, false, 0, Tip::TYPE_CIRCLE, false},
};

TEST(UnifiedConvert, TableOfKinds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    CBrushInfo b = Old(c.kind, c.opacity);
    // The step has to be read before Convert, which changes the type in place; afterwards the old
    // brush is no longer there to measure.
    const double step = CBrushInfo::GetUpdateStep(&b, c.kind, 0);
    CUnifiedConvert::Convert(&b);
    EXPECT_EQ(b.type, BRUSH_UNIFIED);
    EXPECT_EQ(int(b.unified.dest), c.dest);
    EXPECT_EQ(b.opacity, c.brushOpacity);
    EXPECT_EQ(S0(b).opacity, c.s0Opacity);
    EXPECT_EQ(S0(b).tips[0].opacity, c.tipOpacity);
    EXPECT_EQ(S0(b).prioritizeAA, c.prioritizeAA);
    EXPECT_EQ(int(S0(b).mixColor), c.mix);
    EXPECT_EQ(int(S0(b).tips[0].type), c.tipType);
    EXPECT_EQ(S0(b).scatter, c.scatter);
    // The interval is half the old step, held between 0.01 and 10. A step of 0.1 gives 0.05, while
    // a step of 0.01 would give 0.005 and be raised to 0.01.
    EXPECT_DOUBLE_EQ(S0(b).interval, std::clamp(step / 2, 0.01, 10.0));
    // Apart from the opacity, the Erase row expects the same settings as the Pen row, so this flag
    // is what tells the two apart after conversion.
    EXPECT_EQ(b.unified.eraser, c.kind == BRUSH_ERASE);
    EXPECT_EQ(S0(b).TextureEnabled(), false);
  }
}

// A row number has no fixed meaning across kinds: the wcMix value comes from row 0 for BRUSH_WC,
// row 6 for BRUSH_SCATTER_WC and row 4 for BRUSH_BITMAP_WC. Neighbouring rows get different
// numbers here, so that a swapped pair would show.
TEST(UnifiedConvert, RowsCarryOver) {
  CBrushInfo wc = Old(BRUSH_WC);
  wc.property.value[0] = 33;
  wc.property.value[1] = 44;
  CUnifiedConvert::Convert(&wc);
  EXPECT_EQ(S0(wc).wcMix, 33);
  EXPECT_EQ(S0(wc).wcWater, 0);
  EXPECT_EQ(S0(wc).wcExt, 44);

  CBrushInfo scatter = Old(BRUSH_SCATTER);
  scatter.property.value[0] = 15;
  scatter.property.value[1] = 60;
  scatter.property.value[2] = 70;
  // For plain scatter, row 6 chooses the draw colour, and 0 selects COLOR_MAT. In the scatter WC
  // brush below, the same row holds the mix amount.
  scatter.property.value[6] = 0;
  CUnifiedConvert::Convert(&scatter);
  EXPECT_EQ(S0(scatter).scatterTimes, 15);
  EXPECT_EQ(S0(scatter).scatterSizePer, 60);
  EXPECT_EQ(S0(scatter).scatterRandomPer, 70);
  EXPECT_EQ(S0(scatter).scatterSpread, 1.0);
  EXPECT_EQ(S0(scatter).drawColor, Tip::COLOR_MAT);

  CBrushInfo swc = Old(BRUSH_SCATTER_WC);
  swc.property.value[6] = 12;
  swc.property.value[7] = 34;
  CUnifiedConvert::Convert(&swc);
  EXPECT_EQ(S0(swc).wcMix, 12);
  EXPECT_EQ(S0(swc).wcExt, 34);

  CBrushInfo bwc = Old(BRUSH_BITMAP_WC);
  bwc.property.value[4] = 21;
  bwc.property.value[5] = 22;
  CUnifiedConvert::Convert(&bwc);
  EXPECT_EQ(S0(bwc).wcMix, 21);
  EXPECT_EQ(S0(bwc).wcExt, 22);

  // Pairs a kind with the row that holds its colour choice, where 0 gives COLOR_MAT and 1 gives
  // COLOR_FORE.
  struct ColorCase {
    TBrushType kind;
    int row;
  } const colors[] = {{BRUSH_ROLLER, 0}, {BRUSH_BITMAP, 4}, {BRUSH_SCATTER, 6}};
  for (const ColorCase& c : colors) {
    for (int v : {0, 1}) {
      CBrushInfo b = Old(c.kind);
      b.property.value[size_t(c.row)] = v;
      CUnifiedConvert::Convert(&b);
      EXPECT_EQ(S0(b).drawColor, v == 0 ? Tip::COLOR_MAT : Tip::COLOR_FORE) << c.kind;
    }
  }
  CBrushInfo roller = Old(BRUSH_ROLLER);
  CUnifiedConvert::Convert(&roller);
  EXPECT_EQ(S0(roller).draw, S::DRAW_ROLLER);

  CBrushInfo finger = Old(BRUSH_FINGER);
  CUnifiedConvert::Convert(&finger);
  EXPECT_TRUE(S0(finger).tips[0].softEdge);
  EXPECT_EQ(S0(finger).tips[0].softEdgeHardness, 1.0);

  CBrushInfo mix = Old(BRUSH_MIX);
  CUnifiedConvert::Convert(&mix);
  EXPECT_EQ(S0(mix).wcMix, 100);
  EXPECT_EQ(S0(mix).wcWater, 100);
  EXPECT_EQ(S0(mix).wcExt, 0);
}

// The old step is asserted as a literal before converting. The table test derives its expectation
// from GetUpdateStep and would follow a change there, whereas this test would stop. For the bitmap
// brush, 50 in row 0 means a step of 1.0 and so an interval of 0.5.
TEST(UnifiedConvert, IntervalIsHalfTheOldStep) {
  CBrushInfo pen = Old(BRUSH_PEN);
  ASSERT_DOUBLE_EQ(CBrushInfo::GetUpdateStep(&pen, BRUSH_PEN, 0), 0.1);
  CUnifiedConvert::Convert(&pen);
  EXPECT_DOUBLE_EQ(S0(pen).interval, 0.05);
  CBrushInfo bitmap = Old(BRUSH_BITMAP);
  bitmap.property.value[0] = 50;
  ASSERT_DOUBLE_EQ(CBrushInfo::GetUpdateStep(&bitmap, BRUSH_BITMAP, 0), 1.0);
  CUnifiedConvert::Convert(&bitmap);
  EXPECT_DOUBLE_EQ(S0(bitmap).interval, 0.5);
}

// No brush folder is set up, so the texture name alone turns the switch on and the file need not
// exist. Sub-stroke 1 has no name and has to stay off.
TEST(UnifiedConvert, TextureSwitchFollowsTheFile) {
  for (bool file : {false, true}) {
    CBrushInfo b = Old(BRUSH_AIR);
    if (file) b.unified.stroke[0].textureFile = L"preset_canvas.vlp";
    CUnifiedConvert::Convert(&b);
    EXPECT_EQ(S0(b).TextureEnabled(), file);
    EXPECT_FALSE(b.unified.stroke[1].TextureEnabled());
  }
}

TEST(UnifiedConvert, LayeredTipDocuments) {
  BrushFolders f;
  ASSERT_TRUE(WriteDocument(f.Bitmap() + L"four.vlp", 16, 16,
                            {{LAYER_32BPP, 0, 0, 2, 2}, {LAYER_32BPP}, {LAYER_8BPP}, {LAYER_1BPP}}));
  // Three bytes are not a PNG image, yet the conversion below still ends with one tip.
  f.root.Write("brush_bitmap/plain.png", {1, 2, 3});
  {
    CBrushInfo b = Old(BRUSH_BITMAP);
    b.unified.stroke[0].tips[0].file = L"four.vlp";
    CUnifiedConvert::Convert(&b);
    ASSERT_EQ(S0(b).TipNum(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(S0(b).tips[size_t(i)].layerIndex, i);
      EXPECT_EQ(S0(b).tips[size_t(i)].file, L"four.vlp");
      EXPECT_EQ(int(S0(b).tips[size_t(i)].type), Tip::TYPE_BMP);
    }
  }
  {
    // Added tips are copies from before the opacity carry-over.
    CBrushInfo b = Old(BRUSH_BITMAP_WC, 0.5);
    b.unified.stroke[0].tips[0].file = L"four.vlp";
    CUnifiedConvert::Convert(&b);
    ASSERT_EQ(S0(b).TipNum(), 4);
    EXPECT_EQ(S0(b).tips[0].opacity, 50);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(S0(b).tips[size_t(i)].opacity, 100) << i;
  }
  for (const wchar_t* file : {L"plain.png", L"missing.vlp"}) {
    CBrushInfo b = Old(BRUSH_BITMAP);
    b.unified.stroke[0].tips[0].file = file;
    CUnifiedConvert::Convert(&b);
    EXPECT_EQ(S0(b).TipNum(), 1);
  }
  // Without a reader no folder is known: one tip.
  SetBrushReader(nullptr);
  // The document is still on disk and the folders are still alive, so the removed reader is what
  // leaves this brush with one tip.
  CBrushInfo b = Old(BRUSH_SCATTER);
  b.unified.stroke[0].tips[0].file = L"four.vlp";
  CUnifiedConvert::Convert(&b);
  EXPECT_EQ(S0(b).TipNum(), 1);
}

}  // namespace
