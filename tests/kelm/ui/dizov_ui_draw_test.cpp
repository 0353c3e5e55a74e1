// The theme's row fills, the gradient preview of the tool options and the latency sliders.
#include <gtest/gtest.h>

#include <cstdint>

#include "kelm/base/dizov_globals.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/dizov_ui.h"

namespace kelm {
namespace {

// Sets the theme for one scope. The member initialiser reads the old mode before the constructor
// body changes it, and the destructor puts it back even when a failed ASSERT leaves the test
// early.
struct UiDrawDark {
  bool old = CDizov::DarkMode();
  explicit UiDrawDark(bool on) { CDizov::SetDarkMode(on); }
  ~UiDrawDark() { CDizov::SetDarkMode(old); }
};

constexpr uint32_t kUiDrawGrey = 0xFF303030u;

// The expected colour comes from the library's own PixelSet on a copy of the ground, so the row
// test checks which colour and opacity are chosen, not the blending arithmetic.
TBpp32 UiDrawOver(uint32_t under, TBpp32 c, uint8_t opacity) {
  TBpp32 p = TBpp32::FromValue(under);
  PixelSet(&p, &c, opacity);
  return p;
}

// An active row looks the same in both themes and differs only by focus, 196 against 148. A
// hovered row changes with the theme: a faint highlight in light mode, fainter white in dark mode.
// The focused flag plays no part in hover rows.
TEST(DizovUIDraw, RowFillsByFocusAndTheme) {
  struct Case {
    bool dark, hover, focused;
    TBpp32 colour;
    uint8_t opacity;
  };
  const TBpp32 white = TBpp32::FromValue(0xFFFFFFFFu);
  const Case cases[] = {
      {false, false, true, UIColorHighlight(), 196}, {false, false, false, UIColorHighlight(), 148},
      {true, false, true, UIColorHighlight(), 196},  {true, false, false, UIColorHighlight(), 148},
      {false, true, false, UIColorHighlight(), 24},  {true, true, false, white, 12},
  };
  for (const Case& c : cases) {
    UiDrawDark scope(c.dark);
    CImage32 img(12, 8);
    img.Fill(TBpp32::FromValue(kUiDrawGrey));
    if (c.hover) {
      CDizovUI::ListFillHover(&img, 2, 3, 5, 4);
    } else {
      CDizovUI::ListFillActive(&img, 2, 3, 5, 4, c.focused);
    }
    const TBpp32 expected = UiDrawOver(kUiDrawGrey, c.colour, c.opacity);
    // The whole image is walked, not just the row, so paint spilling outside is caught too. The
    // fill at (2, 3) of size 5 by 4 covers x 2..6 and y 3..6.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
        ASSERT_EQ(img.PixelGet(x, y), inside ? expected : TBpp32::FromValue(kUiDrawGrey))
            << "dark " << c.dark << " hover " << c.hover << " focused " << c.focused << " at " << x
            << "," << y;
      }
  }
}

// Columns along the middle row where the preview left the checkerboard.
int UiDrawPaintedColumns(const CImage32& img, int* first, int* last) {
  // Painted columns are found by comparing with a freshly built checkerboard, so its colours and
  // cell size must match those the preview draws. A painted pixel that happened to equal the board
  // would go uncounted; the black to blue ramp holds neither board colour.
  CImage32 checker(img.Width(), img.Height());
  checker.FillChecker(TBpp32::FromValue(0xFFFFFFFFu), TBpp32::FromValue(0xFFD0D0D0u), 16);
  const int y = img.Height() / 2;
  int n = 0;
  *first = -1;
  *last = -1;
  for (int x = 0; x < img.Width(); ++x) {
    if (img.PixelGet(x, y) == checker.PixelGet(x, y)) continue;
    // Both ends stay -1 when nothing was painted.
    if (*first < 0) *first = x;
    *last = x;
    ++n;
  }
  return n;
}

TEST(DizovUIDraw, GradientPreviewPlacesTheRamp) {
  const TBpp32 fore = TBpp32::FromValue(0xFF000000u), back = TBpp32::FromValue(0xFF0000FFu);
  CGradMap<TBpp32> map32;
  CGradMap<TBpp64> map64;
  CGradMapMaker maker;
  // Black to blue: the blue channel is the gradient's position (0..255) along the ramp.
  struct Case {
    // Pad at column 50 is 50 / 100 of 255, about 127. The other two run over 60 columns from 20:
    // column 79 is 59 / 60, about 251. Column 19 lies one step before the start, so repeat wraps
    // to 251 and reflect mirrors to about 5.
    TGradSpread spread;
    int columns[4];
    int blue[4];
  };
  const int W = 100, H = 20;
  const Case cases[] = {
      // Pad spans the whole width.
      {GRAD_PAD, {0, 50, 80, 99}, {0, 127, 204, 253}},
      // Repeat and reflect span the middle 60 percent (20..80) and go on at both ends.
      {GRAD_REPEAT, {19, 21, 50, 79}, {251, 4, 127, 251}},
      {GRAD_REFLECT, {1, 19, 50, 79}, {82, 5, 127, 251}},
  };
  for (const Case& c : cases) {
    CImage32 img(W, H);
    CDizovUI::DrawGradPreview(img, GRADCOLOR_AB, GRAD_LINEAR, c.spread, fore, back, maker, map32, map64);
    for (int i = 0; i < 4; ++i) {
      const TBpp32 p = img.PixelGet(c.columns[i], H / 2);
      // One column of the 60-wide ramp is worth 255 / 60 = 4.25, so a tolerance of 4 allows for
      // rounding but not for a ramp shifted by a whole column.
      EXPECT_NEAR(p.b, c.blue[i], 4) << "spread " << c.spread << " column " << c.columns[i];
      EXPECT_EQ(p.r, 0);
      EXPECT_EQ(p.a, 255);
    }
  }
  // A conic two-colour preview leaves only the checkerboard; a gradient map draws it anyway,
  // with the maker's kind and spread overriding the arguments.
  int first = 0, last = 0;
  CImage32 conic(W, H);
  CDizovUI::DrawGradPreview(conic, GRADCOLOR_AB, GRAD_CONIC, GRAD_PAD, fore, back, maker, map32, map64);
  EXPECT_EQ(UiDrawPaintedColumns(conic, &first, &last), 0);
  // The anchors put the foreground at position 0.0 and the background at 1.0, which is why the
  // first table entry must equal fore below.
  maker.Init(L"t", GRAD_CONIC, GRAD_PAD);
  maker.AddAnchor(CGradMapMaker::fore, 1.0, CGradMapMaker::linear, 0.0);
  maker.AddAnchor(CGradMapMaker::bg, 1.0, CGradMapMaker::linear, 1.0);
  CImage32 mapped(W, H);
  CDizovUI::DrawGradPreview(mapped, GRADCOLOR_MAP, GRAD_LINEAR, GRAD_PAD, fore, back, maker, map32, map64);
  EXPECT_EQ(UiDrawPaintedColumns(mapped, &first, &last), W);
  // One call fills both of the caller's tables, although the image drawn is 32-bit.
  EXPECT_EQ(map32.colors.size(), size_t(65536));
  EXPECT_EQ(map64.colors.size(), size_t(65536));
  EXPECT_EQ(map32.colors.front(), fore);
  // A linear map would give every row the same colours; the conic one does not.
  EXPECT_FALSE(mapped.PixelGet(50, 2) == mapped.PixelGet(50, H - 3));
  // The 32-bit table takes the maker's kind, spread and anti-aliasing.
  EXPECT_EQ(map32.type, GRAD_CONIC);
  EXPECT_EQ(map32.spread, GRAD_PAD);
  EXPECT_TRUE(map32.antiAlias);
  // The same tables are passed again after the maker changes, so this also shows that a later call
  // replaces the kind, spread and anti-aliasing left by the earlier one.
  maker.SetType(GRAD_LINEAR);
  maker.SetSpread(GRAD_REFLECT);
  maker.SetAA(false);
  CDizovUI::DrawGradPreview(mapped, GRADCOLOR_MAP, GRAD_RADIAL, GRAD_PAD, fore, back, maker, map32, map64);
  EXPECT_EQ(map32.type, GRAD_LINEAR);
  EXPECT_EQ(map32.spread, GRAD_REFLECT);
  EXPECT_FALSE(map32.antiAlias);
}

TEST(DizovUIDraw, CheckerCellsFollowTheMagnification) {
  const double old = CDizov::UIMag();
  CGradMap<TBpp32> map32;
  CGradMap<TBpp64> map64;
  CGradMapMaker maker;
  // The two-colour conic preview leaves the board bare, so cell edges can be read directly: at 1.0
  // pixel 7 is white and 8 is grey, at 2.0 the change falls between 15 and 16. The checks are
  // EXPECT, so a failure still reaches the line that restores the magnification.
  for (const auto& [mag, cell] : {std::pair{1.0, 8}, std::pair{2.0, 16}}) {
    CDizov::SetUIMag(mag);
    CImage32 img(64, 40);
    CDizovUI::DrawGradPreview(img, GRADCOLOR_AB, GRAD_CONIC, GRAD_PAD, TBpp32{}, TBpp32{}, maker, map32, map64);
    EXPECT_EQ(img.PixelGet(cell - 1, 0).Value(), 0xFFFFFFFFu) << mag;
    EXPECT_EQ(img.PixelGet(cell, 0).Value(), 0xFFD0D0D0u) << mag;
  }
  CDizov::SetUIMag(old);
}

// Global indices up to 40 are the value itself, and beyond that each index adds 10: 41 is 50, 42
// is 60. A value between steps goes to the lower index, 45 to 40. The local slider keeps index 0
// for -1, which shifts the rest by one, so 41 is 40.
TEST(DizovUIDraw, LatencySliders) {
  struct Case {
    int (*fn)(int);
    int in, out;
  };
  const Case cases[] = {
      {&CDizovUI::BrushLatencyIndexToValue_Global, 0, 0},
      {&CDizovUI::BrushLatencyIndexToValue_Global, 40, 40},
      {&CDizovUI::BrushLatencyIndexToValue_Global, 41, 50},
      {&CDizovUI::BrushLatencyIndexToValue_Global, 42, 60},
      {&CDizovUI::BrushLatencyValueToIndex_Global, 40, 40},
      {&CDizovUI::BrushLatencyValueToIndex_Global, 45, 40},
      {&CDizovUI::BrushLatencyValueToIndex_Global, 50, 41},
      {&CDizovUI::BrushLatencyIndexToValue_Local, 0, -1},
      {&CDizovUI::BrushLatencyIndexToValue_Local, 41, 40},
      {&CDizovUI::BrushLatencyIndexToValue_Local, 42, 50},
      {&CDizovUI::BrushLatencyValueToIndex_Local, -1, 0},
      {&CDizovUI::BrushLatencyValueToIndex_Local, 40, 41},
      {&CDizovUI::BrushLatencyValueToIndex_Local, 50, 42},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in;
  // Each pair is inverse over the values the sliders reach.
  for (int i = 0; i <= 60; ++i) {
    // Only index to value and back is checked. The other direction loses values between steps: 45
    // becomes index 40, which is value 40.
    EXPECT_EQ(CDizovUI::BrushLatencyValueToIndex_Global(CDizovUI::BrushLatencyIndexToValue_Global(i)), i);
    EXPECT_EQ(CDizovUI::BrushLatencyValueToIndex_Local(CDizovUI::BrushLatencyIndexToValue_Local(i)), i);
  }
}

}  // namespace
}  // namespace kelm
