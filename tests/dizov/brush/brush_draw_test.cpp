// The renderer table and the pen family of renderers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kelm/base/random.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "tests/dizov/brush/brush_draw_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;
using brush_test::SumBox;
using D = CDizovBrushDraw;

TEST(DizovBrushDraw, TableHasOneRendererPerType) {
  const D::Func want[21] = {D::DrawPen,     D::DrawAir,       D::DrawWC,       D::DrawErase,
                            D::DrawDotAA,   D::DrawEdge,      D::DrawEdge2,    D::DrawBlur,
                            D::DrawFinger,  D::DrawMix,       D::DrawProgram,  D::DrawBitmap,
                            D::DrawBitmapWC, D::DrawScatter,  D::DrawScatterWC, D::DrawScatterMix,
                            D::DrawStamp,   D::DrawPattern,   D::DrawRoller,   D::DrawUnified,
                            D::DrawLiquify};
  for (int t = 0; t < 21; ++t) EXPECT_EQ(D::GetFuncDraw(TBrushType(t)), want[t]) << t;
  for (int t : {21, 22, 1000, -1, -21, int(0x80000000u)}) {
    EXPECT_EQ(D::GetFuncDraw(TBrushType(t)), &D::DrawPen) << t;
  }
}

// A script brush without a script draws nothing on any layer kind; never the pen.
TEST(DizovBrushDraw, ScriptWithoutScriptDrawsNothing) {
  for (int kind = 1; kind <= 5; ++kind) {
    Rig rig(64, 64, kind);
    for (int t : {10}) {
      auto f = rig.Dab(30, 30, 8);
      EXPECT_FALSE(rig.Draw(TBrushType(t), f)) << t;
    }
    EXPECT_EQ(rig.density.Size(), 0u) << kind;
  }
}

// Every pen-family renderer grows the dab's update by its square first, also where its layer
// kind is not drawn; unsupported kinds leave drew false and draw nothing.
TEST(DizovBrushDraw, SquareFirstThenKindTest) {
  struct Case {
    TBrushType type;
    int kind;
    bool drew;
  };
  const Case cases[] = {
      {BRUSH_STAMP, 3, false},  {BRUSH_STAMP, 5, false},   {BRUSH_BLUR, 1, false},
      {BRUSH_BLUR, 3, false},   {BRUSH_PATTERN, 3, false}, {BRUSH_PATTERN, 5, false},
      {BRUSH_DOT_AA, 3, false}, {BRUSH_PEN, 0, false},     {BRUSH_AIR, 0, false},
      {BRUSH_ERASE, 0, false},  {BRUSH_EDGE, 0, false},    {BRUSH_EDGE2, 0, false},
      {BRUSH_PEN, 3, true},     {BRUSH_AIR, 1, true},      {BRUSH_ERASE, 1, true},
      {BRUSH_EDGE, 3, true},    {BRUSH_EDGE2, 1, true},    {BRUSH_STAMP, 4, true},
      {BRUSH_STAMP, 2, true},   {BRUSH_STAMP, 1, true},    {BRUSH_PATTERN, 1, true},
      {BRUSH_BLUR, 5, true},    {BRUSH_DOT_AA, 5, true},   {BRUSH_DOT_AA, 1, true},
  };
  for (const Case& c : cases) {
    Rig rig(64, 64, c.kind);
    auto f = rig.Dab(20.6, 30.3, 5.2);
    EXPECT_EQ(rig.Draw(c.type, f), c.drew) << c.type << " on " << c.kind;
    // trunc(20.6 - 7.2) = 13, trunc(30.3 - 7.2) = 23, side trunc(14.4) = 14.
    EXPECT_EQ(f.update.x, 13);
    EXPECT_EQ(f.update.y, 23);
    EXPECT_EQ(f.update.width, 14);
    EXPECT_EQ(f.update.height, 14);
    if (!c.drew) {
      EXPECT_EQ(rig.density.Size(), 0u) << c.type << " on " << c.kind;
    }
  }
}

// The area a 16-bit anti-aliased pen dab of radius r covers (in pixels of full density), from
// the sampling the dab fills are defined by rather than from their code:
//   r < 50: the pixel's N x N sub-samples (N = 5) on a lattice of spacing 1/N around the centre,
//           a hit strictly inside radius trunc(N r) / N: the lattice points of that disc / N^2;
//   r >= 50: with R = trunc(r), full inside R^2 - (2R - 1) in squared whole-pixel distance and
//           a linear ramp over the band of 2R - 1 below R^2: pi (R^2 - R + 1/2).
double PenArea(double r) {
  if (r >= 50) {
    const double R = std::trunc(r);
    return std::numbers::pi * (R * R - R + 0.5);
  }
  const int64_t k = int64_t(r * 5);
  int64_t points = 0;
  for (int64_t a = -k; a <= k; ++a) {
    for (int64_t b = -k; b <= k; ++b) points += a * a + b * b < k * k;
  }
  return double(points) / 25.0;
}

// A 16-bit anti-aliased pen dab covers that area within 1 %, centred at layer + offset; from
// radius 10 on, and for whole radii from 128, that is also pi r^2 within 1 %.
TEST(DizovBrushDraw, PenCoverageMatchesTheDiscArea) {
  const int ofsX = 37, ofsY = -11;
  Rig rig(720, 720, 5, ofsX, ofsY);
  CImageTile<CImage16, 128>& dens = rig.density.densU16[0];
  for (double r : {1.0, 1.5, 2.0, 3.0, 4.5, 10.0, 33.3, 49.9, 50.0, 77.7, 128.0, 300.0}) {
    dens.Clear();
    const double x = 320.4, y = 370.6;
    auto f = rig.Dab(x, y, r);
    ASSERT_TRUE(rig.Draw(BRUSH_PEN, f));
    const double cx = x + ofsX, cy = y + ofsY;
    const uint64_t sum = SumBox(dens, int(cx - r - 2), int(cy - r - 2), int(cx + r + 3),
                                int(cy + r + 3));
    EXPECT_NEAR(double(sum) / (PenArea(r) * 65535.0), 1.0, 0.01) << r;
    if ((r >= 10 && r < 50) || r >= 128) {
      EXPECT_NEAR(double(sum) / (std::numbers::pi * r * r * 65535.0), 1.0, 0.01) << r;
    }
    // Nothing drawn outside the dab's box.
    EXPECT_EQ(SumBox(dens, 0, 0, 720, 720), sum) << r;
    if (r > 3) {
      EXPECT_EQ(dens.PixelGet(int(cx), int(cy)).v, 65535) << r;
    }
  }
}

// The pen's alpha is trunc(pressAlpha * 255) in the 8-bit density for 1-, 8- and 32-bit layers
// and trunc(pressAlpha * 65535) in the 16-bit density for 16- and 64-bit layers; the dab's
// opacity plays no part.
TEST(DizovBrushDraw, PenAlphaPerLayerKind) {
  for (int kind = 1; kind <= 5; ++kind) {
    Rig rig(64, 64, kind);
    auto f = rig.Dab(30, 30, 9);
    f.pressAlpha = 0.7;
    f.opacity = 0.2;
    ASSERT_TRUE(rig.Draw(BRUSH_PEN, f));
    if (kind == 3 || kind == 5) {
      EXPECT_EQ(rig.density.densU16[0].PixelGet(30, 30).v, 45874) << kind;
      EXPECT_EQ(rig.density.dens8.Tile(0, 0), nullptr);
    } else {
      EXPECT_EQ(rig.density.dens8.PixelGet(30, 30).v, 178) << kind;
      EXPECT_EQ(rig.density.densU16[0].Tile(0, 0), nullptr);
    }
    // Keeps the larger value: a weaker second dab changes nothing.
    auto g = rig.Dab(30, 30, 9);
    g.pressAlpha = 0.3;
    ASSERT_TRUE(rig.Draw(BRUSH_PEN, g));
    const uint32_t centre = kind == 3 || kind == 5 ? rig.density.densU16[0].PixelGet(30, 30).v
                                                   : rig.density.dens8.PixelGet(30, 30).v;
    EXPECT_EQ(centre, kind == 3 || kind == 5 ? 45874u : 178u);
  }
}

// On a 1-bit layer the pen and eraser are never anti-aliased, whatever the update says.
TEST(DizovBrushDraw, OneBitLayersAreNeverAntiAliased) {
  for (TBrushType t : {BRUSH_PEN, BRUSH_ERASE}) {
    Rig rig(64, 64, 1);
    rig.update.antiAlias = true;
    auto f = rig.Dab(30.37, 29.81, 7.4);
    ASSERT_TRUE(rig.Draw(t, f));
    const auto& img8 = rig.density.dens8;
    const auto& img16 = rig.density.densU16[0];
    int partial = 0, full = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const uint32_t v = t == BRUSH_PEN ? img8.PixelGet(x, y).v : img16.PixelGet(x, y).v;
        const uint32_t top = t == BRUSH_PEN ? 255 : 65535;
        partial += v != 0 && v != top;
        full += v == top;
      }
    }
    EXPECT_EQ(partial, 0) << t;
    EXPECT_GT(full, 150) << t;
    // On an 8-bit layer the same dab has a soft rim.
    Rig aa(64, 64, 2);
    auto g = aa.Dab(30.37, 29.81, 7.4);
    ASSERT_TRUE(aa.Draw(BRUSH_PEN, g));
    int rim = 0;
    for (int x = 20; x < 40; ++x) {
      const uint32_t v = aa.density.dens8.PixelGet(x, 23).v;
      rim += v != 0 && v != 255;
    }
    EXPECT_GT(rim, 0);
  }
}

// The hard eraser keeps the larger value; the soft one blends, so overlapping dabs build up.
TEST(DizovBrushDraw, SoftEraserBuildsUpHardDoesNot) {
  for (bool soft : {false, true}) {
    Rig rig(96, 96, 4);
    ASSERT_FALSE(rig.info.unified.Stroke(0).tips.empty());
    rig.info.unified.Stroke(0).tips[0].softEdge = soft;
    const auto& dens = rig.density.densU16[0];
    auto f = rig.Dab(48, 48, 20);
    f.opacity = 0.5;
    ASSERT_TRUE(rig.Draw(BRUSH_ERASE, f));
    const uint32_t once = dens.PixelGet(48, 48).v;
    const uint32_t rimOnce = dens.PixelGet(60, 48).v;
    auto g = rig.Dab(48, 48, 20);
    g.opacity = 0.5;
    ASSERT_TRUE(rig.Draw(BRUSH_ERASE, g));
    if (soft) {
      EXPECT_GT(dens.PixelGet(48, 48).v, once);
      EXPECT_GT(dens.PixelGet(60, 48).v, rimOnce);
      EXPECT_LT(rimOnce, once);  // falloff
    } else {
      EXPECT_EQ(once, 32767u);
      EXPECT_EQ(dens.PixelGet(48, 48).v, once);
      EXPECT_EQ(rimOnce, once);
    }
  }
}

// With the dither flag the eraser on 1-, 8- and 32-bit layers binarises its coverage.
TEST(DizovBrushDraw, DitherEraserBinarises) {
  Rig rig(96, 96, 2);
  rig.info.property.dither = true;
  auto f = rig.Dab(48, 48, 30);
  f.opacity = 0.5;
  ASSERT_TRUE(rig.Draw(BRUSH_ERASE, f));
  int on = 0, other = 0;
  for (int y = 30; y < 66; ++y) {
    for (int x = 30; x < 66; ++x) {
      const uint32_t v = rig.density.densU16[0].PixelGet(x, y).v;
      on += v == 65535;
      other += v != 0 && v != 65535;
    }
  }
  EXPECT_EQ(other, 0);
  EXPECT_GT(on, 300);
  EXPECT_LT(on, 36 * 36 - 300);
}

// The airbrush on a 1-bit layer paints the layer itself at layer coordinates: the ink of the
// foreground, or 0 with the temporary eraser.
TEST(DizovBrushDraw, AirOnOneBitPaintsTheLayer) {
  for (bool eraser : {false, true}) {
    Rig rig(96, 96, 1, 50, 50);
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) rig.l1.PixelSet(x, y, TBpp1{uint8_t(eraser ? 1 : 0)});
    }
    rig.brush.SetTmpEraser(eraser);
    rig.update.colorFore = TBpp32::FromValue(0xFF000000u);
    auto f = rig.Dab(30, 30, 10);
    ASSERT_TRUE(rig.Draw(BRUSH_AIR, f));
    // The centre of a full-opacity soft dab passes the dither threshold.
    EXPECT_EQ(rig.l1.PixelGet(30, 30).v, eraser ? 0 : 1);
    EXPECT_EQ(rig.l1.PixelGet(80, 80).v, eraser ? 1 : 0);  // canvas position: untouched
    EXPECT_EQ(rig.density.Size(), 0u);
  }
}

// Edge: inner radius r (1 - p / 100); edge by pixels: max(0, r - p), 0 skipping the inner fill.
TEST(DizovBrushDraw, EdgeInnerDiscs) {
  {
    Rig rig(96, 96, 4);
    rig.info.property.value[0] = 25;
    auto f = rig.Dab(48, 48, 20);
    ASSERT_TRUE(rig.Draw(BRUSH_EDGE, f));
    EXPECT_EQ(rig.density.edge[0].PixelGet(48 + 17, 48).v, 255);
    EXPECT_EQ(rig.density.edge[1].PixelGet(48 + 13, 48).v, 255);  // inside 15
    EXPECT_EQ(rig.density.edge[1].PixelGet(48 + 16, 48).v, 0);    // outside 15
  }
  {
    Rig rig(96, 96, 3);
    rig.info.property.value[0] = 5;
    auto f = rig.Dab(48, 48, 20);
    ASSERT_TRUE(rig.Draw(BRUSH_EDGE2, f));
    EXPECT_EQ(rig.density.edge[1].PixelGet(48 + 13, 48).v, 255);
    EXPECT_EQ(rig.density.edge[1].PixelGet(48 + 16, 48).v, 0);
  }
  for (int p : {2, 3}) {
    Rig rig(96, 96, 2);
    rig.info.property.value[0] = p;
    auto f = rig.Dab(48, 48, 2);
    ASSERT_TRUE(rig.Draw(BRUSH_EDGE2, f));
    EXPECT_GT(rig.density.edge[0].PixelGet(48, 48).v, 0);
    EXPECT_EQ(rig.density.edge[1].Tile(0, 0), nullptr);  // only the outer disc
  }
}

// Stamp on an 8-bit layer copies the layer from the brush's offset, in layer coordinates; on a
// 32-bit layer it fills the 8-bit density.
TEST(DizovBrushDraw, StampTargets) {
  Rig rig(128, 96, 2, 500, 500);
  for (int y = 0; y < 96; ++y) {
    for (int x = 64; x < 128; ++x) rig.l8.PixelSet(x, y, TBpp8{uint8_t(x)});
  }
  rig.info.property.stampX = 60;
  rig.info.property.stampY = 2;
  auto f = rig.Dab(20, 30, 8);
  ASSERT_TRUE(rig.Draw(BRUSH_STAMP, f));
  EXPECT_EQ(rig.l8.PixelGet(20, 30).v, 80);
  EXPECT_EQ(rig.l8.PixelGet(16, 30).v, 76);
  EXPECT_EQ(rig.l8.PixelGet(40, 30).v, 0);
  EXPECT_EQ(rig.density.Size(), 0u);

  Rig r32(64, 64, 4);
  auto g = r32.Dab(30, 30, 8);
  ASSERT_TRUE(r32.Draw(BRUSH_STAMP, g));
  EXPECT_EQ(r32.density.dens8.PixelGet(30, 30).v, 255);
}

// Blur and pattern dabs go to the 8-bit density: blur soft on a grid of 3, pattern keeping the
// larger value.
TEST(DizovBrushDraw, BlurAndPatternFillTheDensity) {
  Rig rig(96, 96, 5);
  auto f = rig.Dab(48, 48, 20);
  ASSERT_TRUE(rig.Draw(BRUSH_BLUR, f));
  const auto& d = rig.density.dens8;
  EXPECT_GT(d.PixelGet(48, 48).v, 240);
  EXPECT_LT(d.PixelGet(64, 48).v, d.PixelGet(52, 48).v);

  Rig pat(96, 96, 1);
  auto g = pat.Dab(48, 48, 20);
  g.opacity = 0.6;
  ASSERT_TRUE(pat.Draw(BRUSH_PATTERN, g));
  EXPECT_EQ(pat.density.dens8.PixelGet(48, 48).v, 153);
  auto h = pat.Dab(48, 48, 20);
  h.opacity = 0.2;
  ASSERT_TRUE(pat.Draw(BRUSH_PATTERN, h));
  EXPECT_EQ(pat.density.dens8.PixelGet(48, 48).v, 153);
}

// ---- DotAA ----

struct Dot {
  int x, y;
  int v;
};

void ExpectDots(const CImageTile<CImage8, 128>& d, const std::vector<Dot>& dots, int total) {
  int sum = 0;
  for (const Dot& p : dots) {
    EXPECT_EQ(d.PixelGet(p.x, p.y).v, p.v) << p.x << "," << p.y;
    sum += p.v;
  }
  EXPECT_EQ(int(SumBox(d, 0, 0, d.Width(), d.Height())), total);
  (void)sum;
}

TEST(DizovBrushDraw, DotWorkedValues) {
  struct Case {
    int size;
    double x, y;
    int symmNum;
    std::vector<Dot> dots;
  };
  const std::vector<Case> cases = {
      // Two symmetry copies: no snapping. Columns 0.75, 1, 0.25; rows 0.25, 1, 0.75.
      {2, 10.25, 10.75, 2,
       {{9, 9, 48}, {10, 9, 64}, {11, 9, 16}, {9, 10, 192}, {10, 10, 255}, {11, 10, 64},
        {9, 11, 144}, {10, 11, 192}, {11, 11, 48}}},
      // One copy: centre snapped to 1/17 plus 1/34, fractions to 1/17: fx 4/17, fy 12/17.
      {2, 10.25, 10.75, 1,
       {{9, 9, 57}, {10, 9, 75}, {11, 9, 17}, {9, 10, 195}, {10, 10, 255}, {11, 10, 60},
        {9, 11, 138}, {10, 11, 180}, {11, 11, 42}}},
      // Size 0: one pixel of weight fx * fy.
      {0, 5.5, 5.25, 2, {{5, 5, 32}}},
      // The corner at x = -0.3: column -1 (weight 0.3) lies outside and is skipped.
      {2, 0.7, 10.75, 2,
       {{0, 9, 64}, {1, 9, 44}, {0, 10, 255}, {1, 10, 179}, {0, 11, 192}, {1, 11, 134}}},
  };
  for (const Case& c : cases) {
    Rig rig(32, 32, 4);
    rig.info.property.dotSize = c.size;
    auto f = rig.Dab(c.x, c.y, 1);
    f.symmNum = c.symmNum;
    ASSERT_TRUE(rig.Draw(BRUSH_DOT_AA, f));
    int total = 0;
    for (const Dot& p : c.dots) total += p.v;
    ExpectDots(rig.density.dens8, c.dots, total);
  }
}

// The selection weighs each dot pixel before the clamp: 256 under 128 gives 128, under 255 it
// gives 256, written as 255.
TEST(DizovBrushDraw, DotUnderSelectionAndLayerOffset) {
  Rig rig(32, 32, 2, 3, 4);
  CImageTile<CImage8, 128> sel;
  ASSERT_TRUE(sel.Resize(32, 32));
  sel.PixelSet(13, 14, TBpp8{128});
  sel.PixelSet(14, 14, TBpp8{255});
  sel.PixelSet(13, 15, TBpp8{255});
  rig.Bind(2, &sel);
  rig.info.property.dotSize = 2;
  auto f = rig.Dab(11, 11, 1);  // canvas (14, 15): block 13..15 x 14..16, fractions 0
  f.symmNum = 2;
  ASSERT_TRUE(rig.Draw(BRUSH_DOT_AA, f));
  const auto& d = rig.density.dens8;
  EXPECT_EQ(d.PixelGet(13, 14).v, 128);
  EXPECT_EQ(d.PixelGet(14, 14).v, 255);
  EXPECT_EQ(d.PixelGet(13, 15).v, 255);
  EXPECT_EQ(d.PixelGet(14, 15).v, 0);  // selection 0
  EXPECT_EQ(SumBox(d, 0, 0, 32, 32), 128u + 255 + 255);
}

// A brush file may ask for a huge dot: only the part inside the image is walked.
TEST(DizovBrushDraw, HugeDotIsClippedToTheImage) {
  Rig rig(300, 200, 4);
  rig.info.property.dotSize = 2000000000;
  auto f = rig.Dab(150.5, 100.5, 1);
  f.symmNum = 2;
  ASSERT_TRUE(rig.Draw(BRUSH_DOT_AA, f));
  EXPECT_EQ(SumBox(rig.density.dens8, 0, 0, 300, 200), 255u * 300 * 200);
  Rig neg(32, 32, 4);
  neg.info.property.dotSize = -3;
  auto g = neg.Dab(10, 10, 1);
  EXPECT_TRUE(neg.Draw(BRUSH_DOT_AA, g));
  EXPECT_EQ(neg.density.Size(), 0u);
}

// ---- Request helpers ----

TEST(DizovBrushDraw, MaskTextureAndBlitTextureOfASubStroke) {
  CBrushInfo info;
  CImage8 tex, inv;
  auto& s = info.unified.Stroke(1);
  s.texture2 = &tex;
  s.texture2Inv = &inv;
  s.textureOp = 2;
  CDizovBrush b;
  b.SetTextureOfs(1, 17, -5);
  CImageTile<CImage8, 128> mask;
  const CMaskTexture8 mt = D::GetCircleMaskTexture(&info, 1, false, &mask, 3, 4, &b);
  EXPECT_EQ(mt.mask, &mask);
  EXPECT_EQ(mt.maskOfsX, 3);
  EXPECT_EQ(mt.maskOfsY, 4);
  EXPECT_EQ(mt.texture, &tex);
  EXPECT_EQ(mt.textureMode, 2);
  EXPECT_EQ(mt.textureStrength, s.TextureEffect8());
  EXPECT_EQ(mt.textureOfsX, 17);
  EXPECT_EQ(mt.textureOfsY, -5);
  const CMaskTexture8 shortForm = D::GetCircleMaskTexture(&info, 1, true, nullptr, &b);
  EXPECT_EQ(shortForm.texture, &inv);
  EXPECT_EQ(shortForm.maskOfsX, 0);
  EXPECT_EQ(D::GetCircleMaskTexture(&info, 0, false, nullptr, &b).texture, nullptr);

  CBltInfo<TBpp64> r64;
  CBltInfo<TBpp32> r32;
  CBltInfo<TBpp16> r16;
  CBltInfo<TBpp8> r8;
  D::ApplyTextureTip(r64, &info, 1, &b, false);
  D::ApplyTextureTip(r32, &info, 1, &b, true);
  D::ApplyTextureTip(r16, &info, 1, &b, false);
  D::ApplyTextureTip(r8, &info, 1, &b, false);
  EXPECT_EQ(r64.texture, &tex);
  EXPECT_EQ(r32.texture, &inv);
  EXPECT_EQ(r16.textureMode, 2);
  EXPECT_EQ(r8.textureX, 17);
  EXPECT_EQ(r8.textureY, -5);
  EXPECT_EQ(r8.textureDensity, s.TextureEffect8());
}

// The pen family's mask and texture against the full request it replaces: a tip texture keeps
// every value of the full form; without one (none set, or a texture of the stroke) the full
// form's operation, strength and offsets must change no pixel of the tiled fill, at both density
// depths, over a selection and without one.
template <class T>
std::vector<uint32_t> PenMaskPixels(const CMaskTexture8& mt) {
  using P = typename T::Pixel;
  CImageTile<T, 128> img;
  img.Resize(300, 300);
  CCircleInfo<P> c;
  c.color.v = decltype(c.color.v)(CircleFull<P>());
  c.alpha = decltype(c.alpha)(CircleFull<P>() * 3 / 5);
  c.above = true;
  // Across a tile corner, so each of the four tiles reads the texture at its own offset.
  FillCircleTiled(&c, &img, CCirclePos{128.3, 127.6, 21.5}, mt);
  std::vector<uint32_t> px;
  for (int y = 100; y < 156; ++y) {
    for (int x = 100; x < 156; ++x) px.push_back(img.PixelGet(x, y).v);
  }
  return px;
}

TEST(DizovBrushDraw, PenMaskTextureFillsAsTheFullRequest) {
  CImage8 tex, inv;
  tex.Resize(7, 5);
  inv.Resize(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      tex.PixelSet(x, y, TBpp8{uint8_t(x * 37 + y * 51)});
      inv.PixelSet(x, y, TBpp8{uint8_t(255 - (x * 37 + y * 51) % 256)});
    }
  }
  CImageTile<CImage8, 128> select;
  select.Resize(300, 300);
  for (int y = 90; y < 170; ++y) {
    for (int x = 90; x < 170; x += 2) select.PixelSet(x + y % 3, y, TBpp8{uint8_t(x + y)});
  }
  struct Case {
    const char* name;
    bool texture;
    int target;
    bool nullInfo;
  };
  const Case cases[] = {
      {"no texture", false, CBrushUnifiedStroke::TEXTURE_TIP, false},
      {"tip texture", true, CBrushUnifiedStroke::TEXTURE_TIP, false},
      {"stroke texture", true, CBrushUnifiedStroke::TEXTURE_STROKE, false},
      {"no brush", false, CBrushUnifiedStroke::TEXTURE_TIP, true},
  };
  CImageTile<CImage8, 128>* const masks[] = {nullptr, &select};
  for (const Case& k : cases) {
    for (CImageTile<CImage8, 128>* mask : masks) {
      for (int op = 0; op < 3; ++op) {
        SCOPED_TRACE(testing::Message() << k.name << " op " << op << " mask " << (mask != nullptr));
        CBrushInfo info;
        auto& s = info.unified.Stroke(0);
        if (k.texture) {
          s.texture2 = &tex;
          s.texture2Inv = &inv;
        }
        s.SetTextureTarget(k.target);
        s.SetTextureOp(op);
        s.SetTextureEffect(0.6);
        CDizovBrush b;
        b.SetTextureOfs(0, 5, -3);
        const CBrushInfo* bi = k.nullInfo ? nullptr : &info;
        const CMaskTexture8 full = D::GetCircleMaskTexture(bi, 0, false, mask, &b);
        const CMaskTexture8 pen = D::GetPenMaskTexture(bi, mask, &b);
        EXPECT_EQ(pen.mask, mask);
        EXPECT_EQ(pen.texture, full.texture);
        if (full.texture != nullptr) {
          EXPECT_EQ(pen.textureMode, full.textureMode);
          EXPECT_EQ(pen.textureStrength, full.textureStrength);
          EXPECT_EQ(pen.textureOfsX, full.textureOfsX);
          EXPECT_EQ(pen.textureOfsY, full.textureOfsY);
        }
        EXPECT_EQ(PenMaskPixels<CImage16>(pen), PenMaskPixels<CImage16>(full));
        EXPECT_EQ(PenMaskPixels<CImage8>(pen), PenMaskPixels<CImage8>(full));
      }
    }
  }
}

TEST(DizovBrushDraw, RotationRule) {
  struct Case {
    int angle;
    double base;
  };
  for (const Case& c : {Case{0, std::numbers::pi}, Case{50, 0.0}, Case{100, -std::numbers::pi}}) {
    double rot = 7;
    D::ApplyRotParam(false, c.angle, 0, rot);
    EXPECT_NEAR(rot, c.base, 1e-12) << c.angle;
    rot = 1;
    D::ApplyRotParam(true, c.angle, 0, rot);
    EXPECT_NEAR(rot, 1 + c.base, 1e-12) << c.angle;
  }
  // The sign draw comes before the share draw.
  NRandSeed(99);
  const int sign = NRand();
  const double share = FRand();
  NRandSeed(99);
  double rot = 0;
  D::ApplyRotParam(false, 50, 40, rot);
  EXPECT_NEAR(rot, share * ((sign & 1) ? 0.4 : -0.4) * std::numbers::pi, 1e-12);
}

TEST(DizovBrushDraw, StrokeSamplePair) {
  CBrushStroke s;
  s.catmullRom = false;
  s.Add(CStrokePoint(0, 0, 0.2));
  s.Add(CStrokePoint(10, 0, 0.6));
  s.Add(CStrokePoint(10, 20, 1.0));
  CStrokePoint p0, p1;
  ASSERT_TRUE(D::GetSp(&s, 0, 0.5, p0, p1));
  EXPECT_NEAR(p0.x, 5, 1e-9);
  EXPECT_NEAR(p1.x, 5.1, 1e-9);
  ASSERT_TRUE(D::GetSp(&s, 0, 0.995, p0, p1));
  EXPECT_NEAR(p0.x, 9.95, 1e-9);
  EXPECT_NEAR(p1.x, 10, 1e-9);  // next segment at t = 0.005
  EXPECT_NEAR(p1.y, 0.1, 1e-9);
}

}  // namespace
}  // namespace kelm
