// Particles of the bitmap and scatter brushes: per-dab parameters, scatter density, the
// rasterised tip, jitter, and the two renderers on every layer depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "kelm/base/random.h"
#include "kelm/image/pixel_convert.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using brush_test::Rig;
using D = CDizovBrushDraw;

TEST(DizovBrushParticle, ScatterDensity) {
  struct Case {
    int value;
    double strong;
  };
  for (const Case c : {Case{0, 0}, Case{50, 60.5}, Case{100, 121}}) {
    EXPECT_DOUBLE_EQ(D::ScatterStrong(c.value), c.strong) << c.value;
  }
  CBrushProperty prop;
  prop.value[0] = 100;
  EXPECT_DOUBLE_EQ(D::ScatterStrong(prop, 0), 121);
  CDizovBrushFragment f(nullptr, nullptr);
  f.distance = 4;
  f.radius = 2;
  EXPECT_DOUBLE_EQ(D::ScatterDelta(&f, 121), 121);
  f.radius = 0;
  EXPECT_EQ(D::ScatterDelta(&f, 121), 0);
}

TEST(DizovBrushParticle, LevelAndOddSizes) {
  struct Level {
    double t;
    int level;
  };
  for (const Level c : {Level{1.0, 0}, Level{0.500001, 0}, Level{0.5, 1}, Level{0.26, 1},
                        Level{0.25, 2}, Level{0.13, 2}, Level{1e-9, 10}, Level{0, 10}}) {
    EXPECT_EQ(D::ParticleLevel(c.t), c.level) << c.t;
  }
  struct Size {
    int w, h;
    double scale, angle;
    int outW, outH;
  };
  // Rotated size n gives n + 2 when odd, n + 3 when even: 10 -> 13, 9 -> 11.
  for (const Size c : {Size{10, 9, 1.0, 0, 13, 11}, Size{20, 18, 0.5, 0, 13, 11},
                       Size{1, 1, 1.0, 0, 3, 3}, Size{10, 10, 1.0, std::numbers::pi / 2, 13, 13},
                       Size{10, 0, 1.0, 0, 13, 3}}) {
    int w = 0, h = 0;
    D::GetParticleSize(c.w, c.h, c.scale, c.angle, &w, &h);
    EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    EXPECT_EQ(w % 2, 1);
  }
}

// Rotation angle 50 turns nothing, 0 by +pi and 100 by -pi; the rotation along the stroke is
// the negated direction.
TEST(DizovBrushParticle, RotationFromTheProperties) {
  struct Case {
    int along, angle;
    double prevX, prevY, want;
  };
  const double pi = std::numbers::pi;
  for (const Case c : {Case{0, 50, 0, 0, 0}, Case{0, 0, 0, 0, pi}, Case{0, 100, 0, 0, -pi},
                       Case{1, 50, 20, 10, -pi / 2}, Case{1, 25, 10, 20, pi / 2}, Case{1, 0, 10, 10, pi - pi / 4}}) {
    Rig rig(64, 64, 4);
    rig.info.SetType(BRUSH_BITMAP);
    rig.brush.SetType(BRUSH_BITMAP);
    rig.info.property.value[1] = c.along;
    rig.info.property.value[2] = c.angle;
    rig.info.property.value[3] = 0;
    rig.info.property.value[7] = 0;
    auto f = rig.Dab(20, 20, 5);
    f.prevX = c.prevX;
    f.prevY = c.prevY;
    D::GetParticleParam(&rig.info, &rig.brush, &f);
    EXPECT_NEAR(f.angle, c.want, 1e-12) << c.along << " " << c.angle;
    EXPECT_EQ(f.sizeFactor[0], 10);
  }
}

// Bitmap brushes cycle their materials in dab order unless random material is on; the random
// draws come in the fixed order size, rotation sign, rotation share, tip, offset distance,
// offset angle.
TEST(DizovBrushParticle, TipChoiceAndDrawOrder) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 200, 255}, TBpp32{0, 200, 0, 255},
                                 TBpp32{200, 0, 0, 255}},
                                16, 16);
  Rig rig(64, 64, 4);
  mixing_test::UseTips(rig.info, tips.get());
  rig.info.SetType(BRUSH_BITMAP);
  rig.brush.SetType(BRUSH_BITMAP);
  for (int serial = 0; serial < 7; ++serial) {
    auto f = rig.Dab(20, 20, 5);
    f.serial = serial;
    D::GetParticleParam(&rig.info, &rig.brush, &f);
    EXPECT_EQ(f.tipIndex, serial % 3);
  }

  rig.info.SetType(BRUSH_SCATTER);
  rig.brush.SetType(BRUSH_SCATTER);
  auto& v = rig.info.property.value;
  v[1] = 80;  // size %
  v[2] = 50;  // random %
  v[3] = 0;
  v[4] = 30;
  v[5] = 40;  // random rotation %
  NRandSeed(1234);
  auto f = rig.Dab(30, 25, 6);
  D::GetParticleParam(&rig.info, &rig.brush, &f);
  NRandSeed(1234);
  const double size = 80 * 2 * 6.0 / 100 * (1 - FRand() * 50 / 100);
  const double sign = (NRand() & 1) != 0 ? 1 : -1;
  const double angle = (30 - 50) / -50.0 * std::numbers::pi + FRand() * sign * 0.4 * std::numbers::pi;
  const int tip = NRand() % 3;
  const double r = FRand() * 6, phi = FRand() * 2 * std::numbers::pi;
  EXPECT_DOUBLE_EQ(f.sizeFactor[0], size);
  EXPECT_DOUBLE_EQ(f.angle, angle);
  EXPECT_EQ(f.tipIndex, tip);
  EXPECT_DOUBLE_EQ(f.x, 30 + r * std::cos(phi));
  EXPECT_DOUBLE_EQ(f.y, 25 + r * std::sin(phi));
}

TEST(DizovBrushParticle, NeedsDirPerType) {
  struct Case {
    TBrushType type;
    int row, value;
    bool want;
  };
  for (const Case c : {Case{BRUSH_BITMAP, 1, 1, true}, Case{BRUSH_BITMAP, 1, 0, false},
                       Case{BRUSH_BITMAP_WC, 1, 1, true}, Case{BRUSH_SCATTER, 3, 1, true},
                       Case{BRUSH_SCATTER_MIX, 3, 0, false}, Case{BRUSH_PROGRAM, 0, 0, true},
                       Case{BRUSH_PEN, 0, 0, false}, Case{BRUSH_WC, 1, 1, false}}) {
    Rig rig(16, 16, 4);
    rig.info.SetType(c.type);
    rig.brush.SetType(c.type);
    rig.info.property.value[size_t(c.row)] = c.value;
    EXPECT_EQ(D::NeedsDir(&rig.info, &rig.brush, 0), c.want) << c.type;
  }
  Rig rig(16, 16, 4);
  rig.info.SetType(BRUSH_LIQUIFY);
  rig.brush.SetType(BRUSH_LIQUIFY);
  rig.info.property.liquifyMode = 2;
  EXPECT_TRUE(D::NeedsDir(&rig.info, &rig.brush, 0));
  rig.info.property.liquifyMode = 1;
  EXPECT_FALSE(D::NeedsDir(&rig.info, &rig.brush, 0));
}

// The particle image is odd-sized round the dab centre, takes the level and scale of the
// anti-alias rule, and carries the sub-pixel position.
TEST(DizovBrushParticle, RasterisedTip) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}}, 32, 32);
  Rig rig(128, 128, 4, 7, 3);
  mixing_test::UseTips(rig.info, tips.get());
  rig.info.SetType(BRUSH_BITMAP);
  rig.brush.SetType(BRUSH_BITMAP);
  auto f = rig.Dab(40.25, 50.75, 8);  // size 16 of a 32-pixel tip: t = 0.5, level 1, scale 1
  f.sizeFactor[0] = 16;
  f.angle = 0;
  D::CParticle p;
  ASSERT_TRUE(D::GetParticle(&rig.info, &f, &rig.brush, true, p, false, true));
  ASSERT_NE(p.mask, nullptr);
  EXPECT_EQ(p.color, nullptr);
  EXPECT_EQ(p.width, 19);  // 16 -> 19
  EXPECT_EQ(p.height, 19);
  EXPECT_DOUBLE_EQ(p.left, 40.25 - 9.5);
  EXPECT_EQ(p.leftInt, 30);
  EXPECT_EQ(p.topInt, 41);
  EXPECT_EQ(p.maskOfsX, -37);
  EXPECT_EQ(p.maskOfsY, -44);
  // The disc is dark: its density is high at the centre and 0 at the margin.
  EXPECT_GT(p.mask->PixelGet(9, 9).v, 200);
  EXPECT_EQ(p.mask->PixelGet(0, 0).v, 0);
  // Measuring only allocates nothing.
  D::CParticle m;
  ASSERT_TRUE(D::GetParticle(&rig.info, &f, &rig.brush, true, m, true, true));
  EXPECT_EQ(m.mask, nullptr);
  EXPECT_EQ(m.width, 19);
  // Without a material there is no particle.
  rig.info.unified.Stroke(0).SetMaterial(nullptr);
  D::CParticle none;
  EXPECT_FALSE(D::GetParticle(&rig.info, &f, &rig.brush, true, none, false, true));
}

// Mirror 1 flips the tip left to right: an asymmetric tip's particle is the mirror image.
TEST(DizovBrushParticle, MirroredTip) {
  CStrokeMaterialMulti set;
  CImage32 img(9, 9);
  img.Fill(TBpp32{255, 255, 255, 255});
  for (int y = 0; y < 9; ++y) img.PixelSet(1, y, TBpp32{0, 0, 0, 255});  // dark left column
  set.Set(&img, 0, 0);
  Rig rig(64, 64, 4);
  mixing_test::UseTips(rig.info, &set);
  rig.info.SetType(BRUSH_BITMAP);
  rig.update.antiAlias = false;
  auto f = rig.Dab(20, 20, 4.5);
  f.sizeFactor[0] = 9;
  D::CParticle a, b;
  ASSERT_TRUE(D::GetParticle(&rig.info, &f, &rig.brush, true, a, false, false));
  f.mirror = 1;
  ASSERT_TRUE(D::GetParticle(&rig.info, &f, &rig.brush, true, b, false, false));
  ASSERT_EQ(a.width, b.width);
  int differ = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      EXPECT_EQ(a.mask->PixelGet(x, y).v, b.mask->PixelGet(a.width - 1 - x, y).v) << x << "," << y;
      differ += a.mask->PixelGet(x, y).v != b.mask->PixelGet(x, y).v;
    }
  }
  EXPECT_GT(differ, 0);
}

// The selection keeps only what lies inside it.
TEST(DizovBrushParticle, SelectionMasksTheParticle) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}}, 16, 16);
  Rig rig(64, 64, 4);
  CImageTile<CImage8, 128> sel;
  sel.Resize(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 20; ++x) sel.PixelSet(x, y, TBpp8{255});  // left part selected
  }
  rig.Bind(4, &sel);
  mixing_test::UseTips(rig.info, tips.get());
  rig.info.SetType(BRUSH_BITMAP);
  rig.brush.SetType(BRUSH_BITMAP);
  auto f = rig.Dab(20, 20, 8);
  f.sizeFactor[0] = 16;
  D::CParticle p;
  ASSERT_TRUE(D::GetParticle(&rig.info, &f, &rig.brush, true, p, false, false));
  D::ApplyMaskParticle(rig.brush.Buffer(), p);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.leftInt + x >= 20) {
        EXPECT_EQ(p.mask->PixelGet(x, y).v, 0) << x << "," << y;
      }
    }
  }
  EXPECT_GT(p.mask->PixelGet(20 - p.leftInt - 1, 9).v, 0);
}

// Hue jitter against Python's colorsys in single precision with the same shift (the shift is
// computed here from the same uniform number), within 1.
TEST(DizovBrushParticle, HueJitterMatchesColorsys) {
  if (!velmio::testing_python::PythonHas({})) return;
  struct Case {
    TBpp32 c;
    int percent;
  };
  const Case cases[] = {{TBpp32{10, 200, 30, 255}, 50},  {TBpp32{250, 20, 20, 255}, 100},
                        {TBpp32{0, 0, 255, 128}, 10},    {TBpp32{90, 90, 91, 255}, 100},
                        {TBpp32{17, 200, 240, 255}, 25}, {TBpp32{255, 255, 0, 255}, 75},
                        {TBpp32{1, 2, 3, 255}, 100},     {TBpp32{128, 64, 200, 255}, 1}};
  std::string script = "import colorsys\nrows=[";
  std::vector<TBpp32> ours;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    NRandSeed(77 + i);
    TBpp32 got = c.c;
    D::ApplyHueJitter(got, c.percent);
    ours.push_back(got);
    NRandSeed(77 + i);
    const float u = float(FRand());
    const int a = c.percent * 360;
    const int shift = int(u * float(a / 100)) - a / 200;
    char row[96];
    std::snprintf(row, sizeof row, "(%d,%d,%d,%d),", c.c.r, c.c.g, c.c.b, shift);
    script += row;
  }
  script +=
      "]\nfor r,g,b,s in rows:\n"
      "  h,sa,v=colorsys.rgb_to_hsv(r/255,g/255,b/255)\n"
      "  h=(h*360+s)%360\n"
      "  R,G,B=colorsys.hsv_to_rgb(h/360,sa,v)\n"
      "  print(int(R*255),int(G*255),int(B*255))\n";
  FILE* py = popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r");
  ASSERT_NE(py, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    int r = -1, g = -1, b = -1;
    ASSERT_EQ(std::fscanf(py, "%d %d %d", &r, &g, &b), 3);
    EXPECT_NEAR(ours[i].r, r, 1) << i;
    EXPECT_NEAR(ours[i].g, g, 1) << i;
    EXPECT_NEAR(ours[i].b, b, 1) << i;
    EXPECT_EQ(ours[i].a, cases[i].c.a);
  }
  pclose(py);
}

TEST(DizovBrushParticle, HueJitterLeavesGreysAndDrawsOnce) {
  for (const TBpp32 grey : {TBpp32{0, 0, 0, 255}, TBpp32{255, 255, 255, 255},
                            TBpp32{77, 77, 77, 9}}) {
    NRandSeed(5);
    TBpp32 c = grey;
    D::ApplyHueJitter(c, 100);
    EXPECT_EQ(c.Value(), grey.Value());
    // One uniform number was drawn also for a grey.
    const int next = NRand();
    NRandSeed(5);
    (void)FRand();
    EXPECT_EQ(NRand(), next);
  }
  TBpp32 c{10, 20, 30, 255};
  D::ApplyHueJitter(c, 0);
  EXPECT_EQ(c.Value(), (TBpp32{10, 20, 30, 255}).Value());
}

TEST(DizovBrushParticle, IntervalAlpha) {
  struct Case {
    double alpha, power, want;
  };
  for (const Case c : {Case{0.5, 1.0, 0.5}, Case{0.5, 2.0, 0.5}, Case{0.5, 0.5, 1 - std::sqrt(0.5)},
                       Case{1.0, 0.5, 1 - std::sqrt(0.001)}}) {
    double a = c.alpha;
    D::ApplyIntervalAlpha(a, c.power);
    EXPECT_NEAR(a, c.want, 1e-12);
  }
}

// Bitmap dabs land on every depth: the work image of colour layers in the foreground colour,
// the 16/8-bit layer as density, the 1-bit layer set, or cleared by a light colour.
TEST(DizovBrushParticle, BitmapOnEveryDepth) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}}, 16, 16);
  for (int kind = 1; kind <= 5; ++kind) {
    for (const bool light : {false, true}) {
      Rig rig(64, 64, kind, 5, 2);
      mixing_test::UseTips(rig.info, tips.get());
      rig.info.SetType(BRUSH_BITMAP);
      rig.update.colorFore = light ? TBpp32{240, 240, 240, 255} : TBpp32{0, 0, 200, 255};
      for (int y = 0; kind == 1 && light && y < 64; ++y) {
        for (int x = 0; x < 64; ++x) rig.l1.PixelSet(x, y, TBpp1{1});
      }
      auto f = rig.Dab(20, 20, 8);
      f.sizeFactor[0] = 16;
      bool drew = false;
      rig.brush.SetType(BRUSH_BITMAP);
      D::DrawBitmap(&rig.brush, &f, drew);
      EXPECT_TRUE(drew);
      EXPECT_LE(f.update.x, 11);
      EXPECT_GE(f.update.x + f.update.width, 29);
      switch (kind) {
        case 5:
        case 4: {
          const TBpp64 p = rig.density.densU64[0].PixelGet(25, 22);
          EXPECT_EQ(p.a, 65535) << kind;
          EXPECT_EQ(p.r, Bpp64(rig.update.colorFore).r);
          EXPECT_EQ(rig.density.densU64[0].PixelGet(5, 5).a, 0);
          break;
        }
        case 3:
          EXPECT_EQ(rig.l16.PixelGet(20, 20).v, 65535 - 257 * ARGB2Y(rig.update.colorFore));
          break;
        case 2:
          EXPECT_EQ(rig.l8.PixelGet(20, 20).v, 255 - ARGB2Y(rig.update.colorFore));
          break;
        default:
          EXPECT_EQ(rig.l1.PixelGet(20, 20).v, light ? 0 : 1);
          EXPECT_EQ(rig.l1.PixelGet(2, 2).v, light ? 1 : 0);
          break;
      }
    }
  }
}

// A scatter dab moves its particle within the radius and the colour tip keeps its own colours
// when apply-fore-colour is off.
TEST(DizovBrushParticle, ScatterColourTip) {
  auto tips = mixing_test::Tips({TBpp32{0, 200, 0, 255}}, 16, 16);
  Rig rig(64, 64, 5);
  mixing_test::UseTips(rig.info, tips.get());
  rig.info.SetType(BRUSH_SCATTER);
  rig.brush.SetType(BRUSH_SCATTER);
  rig.info.property.value[6] = 0;  // own colours
  rig.info.property.value[1] = 100;
  rig.info.property.value[2] = 0;
  auto f = rig.Dab(32, 32, 8);
  f.prevX = 30;
  D::GetParticleParam(&rig.info, &rig.brush, &f);
  EXPECT_LE(std::hypot(f.x - 32, f.y - 32), 8.0);
  bool drew = false;
  D::DrawScatter(&rig.brush, &f, drew);
  ASSERT_TRUE(drew);
  const TBpp64 p = rig.density.densU64[0].PixelGet(int(f.x), int(f.y));
  EXPECT_EQ(p.g, 200 * 257);
  EXPECT_EQ(p.r, 0);
}

}  // namespace
}  // namespace kelm
