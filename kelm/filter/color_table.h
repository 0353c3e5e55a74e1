// Lookup tables of the point filters: one output level per input level, applied to every pixel.
#pragma once

#include <cstdint>

namespace kelm {

class CColorTable {
 public:
  // Brightness a (in levels, added after the contrast) and contrast b (percent, -100..100):
  // t[i] = clamp(trunc((i - 128) * k + 128.0) + a, 0, 255), with k = 1 + 3b / 100 for b > 0
  // (4 at 100), (b + 100) / 100 for b < 0 (0 at -100) and 1 for b = 0.
  static void MakeBright(uint8_t table[256], int a, int b);
};

}  // namespace kelm
