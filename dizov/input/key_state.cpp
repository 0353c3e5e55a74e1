/*
 * Answers modifier questions by comparing the key history with one exact combination, so an extra
 * held key makes a match fail: Space and Ctrl zoom in, and adding Alt turns that into zooming out.
 * The selection rules also accept the tool's operation number: 1 add, 2 subtract, 3 intersect.
 * Some rules share a combination, such as OnSpoit and OnStampGet, so the caller must know which
 * one applies to its tool.
 */
#include "dizov/input/key_state.h"

#include "dizov/model/dizov_tool.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/win/key_sequence.h"

namespace kelm {

namespace {

// 0 matches none of the operations 1 to 3, so without a tool the keys alone decide.
int Op(const CDizovTool* tool) { return tool != nullptr ? tool->SelectOperation() : 0; }

}  // namespace

uint16_t CDizovKeyState::SelectSubKey() { return CDizov::SelectSubAlt() ? kAlt : kCtrl; }

bool CDizovKeyState::NoKey() const { return keys_->NoKeydown(); }
bool CDizovKeyState::Alone(uint16_t key) const { return keys_->JustKeydown(key); }
bool CDizovKeyState::Exactly2(uint16_t a, uint16_t b) const { return keys_->JustKeydown({a, b}); }
bool CDizovKeyState::Exactly3(uint16_t a, uint16_t b, uint16_t c) const {
  return keys_->JustKeydown({a, b, c});
}

bool CDizovKeyState::OnSelectable(const CDizovTool* tool) const {
  return NoKey() || Alone(kShift) || Op(tool) == 1 || Alone(SelectSubKey()) || Op(tool) == 2 ||
         OnSelectAnd(tool);
}

bool CDizovKeyState::OnSelectAdd(const CDizovTool* tool) const { return Alone(kShift) || Op(tool) == 1; }

// With operation 1 and the subtraction key alone held, this and OnSelectAdd are both true, so the
// order of asking matters.
bool CDizovKeyState::OnSelectSub(const CDizovTool* tool) const {
  return Alone(SelectSubKey()) || Op(tool) == 2;
}

bool CDizovKeyState::OnSelectAnd(const CDizovTool* tool) const {
  return Exactly2(kShift, SelectSubKey()) || Op(tool) == 3;
}

// New is whatever is left over, not the absence of keys: with operation 0 and Space alone held
// this is true, while OnSelectable is false.
bool CDizovKeyState::OnSelectNew(const CDizovTool* tool) const {
  if (Alone(kShift) || Op(tool) == 1 || Alone(SelectSubKey()) || Op(tool) == 2) return false;
  return !OnSelectAnd(tool);
}

// Ends with {Shift, Ctrl} whatever the subtraction key, and takes no intersect operation.
bool CDizovKeyState::OnMovable(const CDizovTool* tool) const {
  return NoKey() || Alone(kShift) || Op(tool) == 1 || Alone(SelectSubKey()) || Op(tool) == 2 ||
         Exactly2(kShift, kCtrl);
}

bool CDizovKeyState::OnHandMove() const { return Alone(kSpace); }
bool CDizovKeyState::OnHandRot() const {
  return Alone(kNonConvert) || Exactly2(kSpace, kShift) || Exactly2(kSpace, kAlt);
}
bool CDizovKeyState::OnSpoit() const { return Alone(kAlt); }
bool CDizovKeyState::OnSpoitShift() const { return Exactly2(kAlt, kShift); }
bool CDizovKeyState::OnStampGet() const { return Alone(kAlt); }
bool CDizovKeyState::OnZoomIn() const { return Exactly2(kSpace, kCtrl); }
bool CDizovKeyState::OnZoomOut() const { return Exactly3(kSpace, kCtrl, kAlt); }
bool CDizovKeyState::OnBrushStraight() const { return Alone(kShift); }
bool CDizovKeyState::OnBrushEraser() const { return Alone(kZ); }
bool CDizovKeyState::OnBrushSize() const { return Exactly2(kAlt, kCtrl); }
bool CDizovKeyState::OnBrushEdge() const { return Alone(kCtrl); }
bool CDizovKeyState::OnActive() const { return Alone(kA); }
bool CDizovKeyState::OnPath() const { return Alone(kCtrl); }
bool CDizovKeyState::AtClearPoints() { return IsKeydown(kEsc); }
bool CDizovKeyState::CanToolSpoit() const { return NoKey() || Alone(kShift); }

}  // namespace kelm
