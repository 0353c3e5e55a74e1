// Helpers the vector object's source files share.
#pragma once

#include <cstdint>

namespace kelm::vector_detail {

// Truncation toward zero held to the int range (NaN gives 0): measured and mapped sizes can
// exceed it, and converting such a double is undefined.
inline int SatInt(double v) {
  if (v != v) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int(v);
}

}  // namespace kelm::vector_detail
