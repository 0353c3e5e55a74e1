// A vector brush tip: SVG path data, its fill rule, and the parsed path fitted into the unit
// box about the origin.
#pragma once

#include <string>

#include "kelm/base/math_bezier_path.h"
#include "kelm/fill/polygon_info.h"

namespace kelm {

class CStrokePath {
 public:
  CStrokePath() = default;

  static std::string PathDefault();
  static std::string PathRect();
  static std::string PathDiamond();
  static std::string PathHeart();

  bool Enabled() const { return enabled; }
  // enabled off, path data and parsed path emptied; the rule stays.
  void Clear();
  void Set(const std::string& svg);
  void Set();
  void SetDefault(bool parse);
  // Parses svgPath and fits it into the unit box about the origin; enabled when it parsed.
  void SetBezier();
  void SetRule(CPolygonInfo::TRule r) { rule = r; }
  CPolygonInfo::TRule Rule() const { return rule; }
  std::string SVGPath() const { return svgPath; }
  CBezierPath& BezierPath() { return bezierPath; }
  const CBezierPath& BezierPath() const { return bezierPath; }

  bool enabled = false;
  CPolygonInfo::TRule rule = CPolygonInfo::RULE_EVEN_ODD;
  std::string svgPath = PathDefault();
  CBezierPath bezierPath;
};

}  // namespace kelm
