// The falloff weights of a run of pixels of a soft dab. Along a row the table index of pixel i is
// floor(n(i) / d), where n is a quadratic in i (the squared distance to the centre, scaled): so
// the kernels hand over n(0), its first difference and its constant second difference, and get
// back one weight per pixel. The scalar form carries quotient and remainder from pixel to pixel
// (a serial chain); the vector forms compute n exactly in double precision, eight pixels at a
// time, take the quotient from a product with 1/d and correct it by one step to the exact
// floor, then gather the entries. Every form gives the same weights bit for bit.
#pragma once

#include <cstdint>

namespace kelm {

// n(0) = n >= 0, n(i + 1) = n(i) + delta(i), delta(i + 1) = delta(i) + s, with s >= 0 and
// every n(i) of the run >= 0; d >= 1.
struct CAirIndex {
  int64_t d = 1;
  int64_t n = 0;
  int64_t delta = 0;
  int64_t s = 0;
  // The index state m pixels further on.
  CAirIndex Advanced(int64_t m) const {
    return {d, n + m * delta + s * (m * (m - 1) / 2), delta + m * s, s};
  }
};

// How an entry w becomes the weight: the entry itself (its low 32 bits), or the opacity `base`
// weighted by it and rounded as the family rounds: R8(uint32(base w)) for 8-bit scales,
// R16(base w) (64-bit arithmetic) for 16-bit ones.
enum class TAirWeight : int { kEntry = 0, kScale8 = 1, kScale16 = 2 };

// vs[i] = the weight of table[floor(n(i) / d)] for i in [0, m).
using TAirWeightsFn = void (*)(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                               uint32_t base, TAirWeight kind);

// The widest form the processor has, picked at the first call.
void AirWeights(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx, uint32_t base,
                TAirWeight kind);

// Test seam: level 0 the scalar form, 1 AVX2, 2 AVX-512; null where the processor lacks it.
TAirWeightsFn AirWeightsFor(int level);

// One run of AirWeightsRuns: m weights into vs, indices from idx.
struct CAirRun {
  uint32_t* vs = nullptr;
  int m = 0;
  CAirIndex idx;
};

// AirWeights over several runs in one call, as AirWeights gives them run by run. A small dab's
// tile holds a short run per row: called row by row, the vector forms waited on each run's table
// reads in turn.
using TAirWeightsRunsFn = void (*)(const CAirRun* runs, int count, const uint64_t* table,
                                   uint32_t base, TAirWeight kind);
void AirWeightsRuns(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                    TAirWeight kind);
// Test seam, as AirWeightsFor.
TAirWeightsRunsFn AirWeightsRunsFor(int level);

}  // namespace kelm
