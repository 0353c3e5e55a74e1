// Strokes walked into dabs: spacing, stroke start and continuation, symmetry copies, the entry
// points and stored dab lists.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "dizov/brush/brush_script_state.h"
#include "kelm/base/sys.h"
#include "tests/dizov/brush/brush_stroke_test_util.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

TEST(DizovBrushStroke, SpacingTable) {
  struct Case {
    const char* name;
    TBrushType type;
    double radius, length, minStep;
    bool scatter;
    double interval;
    double expected;
  };
  const Case cases[] = {
      // k = 20 below 15 px, times 100 x minStep when that is smaller.
      {"pen r10 minStep 1", BRUSH_PEN, 10, 100, 1.0, false, 0, 0.02},
      {"pen r10 minStep 0.1", BRUSH_PEN, 10, 100, 0.1, false, 0, 0.01},
      {"never past a fifth", BRUSH_PEN, 10, 5, 1.0, false, 0, 0.2},
      {"k 2 from 15 px", BRUSH_PEN, 20, 100, 1.0, false, 0, 0.004},
      {"fading brush: k 2", BRUSH_AIR, 10, 100, 1.0, false, 0, 0.002},
      {"bitmap file: a fifth", BRUSH_BITMAP, 10, 100, 1.0, false, 0, 0.004},
      {"dot: 0.005 px", BRUSH_DOT_AA, 10, 100, 1.0, false, 0, 0.00005},
      {"least step 0.1 px below 1.5", BRUSH_PEN, 0.5, 100, 0.001, false, 0, 0.001},
      {"least step 0.01 px scattering", BRUSH_PEN, 0.5, 100, 0.001, true, 0, 0.0001},
      {"least step 0.01 px from 1.5", BRUSH_PEN, 2, 100, 0.00001, false, 0, 0.0001},
      {"radius below 0.1 counts as 0.1", BRUSH_PEN, 0.01, 1000, 1.0, false, 0, 0.0001},
      {"script: k not capped", BRUSH_PROGRAM, 10, 100, 0.01, false, 0, 0.02},
      {"script interval", BRUSH_PROGRAM, 10, 100, 0.01, false, 0.5, 0.005},
  };
  for (const Case& c : cases) {
    StrokeRig rig(64, 64, 4);
    rig.Type(c.type, 2 * c.radius);
    CDizovBrushScriptState::SetInterval(c.interval);
    EXPECT_NEAR(rig.brush.GetUpdateDelta(&rig.info, c.radius, c.length, c.minStep, c.scatter),
                c.expected, 1e-12)
        << c.name;
  }
  CDizovBrushScriptState::SetInterval(0);
}

TEST(DizovBrushStroke, TriLinearUnifiedSpacing) {
  StrokeRig rig(64, 64, 4);
  rig.Type(BRUSH_UNIFIED, 20);
  rig.info.unified.SetTriLinear(true);
  rig.info.unified.SetUpdateDeltaMinPx(0.5);
  // s x 0.01 = 0.1 px, below the least step of 0.5 px.
  EXPECT_NEAR(rig.brush.GetUpdateDelta(&rig.info, 10, 100, 1.0, false), 0.005, 1e-12);
  rig.info.unified.SetUpdateDeltaMinPx(0);  // 0.01 px then
  EXPECT_NEAR(rig.brush.GetUpdateDelta(&rig.info, 10, 100, 1.0, false), 0.001, 1e-12);
  EXPECT_NEAR(rig.brush.GetUpdateDelta(&rig.info, 10, 0.1, 1.0, false), 0.2, 1e-12);
}

// A straight two-point stroke of 128 px: the pen (minStep 0.1, radius 10) steps exactly 1 px.
TEST(DizovBrushStroke, StraightStrokeDabCentres) {
  StrokeRig rig(256, 128, 4);
  rig.Type(BRUSH_PEN, 20);
  rig.Line(0, 64, 128, 64, 2);
  ASSERT_TRUE(rig.Whole());
  const auto& list = rig.brush.FragList(0);
  ASSERT_EQ(list.size(), 128u);  // the zero-length last segment adds nothing
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_DOUBLE_EQ(list[i].x, double(i)) << i;
    EXPECT_DOUBLE_EQ(list[i].y, 64.0);
    EXPECT_DOUBLE_EQ(list[i].radius, 10.0);
    EXPECT_EQ(list[i].serial, int(i));
    EXPECT_EQ(list[i].first, i == 0);
  }
  EXPECT_DOUBLE_EQ(list[5].prevX, 4.0);
  EXPECT_DOUBLE_EQ(list[5].distance, 1.0);
}

TEST(DizovBrushStroke, DotStepsAndEmission) {
  StrokeRig rig(256, 128, 4);
  rig.Type(BRUSH_DOT_AA, 20);
  rig.Line(10, 64, 18, 64, 2);
  ASSERT_TRUE(rig.Whole());
  const auto& list = rig.brush.FragList(0);
  ASSERT_GT(list.size(), 100u);
  // Steps of 0.005 px; a dab is emitted once the distance reaches minStep x radius = 0.05.
  for (size_t i = 1; i < list.size(); ++i) {
    const double d = list[i].x - list[i - 1].x;
    EXPECT_GE(d, 0.05 - 1e-9) << i;
    EXPECT_LT(d, 0.05 + 0.005 + 1e-9) << i;
    EXPECT_DOUBLE_EQ(list[i].radius, 0.5);
  }
}

// Motion sampling: 11 samples without motion, 25 with 5 on the dominant axis; from a diameter of
// 250 one sample per axis, 16 (11 without motion) and 4 on the dominant axis.
TEST(DizovBrushStroke, MotionSamplesOfADab) {
  struct Case {
    double size, x1, y1;
    int samples, sx, sy;
  };
  for (const Case c : {Case{10, 200, 60, 25, 5, 1}, Case{10, 60, 200, 25, 1, 5},
                       Case{260, 200, 60, 16, 4, 1}, Case{260, 60, 200, 16, 1, 4}}) {
    StrokeRig rig(300, 300, 4);
    rig.Type(BRUSH_PEN, c.size);
    rig.Line(60, 60, c.x1, c.y1, 2);
    ASSERT_TRUE(rig.Whole());
    const auto& list = rig.brush.FragList(0);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].samples, 11) << c.size;  // the first dab has not moved
    EXPECT_EQ(list[1].samples, c.samples) << c.size << " " << c.x1;
    EXPECT_EQ(list[1].samplesX, c.sx) << c.size << " " << c.x1;
    EXPECT_EQ(list[1].samplesY, c.sy) << c.size << " " << c.x1;
  }
}

// Radius max(0.1, size / 2 x size factor), at least 0.5 without anti-aliasing, times the
// extend scale for brushes that extend, pressure through its gamma.
TEST(DizovBrushStroke, DabRadiusAndPressure) {
  struct Case {
    TBrushType type;
    double size, sizeMul;
    bool aa;
    double pressGamma, radius, pressure;
  };
  const Case cases[] = {
      {BRUSH_PEN, 10, 1.0, true, 1.0, 5.0, 0.64},
      {BRUSH_PEN, 0.1, 1.0, true, 1.0, 0.1, 0.64},
      {BRUSH_PEN, 0.4, 1.0, false, 1.0, 0.5, 0.64},
      {BRUSH_PEN, 10, 0.5, true, 2.0, 2.5, 0.64 * 0.64},
      {BRUSH_AIR, 10, 1.0, true, 1.0, 7.5, 0.64},  // the airbrush extends: x 1.5
  };
  for (const Case& c : cases) {
    StrokeRig rig(100, 100, 4);
    rig.Type(c.type, c.size);
    rig.info.unified.Stroke(0).sizeMul = c.sizeMul;
    rig.info.unified.Stroke(0).sizeControl.enabled.fill(false);  // size independent of pressure
    rig.update.antiAlias = c.aa;
    rig.update.pressGamma = c.pressGamma;
    rig.Line(50, 50, 50, 50, 1);
    rig.stroke.points[0].pressure = 0.64;
    ASSERT_TRUE(rig.Whole());
    const auto& f = rig.brush.FragList(0).at(0);
    EXPECT_NEAR(f.radius, c.radius, 1e-12) << c.type << " " << c.size;
    EXPECT_NEAR(f.stylus.pressure, c.pressure, 1e-12) << c.type << " " << c.size;
  }
}

TEST(DizovBrushStroke, OnePointStrokeDrawsOneDab) {
  StrokeRig rig(128, 128, 4);
  rig.Type(BRUSH_PEN, 10);
  rig.Line(40, 40, 40, 40, 1);
  ASSERT_TRUE(rig.Whole());
  ASSERT_EQ(rig.brush.FragList(0).size(), 1u);
  EXPECT_EQ(rig.l32.PixelGet(40, 40).a, 255);
}

TEST(DizovBrushStroke, ZeroLengthSegmentsSkippedAfterTheFirstDab) {
  StrokeRig rig(128, 128, 4);
  rig.Type(BRUSH_PEN, 10);
  rig.Line(40, 40, 40, 40, 5);  // four zero-length segments
  ASSERT_TRUE(rig.Whole());
  EXPECT_EQ(rig.brush.FragList(0).size(), 1u);
}

TEST(DizovBrushStroke, UpdateIndexAndCurrentRange) {
  CBrushStroke s;
  s.catmullRom = true;
  EXPECT_EQ(CDizovBrush::GetUpdateIndex(&s, 10), 7);
  s.catmullRom = false;
  EXPECT_EQ(CDizovBrush::GetUpdateIndex(&s, 10), 8);

  // i >= n draws only segment 0.
  StrokeRig rig(256, 128, 4);
  rig.Type(BRUSH_PEN, 20);
  rig.Line(0, 64, 128, 64, 3);
  ASSERT_TRUE(rig.brush.UpdateCurrent(&rig.stroke, &rig.update, 7, &rig.out, &rig.dirty));
  for (const auto& f : rig.brush.FragList(0)) EXPECT_EQ(f.index, 0);
  EXPECT_EQ(rig.brush.UpdateEnd(), 1);
}

// Point by point the walk continues (fragList grows, one stroke start); Catmull-Rom stays
// three points behind, linear two.
TEST(DizovBrushStroke, UpdateCurrentContinuesTheWalk) {
  for (bool catmull : {false, true}) {
    StrokeRig rig(300, 100, 4);
    rig.Type(BRUSH_PEN, 6);
    rig.Line(10, 50, 250, 50, 13);
    rig.stroke.catmullRom = catmull;
    rig.PointByPoint();
    const auto& list = rig.brush.FragList(0);
    ASSERT_FALSE(list.empty());
    const int lag = catmull ? 3 : 2;
    EXPECT_EQ(rig.brush.UpdateEnd(), 13 - lag);
    for (size_t i = 1; i < list.size(); ++i) {
      EXPECT_GT(list[i].x, list[i - 1].x) << catmull << " " << i;
      EXPECT_LT(list[i].index, 13 - lag);
    }
    EXPECT_TRUE(list[0].first);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const auto& f) { return f.first; }), 1);
    // The dabs reach the end of the drawn part: segment 10 (linear) or 9 (Catmull-Rom) ends at
    // x = 10 + 20 x (13 - lag).
    EXPECT_NEAR(list.back().x, 10 + 20.0 * (13 - lag), 1.5);
  }
}

TEST(DizovBrushStroke, SymmetryCopiesAndMirrorCodes) {
  StrokeRig rig(400, 400, 4);
  rig.Type(BRUSH_PEN, 10);
  CDizovBrushSymmetry sym;
  sym.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  sym.RotateNum() = 4;
  sym.RotateMirror() = true;
  rig.brush.SetSymmetry(sym);
  ASSERT_EQ(rig.brush.SymmNum(), 8);
  rig.Line(220, 150, 260, 170, 2);
  ASSERT_TRUE(rig.Whole());
  const auto& list = rig.brush.FragList(0);
  ASSERT_EQ(list.size() % 8, 0u);
  const size_t m0 = list.size() / 8;
  for (size_t c = 0; c < 8; ++c) {
    for (size_t j = 0; j < m0; ++j) {
      const auto& f = list[c * m0 + j];
      EXPECT_EQ(f.symmIndex, int(c));
      EXPECT_EQ(f.mirror, c >= 4 ? 1 : 0) << c;
      EXPECT_EQ(f.serial, int(j));
      double x = list[j].x, y = list[j].y;
      sym.Apply(x, y, int(c), 400, 400, CVector2<double>(220, 150));
      if (c == 0) {
        EXPECT_DOUBLE_EQ(f.x, x);
      } else {
        // Copy c is the unmapped dab mapped with copy c; copy 0 maps as the identity here.
        EXPECT_NEAR(f.x, x, 1e-9);
        EXPECT_NEAR(f.y, y, 1e-9);
      }
    }
  }
}

TEST(DizovBrushStroke, LineSymmetryMirrorCodes) {
  struct Case {
    int lineType, mirror;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
    StrokeRig rig(200, 200, 4);
    rig.Type(BRUSH_PEN, 10);
    CDizovBrushSymmetry sym;
    sym.SetType(CDizovBrushSymmetry::TYPE_LINE);
    sym.LineType() = c.lineType;
    rig.brush.SetSymmetry(sym);
    rig.Line(50, 60, 70, 60, 2);
    ASSERT_TRUE(rig.Whole());
    const auto& list = rig.brush.FragList(0);
    ASSERT_EQ(rig.brush.SymmNum(), 2);
    EXPECT_EQ(list.back().mirror, c.mirror) << c.lineType;
    EXPECT_EQ(list.front().mirror, 0);
  }
}

TEST(DizovBrushStroke, DirectionWaitSkipsNegativeStartAndShortMoves) {
  // Script brushes wait for a direction: from = -3 jumps to 0 in whole steps, and no dab is
  // emitted until the stroke has moved max(2, size / 10) px.
  StrokeRig rig(300, 100, 4);
  rig.Type(BRUSH_PROGRAM, 10);
  rig.Line(10, 50, 110, 50, 2);
  NRECT out;
  rig.brush.Update(&rig.stroke, &rig.update, -3, 2, &out, &rig.dirty);
  const auto& list = rig.brush.FragList(0);
  ASSERT_FALSE(list.empty());
  EXPECT_GT(list[0].x - 10, 2.0);
  EXPECT_EQ(list[0].index, 0);
}

TEST(DizovBrushStroke, FragListStoredAndDrawnAgain) {
  StrokeRig a(256, 160, 4);
  a.Type(BRUSH_PEN, 9);
  a.Line(20, 30, 230, 140, 4);
  std::vector<CDizovBrushFragment> list;
  ASSERT_TRUE(a.brush.GetFragList(list, &a.stroke, &a.update, &a.dirty, 0));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(a.Layer(), a.Copy());  // nothing rendered

  StrokeRig whole(256, 160, 4), parts(256, 160, 4), ref(256, 160, 4);
  for (StrokeRig* r : {&whole, &parts, &ref}) {
    r->Type(BRUSH_PEN, 9);
    r->Line(20, 30, 230, 140, 4);
  }
  ASSERT_TRUE(ref.Whole());
  ASSERT_TRUE(whole.brush.DrawFragList(list, &whole.stroke, &whole.update, &whole.out, &whole.dirty));
  EXPECT_EQ(whole.Layer(), ref.Layer());
  // Resumable: a zero budget draws a dab or more per call until pos comes back to 0. A clock
  // that moves a millisecond at every read spends the budget after each dab, however fast the
  // machine draws them.
  struct SteppingClock {
    TTickSource steady = SetTickSource(&Tick);
    ~SteppingClock() { SetTickSource(steady); }
    static uint64_t Tick() {
      static std::atomic<uint64_t> ms{0};
      return ms.fetch_add(1) + 1;
    }
  };
  int pos = 0, calls = 0;
  {
    SteppingClock clock;
    do {
      ASSERT_TRUE(parts.brush.DrawFragList(list, &parts.stroke, &parts.update, &parts.out,
                                           &parts.dirty, pos, 0));
      ++calls;
    } while (pos != 0 && calls < 100000);
  }
  EXPECT_EQ(calls, int(list.size()));  // one dab a call
  EXPECT_EQ(parts.Layer(), ref.Layer());
  // Refusals.
  int bad = int(list.size());
  EXPECT_FALSE(parts.brush.DrawFragList(list, &parts.stroke, &parts.update, &parts.out,
                                        &parts.dirty, bad, 0));
  bad = -1;
  EXPECT_FALSE(parts.brush.DrawFragList(list, &parts.stroke, &parts.update, &parts.out,
                                        &parts.dirty, bad, 0));
}

// The watercolour state of each copy starts from the colour under the brush, mixed with the
// brush colour by the brush's percentage.
TEST(DizovBrushStroke, WatercolourStartsFromTheColourUnderTheBrush) {
  struct Case {
    int kind, percent;
    double red, green;
  };
  for (const Case c : {Case{4, 0, 200, 150}, Case{4, 50, 100, 75}, Case{5, 0, 200 * 257, 150 * 257},
                       Case{2, 0, 90, 0}, Case{2, 50, 255 + (90 - 255) * 0.5, 0}}) {
    StrokeRig rig(64, 64, c.kind);
    rig.Type(BRUSH_WC, 8);
    rig.info.property.value[1] = c.percent;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        rig.l32.PixelSet(x, y, TBpp32{100, 150, 200, 255});
        rig.l64.PixelSet(x, y, Bpp64(TBpp32{100, 150, 200, 255}));
        rig.l8.PixelSet(x, y, TBpp8{90});
      }
    }
    rig.Line(30, 30, 40, 30, 2);
    // The start alone: from the first dab on, every dab also mixes (brush_wc_test.cpp).
    rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, rig.stroke.points[0]);
    EXPECT_NEAR(rig.brush.WC(0).red, c.red, 1e-6) << c.kind << " " << c.percent;
    if (c.kind != 2) {
      EXPECT_NEAR(rig.brush.WC(0).green, c.green, 1e-6);
    }
    EXPECT_EQ(rig.brush.WC(0).amount, 1.0);
  }
}

TEST(DizovBrushStroke, EmptyStrokeFails) {
  StrokeRig rig(64, 64, 4);
  rig.Type(BRUSH_PEN, 9);
  EXPECT_FALSE(rig.Whole());
  EXPECT_FALSE(rig.brush.UpdateCurrent(&rig.stroke, &rig.update, 0, &rig.out, &rig.dirty));
  EXPECT_EQ(rig.Layer(), rig.Copy());
}

// A stroke across the selection's edge stops at it on every layer kind, for the pen and the
// renderers beside it, also on a layer moved against the canvas (the selection stays in canvas
// coordinates): the unselected side keeps every pixel, the selected side is drawn.
TEST(DizovBrushStroke, StrokeAcrossTheSelectionEdgeStopsThere) {
  constexpr int kW = 128, kH = 64, kEdge = 64;  // canvas columns from kEdge are not selected
  CImageTile<CImage8, 128> sel;
  ASSERT_TRUE(sel.Resize(kW, kH));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kEdge; ++x) sel.PixelSet(x, y, TBpp8{255});
  }
  struct Case {
    TBrushType type;
    int kind;
    int ofsX;
  };
  std::vector<Case> cases;
  for (TBrushType type : {BRUSH_PEN, BRUSH_AIR, BRUSH_ERASE}) {
    for (int kind = 1; kind <= 5; ++kind) cases.push_back({type, kind, 0});
    cases.push_back({type, 4, 10});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind << " offset " << c.ofsX);
    StrokeRig rig(kW, kH, c.kind, c.ofsX, 0);
    rig.select = &sel;
    rig.Bind();
    rig.Type(c.type, 14);
    // Canvas x 20 to 108 along the middle row.
    rig.Line(20 - c.ofsX, 32, 108 - c.ofsX, 32, 12);
    ASSERT_TRUE(rig.Whole());
    const std::vector<uint64_t> after = rig.Layer(), before = rig.Copy();
    ASSERT_EQ(after.size(), size_t(kW) * kH);
    int inside = 0, outside = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      const int canvasX = int(i % kW) + c.ofsX;
      ++(canvasX < kEdge ? inside : outside);
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
}  // namespace kelm
