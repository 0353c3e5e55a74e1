// Two fingers on the canvas, as real QTouchEvents through the test host: the zoom, turn and
// shift they make, what the conversions see while they move, the commit on release, and the
// whole-document cache that the mipmap test modes draw from.
#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_view.h"
#include "tests/support/canvas_host.h"

namespace velmio::test {
namespace {

using kelm::CorvanCanvas;

std::atomic<uint64_t> gPinchNow{1000000};
uint64_t PinchTick() { return gPinchNow.load(); }

QPointingDevice* PinchScreen() {
  static QPointingDevice* screen = QTest::createTouchDevice();
  return screen;
}

constexpr double kPinchPi = std::numbers::pi;

class PinchHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostApp();
    savedTick_ = kelm::SetTickSource(PinchTick);
    gPinchNow = 1000000;
    m.system->brushThread = false;
    m.system->pinchDraw = true;
    m.system->rotSnap = true;
    m.SetSingleTouchPaint(false);
    host = std::make_unique<CanvasHost>(&m, 240, 160, 400, 300);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }
  void TearDown() override {
    host.reset();
    kelm::SetTickSource(savedTick_);
  }
  CorvanCanvas& C() { return host->Canvas(); }
  kelm::CDizovViewInfo* Info() { return C().View()->Info(); }

  // Two fingers down at a0, b0, moved in one step to a1, b1; the release happens later (slow
  // enough not to count as a two-finger tap).
  void Down(QPoint a0, QPoint b0) {
    QTest::touchEvent(host.get(), PinchScreen()).press(0, a0).press(1, b0);
    gPinchNow += 500;
  }
  void Move(QPoint a1, QPoint b1) {
    QTest::touchEvent(host.get(), PinchScreen()).move(0, a1).move(1, b1);
    gPinchNow += 500;
  }
  void Up(QPoint a1, QPoint b1) {
    QTest::touchEvent(host.get(), PinchScreen()).release(0, a1).release(1, b1);
    gPinchNow += 500;
  }

  kelm::CorvanManager m;
  std::unique_ptr<CanvasHost> host;
  kelm::TTickSource savedTick_ = nullptr;
};

TEST_F(PinchHostTest, SpreadZoomsAndKeepsThePointUnderTheFingers) {
  struct Case {
    QPoint a0, b0, a1, b1;
    double zoomRatio;
  };
  const Case cases[] = {
      {{100, 80}, {140, 80}, {80, 80}, {160, 80}, 2.0},      // twice the distance, same centre
      {{100, 80}, {140, 80}, {70, 110}, {150, 110}, 2.0},    // and moved
      {{150, 150}, {150, 190}, {150, 160}, {150, 180}, 0.5}, // pinched together
      {{120, 120}, {120, 120}, {180, 120}, {120, 120}, 1.0}, // fingers began at one point
  };
  for (const Case& c : cases) {
    Info()->SetZoom(1.0);
    Info()->SetRot(0);
    C().View()->SetViewAt(0, 0, 0, 0);
    const double startMidX = (c.a0.x() + c.b0.x()) * 0.5, startMidY = (c.a0.y() + c.b0.y()) * 0.5;
    const double endMidX = (c.a1.x() + c.b1.x()) * 0.5, endMidY = (c.a1.y() + c.b1.y()) * 0.5;
    double ix, iy;
    C().View()->ClientToImage(startMidX, startMidY, &ix, &iy);
    Down(c.a0, c.b0);
    Move(c.a1, c.b1);
    EXPECT_DOUBLE_EQ(C().GetViewCacheZoom(), c.zoomRatio);
    // The view itself has not moved yet, but the controller's conversions see the gesture.
    EXPECT_DOUBLE_EQ(Info()->Zoom(), 1.0);
    double gx, gy;
    C().ClientToImage(std::trunc(endMidX), std::trunc(endMidY), &gx, &gy);
    EXPECT_NEAR(gx, ix, 1e-9) << c.a1.x();
    EXPECT_NEAR(gy, iy, 1e-9) << c.a1.x();
    Up(c.a1, c.b1);
    EXPECT_EQ(C().GetTouchCount(), 0);
    EXPECT_DOUBLE_EQ(Info()->Zoom(), c.zoomRatio);
    EXPECT_DOUBLE_EQ(C().GetViewCacheZoom(), 1.0) << "idle again";
    double cx, cy;
    C().View()->ImageToClient(ix, iy, &cx, &cy);
    EXPECT_NEAR(cx, std::trunc(endMidX), 1e-9);
    EXPECT_NEAR(cy, std::trunc(endMidY), 1e-9);
  }
}

// The committed rotation from a turn of the finger line, wrapped into [0, 2π] and snapped within
// 3° of upright, worked out here from the integer points the fingers reach.
double PinchExpectedRot(QPoint a0, QPoint b0, QPoint a1, QPoint b1, bool mirror) {
  double r = std::atan2(double(a0.y() - b0.y()), double(a0.x() - b0.x())) -
             std::atan2(double(a1.y() - b1.y()), double(a1.x() - b1.x()));
  if (mirror) r = -r;
  r = std::fmod(r, 2 * kPinchPi);
  if (r < 0) r += 2 * kPinchPi;
  const double snap = 3.0 * kPinchPi / 180.0;
  return r < snap || 2 * kPinchPi - r < snap ? 0 : r;
}

TEST_F(PinchHostTest, TurnSnapsNearUprightAndMirrorsTurnTheOtherWay) {
  struct Case {
    double turnDeg;
    bool mirror, rotate;
    bool snapped;
  };
  const Case cases[] = {
      {2, false, true, true},    {-2, false, true, true},  {358, false, true, true},
      {4, false, true, false},   {-4, false, true, false}, {30, false, true, false},
      {30, true, true, false},   {-4, true, true, false},  {30, false, false, true},
  };
  const QPoint centre(200, 150);
  const double radius = 120;
  for (const Case& c : cases) {
    m.SetMultiTouchRotate(c.rotate);
    Info()->SetZoom(1.0);
    Info()->SetRot(0);
    Info()->SetUseMirror(c.mirror);
    const double a = c.turnDeg * kPinchPi / 180.0;
    const QPoint a0(int(centre.x() - radius), centre.y()), b0(int(centre.x() + radius), centre.y());
    const QPoint a1(int(std::lround(centre.x() - radius * std::cos(a))), int(std::lround(centre.y() - radius * std::sin(a))));
    const QPoint b1(int(std::lround(centre.x() + radius * std::cos(a))), int(std::lround(centre.y() + radius * std::sin(a))));
    Down(a0, b0);
    Move(a1, b1);
    Up(a1, b1);
    const double expected = c.rotate ? PinchExpectedRot(a0, b0, a1, b1, c.mirror) : 0.0;
    EXPECT_NEAR(Info()->Rot(), expected, 1e-12) << "turn " << c.turnDeg << " mirror " << c.mirror;
    EXPECT_EQ(Info()->Rot() == 0, c.snapped) << "turn " << c.turnDeg << " mirror " << c.mirror;
  }
  // The same finger motion turns a mirrored view the other way.
  EXPECT_NEAR(PinchExpectedRot({80, 150}, {320, 150}, {81, 140}, {319, 160}, false) +
                  PinchExpectedRot({80, 150}, {320, 150}, {81, 140}, {319, 160}, true),
              2 * kPinchPi, 1e-12);
  Info()->SetUseMirror(false);
  m.SetMultiTouchRotate(false);
}

TEST_F(PinchHostTest, TestModesDrawTheCacheAndReuseIt) {
  const kelm::TBpp32 outside(m.system->canvasOutside);
  for (int mode : {0, 1, 2}) {
    m.SetMipmapTest(true);
    m.SetMipmapTestMode(mode);
    Info()->SetZoom(1.0);
    Info()->SetRot(0);
    C().View()->SetViewAt(0, 0, 0, 0);
    C().View()->UpdateView();
    C().Core()->PushEditID();  // a fresh render for each mode
    Down({60, 60}, {100, 60});
    ASSERT_EQ(C().GetViewCache()->Width(), 240) << mode;
    ASSERT_EQ(C().GetViewCache()->Height(), 160) << mode;
    Move({50, 60}, {110, 60});  // zoom 1.5 about (80, 60)
    const kelm::CImageViewWin32* window = C().View()->View();
    EXPECT_NE(window->PixelGet(80, 60), outside) << "the canvas under the fingers, mode " << mode;
    EXPECT_EQ(window->PixelGet(395, 295), outside) << "around the canvas, mode " << mode;
    // The canvas edge at 1.5: (0, 0) of the image moved from (0, 0) to (80 - 80 * 1.5, 0 - 0).
    EXPECT_EQ(window->PixelGet(80 + int(160 * 1.5) + 2, 60), outside) << "mode " << mode;
    Up({50, 60}, {110, 60});
    // A second gesture with nothing edited keeps the cache; an edit renders it again.
    C().GetViewCache()->PixelSet(0, 0, kelm::TBpp32::FromValue(0xFF123456u));
    Down({60, 60}, {100, 60});
    Up({60, 60}, {100, 60});
    EXPECT_EQ(C().GetViewCache()->PixelGet(0, 0).Value(), 0xFF123456u) << "reused, mode " << mode;
    C().Core()->PushEditID();
    Down({60, 60}, {100, 60});
    Up({60, 60}, {100, 60});
    EXPECT_NE(C().GetViewCache()->PixelGet(0, 0).Value(), 0xFF123456u) << "rendered again, mode " << mode;
  }
  m.SetMipmapTest(false);
}

}  // namespace
}  // namespace velmio::test
