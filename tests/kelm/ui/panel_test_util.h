// Shared by the panel tests: the interface scale and theme held for one test, a clock that only
// moves when a test steps it, and pixel lookups that print as 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"

namespace kelm::panel_test {

// Scale and theme for the scope; both restored after it.
struct UiScope {
  double oldMag = CDizov::UIMag();
  bool oldDark = CDizov::DarkMode();
  explicit UiScope(double mag, bool dark = false) {
    CDizov::SetUIMag(mag);
    CDizov::SetDarkMode(dark);
  }
  ~UiScope() {
    CDizov::SetUIMag(oldMag);
    CDizov::SetDarkMode(oldDark);
  }
};

// NTick answers `now` while a SteppedClock lives.
struct SteppedClock {
  static inline uint64_t now = 0;
  static uint64_t Read() { return now; }
  TTickSource old;
  explicit SteppedClock(uint64_t start) : old(SetTickSource(&Read)) { now = start; }
  ~SteppedClock() { SetTickSource(old); }
};

inline uint32_t Px(const CImage32& image, int x, int y) { return image.PixelGet(x, y).Value(); }

}  // namespace kelm::panel_test
