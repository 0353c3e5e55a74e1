// STAND-INS for the dispatcher's drag-preview and mouse tool handlers until their own work lands.
// They keep the state the dispatcher and the controller read (the mouse handler's press state
// and accessors, the stabiliser's samples) and record the calls made on them; every tool action
// answers 0. The brush-stroke handler is the real one (event_brush.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/input/event_brush.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CDizovEvent;

// Two- and three-point averaging of pointer samples.
class CMouseStabilizer {
 public:
  void Clear() { count_ = 0; }
  void Push(double x, double y, double pressure);
  int Count() const { return count_; }
  // Distance from the last pushed sample; 0 with none.
  double Distance(double x, double y) const;
  // The sample averaged with the last two pushed (fewer when fewer were pushed).
  void ApplyAve3(double& x, double& y, double& pressure) const;

 private:
  struct Sample {
    double x, y, pressure;
  };
  Sample last_[2]{};  // [0] newest
  int count_ = 0;
};

class CDizovEventDisplay {
 public:
  explicit CDizovEventDisplay(CDizovEvent* owner) : owner(owner) {}
  void ClearCommands() { ++clears; }
  CDizovEvent* owner;
  int clears = 0;
};

class CDizovEventMouse {
 public:
  explicit CDizovEventMouse(CDizovEvent* owner) : owner(owner) {}

  // Press state and accessors.
  void SetMouseDown(bool on) { mouseDown = on; }
  bool MouseDown() const { return mouseDown; }
  int MouseButton() const { return mouseButton; }
  void SetMouseDownCoord(double x, double y) {
    downX = x;
    downY = y;
  }
  void SetMultiTouch(bool on) { multiTouch = on; }
  bool MultiTouch() const { return multiTouch; }

  struct TCall {
    std::string name;
    int button;
    double x, y;
    CStylusParam stylus;
  };
  int OnMouseDown(int button, double x, double y, const CStylusParam& s);
  int OnMouseMove(int button, double x, double y, const CStylusParam& s);
  int OnMouseUp(int button, double x, double y, const CStylusParam& s);
  int OnMouseHover(double x, double y, bool inside);
  int OnMouseDouble(bool& handled);
  int OnMouseLongHoldCheck() { return longHoldAnswer; }
  int OnOverlayButton(double, double, double) { return 0; }
  int CheckMouseDownSnap(int button, bool* hit);
  int OnLayerMoveDone() { return 0; }
  int OnLayerMoveCancel() { return 0; }
  void CancelDrag() { ++dragCancels; }
  void InitStates() { ++inits; }
  void ClearStates() { ++clears; }

  CDizovEvent* owner;
  bool moving = false;        // the layer-move flag (first member in the full handler)
  bool selectMoving = false;  // the selection-move flag
  bool mouseDown = false;
  int mouseButton = 0;
  double downX = 0, downY = 0;     // client position of the press
  double downImageX = 0, downImageY = 0, currentImageX = 0, currentImageY = 0;
  double brushX = 0, brushY = 0;  // image position of the latest brush point
  bool multiTouch = false;
  CMouseStabilizer stabilizer;
  int longHoldAnswer = 0;
  bool snapHit = false;  // what CheckMouseDownSnap reports
  int snapFlags = 0;
  int inits = 0, clears = 0, dragCancels = 0;
  std::vector<TCall> calls;
};

}  // namespace kelm
