// Fitting a list's scroll bar and clamping its position, on the headless bar and on a real
// QScrollBar behind the platform adapter: both must read back the same max, page, position and
// enabled switch, the real bar adding its own range check.
#include "kelm/ui/scroll_helpers.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>
#include <climits>

#include "kelm/win/scroll_bar.h"
#include "platform/scroll_bar_qt.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

// The two kinds of bar side by side, in a hidden window as a host form holds its bar.
struct ScrollApp {
  ScrollApp() { velmio::TestApp(); }
};

struct ScrollPair : ScrollApp {
  QWidget window;
  QScrollBar qbar{Qt::Vertical, &window};
  velmio::ScrollBarQt qt{&qbar};
  CScrollBarValue plain;
  IScrollBar* Bars(int i) { return i == 0 ? static_cast<IScrollBar*>(&plain) : &qt; }
};

const char* const kScrollKind[] = {"headless", "QScrollBar"};

TEST(ScrollHelpers, ItemFitTable) {
  struct Case {
    int n, u, v;
    bool enabled;
    int max, page, small, large;
  };
  const Case cases[] = {
      {10, 40, 400, false, 0, 0, 0, 0},  // fits exactly: nothing to scroll
      {10, 40, 399, true, 400, 400, 13, 40},
      {0, 40, 100, false, 0, 0, 0, 0},
      {100, 30, 300, true, 3000, 301, 10, 30},
      {1, 2, 0, true, 2, 1, 0, 2},
      // The length of a huge list is held at the largest position.
      {100000, 30000, 500, true, INT_MAX, 501, 10000, 30000},
  };
  for (const Case& c : cases) {
    ScrollPair pair;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << kScrollKind[k] << " n " << c.n << " u " << c.u << " v "
                                      << c.v);
      IScrollBar* bar = pair.Bars(k);
      bar->SetMax(1000);
      bar->SetPosition(7);
      FitScrollBar(bar, c.n, c.u, c.v);
      EXPECT_EQ(bar->Enabled(), c.enabled);
      if (!c.enabled) {
        EXPECT_EQ(bar->Position(), 0);
        continue;
      }
      EXPECT_EQ(bar->Max(), c.max);
      EXPECT_EQ(bar->PageSize(), c.page);
      EXPECT_EQ(ScrollBarNPage(bar), c.page);
    }
    if (!c.enabled) continue;
    EXPECT_EQ(pair.plain.smallChange, c.small);
    EXPECT_EQ(pair.plain.largeChange, c.large);
    EXPECT_EQ(pair.qbar.singleStep(), c.small);
    EXPECT_EQ(pair.qt.LargeChange(), c.large);
    // The real bar's positions run to max - page + 1, its page step showing the page.
    EXPECT_EQ(pair.qbar.minimum(), 0);
    EXPECT_EQ(pair.qbar.maximum(), c.max - c.page + 1);
    EXPECT_EQ(pair.qbar.pageStep(), c.page);
    EXPECT_TRUE(pair.qbar.isEnabled());
  }
}

TEST(ScrollHelpers, ContentFitTable) {
  struct Case {
    int v, c;
    bool enabled;
    int max, page;
  };
  const Case cases[] = {
      {300, 1000, true, 1000, 300},
      {300, 301, true, 301, 300},
      {300, 300, false, 0, 0},
      {300, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    ScrollPair pair;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << kScrollKind[k] << " v " << c.v << " c " << c.c);
      IScrollBar* bar = pair.Bars(k);
      bar->SetPosition(5);
      bar->SetEnabled(!c.enabled);
      FitScrollBar(bar, c.v, c.c);
      EXPECT_EQ(bar->Enabled(), c.enabled);
      if (!c.enabled) {
        EXPECT_EQ(bar->Position(), 0);
        continue;
      }
      EXPECT_EQ(bar->Max(), c.max);
      EXPECT_EQ(bar->PageSize(), c.page);
    }
    if (!c.enabled) continue;
    EXPECT_EQ(pair.plain.smallChange, 16);
    EXPECT_EQ(pair.plain.largeChange, 32);
    EXPECT_EQ(pair.qbar.singleStep(), 16);
    EXPECT_EQ(pair.qt.LargeChange(), 32);
    EXPECT_EQ(pair.qbar.maximum(), c.max - c.page + 1);
  }
}

// After the item fit (page v + 1) the clamps stop at n·u - v - 1, one short of the real bar's
// own last position n·u - v.
TEST(ScrollHelpers, ClampsStopAtMaxMinusPage) {
  struct Case {
    int start;           // position written before the clamp
    int setTo;           // argument of the set-and-clamp
    int clamped[2];      // after ForceScrollBar: headless, real
    int set[2];          // after ForceSetScrollBar
  };
  const Case cases[] = {
      {5000, 5000, {2699, 2699}, {2699, 2699}},
      {2699, 2699, {2699, 2699}, {2699, 2699}},
      {2700, 2700, {2699, 2699}, {2699, 2699}},
      {100, 10, {100, 100}, {10, 10}},
      // Below the minimum only the real bar's range check acts.
      {0, -5, {0, 0}, {-5, 0}},
  };
  for (const Case& c : cases) {
    ScrollPair pair;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(testing::Message() << kScrollKind[k] << " start " << c.start);
      IScrollBar* bar = pair.Bars(k);
      FitScrollBar(bar, 100, 30, 300);
      bar->SetPosition(c.start);
      ForceScrollBar(bar);
      EXPECT_EQ(ScrollBarPos(bar), c.clamped[k]);
      ForceSetScrollBar(bar, c.setTo);
      EXPECT_EQ(ScrollBarPos(bar), c.set[k]);
    }
  }
  // The worked case: 10 items of 40 in 399 pixels leave no room at all.
  ScrollPair pair;
  for (int k = 0; k < 2; ++k) {
    IScrollBar* bar = pair.Bars(k);
    FitScrollBar(bar, 10, 40, 399);
    ForceSetScrollBar(bar, 1);
    EXPECT_EQ(bar->Position(), 0) << kScrollKind[k];
  }
}

TEST(ScrollHelpers, ClampsLeaveADisabledBarAlone) {
  ScrollPair pair;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(kScrollKind[k]);
    IScrollBar* bar = pair.Bars(k);
    FitScrollBar(bar, 100, 30, 300);
    FitScrollBar(bar, 5, 30, 300);  // the list shrank: disabled at 0
    ASSERT_FALSE(bar->Enabled());
    bar->SetPosition(2700);  // the real bar keeps its last range
    ForceScrollBar(bar);
    EXPECT_EQ(bar->Position(), 2700);
    ForceSetScrollBar(bar, 2750);
    EXPECT_EQ(bar->Position(), 2700);
  }
  // Null bars are ignored.
  FitScrollBar(nullptr, 10, 40, 100);
  FitScrollBar(nullptr, 100, 400);
  ForceScrollBar(nullptr);
  ForceSetScrollBar(nullptr, 3);
  EXPECT_EQ(ScrollBarPos(nullptr), 0);
  EXPECT_EQ(ScrollBarNPage(nullptr), 0);
}

// The window system cuts a page to the range it is shown in; both bars report that.
TEST(ScrollHelpers, PageReadBackIsTheHeldPage) {
  struct Case {
    int min, max, page, held;
  };
  const Case cases[] = {
      {0, 99, 500, 100}, {0, 99, 100, 100}, {0, 99, 40, 40}, {10, 19, 50, 10}, {0, 99, -3, 0},
  };
  for (const Case& c : cases) {
    ScrollPair pair;
    for (int k = 0; k < 2; ++k) {
      IScrollBar* bar = pair.Bars(k);
      bar->SetPageSize(c.page);
      bar->SetMin(c.min);
      bar->SetMax(c.max);
      EXPECT_EQ(ScrollBarNPage(bar), c.held) << kScrollKind[k] << " page " << c.page;
    }
  }
}

// The user's moves on the real bar: a trough click steps by the large change as the window
// system's bars do, not by QScrollBar's page; the arrow by the small change. Each move reaches
// the owner once; the helpers' writes never do.
TEST(ScrollHelpers, RealBarStepsByTheChanges) {
  ScrollPair pair;
  int moves = 0;
  pair.qt.SetOnScroll([&] { ++moves; });
  FitScrollBar(&pair.qt, 100, 30, 300);
  ForceSetScrollBar(&pair.qt, 50);
  EXPECT_EQ(moves, 0);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(pair.qbar.value(), 80);
  pair.qbar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(pair.qbar.value(), 90);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepSub);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepSub);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepSub);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(pair.qbar.value(), 0);
  EXPECT_EQ(moves, 5);
  pair.qbar.setValue(2700);
  pair.qbar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(pair.qbar.value(), 2700);  // held at the last position

  // The bar's own switch: a disabled window leaves it enabled to the helpers.
  pair.window.setEnabled(false);
  EXPECT_TRUE(pair.qt.Enabled());
  EXPECT_FALSE(pair.qbar.isEnabled());
}

}  // namespace
}  // namespace kelm
