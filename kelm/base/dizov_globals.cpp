#include "kelm/base/dizov_globals.h"

#include <algorithm>
#include <cmath>

namespace kelm {

std::atomic<double> CDizov::g_uiMag{1.0};
std::atomic<bool> CDizov::g_selectSubAlt{false};
std::atomic<bool> CDizov::g_layerGamma{false};

void CDizov::SetUIMag(double mag) {
  g_uiMag.store(std::min(kUIMagMax, std::max(kUIMagMin, mag)), std::memory_order_relaxed);
}

int CDizov::MagInt(int n) { return int(std::ceil(n * UIMag())); }
int CDizov::MagInt(int n, double f) { return int(std::ceil(n * UIMag() * f)); }

void CDizov::ForceResolution(int& width, int& height) {
  width = std::clamp(width, 1, kResolutionMax);
  height = std::clamp(height, 1, kResolutionMax);
}

}  // namespace kelm
