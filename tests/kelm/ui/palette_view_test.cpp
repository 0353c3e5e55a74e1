// The palette panel: grid sizes, hit tests, presses and drags as scripted tables, the frames
// against QPainter's blend, the colour-managed picture against transicc, and the grid kept in
// step with group switches, multiplier changes and erases.
#include "kelm/ui/palette_view.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dizov/engine/engine_cms.h"
#include "kelm/win/scroll_bar.h"
#include "panel_test_util.h"
#include "tests/support/requires.h"

namespace kelm {
namespace {

using panel_test::Px;
using panel_test::UiScope;

// Swatch i gets the colour 0xFF0A0B0C + i * 0x102030 and a one-letter name, 'a' + i. The OR keeps
// alpha at 0xFF even where the sum runs past 24 bits: i = 16 gives 0x10C0E0C, whose top byte
// vanishes into the 0xFF. The colours differ from one another, so a test that needs two equal ones
// has to copy one itself.
std::vector<CDizovPalette> PaletteSwatches(int n) {
  std::vector<CDizovPalette> v;
  for (int i = 0; i < n; ++i) {
    v.push_back({TBpp32::FromValue(0xFF000000u | uint32_t(i * 0x102030 + 0x0A0B0C)), std::wstring(1, wchar_t(L'a' + i))});
  }
  return v;
}

// The swatch order by the names given above.
std::string PaletteOrder(const std::vector<CDizovPalette>& v) {
  // Each letter is turned back into the index the swatch was created with, so a list that lost
  // swatch 1 prints as "0,2,3,4,". The comma after the last entry is part of the expected strings.
  std::string s;
  for (const CDizovPalette& p : v) s += std::to_string(p.name[0] - L'a') + ",";
  return s;
}

// The expected numbers follow one rule: side = trunc(14 * mag * mul), columns = ceil(width / side)
// - 1, held to at least 1 and at most the swatch count, and rows = ceil(count / columns). A row of
// cells that would exactly fill the width therefore loses its last column: 98 / 14 is 7, but 6
// columns are expected.
TEST(PaletteView, GridOfWidthsLengthsAndMultipliers) {
  struct Case {
    double mag, mul;
    int width, count, side, columns, rows;
  } cases[] = {
      {1.0, 1.0, 100, 20, 14, 7, 3},  // 8 x 14 = 112 >= 100
      {1.0, 1.0, 98, 20, 14, 6, 4},   // 7 x 14 = 98 >= 98
      {1.0, 1.0, 100, 14, 14, 7, 2},
      {1.0, 1.0, 100, 15, 14, 7, 3},
      {1.0, 1.0, 100, 0, 14, 0, 1},   // empty: no column, one row
      {1.0, 1.0, 100, 3, 14, 3, 1},   // fewer swatches than fit
      {1.0, 1.5, 100, 20, 21, 4, 5},  // 5 x 21 = 105 >= 100
      {2.0, 1.0, 100, 20, 28, 3, 7},
      {1.25, 1.0, 100, 20, 17, 5, 4},  // trunc(17.5)
      {1.0, 1.0, 10, 5, 14, 1, 5},     // narrower than a cell: one column
  };
  for (const Case& c : cases) {
    // The scope sits inside the loop, so each case's scale is put back before the next one sets
    // its own.
    UiScope ui(c.mag);
    std::vector<CDizovPalette> list = PaletteSwatches(c.count);
    CDizovPaletteView view;
    view.SetShowMul(c.mul);
    // A null scroll bar is accepted; the cases here check the grid alone.
    view.Initialize(nullptr, 0, &list);
    view.OnResize(c.width, 60);
    EXPECT_EQ(view.W(), c.side) << c.width << " " << c.count << " " << c.mul;
    EXPECT_EQ(view.Columns(), c.columns) << c.width << " " << c.count << " " << c.mul;
    EXPECT_EQ(view.Rows(), c.rows) << c.width << " " << c.count << " " << c.mul;
  }
}

// A hit is row * columns + column, with row = (y - top + scroll) / 14 and column = x / 14. For (0,
// 10) scrolled by 14 the row is (10 - 10 + 14) / 14 = 1, hence swatch 7. For (90, 30) at the same
// scroll, column 6 of row 2 would be swatch 20, one past the end, hence -1.
TEST(PaletteView, HitTestByCellScrollAndTop) {
  UiScope ui(1.0);
  std::vector<CDizovPalette> list = PaletteSwatches(20);  // 7 columns, 3 rows
  CScrollBarValue bar;
  CDizovPaletteView view;
  view.Initialize(&bar, 10, &list);
  view.OnResize(100, 30);
  struct Case {
    int x, y, scroll, index;
  } cases[] = {
      {0, 10, 0, 0},    {13, 23, 0, 0},    {14, 10, 0, 1},   {97, 10, 0, 6},
      {98, 10, 0, -1},  // right of the last column
      {0, 24, 0, 7},    {83, 38, 0, 19},   {84, 38, 0, -1},  // row 2 holds 14..19 only
      {0, 52, 0, -1},   // below the last row
      {0, 10, 14, 7},   {90, 30, 14, -1},
      {0, 9, 0, -1},    {-1, 10, 0, -1},  // above the panel, left of it
  };
  for (const Case& c : cases) {
    // The position is written straight into the bar and the view is not told; OnIndex has to read
    // it at the time of the call.
    bar.position = c.scroll;
    EXPECT_EQ(view.OnIndex(c.x, c.y), c.index) << c.x << "," << c.y << " scroll " << c.scroll;
  }
  // The press finds the same swatches.
  bar.position = 0;
  // Column 14 / 14 = 1 and row (24 - 10) / 14 = 1, so 1 * 7 + 1 = 8.
  EXPECT_EQ(view.OnMouseDown(14, 24, BUTTON_LEFT).index, 8);
}

// A press on one cell, a move onto another and the release, as the host forwards them.
struct PaletteScript {
  const char* what;
  bool locked;
  TButtonType button;
  int from, to;
  // Kind 1 reports a selected swatch in index, kind 0 reports nothing and leaves index 0.
  int downKind, downIndex;
  // On release, kind 1 carries the index where the dragged or clicked swatch now stands. Kind 2 is
  // a right click: its swatch comes in index2 while index stays 0.
  int upKind, upIndex, upIndex2;
  // The list after the release, as PaletteOrder prints it.
  const char* order;
};

// A drop takes the swatch out and puts it back at the target's index, whichever way it went. For 5
// onto 2 the rest is 0,1,2,3,4,6,7 and 5 goes in at index 2; for 2 onto 5 the rest is
// 0,1,3,4,5,6,7 and 2 goes in at index 5. Locking stops the reordering, but a left press still
// selects and a right click still answers.
TEST(PaletteView, PressMoveReleaseScripts) {
  UiScope ui(1.0);
  const PaletteScript scripts[] = {
      {"left drag 5 onto 2", false, BUTTON_LEFT, 5, 2, 1, 5, 1, 2, 0, "0,1,5,2,3,4,6,7,"},
      {"left drag 2 onto 5", false, BUTTON_LEFT, 2, 5, 1, 2, 1, 5, 0, "0,1,3,4,5,2,6,7,"},
      {"left drag 0 onto 7", false, BUTTON_LEFT, 0, 7, 1, 0, 1, 7, 0, "1,2,3,4,5,6,7,0,"},
      {"left click", false, BUTTON_LEFT, 3, 3, 1, 3, 1, 3, 0, "0,1,2,3,4,5,6,7,"},
      {"locked drag", true, BUTTON_LEFT, 5, 2, 1, 5, 0, 0, 0, "0,1,2,3,4,5,6,7,"},
      {"right click", false, BUTTON_RIGHT, 4, 4, 0, 0, 2, 0, 4, "0,1,2,3,4,5,6,7,"},
      {"right click locked", true, BUTTON_RIGHT, 4, 4, 0, 0, 2, 0, 4, "0,1,2,3,4,5,6,7,"},
      {"right drag", false, BUTTON_RIGHT, 6, 1, 0, 0, 1, 1, 0, "0,6,1,2,3,4,5,7,"},
      {"right drag locked", true, BUTTON_RIGHT, 6, 1, 0, 0, 0, 0, 0, "0,1,2,3,4,5,6,7,"},
      {"middle press", false, BUTTON_MIDDLE, 2, 5, 0, 0, 0, 0, 0, "0,1,2,3,4,5,6,7,"},
      {"release off the grid", false, BUTTON_LEFT, 2, -1, 1, 2, 0, 0, 0, "0,1,2,3,4,5,6,7,"},
  };
  for (const PaletteScript& s : scripts) {
    // A fresh list and view per script, because a drop reorders the list in place.
    std::vector<CDizovPalette> list = PaletteSwatches(8);
    CDizovPaletteView view;
    view.Initialize(nullptr, 0, &list);
    view.OnResize(200, 40);  // 13 columns: one row
    view.SetLocked(s.locked);
    // Cell i is hit 3 pixels inside its left edge. A negative index stands for x = 190, beyond the
    // eight swatches, which end at 8 * 14 = 112.
    const auto at = [](int i) { return i < 0 ? 190 : i * 14 + 3; };
    // A real pointer reaches the cell before it presses, so the script hovers there first.
    view.OnMouseMove(at(s.from), 5, s.button);
    const CPaletteUpdate down = view.OnMouseDown(at(s.from), 5, s.button);
    EXPECT_EQ(down.kind, s.downKind) << s.what;
    EXPECT_EQ(down.index, s.downIndex) << s.what;
    view.OnMouseMove(at(s.to), 5, s.button);
    const CPaletteUpdate up = view.OnMouseUp(at(s.to), 5, s.button);
    EXPECT_EQ(up.kind, s.upKind) << s.what;
    EXPECT_EQ(up.index, s.upIndex) << s.what;
    EXPECT_EQ(up.index2, s.upIndex2) << s.what;
    EXPECT_EQ(PaletteOrder(list), s.order) << s.what;
    // The pressed state must be gone after each script, also when the release missed the grid or
    // the button was one the panel ignores.
    EXPECT_FALSE(view.Pressed()) << s.what;
  }
}

// OnDoubleClick arms a refusal that is used up by one press: the next OnMouseDown answers kind 0
// and leaves the view unpressed, the one after it works again.
TEST(PaletteView, DoubleClickSwallowsOnePress) {
  std::vector<CDizovPalette> list = PaletteSwatches(8);
  CDizovPaletteView view;
  view.Initialize(nullptr, 0, &list);
  view.OnResize(200, 40);
  view.OnDoubleClick();
  EXPECT_EQ(view.OnMouseDown(3, 3, BUTTON_LEFT).kind, 0);
  EXPECT_FALSE(view.Pressed());
  EXPECT_EQ(view.OnMouseDown(3, 3, BUTTON_LEFT).kind, 1);
  // A press outside the grid starts nothing.
  view.OnMouseUp(3, 3, BUTTON_LEFT);
  // The release just before matters: without it the earlier accepted press would still be held,
  // and Pressed() would say nothing about this one.
  EXPECT_EQ(view.OnMouseDown(190, 3, BUTTON_LEFT).kind, 0);
  EXPECT_FALSE(view.Pressed());
}

// The two setters treat -1 differently. SetOnIndex(-1) clears the hover, while SetActiveIndex(-1)
// leaves the active swatch as it was. Both ignore -2 and 5, the latter being the list's size and
// so the first index past its end.
TEST(PaletteView, SettersAndEraseKeepToTheList) {
  std::vector<CDizovPalette> list = PaletteSwatches(5);
  // Swatches 1 and 3 now share a colour, which the search by colour further down needs.
  list[3].color = list[1].color;
  CDizovPaletteView view;
  view.Initialize(nullptr, 0, &list);
  view.OnResize(200, 40);
  struct Case {
    int active, hover, setActive, setHover, wantActive, wantHover;
  } cases[] = {
      {-1, -1, 2, 4, 2, 4}, {2, 4, 5, 5, 2, 4}, {2, 4, -1, -1, 2, -1}, {2, 4, -2, -2, 2, 4},
  };
  for (const Case& c : cases) {
    view.SetActiveIndex(c.active);
    view.SetOnIndex(c.hover);
    view.SetActiveIndex(c.setActive);
    view.SetOnIndex(c.setHover);
    EXPECT_EQ(view.ActiveIndex(), c.wantActive);
    EXPECT_EQ(view.HoverIndex(), c.wantHover);
  }
  // SetColor by all 32 bits: the first equal swatch; a colour differing only in alpha is none.
  view.SetColor(list[4].color);
  EXPECT_EQ(view.ActiveIndex(), 4);
  // The mask clears the top alpha bit, so 0xFF becomes 0x7F with r, g and b unchanged. No swatch
  // matches and the active one stays at 4.
  view.SetColor(TBpp32::FromValue(list[0].color.Value() & 0x7FFFFFFFu));
  EXPECT_EQ(view.ActiveIndex(), 4);
  view.SetColor(list[3].color);  // swatch 1 holds it first
  EXPECT_EQ(view.ActiveIndex(), 1);
  ASSERT_TRUE(view.DeleteEnabled());
  // The view hands out a pointer into the caller's own vector, not into a copy. An erase or a
  // reorder therefore changes what such a pointer refers to.
  EXPECT_EQ(view.ActivePalette(), &list[1]);
  // Later swatches move down by one, so an index kept from before would name a neighbour. Both
  // active and hover are expected to be reset to -1 for that reason.
  view.EraseActive();
  EXPECT_EQ(PaletteOrder(list), "0,2,3,4,");
  EXPECT_EQ(view.ActiveIndex(), -1);
  EXPECT_EQ(view.HoverIndex(), -1);
  EXPECT_FALSE(view.DeleteEnabled());
  view.EraseActive();  // nothing active: nothing erased
  EXPECT_EQ(list.size(), 4u);
}

// One-pixel ring of (x, y, w, h) through QPainter, each pixel once.
void PaletteRing(QPainter& p, int x, int y, int w, int h, const QColor& c) {
  // The top and bottom rows take the corners and the side columns leave them out. With a
  // translucent colour a corner filled twice would get two coats and come out too strong.
  p.fillRect(x, y, w, 1, c);
  p.fillRect(x, y + h - 1, w, 1, c);
  p.fillRect(x, y + 1, 1, h - 2, c);
  p.fillRect(x + w - 1, y + 1, 1, h - 2, c);
}

// Each cell is rebuilt in QPainter: white ground, the swatch colour one pixel in from the edge, a
// faint black ring on that edge, then the red frames. The cases cover hover and active on
// different cells as well as on the same one, where the two frames lie on top of each other.
TEST(PaletteView, FramesBlendAsQPainterSourceOver) {
  struct Case {
    double mag;
    int hover, active;
  } cases[] = {{1.0, 0, 1}, {1.0, 1, 1}, {2.0, 0, 1}, {2.0, 2, 2}};
  for (const Case& k : cases) {
    UiScope ui(k.mag);
    const int lw = static_cast<int>(k.mag);
    std::vector<CDizovPalette> list = PaletteSwatches(4);
    list[0].color = TBpp32::FromValue(0xFF3366CCu);
    list[1].color = TBpp32::FromValue(0xFF20A040u);
    CDizovPaletteView view;
    view.Initialize(nullptr, 0, &list);
    view.OnResize(200, 60);
    const int s = view.W();
    view.SetOnIndex(k.hover);
    view.SetActiveIndex(k.active);
    view.UpdateView(nullptr);
    for (int cell = 0; cell < 4; ++cell) {
      QImage ref(s, s, QImage::Format_ARGB32_Premultiplied);
      ref.fill(Qt::white);
      QPainter p(&ref);
      const TBpp32 c = list[size_t(cell)].color;
      p.fillRect(1, 1, s - 2, s - 2, QColor(c.r, c.g, c.b));
      PaletteRing(p, 0, 0, s, s, QColor(0, 0, 0, 24));
      // The hover frame first, the active one over it.
      for (int opacity : {128, 196}) {
        // The opacity also tells which frame is meant: 128 goes to the hovered cell and 196 to the
        // active one. If both are the same cell, both passes run and their order affects the
        // blend.
        if (cell != (opacity == 128 ? k.hover : k.active)) continue;
        // The frame is 2 * lw rings thick, 2 pixels at scale 1 and 4 at scale 2, growing inwards
        // from the cell's edge.
        for (int i = 0; i < 2 * lw; ++i) PaletteRing(p, i, i, s - 2 * i, s - 2 * i, QColor(255, 0, 0, opacity));
      }
      p.end();
      for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
          const QRgb want = ref.pixel(x, y);
          const TBpp32 got = view.Surface().PixelGet(cell * s + x, y);
          // One level of difference is allowed because the reference is premultiplied and may
          // round differently.
          EXPECT_NEAR(got.r, qRed(want), 1) << k.mag << " cell " << cell << " " << x << "," << y;
          EXPECT_NEAR(got.g, qGreen(want), 1) << k.mag << " cell " << cell << " " << x << "," << y;
          EXPECT_NEAR(got.b, qBlue(want), 1) << k.mag << " cell " << cell << " " << x << "," << y;
        }
      }
    }
    // Right of the swatches: the checkerboard of 8-pixel squares (16 from scale 2).
    const int q = k.mag >= 2.0 ? 16 : 8;
    // The points hit both colours. At scale 1, x = 56 is square 7 in row 0, odd and so grey, while
    // (150, 20) is square 18 in row 2, even and so white.
    for (const auto& [x, y] : {std::pair{199, 59}, std::pair{4 * s, 0}, std::pair{150, 20}}) {
      EXPECT_EQ(Px(view.Surface(), x, y), ((x / q) + (y / q)) % 2 == 0 ? 0xFFFFFFFFu : 0xFFE8E8E8u) << x << "," << y;
    }
  }
}

// Swatch 0 is pressed and carried over cell 2 without a release, so the list is still in its old
// order and only the drawing can show the drag.
TEST(PaletteView, DragPreviewUnlessLocked) {
  UiScope ui(1.0);
  for (bool locked : {false, true}) {
    std::vector<CDizovPalette> list = PaletteSwatches(4);
    CDizovPaletteView view;
    view.Initialize(nullptr, 0, &list);
    view.OnResize(200, 30);
    view.SetLocked(locked);
    view.OnMouseDown(3, 3, BUTTON_LEFT);
    view.OnMouseMove(14 * 2 + 3, 3, BUTTON_LEFT);
    view.UpdateView(nullptr);
    // The pressed swatch's colour shows at the hovered cell inside a blue frame; the panel is
    // washed with white.
    const TBpp32 inside = view.Surface().PixelGet(14 * 2 + 5, 5);
    // x = 28 is the left edge of cell 2, where the preview's frame runs.
    const TBpp32 frame = view.Surface().PixelGet(14 * 2, 5);
    if (locked) {
      // When locked, the hovered cell keeps its own colour.
      EXPECT_EQ(inside.Value(), list[2].color.Value());
      EXPECT_NE(frame.Value(), 0xFF0000FFu);
    } else {
      EXPECT_EQ(inside.Value(), list[0].color.Value());
      EXPECT_EQ(frame.Value(), 0xFF0000FFu);
      const TBpp32 washed = view.Surface().PixelGet(14 + 5, 5);
      const TBpp32 c = list[1].color;
      // Cell 1 is neither pressed nor hovered, so it shows the wash alone: white at 96 of 255. Its
      // red is 0x0A + 0x10 = 26, which becomes 26 + 229 * 96 / 255 = 112.
      EXPECT_NEAR(washed.r, c.r + (255 - c.r) * 96 / 255, 1);
    }
  }
}

TEST(PaletteView, SwatchThroughTheDisplayProfileMatchesTransicc) {
  constexpr const char* kWorking = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  VELMIO_REQUIRE_PACKAGE("icc-profiles-free", velmio::testing_deps::HaveFile(kWorking));
  VELMIO_REQUIRE_PACKAGE("liblcms2-utils", velmio::testing_deps::HaveProgram("transicc"));
  std::ifstream f(kWorking, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  CDizovEngineCMS cms;
  ASSERT_TRUE(cms.OpenProfileRGB(bytes.data(), bytes.size()));
  cms.SetEnabled(true);
  // Intent and black point have to agree with the reference run below, where transicc gets -t0
  // (perceptual) and no black point option. Both are set before RefreshTransform.
  cms.SetIntent(CDizovEngineCMS::INTENTTYPE_PERCEPTUAL);
  cms.SetBlackPoint(false);
  cms.RefreshTransform();
  ASSERT_TRUE(cms.CanTransformDisp());

  UiScope ui(1.0);
  std::vector<CDizovPalette> list = PaletteSwatches(6);
  list[0].color = TBpp32::FromValue(0xFF1A2B3Cu);
  list[1].color = TBpp32::FromValue(0xFFFF0000u);
  list[2].color = TBpp32::FromValue(0xFF808080u);
  CDizovPaletteView view;
  view.Initialize(nullptr, 0, &list);
  view.OnResize(200, 20);
  view.UpdateView(&cms);
  std::ostringstream in;
  for (const CDizovPalette& p : list) in << int(p.color.r) << ' ' << int(p.color.g) << ' ' << int(p.color.b) << '\n';
  // The quoted text holds only digits, spaces and line ends, so neither the shell nor printf finds
  // anything in it to interpret.
  const std::string cmd = std::string("printf '") + in.str() + "' | transicc -i " + kWorking + " -o '*sRGB' -t0 -n 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  // The status of a shell pipeline is that of its last command, so this checks transicc and not
  // printf.
  ASSERT_EQ(pclose(pipe), 0);
  std::istringstream lines(text);
  size_t i = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream ls(line);
    double r, g, b;
    // Lines that do not begin with three numbers are skipped and do not advance i.
    if (!(ls >> r >> g >> b)) continue;
    ASSERT_LT(i, list.size());
    // transicc computes unbounded; an 8-bit result holds the gamut's edge.
    r = std::clamp(r, 0.0, 255.0);
    g = std::clamp(g, 0.0, 255.0);
    b = std::clamp(b, 0.0, 255.0);
    // Six pixels in is near the middle of the 14-pixel cell, away from its edge ring.
    const TBpp32 got = view.Surface().PixelGet(int(i) * 14 + 6, 6);
    EXPECT_NEAR(got.r, r, 1.0) << i;
    EXPECT_NEAR(got.g, g, 1.0) << i;
    EXPECT_NEAR(got.b, b, 1.0) << i;
    ++i;
  }
  // If transicc had answered with fewer lines, the loop would simply have compared less; this
  // catches it.
  EXPECT_EQ(i, list.size());
}

// The grid follows every change of what it shows: a group switch, the multiplier, an erase.
TEST(PaletteView, GridFollowsGroupMultiplierAndErase) {
  UiScope ui(1.0);
  std::vector<CDizovPalette> small = PaletteSwatches(3);
  std::vector<CDizovPalette> large = PaletteSwatches(20);
  CScrollBarValue bar;
  CDizovPaletteView view;
  view.Initialize(&bar, 0, &small);
  view.OnResize(100, 28);  // 3 columns, 1 row
  EXPECT_EQ(view.Columns(), 3);
  EXPECT_FALSE(bar.enabled);

  // No OnResize follows: Initialize itself has to lay the new list out in the size already known.
  view.Initialize(&bar, 0, &large);  // 7 columns, 3 rows, 42 px in a 28 px view
  EXPECT_EQ(view.Columns(), 7);
  EXPECT_EQ(view.Rows(), 3);
  // x = 72 is column 5 and y = 16 is row 1, so 7 + 5 = 12.
  EXPECT_EQ(view.OnIndex(14 * 5 + 2, 14 + 2), 12);
  EXPECT_TRUE(bar.enabled);
  // The bar's range is the height of the whole grid, 3 rows of 14.
  EXPECT_EQ(bar.max, 42);

  view.SetShowMul(1.5);  // cells of 21: 4 columns, 5 rows
  EXPECT_EQ(view.Columns(), 4);
  EXPECT_EQ(view.Rows(), 5);
  // Column 3 of row 4 is 4 * 4 + 3 = 19, the last swatch; the range is now 5 * 21 = 105.
  EXPECT_EQ(view.OnIndex(21 * 3 + 2, 21 * 4 + 2), 19);
  EXPECT_EQ(bar.max, 105);

  // 15 swatches: 3 rows, 42 px in the 28 px view; erasing one leaves 2 rows that fit.
  std::vector<CDizovPalette> fifteen = PaletteSwatches(15);
  view.SetShowMul(1.0);
  view.Initialize(&bar, 0, &fifteen);
  EXPECT_TRUE(bar.enabled);
  view.SetActiveIndex(14);
  // Fourteen swatches in 7 columns make 2 rows, 28 pixels in a view of 28. An exact fit needs no
  // scrolling, so the bar goes off.
  view.EraseActive();
  EXPECT_EQ(view.Rows(), 2);
  EXPECT_FALSE(bar.enabled);
}

}  // namespace
}  // namespace kelm
