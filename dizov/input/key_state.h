// The canvas's modifier rules: whether the keys held after the latest key event form exactly
// one combination (add to the selection, temporary hand, zoom in...). Rules about selections
// also accept the selection operation chosen in the tool state, so a tool option and a held
// key act alike.
#pragma once

#include <cstdint>

namespace kelm {

class CDizovTool;
class CKeySequence;

class CDizovKeyState {
 public:
  static constexpr uint16_t kShift = 16, kCtrl = 17, kAlt = 18, kEsc = 27, kNonConvert = 29,
                            kSpace = 32, kA = 65, kZ = 90;

  // The history is the dispatcher's; not owned.
  explicit CDizovKeyState(const CKeySequence* keys) : keys_(keys) {}

  static uint16_t SelectAddKey() { return kShift; }
  // Ctrl, or Alt while CDizov::SelectSubAlt is on.
  static uint16_t SelectSubKey();

  // A null tool has no selection operation.
  bool OnSelectable(const CDizovTool* tool) const;
  bool OnSelectAdd(const CDizovTool* tool) const;
  bool OnSelectSub(const CDizovTool* tool) const;
  bool OnSelectAnd(const CDizovTool* tool) const;
  bool OnSelectNew(const CDizovTool* tool) const;
  bool OnMovable(const CDizovTool* tool) const;
  bool OnHandMove() const;
  bool OnHandRot() const;
  bool OnSpoit() const;
  bool OnSpoitShift() const;
  bool OnStampGet() const;
  bool OnZoomIn() const;
  bool OnZoomOut() const;
  bool OnBrushStraight() const;
  bool OnBrushEraser() const;
  bool OnBrushSize() const;
  bool OnBrushEdge() const;
  bool OnActive() const;
  bool OnPath() const;
  // Esc down on the live keyboard now, whatever the history says.
  static bool AtClearPoints();
  bool CanToolSpoit() const;

 private:
  bool NoKey() const;
  bool Alone(uint16_t key) const;
  bool Exactly2(uint16_t a, uint16_t b) const;
  bool Exactly3(uint16_t a, uint16_t b, uint16_t c) const;

  const CKeySequence* keys_;
};

}  // namespace kelm
