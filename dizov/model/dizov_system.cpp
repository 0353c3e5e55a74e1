/*
 * Builds the zoom step table in its standard or fine form and answers the few settings questions
 * that need more than reading a field.
 */
#include "dizov/model/dizov_system.h"

#include <algorithm>

#include "kelm/base/sys.h"

namespace kelm {

CDizovSystem::CDizovSystem() { SetZoomConstant(); }

void CDizovSystem::SetZoomConstant() {
  // Below 1 each power of two is followed by 1.33 times itself, from 1 up by 1.5 times itself.
  zoomTable = {0.015625, 0.02078125, 0.03125, 0.0415625, 0.0625, 0.083125, 0.125, 0.16625, 0.25,
               0.3325,   0.5,        0.665,   1,         1.5,    2,        3,     4,       6,
               8,        12,         16,      24,        32,     48,       64};
}

void CDizovSystem::SetZoomConstant2() {
  // Starting from the standard table keeps a second call from subdividing steps that are already
  // fine.
  SetZoomConstant();
  const std::vector<double> z = zoomTable;
  std::vector<double> fine;
  // From 1 to 1.5, d is 0.5 and the steps are 1, 1.1 and 1.25; 24 gaps of three plus the last step
  // make 73.
  for (size_t i = 0; i + 1 < z.size(); ++i) {
    const double d = z[i + 1] - z[i];
    fine.push_back(z[i]);
    fine.push_back(z[i] + 0.2 * d);
    fine.push_back(z[i] + 0.5 * d);
  }
  if (!z.empty()) fine.push_back(z.back());
  zoomTable = std::move(fine);
}

void CDizovSystem::GetCopyPos(int* x, int* y, uint64_t documentSerial) const {
  // Serial 0 means no document, so it must not match an ownerless copy.
  const bool own = documentSerial != 0 && documentSerial == copyOwner;
  *x = own ? int(copyX) : 0;
  *y = own ? int(copyY) : 0;
}

TBpp32 CDizovSystem::FormColor() const {
  TBpp32 c = TBpp32::FromValue(SystemFormColor());
  c.a = 255;
  return c;
}

void CDizovSystem::SetTabletAPI(int api) { tabletAPI = std::clamp(api, 0, 2); }

}  // namespace kelm
