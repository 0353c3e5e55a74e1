// Finger, mix and scatter-mix: paint already on the canvas moved or averaged in the stroke's
// work image.
#include <gtest/gtest.h>

#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;
using D = CDizovBrushDraw;

// Left half dark, right half light, in the layer of the kind.
void StepEdge(Rig& rig, int kind) {
  for (int y = 0; y < rig.height; ++y) {
    for (int x = 0; x < rig.width; ++x) {
      const bool dark = x < 32;
      rig.l64.PixelSet(x, y, dark ? TBpp64{0, 0, 0, 65535} : TBpp64{65535, 65535, 65535, 65535});
      rig.l32.PixelSet(x, y, dark ? TBpp32{0, 0, 0, 255} : TBpp32{255, 255, 255, 255});
      rig.l16.PixelSet(x, y, TBpp16{uint16_t(dark ? 65535 : 0)});
      rig.l8.PixelSet(x, y, TBpp8{uint8_t(dark ? 255 : 0)});
    }
  }
  (void)kind;
}

// Dabs moving right from x0 to x1 in steps of 2 on row y.
void Drag(Rig& rig, TBrushType type, double x0, double x1, double y, double r) {
  double prev = x0;
  for (double x = x0; x <= x1; x += 2) {
    auto f = rig.Dab(x, y, r);
    f.prevX = prev;
    f.prevY = y;
    f.first = x == x0;
    bool drew = false;
    rig.brush.SetType(type);
    CDizovBrushDraw::GetFuncDraw(type)(&rig.brush, &f, drew);
    EXPECT_TRUE(drew);
    prev = x;
  }
}

// The smudge drags the dark side along the stroke into the light side; rows away from the
// stroke stay untouched in the work image.
TEST(DizovBrushFinger, StepEdgeIsDraggedAlongTheStroke) {
  for (const int kind : {5, 4, 3, 2}) {
    for (const int ofs : {0, 13}) {
      Rig rig(200, 64, kind, ofs, ofs);
      rig.info.SetType(BRUSH_FINGER);
      rig.info.property.value[0] = 0;
      StepEdge(rig, kind);
      Drag(rig, BRUSH_FINGER, 20, 44, 32, 6);
      // Canvas position of layer pixel (40, 32).
      const int cx = 40 + ofs, cy = 32 + ofs;
      if (kind >= 4) {
        const auto& w = rig.density.densU64[0];
        const TBpp64 p = w.PixelGet(cx, cy);
        EXPECT_LT(p.r, 32768) << kind;  // was white
        EXPECT_EQ(p.a, w.PixelGet(cx, cy - 20).a);
        EXPECT_EQ(w.PixelGet(150 + ofs, 5 + ofs).a, 0);  // a cell the stroke never reached
        // Ahead of the stroke the work image still holds the saved white layer.
        EXPECT_EQ(w.PixelGet(cx + 10, cy).Value(), w.PixelGet(cx + 10, cy - 20).Value()) << kind;
        EXPECT_GT(w.PixelGet(cx + 10, cy).r, 65000);
      } else {
        EXPECT_GT(rig.density.densU16[0].PixelGet(cx, cy).v, 32768) << kind;  // was 0
        EXPECT_EQ(rig.density.densU16[0].PixelGet(cx + 10, cy).v, 0);
      }
    }
  }
}

// Full opacity lays the smudge down with 250 x 256 of 65535: one dab never replaces the pixel.
TEST(DizovBrushFinger, OneDabNeverReplacesCompletely) {
  Rig rig(64, 64, 3);
  rig.info.SetType(BRUSH_FINGER);
  StepEdge(rig, 3);
  auto f = rig.Dab(40, 32, 8);
  f.prevX = 24;  // the source is all dark
  f.prevY = 32;
  f.first = true;
  bool drew = false;
  D::DrawFinger(&rig.brush, &f, drew);
  ASSERT_TRUE(drew);
  const int v = rig.density.densU16[0].PixelGet(40, 32).v;
  EXPECT_GT(v, 60000);
  EXPECT_LE(v, 64000);
}

TEST(DizovBrushFinger, OneBitLayersDrawNothing) {
  for (const TBrushType t : {BRUSH_FINGER, BRUSH_MIX, BRUSH_SCATTER_MIX}) {
    Rig rig(64, 64, 1);
    rig.info.SetType(t);
    auto f = rig.Dab(30, 30, 6);
    f.first = true;
    EXPECT_FALSE(rig.Draw(t, f)) << t;
    EXPECT_EQ(rig.density.Size(), 0u);
  }
}

// Mix paints the average under the dab; over a transparent work image it paints nothing yet
// reports drawn.
TEST(DizovBrushMix, AverageUnderTheDab) {
  for (const int kind : {5, 4, 3, 2}) {
    for (const bool empty : {false, true}) {
      Rig rig(64, 64, kind);
      rig.info.SetType(BRUSH_MIX);
      if (!empty) {
        for (int y = 0; y < 64; ++y) {
          for (int x = 0; x < 64; ++x) {
            rig.l64.PixelSet(x, y, TBpp64{0, 0, 40000, 65535});
            rig.l32.PixelSet(x, y, TBpp32{0, 0, 200, 255});
            rig.l16.PixelSet(x, y, TBpp16{30000});
            rig.l8.PixelSet(x, y, TBpp8{120});
          }
        }
      }
      auto f = rig.Dab(30, 30, 6);
      f.first = true;
      EXPECT_TRUE(rig.Draw(BRUSH_MIX, f)) << kind;
      // The average of a uniform area is the saved colour itself (the dab's cell is saved
      // whole, so a corner of it shows what was saved).
      if (kind >= 4) {
        const TBpp64 p = rig.density.densU64[0].PixelGet(30, 30);
        EXPECT_EQ(p.Value(), rig.density.densU64[0].PixelGet(60, 60).Value()) << kind;
        EXPECT_EQ(p.a == 0, empty);
      } else {
        const int v = rig.density.densU16[0].PixelGet(30, 30).v;
        EXPECT_EQ(v, rig.density.densU16[0].PixelGet(60, 60).v) << kind;
        EXPECT_EQ(v == 0, empty);
      }
    }
  }
}

// Scatter-mix puts each particle down in the average under it.
TEST(DizovBrushMix, ScatterMixParticle) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}}, 16, 16);
  for (const int kind : {5, 4, 3, 2}) {
    Rig rig(64, 64, kind);
    mixing_test::UseTips(rig.info, tips.get());
    rig.info.SetType(BRUSH_SCATTER_MIX);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        rig.l64.PixelSet(x, y, TBpp64{0, 30000, 0, 65535});
        rig.l32.PixelSet(x, y, TBpp32{0, 100, 0, 255});
        rig.l16.PixelSet(x, y, TBpp16{20000});
        rig.l8.PixelSet(x, y, TBpp8{80});
      }
    }
    auto f = rig.Dab(30, 30, 8);
    f.sizeFactor[0] = 16;
    f.first = true;
    EXPECT_TRUE(rig.Draw(BRUSH_SCATTER_MIX, f)) << kind;
    EXPECT_LE(f.update.x, 21);
    if (kind >= 4) {
      const auto& w = rig.density.densU64[0];
      EXPECT_EQ(w.PixelGet(30, 30).Value(), w.PixelGet(60, 60).Value());
      EXPECT_GT(w.PixelGet(30, 30).g, 25000);
    } else {
      const auto& d = rig.density.densU16[0];
      EXPECT_EQ(d.PixelGet(30, 30).v, d.PixelGet(60, 60).v);
      EXPECT_GE(d.PixelGet(30, 30).v, 20000);
    }
  }
}

}  // namespace
}  // namespace kelm
