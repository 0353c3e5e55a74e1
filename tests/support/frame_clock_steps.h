// Drives a FrameClock whose kelm::NClockCount is a test clock: the test moves that clock, and a
// frame runs once the clock has reached the end of its wait. Its timer is still Qt's, counted in
// real milliseconds, so the test never lets the event loop run timers before the frame is due
// and then waits for the timer; a loaded machine makes the wait longer, never the frame earlier
// or later on the test clock.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdint>

#include "platform/frame_clock.h"

namespace velmio_test {

class FrameClockSteps {
 public:
  explicit FrameClockSteps(velmio::FrameClock& clock) : clock_(clock) {}

  // Notes the time of a frame scheduled since the last call; call after anything that may have
  // scheduled one at nowMs.
  void Note(int64_t nowMs) {
    if (!clock_.Scheduled()) {
      scheduledMs_ = -1;
    } else if (scheduledMs_ < 0) {
      scheduledMs_ = nowMs;
    }
  }

  // At nowMs: delivers requests posted from other threads (no timers run there), then, when the
  // scheduled frame's wait is over, runs the event loop until it has run. False when its timer
  // did not fire within waitMs of real time (a bound for a stalled machine, not for the rule).
  bool RunDue(int64_t nowMs, int waitMs = 20000) {
    QCoreApplication::sendPostedEvents();
    Note(nowMs);
    if (scheduledMs_ < 0 || nowMs < scheduledMs_ + clock_.WaitMs()) return true;
    const uint64_t before = clock_.Frames();
    QElapsedTimer waited;
    waited.start();
    while (clock_.Frames() == before) {
      if (waited.elapsed() > waitMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    scheduledMs_ = -1;
    QCoreApplication::sendPostedEvents();
    Note(nowMs);
    return true;
  }

 private:
  velmio::FrameClock& clock_;
  int64_t scheduledMs_ = -1;  // on the test clock; -1 while none is scheduled
};

}  // namespace velmio_test
