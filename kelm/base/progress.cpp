#include "kelm/base/progress.h"

#include "kelm/base/sys.h"

namespace kelm {

std::atomic<uint64_t> CCallbackInfo::gLastCallbacked{0};
std::atomic<int32_t> CCallbackInfo::gPhasePos{0};
std::atomic<int32_t> CCallbackInfo::gPhaseMax{0};

bool CCallbackInfo::ShouldCallback(uint64_t* tick) {
  const uint64_t t = NTick();
  if (tick != nullptr) *tick = t;
  uint64_t last = gLastCallbacked.load(std::memory_order_relaxed);
  // Unsigned difference: a clock that went backwards counts as due.
  if (t - last < kThrottleMs) return false;
  return gLastCallbacked.compare_exchange_strong(last, t, std::memory_order_relaxed);
}

void CCallbackInfo::SetPhase(int pos, int max) {
  gPhaseMax.store(max, std::memory_order_relaxed);
  gPhasePos.store(pos, std::memory_order_relaxed);
}

void CCallbackInfo::InitPhase() { SetPhase(0, 0); }

// A report exactly the throttle's interval ago, so due whatever the tick source counts from.
void CCallbackInfo::OpenThrottle() { gLastCallbacked.store(NTick() - kThrottleMs, std::memory_order_relaxed); }

bool CallbackPercent(TProgressCallback callback, double percent) {
  if (callback == nullptr) return true;
  uint64_t tick = 0;
  if (!CCallbackInfo::ShouldCallback(&tick)) return true;
  const int32_t max = CCallbackInfo::gPhaseMax.load(std::memory_order_relaxed);
  if (max != 0) {
    const int32_t pos = CCallbackInfo::gPhasePos.load(std::memory_order_relaxed);
    // The phase width is an integer: 3 phases are 33 % wide, so the last one ends at 99.
    percent = percent / max + double(100 / max) * pos;
  }
  CCallbackInfo info;
  info.SetPercent(percent);
  return callback(info);
}

bool CallbackPercent(TProgressCallback callback, int i, int n) {
  return CallbackPercent(callback, n == 0 ? 0.0 : double(i) / double(n) * 100.0);
}

bool CallbackPercent(TProgressCallback callback, int value, int begin, int end) {
  if (begin == end) return CallbackPercent(callback, 0.0);
  const int lo = begin < end ? begin : end;
  const int hi = begin < end ? end : begin;
  const int v = value < lo ? lo : (value > hi ? hi : value);
  // In double: end - begin may not fit in an int.
  return CallbackPercent(callback, (double(v) - begin) / (double(end) - begin) * 100.0);
}

bool CallbackStep(TProgressCallback callback, int step, int steps) {
  if (callback == nullptr) return true;
  uint64_t tick = 0;
  if (!CCallbackInfo::ShouldCallback(&tick)) return true;
  CCallbackInfo info;
  info.SetStep(step, steps);
  return callback(info);
}

}  // namespace kelm
