// Brush previews: the sample stroke, the engine backgrounds, full and list pictures drawn
// through the real engine, the missing-resource mark and the tip pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dizov/brush/brush_preview.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke.h"

namespace kelm {
namespace {

using P = CBrushPreview;

std::vector<uint32_t> Pixels(const CImage32& img) {
  std::vector<uint32_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelGet(x, y).Value());
  }
  return out;
}

size_t Opaque(const CImage32& img) {
  size_t n = 0;
  for (uint32_t v : Pixels(img)) n += (v >> 24) != 0;
  return n;
}

CBrushInfo Pen(double size) {
  CBrushInfo b;
  b.SetPen();
  b.size = b.baseSize = size;
  return b;
}

// 200 x 60: x 10 .. 190, amplitude 15 about y 30, first up; pressure 0 at both ends, 1 at the
// middle point; the azimuth by handedness; size min(0.5 h, size).
TEST(DizovBrushPreview, SampleStroke) {
  CBrushInfo b = Pen(100);
  CBrushStroke s;
  P::SetRightHanded(true);
  P::CreatePreviewStroke(200, 60, &b, &s);
  ASSERT_EQ(s.Num(), 65);
  EXPECT_DOUBLE_EQ(b.size, 30);
  struct Case {
    int i;
    double x, y, pressure;
  };
  const double q = std::sin(0.5 * std::numbers::pi / 2);
  const Case cases[] = {{0, 10, 30, 0},    {16, 55, 15, q},   {32, 100, 30, 1},
                        {48, 145, 45, q},  {64, 190, 30, 0}};
  for (const Case& c : cases) {
    const CStrokePoint& p = *s.Data(c.i);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.i;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.i;
    EXPECT_NEAR(p.pressure, c.pressure, 1e-12) << c.i;
    EXPECT_EQ(p.azimuth, 0.25);
    EXPECT_DOUBLE_EQ(p.speed, c.i / 64.0);
  }
  P::SetRightHanded(false);
  CBrushStroke left;
  P::CreatePreviewStroke(200, 60, &b, &left);
  EXPECT_EQ(left.Data(10)->azimuth, 0.75);
  P::SetRightHanded(true);
}

// A brush of size 100 in a 40-pixel-high picture is drawn at 20 and is 100 again afterwards;
// one seed gives one picture.
TEST(DizovBrushPreview, SizeRestoredAndOneSeedOnePicture) {
  for (TBrushType t : {BRUSH_PEN, BRUSH_AIR, BRUSH_UNIFIED}) {
    CBrushInfo b = Pen(100);
    b.SetType(t);
    b.size = b.baseSize = 100;
    // The unified brush varies its colour per stroke from the shared generator.
    b.unified.Stroke(0).colorJitter.hue = 100;
    b.unified.Stroke(0).colorJitter.light = 60;
    CImage32 one(120, 40), two(120, 40), other(120, 40);
    P::Draw(&b, one, 7);
    EXPECT_DOUBLE_EQ(b.size, 100) << t;
    EXPECT_DOUBLE_EQ(b.baseSize, 100) << t;
    EXPECT_GT(Opaque(one), 100u);
    P::Draw(&b, two, 7);
    EXPECT_TRUE(Pixels(one) == Pixels(two)) << t;
    P::Draw(&b, other, 8);
    if (t == BRUSH_UNIFIED) {
      EXPECT_FALSE(Pixels(one) == Pixels(other));
    }
  }
  // The stroke is drawn at 20: nothing is painted farther than 10 (plus a pixel of edge) from
  // the sine line, which stays between y 10 and 30 in a 40-high picture.
  CBrushInfo b = Pen(100);
  CImage32 only(120, 40);
  P::DrawStrokeOnly(&b, only, 1);
  EXPECT_GT(Opaque(only), 500u);
  for (int x = 0; x < 120; ++x) EXPECT_EQ(only.PixelGet(x, 0).Value() >> 24, 0u) << x;
}

TEST(DizovBrushPreview, EngineBackgrounds) {
  struct Case {
    TBrushType type;
    uint32_t at00, at_cell;  // pixel (0, 0) and the first pixel of the next square
    int cell;
  };
  // The checker's cell is its period: squares of half of it.
  const int small = CDizov::MagShift(4) / 2, large = 8 * CDizov::MagShift(4) / 2;
  const Case cases[] = {
      {BRUSH_PEN, 0, 0, small},
      {BRUSH_ERASE, 0xFFB0B0B0u, 0xFFB0B0B0u, small},
      {BRUSH_BLUR, 0xFFFFFFFFu, 0xFF404040u, small},
      {BRUSH_FINGER, 0xFFFFFFFFu, 0xFF404040u, small},
      {BRUSH_SCATTER_MIX, 0xFFFFFFFFu, 0xFF404040u, small},
      {BRUSH_LIQUIFY, 0xFFFFFFFFu, 0xFFA0A0A0u, large},
  };
  for (const Case& c : cases) {
    CBrushInfo b;
    if (c.type == BRUSH_LIQUIFY) {
      b.SetLiquify();
    } else {
      b.SetType(c.type);
    }
    CImage32 img(80, 40);
    img.Fill(TBpp32{});
    P::DrawBG(&b, img);
    EXPECT_EQ(img.PixelGet(0, 0).Value(), c.at00) << c.type;
    EXPECT_EQ(img.PixelGet(c.cell, 0).Value(), c.at_cell) << c.type;
    if (c.cell > 1) {
      EXPECT_EQ(img.PixelGet(c.cell - 1, 0).Value(), c.at00) << c.type;
    }
  }
  // A set background colour wins; a unified brush mixing on the layer gets the stripes.
  P::SetBG(TBpp32::FromValue(0xFF123456u));
  CBrushInfo pen = Pen(10);
  CImage32 img(8, 8);
  P::DrawBG(&pen, img);
  EXPECT_EQ(img.PixelGet(5, 5).Value(), 0xFF123456u);
  P::SetBG(TBpp32{});
  CBrushInfo u;
  u.SetUnified();
  u.unified.SetDest(CBrushUnified::DEST_LAYER);
  u.unified.Stroke(0).SetMixColor(CBrushUnifiedStroke::MIX_BLUR);
  P::DrawBG(&u, img);
  const uint32_t want[] = {0xFF808080u, 0xFF808080u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF808080u};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(img.PixelGet(x, 3).Value(), want[x]) << x;
}

// An eraser's preview: grey with the stroke erased, so the checkerboard shows through it.
TEST(DizovBrushPreview, EraserShowsCheckerThroughStroke) {
  CBrushInfo b;
  b.SetEraser();
  b.size = b.baseSize = 12;
  CImage32 img(100, 30);
  P::Draw(&b, img, 3);
  // Along the stroke's middle (x 50, y 15) the merge's checker shows; at the top corner the
  // grey engine background.
  EXPECT_EQ(img.PixelGet(99, 0).Value(), 0xFFB0B0B0u);
  const uint32_t mid = img.PixelGet(50, 15).Value();
  EXPECT_TRUE(mid == 0xFFFFFFFFu || mid == 0xFFE8E8E8u) << std::hex << mid;
}

// List pictures: the stroke alone on a transparent picture, drawn on a copy of the brush; a
// tip file that cannot be loaded marks the picture.
TEST(DizovBrushPreview, ListPictures) {
  CBrushInfo b = Pen(40);
  CImage32 img(175, 35);
  P::DrawForList(&b, img, 0);
  EXPECT_GT(Opaque(img), 800u);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0u);
  EXPECT_DOUBLE_EQ(b.size, 40);
  CBrushInfo bm;
  bm.SetBitmap();
  bm.unified.Stroke(0).tips.at(0).SetFile(L"no such tip \U0001F58C.png");
  CImage32 marked(175, 35);
  P::DrawForList(&bm, marked, 0);
  struct Px {
    int x, y;
    uint32_t v;
  };
  for (const Px& p : {Px{2, 2, 0xFF000000u}, Px{11, 11, 0xFF000000u}, Px{3, 8, 0xFF000000u},
                      Px{4, 4, 0xFFFFFFFFu}, Px{9, 9, 0xFFFFFFFFu}, Px{6, 7, 0xFFFFFFFFu}}) {
    EXPECT_EQ(marked.PixelGet(p.x, p.y).Value(), p.v) << p.x << "," << p.y;
  }
  EXPECT_EQ(marked.PixelGet(12, 12).Value() >> 24, 0u);
  EXPECT_EQ(marked.PixelGet(1, 1).Value() >> 24, 0u);
  // A unified brush whose image tip cannot be loaded is marked too; one with a circle tip only
  // is not.
  for (const bool missing : {true, false}) {
    CBrushInfo u;
    u.SetUnified();
    u.size = u.baseSize = 20;
    if (missing) {
      CBrushUnifiedTip& t = u.unified.Stroke(0).tips.at(0);
      t.SetType(CBrushUnifiedTip::TYPE_BMP);
      t.SetFile(L"no such tip.png");
    }
    CImage32 pic(175, 35);
    P::DrawForList(&u, pic, 0);
    EXPECT_EQ(pic.PixelGet(2, 2).Value() == 0xFF000000u, missing);
    EXPECT_EQ(pic.PixelGet(4, 4).Value() == 0xFFFFFFFFu, missing);
  }
}

TEST(DizovBrushPreview, UnifiedSubStrokeAndTips) {
  CBrushInfo u;
  u.SetUnified();
  u.size = u.baseSize = 20;
  CImage32 img(90, 30);
  img.Fill(TBpp32::FromValue(0xFF010203u));
  EXPECT_EQ(P::DrawUnifiedStroke(&u, img, 3, 0), "");
  EXPECT_EQ(img.PixelGet(40, 15).Value(), 0xFF010203u);
  P::DrawUnifiedStroke(&u, img, 0, 0);
  EXPECT_NE(img.PixelGet(45, 15).Value(), 0xFF010203u);
  // Tip pictures: a circle of radius 0.85 r in the colour; an empty tip the light checker.
  CImage32 tip(40, 40);
  tip.Fill(TBpp32{});
  P::DrawUnifiedTip(&u, tip, 0, 0, TBpp32::FromValue(0xFF00FF00u));
  EXPECT_EQ(tip.PixelGet(20, 20).Value(), 0xFF00FF00u);
  EXPECT_EQ(tip.PixelGet(20, 5).Value() >> 24, 255u);   // well inside radius 17
  EXPECT_EQ(tip.PixelGet(20, 1).Value() >> 24, 0u);     // 19 from the centre: outside
  u.unified.Stroke(0).tips[0].SetType(CBrushUnifiedTip::TYPE_EMPTY);
  P::DrawUnifiedTip(&u, tip, 0, 0, TBpp32::FromValue(0xFF00FF00u));
  EXPECT_EQ(tip.PixelGet(0, 0).Value(), 0xFFD0D0D0u);
  EXPECT_EQ(tip.PixelGet(CDizov::MagShift(8) / 2, 0).Value(), 0xFFE8E8E8u);
}

// The full preview sits on the theme's checkerboard, and in the dark theme the stroke takes the
// theme's brush colour.
TEST(DizovBrushPreview, ThemeColours) {
  P::SetThemeHook(+[] {
    CBrushPreviewTheme t;
    t.dark = true;
    t.brushFore = TBpp32::FromValue(0xFFFF0000u);
    t.checker0 = TBpp32::FromValue(0xFF111111u);
    t.checker1 = TBpp32::FromValue(0xFF222222u);
    return t;
  });
  CBrushInfo b = Pen(10);
  CImage32 img(100, 30);
  P::Draw(&b, img, 0);
  EXPECT_EQ(img.PixelGet(0, 0).Value(), 0xFF111111u);
  EXPECT_EQ(img.PixelGet(CDizov::MagShift(8) / 2, 0).Value(), 0xFF222222u);
  const TBpp32 red = img.PixelGet(50, 15);
  EXPECT_GT(red.r, 0xF0);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.b, 0);
  P::SetThemeHook(nullptr);
  P::Draw(&b, img, 0);
  const TBpp32 black = img.PixelGet(50, 15);
  EXPECT_LT(black.r, 0x10);
  EXPECT_EQ(black.r, black.g);
  // A null brush still gets the checkerboard.
  CImage32 none(20, 20);
  P::Draw(nullptr, none, 0);
  EXPECT_EQ(none.PixelGet(0, 0).Value(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kelm
