/*
 * Holds the pan, zoom, rotation and mirror of a view and does the arithmetic on them. Zoom changes
 * rest on one ascending step table, which Steps takes from the owner's document or from standard
 * settings: SetZoom clamps to its ends, and ZoomIn, ZoomOut and ZoomNearest find their place in it
 * through StepIndex. Those three only return a zoom; it takes effect when the caller hands it to
 * SetZoom.
 */
#include "dizov/view/view_info.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"

namespace kelm {

namespace {

constexpr double kInfoTwoPi = 6.283185307179586;

// The zoom steps of the document's system settings; a view without a document or settings (a
// short-lived helper view) uses the standard steps.
const std::vector<double>& Steps(const CDizovView* owner) {
  if (owner != nullptr && owner->Core() != nullptr && owner->Core()->system != nullptr &&
      !owner->Core()->system->zoomTable.empty())
    return owner->Core()->system->zoomTable;
  // Static because a reference to its table is returned and must outlive the call.
  static const CDizovSystem standard;
  return standard.zoomTable;
}

// Index of the step equal to z, else of the largest step below z (0 when none is below);
// *equal tells which.
int StepIndex(const std::vector<double>& s, double z, bool* equal) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == z) {
      *equal = true;
      return int(i);
    }
  *equal = false;
  int below = 0;
  // Keeps the last smaller step, which is the largest one only in an ascending table. With steps
  // 0.5, 1, 2 and z = 1.3 the result is index 1.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] < z) below = int(i);
  return below;
}

}  // namespace

void CDizovViewInfo::Copy(const CDizovViewInfo* src) {
  viewX = src->viewX, viewY = src->viewY;
  zoom = src->zoom, rot = src->rot;
  mirrorX = src->mirrorX, scaleY = src->scaleY;
}

void CDizovViewInfo::AddViewOnWindow(double dx, double dy) {
  // Mirror first, then turn by rot: the order matters once both are set. Without a mirror, a
  // quarter turn makes (10, 0) into (0, 10).
  const double a = dx * mirrorX, b = dy * scaleY;
  const double c = std::cos(rot), s = std::sin(rot);
  viewX += a * c - b * s;
  viewY += b * c + a * s;
}

void CDizovViewInfo::AlignView() {
  if (zoom < 1.0) viewX = std::trunc(viewX), viewY = std::trunc(viewY);
}

void CDizovViewInfo::SetZoom(double z) {
  const std::vector<double>& s = Steps(owner);
  zoom = std::min(s.back(), std::max(s.front(), z));
}

double CDizovViewInfo::ZoomIn() const {
  const std::vector<double>& s = Steps(owner);
  bool equal;
  const int i = StepIndex(s, zoom, &equal);
  return s[std::min<size_t>(size_t(i) + 1, s.size() - 1)];
}

double CDizovViewInfo::ZoomOut() const {
  const std::vector<double>& s = Steps(owner);
  if (zoom == s.front()) return s.front();
  bool equal;
  int i = StepIndex(s, zoom, &equal);
  // Between two steps the index already names the smaller one, so only an exact match moves down:
  // with steps 1 and 2, both 1.3 and 2 give 1.
  if (equal) i -= 1;
  return std::min(s.back(), std::max(s.front(), s[std::max(i, 0)]));
}

double CDizovViewInfo::ZoomNearest(double z, int* index, bool* exact) const {
  const std::vector<double>& s = Steps(owner);
  bool equal;
  const int i = StepIndex(s, z, &equal);
  if (index != nullptr) *index = i;
  if (exact != nullptr) *exact = equal;
  return s[i];
}

double CDizovViewInfo::ZoomConstant(int index) const {
  const std::vector<double>& s = Steps(owner);
  return s[std::clamp(index, 0, int(s.size()) - 1)];
}

void CDizovViewInfo::SetRot(double r) {
  if (r < 0) {
    // Adds just enough whole turns to leave the negative range: -1 gets one turn and becomes about
    // 5.283.
    r += (std::trunc(-r / kInfoTwoPi) + 1) * kInfoTwoPi;
    if (!(r > kInfoTwoPi)) {
      rot = r;
      return;
    }
  }
  // 7 becomes about 0.717; exactly one turn is not greater and stays as it is.
  if (r > kInfoTwoPi) r -= (std::trunc((r - kInfoTwoPi) / kInfoTwoPi) + 1) * kInfoTwoPi;
  rot = r;
}

CDizovViewInfo::TMipInfo CDizovViewInfo::MipInfoOf(double z) {
  TMipInfo m;
  double scale = 1.0;
  // Zoom 0.3 fails against 0.5 at level 0 and passes against 0.25 at level 1, so its residual is
  // 0.6. A zoom above 1 stays at level 0 and is itself the residual.
  for (int level = 0; level <= 9; ++level, scale *= 0.5)
    if (z > scale * 0.5) {
      m.scale = scale;
      m.residual = z / scale;
      m.level = level;
      return m;
    }
  m.scale = 1.0, m.residual = 1.0, m.level = -1;
  return m;
}

void CDizovViewInfo::ImageToCanvas(double x0, double y0, double x, double y, double* cx,
                                   double* cy) const {
  *cx = x * zoom;
  *cy = y * zoom;
  if (x0 < 0) *cx += x0;
  if (y0 < 0) *cy += y0;
}

void CDizovViewInfo::ClientToImageOld(double cx, double cy, double* ix, double* iy) const {
  // Unlike Steps, this needs an owner with a document, and a zoom other than 0.
  const double w = owner->Core()->Width(), h = owner->Core()->Height();
  *ix = (cx - owner->ClientWidth() * 0.5 - viewX) / zoom + w * 0.5;
  *iy = (cy - owner->ClientHeight() * 0.5 - viewY) / zoom + h * 0.5;
}

void CDizovViewInfo::ImageToClientOld(double ix, double iy, double* cx, double* cy) const {
  const double w = owner->Core()->Width(), h = owner->Core()->Height();
  *cx = (ix - w * 0.5) * zoom + (owner->ClientWidth() * 0.5 + viewX);
  *cy = (iy - h * 0.5) * zoom + (owner->ClientHeight() * 0.5 + viewY);
}

}  // namespace kelm
