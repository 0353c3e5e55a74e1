// Watercolour: the carried colour's start, mix and output rules, the four-point sampling and the
// watercolour dab on every depth.
#include <gtest/gtest.h>

#include <cmath>

#include "kelm/image/pixel_convert.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;
using D = CDizovBrushDraw;

TBpp32 C32(int r, int a) { return TBpp32{0, 0, uint8_t(r), uint8_t(a)}; }

TEST(DizovBrushWC, MixRule32) {
  struct Case {
    TBpp32 s[4];
    double start, base, mix, refill, want;
  };
  const Case cases[] = {
      // Transparent samples: no pick-up, still refilled.
      {{C32(9, 0), C32(9, 0), C32(9, 0), C32(9, 0)}, 100, 200, 0.2, 0.15, 115},
      // Opaque: the plain mean 100 at weight 0.2.
      {{C32(50, 255), C32(150, 255), C32(50, 255), C32(150, 255)}, 200, 0, 0.2, 0, 180},
      // Alpha-weighted mean 50 at weight (340 / 4 / 255) x 0.3 = 0.1.
      {{C32(0, 255), C32(200, 85), C32(7, 0), C32(9, 0)}, 100, 0, 0.3, 0, 95},
      // Mixing and refill 0 keep the colour.
      {{C32(0, 255), C32(0, 255), C32(0, 255), C32(0, 255)}, 77, 200, 0, 0, 77},
  };
  for (const Case& c : cases) {
    CDizovBrushWC w;
    w.red = c.start;
    w.amount = 1;
    w.baseColor32 = C32(int(c.base), 255);
    w.Mix32(c.s[0], c.s[1], c.s[2], c.s[3], c.mix, c.refill, 0);
    EXPECT_NEAR(w.red, c.want, 1e-9) << c.start << " " << c.mix;
    EXPECT_EQ(w.amount, 1.0);
  }
}

TEST(DizovBrushWC, MixRules64And16And8) {
  CDizovBrushWC w;
  w.red = 1000;
  w.amount = 1;
  TBpp64 s[4]{};
  for (int i = 0; i < 4; ++i) {
    s[i].r = uint16_t(10000 * i);
    s[i].a = 65535;
  }
  w.baseColor64.r = 0;
  w.Mix64(s[0], s[1], s[2], s[3], 0.5, 0, 0);
  EXPECT_NEAR(w.red, 1000 + (15000 - 1000) * 0.5, 1e-9);

  CDizovBrushWC g;
  g.red = 500;
  g.amount = 1;
  g.baseColor64.r = 10000;
  TBpp64 d[4]{};
  for (int i = 0; i < 4; ++i) d[i].r = uint16_t(1000 * (i + 1));  // plain mean 2500
  g.Mix16(d[0], d[1], d[2], d[3], 0.2, 0.15, 0);
  EXPECT_NEAR(g.red, 900 + (10000 - 900) * 0.15, 1e-9);

  CDizovBrushWC e;
  e.red = 10;
  e.amount = 1;
  e.baseColor32.r = 250;
  e.Mix8(C32(30, 0), C32(30, 0), C32(30, 0), C32(30, 0), 0.5, 0.15, 0.4);
  EXPECT_NEAR(e.red, 20 + (250 - 20) * 0.15, 1e-9);
  EXPECT_NEAR(e.amount, 0.6, 1e-12);  // water lowers the amount
}

// With refill 100 the colour approaches the brush colour geometrically, never past it.
TEST(DizovBrushWC, RefillNeverOvershoots) {
  CDizovBrushWC w;
  w.red = 0;
  w.amount = 1;
  w.baseColor32 = C32(200, 255);
  double mix = 0, refill = 0, water = 0;
  D::GetOldWC(mix, refill, water, 0, 100, 100);
  EXPECT_DOUBLE_EQ(refill, 0.15);
  EXPECT_DOUBLE_EQ(water, 0.15);
  double prev = -1;
  for (int i = 0; i < 200; ++i) {
    w.Mix32(C32(0, 0), C32(0, 0), C32(0, 0), C32(0, 0), mix, refill, 0);
    EXPECT_GT(w.red, prev);
    EXPECT_LE(w.red, 200);
    prev = w.red;
  }
  EXPECT_NEAR(w.red, 200, 1e-9);
}

TEST(DizovBrushWC, StartAndOutputRules) {
  CDizovBrushWC w;
  w.Initialize32(TBpp32{0, 0, 100, 255}, TBpp32{0, 0, 200, 255}, 0.5, 1.0);
  EXPECT_DOUBLE_EQ(w.red, 150);
  w.Initialize32(TBpp32{0, 0, 100, 0}, TBpp32{0, 0, 200, 255}, 0.5, 1.0);
  EXPECT_DOUBLE_EQ(w.red, 200);  // a transparent sample picks nothing up
  w.Initialize16(TBpp64{0, 0, 30000, 0}, Bpp64(TBpp32{0, 0, 255, 255}), 0.5, 1.0);
  const int base = 65535 - ARGB2Y(Bpp64(TBpp32{0, 0, 255, 255}));
  EXPECT_EQ(w.baseColor64.r, base);
  EXPECT_DOUBLE_EQ(w.red, (30000 - base) * 0.5 + base);
  w.Initialize8(C32(40, 0), TBpp32{0, 0, 0, 255}, 0.25, 1.0);
  EXPECT_EQ(w.baseColor32.r, 255);
  EXPECT_DOUBLE_EQ(w.red, (40 - 255) * 0.25 + 255);

  CDizovBrushWC o;
  o.amount = 1;
  o.red = 254.99;
  o.green = 0.999;
  o.blue = 12;
  EXPECT_EQ(o.Color32().Value(), 0xFFFE000Cu);  // truncated: 254.99 gives 254
  o.red = 65534.9;
  const TBpp64 c = o.Color64();
  EXPECT_EQ(c.r, 65534);
  EXPECT_EQ(c.a, 65535);
  o.red = 1000.7;
  o.amount = 0.5;
  EXPECT_EQ(o.Color16(), 500);
  EXPECT_EQ(o.Color8(), 500);
}

// Four points at the dab centre +-d, each truncated; the work image lies over the layer, read
// at the layer position plus the layer offset.
TEST(DizovBrushWC, FourPointSamplingOnAnOffsetLayer) {
  for (const bool work : {false, true}) {
    Rig rig(64, 64, 4, 37, 11);
    // (10.7, 10.2) with d = 1.5: points (9, 8), (12, 8), (12, 11), (9, 11).
    const int px[4] = {9, 12, 12, 9}, py[4] = {8, 8, 11, 11};
    for (int i = 0; i < 4; ++i) rig.l32.PixelSet(px[i], py[i], C32(40, 255));
    if (work) {
      rig.density.densU64[0].PixelSet(9 + 37, 8 + 11, Bpp64(C32(240, 255)));
      rig.density.densU64[0].PixelSet(9, 8, Bpp64(C32(0, 255)));  // the wrong place
    }
    CDizovBrushWC w;
    w.red = 0;
    w.amount = 1;
    auto f = rig.Dab(10.7, 10.2, 3);
    D::MixWC32(&rig.brush, &f, &w, 1.5, 1.0, 0, 0);
    EXPECT_NEAR(w.red, work ? (240 + 40 * 3) / 4.0 : 40, 1e-9) << work;
  }
}

// One carried colour per symmetry copy; the dab paints it into the work image (colour layers)
// or the layer (16/8-bit).
TEST(DizovBrushWC, DabOnEveryDepth) {
  for (int kind = 1; kind <= 5; ++kind) {
    for (const bool eraser : {false, true}) {
      Rig rig(64, 64, kind);
      rig.info.SetType(BRUSH_WC);
      rig.brush.SetType(BRUSH_WC);
      rig.info.property.value[0] = 0;
      rig.info.property.value[1] = 100;  // starts at the brush colour and stays there
      rig.update.colorFore = TBpp32{30, 60, 90, 255};
      rig.brush.SetTmpEraser(eraser);
      CStrokePoint p;
      p.x = 20;
      p.y = 20;
      rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, p);
      auto f = rig.Dab(20, 20, 6);
      bool drew = false;
      D::DrawWC(&rig.brush, &f, drew);
      EXPECT_EQ(drew, kind != 1) << kind;
      EXPECT_EQ(f.update.x, 12);
      CDizovBrushWC& w = rig.brush.WC(0);
      switch (kind) {
        case 5:
          EXPECT_EQ(rig.density.densU64[0].PixelGet(20, 20).Value(), w.Color64().Value());
          break;
        case 4:
          EXPECT_EQ(rig.density.densU64[0].PixelGet(20, 20).Value(),
                    Bpp64(w.Color32()).Value());
          EXPECT_EQ(w.Color32().Value(), 0xFF5A3C1Eu);
          break;
        case 3:
          EXPECT_EQ(rig.l16.PixelGet(20, 20).v, eraser ? 0 : w.Color16());
          EXPECT_EQ(w.Color16(), 65535 - ARGB2Y(Bpp64(rig.update.colorFore)));
          break;
        case 2:
          EXPECT_EQ(rig.l8.PixelGet(20, 20).v, eraser ? 0 : w.Color8());
          break;
        default: break;
      }
    }
  }
}

// A dab outside a started stroke has no carried colour: nothing is drawn (also no roller).
TEST(DizovBrushWC, NoRecordDrawsNothing) {
  for (const TBrushType t : {BRUSH_WC, BRUSH_BITMAP_WC, BRUSH_SCATTER_WC, BRUSH_ROLLER}) {
    Rig rig(32, 32, 4);
    rig.info.SetType(t);
    auto f = rig.Dab(10, 10, 4);
    f.sizeFactor[0] = 8;
    EXPECT_FALSE(rig.Draw(t, f)) << t;
    EXPECT_EQ(rig.density.Size(), 0u) << t;
  }
}

// Particle watercolour blits the particle in the carried colour; on 16-bit layers the carried
// density is not mixed.
TEST(DizovBrushWC, ParticleWatercolour) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}}, 16, 16);
  for (const int kind : {5, 4, 3, 2}) {
    Rig rig(64, 64, kind);
    mixing_test::UseTips(rig.info, tips.get());
    rig.info.SetType(BRUSH_BITMAP_WC);
    rig.brush.SetType(BRUSH_BITMAP_WC);
    rig.info.property.value[4] = 100;
    rig.info.property.value[5] = 0;
    CStrokePoint p;
    p.x = 20;
    p.y = 20;
    rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, p);
    const double before = rig.brush.WC(0).red;
    auto f = rig.Dab(20, 20, 8);
    f.sizeFactor[0] = 16;
    bool drew = false;
    D::DrawBitmapWC(&rig.brush, &f, drew);
    ASSERT_TRUE(drew) << kind;
    const CDizovBrushWC& w = rig.brush.WC(0);
    switch (kind) {
      case 5: EXPECT_EQ(rig.density.densU64[0].PixelGet(20, 20).r, w.Color64().r); break;
      case 4: EXPECT_EQ(rig.density.densU64[0].PixelGet(20, 20).r, 257 * w.Color32().r); break;
      case 3:
        EXPECT_EQ(w.red, before);
        EXPECT_EQ(rig.l16.PixelGet(20, 20).v, w.Color16());
        break;
      default: EXPECT_EQ(rig.l8.PixelGet(20, 20).v, w.Color8()); break;
    }
  }
}

}  // namespace
}  // namespace kelm
