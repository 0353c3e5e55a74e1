// The view commands object of a canvas view: the mouse state the commands read. The commands
// themselves (zoom, move, rotate, mirror) arrive with the view commands.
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

  CDizovView* owner;  // not owned
  bool mouseDown = false;
  int32_t mouseX = 0, mouseY = 0;
};

}  // namespace kelm
