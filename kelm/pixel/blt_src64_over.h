// The row loop of NormalDA from 64-bit sources into 64-bit rows without texture or linear light,
// in each instruction-set form, so that the tests can hold every form against the scalar chain.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm::blt64 {

// d and s n pixels; op the record's opacity (0 .. 65535).
using TOverRow64Fn = void (*)(TBpp64* d, const TBpp64* s, int n, uint32_t op);
// The forms: 0 plain x86-64, 1 AVX2, 2 AVX-512 (F, BW); null where this processor lacks it.
TOverRow64Fn OverRow64For(int level);
// The fastest form this processor has, picked once.
TOverRow64Fn OverRow64();

}  // namespace kelm::blt64
