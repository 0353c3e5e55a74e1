// The gradient-map panels: the row cache, the list's drag reorder behind its third-of-a-row
// threshold, cached rows when scrolling back, the stop editor's hit test and drag limits, and a
// stop bar too narrow to divide by.
#include "kelm/ui/grad_panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kelm/image/pixel_convert.h"
#include "kelm/win/scroll_bar.h"
#include "panel_test_util.h"

namespace kelm {
namespace {

// Builds n two-stop maps named M0, M1 and so on, each running from its own dark colour at 0.0 to
// white at 1.0. The first colour is i * 40 added to opaque black, so M0 starts at pure black and
// M1 at 0xFF000028. From i = 7 on, the value (280) carries into the green byte, which is harmless
// here, as the alpha byte stays 0xFF.
std::vector<CGradMapMaker> GradMakers(int n) {
  std::vector<CGradMapMaker> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    out[size_t(i)].Init(L"M" + std::to_wstring(i), GRAD_LINEAR, GRAD_PAD);
    out[size_t(i)].AddAnchor(TBpp32::FromValue(0xFF000000u | uint32_t(i * 40)), 1.0,
                             CGradMapMaker::linear, 0.0);
    out[size_t(i)].AddAnchor(TBpp32::FromValue(0xFFFFFFFFu), 1.0, CGradMapMaker::linear, 1.0);
  }
  return out;
}

std::vector<std::wstring> GradNames(const std::vector<CGradMapMaker>& v) {
  std::vector<std::wstring> out;
  for (const CGradMapMaker& m : v) out.push_back(m.GetName());
  return out;
}

// Spells an expected order as names, so {0, 2, 1} becomes M0, M2, M1. Maps are compared by name
// because a reorder moves them within the vector and their indices change.
std::vector<std::wstring> GradOrder(std::initializer_list<int> order) {
  std::vector<std::wstring> out;
  for (int i : order) out.push_back(L"M" + std::to_wstring(i));
  return out;
}

TEST(GradImageCache, FreeSlotsFirstThenLeastRecentlyUsed) {
  CImageCache<CImage32, unsigned long long> cache;
  EXPECT_EQ(cache.Slots(), 1u);
  cache.SetCapacity(0);
  EXPECT_EQ(cache.Capacity(), 1u);
  cache.SetCapacity(3);
  cache.Resize();
  // Each image has its own width, so the width of a found image tells which one the key holds.
  CImage32 a(2, 1), b(3, 1), c(4, 1), d(5, 1);
  cache.Store(10, a);
  cache.Store(11, b);
  cache.Store(12, c);
  ASSERT_NE(cache.Find(10), nullptr);  // 10 used last: 11 is now the oldest
  // This lookup counts as a use too, so any lookup added between the stores changes which key is
  // pushed out next.
  EXPECT_EQ(cache.Find(10)->Width(), 2);
  cache.Store(13, d);
  EXPECT_EQ(cache.Find(11), nullptr);
  ASSERT_NE(cache.Find(13), nullptr);
  EXPECT_EQ(cache.Find(13)->Width(), 5);
  // A freed slot goes before any used one, whatever the stamps.
  cache.Clear(12);
  EXPECT_EQ(cache.Find(12), nullptr);
  cache.Store(14, a);
  EXPECT_NE(cache.Find(10), nullptr);
  EXPECT_NE(cache.Find(13), nullptr);
  EXPECT_NE(cache.Find(14), nullptr);
  cache.Clear();
  for (size_t i = 0; i < cache.Slots(); ++i) EXPECT_FALSE(cache.Used(i));
}

// A dragged map is inserted before the row under the pointer and stays selected. Pressing at 45
// (row 1) and moving to 105 (row 3) travels 60 pixels. M1 goes in before M3, and as its own
// removal shifts M2 up, it ends at index 2. Dragged upwards there is no such shift: row 3 onto row
// 1 ends at index 1.
TEST(GradList, DragReordersPastAThirdOfARow) {
  panel_test::UiScope ui(1.0);
  // Rows of 30: the drag starts at a travel of 10.
  struct Case {
    const char* name;
    int pressY;
    // Pointer heights between press and release. The last one decides the drop, not releaseY: with
    // moves 105 and 50 the travel is back to 5 pixels, so a release at 105 still reorders nothing.
    std::vector<int> moves;
    int releaseY;
    std::vector<std::wstring> order;
    int selected;
  } cases[] = {
      {"row 1 onto row 3", 45, {105}, 105, GradOrder({0, 2, 1, 3, 4}), 2},
      {"row 3 onto row 1", 105, {45}, 45, GradOrder({0, 3, 1, 2, 4}), 1},
      {"row 4 onto row 0", 125, {5}, 5, GradOrder({4, 0, 1, 2, 3}), 0},
      {"9 pixels into the row above", 64, {55}, 55, GradOrder({0, 1, 2, 3, 4}), 2},
      {"10 pixels into the row above", 65, {55}, 55, GradOrder({0, 2, 1, 3, 4}), 1},
      // Inserted before the row under the pointer: onto the next row is no move.
      {"onto the next row", 45, {75}, 75, GradOrder({0, 1, 2, 3, 4}), 1},
      {"back near the press point", 45, {105, 50}, 105, GradOrder({0, 1, 2, 3, 4}), 1},
      {"below the last row", 45, {200}, 200, GradOrder({0, 1, 2, 3, 4}), 1},
  };
  for (const Case& c : cases) {
    // The list reorders this very vector through the pointer given to Init, so each case needs
    // fresh makers and a fresh list.
    std::vector<CGradMapMaker> makers = GradMakers(5);
    CDizovGradList list;
    list.Init(&makers, nullptr);
    list.OnResize(100, 300);
    list.OnMouseDown(10, c.pressY);
    for (int y : c.moves) list.OnMouseMove(10, y);
    list.OnMouseUp(10, c.releaseY);
    EXPECT_EQ(GradNames(makers), c.order) << c.name;
    EXPECT_EQ(list.GetIndex(), c.selected) << c.name;
    EXPECT_FALSE(list.Dragging()) << c.name;
    EXPECT_EQ(list.DragSource(), -1) << c.name;
  }
}

TEST(GradList, SelectionAndInsertIndex) {
  panel_test::UiScope ui(1.0);
  std::vector<CGradMapMaker> makers = GradMakers(3);
  CScrollBarValue bar;
  CDizovGradList list;
  list.Init(&makers, &bar);
  list.OnResize(100, 60);
  // Three rows take 90 pixels and the window shows 60, so there are 30 left to scroll and position
  // 20 is within range.
  EXPECT_TRUE(bar.enabled);
  bar.position = 20;
  list.OnMouseDown(5, 15);  // (15 + 20) / 30: row 1
  EXPECT_EQ(list.GetIndex(), 1);
  EXPECT_EQ(list.InsertIndex(), 1);
  list.OnMouseMove(5, 75);  // row 3: outside
  EXPECT_EQ(list.InsertIndex(), -1);
  list.OnMouseUp(5, 75);
  // An index past the last row is ignored and the selection stays where it was.
  list.SetIndex(7);
  EXPECT_EQ(list.GetIndex(), 1);
  EXPECT_EQ(list.Maker(), &makers[1]);
  EXPECT_EQ(&list.Maker(2), &makers[2]);
  EXPECT_THROW(list.Maker(3), std::out_of_range);
}

TEST(GradList, ScrollingBackReusesCachedRows) {
  panel_test::UiScope ui(1.0);
  std::vector<CGradMapMaker> makers = GradMakers(60);
  CScrollBarValue bar;
  CDizovGradList list;
  list.Init(&makers, &bar);
  list.OnResize(120, 300);
  // Twice the rows that fit the window: 300 / 30 is 10 rows, so 20 slots. The 90-pixel window
  // further down shows 3 rows and gets 6.
  EXPECT_EQ(list.Cache().Slots(), 20u);
  // Scroll positions in turn, and the rows rendered so far. Rows 30..39 fill the five free
  // slots and push out rows 10..14, the least recently used (rows 0..9 were just shown again).
  struct Step {
    int position;
    uint64_t rendered;
  } steps[] = {{0, 10}, {150, 15}, {0, 15}, {900, 25}, {0, 25}, {150, 30}};
  for (const Step& st : steps) {
    bar.position = st.position;
    list.UpdateView(nullptr);
    // The count is cumulative. Position 150 shows rows 5..14 and adds only 10..14, giving 15. The
    // last step shows the same rows again, but 10..14 were pushed out meanwhile, so 25 becomes 30.
    EXPECT_EQ(list.RowsRendered(), st.rendered) << st.position;
  }
  // Drops one row only. Row 5 is the top row at position 150, so the next redraw renders just that
  // one.
  list.ClearCache(5);
  list.UpdateView(nullptr);
  EXPECT_EQ(list.RowsRendered(), 31u);
  // A resize empties it: rows 5..7 of a 90-pixel window come again.
  list.OnResize(120, 90);
  EXPECT_EQ(list.Cache().Slots(), 6u);
  list.UpdateView(nullptr);
  EXPECT_EQ(list.RowsRendered(), 34u);
}

TEST(GradList, RowsAndSelectionFrame) {
  panel_test::UiScope ui(1.0);
  std::vector<CGradMapMaker> makers = GradMakers(2);
  CDizovGradList list;
  list.Init(&makers, nullptr);
  list.OnResize(100, 90);
  list.SetIndex(1);
  list.UpdateView(nullptr);
  const CImageViewWin32& s = list.Surface();
  struct Case {
    const char* what;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"outside the rows", 50, 70, 0xFF808080u},
      {"row 0 top line", 50, 0, 0xFF404040u},
      {"shared line", 50, 30, UIColorHighlight3().Value()},
      {"row 0 left edge", 0, 15, 0xFF404040u},
      {"row 0 right edge", 99, 15, 0xFF404040u},
      {"selected frame inside", 50, 31, UIColorHighlight3().Value()},
      {"selected white frame", 50, 32, 0xFFFFFFFFu},
      {"selected bottom", 50, 59, UIColorHighlight3().Value()},
  };
  for (const Case& c : cases) EXPECT_EQ(panel_test::Px(s, c.x, c.y), c.colour) << c.what;
  // Row 0 runs from black to white.
  EXPECT_LT(s.PixelGet(1, 15).r, 8);
  // Columns 0 and 99 are edge lines, so 1 and 98 are the outermost gradient pixels. The bounds
  // leave some room because these need not fall exactly on the stops.
  EXPECT_GT(s.PixelGet(98, 15).r, 247);
}

// An edit surface with a map whose stops are all black, so only positions matter. The bar is 20
// pixels narrower than the surface and starts at x = 10; at the default size it is 100 wide with
// the markers at y = 20.
struct GradEditFixture {
  CGradMapMaker map;
  CDizovGradEdit edit;
  GradEditFixture(std::initializer_list<double> stops, int width = 120, int height = 40) {
    map.Init(L"E", GRAD_LINEAR, GRAD_PAD);
    for (double p : stops) map.AddAnchor(TBpp32::FromValue(0xFF000000u), 1.0, CGradMapMaker::linear, p);
    edit.OnResize(width, height);
  }
  double Pos(int i) const { return map.GetAnchor(i)->position; }
};

// A stop is hit when its distance, cut to a whole number, is at most 7. At (16, 26) it is 8.49,
// cut to 8, a miss. Order beats closeness: (62, 20) lies exactly on stop 2 but only 2 pixels from
// stop 1, so stop 1 is returned.
TEST(GradEdit, HitTestPicksTheFirstStopInReach) {
  panel_test::UiScope ui(1.0);
  // A bar of 100: stop p is drawn at x = 10 + 100 p, y = 20.
  GradEditFixture f({0.0, 0.5, 0.52, 1.0});
  struct Case {
    int x, y, index;
  } cases[] = {
      {10, 20, 0},  {17, 20, 0},  {18, 20, -1}, {15, 25, 0},  // 7.07 truncated is 7
      {16, 26, -1}, {61, 20, 1},  {62, 20, 1},  // 1 and 2 overlap: the earlier stop wins
      {69, 20, 2},  {110, 13, 3}, {110, 12, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.edit.NearestIndex(&f.map, c.x, c.y), c.index) << c.x << "," << c.y;
    // Starts at a value that is neither a stop nor the miss result, which shows that UponAnchor
    // writes -1 on a miss as well.
    int index = -2;
    EXPECT_EQ(f.edit.UponAnchor(&f.map, c.x, c.y, &index), c.index >= 0);
    EXPECT_EQ(index, c.index);
  }
}

// A drag sets the position to (x - 10) / 100, so x = 50 gives 0.4. A target on or beyond a
// neighbour is refused and the stop keeps its old position instead of halting at the limit. That
// keeps the stops in strict order and their indices valid during a drag.
TEST(GradEdit, DraggedStopsKeepTheirPlace) {
  panel_test::UiScope ui(1.0);
  struct Case {
    const char* name;
    int stop;
    int toX;
    std::vector<double> positions;
  } cases[] = {
      {"middle to 0.4", 1, 50, {0.0, 0.4, 0.7, 1.0}},
      {"middle onto its right neighbour", 1, 80, {0.0, 0.3, 0.7, 1.0}},
      {"middle past its left neighbour", 2, 20, {0.0, 0.3, 0.7, 1.0}},
      {"first stays at 0", 0, 30, {0.0, 0.3, 0.7, 1.0}},
      {"last stays at 1", 3, 40, {0.0, 0.3, 0.7, 1.0}},
      {"far right clamps to 1 and is refused", 2, 500, {0.0, 0.3, 0.7, 1.0}},
  };
  for (const Case& c : cases) {
    GradEditFixture f({0.0, 0.3, 0.7, 1.0});
    const int x = f.edit.MarkerX(f.Pos(c.stop));
    ASSERT_EQ(f.edit.OnMouseDown(&f.map, x, f.edit.MarkerY()), c.stop) << c.name;
    EXPECT_EQ(f.edit.Selected(), c.stop);
    // The height is far from the marker line at 20: once a stop is held, only x counts.
    f.edit.OnMouseMove(&f.map, c.toX, 0);
    f.edit.OnMouseUp();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(f.Pos(i), c.positions[size_t(i)]) << c.name << " " << i;
  }
  // A press beside every stop drags nothing and keeps the selection.
  GradEditFixture f({0.0, 0.3, 1.0});
  f.edit.OnMouseDown(&f.map, 40, 20);
  // No release came after the press on stop 1, so this miss must itself end the drag while leaving
  // the selection alone.
  EXPECT_EQ(f.edit.OnMouseDown(&f.map, 90, 5), -1);
  EXPECT_EQ(f.edit.Selected(), 1);
  EXPECT_EQ(f.edit.Dragged(), -1);
}

TEST(GradEdit, TooNarrowABarIgnoresThePointer) {
  panel_test::UiScope ui(1.0);
  // 20 pixels of surface leave no bar; the marker positions and the drag would divide by it.
  for (const int width : {20, 15, 0}) {
    GradEditFixture f({0.0, 0.5, 1.0}, width, 30);
    EXPECT_FALSE(f.edit.Usable()) << width;
    f.edit.OnMouseDown(&f.map, 10, 15);
    f.edit.OnMouseMove(&f.map, 14, 15);
    EXPECT_EQ(f.edit.Dragged(), -1) << width;
    // A division by an empty bar would show up here as an infinite or NaN position.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(f.Pos(i))) << width;
    EXPECT_DOUBLE_EQ(f.Pos(1), 0.5) << width;
  }
  // A usable layout survives a resize to nothing, and the pointer is ignored meanwhile.
  GradEditFixture f({0.0, 0.5, 1.0}, 120, 30);
  f.edit.OnResize(10, 30);
  // The too narrow size is not taken over, so the old width remains. Presses are refused all the
  // same, even at x = 60 where stop 0.5 was, until a usable size arrives.
  EXPECT_EQ(f.edit.Width(), 120);
  EXPECT_EQ(f.edit.OnMouseDown(&f.map, 60, 15), -1);
  f.edit.OnResize(121, 30);
  EXPECT_EQ(f.edit.BarWidth(), 101);
  EXPECT_EQ(f.edit.OnMouseDown(&f.map, f.edit.MarkerX(0.5), 15), 1);
}

TEST(GradEdit, DrawsTheBarAndMarkers) {
  panel_test::UiScope ui(1.0);
  GradEditFixture f({0.0, 0.5, 1.0});
  f.map.GetAnchor(0)->color = TBpp32::FromValue(0xFFFF0000u);
  // The press is there to select the middle stop, whose marker is then drawn in the highlight
  // colour.
  f.edit.OnMouseDown(&f.map, f.edit.MarkerX(0.5), 20);
  f.edit.UpdateView(nullptr, &f.map, TBpp32::FromValue(0xFF336699u));
  struct Case {
    const char* what;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"background left", 5, 5, 0xFF336699u},
      {"background right", 112, 5, 0xFF336699u},
      {"selected marker", 60, 20, UIColorHighlight3().Value()},
      {"marker rim", 56, 20, 0xFF000000u},
      {"other marker", 10, 20, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(panel_test::Px(f.edit, c.x, c.y), c.colour) << c.what;
  const TBpp32 start = f.edit.PixelGet(10, 5);
  // Red falls to black over the 50 pixels up to the middle stop, about 5 per pixel, so the bound
  // allows a sample one pixel in (about 250). Green and blue are 0 at both stops and must be
  // exact.
  EXPECT_GT(start.r, 245);
  EXPECT_EQ(start.g, 0);
  EXPECT_EQ(start.b, 0);
  // The repeat was only lent to the bar.
  f.map.SetRepeat(4);
  f.edit.UpdateView(nullptr, &f.map, TBpp32::FromValue(0xFF336699u));
  EXPECT_EQ(f.map.GetRepeat(), 4);
}

TEST(GradCurve, ShowsTheBackgroundColourOnly) {
  CDizovGradCurve curve;
  curve.OnResize(30, 20);
  curve.UpdateView(nullptr);
  EXPECT_TRUE(curve.IsFlat(TBpp32::FromValue(0xFFFFFFFFu)));
}

}  // namespace
}  // namespace kelm
