// The 64-bit Mix dab row after its texture and falloff: the record's colour mixed into each
// pixel at the pixel's coverage, in a plain loop (the reference) and in AVX2 lanes.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm::blt8_detail {

// s the dab's bytes (a pixel of s = 0 is left alone); v each pixel's coverage from the 16-bit
// front end (read where s != 0), or null for the front end without texture or falloff at
// opacity op (v = s·257, div65535(s·257·op) below 65535); C the record's colour; with keepAlpha
// D.A is kept.
using TMix64RowFn = void (*)(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C,
                             uint32_t op, bool keepAlpha);
// The forms, for tests: 0 the plain loop, 1 AVX2; null where this processor lacks it.
TMix64RowFn Mix64RowFor(int level);
// The widest form this processor has, picked once.
TMix64RowFn Mix64Row();

}  // namespace kelm::blt8_detail
