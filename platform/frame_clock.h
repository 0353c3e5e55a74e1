// The window side of a view's display queue, paced to the screen: Request (from any thread)
// says something was queued, and the frame callback then runs once per display frame of the
// widget's screen (QScreen::refreshRate) for as long as requests keep coming or the callback
// asks for one more frame. With nothing requested no timer runs. Frames are paced on
// kelm::NClockCount, so tests that install a clock source see them at the times they set.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>

#include "kelm/base/frame_pacer.h"

class QWidget;

namespace velmio {

class FrameClock : public QObject {
 public:
  // frame drains the queue on the widget's thread; true asks for another frame even without a
  // request (work that is due later, such as a stroke's held-back refresh).
  FrameClock(QWidget* widget, std::function<bool()> frame, QObject* parent = nullptr);

  // Any thread. Coalesced: one pending request until the next frame runs.
  void Request();
  // The display queue's hook (kelm::CDizovView::SetDisplayQueued) with this clock as context.
  static void Queued(void* clock);

  // A fixed rate for tests; 0 follows the widget's screen again.
  void SetRate(double hz) { fixedRate_ = hz; }
  // The rate in use: the fixed one, else the widget's screen's, else 60.
  double Rate() const;
  int64_t PeriodUs() const;
  bool Scheduled() const { return timer_.isActive(); }
  // The whole milliseconds the scheduled frame waits from when it was scheduled; -1 when none.
  int WaitMs() const { return timer_.isActive() ? timer_.interval() : -1; }
  uint64_t Frames() const { return pacer_.Frames(); }

 private:
  void Schedule();
  void Tick();

  QWidget* widget_;
  std::function<bool()> frame_;
  QTimer timer_;
  kelm::CFramePacer pacer_;
  double fixedRate_ = 0;
  std::atomic<bool> requested_{false};
};

}  // namespace velmio
