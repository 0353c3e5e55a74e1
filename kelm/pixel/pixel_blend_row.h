// Row forms of the per-pixel writes of pixel_blend.h, lane for lane the scalar rules.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm {

// d[i] takes s[i] by PixelSetDA at opacity op[i], for i in [0, n).
void PixelSetDARow(TBpp64* d, const TBpp64* s, const uint16_t* op, int n);

}  // namespace kelm
