// The falloff weights of a run of pixels of a soft dab. Along a row the table index of pixel i is
// floor(n(i) / d), where n is a quadratic in i (the squared distance to the centre, scaled): so
// the kernels hand over n(0), its first difference and its constant second difference, and get
// back one weight per pixel. The scalar form carries quotient and remainder from pixel to pixel
// (a serial chain); the vector forms compute n exactly in double precision, eight pixels at a
// time, take the quotient from a product with 1/d and correct it by one step to the exact
// floor, then gather the entries. Every form gives the same weights bit for bit.
#pragma once

#include <bit>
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

// The weights of a short table at one opacity and kind, as 16-bit words: made once where a dab's
// table is made or kept, so that the AVX-512 form looks weights up in registers instead of
// gathering entries from memory (the gathers were most of a soft dab's weight time). The forms
// use it only for the table, opacity and kind it was made for, and only for runs whose every
// index is below `count`; otherwise they read the table as before.
struct CAirWords {
  static constexpr int kMax = 256;
  const uint64_t* table = nullptr;
  uint32_t base = 0;
  TAirWeight kind = TAirWeight::kEntry;
  int count = 0;  // entries held; 0: none
  alignas(64) uint16_t w[kMax];

  // The weights of table[0, count); false (holding none) when count is outside 1..kMax or a
  // weight needs more than 16 bits.
  bool Make(const uint64_t* table, int64_t count, uint32_t base, TAirWeight kind);
  bool For(const uint64_t* t, uint32_t b, TAirWeight k) const {
    return count > 0 && t == table && b == base && k == kind;
  }
};

// vs[i] = the weight of table[floor(n(i) / d)] for i in [0, m); words, when not null, may stand
// for the table (see CAirWords).
using TAirWeightsFn = void (*)(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx,
                               uint32_t base, TAirWeight kind, const CAirWords* words);

// The widest form the processor has, picked at the first call.
void AirWeights(uint32_t* vs, int m, const uint64_t* table, const CAirIndex& idx, uint32_t base,
                TAirWeight kind, const CAirWords* words = nullptr);

// Test seam: level 0 the scalar form, 1 AVX2, 2 AVX-512 (its word lookup needs AVX-512 BW too,
// else it gathers); null where the processor lacks it.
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
                                   uint32_t base, TAirWeight kind, const CAirWords* words);
void AirWeightsRuns(const CAirRun* runs, int count, const uint64_t* table, uint32_t base,
                    TAirWeight kind, const CAirWords* words = nullptr);
// Test seam, as AirWeightsFor.
TAirWeightsRunsFn AirWeightsRunsFor(int level);

// The opacities of one row of a small dab on 16-bit-scale tiles, rim and run in one pass:
// pixels [j0, j1] are fully covered and take `run`; the others (the rim) take cover[h], h the
// sub-samples of the pixel inside the dab: on an N x N grid whose sample row i holds the
// columns within [-k[i], k[i]], the pixel's columns are bx0 + N j + [0, N). A soft dab (table
// not null) then weighs each by the falloff entry at floor(n(j) / d) as R16(c w), and a rim
// pixel whose index reaches `limit` (its centre outside the dab) is not live (live 0, opacity
// 0); every other pixel is live. The rows of a small dab are a few pixels each, and the rim
// pixels taken one by one cost more than the run.
struct CEdgeRow16 {
  static constexpr int kCovers = 32;
  // Every count 0..N^2 (N <= 5), values <= 65535, the rest 0; left unset (a small dab's rows
  // make one per tile) until the caller fills it.
  alignas(64) uint32_t cover[kCovers];
  uint32_t run = 0;                          // <= 65535
  int N = 1;
  const uint64_t* table = nullptr;     // falloff entries, or null for a hard dab
  const CAirWords* entries = nullptr;  // the table's entries as words (kEntry); soft dabs need
                                       // it, with count >= limit
  int64_t limit = 0;
};
using TEdgeRow16Fn = void (*)(const CEdgeRow16& e, const int32_t* k, uint32_t* vs,
                              uint8_t* live, int m, int j0, int j1, int32_t bx0,
                              const CAirIndex& idx);
void EdgeRow16(const CEdgeRow16& e, const int32_t* k, uint32_t* vs, uint8_t* live, int m, int j0,
               int j1, int32_t bx0, const CAirIndex& idx);
// Test seam, as AirWeightsFor: level 0 the scalar form, 1 AVX2, 2 AVX-512 (F, VL, BW).
TEdgeRow16Fn EdgeRow16For(int level);

// One row of EdgeRows16, with EdgeRow16's arguments. vs and live have room for m rounded up to
// a multiple of 16: what lies in that room past m is left unspecified. The rows are made in
// their order, so a row's room may hold the rows after it (their own entries overwrite it). No member initialisers:
// the callers keep arrays of them on the stack, which would be zeroed on every dab.
struct CEdgeRowJob {
  const int32_t* k;
  uint32_t* vs;
  uint8_t* live;
  int m, j0, j1;
  int32_t bx0;
  int64_t d, n, delta, s;  // the CAirIndex of the row
  CAirIndex Index() const { return {d, n, delta, s}; }
};
// EdgeRow16 over the rows of one dab in one call, as EdgeRow16 gives them row by row: a small
// dab's rows are a couple of vector steps each, and the set-up of a call per row (constants, a
// division for the index's reciprocal) cost about as much as the steps.
using TEdgeRows16Fn = void (*)(const CEdgeRow16& e, const CEdgeRowJob* rows, int count);
void EdgeRows16(const CEdgeRow16& e, const CEdgeRowJob* rows, int count);
// Test seam, as EdgeRow16For; level 2 is what AVX-512 machines run: the AVX2 form compiled
// for AVX-512VL, but the AVX-512 row form for soft dabs of long tables (limit above 64).
TEdgeRows16Fn EdgeRows16For(int level);

// The falloff of a pixel of a dab of radius 3 or less, weighed at opacity v: int(v g) with g
// CDistanceTable::Gauss(t, power), for 0 <= t < 1, the same integer. Each such pixel took an
// exponential from the library, most of a tiny soft dab's time. With power 1 the exponential is
// bounded here (within 1e-14 of it, the library's result within an ulp): where the bounds of
// v g hold one integer it is the answer, and only where they straddle one (about one pixel in
// 10^4 at full opacity) the library is asked.
uint32_t SmallFalloffExact(uint32_t v, double t, double power);
// SmallFalloff over n pixels of a dab of radius r, q[k] the square of pixel k's distance from the
// centre: v[k] weighed in place, 0 at or past the radius, the integers the per-pixel steps give
// (t = sqrt(q) / r). The pixels of a dab's rows go in one call: each one's root and quotient is a
// long chain, and only many side by side keep the units busy.
using TSmallFalloffsFn = void (*)(uint32_t* v, const double* q, int n, double r, double power);
void SmallFalloffs(uint32_t* v, const double* q, int n, double r, double power);
// Test seam: 0 plain, 1 AVX2, 2 AVX-512 (F, VL, BW); nullptr where the machine lacks the form.
TSmallFalloffsFn SmallFalloffsFor(int level);
// 2^(j / 32), each within an ulp.
inline constexpr double kExp2Of32nds[32] = {
    0x1.0000000000000p+0,
    0x1.059b0d3158574p+0,
    0x1.0b5586cf9890fp+0,
    0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0,
    0x1.2387a6e756238p+0,
    0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0,
    0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0,
    0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0,
    0x1.5342b569d4f82p+0,
    0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0,
    0x1.71f75e8ec5f74p+0,
    0x1.7a11473eb0187p+0,
    0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0,
    0x1.93737b0cdc5e5p+0,
    0x1.9c49182a3f090p+0,
    0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0,
    0x1.c199bdd85529cp+0,
    0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0,
    0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0,
    0x1.f50765b6e4540p+0};
__attribute__((always_inline)) inline uint32_t SmallFalloff(uint32_t v, double t, double power) {
  if (power != 1.0 || v > 65535) return SmallFalloffExact(v, t, power);
  // Gauss's steps: a = t^2 / -divisor, then exp(a), faded over the last tenth. a by a product
  // with the reciprocal is within 2 ulps of the quotient, which moves exp(a) by less than 3e-15
  // of it for t below 1; beyond, the library serves.
  constexpr double kDivisor = 0.1458;
  if (!(t < 1.0)) return SmallFalloffExact(v, t, power);
  const double a = t * t * (-1.0 / kDivisor);
  // exp(a) = 2^(n / 32) exp(u), n the nearest integer to 32 a / ln2 (by the 1.5 2^52 shift),
  // u = a - n ln2 / 32 in [-0.011, 0.011]: the high part of ln2 / 32 has its low bits clear, so
  // n times it is exact for |n| < 2^11. exp(u) by its Taylor series to u^5 (remainder below
  // 3e-15 of it), in Estrin's order for a short chain.
  constexpr double kShift = 0x1.8p52, k32OverLn2 = 0x1.71547652b82fep+5,
                   kLn2Hi = 0x1.62e42fefa3800p-6, kLn2Lo = 0x1.ef35793c76730p-50;
  const double nf = (a * k32OverLn2 + kShift) - kShift;
  const int64_t n = int64_t(nf);
  const double u = (a - nf * kLn2Hi) - nf * kLn2Lo;
  const double u2 = u * u;
  const double p = (1.0 + u) + u2 * ((0.5 + u * (1.0 / 6.0)) +
                                      u2 * ((1.0 / 24.0) + u * (1.0 / 120.0)));
  const double scale = std::bit_cast<double>(uint64_t((n >> 5) + 1023) << 52);
  double g = kExp2Of32nds[n & 31] * p * scale;
  if (t >= 0.9) g = g * (1.0 - t) * 10.0;
  // The library's v g is within 1e-13 of this one; the margin is ten thousand times that.
  const double x = double(v) * g;
  const double lo = x * (1.0 - 1e-9), hi = x * (1.0 + 1e-9);
  const int il = int(lo);
  if (il != int(hi)) return SmallFalloffExact(v, t, power);
  return uint32_t(il);
}

}  // namespace kelm
