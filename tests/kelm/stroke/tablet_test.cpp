// Tablet state from neutral packets: the context mappings, axis maxima (unreported ones never
// divide), pressure, clamped altitude, proximity, the packet queue; and the press, move and
// release of the stylus state.
#include "kelm/stroke/tablet.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

// Feeds a CTablet hand-made packets and messages in place of a real device and checks the state it
// derives from them. The device description is a shared global: the fixture refills it before each
// test and installs a query that copies it out, so a test that wants another device edits the
// global before Initialize. A packet is queued first, and the serial this returns travels in the
// packet message that makes the tablet read it. The last test needs none of this and walks a
// StylusState through a run of pressures.
TTabletDevice gDevice;
// Copies the record even when the device is absent; the return value alone reports whether there
// is one.
bool FakeQuery(TTabletDevice* d) {
  *d = gDevice;
  return d->present;
}

class TabletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a blank record because tests zero single maxima or the whole default context,
    // and the global outlives them.
    gDevice = TTabletDevice{};
    gDevice.present = true;
    gDevice.pressureMax = 1023;
    gDevice.azimuthMax = 3600;
    gDevice.altitudeMax = 900;
    gDevice.twistMax = 3600;
    gDevice.defaultContext.inExtX = 20000;
    gDevice.defaultContext.inExtY = 10000;
    gDevice.defaultContext.outExtX = 20000;
    gDevice.defaultContext.outExtY = 10000;
    // The negative x origin and positive y origin make a dropped or swapped offset visible in the
    // mapped positions.
    gDevice.defaultContext.sysOrgX = -1920;
    gDevice.defaultContext.sysOrgY = 100;
    gDevice.defaultContext.sysExtX = 4000;
    gDevice.defaultContext.sysExtY = 2000;
    gDevice.screenWidth = 1920;
    gDevice.screenHeight = 1080;
    gDevice.virtualWidth = 3840;
    gDevice.virtualHeight = 1080;
    // The query is static, so it would outlast this test; the previous one is kept for TearDown to
    // put back. Tests that swap the query themselves ignore the returned pointer, which leaves
    // this one intact.
    saved_ = CTablet::SetDeviceQuery(FakeQuery);
  }
  void TearDown() override { CTablet::SetDeviceQuery(saved_); }
  bool Send(CTablet& t, const TTabletPacket& p) {
    // The serial goes in the second argument, and the result is that of OnMessage, so a refused
    // packet shows up as false.
    return t.OnMessage(CTablet::kPacketMessage, t.QueuePacket(p), 0);
  }
  CTablet::TDeviceQuery saved_ = nullptr;
};

TEST_F(TabletTest, WithoutATabletNothingOpensAndMessagesAreRefused) {
  CTablet::SetDeviceQuery(nullptr);
  CTablet t;
  EXPECT_FALSE(t.Initialize(nullptr, 0, true));
  gDevice.present = false;
  CTablet::SetDeviceQuery(FakeQuery);
  EXPECT_FALSE(t.Initialize(nullptr, 0, true));
  EXPECT_FALSE(t.Opened());
  EXPECT_FALSE(t.OnMessage(CTablet::kProximityMessage, 0, 1));
  EXPECT_FALSE(t.InProximity());
  EXPECT_FALSE(Send(t, TTabletPacket{0, 5, 5, 100, 0, 0, 0}));
  EXPECT_EQ(t.Pressure(), 0.0);
}

TEST_F(TabletTest, MappingsScaleAndOffsetPositions) {
  struct Case {
    int mode;
    bool high;
    double scaleX, scaleY;
    double x, y;  // of a packet at (1000, 500)
  };
  // With mode 0 and high set, x is 1000 * 0.2 - 1920 = -1720 and y is 500 * 0.2 + 100 = 200.
  // Without high, the virtual screen over the system area gives 3840 / 4000 = 0.96 and 1080 / 2000
  // = 0.54, with no offset, so the same packet lands at (960, 270).
  const Case cases[] = {
      {0, true, 4000.0 / 20000, 2000.0 / 10000, 1000 * 0.2 - 1920, 500 * 0.2 + 100},
      {0, false, 3840.0 / 4000, 1080.0 / 2000, 1000 * 0.96, 500 * 0.54},
      {1, true, 1.0, 1.0, 1000 - 0.0, 500 + 0.0},  // primary screen: system origin 0
      {1, false, 1.0, 1.0, 1000, 500},
      {7, true, 1.0, 1.0, 1000 - 1920.0, 500 + 100.0},  // unknown mode: context unchanged
  };
  for (const Case& c : cases) {
    CTablet t;
    ASSERT_TRUE(t.Initialize(nullptr, c.mode, c.high));
    EXPECT_EQ(t.Mode(), c.mode);
    EXPECT_DOUBLE_EQ(t.ScaleX(), c.scaleX) << c.mode << c.high;
    EXPECT_DOUBLE_EQ(t.ScaleY(), c.scaleY) << c.mode << c.high;
    ASSERT_TRUE(Send(t, TTabletPacket{0, 1000, 500, 512, 900, 450, 1800}));
    EXPECT_DOUBLE_EQ(t.X(), c.x) << c.mode << c.high;
    EXPECT_DOUBLE_EQ(t.Y(), c.y) << c.mode << c.high;
    EXPECT_EQ(t.RawX(), 1000);
    EXPECT_EQ(t.RawY(), 500);
  }
  CTablet t;
  t.Initialize(nullptr, 1, true);
  EXPECT_EQ(t.WorkingContext().outExtX, 1920);
  // The working context holds the y extent negated, in both modes and with high on or off.
  EXPECT_EQ(t.WorkingContext().outExtY, -1080);
  // Reset maps afresh from the default context: the 1920 left by mode 1 gives way to 20000.
  t.Reset(nullptr, 0, true);
  EXPECT_EQ(t.WorkingContext().outExtX, 20000);
  EXPECT_EQ(t.WorkingContext().outExtY, -10000);
  t.Reset(nullptr, 0, false);
  EXPECT_EQ(t.WorkingContext().outExtY, -10000);
  // A context whose areas are 0 keeps the scales at 1.
  gDevice.defaultContext = TTabletContext{};
  CTablet zero;
  ASSERT_TRUE(zero.Initialize(nullptr, 0, true));
  EXPECT_EQ(zero.ScaleX(), 1.0);
  // Without high the divisor would be the system extent, here 0, while the virtual screen is still
  // 1080 high.
  zero.Reset(nullptr, 0, false);
  EXPECT_EQ(zero.ScaleY(), 1.0);
}

TEST_F(TabletTest, PressureOrientationAndClampedAltitude) {
  struct Case {
    TTabletPacket p;
    double pressure, azimuth, altitude, twist;
  };
  // Each value is the raw one over its maximum, so -450 / 900 gives an altitude of -0.5. Only
  // altitude is limited to -1..1: 1350 / 900 = 1.5 becomes 1, while a raw pressure of 2000 stays
  // at about 1.96.
  const Case cases[] = {
      {{0, 0, 0, 1023, 900, 900, 0}, 1.0, 0.25, 1.0, 0.0},
      {{0, 0, 0, 0, 0, 0, 3599}, 0.0, 0.0, 0.0, 3599.0 / 3600},
      {{0, 0, 0, 341, 1800, -450, 900}, 341.0 / 1023, 0.5, -0.5, 0.25},
      {{0, 0, 0, 2000, 3600, 1350, 0}, 2000.0 / 1023, 1.0, 1.0, 0.0},  // altitude clamped
      {{0, 0, 0, 1, 0, -5000, 0}, 1.0 / 1023, 0.0, -1.0, 0.0},
  };
  // One tablet takes all the cases in turn, so each packet must replace every value left by the
  // one before.
  CTablet t;
  ASSERT_TRUE(t.Initialize(nullptr, 0, true));
  for (const Case& c : cases) {
    ASSERT_TRUE(Send(t, c.p));
    EXPECT_DOUBLE_EQ(t.Pressure(), c.pressure);
    EXPECT_EQ(t.RawPressure(), c.p.normalPressure);
    EXPECT_DOUBLE_EQ(t.Azimuth(), c.azimuth);
    EXPECT_DOUBLE_EQ(t.Altitude(), c.altitude);
    EXPECT_DOUBLE_EQ(t.Twist(), c.twist);
  }
}

TEST_F(TabletTest, UnreportedAxesStayZeroAndNeverDivide) {
  gDevice.azimuthMax = gDevice.altitudeMax = gDevice.twistMax = 0;
  gDevice.pressureMax = 0;  // no pressure maximum: the initial 1 stays
  CTablet t;
  ASSERT_TRUE(t.Initialize(nullptr, 0, true));
  EXPECT_EQ(t.AzimuthMax(), 0xFFFF);
  EXPECT_EQ(t.AltitudeMax(), 0xFFFF);
  EXPECT_EQ(t.TwistMax(), 0xFFFF);
  EXPECT_FALSE(t.AzimuthValid() || t.AltitudeValid() || t.TwistValid());
  EXPECT_EQ(t.PressureMax(), 1);
  ASSERT_TRUE(Send(t, TTabletPacket{0, 1, 1, 1, 500, 500, 500}));
  EXPECT_EQ(t.Azimuth(), 0.0);
  EXPECT_EQ(t.Altitude(), 0.0);
  EXPECT_EQ(t.Twist(), 0.0);
  EXPECT_EQ(t.Pressure(), 1.0);
}

TEST_F(TabletTest, ProximityFollowsMessagesPressureAndReset) {
  CTablet t;
  ASSERT_TRUE(t.Initialize(nullptr, 0, true));
  EXPECT_TRUE(t.IsEnterMessage(CTablet::kProximityMessage, 0x10001));
  // Only the low word decides: 0x10000 is nonzero as a whole and still means leaving.
  EXPECT_FALSE(t.IsEnterMessage(CTablet::kProximityMessage, 0x10000));
  EXPECT_TRUE(t.IsLeaveMessage(CTablet::kProximityMessage, 0x10000));
  EXPECT_FALSE(t.IsLeaveMessage(CTablet::kPacketMessage, 0));
  EXPECT_TRUE(t.OnMessage(CTablet::kProximityMessage, 0, 1));
  EXPECT_TRUE(t.InProximity());
  EXPECT_TRUE(t.OnMessage(CTablet::kProximityMessage, 0, 0x10000));  // zero low word
  EXPECT_FALSE(t.InProximity());
  ASSERT_TRUE(Send(t, TTabletPacket{0, 1, 1, 0, 0, 0, 0}));  // hovering packet
  EXPECT_FALSE(t.InProximity());
  // Pressure above 0 brings the stylus into proximity with no enter message before it.
  ASSERT_TRUE(Send(t, TTabletPacket{0, 1, 1, 7, 0, 0, 0}));
  EXPECT_TRUE(t.InProximity());
  // Leaving while pressing (the release packet lost): the pressure does not outlive it.
  EXPECT_TRUE(t.OnMessage(CTablet::kProximityMessage, 0, 0));
  EXPECT_EQ(t.Pressure(), 0.0);
  EXPECT_EQ(t.RawPressure(), 0);
  EXPECT_TRUE(t.OnMessage(CTablet::kProximityMessage, 0, 1));
  EXPECT_EQ(t.Pressure(), 0.0);
  EXPECT_FALSE(t.OnMessage(0x200, 0, 0));  // another message
  // The stylus is in proximity here from the enter message above, so Reset itself must clear it;
  // the tablet stays open.
  t.Reset(nullptr, 1, true);
  EXPECT_FALSE(t.InProximity());
  EXPECT_TRUE(t.Opened());
}

TEST_F(TabletTest, PacketQueueBySerial) {
  CTablet t;
  ASSERT_TRUE(t.Initialize(nullptr, 0, true));
  const uint32_t a = t.QueuePacket(TTabletPacket{0, 1, 0, 10, 0, 0, 0});
  const uint32_t b = t.QueuePacket(TTabletPacket{0, 2, 0, 20, 0, 0, 0});
  t.QueuePacket(TTabletPacket{0, 3, 0, 30, 0, 0, 0});
  t.QueuePacket(TTabletPacket{0, 4, 0, 40, 0, 0, 0});
  EXPECT_EQ(t.QueuedPackets(), 4u);
  // b takes a with it, and the message then drops the oldest left.
  EXPECT_TRUE(t.OnMessage(CTablet::kPacketMessage, b, 0));
  EXPECT_EQ(t.RawX(), 2);
  // Of the four queued, a and b go with the serial and the third is dropped, which leaves the
  // packet with x 4.
  EXPECT_EQ(t.QueuedPackets(), 1u);
  // A serial no longer queued fails and changes nothing.
  EXPECT_FALSE(t.OnMessage(CTablet::kPacketMessage, a, 0));
  EXPECT_EQ(t.RawX(), 2);
  EXPECT_EQ(t.QueuedPackets(), 1u);
  t.ClearCue();
  EXPECT_EQ(t.QueuedPackets(), 0u);
  // Queueing past the limit keeps the count at kQueueMax instead of growing.
  for (int i = 0; i < 100; ++i) t.QueuePacket(TTabletPacket{});
  EXPECT_EQ(t.QueuedPackets(), CTablet::kQueueMax);
  // The setters store finished values directly, with no packet, scale or maximum involved.
  t.SetPos(5.5, 6.5, 0.25, -0.75);
  t.SetAzimuth(0.125);
  EXPECT_EQ(t.X(), 5.5);
  EXPECT_EQ(t.Y(), 6.5);
  EXPECT_EQ(t.Pressure(), 0.25);
  EXPECT_EQ(t.Altitude(), -0.75);
  EXPECT_EQ(t.Azimuth(), 0.125);
}

TEST(StylusState, PressuresToPressMoveRelease) {
  struct Step {
    double p;
    int state;
    bool touching;
  };
  // State 0 is a press, 1 no change and 2 a release, judged against the step before. Contact means
  // pressure above 0, so 1e-9 presses, and -1 after 0 is no second release.
  const Step steps[] = {{0, 1, false},  {0.5, 0, true}, {0.5, 1, true}, {0, 2, false},
                        {-1, 1, false}, {1e-9, 0, true}, {-0.1, 2, false}};
  StylusState s;
  EXPECT_FALSE(s.Touching());
  for (const Step& st : steps) {
    s.SetPressure(st.p);
    EXPECT_EQ(s.State(), st.state) << st.p;
    EXPECT_EQ(s.Touching(), st.touching) << st.p;
  }
}

}  // namespace
}  // namespace kelm
