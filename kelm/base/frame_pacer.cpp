/*
 * Turns a refresh rate into a whole-microsecond period and, from the time of the last drain, tells
 * how long the next one waits.
 */
#include "kelm/base/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace kelm {

void CFramePacer::SetRate(double hz) {
  rate_ = std::isfinite(hz) && hz >= kMinRate && hz <= kMaxRate ? hz : kDefaultRate;
  periodUs_ = std::llround(1e6 / rate_);
}

uint64_t CFramePacer::RefreshMs() const { return uint64_t(std::max<int64_t>(1, periodUs_ / 1000)); }

int64_t CFramePacer::DelayUs(int64_t nowUs) const {
  if (!drained_) return 0;
  // The upper bound keeps a clock that steps back from stretching the wait beyond one period.
  return std::clamp<int64_t>(lastUs_ + periodUs_ - nowUs, 0, periodUs_);
}

void CFramePacer::Drained(int64_t nowUs) {
  drained_ = true;
  lastUs_ = nowUs;
  ++frames_;
}

}  // namespace kelm
