// The unified brush renderer: tip choice, rotation, opacity, targets, mixing, the small-tip
// blits and the pen layer's tile-by-tile redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dizov/brush/brush_tip_blit.h"
#include "kelm/base/hash_murmur.h"
#include "kelm/base/numeric.h"
#include "kelm/base/random.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/stroke_material.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;
using D = CDizovBrushDraw;

// The per-stroke values a stroke starts with (colours, random values of the sub-strokes).
void Prime(Rig& rig) {
  rig.stroke.points.assign(1, CStrokePoint(30, 30, 1.0));
  rig.brush.SetType(BRUSH_UNIFIED);
  rig.brush.Update_Init(&rig.stroke, &rig.update, 0, 1, nullptr);
}

CBrushUnifiedStroke BrushUnifiedTips(
    int n, CBrushUnifiedStroke::TTipIndex mode,
    CBrushUnifiedStroke::TTipOrder order = CBrushUnifiedStroke::ORDER_ASCEND) {
  CBrushUnifiedStroke s;
  s.tips.assign(size_t(n), CBrushUnifiedTip{});
  s.tipIndex = mode;
  s.tipOrder = order;
  return s;
}

TEST(DizovBrushUnified, TipIndexModes) {
  struct Case {
    int tips;
    CBrushUnifiedStroke::TTipIndex mode;
    CBrushUnifiedStroke::TTipOrder order;
    std::vector<int> want;  // for n = 0, 1, ...
  };
  using S = CBrushUnifiedStroke;
  const Case cases[] = {
      {3, S::TIP_REPEAT, S::ORDER_ASCEND, {0, 1, 2, 0, 1, 2, 0}},
      {3, S::TIP_PAD, S::ORDER_ASCEND, {0, 1, 2, 2, 2, 2}},
      {3, S::TIP_REFLECT, S::ORDER_ASCEND, {0, 1, 2, 1, 0, 1, 2, 1}},
      {3, S::TIP_REFLECT, S::ORDER_DESCEND, {2, 1, 0, 1, 2, 1, 0}},
      {3, S::TIP_PAD, S::ORDER_DESCEND, {2, 1, 0, 0, 0}},
      {1, S::TIP_REFLECT, S::ORDER_ASCEND, {0, 0, 0}},
      {2, S::TIP_REFLECT, S::ORDER_ASCEND, {0, 1, 0, 1}},
      {4, S::TIP_REPEAT, S::ORDER_DESCEND, {3, 2, 1, 0, 3}},
  };
  for (const Case& c : cases) {
    CBrushUnifiedStroke s = BrushUnifiedTips(c.tips, c.mode, c.order);
    for (size_t n = 0; n < c.want.size(); ++n) {
      EXPECT_EQ(D::UnifiedTipIndex(int(n), {}, 7, s), c.want[n]) << c.mode << " " << n;
    }
  }
}

// Random: the weighted pick of the hash of (n, seed), the same for the same pair; input: the
// control's value scaled to the tip count.
TEST(DizovBrushUnified, TipIndexRandomAndInput) {
  CBrushUnifiedStroke s = BrushUnifiedTips(3, CBrushUnifiedStroke::TIP_RANDOM);
  s.tips[0].weight = 1, s.tips[1].weight = 0, s.tips[2].weight = 5;
  int seen[3] = {0, 0, 0};
  for (int n = 0; n < 200; ++n) {
    CRandWeight w;
    w.Add(1), w.Add(0), w.Add(5);
    const int got = D::UnifiedTipIndex(n, {}, 12345, s);
    EXPECT_EQ(got, w.Index(NRandHashPosi(uint64_t(n), 12345))) << n;
    EXPECT_EQ(got, D::UnifiedTipIndex(n, {}, 12345, s));
    ++seen[got];
  }
  EXPECT_EQ(seen[1], 0);
  EXPECT_GT(seen[2], seen[0]);
  CBrushUnifiedStroke in = BrushUnifiedTips(4, CBrushUnifiedStroke::TIP_INPUT);
  // Without a built table the control follows the raw pressure.
  in.tipIndexControl.enabled[CBrushInputControl::INPUT_PRESSURE] = true;
  const double ps[] = {0.0, 0.2, 0.25, 0.49, 0.5, 0.99, 1.0};
  const int want[] = {0, 0, 1, 1, 2, 3, 3};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(D::UnifiedTipIndex(5, {ps[i], 0}, 0, in), want[i]) << ps[i];
  }
}

// A sub-stroke without tips (a broken brush file) has no tip index and its dabs draw nothing.
TEST(DizovBrushUnified, NoTipsDrawsNothing) {
  CBrushUnifiedStroke s = BrushUnifiedTips(0, CBrushUnifiedStroke::TIP_REFLECT);
  EXPECT_EQ(D::UnifiedTipIndex(5, {}, 1, s), -1);
  for (int kind : {3, 4, 5}) {
    Rig rig(64, 64, kind);
    rig.info.SetType(BRUSH_UNIFIED);
    rig.info.unified.Stroke(0).tips.clear();
    auto f = rig.Dab(30, 30, 8);
    EXPECT_FALSE(rig.Draw(BRUSH_UNIFIED, f));
    EXPECT_EQ(rig.density.Size(), 0u);
  }
}

TEST(DizovBrushUnified, Rotation) {
  CBrushInfo info;
  info.SetType(BRUSH_UNIFIED);
  CBrushUnifiedTip& tip = info.unified.Stroke(0).tips.at(0);
  CDizovBrushFragment f(nullptr, nullptr);
  f.x = 10, f.y = 20, f.prevX = 7, f.prevY = 16;
  f.stylus.azimuth = 0;
  struct Case {
    CBrushUnifiedTip::TRot type;
    double azimuth, deg, strokePer;
    double want;
  };
  const double pi = std::numbers::pi;
  const double h = (FRandHash(0, 99) - 0.5) * 2 * pi * 40 / 100;
  const Case cases[] = {
      {CBrushUnifiedTip::ROT_AZIMUTH, 0.0, 0, 0, -pi},
      {CBrushUnifiedTip::ROT_AZIMUTH, 0.25, 0, 0, -1.5 * pi},
      {CBrushUnifiedTip::ROT_ALONG, 0.0, 0, 0, -Atan3(4, 3)},
      {CBrushUnifiedTip::ROT_NONE, 0.0, 90, 0, -pi / 2},
      {CBrushUnifiedTip::ROT_NONE, 0.0, 0, 40, h},
      {CBrushUnifiedTip::ROT_ALONG, 0.0, -30, 40, -Atan3(4, 3) + h + pi / 6},
  };
  for (const Case& c : cases) {
    tip.rotType = c.type;
    tip.rotDeg = c.deg;
    tip.rotStrokeRandomPer = c.strokePer;
    tip.rotRandomPer = 0;
    f.stylus.azimuth = c.azimuth;
    EXPECT_NEAR(D::GetUnifiedRotate(&info, &f, 0, 99), c.want, 1e-12) << c.type << " " << c.deg;
  }
  // The random share: sign drawn first, then the fraction, from the shared generator.
  tip.rotType = CBrushUnifiedTip::ROT_NONE;
  tip.rotDeg = 0;
  tip.rotStrokeRandomPer = 0;
  tip.rotRandomPer = 50;
  NRandSeed(5);
  const double sign = (NRand() & 1) != 0 ? 1.0 : -1.0;
  const double r = FRand();
  NRandSeed(5);
  EXPECT_NEAR(D::GetUnifiedRotate(&info, &f, 0, 99), r * sign * 0.5 * pi, 1e-12);
}

TEST(DizovBrushUnified, UseBltRectAA) {
  CBrushInfo info;
  info.SetType(BRUSH_UNIFIED);
  EXPECT_TRUE(D::UseBltRectAA(&info, 29.999));
  EXPECT_FALSE(D::UseBltRectAA(&info, 30.0));
  info.unified.SetDest(CBrushUnified::DEST_LAYER);
  EXPECT_TRUE(D::UseBltRectAA(&info, 10));
  info.unified.Stroke(0).SetMixColor(CBrushUnifiedStroke::MIX_SMUDGE);
  EXPECT_FALSE(D::UseBltRectAA(&info, 10));
  info.unified.SetDest(CBrushUnified::DEST_COLOR);
  EXPECT_TRUE(D::UseBltRectAA(&info, 10));
  info.unified.SetTriLinear(false);
  EXPECT_FALSE(D::UseBltRectAA(&info, 10));
  CBrushInfo pen;
  EXPECT_FALSE(D::UseBltRectAA(&pen, 10));
  EXPECT_FALSE(D::UseBltRectAA(nullptr, 10));
}

TEST(DizovBrushUnified, ApplyColorTip) {
  CBrushUnifiedStroke s;
  CBrushUnifiedTip t;
  t.drawColorStroke = true;
  EXPECT_TRUE(D::ApplyColorTip(s, t));
  s.SetDrawColor(CBrushUnifiedTip::COLOR_MAT);
  EXPECT_FALSE(D::ApplyColorTip(s, t));
  t.drawColorStroke = false;
  EXPECT_TRUE(D::ApplyColorTip(s, t));
  t.SetDrawColor(CBrushUnifiedTip::COLOR_MAT);
  EXPECT_FALSE(D::ApplyColorTip(s, t));
}

// Coverage-weighted over worked by hand: w = d16(P.a m), oa = d16(P.a m + (65535 - w) Q.a),
// wq = d16((65535 - w) Q.a), channels (P w + Q wq) / oa, alpha d16(P.a m + Q.a (65535 - m)).
TEST(DizovBrushUnified, CoverageWeightedOver) {
  struct Case {
    TBpp64 p, q;
    uint32_t m;
    TBpp64 want;
  };
  const Case cases[] = {
      // Full coverage of an opaque colour replaces.
      {{100, 200, 300, 65535}, {9, 9, 9, 65535}, 65535, {100, 200, 300, 65535}},
      // No coverage: w = 0, oa = Q.a, colours stay Q's, alpha Q's.
      {{100, 200, 300, 65535}, {9, 8, 7, 30000}, 0, {9, 8, 7, 30000}},
      // Both transparent: oa = 0, Q left alone.
      {{100, 200, 300, 0}, {9, 8, 7, 0}, 40000, {9, 8, 7, 0}},
      // Half coverage over opaque: w = 32768, wq = 32767, oa = 65535.
      {{65535, 0, 1000, 65535}, {0, 0, 1000, 65535}, 32768,
       {uint16_t(65535ull * 32768 / 65535), 0, 1000, 65535}},
      // Half alpha P over transparent Q: colour becomes P's, alpha d16(32768 * 65535).
      {{500, 600, 700, 32768}, {1, 2, 3, 0}, 65535, {500, 600, 700, 32768}},
  };
  for (const Case& c : cases) {
    TBpp64 q = c.q;
    D::CoverOver64(q, c.p, c.m);
    EXPECT_EQ(q.Value(), c.want.Value()) << c.m;
  }
}

// Opacity by interval: q = 1 - (1 - q)^interval (b = 0.001 at q >= 1), seen as the centre value
// of a circle dab in the mono buffer.
TEST(DizovBrushUnified, OpacityByInterval) {
  struct Case {
    double opacity, interval;
    bool byInterval, prioritize;
    double factor;
  };
  const Case cases[] = {
      {0.5, 0.25, true, false, 1 - std::pow(0.5, 0.25)},     // about 0.159
      {1.0, 0.25, true, false, 1 - std::pow(0.001, 0.25)},   // about 0.822
      {0.5, 0.25, false, false, 0.5},
      {0.5, 1.0, true, false, 0.5},
      {0.5, 0.25, true, true, 0.5},
  };
  EXPECT_NEAR(cases[0].factor, 0.159, 5e-4);
  EXPECT_NEAR(cases[1].factor, 0.822, 5e-4);
  for (const Case& c : cases) {
    Rig rig(64, 64, 4);
    rig.info.SetType(BRUSH_UNIFIED);
    rig.info.unified.SetDest(CBrushUnified::DEST_MONO);
    CBrushUnifiedStroke& s = rig.info.unified.Stroke(0);
    s.opacity = c.opacity;
    s.SetInterval(c.interval);
    s.opacityByInterval = c.byInterval;
    s.prioritizeAA = c.prioritize;
    auto f = rig.Dab(30.5, 30.5, 6);
    ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
    const int want = int(65535 * c.factor);
    EXPECT_EQ(int(rig.density.densU16[0].PixelGet(30, 30).v), want) << c.opacity << " " << c.interval;
  }
}

// The target: mono when erasing, for the mono destination and on 1- and 16-bit layers;
// otherwise the colour buffer; with the layer as destination sub-strokes 1 and 2 draw nothing.
TEST(DizovBrushUnified, TargetChoice) {
  struct Case {
    int kind;
    CBrushUnified::TDest dest;
    bool eraser;
    int sub;
    bool drew, mono, colour;
  };
  const Case cases[] = {
      {4, CBrushUnified::DEST_COLOR, false, 0, true, false, true},
      {5, CBrushUnified::DEST_COLOR, false, 1, true, false, true},
      {4, CBrushUnified::DEST_MONO, false, 0, true, true, false},
      {4, CBrushUnified::DEST_COLOR, true, 0, true, true, false},
      {3, CBrushUnified::DEST_COLOR, false, 0, true, true, false},
      {3, CBrushUnified::DEST_LAYER, false, 0, true, true, false},
      {1, CBrushUnified::DEST_LAYER, false, 2, true, true, false},
      {4, CBrushUnified::DEST_LAYER, false, 0, true, false, true},
      {4, CBrushUnified::DEST_LAYER, false, 1, false, false, false},
      {5, CBrushUnified::DEST_LAYER, false, 2, false, false, false},
  };
  for (const Case& c : cases) {
    Rig rig(64, 64, c.kind);
    rig.info.SetType(BRUSH_UNIFIED);
    rig.info.unified.SetDest(c.dest);
    rig.info.unified.SetEraser(c.eraser);
    for (int k = 0; k < 3; ++k) rig.info.unified.Stroke(k).SetEnabled(true);
    Prime(rig);
    auto f = rig.Dab(30.5, 30.5, 6);
    f.sub = c.sub;
    EXPECT_EQ(rig.Draw(BRUSH_UNIFIED, f), c.drew) << c.kind << " " << c.dest << " " << c.sub;
    const int s = c.sub;
    EXPECT_EQ(rig.density.densU16[s].PixelGet(30, 30).v != 0, c.mono) << c.kind << " " << c.dest;
    EXPECT_EQ(rig.density.densU64[s].PixelGet(30, 30).a != 0, c.colour) << c.kind << " " << c.dest;
    // The update square: trunc(x) grown by trunc(r + 2) = 8.
    if (c.drew) {
      EXPECT_EQ(f.update, NRECT(22, 22, 17, 17));
    }
  }
}

// A bitmap tip below 30 pixels goes through the two-level rotated blit: a 64-pixel tip drawn at
// 3 pixels (s = 3/64) takes level 4 at scale 0.75 blended with level 5 at weight 0.5.
TEST(DizovBrushUnified, SmallBitmapTipLevels) {
  CImage32 tipImage(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint8_t v = uint8_t((x * 4 + y * 3) & 0xFF);
      tipImage.PixelSet(x, y, TBpp32{v, v, v, 255});
    }
  }
  CStrokeMaterialMulti set;
  set.Set(&tipImage, 0, 0);
  Rig rig(64, 64, 3);
  rig.info.SetType(BRUSH_UNIFIED);
  CBrushUnifiedStroke& s = rig.info.unified.Stroke(0);
  s.tips[0].SetType(CBrushUnifiedTip::TYPE_BMP);
  s.tips[0].rotType = CBrushUnifiedTip::ROT_NONE;
  s.SetMaterial(&set);
  auto f = rig.Dab(20.3, 21.6, 1.5);
  f.sizeFactor[0] = 3;
  f.angle = 0.3;
  ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
  CStrokeMaterial* m = set.SM(0);
  ASSERT_NE(m, nullptr);
  CImageTile<CImage16, 128> want;
  want.Resize(64, 64);
  CBltInfo<TBpp16> rec;
  rec.type = BLT_NORMAL;
  rec.color = TBpp16{65535};
  rec.opacity = 65535;
  const TTipWriter<TBpp16> writer = +[](TBpp16* d, const TBpp16* c, const uint16_t* o, int n) {
    for (int i = 0; i < n; ++i) PixelSet(d + i, c + i, o[i]);
  };
  BltRectRotTriC(&rec, &want, 20.3, 21.6, 0.75, 0.3, *m->densityMipmap.levels[4],
                 *m->densityMipmap.levels[5], 0.5, 0,
                 static_cast<const CImageTile<CImage8, 128>*>(nullptr), 0, 0, writer);
  EXPECT_TRUE(circle_test::Dump(rig.density.densU16[0]) == circle_test::Dump(want));
  EXPECT_GT(brush_test::SumBox(rig.density.densU16[0], 0, 0, 64, 64), 0u);
}

// A path tip fills its outline: the square path at 2rx x 2ry covers about that area.
TEST(DizovBrushUnified, PathTipFillsOutline) {
  Rig rig(96, 96, 4);
  rig.info.SetType(BRUSH_UNIFIED);
  rig.info.unified.SetDest(CBrushUnified::DEST_MONO);
  CBrushUnifiedTip& t = rig.info.unified.Stroke(0).tips[0];
  t.SetType(CBrushUnifiedTip::TYPE_PATH);
  t.path.Set(CStrokePath::PathRect());
  t.path.SetBezier();
  t.rotType = CBrushUnifiedTip::ROT_NONE;
  t.transformX = 50;
  auto f = rig.Dab(48, 48, 20);
  ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
  const double area = double(brush_test::SumBox(rig.density.densU16[0], 0, 0, 96, 96)) / 65535;
  const FRECT box = t.path.BezierPath().Rect();
  const double want = box.width * 20 * box.height * 40;
  EXPECT_NEAR(area, want, want * 0.05 + 4);
  EXPECT_EQ(rig.density.densU16[0].PixelGet(48, 48).v, 65535);
  EXPECT_EQ(rig.density.densU16[0].PixelGet(48 + 15, 48).v, 0);
}

// Painting onto the layer: smudge carries the colour under the dab along its motion; blur lays
// the blurred copy of the layer over the covered pixels.
TEST(DizovBrushUnified, SmudgeCarriesLayerColour) {
  Rig rig(64, 64, 4);
  CImageTile<CImage32, 128> copy;
  copy.Resize(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 32; ++x) rig.l32.PixelSet(x, y, TBpp32{0, 0, 255, 255});
  }
  rig.info.SetType(BRUSH_UNIFIED);
  rig.info.unified.SetDest(CBrushUnified::DEST_LAYER);
  rig.info.unified.Stroke(0).SetMixColor(CBrushUnifiedStroke::MIX_SMUDGE);
  auto f = rig.Dab(36, 30, 8);
  f.prevX = 30;
  f.prevY = 30;
  f.first = true;
  ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
  // Before the dab the colour buffer held the layer: red left of 32, nothing right of it.
  const TBpp64 saved = rig.density.densU64[0].PixelGet(20, 30);
  const TBpp64 moved = rig.density.densU64[0].PixelGet(35, 30);
  EXPECT_GT(saved.r, 65000);
  EXPECT_GT(moved.r, saved.r * 9 / 10) << moved.r;
  EXPECT_GT(moved.a, saved.a * 9 / 10);
  // Right of everything the dab could carry, the buffer stays empty; the coverage is emptied.
  EXPECT_EQ(rig.density.densU64[0].PixelGet(45, 30).a, 0);
  EXPECT_EQ(brush_test::SumBox(rig.density.densU16[0], 0, 0, 64, 64), 0u);
}

TEST(DizovBrushUnified, BlurLaysBlurredCopy) {
  Rig rig(64, 64, 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 32; ++x) rig.l32.PixelSet(x, y, TBpp32{0, 0, 255, 255});
  }
  rig.info.SetType(BRUSH_UNIFIED);
  rig.info.unified.SetDest(CBrushUnified::DEST_LAYER);
  rig.info.unified.Stroke(0).SetMixColor(CBrushUnifiedStroke::MIX_BLUR);
  auto f = rig.Dab(32, 30, 8);
  f.first = true;
  ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
  // At the edge the blurred copy is partly transparent: the colour buffer's alpha drops on the
  // red side and rises on the empty side; the coverage stays for later dabs.
  const TBpp64 left = rig.density.densU64[0].PixelGet(30, 30);
  const TBpp64 right = rig.density.densU64[0].PixelGet(33, 30);
  EXPECT_LT(left.a, 65535);
  EXPECT_GT(right.a, 0);
  EXPECT_GT(right.r, 65000);
  EXPECT_GT(brush_test::SumBox(rig.density.densU16[0], 0, 0, 64, 64), 0u);
}

// Watercolour on the layer: the first dab loads the colour under it as carried paint; a dab
// whose mixed colour ends fully transparent draws nothing.
TEST(DizovBrushUnified, WatercolourCarriesPaint) {
  Rig rig(64, 64, 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) rig.l32.PixelSet(x, y, TBpp32{0, 255, 0, 255});
  }
  rig.info.SetType(BRUSH_UNIFIED);
  rig.info.unified.SetDest(CBrushUnified::DEST_LAYER);
  CBrushUnifiedStroke& s = rig.info.unified.Stroke(0);
  s.SetMixColor(CBrushUnifiedStroke::MIX_WC);
  s.wcExt = 50;
  Prime(rig);
  auto f = rig.Dab(30, 30, 6);
  f.first = true;
  f.stylus.pressure = 1.0;
  ASSERT_TRUE(rig.Draw(BRUSH_UNIFIED, f));
  // The average of the saved layer under the dab: the uniform colour itself.
  EXPECT_EQ(s.wcCarriedColor.Value(), rig.density.densU64[0].PixelGet(60, 60).Value());
  EXPECT_GT(s.wcCarriedColor.a, 65000);
  // Amount 1 at the first dab, and already less by 1 / 50 / 5 times the control (1 with no
  // input switched on); every later dab takes as much again.
  EXPECT_DOUBLE_EQ(s.wcCarriedAmount, 1.0 - 1.0 / 50 / 5);
  auto g2 = rig.Dab(31, 30, 6);
  rig.Draw(BRUSH_UNIFIED, g2);
  EXPECT_NEAR(s.wcCarriedAmount, 1.0 - 2.0 / 250, 1e-12);
  EXPECT_EQ(s.wcCarriedColor.Value(), rig.density.densU64[0].PixelGet(60, 60).Value());
  // Water 100 % with a transparent layer and no carried paint leaves alpha 0: nothing drawn.
  Rig dry(64, 64, 4);
  dry.info.SetType(BRUSH_UNIFIED);
  dry.info.unified.SetDest(CBrushUnified::DEST_LAYER);
  CBrushUnifiedStroke& d = dry.info.unified.Stroke(0);
  d.SetMixColor(CBrushUnifiedStroke::MIX_WC);
  d.wcWater = 100;
  d.wcExt = 0;
  Prime(dry);
  auto g = dry.Dab(30, 30, 6);
  g.first = true;
  EXPECT_FALSE(dry.Draw(BRUSH_UNIFIED, g));
  EXPECT_EQ(dry.density.densU64[0].PixelGet(30, 30).a, 0);
}

// The pen layer's redraw, tile by tile: clear, every dab touching the tile into the tile's
// coverage, one blend into the layer. Equal to one pass of the same dabs over the whole image
// followed by one blend, also for dabs reaching into a tile from the left or above, whose
// tile-relative centres are negative (centres on quarter pixels, so that moving them to the
// tile's origin is exact in floating point).
std::vector<uint64_t> TileRedraw(Rig& rig, std::vector<CDizovBrushFragment>& dabs) {
  for (int ty = 0; ty < rig.height; ty += 128) {
    for (int tx = 0; tx < rig.width; tx += 128) {
      const NRECT tile(tx, ty, 128, 128);
      D::ClearUnifiedTile(&rig.brush, tile);
      for (auto& f : dabs) {
        NRECT r = D::FragmentRect(&rig.brush, &f, 0);
        r.GetAnd(&r, &tile);
        if (!r.IsNull()) D::DrawUnifiedTile(&rig.brush, &f, tile);
      }
      D::MergeUnifiedTile(&rig.brush, &dabs[0], tile);
    }
  }
  return circle_test::Dump(rig.l32);
}

std::vector<uint64_t> OnePass(const Rig& rig, const std::vector<CDizovBrushFragment>& dabs) {
  CImage16 plain(rig.width, rig.height);
  plain.Fill(TBpp16{0});
  for (const auto& f : dabs) {
    CCircleInfo<TBpp16> c;
    c.color = TBpp16{65535};
    c.alpha = uint16_t(int(f.opacity * 65535));
    c.sample = f.samples;
    c.destAlpha = true;
    c.above = true;
    FillCircle16(&c, &plain, CCirclePos{f.x, f.y, f.radius});
  }
  CImageTile<CImage16, 128> whole;
  whole.Copy(&plain);
  CImageTile<CImage32, 128> layer;
  layer.Resize(rig.width, rig.height);
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  rec.color = rig.update.colorFore;
  BltRect(&rec, layer, 0, 0, whole, 0, 0, rig.width, rig.height);
  return circle_test::Dump(layer);
}

TEST(DizovBrushUnified, TileRedrawEqualsOnePass) {
  struct Case {
    std::vector<double> x, y, r;
  };
  const Case cases[] = {
      // Every dab inside one tile, several tiles used, overlapping dabs.
      {{30.25, 60.75, 200.5, 170.25, 60.5}, {40.5, 70.25, 60.75, 200.5, 230.25}, {12, 20, 30, 25, 9}},
      // Dabs across tile borders, reaching left and up into their neighbours.
      {{120.75, 127.5, 131.25, 250.75}, {120.25, 127.75, 250.0, 130.5}, {17, 24, 15, 20}},
  };
  for (const Case& c : cases) {
    Rig rig(300, 260, 4);
    rig.info.SetType(BRUSH_UNIFIED);
    rig.update.colorFore = TBpp32{20, 40, 200, 255};
    std::vector<CDizovBrushFragment> dabs;
    for (size_t i = 0; i < c.x.size(); ++i) {
      auto f = rig.Dab(c.x[i], c.y[i], c.r[i]);
      f.opacity = 0.4 + 0.1 * double(i);
      dabs.push_back(f);
    }
    const auto got = TileRedraw(rig, dabs), want = OnePass(rig, dabs);
    size_t painted = 0, differ = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      painted += (want[i] >> 24) != 0;
      differ += got[i] != want[i];
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(painted, 1000u);
    // The density tiles were handed over and freed.
    EXPECT_EQ(rig.density.Size(), 0u);
  }
  // FragmentRect: side trunc(ceil(2r)) around the truncated centre, grown by 2.
  Rig rig(64, 64, 4);
  auto f = rig.Dab(10.7, 20.2, 3.2);
  EXPECT_EQ(D::FragmentRect(&rig.brush, &f, 0), NRECT(10 - 3 - 2, 20 - 3 - 2, 7 + 4, 7 + 4));
}

}  // namespace
}  // namespace kelm
