#include "kelm/ui/texture_list_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelm/ui/dizov_ui.h"
#include "kelm/win/scroll_bar.h"
#include "panel_test_util.h"

namespace kelm {
namespace {

using panel_test::Px;


// n patterns, each thumb and loop one opaque colour that tells the entry apart.
std::vector<CTextureInfo> TexEntries(int n) {
  std::vector<CTextureInfo> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    CTextureInfo& t = out[size_t(i)];
    t.name = L"p" + std::to_wstring(i) + L"\U0001F3A8.png";
    t.thumb.Resize(50, 50);
    t.thumb.Fill(TBpp32::FromValue(0xFF000010u + uint32_t(i)));
    t.loop.Resize(256, 128);
    t.loop.Fill(TBpp32::FromValue(0xFF001000u + uint32_t(i)));
    t.UpdateListImage();
  }
  return out;
}

struct TexPanel {
  std::vector<CTextureInfo> entries;
  CScrollBarValue bar;
  CDizovTextureView view;
  TexPanel(int n, int mode, int width, int height = 300, int top = 0) : entries(TexEntries(n)) {
    view.Initialize(&bar, top, &entries);
    view.SetMode(mode);
    view.OnResize(width, height, 64, 40);
    view.UpdateView();
    view.UpdateScrollbar();
  }
};

// Entries per row and rows for a surface width; the wrap test leaves room for a whole next cell.
TEST(TextureListView, GridLayout) {
  struct Case {
    int mode, width, count, columns, rows;
  } cases[] = {
      {0, 193, 7, 3, 3},   // x = 0, 50, 100
      {2, 193, 20, 7, 3},  // x = 0 .. 150
      {0, 193, 3, 3, 1},   // a wrap after the last entry adds no row
      {0, 193, 4, 3, 2},
      {0, 193, 2, 2, 1},   // never wrapped: every entry in one row
      {0, 200, 9, 3, 3},   // 100 + 100 is not below 200: wraps after x = 100
      {0, 201, 9, 4, 3},
      {0, 30, 3, 1, 3},    // narrower than a cell: one a row
      {0, 193, 0, 0, 1},
      {2, 193, 0, 0, 1},
  };
  for (const Case& c : cases) {
    TexPanel p(c.count, c.mode, c.width);
    EXPECT_EQ(p.view.Columns(), c.columns) << c.mode << " " << c.width << " " << c.count;
    EXPECT_EQ(p.view.Rows(), c.rows) << c.mode << " " << c.width << " " << c.count;
  }
}

// Hit tests in the host's client coordinates with the panel shown 10 pixels down, scrolled by
// the bar; -1 right of the last column, below the last row and past the last entry.
TEST(TextureListView, HitTest) {
  struct Case {
    int mode, count, scroll, x, y, index;
  } cases[] = {
      {0, 7, 0, 0, 10, 0},     {0, 7, 0, 149, 59, 2},  {0, 7, 0, 50, 60, 4},
      {0, 7, 0, 150, 10, -1},  // right of the third column
      {0, 7, 0, 50, 110, -1},  // row 2 holds only entry 6
      {0, 7, 0, 0, 160, -1},   // below the last row
      {0, 7, 50, 0, 10, 3},    // scrolled a row
      {2, 20, 0, 174, 10, 6},  {2, 20, 0, 0, 35, 7},  {2, 20, 0, 175, 10, -1},
      {1, 3, 0, 500, 10, 0},   {1, 3, 0, 0, 84, 2},   {1, 3, 0, 0, 85, -1},
      {1, 3, 0, 0, -14, 0},    // truncation toward zero puts 24 pixels above row 0 on it
      {1, 3, 0, 0, -15, -1},   {1, 3, 25, 0, 10, 1},
      {0, 0, 0, 0, 10, -1},    {2, 0, 0, 0, 10, -1},  {1, 0, 0, 0, 10, -1},
  };
  for (const Case& c : cases) {
    TexPanel p(c.count, c.mode, 193, 40, 10);
    p.bar.position = c.scroll;
    EXPECT_EQ(p.view.OnIndex(c.x, c.y), c.index)
        << "mode " << c.mode << " count " << c.count << " at " << c.x << "," << c.y;
  }
}

TEST(TextureListView, PressSelectsOrReportsTheSelectedEntry) {
  TexPanel p(7, 0, 193);
  CDizovTextureViewEvent e = p.view.OnMouseDown(60, 10, BUTTON_LEFT);
  EXPECT_EQ(e.kind, CDizovTextureViewEvent::KIND_SELECTED);
  EXPECT_EQ(e.index, 1);
  EXPECT_EQ(p.view.ActiveIndex(), 1);

  struct Case {
    int x, y;
    TButtonType button;
    int32_t kind;
  } cases[] = {
      {60, 10, BUTTON_LEFT, CDizovTextureViewEvent::KIND_PRESSED_ACTIVE},
      {0, 0, BUTTON_RIGHT, CDizovTextureViewEvent::KIND_NONE},
      {0, 0, BUTTON_MIDDLE, CDizovTextureViewEvent::KIND_NONE},
      {160, 10, BUTTON_LEFT, CDizovTextureViewEvent::KIND_NONE},  // right of the last column
      {60, 120, BUTTON_LEFT, CDizovTextureViewEvent::KIND_NONE},  // past the last entry
      {0, 200, BUTTON_LEFT, CDizovTextureViewEvent::KIND_NONE},   // below the last row
  };
  for (const Case& c : cases) {
    e = p.view.OnMouseDown(c.x, c.y, c.button);
    EXPECT_EQ(e.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(e.index, 0);
    EXPECT_EQ(p.view.ActiveIndex(), 1) << c.x << "," << c.y;
  }

  p.view.OnMouseMove(110, 60, BUTTON_LEFT);
  EXPECT_EQ(p.view.HoverIndex(), 5);
  e = p.view.OnMouseDown(110, 60, BUTTON_LEFT);
  EXPECT_EQ(e.kind, CDizovTextureViewEvent::KIND_SELECTED);
  EXPECT_EQ(e.index, 5);
  EXPECT_EQ(p.view.HoverIndex(), -1);
  EXPECT_EQ(p.view.OnMouseUp(0, 0, BUTTON_LEFT).kind, CDizovTextureViewEvent::KIND_NONE);
  EXPECT_FALSE(p.view.Dragging());
}

TEST(TextureListView, SettersKeepIndexesValid) {
  TexPanel p(3, 1, 193);
  struct Case {
    int mode, expected;
  } modes[] = {{2, 2}, {3, 2}, {-1, 2}, {0, 0}, {1, 1}, {1000, 1}};
  for (const Case& c : modes) {
    p.view.SetMode(c.mode);
    EXPECT_EQ(p.view.Mode(), c.expected) << c.mode;
  }

  p.view.SetOnIndex(2);
  EXPECT_EQ(p.view.HoverIndex(), 2);
  p.view.SetOnIndex(3);  // past the end
  EXPECT_EQ(p.view.HoverIndex(), 2);
  p.view.SetOnIndex(-5);
  EXPECT_EQ(p.view.HoverIndex(), 2);
  p.view.SetOnIndex(-1);
  EXPECT_EQ(p.view.HoverIndex(), -1);

  struct Active {
    int set, expected;
  } actives[] = {{0, 0}, {2, 2}, {3, -1}, {-7, -1}};
  for (const Active& a : actives) {
    p.view.SetOnIndex(1);
    p.view.SetActiveIndex(a.set);
    EXPECT_EQ(p.view.ActiveIndex(), a.expected) << a.set;
    EXPECT_EQ(p.view.HoverIndex(), -1);
  }

  // The host shortened the list under a selection: the preview drops it.
  p.view.SetActiveIndex(2);
  p.entries.resize(2);
  p.view.UpdateTexturePreview();
  EXPECT_EQ(p.view.ActiveIndex(), -1);

  p.view.SetActiveIndex(1);
  p.view.SetOnIndex(0);
  p.view.ClearIndex();
  EXPECT_EQ(p.view.ActiveIndex(), -1);
  EXPECT_EQ(p.view.HoverIndex(), -1);
}

// Normal mode: each thumb in its cell, the hover outline and the active double outline in red.
TEST(TextureListView, NormalModeDrawsThumbsAndOutlines) {
  panel_test::UiScope ui(1.0);
  TexPanel p(5, 0, 193, 120);
  p.view.SetActiveIndex(1);
  p.view.SetOnIndex(3);
  p.view.UpdateView();
  const CImage32& s = p.view.ListSurface();
  EXPECT_EQ(Px(s, 25, 25), 0xFF000010u);
  EXPECT_EQ(Px(s, 125, 25), 0xFF000012u);
  EXPECT_EQ(Px(s, 75, 75), 0xFF000014u);
  // Active cell at (50, 0): both outlines red over an opaque thumb.
  for (auto [x, y] : {std::pair{50, 0}, {99, 49}, {51, 1}, {98, 48}}) {
    const TBpp32 c = s.PixelGet(x, y);
    EXPECT_GT(c.r, 0x80) << x << "," << y;
    EXPECT_EQ(c.a, 255);
  }
  EXPECT_EQ(Px(s, 52, 2), 0xFF000011u);
  // Hover cell at (0, 50): one outline, at the lower opacity.
  const TBpp32 hover = s.PixelGet(0, 50), active = s.PixelGet(50, 0);
  EXPECT_GT(hover.r, 0x60);
  EXPECT_LT(hover.r, active.r);
  EXPECT_EQ(Px(s, 1, 51), 0xFF000013u);
  // Past the last entry only the background.
  EXPECT_NE(Px(s, 125, 75) & 0xFFFFFFu, 0x000010u);
  EXPECT_EQ(s.PixelGet(125, 75).b, s.PixelGet(125, 75).g);
}

// The preview tiles the selected loop from its top-left corner inside a half-opaque black frame;
// with no selection (an empty list) only the checker and the frame.
TEST(TextureListView, PreviewTilesTheActiveLoop) {
  TexPanel p(2, 0, 193);
  CImage32& loop = p.entries[1].loop;
  loop.Resize(3, 2);
  loop.Fill(TBpp32::FromValue(0xFF102030u));
  loop.PixelSet(0, 0, TBpp32::FromValue(0xFFA0B0C0u));
  p.view.SetActiveIndex(1);
  p.view.UpdateTexturePreview();
  const CImage32& pre = p.view.PreviewSurface();
  EXPECT_EQ(Px(pre, 3, 2), 0xFFA0B0C0u);
  EXPECT_EQ(Px(pre, 9, 4), 0xFFA0B0C0u);
  EXPECT_EQ(Px(pre, 4, 2), 0xFF102030u);
  EXPECT_EQ(Px(pre, 3, 3), 0xFF102030u);
  // The frame halves what lies under it: (0, 0) shows the light pixel, (30, 39) the dark one.
  EXPECT_EQ(Px(pre, 1, 1), 0xFF102030u);
  EXPECT_NEAR(pre.PixelGet(0, 0).g, 0xB0 / 2, 1);
  EXPECT_NEAR(pre.PixelGet(30, 39).g, 0x20 / 2, 1);
  EXPECT_NEAR(pre.PixelGet(63, 20).g, 0xB0 / 2, 1);  // 63 mod 3 = 0, 20 mod 2 = 0

  TexPanel empty(0, 0, 193);
  const CImage32& e = empty.view.PreviewSurface();
  EXPECT_EQ(Px(e, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Px(e, 12, 5), 0xFFE8E8E8u);
  EXPECT_LT(e.PixelGet(0, 5).g, 0x90);
  // An entry whose loop is empty is never tiled.
  TexPanel unread(1, 0, 193);
  unread.entries[0].loop.Free();
  unread.view.SetActiveIndex(0);
  unread.view.UpdateTexturePreview();
  EXPECT_EQ(Px(unread.view.PreviewSurface(), 5, 5), 0xFFFFFFFFu);
}

// Tiling onto destination alpha for each source depth; a 1-bit source leaves unset pixels alone.
TEST(TextureListView, LoopTilingPerDepth) {
  const TBpp32 under = TBpp32::FromValue(0x00000000u);
  CImage32 d32(5, 3), d8(5, 3), d1(5, 3);
  for (CImage32* d : {&d32, &d8, &d1}) d->Fill(under);
  d32.PixelSet(4, 2, TBpp32::FromValue(0xFF123456u));
  d1.PixelSet(3, 1, TBpp32::FromValue(0xFF123456u));
  CImage32 s32(2, 2);
  s32.Fill(TBpp32::FromValue(0xFF00FF00u));
  s32.PixelSet(1, 1, TBpp32::FromValue(0x80FF0000u));
  CDizovTextureView::GetLoopImg(d32, s32);
  EXPECT_EQ(Px(d32, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Px(d32, 3, 1), 0x80FF0000u);  // onto a clear pixel the colour as it is
  EXPECT_EQ(Px(d32, 4, 2), 0xFF00FF00u);

  CImage8 s8(2, 1);
  s8.PixelSet(0, 0, TBpp8{200});
  s8.PixelSet(1, 0, TBpp8{0});
  CDizovTextureView::GetLoopImg(d8, s8);
  EXPECT_EQ(Px(d8, 2, 1), 0xC8000000u);
  EXPECT_EQ(Px(d8, 3, 1), 0x00000000u);

  CImage1 s1(2, 2);
  s1.Fill(TBpp1{0});
  s1.PixelSet(0, 0, TBpp1{1});
  CDizovTextureView::GetLoopImg(d1, s1);
  EXPECT_EQ(Px(d1, 0, 0), 0xFF000000u);
  EXPECT_EQ(Px(d1, 2, 2), 0xFF000000u);
  EXPECT_EQ(Px(d1, 1, 0), 0x00000000u);
  EXPECT_EQ(Px(d1, 3, 1), 0xFF123456u);  // unset: untouched

  CImage32 empty;
  empty.Free();
  CDizovTextureView::GetLoopImg(d1, empty);
  EXPECT_EQ(Px(d1, 3, 1), 0xFF123456u);
  EXPECT_EQ(Px(d1, 1, 0), 0x00000000u);
}

// The bar is fitted to the rows of the last drawing: 50, 25 or 25 pixels a row.
TEST(TextureListView, ScrollBarFollowsTheMode) {
  struct Case {
    int mode, count, max;
  } cases[] = {{0, 30, 500}, {2, 100, 375}, {1, 30, 750}};
  for (const Case& c : cases) {
    TexPanel p(c.count, c.mode, 193, 100);
    EXPECT_TRUE(p.bar.enabled) << c.mode;
    EXPECT_EQ(p.bar.max, c.max) << c.mode;
  }
  TexPanel fits(3, 0, 193, 100);
  EXPECT_FALSE(fits.bar.enabled);
}

// List rows: names drawn, the active row highlighted, both list pictures and the row frame.
TEST(TextureListView, ListModeRows) {
  TexPanel p(3, 1, 193, 100);
  p.view.SetActiveIndex(1);
  p.view.UpdateView();
  const CImage32& s = p.view.ListSurface();
  EXPECT_EQ(s.PixelGet(10, 10).g, 0);
  EXPECT_EQ(s.PixelGet(10, 10).b, 0x10);
  EXPECT_EQ(s.PixelGet(40, 10).g, 0x10);
  EXPECT_EQ(Px(s, 100, 0), 0xFF808080u);
  // The active row is tinted, the others white where no text is.
  EXPECT_NE(Px(s, 190, 35), 0xFFFFFFFFu);
  EXPECT_EQ(Px(s, 190, 60), 0xFFFFFFFFu);
  // Some dark text pixel in each row's name area.
  for (int row = 0; row < 3; ++row) {
    int dark = 0;
    for (int y = row * 25 + 2; y < row * 25 + 24; ++y) {
      for (int x = 60; x < 190; ++x) dark += s.PixelGet(x, y).g < 0x60;
    }
    EXPECT_GT(dark, 10) << row;
  }
}

}  // namespace
}  // namespace kelm
