#include "app/windows/form_new.h"

#include <climits>
#include <cmath>

int RoundPixels(double v) {
  // Kept within int as a double first: a typed 1e30 cannot be converted.
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  double x = std::trunc(v);
  if (std::fabs(v - x) >= 0.5) x += v < 0 ? -1.0 : 1.0;
  return int(x);
}

