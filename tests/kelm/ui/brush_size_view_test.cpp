// The brush size picker: grid size by the number of sizes, the cell under the pointer, labels,
// the capped circle and the cell colours.
#include "kelm/ui/brush_size_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/win/scroll_bar.h"
#include "panel_test_util.h"

namespace kelm {
namespace {

TEST(BrushSizeView, GridOfTheSizes) {
  panel_test::UiScope ui(1.0);
  struct Case {
    int count, rows;
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {23, 5}, {100, 20}, {120, 20}};
  for (const Case& c : cases) {
    CDizovBrushSizeView view;
    view.DoResize(std::vector<double>(size_t(c.count), 10.0));
    EXPECT_EQ(view.Columns(), 5) << c.count;
    EXPECT_EQ(view.Rows(), c.rows) << c.count;
    EXPECT_EQ(view.Shown().Width(), 200) << c.count;
    EXPECT_EQ(view.Shown().Height(), std::max(1, 50 * c.rows)) << c.count;
  }
  // Given a window: as many columns as fit, rows for all sizes.
  struct Window {
    int width, count, columns, rows;
  } windows[] = {{200, 23, 5, 5}, {79, 23, 1, 23}, {10, 3, 1, 3}, {400, 120, 10, 12}};
  for (const Window& w : windows) {
    CDizovBrushSizeView view;
    view.DoResize(std::vector<double>(size_t(w.count), 10.0), w.width, 100);
    EXPECT_EQ(view.Columns(), w.columns) << w.width;
    EXPECT_EQ(view.Rows(), w.rows) << w.width;
  }
}

TEST(BrushSizeView, ActiveCellUnderThePointer) {
  panel_test::UiScope ui(1.0);
  CScrollBarValue bar;
  CDizovBrushSizeView view;
  view.Initialize(&bar);
  view.DoResize(std::vector<double>(12, 10.0));
  struct Case {
    int x, y, scroll, cell;
    bool changed;
  } cases[] = {
      {0, 0, 0, 0, true},      {39, 49, 0, 0, false},  {40, 0, 0, 1, true},
      {199, 50, 0, 9, true},   {200, 0, 0, -1, true},  // right of the last column
      {-1, 10, 0, -1, false},  {10, -1, 0, -1, false},
      {10, 10, 100, 10, true},  // scrolled two rows down
      {170, 140, 0, 14, true},  // past the last size: not bounded by the count
  };
  for (const Case& c : cases) {
    bar.position = c.scroll;
    EXPECT_EQ(view.SetAct(c.x, c.y), c.changed) << c.x << "," << c.y;
    EXPECT_EQ(view.Active(), c.cell) << c.x << "," << c.y;
  }
}

TEST(BrushSizeView, Labels) {
  struct Case {
    double size;
    const wchar_t* label;
  } cases[] = {{2.5, L"2.5"}, {10, L"10"}, {0.1, L"0.1"}, {99.9, L"99.9"},
               {150.5, L"150"}, {100, L"100"}, {2000, L"2000"}};
  for (const Case& c : cases) EXPECT_EQ(CDizovBrushSizeView::SizeLabel(c.size), c.label);
}

TEST(BrushSizeView, CircleCappedByTheme) {
  struct Case {
    double mag;
    bool dark;
    int cap;
  } cases[] = {{1.0, false, 14}, {1.0, true, 12}, {2.0, false, 28}, {1.5, true, 18}};
  for (const Case& c : cases) {
    panel_test::UiScope ui(c.mag, c.dark);
    EXPECT_EQ(CDizovBrushSizeView::RadiusCap(), c.cap) << c.mag << " " << c.dark;
  }
  // Drawn: a 500-pixel brush stays within the cap, a 10-pixel one is 5 wide each way.
  panel_test::UiScope ui(1.0);
  CDizovBrushSizeView view;
  const std::vector<double> sizes = {500, 10};
  view.DoResize(sizes);
  view.UpdateView(sizes);
  const CImageViewWin32& s = view.Shown();
  const uint32_t ink = 0xFF202020u;
  // Cell 0: centre (20, 20).
  EXPECT_EQ(panel_test::Px(s, 20, 20 - 12), ink);
  EXPECT_EQ(panel_test::Px(s, 20 - 12, 20), ink);
  EXPECT_NE(panel_test::Px(s, 20, 20 - 15), ink);
  EXPECT_NE(panel_test::Px(s, 20 - 15, 20), ink);
  // Cell 1: centre (60, 20), radius 5.
  EXPECT_EQ(panel_test::Px(s, 60, 20 - 3), ink);
  EXPECT_NE(panel_test::Px(s, 60, 20 - 7), ink);
}

TEST(BrushSizeView, CellColours) {
  for (const bool dark : {false, true}) {
    panel_test::UiScope ui(1.0, dark);
    CDizovBrushSizeView view;
    const std::vector<double> sizes = {1, 1, 1, 1, 1, 1};
    view.DoResize(sizes);
    view.SetActIndex(1);
    view.UpdateView(sizes);
    const CImageViewWin32& s = view.Shown();
    const TBpp32 face = TBpp32::FromValue(dark ? 0xFF5C5C5Cu : 0xFFFFFFFFu);
    const TBpp32 tint = dark ? UIColorHighlight() : UIColorHighlight2();
    TBpp32 tinted = face;
    PixelSet(&tinted, &tint, 127);
    EXPECT_EQ(panel_test::Px(s, 0, 10), dark ? 0xFF4A4747u : 0xFFF0F0F0u) << dark;  // between the cells
    EXPECT_EQ(panel_test::Px(s, 3, 3), face.Value()) << dark;
    EXPECT_EQ(panel_test::Px(s, 43, 3), tinted.Value()) << dark;
    EXPECT_EQ(panel_test::Px(s, 60, 75), dark ? 0xFF4A4747u : 0xFFF0F0F0u) << dark;  // no seventh size
    view.SetPressed(true);
    view.UpdateView(sizes);
    EXPECT_EQ(panel_test::Px(view.Shown(), 43, 3), tint.Value()) << dark;
  }
}

}  // namespace
}  // namespace kelm
