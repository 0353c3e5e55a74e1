/*
 * Pins the integer and floating-point arithmetic used when a texture is pasted, with tables of
 * inputs and exact results. Slider positions are turned into zoom percent and degrees and back,
 * and percentages into alpha and a scale factor. A pattern is copied into a larger repeat image,
 * whose copy count depends on the pattern's sides. The preview then takes a reduction level from
 * the view zoom, and that level gives both the scale and the reduced side lengths. The tests share
 * no state, so their order does not matter.
 */
#include "kelm/ui/texture_paste_values.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

namespace pastev = texture_paste;

TEST(TexturePasteValues, DensityAndZoom) {
  // Alpha is density * 255 / 100 rounded to nearest: 50 gives 127.5 and so 128, while 2 gives 5.1
  // and so 5.
  struct AlphaCase {
    int density, alpha;
  } alphas[] = {{100, 255}, {50, 128}, {1, 3}, {0, 0}, {2, 5}, {98, 250}};
  for (const AlphaCase& c : alphas) EXPECT_EQ(pastev::Alpha(c.density), c.alpha) << c.density;

  // The percentage is held to 5..10000 before the division by 100, so zero and negative input
  // still give a usable factor of 0.05.
  struct ZoomCase {
    int percent;
    double factor;
  } zooms[] = {{100, 1.0}, {1000, 10.0}, {0, 0.05}, {-30, 0.05}, {4, 0.05},
               {5, 0.05},  {25, 0.25},   {20000, 100.0}, {10001, 100.0}};
  for (const ZoomCase& c : zooms) {
    EXPECT_DOUBLE_EQ(pastev::Zoom(c.percent), c.factor) << c.percent;
  }
}

// On the 180-pixel zoom slider and the 180-pixel angle slider.
TEST(TexturePasteValues, SliderMappings) {
  // The zoom slider has two linear halves, 0 to 100 % and 100 to 400 %, with the result held to
  // 5..400. Position 179 gives 100 + 89 * 300 / 90 = 396.67, cut to 396; position 4 gives 4.4,
  // raised to 5. Degrees run at 2 per pixel from the middle.
  struct PosCase {
    int x, zoom, degree;
  } positions[] = {
      {0, 5, -180},   {4, 5, -172},     {9, 10, -162},    {90, 100, 0},
      {179, 396, 178}, {180, 400, 180}, {250, 400, 180},  {-10, 5, -180},
      {45, 50, -90},  {135, 250, 90},
  };
  for (const PosCase& c : positions) {
    EXPECT_EQ(pastev::ZoomFromPos(c.x, 180), c.zoom) << c.x;
    EXPECT_EQ(pastev::DegFromPos(c.x, 180), c.degree) << c.x;
  }
  // The way back does not clamp: 1000 % lands at 90 + 900 * 90 / 300 = 360, beyond the slider's
  // end.
  struct ZoomPos {
    int percent, x;
  } zoomPos[] = {{0, 0}, {50, 45}, {99, 89}, {100, 90}, {250, 135}, {400, 180}, {1000, 360}};
  for (const ZoomPos& c : zoomPos) {
    EXPECT_EQ(pastev::PosFromZoom(c.percent, 180), c.x) << c.percent;
  }
  // The offset from the middle is cut toward zero before it is added, so 45 and -45 degrees (22.5
  // pixels) lie symmetrically at 112 and 68.
  struct DegPos {
    int degree, x;
  } degPos[] = {{0, 90}, {-180, 0}, {180, 180}, {45, 112}, {-45, 68}, {200, 190}};
  for (const DegPos& c : degPos) EXPECT_EQ(pastev::PosFromDeg(c.degree, 180), c.x) << c.degree;
  // A slider too narrow to have a half maps everything to its lower end.
  EXPECT_EQ(pastev::ZoomFromPos(0, 1), 5);
  EXPECT_EQ(pastev::DegFromPos(0, 1), 0);
}

TEST(TexturePasteValues, RepeatImageSizes) {
  // Both sides below 32 give 16 copies each way, both below 64 give 8, and otherwise 4 as long as
  // either side is below 128. Hence 32 x 31 already drops to 8, and 127 x 500 still gets 4.
  struct Case {
    int w, h, copies;
  } cases[] = {{20, 20, 16}, {50, 100, 4}, {128, 128, 1}, {31, 31, 16}, {32, 31, 8},
               {63, 63, 8},  {64, 10, 4},  {1, 1, 16},    {127, 500, 4}, {200, 50, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(pastev::RepeatCopies(c.w, c.h), c.copies) << c.w << "x" << c.h;
    CImage8 pattern(c.w, c.h), repeat;
    pattern.Fill(TBpp8{7});
    ASSERT_TRUE(pastev::MakeRepeat(repeat, pattern));
    EXPECT_EQ(repeat.Width(), c.w * c.copies);
    EXPECT_EQ(repeat.Height(), c.h * c.copies);
  }
}

// Every copy lands at (i w, j h): a marked corner pixel repeats on the grid, at every depth.
TEST(TexturePasteValues, RepeatImageCopiesThePattern) {
  CImage32 p32(20, 10), r32;
  p32.Fill(TBpp32::FromValue(0xFF000000u));
  p32.PixelSet(19, 9, TBpp32::FromValue(0xFFFF8000u));
  ASSERT_TRUE(pastev::MakeRepeat(r32, p32));
  // The sizes are asserted, not just expected, so that the loops below never read outside the
  // image.
  ASSERT_EQ(r32.Width(), 320);
  ASSERT_EQ(r32.Height(), 160);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool mark = x % 20 == 19 && y % 10 == 9;
      ASSERT_EQ(r32.PixelGet(x, y).Value(), mark ? 0xFFFF8000u : 0xFF000000u) << x << "," << y;
    }
  }
  CImage1 p1(3, 5), r1;
  p1.Fill(TBpp1{0});
  p1.PixelSet(1, 2, TBpp1{1});
  ASSERT_TRUE(pastev::MakeRepeat(r1, p1));
  ASSERT_EQ(r1.Width(), 48);
  int set = 0;
  for (int y = 0; y < r1.Height(); ++y) {
    for (int x = 0; x < r1.Width(); ++x) {
      const int v = r1.PixelGet(x, y).v;
      set += v;
      if (v != 0) {
        EXPECT_TRUE(x % 3 == 1 && y % 5 == 2) << x << "," << y;
      }
    }
  }
  // The loop only shows that no set pixel is misplaced; the count of 16 * 16 copies shows that
  // none is missing.
  EXPECT_EQ(set, 256);

  CImage32 big(130, 128), same;
  big.Fill(TBpp32::FromValue(0xFF102030u));
  ASSERT_TRUE(pastev::MakeRepeat(same, big));
  EXPECT_TRUE(same.IsSame(&big));

  // An empty pattern leaves the repeat image as it was.
  CImage32 empty;
  empty.Free();
  EXPECT_FALSE(pastev::MakeRepeat(same, empty));
  EXPECT_EQ(same.Width(), 130);
}

// View zoom 30 % shows level 1 at half size; each halving of the zoom goes one level down.
TEST(TexturePasteValues, PreviewLevelByViewZoom) {
  // A level begins exactly at its power of two: 0.5 is level 1, a hair more is still level 0.
  // Level 9 is the last and holds for zooms above 1/1024; from there down the result is -1, for
  // which the scale is 1.
  struct Case {
    double zoom;
    int level;
    double scale;
  } cases[] = {
      {4.0, 0, 1.0},           {1.0, 0, 1.0},          {0.5000001, 0, 1.0},
      {0.5, 1, 0.5},           {0.3, 1, 0.5},          {0.25, 2, 0.25},
      {0.2500001, 1, 0.5},     {0.01, 6, 1.0 / 64},    {1.0 / 512, 9, 1.0 / 512},
      {1.0 / 1000, 9, 1.0 / 512}, {1.0 / 1024, -1, 1.0}, {0.0, -1, 1.0},
  };
  for (const Case& c : cases) {
    const int level = pastev::PreviewLevel(c.zoom);
    EXPECT_EQ(level, c.level) << c.zoom;
    EXPECT_DOUBLE_EQ(pastev::PreviewScale(level), c.scale) << c.zoom;
  }
}

TEST(TexturePasteValues, MipSidesAreEven) {
  // The side is shifted right by the level, then an odd result goes to the even number below or
  // above: 320 at level 6 is 5, so 4 or 6. A result of 0 becomes 1, the one odd side allowed, as
  // for 3 at level 1 rounded down.
  struct Case {
    int side, level, down, up;
  } cases[] = {
      {320, 1, 160, 160}, {320, 6, 4, 6},  {320, 9, 1, 1}, {320, 10, 1, 1},
      {200, 3, 24, 26},   {100, 2, 24, 26}, {3, 1, 1, 2},  {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pastev::MipSide(c.side, c.level, false), c.down) << c.side << " " << c.level;
    EXPECT_EQ(pastev::MipSide(c.side, c.level, true), c.up) << c.side << " " << c.level;
  }
}

}  // namespace
}  // namespace kelm
