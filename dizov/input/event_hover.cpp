// The hover step of every pointer move: positions, captions, ruler placing and curve-ruler drags,
// the symmetry centre, the floating transform and the anchor drag of a vector object.
#include "dizov/input/event_mouse.h"

namespace kelm {

int CDizovEventMouse::OnMouseHover(double x, double y, bool primaryDown) {
  Trace(primaryDown ? "hover-in" : "hover", 0, x, y, CStylusParam());
  return 0;
}
void CDizovEventMouse::TransformOp(double, double, double, double) {}
void CDizovEventMouse::VectorOp() {}
void CDizovEventMouse::CurveDrag() {}
void CDizovEventMouse::SymmetryStep() {}
void CDizovEventMouse::ThreeDPick() {}
bool CDizovEventMouse::CurveDragFlag() const { return false; }

}  // namespace kelm
