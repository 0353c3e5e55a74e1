// The view commands object of a canvas view: zoom about a point, by wheel delta or to fit, move,
// centre, rotate, mirror, resize and the marching ants, each changing the view's mapping and
// redrawing; and the mouse state the brush cursor and the wheel handlers read.
#pragma once

#include <cstdint>

namespace kelm {

class CDizovView;

class CDizovViewEvent {
 public:
  explicit CDizovViewEvent(CDizovView* owner) : owner(owner) {}

  bool MouseDown() const { return mouseDown; }
  void SetMouseDown(bool on) { mouseDown = on; }
  int MouseX() const { return mouseX; }
  int MouseY() const { return mouseY; }
  void SetMousePos(int x, int y) { mouseX = x, mouseY = y; }

  // Clamps an image point to the canvas, in place.
  void ForceInsideCanvas(double* x, double* y) const;
  void OnResize(int width, int height);
  void OnViewCenter(double ix, double iy);
  void OnViewMove(double ix, double iy, int cx, int cy);
  // As OnViewMove, redrawn with the move preset (during a drag zoom).
  void OnViewMoveNA(double ix, double iy, int cx, int cy);
  // One zoom step about the window centre, or about a client point.
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomIn(int cx, int cy);
  void OnZoomOut(int cx, int cy);
  // A wheel delta (120 per notch; negative zooms in) about a client point.
  void OnZoomDelta(int cx, int cy, int delta);
  // An absolute zoom keeping the window centre.
  void OnZoom(double z);
  // Fits the canvas into the window beside the rulers; does not redraw.
  void OnZoomAdjust();
  // Redraws the selection outline; true when drawn.
  bool OnAnts(int phase, int ix, int iy, bool force);
  void OnSetRot(double angle, bool final);
  void OnAddRot(double delta);
  void OnClearRotMirror();
  void OnReverse();

  CDizovView* owner;  // not owned
  bool mouseDown = false;
  int32_t mouseX = 0, mouseY = 0;
};

}  // namespace kelm
