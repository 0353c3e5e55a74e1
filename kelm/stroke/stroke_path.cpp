/*
 * Turns SVG path text into a brush outline: Set and SetDefault switch the tip off and empty the
 * old outline before any parsing, so text that fails to parse stays stored with the tip off.
 */
#include "kelm/stroke/stroke_path.h"

namespace kelm {

std::string CStrokePath::PathDefault() { return "M 0 0 L 10 5 L 0 10 L 3 5 Z"; }
std::string CStrokePath::PathRect() { return "M 0 0 L 10 0 L 10 10 L 0 10 Z"; }
std::string CStrokePath::PathDiamond() { return "M 10 0 L 30 0 L 40 10 L 20 30 L 0 10 Z"; }
std::string CStrokePath::PathHeart() {
  return "M 256 480 C 160 400 32 304 32 176 c 0 -80 56 -136 128 -136 c 48 0 80 24 96 56 "
         "V 104 c 16 -40 48 -64 96 -64 c 72 0 128 56 128 136 C 480 304 352 400 256 480 Z";
}

void CStrokePath::Clear() {
  enabled = false;
  svgPath.clear();
  bezierPath.Clear();
}

void CStrokePath::Set(const std::string& svg) {
  enabled = false;
  bezierPath.Clear();
  svgPath = svg;
  SetBezier();
}

// Parses the text already held, for instance after SetDefault(false), which stores the default
// unparsed.
void CStrokePath::Set() {
  enabled = false;
  bezierPath.Clear();
  SetBezier();
}

void CStrokePath::SetDefault(bool parse) {
  enabled = false;
  bezierPath.Clear();
  svgPath = PathDefault();
  if (parse) SetBezier();
}

void CStrokePath::SetBezier() {
  // Both early returns leave enabled untouched, which is why the callers above clear it first.
  if (svgPath.empty()) return;
  if (!bezierPath.SVG_Path(svgPath)) return;
  bezierPath.Fit(0, 0, 1, 1);
  enabled = true;
}

}  // namespace kelm
