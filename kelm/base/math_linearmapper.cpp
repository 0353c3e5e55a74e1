#include "kelm/base/math_linearmapper.h"

#include <cstddef>

namespace kelm {
namespace {

// Maps v from the `from` scale to the `to` scale through the pair list. The lists are
// non-empty and of equal length.
double Interpolate(const std::vector<double>& from, const std::vector<double>& to, double v) {
  const std::size_t n = from.size();
  if (v >= from[n - 1]) return to[n - 1];
  if (v < from[0]) return to[0];
  for (std::size_t i = n - 1; i >= 1; --i) {
    if (v >= from[i - 1]) return to[i - 1] + (to[i] - to[i - 1]) * (v - from[i - 1]) / (from[i] - from[i - 1]);
  }
  return v;  // only a non-number gets here
}

}  // namespace

double CLinearMapper::GetValue(double x, int scale) const {
  if (inputs_.empty()) return x;
  return Interpolate(inputs_, outputs_, x / scale);
}

double CLinearMapper::GetPos(double y, int scale) const {
  if (inputs_.empty()) return y;
  return scale * Interpolate(outputs_, inputs_, y);
}

}  // namespace kelm
