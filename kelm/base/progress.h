// Progress reporting for long operations: the record a progress callback receives and the
// process-wide throttle (one report per 100 ms across all operations) and phase scaling.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelm {

class CCallbackInfo {
 public:
  CCallbackInfo() = default;

  void SetPercent(double p) {
    kind = 0;
    percent = p;
  }
  void SetStep(int s, int n) {
    kind = 1;
    step = s;
    steps = n;
  }
  void SetCount(int c) {
    kind = 2;
    count = c;
  }

  // Stores the current tick in *tick and takes the report slot when a report is due. Only one
  // of several threads asking at the same moment gets the slot.
  static bool ShouldCallback(uint64_t* tick);
  // Scales every percentage into phase pos of max phases; max 0 means no scaling.
  static void SetPhase(int pos, int max);
  static void InitPhase();
  // Makes the next report due at once. The throttle paces the reports of one operation; a new
  // operation starting within 100 ms of another's report would otherwise neither show progress
  // nor hear its Cancel until then, and a short one could not be cancelled at all.
  static void OpenThrottle();

  int32_t kind = 0;      // 0 percentage, 1 step of steps, 2 running count
  double percent = 0.0;  // kind 0, 0..100
  int32_t step = 0;      // kind 1
  int32_t steps = 0;     // kind 1
  int32_t count = 0;     // kind 2

  // Shared by every thread that reports progress.
  static std::atomic<uint64_t> gLastCallbacked;  // NTick of the last report
  static std::atomic<int32_t> gPhasePos;
  static std::atomic<int32_t> gPhaseMax;

  static constexpr uint64_t kThrottleMs = 100;
};

// true to go on, false to cancel. A null callback means no display and no cancel.
using TProgressCallback = bool (*)(CCallbackInfo);

// All return true when the callback is null or the throttle holds the report back.
bool CallbackPercent(TProgressCallback callback, double percent);
// i / n of 100, 0 when n is 0.
bool CallbackPercent(TProgressCallback callback, int i, int n);
// Where value (clamped) lies in begin..end, 0 when begin equals end.
bool CallbackPercent(TProgressCallback callback, int value, int begin, int end);
// Kind 1; phases do not apply.
bool CallbackStep(TProgressCallback callback, int step, int steps);

}  // namespace kelm
