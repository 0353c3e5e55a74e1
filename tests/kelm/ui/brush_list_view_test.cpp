// The brush list panel: display order with folded groups, hit tests, the codes of press and
// release, drag reorder and regrouping past the 0.65-row threshold, the gear's code, the
// thumbnail cache filled from the timer on a stepped clock, and what a repaint draws.
#include "kelm/ui/brush_list_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/win/scroll_bar.h"
#include "panel_test_util.h"
#include "tests/support/brush_engine_registration.h"

namespace kelm {
namespace {

using panel_test::SteppedClock;

// What the stand-in renderers saw, and how long each rendering takes on the stepped clock.
struct ListRenderLog {
  static inline int thumbs = 0;
  static inline int fast = 0;
  static inline int previews = 0;
  static inline uint64_t cost = 0;
  static void Reset(uint64_t c) {
    thumbs = fast = previews = 0;
    cost = c;
  }
};

// A flat picture in a colour of the brush's serial, so that slots can be told apart.
void ListThumb(CBrushInfo* info, CImage32& image, int) {
  ++ListRenderLog::thumbs;
  SteppedClock::now += ListRenderLog::cost;
  image.Fill(TBpp32::FromValue(0xFF000000u | uint32_t(info->uniqueId & 0xFFFFFF)));
}
void ListThumbFast(CBrushInfo* info, CImage32& image, int seed) {
  ++ListRenderLog::fast;
  ListThumb(info, image, seed);
}
void ListPreview(CBrushInfo*, CImage32& image, int) {
  ++ListRenderLog::previews;
  image.Fill(TBpp32::FromValue(0xFF00FF00u));
}

// A host: brushes named "B<i>", groups, the active index and the scroll store, a 200 x 400 list.
struct ListHost {
  std::vector<CBrushInfo> brushes;
  std::vector<CBrushListGroup> groups;
  int active = -1;
  int scroll = 0;
  CScrollBarValue bar;
  CDizovBrushListView view;

  // group[i]: brush i's group index.
  ListHost(const std::vector<int>& group, const std::vector<CBrushListGroup>& g, int top = 0) {
    for (size_t i = 0; i < group.size(); ++i) {
      CBrushInfo b;
      b.name = L"B" + std::to_wstring(i);
      b.group = group[i];
      brushes.push_back(b);
    }
    groups = g;
    view.SetRenderers({&ListThumb, &ListThumbFast, &ListPreview});
    view.OnResize(200, 400, 60, 40);
    view.Initialize(&bar, top, &brushes, &groups, &active, &scroll);
  }
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> out;
    for (const CBrushInfo& b : brushes) out.push_back(b.name);
    return out;
  }
  // Press at y0, moves through ys, release at the last one.
  CDizovBrushListView::TMouseResult Drag(int x, int y0, const std::vector<int>& ys) {
    view.OnMouseDown(x, y0, BUTTON_LEFT);
    for (int y : ys) view.OnMouseMove(x, y, BUTTON_LEFT);
    return view.OnMouseUp(x, ys.empty() ? y0 : ys.back(), BUTTON_LEFT);
  }
};

std::vector<std::wstring> ListNames(std::initializer_list<int> order) {
  std::vector<std::wstring> out;
  for (int i : order) out.push_back(L"B" + std::to_wstring(i));
  return out;
}

TEST(BrushListView, DisplayOrderFoldsGroupsAndPutsUngroupedLast) {
  panel_test::UiScope ui(1.0);
  // Rows: header 0, B0, B3, header 1 (folded: B2 hidden), header 2 (empty), B1, B4; B5 names a
  // group that does not exist and shows nowhere.
  ListHost h({0, -1, 1, 0, -1, 7}, {{true, L"G0"}, {false, L"G1"}, {true, L"G2"}});
  EXPECT_EQ(h.view.ListNum(), 7);
  EXPECT_EQ(h.view.ListHeight(), 7 * 20);
  EXPECT_EQ(h.view.GetIndexOrder(), (std::vector<int>{0, 3, 2, 1, 4}));
  struct Case {
    int brush, row;
  } cases[] = {{0, 1}, {3, 2}, {2, -1}, {1, 5}, {4, 6}, {5, -1}};
  for (const Case& c : cases) EXPECT_EQ(h.view.IndexToOrder(c.brush), c.row) << c.brush;
  EXPECT_EQ(h.view.GetGroup(0), (std::vector<int>{0, 3}));

  // Previous and next walk the index order, folded brushes included.
  struct Step {
    int active, prev, next;
  } steps[] = {{0, -1, 3}, {3, 0, 2}, {2, 3, 1}, {4, 1, -1}, {5, 4, -1}};
  for (const Step& s : steps) {
    h.active = s.active;
    EXPECT_EQ(h.view.PrevIndex(), s.prev) << s.active;
    EXPECT_EQ(h.view.NextIndex(), s.next) << s.active;
  }
}

TEST(BrushListView, HitTestByRowAndWidth) {
  panel_test::UiScope ui(1.0);
  // Shown 30 pixels down the host; the bar scrolled by 10.
  ListHost h({0, -1}, {{true, L"G0"}}, 30);
  h.view.OnResize(200, 40, 60, 40);
  h.bar.position = 10;
  struct Case {
    int x, y, index;
    bool onGroup;
  } cases[] = {
      {5, 19, -1, false},   // above the list
      {5, 20, 0, true},     // header 0 starts at 30 - 10
      {250, 45, 0, false},  // a grouped brush is hit by its row alone
      {-3, 45, 0, false},
      {5, 65, 1, false},    // the ungrouped brush
      {200, 65, -1, false}, // ... only inside the width
      {-1, 65, -1, false},
      {5, 80, -1, false},   // below the last row
  };
  for (const Case& c : cases) {
    bool onGroup = true;
    EXPECT_EQ(h.view.OnIndex(c.x, c.y, onGroup), c.index) << c.x << "," << c.y;
    EXPECT_EQ(onGroup, c.onGroup) << c.x << "," << c.y;
  }
}

TEST(BrushListView, PressCodesByButton) {
  panel_test::UiScope ui(1.0);
  ListHost h({-1, -1, -1}, {});
  h.active = 0;
  struct Case {
    TButtonType button;
    int y;
    int code, index, active;
    bool pressed;
  } cases[] = {
      {BUTTON_LEFT, 25, 1, 1, 1, true},    // a new brush
      {BUTTON_LEFT, 25, 0, 0, 1, true},    // the active one again
      {BUTTON_RIGHT, 45, 0, 0, 1, true},   // right never selects
      {BUTTON_MIDDLE, 45, 0, 0, 1, false}, // any other button does nothing
      {BUTTON_LEFT, 95, 0, 0, 1, false},   // no row
  };
  for (const Case& c : cases) {
    const auto r = h.view.OnMouseDown(10, c.y, c.button);
    EXPECT_EQ(r, std::make_pair(c.code, c.index)) << c.y;
    EXPECT_EQ(h.active, c.active) << c.y;
    EXPECT_EQ(h.view.Pressed(), c.pressed) << c.y;
    h.view.OnMouseUp(10, c.y, c.button);
  }
  // A double-click swallows the next press only.
  h.view.OnDoubleClick();
  EXPECT_EQ(h.view.OnMouseDown(10, 45, BUTTON_LEFT), std::make_pair(0, 0));
  EXPECT_FALSE(h.view.Pressed());
  EXPECT_EQ(h.active, 1);
  EXPECT_EQ(h.view.OnMouseDown(10, 45, BUTTON_LEFT), std::make_pair(1, 2));
}

TEST(BrushListView, DragReordersOnlyPastThreshold) {
  panel_test::UiScope ui(1.0);
  // Rows of 20 pixels; the drag needs a travel above int(20 x 0.65) = 13.
  struct Case {
    const char* name;
    int y0;
    std::vector<int> moves;
    std::vector<std::wstring> order;
    std::pair<int, int> result;
  } cases[] = {
      {"5 onto 2", 105, {45}, ListNames({0, 1, 5, 2, 3, 4, 6}), {1, 2}},
      {"1 onto 4", 25, {85}, ListNames({0, 2, 3, 4, 1, 5, 6}), {1, 4}},
      {"into the next row, 2 pixels", 59, {61}, ListNames({0, 1, 2, 3, 4, 5, 6}), {0, 0}},
      {"into the next row, 13 pixels", 59, {72}, ListNames({0, 1, 2, 3, 4, 5, 6}), {0, 0}},
      {"into the next row, 14 pixels", 59, {73}, ListNames({0, 1, 3, 2, 4, 5, 6}), {1, 3}},
      // Travel adds up every vertical movement: 9 + 9 + 6.
      {"back and forth", 59, {50, 59, 65}, ListNames({0, 1, 3, 2, 4, 5, 6}), {1, 3}},
      {"away and back", 65, {125, 65}, ListNames({0, 1, 2, 3, 4, 5, 6}), {0, 0}},
      {"below the last row", 25, {195}, ListNames({0, 1, 2, 3, 4, 5, 6}), {0, 0}},
  };
  for (const Case& c : cases) {
    ListHost h({-1, -1, -1, -1, -1, -1, -1}, {});
    h.active = 0;
    const auto r = h.Drag(10, c.y0, c.moves);
    EXPECT_EQ(h.Names(), c.order) << c.name;
    EXPECT_EQ(r, c.result) << c.name;
    if (r.first == 1) {
      EXPECT_EQ(h.active, r.second) << c.name;
    }
    EXPECT_FALSE(h.view.Pressed()) << c.name;
  }
  // Only horizontal movement: no travel at all.
  ListHost h({-1, -1, -1}, {});
  h.view.OnMouseDown(10, 5, BUTTON_LEFT);
  h.view.OnMouseMove(190, 5, BUTTON_LEFT);
  h.view.OnMouseMove(10, 5, BUTTON_LEFT);
  EXPECT_EQ(h.view.Travel(), 0);
}

TEST(BrushListView, DragRegroups) {
  panel_test::UiScope ui(1.0);
  // Rows: header 0 (0), B0 (20), B3 (40), header 1 folded (60), B1 (80), B4 (100).
  ListHost h({0, -1, 1, 0, -1}, {{true, L"G0"}, {false, L"G1"}});
  // Onto a folded group's header: the group takes the brush and opens; the list keeps its order.
  auto r = h.Drag(10, 85, {65});
  EXPECT_EQ(r, std::make_pair(0, 0));
  EXPECT_EQ(h.Names(), ListNames({0, 1, 2, 3, 4}));
  EXPECT_EQ(h.brushes[1].group, 1);
  EXPECT_TRUE(h.groups[1].expand);
  // Rows now: H0, B0, B3, H1, B1, B2, B4. B4 onto B3's row: it joins group 0 at B3's place.
  r = h.Drag(10, 125, {45});
  EXPECT_EQ(r, std::make_pair(1, 3));
  EXPECT_EQ(h.Names(), ListNames({0, 1, 2, 4, 3}));
  EXPECT_EQ(h.brushes[3].group, 0);
  EXPECT_EQ(h.brushes[4].group, 0);
  EXPECT_EQ(h.active, 3);
}

TEST(BrushListView, HeaderPressTogglesOnlyAGroupWithBrushes) {
  panel_test::UiScope ui(1.0);
  ListHost h({0}, {{true, L"G0"}, {true, L"Empty"}});
  // Rows: H0 (0), B0 (20), H1 (40).
  struct Case {
    int y;
    TButtonType button;
    bool expand0, expand1;
  } cases[] = {
      {5, BUTTON_LEFT, false, true},   // folds
      {5, BUTTON_RIGHT, false, true},  // the right button only selects
      {5, BUTTON_LEFT, true, true},    // opens again
      {45, BUTTON_LEFT, true, true},   // an empty group keeps its state
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h.view.OnMouseDown(10, c.y, c.button), std::make_pair(0, 0));
    EXPECT_FALSE(h.view.Pressed());
    h.view.OnMouseUp(10, c.y, c.button);
    EXPECT_EQ(h.groups[0].expand, c.expand0) << c.y;
    EXPECT_EQ(h.groups[1].expand, c.expand1) << c.y;
  }
}

TEST(BrushListView, GearReleaseWinsOverTheMove) {
  panel_test::UiScope ui(1.0);
  CImage32 gear(16, 16);
  gear.Fill(TBpp32::FromValue(0xFF202020u));
  struct Case {
    const char* name;
    int x, y0;
    std::vector<int> moves;
    std::pair<int, int> result;
  } cases[] = {
      {"click on the gear", 190, 25, {}, {2, 0}},
      {"left of the gear", 179, 25, {}, {0, 0}},
      {"first gear column", 180, 25, {}, {2, 0}},
      {"drag ending on the gear", 190, 105, {45}, {2, 2}},
      {"drag ending left of it", 150, 105, {45}, {1, 2}},
  };
  for (const Case& c : cases) {
    ListHost h({-1, -1, -1, -1, -1, -1}, {});
    h.active = 1;
    h.view.SetIconGear(&gear);
    EXPECT_EQ(h.view.GearLeft(), 200 - 16 - 4);
    EXPECT_EQ(h.Drag(c.x, c.y0, c.moves), c.result) << c.name;
  }
  // A header under the gear column is no gear.
  ListHost h({0}, {{true, L"G0"}});
  h.view.SetIconGear(&gear);
  EXPECT_EQ(h.Drag(190, 5, {}), std::make_pair(0, 0));
}

TEST(BrushListView, ThumbnailsComeOnlyFromTheTimer) {
  panel_test::UiScope ui(1.0);
  SteppedClock clock(1000);
  ListRenderLog::Reset(0);
  ListHost h({-1, -1, -1}, {});
  EXPECT_FALSE(h.view.OnTimer());  // text rows: nothing to do
  h.view.SetViewMode(1);
  h.view.UpdateView(false);
  EXPECT_EQ(ListRenderLog::thumbs, 0);
  ASSERT_EQ(h.view.Displayed().size(), 3u);

  SteppedClock::now = 1299;
  EXPECT_FALSE(h.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 0);
  // A repaint stamps the rows afresh: 300 ms count from it.
  SteppedClock::now = 1200;
  h.view.UpdateView(false);
  SteppedClock::now = 1499;
  EXPECT_FALSE(h.view.OnTimer());
  SteppedClock::now = 1500;
  EXPECT_TRUE(h.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 3);
  EXPECT_FALSE(h.view.OnTimer());  // all cached
  EXPECT_EQ(ListRenderLog::thumbs, 3);

  // The next repaint draws the cached pictures at the rows' origins.
  h.view.UpdateView(false);
  EXPECT_EQ(ListRenderLog::thumbs, 3);
  const int hl = h.view.HL();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panel_test::Px(h.view.ListSurface(), 5, i * hl + 5),
              0xFF000000u | uint32_t(h.brushes[size_t(i)].uniqueId & 0xFFFFFF));
  }
  // An edited brush: its slot is emptied, or re-rendered by the quick renderer.
  h.view.UpdateThumbCache(&h.brushes[1]);
  EXPECT_EQ(ListRenderLog::fast, 1);
  h.view.ClearThumbCache(&h.brushes[1]);
  EXPECT_EQ(h.view.CacheSlotOf(h.brushes[1].uniqueId), -1);
}

TEST(BrushListView, TimerStopsOnceItsBudgetIsSpent) {
  panel_test::UiScope ui(1.0);
  SteppedClock clock(1000);
  ListRenderLog::Reset(20);  // each picture takes 20 ms
  ListHost h({-1, -1, -1, -1, -1}, {});
  h.view.SetViewMode(1);
  h.view.UpdateView(false);
  SteppedClock::now = 1300;
  // 20, 40, 60 ms: the third rendering passes 50 ms and ends the tick.
  EXPECT_TRUE(h.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 3);
  EXPECT_TRUE(h.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 5);
  EXPECT_FALSE(h.view.OnTimer());
}

TEST(BrushListView, CacheReplacesTheLeastRecentlyUsed) {
  panel_test::UiScope ui(1.0);
  SteppedClock clock(2000);
  ListRenderLog::Reset(0);
  ListHost h(std::vector<int>(257, -1), {});
  h.view.SetViewMode(1);
  for (int i = 0; i < 256; ++i) {
    SteppedClock::now = 2000 + uint64_t(i);
    int slot = -1;
    bool created = false;
    ASSERT_NE(h.view.GetCache(&h.brushes[size_t(i)], &slot, true, &created), nullptr);
    EXPECT_EQ(slot, i);
    EXPECT_TRUE(created);
  }
  // Brush 0 used again: brush 1 is now the oldest used.
  SteppedClock::now = 3000;
  int slot = -1;
  bool created = true;
  EXPECT_NE(h.view.GetCache(&h.brushes[0], &slot, false, &created), nullptr);
  EXPECT_FALSE(created);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(h.view.GetCache(&h.brushes[256], &slot, false, &created), nullptr);
  EXPECT_EQ(slot, -1);
  EXPECT_NE(h.view.GetCache(&h.brushes[256], &slot, true, &created), nullptr);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(h.view.CacheSlotOf(h.brushes[1].uniqueId), -1);
  EXPECT_EQ(h.view.CacheSlotOf(h.brushes[0].uniqueId), 0);
  EXPECT_EQ(ListRenderLog::thumbs, 257);

  // The same through the timer: 257 rows shown, 257 renderings, 256 different pictures kept,
  // the first-rendered (oldest) one given up for the last.
  ListRenderLog::Reset(0);
  ListHost t(std::vector<int>(257, -1), {});
  t.view.SetViewMode(1);
  t.view.OnResize(300, 257 * t.view.HL(), 60, 40);
  SteppedClock::now = 5000;
  t.view.UpdateView(false);
  SteppedClock::now = 5300;
  EXPECT_TRUE(t.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 257);
  std::set<int32_t> keys;
  for (int i = 0; i < CDizovBrushListView::kThumbSlots; ++i) keys.insert(t.view.CacheKey(i));
  EXPECT_EQ(keys.size(), 256u);
  EXPECT_EQ(t.view.CacheSlotOf(t.brushes[0].uniqueId), -1);
  EXPECT_EQ(t.view.CacheSlotOf(t.brushes[256].uniqueId), 0);
}

TEST(BrushListView, TimerSkipsRowsWhoseBrushWentAway) {
  panel_test::UiScope ui(1.0);
  SteppedClock clock(1000);
  ListRenderLog::Reset(0);
  ListHost h({-1, -1, -1}, {});
  h.view.SetViewMode(1);
  h.view.UpdateView(false);
  h.brushes.erase(h.brushes.begin());  // the host changed its list without a repaint
  h.brushes.shrink_to_fit();
  SteppedClock::now = 1300;
  EXPECT_FALSE(h.view.OnTimer());
  EXPECT_EQ(ListRenderLog::thumbs, 0);
}

TEST(BrushListView, RepaintColours) {
  panel_test::UiScope ui(1.0);
  ListRenderLog::Reset(0);
  // Rows: H0 (0..19), B0 (20..39, active), B1 (40..59, hovered), outside from 60.
  ListHost h({0, 0}, {{true, L"G0"}});
  h.brushes[0].type = BRUSH_WC;
  h.active = 0;
  h.view.SetOnIndex(1);
  h.view.UpdateView(false);
  const CImageViewWin32& s = h.view.ListSurface();
  auto over = [](TBpp32 under, TBpp32 c, uint8_t o) {
    PixelSet(&under, &c, o);
    return under.Value();
  };
  const int gi = CDizovBrushListView::GI();
  const int sq = int(20 * 0.7);
  struct Case {
    const char* what;
    int x, y;
    uint32_t colour;
  } cases[] = {
      {"outside", 5, 100, 0xFF808080u},
      {"header", 150, 10, 0xFFDBDBDBu},
      {"header frame", 0, 10, 0xFF808080u},
      {"indent left of a grouped row", 5, 30, 0xFF808080u},
      {"row frame top", 100, 20, 0xFF808080u},
      {"row frame left", gi, 30, 0xFF808080u},
      {"row frame right", 199, 30, 0xFF808080u},
      {"active row", 150, 25, over(CDizovUI::ListBG(), UIColorHighlight(), 196)},
      {"hovered row", 150, 45, over(CDizovUI::ListBG(), UIColorHighlight(), 24)},
      {"type square", gi + 10, 30, 0xFF83E6FFu},
      {"type square of a pen", gi + 10 - sq / 2 + 3, 50, 0xFF303030u},
  };
  for (const Case& c : cases) EXPECT_EQ(panel_test::Px(s, c.x, c.y), c.colour) << c.what;
  for (int y = 0; y < s.Height(); y += 7) EXPECT_EQ(s.PixelGet(3, y).a, 255) << y;

  // Disabled: white at 192 over everything.
  h.view.UpdateView(true);
  EXPECT_EQ(panel_test::Px(s, 5, 100), over(TBpp32::FromValue(0xFF808080u), TBpp32::FromValue(0xFFFFFFFFu), 192));
}

// A picture and a gear that are mostly transparent.
void ListThumbClear(CBrushInfo*, CImage32& image, int) { image.Fill(TBpp32::FromValue(0x40102030u)); }

TEST(BrushListView, EverySurfacePixelEndsOpaque) {
  panel_test::UiScope ui(1.0);
  SteppedClock clock(1000);
  CImage32 gear(12, 12);
  gear.Fill(TBpp32::FromValue(0x20FFFFFFu));
  for (const int mode : {0, 1}) {
    for (const int scroll : {0, 7}) {
      // Rows: header 0, B0, B2 (indented), B1 ungrouped, then the outside below.
      ListHost h({0, -1, 0}, {{true, L"G0"}});
      h.view.SetRenderers({&ListThumbClear, &ListThumbClear, &ListPreview});
      h.view.SetIconGear(&gear);
      h.view.SetViewMode(mode);
      h.active = 0;
      h.view.SetOnIndex(2);
      h.view.OnMouseMove(199, 30, BUTTON_LEFT);
      h.view.UpdateView(false);
      SteppedClock::now += 300;
      h.view.OnTimer();
      h.bar.position = scroll;
      h.view.UpdateView(false);
      const CImageViewWin32& s = h.view.ListSurface();
      int clear = 0;
      for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) clear += s.PixelGet(x, y).a != 255 ? 1 : 0;
      EXPECT_EQ(clear, 0) << "mode " << mode << " scroll " << scroll;
      EXPECT_EQ(panel_test::Px(s, 5, 4 * h.view.HL() + 5), CDizovUI::ListOutside().Value());
    }
  }
}

TEST(BrushListView, HeaderTriangleAndChangedSizeLabel) {
  panel_test::UiScope ui(1.0);
  // Rows: H0 (0..19) with B0 (20..39) and B1 (40..59), then the empty group's header (60..79).
  ListHost h({0, 0}, {{true, L"G0"}, {true, L"G1"}});
  h.brushes[1].SetSize(12, false);  // current size off its base size
  h.view.UpdateView(false);
  const CImageViewWin32& s = h.view.ListSurface();
  // The triangle's middle: opaque black, at 32 over the header colour for a group without brushes.
  TBpp32 faint = TBpp32::FromValue(0xFFDBDBDBu);
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  PixelSet(&faint, &black, 32);
  EXPECT_EQ(panel_test::Px(s, 10, 10), 0xFF000000u);
  EXPECT_EQ(panel_test::Px(s, 10, 70), faint.Value());
  // Red ink only in the size label of the brush whose size changed.
  auto redPixels = [&s](int y0) {
    int n = 0;
    const int x0 = CDizovBrushListView::GI() + CDizov::MagInt(22);
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = x0; x < x0 + 30; ++x) {
        const TBpp32 c = s.PixelGet(x, y);
        n += c.r > 200 && c.g < 80 && c.b < 80 ? 1 : 0;
      }
    return n;
  };
  EXPECT_EQ(redPixels(20), 0);
  EXPECT_GT(redPixels(40), 5);
}

TEST(BrushListView, DragFeedbackShowsTheRowAtTheTarget) {
  panel_test::UiScope ui(1.0);
  ListHost h({-1, -1, -1, -1}, {});
  h.active = 0;
  h.view.OnMouseDown(10, 5, BUTTON_LEFT);
  h.view.OnMouseMove(10, 65, BUTTON_LEFT);  // over B3, travel 60
  h.view.UpdateView(false);
  const CImageViewWin32& s = h.view.ListSurface();
  // The pressed row drawn at row 3 inside two blue frames; the rest whitened.
  EXPECT_EQ(panel_test::Px(s, 100, 60), 0xFF0000FFu);
  EXPECT_EQ(panel_test::Px(s, 100, 61), 0xFF0000FFu);
  EXPECT_EQ(panel_test::Px(s, 0, 70), 0xFF0000FFu);
  EXPECT_EQ(panel_test::Px(s, 199, 70), 0xFF0000FFu);
  auto over = [](TBpp32 under, TBpp32 c, uint8_t o) {
    PixelSet(&under, &c, o);
    return under.Value();
  };
  const TBpp32 white = TBpp32::FromValue(0xFFFFFFFFu);
  // Rows 1 and 2 whitened, the ghost of B0 as the active row, the outside whitened too.
  EXPECT_EQ(panel_test::Px(s, 150, 45), over(CDizovUI::ListBG(), white, 128));
  EXPECT_EQ(panel_test::Px(s, 150, 70), over(CDizovUI::ListBG(), UIColorHighlight(), 196));
  EXPECT_EQ(panel_test::Px(s, 5, 100), over(CDizovUI::ListOutside(), white, 128));
  // Over its own row there is nothing to show.
  h.view.OnMouseMove(10, 5, BUTTON_LEFT);
  h.view.UpdateView(false);
  EXPECT_EQ(panel_test::Px(s, 150, 45), CDizovUI::ListBG().Value());
  EXPECT_EQ(panel_test::Px(s, 100, 60), 0xFF808080u);
}

TEST(BrushListView, PreviewOfTheActiveBrush) {
  panel_test::UiScope ui(1.0);
  ListRenderLog::Reset(0);
  ListHost h({-1, -1}, {});
  h.view.SetActiveIndex(1);
  EXPECT_EQ(h.active, 1);
  EXPECT_EQ(h.view.HoverIndex(), 1);
  EXPECT_EQ(ListRenderLog::previews, 1);
  const CImageViewWin32& p = h.view.PreviewSurface();
  TBpp32 edge = TBpp32::FromValue(0xFF00FF00u);
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  PixelSet(&edge, &black, 128);
  EXPECT_EQ(p.PixelGet(0, 0), edge);
  EXPECT_EQ(p.PixelGet(59, 39), edge);
  EXPECT_EQ(panel_test::Px(p, 30, 20), 0xFF00FF00u);
  // Out of range clears the selection; with the preview hidden nothing is drawn.
  h.view.SetActiveIndex(5);
  EXPECT_EQ(h.active, -1);
  h.view.SetPreviewEnabled(false);
  h.view.SetActiveIndex(0);
  EXPECT_EQ(ListRenderLog::previews, 1);
}

TEST(BrushListView, ScrollBarFollowsTheRows) {
  panel_test::UiScope ui(1.0);
  ListHost h(std::vector<int>(30, -1), {});
  // 30 rows of 20 in 400: enabled with the rows' length.
  EXPECT_TRUE(h.bar.enabled);
  EXPECT_EQ(h.bar.max, 600);
  h.bar.position = 150;
  h.view.SaveScrollPos();
  EXPECT_EQ(h.scroll, 150);
  h.view.SetEndScrollbar();
  EXPECT_EQ(h.bar.position, 600 - 401);
  // Switching to a stored position.
  h.scroll = 40;
  h.view.Initialize(&h.bar, 0, &h.brushes, &h.groups, &h.active, &h.scroll);
  EXPECT_EQ(h.view.BarPos(), 40);
}

}  // namespace
}  // namespace kelm
