// Finger, mix and scatter-mix: paint already on the canvas moved or averaged in the stroke's
// work image.
#include <gtest/gtest.h>

#include <cstdint>

#include "dizov/brush/brush_mix_util.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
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

// The finger keeps its smudge source from dab to dab and copies only the part the next dab
// reads. Each dab must still see what a full copy of the work image would give: the reference
// below takes that full copy before every dab and fills it the same way. Noisy and flat cells,
// small and large radii, strokes across cell edges, off the image and away from its edges, layer
// offsets, a restart in the middle of the stroke.
TEST(DizovBrushFinger, KeptSourceMatchesAFullSnapshot) {
  struct Path {
    double x0, y0, dx, dy;
  };
  // The last three start on the image's right, bottom and left edges and move away from them,
  // so that the dabs read their source past the edge (clamped there).
  const Path paths[] = {{100, 120, 3, 0.5}, {140, 150, -2.5, -3}, {250, 20, 2, -1.5},
                        {298, 200, -2.5, 0.5}, {60, 258, 1, -2.5}, {1, 60, 2.5, 1}};
  for (const int kind : {5, 3}) {
    for (const double radius : {3.0, 8.4, 30.0, 70.0}) {
      for (const int ofs : {0, 13}) {
        for (const Path& path : paths) {
          brush_test::Rig a(300, 260, kind, ofs, ofs), b(300, 260, kind, ofs, ofs);
          for (brush_test::Rig* rig : {&a, &b}) {
            rig->info.SetType(BRUSH_FINGER);
            rig->info.property.value[0] = 30;
            // Cell (1, 0) stays one flat colour; the others are noise.
            rig->l64.SetTileColor(1, 0, TBpp64{1000, 50000, 20000, 40000});
            rig->l16.SetTileColor(1, 0, TBpp16{40000});
            uint32_t h = 12345;
            for (int y = 0; y < 260; ++y) {
              for (int x = 0; x < 300; ++x) {
                h = h * 1103515245u + 12345u;
                if (y < 128 && x >= 128 && x < 256) continue;
                const uint16_t v = uint16_t(h >> 16);
                rig->l64.PixelSet(x, y, TBpp64{v, uint16_t(v * 3), uint16_t(x * 200), uint16_t(v | 0x8000)});
                rig->l16.PixelSet(x, y, TBpp16{v});
              }
            }
            rig->brush.SetType(BRUSH_FINGER);
          }
          double prevX = path.x0, prevY = path.y0;
          for (int k = 0; k < 24; ++k) {
            const double x = path.x0 + k * path.dx, y = path.y0 + k * path.dy;
            const bool first = k == 0 || k == 12;
            auto fa = a.Dab(x, y, radius);
            fa.prevX = prevX;
            fa.prevY = prevY;
            fa.first = first;
            bool drew = false;
            CDizovBrushDraw::DrawFinger(&a.brush, &fa, drew);
            ASSERT_TRUE(drew);

            // The reference dab: the same steps and settings with a full copy for its source.
            CDizovBrush& br = b.brush;
            const NRECT r = brush_mixing::WorkRect(&br, prevX, prevY, radius);
            CCirclePos pos{x + ofs, y + ofs, radius};
            CMaskTexture8 mt;
            const int sx = int(prevX) + ofs, sy = int(prevY) + ofs;
            const double softness = 30 / 100.0 * 2 + 1;
            auto save = [&](const auto& work) {
              if (first) brush_mixing::ResetGrids(&br, work.Width(), work.Height());
              brush_mixing::Register(&br, r);
            };
            if (kind == 5) {
              auto& w = b.density.densU64[0];
              save(w);
              const CImageTile<CImage64, 128> snapshot(&w);
              CCircleInfo<TBpp64> c;
              brush_mixing::FingerCircle(c, &fa, softness);
              c.source = &snapshot;
              c.sourceX = sx;
              c.sourceY = sy;
              FillCircleTiled(&c, &w, pos, mt);
            } else {
              auto& d = b.density.densU16[0];
              save(d);
              const CImageTile<CImage16, 128> snapshot(&d);
              CCircleInfo<TBpp16> c;
              brush_mixing::FingerCircle(c, &fa, softness);
              FillCircleFinger(&c, &d, pos, mt, &snapshot, sx, sy);
            }
            prevX = x;
            prevY = y;
          }
          for (int y = 0; y < 260; ++y) {
            for (int x = 0; x < 300; ++x) {
              if (kind == 5) {
                ASSERT_EQ(a.density.densU64[0].PixelGet(x, y).Value(),
                          b.density.densU64[0].PixelGet(x, y).Value())
                    << radius << " " << ofs << " " << path.x0 << " at " << x << "," << y;
              } else {
                ASSERT_EQ(a.density.densU16[0].PixelGet(x, y).v, b.density.densU16[0].PixelGet(x, y).v)
                    << radius << " " << ofs << " " << path.x0 << " at " << x << "," << y;
              }
            }
          }
        }
      }
    }
  }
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
