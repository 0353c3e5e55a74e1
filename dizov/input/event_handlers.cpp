/*
 * Smooths pointer input by averaging each sample with the kept ones, and logs every mouse call in
 * arrival order. The stabilizer holds at most two samples, newest first. The mouse handlers append
 * to one shared call list; only press and release also switch the button state.
 */
#include "dizov/input/event_handlers.h"

#include <cmath>

namespace kelm {

void CMouseStabilizer::Push(double x, double y, double pressure) {
  last_[1] = last_[0];
  last_[0] = {x, y, pressure};
  if (count_ < 2) ++count_;
}

double CMouseStabilizer::Distance(double x, double y) const {
  if (count_ == 0) return 0;
  return std::hypot(x - last_[0].x, y - last_[0].y);
}

// The sample passed in must not have been pushed yet, or it would count twice. With 10 and 13
// kept, a new x of 16 becomes 13; with nothing kept, it stays 16.
void CMouseStabilizer::ApplyAve3(double& x, double& y, double& pressure) const {
  double sx = x, sy = y, sp = pressure;
  for (int i = 0; i < count_; ++i) {
    sx += last_[i].x;
    sy += last_[i].y;
    sp += last_[i].pressure;
  }
  const double n = count_ + 1;
  x = sx / n;
  y = sy / n;
  pressure = sp / n;
}

int CDizovEventMouse::OnMouseDown(int button, double x, double y, const CStylusParam& s) {
  calls.push_back({"down", button, x, y, s});
  mouseDown = true;
  mouseButton = button;
  return 0;
}

int CDizovEventMouse::OnMouseMove(int button, double x, double y, const CStylusParam& s) {
  calls.push_back({"move", button, x, y, s});
  return 0;
}

int CDizovEventMouse::OnMouseUp(int button, double x, double y, const CStylusParam& s) {
  calls.push_back({"up", button, x, y, s});
  mouseDown = false;
  return 0;
}

int CDizovEventMouse::OnMouseHover(double x, double y, bool inside) {
  calls.push_back({inside ? "hover-in" : "hover", 0, x, y, CStylusParam()});
  return 0;
}

int CDizovEventMouse::OnMouseDouble(bool& handled) {
  calls.push_back({"double", 0, 0, 0, CStylusParam()});
  handled = true;
  return 0;
}

int CDizovEventMouse::CheckMouseDownSnap(int button, bool* hit) {
  calls.push_back({"snap", button, downX, downY, CStylusParam()});
  if (hit != nullptr) *hit = snapHit;
  return snapFlags;
}

}  // namespace kelm
