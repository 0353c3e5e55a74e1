// Real QTabletEvents from hand-built pen and eraser devices, and proximity events sent to the
// application, through the adapter into the tablet state and the pointer road.
#include "platform/tablet_qt.h"

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWidget>

#include <vector>

#include "qt_app.h"

namespace velmio {
namespace {

// Sends hand-built tablet events to a widget that passes them to TabletAdapter, then reads back
// what the adapter left in kelm::CTablet and kelm::CTabletPC. SetTabletAPI picks the road: with 1
// only the tablet state is filled, with 2 only the pointer sample. Both objects open only once Qt
// lists a suitable device, so the queries are installed and the devices listed before Initialize
// and Init. Proximity events go to the application instead of the widget and reach the adapter
// through an event filter.
class PenCanvas : public QWidget {
 public:
  explicit PenCanvas(TabletAdapter* adapter) : adapter_(adapter) {}

 protected:
  void tabletEvent(QTabletEvent* e) override {
    adapter_->HandleTablet(*e);
    e->accept();
  }

 private:
  // Not owned; the fixture declares its adapter before the canvas, so the adapter outlives it.
  TabletAdapter* adapter_;
};

// Tangential pressure and Z are not among the capabilities, and Send passes 0 for both.
constexpr auto kAxes = QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                       QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                       QInputDevice::Capability::Rotation;

void Send(QWidget* w, const QPointingDevice& device, QEvent::Type type, QPointF global, double pressure,
          float xTilt, float yTilt, double rotation) {
  // The first value is the button that changed, the second the buttons held after the event. A
  // move changes none but still reports the left one held, even the hovering move with pressure 0.
  const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  // The local position is shifted by 10 pixels from the global one, so a test expecting the global
  // value fails if the local one is used.
  QTabletEvent e(type, &device, global - QPointF(10, 10), global, pressure, xTilt, yTilt, 0.0f, rotation, 0.0f,
                 Qt::NoModifier, button, held);
  QCoreApplication::sendEvent(w, &e);
}

// Devices Qt lists from now on; made once, kept reachable (Qt never frees registered devices).
const QPointingDevice* ListStylus() {
  static const QPointingDevice* stylus = QTest::createTouchDevice(QInputDevice::DeviceType::Stylus);
  return stylus;
}
const QPointingDevice* ListTouchScreen() {
  static const QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
  return screen;
}

// Runs first in this file: Qt keeps devices registered for the life of the process.
TEST(QtTablet, DevicesListedByQtEnableTheRoads) {
  TestApp();
  InstallTabletQueries();
  kelm::TTabletDevice device;
  // The machine may already have such devices, so the refusals below are checked only for a kind
  // that was not listed at the start.
  const bool stylusBefore = QtTabletDevice(&device);
  const bool pointerBefore = QtPointerDevicesListed();
  if (!stylusBefore) {
    kelm::CTablet tablet;
    EXPECT_FALSE(tablet.Initialize(nullptr, 0, true));
  }
  if (!pointerBefore) {
    kelm::CTabletPC pc;
    EXPECT_FALSE(pc.Init());
  }
  // The touch screen is listed before the test's stylus, so Init is seen to succeed without
  // needing ListStylus.
  ListTouchScreen();
  kelm::CTabletPC pc;
  EXPECT_TRUE(pc.Init());
  ListStylus();
  kelm::CTablet tablet;
  EXPECT_TRUE(tablet.Initialize(nullptr, 0, true));
  EXPECT_TRUE(QtTabletDevice(&device));
  EXPECT_EQ(device.pressureMax, TabletAdapter::kPressureMax);
  EXPECT_GT(device.defaultContext.sysExtX, 0);
  // Input units are finer than screen pixels by kSubPixel, which lets a packet carry a fraction of
  // a pixel.
  EXPECT_EQ(device.defaultContext.inExtX, device.defaultContext.sysExtX * TabletAdapter::kSubPixel);
}

class QtTabletEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    InstallTabletQueries();
    ListStylus();  // so both roads open
    ASSERT_TRUE(tablet.Initialize(nullptr, 0, true));
    ASSERT_TRUE(pointer.Init());
    // Needed for the proximity events, which are sent to qApp and never pass through the canvas.
    qApp->installEventFilter(&adapter);
  }
  void TearDown() override { qApp->removeEventFilter(&adapter); }

  QApplication& app = TestApp();  // first: the widget below needs it
  kelm::CTablet tablet;
  kelm::CTabletPC pointer;
  // Holds pointers to the two members above, so it must stay declared after them: it is then
  // destroyed first.
  TabletAdapter adapter{&tablet, &pointer};
  PenCanvas canvas{&adapter};
  QPointingDevice pen{"pen", 4101, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen, kAxes, 1, 3};
  QPointingDevice eraser{"eraser", 4102, QInputDevice::DeviceType::Stylus,
                         QPointingDevice::PointerType::Eraser, kAxes, 1, 3};
};

TEST_F(QtTabletEvents, PenAndEraserFillTheTabletState) {
  struct Case {
    bool useEraser;
    QPointF global;
    double pressure;
    float xTilt, yTilt;
    double rotation;
    double azimuth, altitude, twist;
  };
  // Azimuth and twist are fractions of a turn: a rotation of -90 wraps to 270 / 360 = 0.75.
  // Altitude is 1 upright and 0 flat, so a tilt of 30 gives 1 - 30 / 90 = 2/3. The eraser has the
  // same size with a minus sign, and that sign is what marks it.
  const Case cases[] = {
      {false, {100.25, 50.5}, 0.5, 0, 0, 0, 0.25, 1.0, 0.0},
      {false, {17.0, 3.125}, 1.0, 30, 0, -90, 0.25, 2.0 / 3.0, 0.75},
      {false, {0.0, 0.0}, 0.25, 0, 90, 45, 0.5, 0.0, 0.125},
      {false, {300.5, 200.5}, 0.125, -90, 0, 180, 0.75, 0.0, 0.5},
      {true, {40.0, 60.0}, 0.75, 30, 0, 0, 0.25, -2.0 / 3.0, 0.0},
      {true, {40.0, 60.0}, 0.75, 90, 0, 0, 0.25, -1.0 / 900, 0.0},  // flat eraser: never 0
      {true, {41.0, 60.0}, 0.75, 0, 0, 0, 0.25, -1.0, 0.0},
  };
  int packets = 0;
  adapter.onTabletPacket = [&](const kelm::CTablet&) { ++packets; };
  adapter.SetTabletAPI(1);
  for (const Case& c : cases) {
    Send(&canvas, c.useEraser ? eraser : pen, QEvent::TabletPress, c.global, c.pressure, c.xTilt, c.yTilt,
         c.rotation);
    const std::string at = std::to_string(c.global.x()) + "," + std::to_string(c.xTilt);
    // The state keeps whole raw steps, so rounding to the nearest may be off by half a step; the
    // other axes get the same allowance, each with its own scale.
    EXPECT_NEAR(tablet.X(), c.global.x(), 0.5 / TabletAdapter::kSubPixel) << at;
    EXPECT_NEAR(tablet.Y(), c.global.y(), 0.5 / TabletAdapter::kSubPixel) << at;
    EXPECT_NEAR(tablet.Pressure(), c.pressure, 0.5 / TabletAdapter::kPressureMax) << at;
    EXPECT_NEAR(tablet.Azimuth(), c.azimuth, 0.5 / TabletAdapter::kAzimuthMax) << at;
    EXPECT_NEAR(tablet.Altitude(), c.altitude, 0.5 / TabletAdapter::kAltitudeMax) << at;
    if (c.useEraser) {
      EXPECT_LT(tablet.Altitude(), 0.0) << at;
    }
    EXPECT_NEAR(tablet.Twist(), c.twist, 0.5 / TabletAdapter::kTwistMax) << at;
    EXPECT_TRUE(tablet.InProximity());  // a packet with pressure
  }
  // One packet for each press in the table; counted before the release below is sent.
  EXPECT_EQ(packets, 7);
  Send(&canvas, pen, QEvent::TabletRelease, {5, 5}, 0.3, 0, 0, 0);
  EXPECT_EQ(tablet.Pressure(), 0.0);  // a release carries no pressure
  EXPECT_EQ(pointer.Sample().type, kelm::TPointerSample::kNone);  // the pointer road was off
}

TEST_F(QtTabletEvents, ProximityEventsToTheApplication) {
  adapter.SetTabletAPI(0);
  QTabletEvent enter(QEvent::TabletEnterProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                     Qt::NoButton, Qt::NoButton);
  // The canvas is not involved here: the filter installed in SetUp sees the event on its way to
  // the application.
  QCoreApplication::sendEvent(qApp, &enter);
  EXPECT_TRUE(tablet.InProximity());
  QTabletEvent leave(QEvent::TabletLeaveProximity, &pen, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                     Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(qApp, &leave);
  EXPECT_FALSE(tablet.InProximity());
  // With the pen on the pointer road only, the tablet's proximity is left alone.
  adapter.SetTabletAPI(2);
  // The leave event above has already cleared the state, so a false here means this second enter
  // was ignored.
  QCoreApplication::sendEvent(qApp, &enter);
  EXPECT_FALSE(tablet.InProximity());
}

TEST_F(QtTabletEvents, PointerRoadYieldsPressMoveRelease) {
  adapter.SetTabletAPI(2);
  std::vector<int> states;
  adapter.onPointerPen = [&](const kelm::TPointerSample& s, int state) {
    states.push_back(state);
    EXPECT_EQ(s.type, kelm::TPointerSample::kPen);
  };
  Send(&canvas, pen, QEvent::TabletMove, {10, 10}, 0.0, 0, 0, 0);  // hovering
  Send(&canvas, pen, QEvent::TabletPress, {11, 10}, 0.4, 20, -10, 30);
  EXPECT_NEAR(pointer.Sample().pressure, 0.4, 1e-6);
  // Tilt arrives here as the event's own degrees, with no conversion to azimuth and altitude as on
  // the tablet road.
  EXPECT_EQ(pointer.Sample().tiltX, 20);
  EXPECT_EQ(pointer.Sample().tiltY, -10);
  EXPECT_NEAR(pointer.Sample().rotation, 30.0, 1e-6);
  EXPECT_TRUE(pointer.Sample().inContact);
  Send(&canvas, pen, QEvent::TabletMove, {12, 10}, 0.5, 0, 0, 0);
  // The release comes from the eraser although the pen made the press, so the sample must take the
  // tool from the latest event. Contact ends even though the event still carries pressure 0.5.
  Send(&canvas, eraser, QEvent::TabletRelease, {13, 10}, 0.5, 0, 0, 0);
  EXPECT_TRUE(pointer.Sample().eraser);
  EXPECT_FALSE(pointer.Sample().inContact);
  // The hovering move and the move in contact both report kMove; only inContact and the pressure
  // can tell them apart.
  EXPECT_EQ(states, (std::vector<int>{kelm::StylusState::kMove, kelm::StylusState::kPress,
                                      kelm::StylusState::kMove, kelm::StylusState::kRelease}));
  EXPECT_EQ(tablet.RawPressure(), 0);  // the tablet road was off
  EXPECT_EQ(tablet.X(), 0.0);
}

}  // namespace
}  // namespace velmio
