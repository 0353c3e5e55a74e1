// The roller: strip pieces from the last three dab centres, materials along the strip, colouring
// and the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "kelm/base/hash_murmur.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/stroke/stroke_path.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/dizov/brush/brush_mixing_test_util.h"
#include "tests/kelm/fill/circle_test_util.h"

namespace kelm {
namespace {

using brush_test::Rig;
using D = CDizovBrushDraw;

TEST(DizovBrushRoller, AddPosQuads) {
  CDizovBrushRoller r;
  std::vector<CVector2<double>> quad;
  double run = -1;
  EXPECT_FALSE(r.AddPos(0, 0, 2, quad, run));
  EXPECT_FALSE(r.AddPos(10, 0, 2, quad, run));
  EXPECT_TRUE(quad.empty());
  EXPECT_EQ(run, -1);
  // The far edge is square to the newest step (straight down).
  ASSERT_TRUE(r.AddPos(10, 10, 2, quad, run));
  EXPECT_DOUBLE_EQ(run, 10 / 4.0);
  const double want[4][2] = {{0, -2}, {12, 0}, {8, 0}, {0, 2}};
  ASSERT_EQ(quad.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quad[size_t(i)].x, want[i][0], 1e-12) << i;
    EXPECT_NEAR(quad[size_t(i)].y, want[i][1], 1e-12) << i;
  }
  // A fourth centre drops the oldest.
  quad.clear();
  ASSERT_TRUE(r.AddPos(10, 20, 2, quad, run));
  EXPECT_EQ(r.points.size(), 3u);
  EXPECT_DOUBLE_EQ(run, 10 / 4.0);
  EXPECT_NEAR(quad[0].x, 12, 1e-12);
  EXPECT_NEAR(quad[0].y, 0, 1e-12);
}

TEST(DizovBrushRoller, MaterialOrder) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 1, 255}, TBpp32{0, 0, 2, 255},
                                 TBpp32{0, 0, 3, 255}},
                                8, 8);
  CBrushInfo info;
  info.SetType(BRUSH_ROLLER);
  mixing_test::UseTips(info, tips.get());
  const auto index = [&](CStrokeMaterial* m) {
    for (int i = 0; i < 3; ++i) {
      if (m == tips->SM(i)) return i;
    }
    return -1;
  };
  struct Case {
    int repeat, random, i, want;
  };
  for (const Case c : {Case{1, 0, 0, 0}, Case{1, 0, 4, 1}, Case{0, 0, 1, 1}, Case{0, 0, 2, 2},
                       Case{0, 0, 7, 2}}) {
    info.property.value[4] = c.repeat;
    info.property.value[5] = c.random;
    EXPECT_EQ(index(CDizovBrushRoller::MaterialOld(c.i, 2, &info, 99)), c.want) << c.i;
  }
  info.property.value[4] = 1;
  info.property.value[5] = 1;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(index(CDizovBrushRoller::MaterialOld(i, 2, &info, 99)),
              int(NRandHashPosi(uint64_t(i), 99) % 3));
  }
}

// Black takes the foreground colour and white the background exactly; greys keep their value
// under a hue shift; a hue of 100 turns by a whole circle.
TEST(DizovBrushRoller, ApplyColor) {
  Rig rig(16, 16, 4);
  rig.info.SetType(BRUSH_ROLLER);
  rig.update.colorFore = TBpp32{10, 20, 30, 255};
  rig.update.colorBG = TBpp32{200, 210, 220, 255};
  CImage32 img(3, 1);
  img.PixelSet(0, 0, TBpp32{0, 0, 0, 255});
  img.PixelSet(1, 0, TBpp32{255, 255, 255, 128});
  img.PixelSet(2, 0, TBpp32{0, 0, 255, 255});
  auto f = rig.Dab(5, 5, 3);
  CDizovBrushRoller::ApplyColor(0, &img, &f, 1);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), rig.update.colorFore.Value());
  EXPECT_EQ(img.PixelGet(1, 0).Value(), (TBpp32{200, 210, 220, 128}).Value());
  // Red (grey 85): (170 x fore + 85 x back) / 255 rounded.
  const auto mix = [](int f, int b) {
    const uint32_t t = uint32_t(170 * f + 85 * b);
    return int((((t + 1) >> 8) + t + 1) >> 8);
  };
  EXPECT_EQ(img.PixelGet(2, 0).r, mix(30, 220));

  rig.info.property.value[0] = 0;  // no fore colour
  rig.info.property.value[1] = 100;
  CImage32 hue(2, 1);
  hue.PixelSet(0, 0, TBpp32{40, 180, 90, 255});
  hue.PixelSet(1, 0, TBpp32{77, 77, 77, 255});
  CDizovBrushRoller::ApplyColor(3, &hue, &f, 1);
  TBpp32 want{40, 180, 90, 255};
  int h = 0, s = 0, v = 0;
  RGB2HSV_INT(want, &h, &s, &v);
  HSV2RGB_INT(h, s, v, &want);
  EXPECT_EQ(hue.PixelGet(0, 0).Value(), want.Value());
  EXPECT_EQ(hue.PixelGet(1, 0).Value(), (TBpp32{77, 77, 77, 255}).Value());

  // Jitter 100, hue 0: shift = (a mod 1800) - 3600, -360 .. -180.1 degrees.
  rig.info.property.value[1] = 0;
  rig.info.property.value[2] = 100;
  CImage32 j(1, 1);
  j.PixelSet(0, 0, TBpp32{0, 0, 255, 255});  // hue 0
  CDizovBrushRoller::ApplyColor(5, &j, &f, 1);
  const int shift = int(NRandHashPosi(5, 1) % 1800) - 3600;
  TBpp32 red{0, 0, 255, 255};
  RGB2HSV_INT(red, &h, &s, &v);
  h += shift;
  while (h < 0) h += 3600;
  HSV2RGB_INT(h, s, v, &red);
  EXPECT_EQ(j.PixelGet(0, 0).Value(), red.Value());
}

// The colouring by grey level, pixel for pixel against its rule: every sum r + g + b, in every
// channel order, row lengths around the eight-pixel steps, extreme and mixed colour pairs;
// alpha stays. Over a part of the image only that part changes, cut where it leaves the image.
TEST(DizovBrushRoller, GreysTakeTheColoursByTheRuleAtEverySum) {
  Rig rig(16, 16, 4);
  rig.info.SetType(BRUSH_ROLLER);
  const auto rule = [](TBpp32 p, TBpp32 fore, TBpp32 back) {
    const uint32_t u = (uint32_t(p.r) + p.g + p.b) / 3;
    const auto ch = [u](uint32_t fc, uint32_t bc) {
      const uint32_t t = (255 - u) * fc + u * bc;
      return uint8_t((((t + 1) >> 8) + t + 1) >> 8);
    };
    return TBpp32{ch(fore.b, back.b), ch(fore.g, back.g), ch(fore.r, back.r), p.a};
  };
  // Pixel j of a row: sum j mod 766 split over the channels in an order that turns with the row.
  const auto source = [](int j, int y) {
    const int sum = (j + 97 * y) % 766;
    int c[3];
    c[0] = std::min(sum, 255);
    c[1] = std::min(sum - c[0], 255);
    c[2] = sum - c[0] - c[1];
    const int k = y % 3;
    return TBpp32{uint8_t(c[k]), uint8_t(c[(k + 1) % 3]), uint8_t(c[(k + 2) % 3]),
                  uint8_t(j * 37 + y)};
  };
  struct Pair {
    TBpp32 fore, back;
  };
  const Pair pairs[] = {{{0, 0, 0, 255}, {255, 255, 255, 255}},
                        {{255, 255, 255, 255}, {0, 0, 0, 255}},
                        {{10, 20, 30, 255}, {200, 210, 220, 0}},
                        {{255, 0, 128, 255}, {1, 254, 127, 255}}};
  for (const Pair& pair : pairs) {
    rig.update.colorFore = pair.fore;
    rig.update.colorBG = pair.back;
    auto f = rig.Dab(5, 5, 3);
    for (const int w : {1, 7, 8, 9, 16, 23, 766}) {
      const int h = w == 766 ? 3 : 766 / w + 2;
      CImage32 img(w, h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) img.PixelSet(x, y, source(y * w + x, y));
      }
      CImage32 part(img);
      CDizovBrushRoller::ApplyColor(0, &img, &f, 1);
      const NRECT r(w / 3 - 2, 1, w, h - 2);
      CDizovBrushRoller::ApplyColor(0, &part, r, &f, 1);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const TBpp32 was = source(y * w + x, y), want = rule(was, pair.fore, pair.back);
          ASSERT_EQ(img.PixelGet(x, y).Value(), want.Value()) << w << " " << x << "," << y;
          const bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          ASSERT_EQ(part.PixelGet(x, y).Value(), (in ? want : was).Value())
              << w << " " << x << "," << y;
        }
      }
    }
  }
}

// Colouring the strip in place gives the strip of tips coloured beforehand: two graded tips of
// different widths (the second cut by the strip's end), on 32- and 64-bit layers, dab by dab.
TEST(DizovBrushRoller, ColouredStripEqualsTipsColouredFirst) {
  const auto graded = [](int w, int h, int seed) {
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        img.PixelSet(x, y, TBpp32{uint8_t(x * 11 + seed), uint8_t(y * 13), uint8_t(x * y + seed),
                                  uint8_t(128 + x + y)});
      }
    }
    return img;
  };
  const CImage32 tips[2] = {graded(16, 16, 3), graded(24, 16, 90)};
  for (const int kind : {4, 5}) {
    Rig plain(96, 64, kind), first(96, 64, kind);
    const TBpp32 fore{10, 200, 30, 255}, back{240, 20, 120, 255};
    CStrokeMaterialMulti raw, coloured;
    for (int i = 0; i < 2; ++i) {
      raw.Set(&tips[i], i, 0);
      CImage32 c(tips[i]);
      plain.info.SetType(BRUSH_ROLLER);
      plain.update.colorFore = fore;
      plain.update.colorBG = back;
      auto f = plain.Dab(5, 5, 3);
      CDizovBrushRoller::ApplyColor(i, &c, &f, 1);
      coloured.Set(&c, i, 0);
    }
    for (Rig* rig : {&plain, &first}) {
      const bool colourHere = rig == &plain;
      mixing_test::UseTips(rig->info, colourHere ? &raw : &coloured);
      rig->info.SetType(BRUSH_ROLLER);
      rig->brush.SetType(BRUSH_ROLLER);
      rig->info.property.value[0] = colourHere ? 1 : 0;
      rig->update.colorFore = fore;
      rig->update.colorBG = back;
      CStrokePoint p;
      rig->brush.ResizeStrokeBuffer(&rig->stroke, &rig->update, p);
      for (int i = 0; i < 7; ++i) {
        auto f = rig->Dab(14 + 9 * i, 30 + (i % 3) * 2, 9);
        rig->Draw(BRUSH_ROLLER, f);
      }
    }
    ASSERT_TRUE(plain.info.ApplyColor());
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 96; ++x) {
        if (kind == 4) {
          ASSERT_EQ(plain.density.dens32.PixelGet(x, y).Value(),
                    first.density.dens32.PixelGet(x, y).Value()) << x << "," << y;
        } else {
          ASSERT_EQ(plain.density.densU64[0].PixelGet(x, y).Value(),
                    first.density.densU64[0].PixelGet(x, y).Value()) << x << "," << y;
        }
      }
    }
  }
}

// Dabs 1 and 2 only feed the roller; dab 3 maps the piece between dabs 1 and 2; the strip's run
// follows the painted distance.
TEST(DizovBrushRoller, DrawsFromTheThirdDab) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}, TBpp32{0, 0, 0, 255}}, 16, 16);
  for (const int kind : {5, 4, 3, 2, 1}) {
    Rig rig(96, 64, kind);
    mixing_test::UseTips(rig.info, tips.get());
    rig.info.SetType(BRUSH_ROLLER);
    rig.brush.SetType(BRUSH_ROLLER);
    rig.info.property.value[0] = 0;
    CStrokePoint p;
    rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, p);
    int drawn = 0;
    for (int i = 0; i < 3; ++i) {
      auto f = rig.Dab(20 + 16 * i, 30, 8);
      drawn += rig.Draw(BRUSH_ROLLER, f);
      if (i < 2) {
        EXPECT_EQ(drawn, 0);
      }
    }
    EXPECT_EQ(drawn, 1) << kind;
    EXPECT_DOUBLE_EQ(rig.brush.Roller(0, 0).total, 16 / 16.0 * (16 / 16.0));
    // The piece covers x 20..36, rows 22..38, and nothing beyond the middle centre.
    switch (kind) {
      case 5: EXPECT_GT(rig.density.densU64[0].PixelGet(28, 30).a, 0); break;
      case 4: EXPECT_GT(rig.density.dens32.PixelGet(28, 30).a, 0); break;
      case 3: EXPECT_GT(rig.density.densU16[0].PixelGet(28, 30).v, 0); break;
      default: EXPECT_GT(rig.density.dens8.PixelGet(28, 30).v, 0); break;
    }
    if (kind == 4) {
      EXPECT_EQ(rig.density.dens32.PixelGet(45, 30).a, 0);
    }
  }
}

// With one cycle on, drawing stops once the strip has run through every material.
TEST(DizovBrushRoller, OneCycleStops) {
  auto tips = mixing_test::Tips({TBpp32{0, 0, 0, 255}, TBpp32{0, 0, 0, 255},
                                 TBpp32{0, 0, 0, 255}},
                                16, 16);
  Rig rig(400, 64, 2);
  mixing_test::UseTips(rig.info, tips.get());
  rig.info.SetType(BRUSH_ROLLER);
  rig.brush.SetType(BRUSH_ROLLER);
  rig.info.property.value[0] = 0;
  rig.info.property.value[3] = 1;
  CStrokePoint p;
  rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, p);
  int drawn = 0;
  for (int i = 0; i < 12; ++i) {
    auto f = rig.Dab(20 + 16 * i, 30, 8);
    drawn += rig.Draw(BRUSH_ROLLER, f);
  }
  // Each piece runs one material: pieces 1, 2, 3 draw, then the cycle is done.
  EXPECT_EQ(drawn, 3);
  EXPECT_DOUBLE_EQ(rig.brush.Roller(0, 0).total, 3);
}

// The unified brush's roller tips: an n x n disc image, n = trunc(2r) + 2, and a path outline
// fitted to a box trunc(2r) + 2 high keeping its aspect.
TEST(DizovBrushRoller, RollerTips) {
  CImage8 disc;
  D::GetRollerTipCircle(disc, 4.5, 200, false);
  ASSERT_EQ(disc.Width(), 11);
  ASSERT_EQ(disc.Height(), 11);
  EXPECT_EQ(disc.PixelGet(5, 5).v, 200);
  EXPECT_EQ(disc.PixelGet(0, 0).v, 0);
  EXPECT_EQ(disc.PixelGet(10, 5).v, 0);
  CImage32 colour;
  D::GetRollerTipCircle(colour, 3.2, TBpp32{10, 20, 30, 255}, 255, true);
  ASSERT_EQ(colour.Width(), 8);
  EXPECT_EQ(colour.PixelGet(4, 4).Value(), (TBpp32{10, 20, 30, 255}).Value());

  CStrokePath path;
  path.Set(CStrokePath::PathRect());
  CImage8 square;
  D::GetRollerTipPath(square, path, 5.0, 255, false);
  EXPECT_EQ(square.Height(), 12);
  EXPECT_EQ(square.Width(), 12);
  EXPECT_EQ(square.PixelGet(6, 6).v, 255);
  int filled = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) filled += square.PixelGet(x, y).v == 255;
  }
  EXPECT_GT(filled, 100);
}

// A set of `n` solid opaque black tips of w x h: every mipmap level of such a tip is solid too.
std::unique_ptr<CStrokeMaterialMulti> RollerSolidTips(int n, int w, int h) {
  auto set = std::make_unique<CStrokeMaterialMulti>();
  CImage32 img(w, h);
  img.Fill(TBpp32{0, 0, 0, 255});
  for (int i = 0; i < n; ++i) set->Set(&img, i, 0);
  return set;
}

// A unified brush whose sub-stroke 0 rolls `tips` bitmap tips from the set.
void UseUnifiedRoller(Rig& rig, CStrokeMaterialMulti* set, int tips, bool materialColour,
                      bool mono) {
  rig.info.SetType(BRUSH_UNIFIED);
  rig.info.unified.SetDest(mono ? CBrushUnified::DEST_MONO : CBrushUnified::DEST_COLOR);
  CBrushUnifiedStroke& s = rig.info.unified.Stroke(0);
  s.SetDraw(CBrushUnifiedStroke::DRAW_ROLLER);
  s.tips.assign(size_t(tips), CBrushUnifiedTip{});
  for (CBrushUnifiedTip& t : s.tips) {
    t.SetType(CBrushUnifiedTip::TYPE_BMP);
    if (materialColour) {
      t.SetDrawColorStroke(false);
      t.SetDrawColor(CBrushUnifiedTip::COLOR_MAT);
    }
  }
  s.SetMaterial(set);
}

// The level a roller of a given width takes from a 37 x 20 tip: the largest never shrunk by more
// than half (width / height above 0.5 keeps level 0, above 0.25 level 1, ...), level 0 without
// anti-aliasing; level k is ceil(side / 2^k) on each side.
TEST(DizovBrushRoller, UnifiedMipmapLevels) {
  auto set = RollerSolidTips(2, 37, 20);
  CImage32 other(6, 6);
  other.Fill(TBpp32{0, 0, 0, 255});
  set->Set(&other, 1, 0);
  CBrushInfo info;
  info.SetUnified();
  CBrushUnifiedStroke& s = info.unified.Stroke(0);
  s.tips.assign(2, CBrushUnifiedTip{});
  s.tipIndex = CBrushUnifiedStroke::TIP_PAD;
  s.SetMaterial(set.get());
  const D::CInputData input{};
  struct Case {
    double width;
    bool aa;
    int level, w, h;
  };
  for (const Case c : {Case{10.01, true, 0, 37, 20}, Case{10, true, 1, 19, 10},
                       Case{5.01, true, 1, 19, 10}, Case{5, true, 2, 10, 5},
                       Case{2.6, true, 2, 10, 5}, Case{2.5, true, 3, 5, 3},
                       Case{0.01, true, 10, 1, 1}, Case{2.5, false, 0, 37, 20}}) {
    CStrokeMaterial* m = set->SM(0);
    CImage8* cov = CDizovBrushRoller::Mipmap8(0, input, s, 9, c.width, c.aa);
    CImage32* col = CDizovBrushRoller::Mipmap32(0, input, s, 9, c.width, c.aa);
    EXPECT_EQ(cov, c.level == 0 ? &m->density : m->densityMipmap.levels[c.level]) << c.width;
    EXPECT_EQ(col, c.level == 0 ? &m->image : m->imageMipmap.levels[c.level]) << c.width;
    ASSERT_NE(cov, nullptr);
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(cov->Width(), c.w) << c.width;
    EXPECT_EQ(cov->Height(), c.h) << c.width;
    EXPECT_EQ(col->Width(), c.w) << c.width;
  }
  // Dab number 3 under pad order takes the last tip, and its own material.
  EXPECT_EQ(CDizovBrushRoller::MaterialUnified(3, input, s, 9), set->SM(1));
  EXPECT_EQ(CDizovBrushRoller::Mipmap8(3, input, s, 9, 2.9, true),
            set->SM(1)->densityMipmap.levels[1]);
  s.SetMaterial(nullptr);
  EXPECT_EQ(CDizovBrushRoller::Mipmap8(0, input, s, 9, 4, true), nullptr);
  EXPECT_EQ(CDizovBrushRoller::Mipmap32(0, input, s, 9, 4, true), nullptr);
}

// A unified roller lays its bitmap tips at the level for its width: a 37 x 20 tip rolled 4
// pixels wide (level 2, 10 x 5) draws exactly what a 10 x 5 tip of the same paint draws, for a
// simple roller (one tip, the strip at the tip's size) and one of two tips (stretched to the
// strip), into the mono and the colour target, with the colour from the dab or the material.
TEST(DizovBrushRoller, UnifiedTipsAtTheirLevel) {
  struct Out {
    std::vector<uint64_t> mono, colour;
    double total;
  };
  const auto stroke = [](int tipW, int tipH, int tips, int kind, bool materialColour, bool mono) {
    auto set = RollerSolidTips(tips, tipW, tipH);
    Rig rig(96, 64, kind);
    UseUnifiedRoller(rig, set.get(), tips, materialColour, mono);
    rig.update.colorFore = TBpp32{200, 30, 10, 255};
    rig.stroke.points.assign(1, CStrokePoint(20, 30, 1.0));
    rig.brush.SetType(BRUSH_UNIFIED);
    rig.brush.Update_Init(&rig.stroke, &rig.update, 0, 1, nullptr);
    CStrokePoint p;
    rig.brush.ResizeStrokeBuffer(&rig.stroke, &rig.update, p);
    int drawn = 0;
    for (int i = 0; i < 6; ++i) {
      auto f = rig.Dab(20 + 9 * i, 30 + (i % 2), 2);
      drawn += rig.Draw(BRUSH_UNIFIED, f);
    }
    EXPECT_GT(drawn, 0);
    return Out{circle_test::Dump(rig.density.densU16[0]), circle_test::Dump(rig.density.densU64[0]),
               rig.brush.Roller(0, 0).total};
  };
  struct Case {
    int tips, kind;
    bool materialColour, mono;
  };
  for (const Case c : {Case{1, 3, false, false}, Case{2, 3, false, false}, Case{1, 4, false, true},
                       Case{2, 1, false, false}, Case{1, 4, false, false}, Case{2, 5, false, false},
                       Case{1, 4, true, false}, Case{2, 2, true, false}}) {
    const Out big = stroke(37, 20, c.tips, c.kind, c.materialColour, c.mono);
    const Out level = stroke(10, 5, c.tips, c.kind, c.materialColour, c.mono);
    EXPECT_TRUE(big.mono == level.mono) << c.tips << " " << c.kind << " " << c.materialColour;
    EXPECT_TRUE(big.colour == level.colour) << c.tips << " " << c.kind << " " << c.materialColour;
    EXPECT_DOUBLE_EQ(big.total, level.total) << c.tips << " " << c.kind;
    const std::vector<uint64_t> blank(c.mono || c.kind == 3 || c.kind == 1 ? big.mono.size()
                                                                           : big.colour.size());
    EXPECT_TRUE((c.mono || c.kind == 3 || c.kind == 1 ? big.mono : big.colour) != blank)
        << "drew nothing " << c.tips << " " << c.kind << " " << c.materialColour;
  }
}

}  // namespace
}  // namespace kelm
