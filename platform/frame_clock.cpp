/*
 * Turns requests from any thread into single-shot timer ticks on the clock's own thread. The
 * atomic flag folds requests together until a tick clears it; Schedule then asks the pacer how
 * long to wait.
 */
#include "platform/frame_clock.h"

#include <QScreen>
#include <QThread>
#include <QWidget>

#include "kelm/base/sys.h"

namespace velmio {

namespace {
int64_t NowUs() { return int64_t(kelm::NClockCount() / 1000); }
}  // namespace

FrameClock::FrameClock(QWidget* widget, std::function<bool()> frame, QObject* parent)
    : QObject(parent), widget_(widget), frame_(std::move(frame)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

double FrameClock::Rate() const {
  if (fixedRate_ > 0) return fixedRate_;
  const QScreen* screen = widget_ != nullptr ? widget_->screen() : nullptr;
  return screen != nullptr ? screen->refreshRate() : kelm::CFramePacer::kDefaultRate;
}

int64_t FrameClock::PeriodUs() const {
  kelm::CFramePacer p;
  p.SetRate(Rate());
  return p.PeriodUs();
}

void FrameClock::Queued(void* clock) { static_cast<FrameClock*>(clock)->Request(); }

void FrameClock::Request() {
  if (requested_.exchange(true)) return;
  if (QThread::currentThread() == thread()) {
    Schedule();
  } else {
    QMetaObject::invokeMethod(this, [this] { Schedule(); }, Qt::QueuedConnection);
  }
}

void FrameClock::Schedule() {
  if (timer_.isActive()) return;
  pacer_.SetRate(Rate());  // the window may have moved to another screen
  const int64_t delayUs = pacer_.DelayUs(NowUs());
  // Rounded up to whole milliseconds so that the timer does not cut the pacer's delay short: 16001
  // us waits 17 ms, and 0 stays 0.
  timer_.start(int((delayUs + 999) / 1000));
}

void FrameClock::Tick() {
  // Cleared first: whatever is queued while the frame drains asks for the next frame.
  requested_.store(false);
  pacer_.Drained(NowUs());
  // A request made inside frame_ may already have started the timer; Schedule then returns early,
  // so one tick follows, not two.
  if (frame_ && frame_()) Schedule();
}

}  // namespace velmio
