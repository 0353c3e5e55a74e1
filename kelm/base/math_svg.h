// Number tokens of SVG path data. The members of CBezierPath that read path data live in
// math_svg.cpp.
#pragma once

#include <string_view>

namespace kelm {

// The value of a number token of path data (digits and dots, an optional leading '-'),
// independent of the C locale. A token that is no number ("-", ".") or whose value does not fit
// a double counts as 0.
double SvgTokenToDouble(std::string_view token);

}  // namespace kelm
