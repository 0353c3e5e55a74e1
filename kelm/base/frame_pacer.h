// Pacing of a display queue to the screen: while something is queued, the window drains it once
// per display frame of the screen's refresh rate, the first drain of a burst at once; while
// nothing is queued nothing runs. The window supplies the clock (microseconds) and the timer;
// this keeps only the arithmetic, so the stroke benchmark models the window with the same rule.
#pragma once

#include <cstdint>

namespace kelm {

class CFramePacer {
 public:
  static constexpr double kDefaultRate = 60.0;  // Hz, when the screen does not say
  static constexpr double kMinRate = 10.0;
  static constexpr double kMaxRate = 1000.0;

  // A rate outside kMinRate..kMaxRate (or not a number) means the default.
  void SetRate(double hz);
  double Rate() const { return rate_; }
  // One display frame in microseconds, rounded to the nearest.
  int64_t PeriodUs() const { return periodUs_; }
  // The stroke's refresh interval for this rate: whole milliseconds no longer than one frame,
  // at least 1, so a stroke queues new ink for every frame.
  uint64_t RefreshMs() const;
  // Microseconds from nowUs until the next drain may run: 0 when a frame has passed since the
  // last drain (or there was none).
  int64_t DelayUs(int64_t nowUs) const;
  // A drain ran at nowUs.
  void Drained(int64_t nowUs);
  uint64_t Frames() const { return frames_; }

 private:
  double rate_ = kDefaultRate;
  int64_t periodUs_ = 16667;
  bool drained_ = false;
  int64_t lastUs_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace kelm
