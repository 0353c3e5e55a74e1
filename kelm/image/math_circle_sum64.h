// The alpha-weighted colour sums of runs of 64-bit pixels, the inner loop of the circle
// pick-up: in a plain loop (the reference) and in AVX2 lanes.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"

namespace kelm::circle_sample_detail {

// Over the count runs of n[i] pixels at runs[i]: sums[0..2] += sum(B·A), sum(G·A), sum(R·A);
// sums[3] += sum(A).
using TColourSum64Fn = void (*)(const TBpp64* const* runs, const int* n, int count, uint64_t* sums);
// The forms, for tests: 0 the plain loop, 1 AVX2; null where this processor lacks it.
TColourSum64Fn ColourSum64For(int level);
// The widest form this processor has, picked once.
TColourSum64Fn ColourSum64();

}  // namespace kelm::circle_sample_detail
