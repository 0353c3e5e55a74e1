// The comic page guide: fitting, unit conversion and the trim marks. The marks are axis-aligned,
// so their pixels are the runs below, listed by hand from the mark list under the line drawer's
// rule (integer ends: every pixel from one end to the other, the second stroke one pixel on).
#include "dizov/model/comic_guide.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "dizov/model/dizov_core.h"
#include "kelm/base/numeric.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace kelm {
namespace {

TEST(ComicGuide, Defaults) {
  CDizovComicGuide g;
  EXPECT_FALSE(g.visible);
  EXPECT_EQ(g.dpi, 600);
  EXPECT_FALSE(g.spread);
  EXPECT_EQ(g.nuritashi, 0.3);
  EXPECT_EQ(g.spineWidth, 0);
  EXPECT_EQ(g.innerWidth, 5.0);
  EXPECT_EQ(g.innerHeight, 5.0);
  EXPECT_EQ(g.outerWidth, 10.0);
  EXPECT_EQ(g.outerHeight, 10.0);
  for (int u : {g.innerWidthUnit, g.innerHeightUnit, g.outerWidthUnit, g.outerHeightUnit}) EXPECT_EQ(u, 1);
  CDizovGuideData d;
  EXPECT_EQ(d.dir, 0);
  EXPECT_EQ(d.pos, 0);
  EXPECT_EQ(d.color.Value(), 0xFF00E0E0u);
}

TEST(ComicGuide, UnitNames) {
  EXPECT_EQ(CDizovComicGuide::UnitString(0), L"px");
  EXPECT_EQ(CDizovComicGuide::UnitString(1), L"cm");
  EXPECT_EQ(CDizovComicGuide::UnitString(2), L"inch");
  EXPECT_EQ(CDizovComicGuide::UnitString(7), L"px");
  EXPECT_EQ(CDizovComicGuide::UnitString(-1), L"px");
  const std::pair<const char*, int> rows[] = {{"cm", 1}, {"inch", 2}, {"px", 0}, {"CM", 0},
                                              {" cm", 0}, {"cm ", 0}, {"Inch", 0}, {"", 0}};
  for (auto [name, unit] : rows) EXPECT_EQ(CDizovComicGuide::StringUnit(name), unit) << name;
}

TEST(ComicGuide, InitFitsTheCanvas) {
  CDizovCore core(nullptr, nullptr, nullptr, nullptr);
  core.Resize(600, 600);
  CDizovComicGuide g;
  g.visible = true;
  g.spread = true;
  g.spineWidth = 0.4;
  g.dpi = 350;
  g.outerWidthUnit = 0;
  g.innerHeightUnit = 2;
  g.Init(&core);
  EXPECT_DOUBLE_EQ(g.outerWidth, 1.94);
  EXPECT_DOUBLE_EQ(g.outerHeight, 1.94);
  EXPECT_DOUBLE_EQ(g.innerWidth, 1.649);
  EXPECT_DOUBLE_EQ(g.innerHeight, 1.649);
  for (int u : {g.innerWidthUnit, g.innerHeightUnit, g.outerWidthUnit, g.outerHeightUnit}) EXPECT_EQ(u, 1);
  EXPECT_TRUE(g.visible);
  EXPECT_TRUE(g.spread);
  EXPECT_EQ(g.spineWidth, 0.4);
  EXPECT_EQ(g.dpi, 350);
  EXPECT_EQ(g.nuritashi, 0.3);

  core.Resize(50, 1200);  // narrower than twice the bleed
  g.Init(&core);
  EXPECT_EQ(g.outerWidth, 0.1);
  EXPECT_DOUBLE_EQ(g.outerHeight, 1200.0 / 600 * 2.54 - 0.6);
  EXPECT_DOUBLE_EQ(g.innerWidth, 0.1 - 0.015);
}

TEST(ComicGuide, PixelSizesByUnit) {
  CDizovComicGuide g;
  g.outerWidth = 18.2;  // cm
  g.outerHeight = 3;
  g.outerHeightUnit = 2;  // inch
  g.innerWidth = 123.5;
  g.innerWidthUnit = 0;  // px
  g.innerHeight = 2.54;
  EXPECT_DOUBLE_EQ(g.OuterWidthPx(600), 18.2 * 600 / 2.54);
  EXPECT_DOUBLE_EQ(g.OuterHeightPx(600), 1800);
  EXPECT_DOUBLE_EQ(g.InnerWidthPx(600), 123.5);
  EXPECT_DOUBLE_EQ(g.InnerHeightPx(600), 600);
  EXPECT_EQ(g.CanvasWidth(600), 4441);  // 4440.94
  EXPECT_EQ(g.CanvasHeight(600), 1800 + 142);  // 2 x 70.87 = 141.73
  g.outerWidthUnit = 0;
  g.outerWidth = 100.5;
  g.nuritashi = 0;
  EXPECT_EQ(g.CanvasWidth(600), 101);  // half away from zero
}

// Pixel runs: columns x0..x1, rows y0..y1, inclusive.
struct PixelRun {
  int x0, x1, y0, y1;
};

std::set<std::pair<int, int>> Pixels(const std::vector<PixelRun>& runs) {
  std::set<std::pair<int, int>> s;
  for (const PixelRun& r : runs)
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) s.insert({x, y});
  return s;
}

std::set<std::pair<int, int>> Black(const CImageTile<CImage32, 128>& img) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t v = img.PixelGet(x, y).Value();
      if (v == 0xFF000000u) {
        s.insert({x, y});
      } else {
        EXPECT_EQ(v, 0u) << x << "," << y;
      }
    }
  return s;
}

// 127 dpi: a mark (2 cm) is 100 pixels, 0.2 cm is 10 pixels. Canvas 600 x 600, centre 300.
// The page is 200 x 160 pixels (in px units), bleed 10: t = 220, u = 380, bleed edges 210 and 390.
class TomboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Cm2Pixel(2.0, 127), 100.0);
    ASSERT_EQ(Cm2Pixel(0.2, 127), 10.0);
    ASSERT_TRUE(target.Resize(600, 600));
    g.nuritashi = 0.2;
    g.outerWidthUnit = g.outerHeightUnit = 0;
    g.outerHeight = 160;
  }
  // The vertical pair at x: up from 210 to 110 and down from 390 to 490, two columns wide.
  static void Pair(std::vector<PixelRun>& r, int x) {
    r.push_back({x, x + 1, 110, 210});
    r.push_back({x, x + 1, 390, 490});
  }
  static void Left(std::vector<PixelRun>& r, int y, int l) { r.push_back({l - 100, l, y, y + 1}); }
  static void Right(std::vector<PixelRun>& r, int y, int rr) { r.push_back({rr, rr + 100, y, y + 1}); }

  CImageTile<CImage32, 128> target;
  CDizovComicGuide g;
};

TEST_F(TomboTest, SinglePage) {
  g.outerWidth = 200;  // l0 = 200, r0 = 400, l = 190, r = 410
  g.DrawTombo(target, 127);
  std::vector<PixelRun> r;
  for (int x : {190, 200, 400, 410, 300}) Pair(r, x);
  for (int y : {210, 220, 380, 390, 300}) {
    Left(r, y, 190);
    Right(r, y, 410);
  }
  EXPECT_EQ(Black(target), Pixels(r));
}

TEST_F(TomboTest, SpreadWithSpine) {
  g.spread = true;
  g.outerWidth = 100;  // each page
  g.spineWidth = 0.1;  // 5 pixels: h = 2.5
  g.DrawTombo(target, 127);
  // Left page 197.5 .. 297.5, right page 302.5 .. 402.5; l = 187.5, r = 412.5.
  // Horizontal marks from 187.5: columns 87..187 (count 187 - 87 + 1, first at 88 when rounded
  // up: the line from 87.5 to 187.5 writes 88..188).
  std::vector<PixelRun> r;
  // Spine centre, then the spine edges 302.5 and 297.5 (drawn at 303 and 298, plus one).
  Pair(r, 300);
  for (int x : {303, 298}) Pair(r, x);
  // Left page: corners at 187.5 and 197.5, centre 247.5; right: 412.5 and 402.5, centre 352.5.
  for (int x : {188, 198, 248, 413, 403, 353}) Pair(r, x);
  for (int y : {210, 220, 380, 390, 300}) {
    r.push_back({88, 188, y, y + 1});
    r.push_back({413, 513, y, y + 1});
  }
  EXPECT_EQ(Black(target), Pixels(r));
}

TEST_F(TomboTest, SpreadWithoutSpine) {
  g.spread = true;
  g.outerWidth = 100;  // pages 200 .. 300 and 300 .. 400; l = 190, r = 410
  g.DrawTombo(target, 127);
  std::vector<PixelRun> r;
  for (int x : {300, 190, 200, 250, 410, 400, 350}) Pair(r, x);
  for (int y : {210, 220, 380, 390}) {
    Left(r, y, 190);
    Right(r, y, 410);
  }
  Left(r, 300, 190);
  Right(r, 300, 410);
  EXPECT_EQ(Black(target), Pixels(r));
}

TEST_F(TomboTest, MarksOutsideTheTargetAreClipped) {
  g.outerWidth = 560;  // bleed edges at 10 and 590: the side marks leave the target
  g.outerHeight = 560;
  g.DrawTombo(target, 127);
  const auto black = Black(target);
  EXPECT_FALSE(black.empty());
  EXPECT_TRUE(black.count({0, 10}));  // a left mark cut at column 0
}

}  // namespace
}  // namespace kelm
