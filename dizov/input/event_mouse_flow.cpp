// Press, move, release, double click, long hold and cancel of the mouse tool handler.
#include "dizov/input/event_mouse.h"

namespace kelm {

void CDizovEventMouse::SetMouseDownCoord(double x, double y) { pressClientPos = {x, y}; }
int CDizovEventMouse::HandMode() const { return HAND_NONE; }
bool CDizovEventMouse::CanDisplayLine() const { return true; }
int CDizovEventMouse::OnMouseDown(int b, double x, double y, const CStylusParam& s) {
  Trace("down", b, x, y, s);
  mouseDown = true;
  mouseButton = b;
  return 0;
}
int CDizovEventMouse::OnMouseMove(int b, double x, double y, const CStylusParam& s) {
  Trace("move", b, x, y, s);
  return 0;
}
int CDizovEventMouse::OnMouseUp(int b, double x, double y, const CStylusParam& s) {
  Trace("up", b, x, y, s);
  mouseDown = false;
  return 0;
}
int CDizovEventMouse::OnMouseDouble(bool& handled) {
  Trace("double", 0, 0, 0, CStylusParam());
  handled = true;
  return 0;
}
int CDizovEventMouse::OnMouseDouble() { return 0; }
int CDizovEventMouse::OnMouseLongHoldCheck() { return 0; }
void CDizovEventMouse::CancelDrag() {}
void CDizovEventMouse::CheckMouseDownSnap(int, int&, bool& consumed) { consumed = false; }
void CDizovEventMouse::DisplayLines(int) {}
bool CDizovEventMouse::OnOverlayButton(double, double) { return false; }

}  // namespace kelm
