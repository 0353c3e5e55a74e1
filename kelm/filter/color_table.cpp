#include "kelm/filter/color_table.h"

#include <algorithm>

namespace kelm {

void CColorTable::MakeBright(uint8_t table[256], int a, int b) {
  // The grouping is part of the result: 3 * b / 100 and b / 100 * 3 differ in the last bit, and
  // the truncation below turns that into a whole level for some inputs.
  double k = 1.0;
  if (b > 0) {
    k = 1.0 + 3.0 * b / 100.0;
  } else if (b < 0) {
    k = (b + 100) / 100.0;
  }
  for (int i = 0; i < 256; ++i) {
    // |(i - 128) * k| stays below 1024 for contrasts up to 100; a wild contrast is clamped
    // before the conversion so that it cannot overflow an int.
    const double v = std::clamp((i - 128) * k + 128.0, -1.0e9, 1.0e9);
    const int64_t t = int64_t(v) + a;
    table[i] = uint8_t(std::clamp<int64_t>(t, 0, 255));
  }
}

}  // namespace kelm
