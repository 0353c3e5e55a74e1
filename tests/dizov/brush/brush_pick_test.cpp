// Colour pick-up, drawable depths, script modes and the blend's blit type.
#include <gtest/gtest.h>

#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {
namespace {

// The square spans the centre plus and minus half the size, both ends included: 100 - 8 = 92 to
// 100 + 8 = 108, so 17 x 17 = 289 points, row by row with x running fastest.
TEST(DizovBrushPick, AveragePositions) {
  // A point already in the list shows that the call appends: 1 + 289 = 290, and the square starts
  // at index 1.
  std::vector<CVector2<double>> pos{{-1, -1}};
  CDizovBrush::SetAveragePos(pos, 100, 100, 16);
  ASSERT_EQ(pos.size(), 290u);  // appended, not cleared
  EXPECT_EQ(pos[1], CVector2<double>(92, 92));
  EXPECT_EQ(pos[2], CVector2<double>(93, 92));
  EXPECT_EQ(pos[18], CVector2<double>(92, 93));
  EXPECT_EQ(pos.back(), CVector2<double>(108, 108));
}

TEST(DizovBrushPick, AverageColourWeightsByAlpha) {
  // Stays unwritten, so the alpha sum is 0 and the average has to come out as zero instead of
  // dividing by that sum.
  CImageTile<CImage32, 128> img;
  img.Resize(200, 200);
  // Half the square inside: x 92..99 in the image's right edge at 100.
  CImageTile<CImage32, 128> small;
  small.Resize(100, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 100; ++x) small.PixelSet(x, y, TBpp32{10, 20, 30, 200});
  }
  std::vector<CVector2<double>> pos;
  CDizovBrush::SetAveragePos(pos, 100, 100, 16);
  const TBpp32 a = CDizovBrush::PixelGetAverage(&small, pos);
  EXPECT_EQ(a.b, 10);
  EXPECT_EQ(a.g, 20);
  EXPECT_EQ(a.r, 30);
  // Colour is divided by the alpha sum, so points outside leave it alone; alpha is divided by the
  // number of positions, outside ones included: 200 * 136 / 289 = 94.
  EXPECT_EQ(a.a, 200 * (8 * 17) / 289);  // columns 92..99 inside
  // Transparent pixels: 0 for the colour too.
  EXPECT_EQ(CDizovBrush::PixelGetAverage(&img, pos), TBpp32{});
  EXPECT_EQ(CDizovBrush::PixelGetAverage(&img, std::vector<CVector2<double>>{}), TBpp32{});

  CImageTile<CImage64, 128> i64;
  i64.Resize(50, 50);
  i64.PixelSet(10, 10, TBpp64{1000, 2000, 3000, 60000});
  i64.PixelSet(11, 10, TBpp64{3000, 4000, 5000, 20000});
  // Fractions are cut to the pixel: the first two read (10, 10) and (11, 10), the third is outside
  // and the last is transparent. Blue is 120000000 / 80000 = 1500, and alpha is shared among all
  // four.
  const std::vector<CVector2<double>> two{{10.9, 10.2}, {11.5, 10.7}, {-0.5, 80}, {49.99, 0}};
  const TBpp64 b = CDizovBrush::PixelGetAverage(&i64, two);
  EXPECT_EQ(b.b, (1000ull * 60000 + 3000ull * 20000) / 80000);
  EXPECT_EQ(b.r, (3000ull * 60000 + 5000ull * 20000) / 80000);
  EXPECT_EQ(b.a, 80000 / 4);

  CImageTile<CImage8, 128> i8;
  i8.Resize(20, 20);
  i8.PixelSet(1, 1, TBpp8{200});
  i8.PixelSet(2, 1, TBpp8{101});
  // With no alpha this is a plain mean; the point at x = 30 lies outside and adds 0 but still
  // counts: 301 / 3 = 100.
  EXPECT_EQ(CDizovBrush::PixelGetAverage(&i8, {{1, 1}, {2, 1}, {30, 1}}), 301 / 3);
  CImageTile<CImage16, 128> i16;
  i16.Resize(20, 20);
  i16.SetTileColor(0, 0, TBpp16{7000});  // a flat cell reads its colour
  EXPECT_EQ(CDizovBrush::PixelGetAverage(&i16, {{1, 1}, {2, 1}}), 7000);
}

TEST(DizovBrushPick, DrawableDepths) {
  const std::vector<int> not16 = {4, 7, 10, 16, 17, 20, 21, -1};
  const std::vector<int> not1 = {2, 7, 8, 9, 12, 14, 15};
  // Runs past both ends of the type range, where the depths differ: an out-of-range type is
  // refused at 16 bits but accepted at 1 bit.
  for (int t = -2; t <= 23; ++t) {
    const bool d16 = std::find(not16.begin(), not16.end(), t) == not16.end() && t >= 0 && t <= 19;
    const bool d1 = std::find(not1.begin(), not1.end(), t) == not1.end();
    EXPECT_EQ(CDizovBrush::Drawable(TBrushType(t), 16), d16) << t;
    EXPECT_EQ(CDizovBrush::Drawable(TBrushType(t), 1), d1) << t;
    for (int bpp : {8, 32, 64}) EXPECT_TRUE(CDizovBrush::Drawable(TBrushType(t), bpp)) << t;
  }
}

TEST(DizovBrushPick, ScriptModes) {
  struct Case {
    TBrushType type;
    int mode;
    bool tmpEraser, colour, pen, eraser;
  };
  const Case cases[] = {
      {BRUSH_PROGRAM, 0, false, true, false, false}, {BRUSH_PROGRAM, 1, false, false, true, false},
      {BRUSH_PROGRAM, 1, true, false, false, true},  {BRUSH_PROGRAM, 2, false, false, false, false},
      {BRUSH_PEN, 1, false, false, false, false},    {BRUSH_PEN, 0, false, false, false, false},
  };
  CDizovBrush b;
  for (const Case& c : cases) {
    b.SetType(c.type);
    b.SetTmpEraser(c.tmpEraser);
    // The mode is set on the class, not on b, yet b's answers follow it. Only a program brush
    // heeds it; in mode 1 the temporary eraser turns pen into eraser.
    CDizovBrushScriptState::SetMode(c.mode);
    EXPECT_EQ(b.BsColorDensity(), c.colour) << c.type << c.mode;
    EXPECT_EQ(b.BsPen(), c.pen) << c.type << c.mode;
    EXPECT_EQ(b.BsEraser(), c.eraser) << c.type << c.mode;
  }
  // Shared state outlives the test, so it goes back to 0 whatever row comes last.
  CDizovBrushScriptState::SetMode(0);
}

TEST(DizovBrushPick, BltTypeFollowsProtectAlpha) {
  CDizovBrush b;
  CBrushInfo info;
  for (int mode = 0; mode < 30; ++mode) {
    info.blend = TBlendMode(mode);
    b.SetProtectAlpha(false);
    EXPECT_EQ(b.BltType(&info), GetBltType(info.blend, false));
    b.SetProtectAlpha(true);
    EXPECT_EQ(b.BltType(&info), GetBltType(info.blend, true));
  }
  // The loop only compares with GetBltType; these fixed results also catch a change inside that
  // function.
  info.blend = TBlendMode(1);
  b.SetProtectAlpha(false);
  EXPECT_EQ(b.BltType(&info), BLT_NORMAL_DA);
  b.SetProtectAlpha(true);
  EXPECT_EQ(b.BltType(&info), BLT_NORMAL);
}

}  // namespace
}  // namespace kelm
