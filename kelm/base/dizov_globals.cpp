#include "kelm/base/dizov_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/base/dirty_rect.h"

namespace kelm {

std::atomic<double> CDizov::g_uiMag{1.0};
std::atomic<bool> CDizov::g_selectSubAlt{false};
std::atomic<bool> CDizov::g_layerGamma{false};
std::atomic<bool> CDizov::g_drawGamma{false};
std::atomic<bool> CDizov::g_updateDirty{true};

bool CDizov::UseUpdateDirty(const CDirtyRect* dirty, bool checkCoverage) {
  if (!UpdateDirty() || dirty == nullptr) return false;
  if (!checkCoverage) return true;
  const NRECT box = dirty->GetRectMin();
  if (int64_t{box.width} * box.height < 16384) return false;
  return dirty->RectsSumPercent() < 51;
}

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
