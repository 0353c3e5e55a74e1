// Touch through a real document window: the pointer road counts every finger down and up, two
// fingers reach the controller's pinch, and mouse presses are ignored while fingers are down.
#include "tests/app/pen_fixture.h"

namespace app_test {
namespace {

// Empty subclass that gives these tests a suite name of their own; the document, mouse and clock
// helpers all come from PenFixture.
class TouchWindow : public PenFixture {};

TEST_F(TouchWindow, TwoFingersReachThePinchAndHoldTheMouseOff) {
  // Both settings must behave alike; the value 1 is the odd one and has its own test below.
  for (int api : {0, 2}) {
    SCOPED_TRACE(api);
    kelm::AM()->system->tabletAPI = api;
    TMDIChild* w = Doc();
    ASSERT_NE(w, nullptr);
    QWidget* c = w->Canvas;
    const QPoint a(c->width() / 2 - 60, c->height() / 2), b(c->width() / 2 + 60, c->height() / 2);
    QTest::touchEvent(c, TouchScreenDevice()).press(0, a, c).press(1, b, c);
    EXPECT_EQ(w->ac->GetPointerCount(), 2);
    EXPECT_EQ(w->ac->GetTouchCount(), 2);
    // Each step moves the fingers 8 pixels further apart on either side, so their distance grows
    // from 120 to 200 while the clock advances 100 in all. The release below repeats the last
    // positions, 8 * 5 = 40 from the start.
    for (int i = 1; i <= 5; ++i) {
      PenNow() += 20;
      QTest::touchEvent(c, TouchScreenDevice()).move(0, a - QPoint(8 * i, 0), c).move(1, b + QPoint(8 * i, 0), c);
    }
    EXPECT_TRUE(w->ac->pinching);
    // A mouse press meanwhile is ignored.
    const std::vector<uint32_t> before = LayerPixels(w);
    Mouse(c, QEvent::MouseButtonPress, 40, 40, Qt::LeftButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, 140, 60, Qt::NoButton, Qt::LeftButton);
    // Checked while both fingers are still down, before the mouse release could clear the state.
    EXPECT_FALSE(w->ac->MouseDown());
    Mouse(c, QEvent::MouseButtonRelease, 140, 60, Qt::LeftButton, Qt::NoButton);
    QTest::touchEvent(c, TouchScreenDevice()).release(0, a - QPoint(40, 0), c).release(1, b + QPoint(40, 0), c);
    EXPECT_EQ(w->ac->GetPointerCount(), 0);
    EXPECT_EQ(w->ac->GetTouchCount(), 0);
    ASSERT_TRUE(Settle(w, 0));
    EXPECT_EQ(Differing(before, LayerPixels(w)), 0);
    // Neither the pinch nor the ignored drag may leave an undo step.
    EXPECT_EQ(w->ac->Data()->Undo()->count, 0);
    CloseAll();
  }
}

TEST_F(TouchWindow, TheTabletRoadAloneOnlyCountsTheFingers) {
  kelm::AM()->system->tabletAPI = 1;
  TMDIChild* w = Doc();
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  const QPoint p(c->width() / 2, c->height() / 2);
  // The id 3 shows that the count does not depend on ids starting at 0.
  QTest::touchEvent(c, TouchScreenDevice()).press(3, p, c);
  EXPECT_EQ(w->ac->GetPointerCount(), 1);
  EXPECT_EQ(w->ac->GetTouchCount(), 0) << "the controller is not told";
  QTest::touchEvent(c, TouchScreenDevice()).release(3, p, c);
  EXPECT_EQ(w->ac->GetPointerCount(), 0);
}

}  // namespace
}  // namespace app_test
