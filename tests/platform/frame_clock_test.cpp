// The display-frame clock: nothing runs while nothing is requested, a request from another
// thread is served at once when the last frame is a period past, a stream of requests is served
// once per display frame at the screen's rate (not faster, and not at a fixed slower tick), and
// the clock stops after the stream. The clock the frames are paced on is a test clock that only
// the test moves, so the rules hold exactly however loaded the machine is.
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"
#include "qt_app.h"
#include "tests/support/frame_clock_steps.h"

namespace velmio {
namespace {

// Runs the event loop for ms milliseconds.
void SpinFrameClock(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The clock the frame clock reads while a rig lives, in milliseconds the test sets.
std::atomic<int64_t> gFrameClockMs{0};
uint64_t FrameClockNs() { return uint64_t(gFrameClockMs.load()) * 1'000'000u; }

struct FrameClockRig {
  QWidget widget;
  std::vector<int64_t> framesUs;  // when each frame ran
  FrameClock frames{&widget, [this] {
                      framesUs.push_back(int64_t(kelm::NClockCount() / 1000));
                      return false;
                    }};
  kelm::TTickSource saved = kelm::SetClockSource(&FrameClockNs);
  velmio_test::FrameClockSteps steps{frames};

  FrameClockRig() { gFrameClockMs = 0; }
  ~FrameClockRig() { kelm::SetClockSource(saved); }

  // A request from another thread.
  void RequestFromThread() {
    std::thread other([this] { frames.Request(); });
    other.join();
  }
  // Moves the clock to ms and runs the frame that is due by then.
  bool AdvanceTo(int64_t ms) {
    gFrameClockMs = ms;
    return steps.RunDue(ms);
  }
};

TEST(FrameClock, IdleRunsNothing) {
  TestApp();
  FrameClockRig rig;
  SpinFrameClock(100);
  EXPECT_EQ(rig.frames.Frames(), 0u);
  EXPECT_FALSE(rig.frames.Scheduled());
  EXPECT_EQ(rig.frames.WaitMs(), -1);
  // The rate follows the widget's screen until one is fixed.
  ASSERT_NE(rig.widget.screen(), nullptr);
  const double screen = rig.widget.screen()->refreshRate();
  EXPECT_EQ(rig.frames.Rate(), screen);
  rig.frames.SetRate(144);
  EXPECT_EQ(rig.frames.Rate(), 144);
  EXPECT_EQ(rig.frames.PeriodUs(), 6944);
  rig.frames.SetRate(0);
  EXPECT_EQ(rig.frames.Rate(), screen);
}

TEST(FrameClock, ARequestAfterIdleIsServedAtOnceAndCoalesced) {
  TestApp();
  FrameClockRig rig;
  rig.frames.SetRate(10);  // 100 ms frames: "at once" is far from "one frame later"
  rig.AdvanceTo(5);
  const int64_t asked = 5'000;
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) rig.frames.Request();
  });
  other.join();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(rig.frames.WaitMs(), 0);
  ASSERT_TRUE(rig.AdvanceTo(5));
  SpinFrameClock(60);
  ASSERT_EQ(rig.framesUs.size(), 1u) << "fifty requests before the frame: one frame";
  EXPECT_EQ(rig.framesUs[0], asked);
  EXPECT_FALSE(rig.frames.Scheduled());
  // The next request waits for the rest of the frame.
  rig.AdvanceTo(35);
  rig.frames.Request();
  rig.steps.Note(35);
  EXPECT_TRUE(rig.frames.Scheduled());
  for (int64_t ms = 36; ms <= 155; ++ms) ASSERT_TRUE(rig.AdvanceTo(ms));
  ASSERT_EQ(rig.framesUs.size(), 2u);
  EXPECT_GE(rig.framesUs[1] - rig.framesUs[0], 99'000);
}

// A producer thread queueing every 2 ms for 600 ms at 60 Hz: one frame per display frame, each
// at least a period after the one before, about as many as the period allows; none after.
TEST(FrameClock, AStreamIsServedAtTheScreenRate) {
  TestApp();
  FrameClockRig rig;
  rig.frames.SetRate(60);
  for (int64_t ms = 0; ms < 600; ++ms) {
    ASSERT_TRUE(rig.AdvanceTo(ms)) << ms;
    if (ms % 2 == 0) rig.RequestFromThread();
    ASSERT_TRUE(rig.AdvanceTo(ms)) << ms;  // a frame due at once
  }
  const size_t during = rig.framesUs.size();
  for (int64_t ms = 600; ms < 700; ++ms) ASSERT_TRUE(rig.AdvanceTo(ms)) << ms;
  EXPECT_LE(rig.framesUs.size(), during + 1) << "at most the frame of the last request";
  EXPECT_FALSE(rig.frames.Scheduled());
  ASSERT_GE(rig.framesUs.size(), 2u);
  EXPECT_LE(during, 37u);
  for (size_t i = 1; i < rig.framesUs.size(); ++i) {
    EXPECT_GE(rig.framesUs[i] - rig.framesUs[i - 1], rig.frames.PeriodUs()) << i;
  }
  // 600 ms hold 36 frames; a 33 ms tick would give 18.
  EXPECT_GE(during, 24u);
}

}  // namespace
}  // namespace velmio
