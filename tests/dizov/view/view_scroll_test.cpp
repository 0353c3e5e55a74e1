// The scroll bars and the view offset kept in step both ways.
#include "kelm/win/scroll_bar.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// One row gives the canvas, client, zoom and view offset, then the range and position expected of
// each bar. In the third row x gives max 1000 * 0.5 + 1200 = 1700 and position 250 + 600 - 100 -
// 300 = 450.
struct ScrollCase {
  int canvasW, canvasH, clientW, clientH;
  double zoom, viewX, viewY;
  int maxX, maxY, posX, posY;
};

// max = trunc(W z + 2 CW); position = trunc(W z / 2 + CW - viewX - CW div 2).
const ScrollCase kScrollCases[] = {
    {1000, 500, 600, 400, 1.0, 0.0, 0.0, 2200, 1300, 800, 450},
    {1000, 500, 601, 401, 1.0, 0.0, 0.0, 2202, 1302, 801, 451},
    {1000, 500, 600, 400, 0.5, 100.0, -50.0, 1700, 1050, 450, 375},
    {333, 333, 100, 100, 1.5, 0.25, 0.75, 699, 699, 299, 299},
    {1000, 500, 600, 400, 2.0, -0.5, 0.5, 3200, 1800, 1300, 699},
    // Truncation toward zero, not floor, below 0.
    {1000, 500, 600, 400, 1.0, 900.5, 0.0, 2200, 1300, -100, 450},
};

TEST(ViewScroll, RangePageAndPositionTable) {
  for (const ScrollCase& c : kScrollCases) {
    ViewDoc d(c.canvasW, c.canvasH);
    d.view.Resize(c.clientW, c.clientH);
    d.Info().SetZoom(c.zoom);
    d.Info().SetView(c.viewX, c.viewY);
    CScrollBarValue h, v;
    d.view.SetScrollBar(&h, &v);
    d.view.ResizeScrollBar();
    SCOPED_TRACE(testing::Message() << c.canvasW << "x" << c.canvasH << " zoom " << c.zoom);
    EXPECT_EQ(h.max, c.maxX);
    EXPECT_EQ(v.max, c.maxY);
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.page, c.clientW);
    EXPECT_EQ(v.page, c.clientH);
    EXPECT_EQ(h.smallChange, 16);
    EXPECT_EQ(h.largeChange, 32);
    EXPECT_EQ(v.smallChange, 16);
    EXPECT_EQ(v.largeChange, 32);
    // The last row expects -100 although the minimum is 0: 500 + 600 - 900.5 - 300 = -100.5, where
    // floor would give -101. The position isn't clamped to the range.
    EXPECT_EQ(h.position, c.posX);
    EXPECT_EQ(v.position, c.posY);
    EXPECT_TRUE(h.visible);
    EXPECT_TRUE(v.visible);
  }
}

TEST(ViewScroll, PositionWrittenOnlyWhenItDiffers) {
  ViewDoc d(1000, 500);
  d.view.Resize(600, 400);
  CScrollBarValue h, v;
  d.view.SetScrollBar(&h, &v);
  d.view.ResizeScrollBar();
  // Taken after ResizeScrollBar, which writes the position itself; from here only changes made by
  // CorrectScrollBar count.
  const int writes = h.positionWrites;
  d.view.CorrectScrollBar();
  EXPECT_EQ(h.positionWrites, writes);
  d.Info().AddView(-10, 0);
  d.view.CorrectScrollBar();
  EXPECT_EQ(h.positionWrites, writes + 1);
  EXPECT_EQ(h.position, 810);
  // The one vertical write is from ResizeScrollBar. Moving the view by -10 in x raises the
  // horizontal position from 800 to 810 and must leave the other bar alone.
  EXPECT_EQ(v.positionWrites, 1);
}

TEST(ViewScroll, MovingABarMovesTheViewAndBack) {
  ViewDoc d(1000, 500);
  d.view.Resize(600, 400);
  d.Info().SetZoom(2.0);
  CScrollBarValue h, v;
  d.view.SetScrollBar(&h, &v);
  d.view.ResizeScrollBar();
  h.position = 1000;
  v.position = 500;
  d.view.EffectScrollBar();
  // viewX = W z / 2 + CW - position - CW div 2.
  EXPECT_DOUBLE_EQ(d.Info().ViewX(), 1000.0 + 600 - 1000 - 300);
  EXPECT_DOUBLE_EQ(d.Info().ViewY(), 500.0 + 400 - 500 - 200);
  // The view now gives 1000 + 600 - 300 - 300 = 1000, the position the bar already has, so the way
  // back must write nothing. A difference here would make the bar jump after a user move.
  const int writes = h.positionWrites;
  d.view.CorrectScrollBar();
  EXPECT_EQ(h.positionWrites, writes);
  EXPECT_EQ(h.position, 1000);
  EXPECT_EQ(v.position, 500);
}

// With one bar null, all three calls do nothing, even for the bar that is there: it keeps its
// initial range, page and hidden state. Had position 7 been followed, ViewX would be 500 + 600 - 7
// - 300 = 793.
TEST(ViewScroll, NothingWithoutBothBars) {
  ViewDoc d(1000, 500);
  d.view.Resize(600, 400);
  CScrollBarValue h;
  d.view.SetScrollBar(&h, nullptr);
  d.view.ResizeScrollBar();
  d.view.CorrectScrollBar();
  h.position = 7;
  d.view.EffectScrollBar();
  EXPECT_EQ(h.max, 100);
  EXPECT_EQ(h.page, 0);
  EXPECT_FALSE(h.visible);
  EXPECT_EQ(d.Info().ViewX(), 0.0);
}

}  // namespace
}  // namespace kelm::view_test
