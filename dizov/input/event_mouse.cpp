/*
 * Keeps a short pointer history for smoothing and resets the handler's drag flags. Init fills both
 * samples with one point, so the averages have valid input at once; Push then moves current into
 * previous. The averages read that history without changing it, so a caller smooths a sample first
 * and pushes it afterwards.
 */
#include "dizov/input/event_mouse.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/pen_object.h"
#include "kelm/image/img_8.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// ---- Stabiliser ----

void CMouseStabilizer::Init(double x, double y, double p) {
  current = CStrokePoint(x, y, p);
  previous = current;
}

void CMouseStabilizer::Push(double x, double y, double p) {
  previous = current;
  current = CStrokePoint(x, y, p);
}

// With current.x at 10, an incoming x of 14 becomes 12; pressure is blended the same way.
void CMouseStabilizer::ApplyAve2(double& x, double& y, double& p) const {
  x = (x + current.x) * 0.5;
  y = (y + current.y) * 0.5;
  p = (p + current.pressure) * 0.5;
}

void CMouseStabilizer::ApplyAve3(double& x, double& y, double& p) const {
  x = (x + current.x + previous.x) / 3.0;
  y = (y + current.y + previous.y) / 3.0;
  p = (p + current.pressure + previous.pressure) / 3.0;
}

double CMouseStabilizer::LastDistance(double x, double y) const {
  const double dx = x - current.x, dy = y - current.y;
  const double d2 = dx * dx + dy * dy;
  return d2 > 0 ? std::sqrt(d2) : 0.0;
}

// ---- State ----

CDizovEventMouse::CDizovEventMouse(CDizovEvent* o) : owner(o) {}

CDizovEventMouse::~CDizovEventMouse() { FreePenObjects(); }

// The list owns its objects, so they are deleted before the pointers are dropped. A second call
// finds an empty list.
void CDizovEventMouse::FreePenObjects() {
  for (CPenObject* p : penStartObjects) delete p;
  penStartObjects.clear();
}

void CDizovEventMouse::InitStates() {
  pressed = mouseDown = stylusDown = longHoldDone = selectMoving = stampSourceSet = false;
  mouseButton = 1;
}

void CDizovEventMouse::ClearStates() {
  handMoveKey = handRotateKey = layerMoving = materialMoving = materialRotating = penMoving = false;
  vectorCenter = {};
  penHover = lastPenHover = penTransform = -1;
  brushSizeDrag = brushSizeChanged = false;
}

void CDizovEventMouse::SetMouseDown(bool on, double x, double y) {
  mouseDown = on;
  SetMouseDownCoord(x, y);
}

void CDizovEventMouse::SetStylusDown(bool on) {
  stylusDown = on;
  // Only contact restarts the hold clock; lifting leaves holdTick alone.
  if (on) holdTick = NTick();
}

bool CDizovEventMouse::ObjectMoving() const { return layerMoving || owner->anchor.movingObjects; }

}  // namespace kelm
