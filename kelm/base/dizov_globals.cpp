/*
 * Holds the starting values of the shared switches and folder paths, and the arithmetic behind the
 * size, drag, tilt and partial-update helpers. The size helpers read the magnification afresh on
 * each call, so sizes computed around a SetUIMag may not match.
 */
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
std::atomic<bool> CDizov::g_debugLayerID{false};
std::atomic<bool> CDizov::g_darkMode{false};

std::mutex CDizovFolder::mutex_;
std::wstring CDizovFolder::m_brushScript, CDizovFolder::m_brushBitmap, CDizovFolder::m_brushBitmapSecure,
    CDizovFolder::m_brushTexture, CDizovFolder::m_brushTextureSecure;

bool CDizov::UseUpdateDirty(const CDirtyRect* dirty, bool checkCoverage) {
  if (!UpdateDirty() || dirty == nullptr) return false;
  if (!checkCoverage) return true;
  const NRECT box = dirty->GetRectMin();
  if (int64_t{box.width} * box.height < 16384) return false;
  // Two full 128 x 128 cells at opposite corners of a 256 x 256 box cover 50 percent and pass;
  // three cover 75 and don't.
  return dirty->RectsSumPercent() < 51;
}

void CDizov::SetUIMag(double mag) {
  // The argument order matters for NaN: max returns its first argument when the comparison fails,
  // so NaN becomes kUIMagMin.
  g_uiMag.store(std::min(kUIMagMax, std::max(kUIMagMin, mag)), std::memory_order_relaxed);
}

int CDizov::MagInt(int n) { return int(std::ceil(n * UIMag())); }
// Rounded once, at the end: 3 at 1.5 and 1.5 gives 7, where nested MagInt calls would give 8.
int CDizov::MagInt(int n, double f) { return int(std::ceil(n * UIMag() * f)); }

int CDizov::MagLineWidth() { return int(std::max(1.0, UIMag())); }

void CDizov::FixAspect(double& dx, double& dy) {
  if (std::fabs(dx) > std::fabs(dy)) {
    dy = dy > 0 ? std::fabs(dx) : -std::fabs(dx);
  } else {
    dx = dx > 0 ? std::fabs(dy) : -std::fabs(dy);
  }
}

void CDizov::AlignDrag(double& x, double& y, double& width, double& height) {
  if (width < 0) {
    // The corner moves while width is still negative: x 50 with width -20 becomes x 30 with width
    // 20.
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
}

void CDizov::TiltToAzimuthAltitudeQt(int tiltX, int tiltY, double& azimuth, double& altitude) {
  constexpr double kPi = 3.14159265358979323846;
  const double sx = std::sin(tiltX / 360.0 * 2.0 * kPi);
  const double sy = std::sin(tiltY / 360.0 * 2.0 * kPi);
  double a = (sx == 0.0 && sy == 0.0) ? 0.0 : std::atan2(sy, sx) / (2.0 * kPi);
  if (a < 0) a += 1.0;
  a += 0.25;
  if (a >= 1.0) a -= 1.0;
  azimuth = a;
  const double sum = sx * sx + sy * sy;
  // Two steep tilts can sum past 1 (60 and 60 degrees give 1.5), and acos would then return NaN.
  const double r = std::min(1.0, sum > 0 ? std::sqrt(sum) : 0.0);
  altitude = std::min(1.0, std::acos(r) / (kPi / 2.0));
}

void CDizov::ForceResolution(int& width, int& height) {
  width = std::clamp(width, 1, kResolutionMax);
  height = std::clamp(height, 1, kResolutionMax);
}

}  // namespace kelm
