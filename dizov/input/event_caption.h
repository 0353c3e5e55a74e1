// The status-bar texts of a canvas: the pointer position, the offset of a move or transform,
// the size of a dragged box, the colour under the pointer, a ruler's length and angle, and a hint
// for the current tool. Numbers are written without the C locale.
#pragma once

#include <string>

namespace kelm {

class CDizovEvent;

class CDizovCaption {
 public:
  CDizovCaption() = delete;

  static std::wstring Coord(CDizovEvent* ev);
  // Empty when nothing moves.
  static std::wstring Offset(CDizovEvent* ev);
  static std::wstring Rect(CDizovEvent* ev);
  static std::wstring Color(CDizovEvent* ev);
  static std::wstring Ruler(CDizovEvent* ev);
  static std::wstring Default(CDizovEvent* ev);
};

}  // namespace kelm
