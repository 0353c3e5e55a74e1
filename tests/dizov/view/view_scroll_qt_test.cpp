// A real QScrollBar (offscreen) behind the view's scroll-bar interface: the worked example, the
// range conversion, and a user move that moves the view once, the view's own write-back never
// reaching the handler again.
#include <QScrollBar>
#include <QWidget>

#include "platform/scroll_bar_qt.h"
#include "tests/dizov/view/view_fixture.h"
#include "tests/platform/qt_app.h"

namespace kelm::view_test {
namespace {

struct QtBars {
  QtBars() : h(Qt::Horizontal, &parent), v(Qt::Vertical, &parent), hAdapter(&h), vAdapter(&v) {
    velmio::TestApp();
    h.hide();
    v.hide();
  }
  QWidget parent;
  QScrollBar h, v;
  velmio::ScrollBarQt hAdapter, vAdapter;
};

TEST(ViewScrollQt, WorkedExampleOnARealScrollBar) {
  velmio::TestApp();
  ViewDoc d(1000, 500);
  d.view.Resize(600, 400);
  QtBars bars;
  d.view.SetScrollBar(&bars.hAdapter, &bars.vAdapter);
  d.view.ResizeScrollBar();
  // Range 0 .. 2200 with a page of 600: QScrollBar positions 0 .. 2200 - 600 + 1.
  EXPECT_EQ(bars.h.minimum(), 0);
  EXPECT_EQ(bars.h.maximum(), 1601);
  EXPECT_EQ(bars.h.pageStep(), 600);
  EXPECT_EQ(bars.h.singleStep(), 16);
  EXPECT_EQ(bars.h.value(), 800);
  EXPECT_EQ(bars.v.maximum(), 1300 - 400 + 1);
  EXPECT_EQ(bars.v.pageStep(), 400);
  EXPECT_EQ(bars.v.value(), 250 + 400 - 200);
  EXPECT_FALSE(bars.h.isHidden());
  EXPECT_FALSE(bars.v.isHidden());
  EXPECT_TRUE(bars.hAdapter.Visible());
}

TEST(ViewScrollQt, MovingTheBarMovesTheViewOnce) {
  velmio::TestApp();
  ViewDoc d(1000, 500);
  d.view.Resize(600, 400);
  QtBars bars;
  d.view.SetScrollBar(&bars.hAdapter, &bars.vAdapter);
  int calls = 0;
  // What the document window does on a user move: the view follows the bar, and the bar is
  // corrected from the view, which writes it back.
  auto handler = [&] {
    ++calls;
    d.view.EffectScrollBar();
    d.view.CorrectScrollBar();
  };
  bars.hAdapter.SetOnScroll(handler);
  bars.vAdapter.SetOnScroll(handler);
  d.view.ResizeScrollBar();  // the view's own writes reach no handler
  EXPECT_EQ(calls, 0);

  bars.h.setValue(900);  // the user drags by 100
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(d.Info().ViewX(), -100.0);
  EXPECT_EQ(bars.h.value(), 900);
  bars.h.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(calls, 2);
  EXPECT_DOUBLE_EQ(d.Info().ViewX(), -116.0);

  // The view moves on its own: the bar follows without calling back.
  d.Info().AddView(50, -20);
  d.view.CorrectScrollBar();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(bars.h.value(), 866);
  EXPECT_EQ(bars.v.value(), 470);
  // A zoom change re-ranges both bars, again silently.
  d.Info().SetZoom(2.0);
  d.view.ResizeScrollBar();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(bars.h.maximum(), 2000 + 1200 - 600 + 1);
  EXPECT_EQ(bars.h.value(), int(1000 + 600 - (-66.0) - 300));
}

}  // namespace
}  // namespace kelm::view_test
