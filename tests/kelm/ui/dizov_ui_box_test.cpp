// The magnified outline of the tool and list panels: as many rings as the whole magnification,
// moved outward by grow rings, never narrower than 2 pixels, each pixel blended once.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_32.h"
#include "kelm/ui/dizov_ui.h"

namespace kelm {
namespace {

struct BoxMagScope {
  double old = CDizov::UIMag();
  explicit BoxMagScope(double mag) { CDizov::SetUIMag(mag); }
  ~BoxMagScope() { CDizov::SetUIMag(old); }
};

// The border pixels of the rectangles the outline is made of, written as rectangles rather than
// as the four lines the drawing uses.
std::set<std::pair<int, int>> BoxRingPixels(const std::vector<std::array<int, 4>>& rects) {
  std::set<std::pair<int, int>> out;
  for (const auto& [rx, ry, rw, rh] : rects) {
    for (int yy = ry; yy < ry + rh; ++yy) {
      for (int xx = rx; xx < rx + rw; ++xx) {
        if (xx == rx || yy == ry || xx == rx + rw - 1 || yy == ry + rh - 1) out.insert({xx, yy});
      }
    }
  }
  return out;
}

TEST(DizovUIBox, RingsFollowMagnificationAndGrow) {
  struct Case {
    const char* name;
    double mag;
    int x, y, w, h, grow;
    std::vector<std::array<int, 4>> rings;  // x, y, width, height of each ring
  };
  const Case cases[] = {
      {"exact outline at 1.0", 1.0, 5, 6, 10, 7, 0, {{5, 6, 10, 7}}},
      {"below 1.0 still one ring", 0.5, 5, 6, 10, 7, 0, {{5, 6, 10, 7}}},
      {"1.5 draws one ring", 1.5, 5, 6, 10, 7, 1, {{4, 5, 12, 9}}},
      {"2.0 grow 1: rings 2 and 1 outside", 2.0, 10, 10, 8, 6, 1, {{8, 8, 12, 10}, {9, 9, 10, 8}}},
      {"2.0 grow 0: two rings inside", 2.0, 10, 10, 8, 6, 0, {{10, 10, 8, 6}, {11, 11, 6, 4}}},
      {"negative grow draws inside", 1.0, 10, 10, 8, 6, -1, {{11, 11, 6, 4}}},
      {"width 1 is still 2 wide", 1.0, 3, 3, 1, 5, 0, {{3, 3, 2, 5}}},
      {"3.0 inner ring of a thin box", 3.0, 12, 12, 4, 4, 0, {{12, 12, 4, 4}, {13, 13, 2, 2}, {14, 14, 2, 2}}},
  };
  const TBpp32 white = TBpp32::FromValue(0xFFFFFFFFu);
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxMagScope mag(c.mag);
    CImage32 image(40, 40);
    image.Fill(white);
    CDizovUI::DrawBox(&image, c.x, c.y, c.w, c.h, c.grow, black, 255);
    const auto want = BoxRingPixels(c.rings);
    for (int yy = 0; yy < 40; ++yy) {
      for (int xx = 0; xx < 40; ++xx) {
        const bool inked = image.PixelGet(xx, yy).Value() == black.Value();
        ASSERT_EQ(inked, want.count({xx, yy}) == 1) << "pixel " << xx << "," << yy;
      }
    }
  }
}

TEST(DizovUIBox, FaintOutlineBlendsEveryPixelOnceWithTheLowByte) {
  BoxMagScope mag(1.0);
  CImage32 image(20, 20);
  image.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  // 64 + 256: only the low byte counts.
  CDizovUI::DrawBox(&image, 2, 3, 9, 7, 0, TBpp32::FromValue(0xFF000000u), 64 + 256);
  const uint32_t side = image.PixelGet(6, 3).Value();
  EXPECT_NE(side, 0xFFFFFFFFu);
  EXPECT_NE(side, 0xFF000000u);
  for (const auto& [xx, yy] : BoxRingPixels({{2, 3, 9, 7}})) {
    EXPECT_EQ(image.PixelGet(xx, yy).Value(), side) << xx << "," << yy;
  }
  EXPECT_EQ(image.PixelGet(5, 5).Value(), 0xFFFFFFFFu);
}

TEST(DizovUIBox, NoImageDrawsNothing) {
  CDizovUI::DrawBox(nullptr, 0, 0, 4, 4, 0, TBpp32::FromValue(0xFF000000u), 255);
}

}  // namespace
}  // namespace kelm
