// The display-frame clock: nothing runs while nothing is requested, a request from another
// thread is served at once when the last frame is a period past, a stream of requests is served
// once per display frame at the screen's rate (not faster, and not at a fixed slower tick), and
// the clock stops after the stream.
#include "platform/frame_clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "qt_app.h"
#include "tests/support/memcheck.h"

namespace velmio {
namespace {

// Runs the event loop for ms milliseconds.
void SpinFrameClock(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct FrameClockRig {
  QWidget widget;
  QElapsedTimer clock;
  std::vector<int64_t> framesUs;  // when each frame ran
  FrameClock frames{&widget, [this] {
                      framesUs.push_back(clock.nsecsElapsed() / 1000);
                      return false;
                    }};
  FrameClockRig() { clock.start(); }
};

TEST(FrameClock, IdleRunsNothing) {
  TestApp();
  FrameClockRig rig;
  SpinFrameClock(100);
  EXPECT_EQ(rig.frames.Frames(), 0u);
  EXPECT_FALSE(rig.frames.Scheduled());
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
  const int64_t asked = rig.clock.nsecsElapsed() / 1000;
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) rig.frames.Request();
  });
  other.join();
  SpinFrameClock(60);
  ASSERT_EQ(rig.framesUs.size(), 1u) << "fifty requests before the frame: one frame";
  // Under valgrind, where each instruction costs some fifty, starting the thread alone can take
  // longer than "at once"; the order of frames is still checked there.
  if (!kelm::testing_memcheck::UnderMemcheck()) {
    EXPECT_LT(rig.framesUs[0] - asked, 50'000);
  }
  EXPECT_FALSE(rig.frames.Scheduled());
  // The next request waits for the rest of the frame.
  rig.frames.Request();
  EXPECT_TRUE(rig.frames.Scheduled());
  SpinFrameClock(150);
  ASSERT_EQ(rig.framesUs.size(), 2u);
  EXPECT_GE(rig.framesUs[1] - rig.framesUs[0], 99'000);
}

// A producer thread queueing every 2 ms for 600 ms at 60 Hz: one frame per display frame, each
// at least a period after the one before, about as many as the period allows; none after.
TEST(FrameClock, AStreamIsServedAtTheScreenRate) {
  TestApp();
  FrameClockRig rig;
  rig.frames.SetRate(60);
  std::atomic<bool> stop{false};
  std::thread producer([&] {
    while (!stop.load()) {
      rig.frames.Request();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  SpinFrameClock(600);
  stop = true;
  producer.join();
  const size_t during = rig.framesUs.size();
  SpinFrameClock(100);
  EXPECT_LE(rig.framesUs.size(), during + 1) << "at most the frame of the last request";
  EXPECT_FALSE(rig.frames.Scheduled());
  ASSERT_GE(rig.framesUs.size(), 2u);
  EXPECT_LE(during, 37u);
  // The frames are timed where the frame function runs, after the clock took its own time:
  // under valgrind, where each instruction costs some fifty, that gap varies by milliseconds,
  // so there only the upper bounds are checked.
  if (kelm::testing_memcheck::UnderMemcheck()) return;
  for (size_t i = 1; i < rig.framesUs.size(); ++i) {
    // Timers fire on whole milliseconds: never more than that early.
    EXPECT_GE(rig.framesUs[i] - rig.framesUs[i - 1], 16'667 - 1'000) << i;
  }
  // 600 ms hold 36 frames; a loaded machine may miss some, but a 33 ms tick would give 18.
  EXPECT_GE(during, 24u);
}

}  // namespace
}  // namespace velmio
