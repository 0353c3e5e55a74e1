/*
 * Row kernels for integer blurs: weighted rows are accumulated into 32-bit sums, and the division
 * routines turn such sums into pixel values in place. Both WeightedRowSums overloads share one
 * force-inlined template, so each target clone compiles the loops for its own instruction set.
 */
#include "kelm/filter/weighted_rows.h"

#include "kelm/base/target_clones.h"

namespace kelm {
namespace {

template <class V>
[[gnu::always_inline]] inline void SumRows(uint32_t* __restrict sums, const V* __restrict base, const int* ofs,
                                           const uint32_t* w, int taps, int n) {
  for (int i = 0; i < n; ++i) sums[i] = 0;
  // t carries over into the second loop: 7 taps make one pass of four and three single rows, and 0
  // taps leave the sums zero.
  int t = 0;
  // Four rows a pass halve the traffic through the sums.
  for (; t + 4 <= taps; t += 4) {
    const V* __restrict s0 = base + ofs[t];
    const V* __restrict s1 = base + ofs[t + 1];
    const V* __restrict s2 = base + ofs[t + 2];
    const V* __restrict s3 = base + ofs[t + 3];
    const uint32_t w0 = w[t], w1 = w[t + 1], w2 = w[t + 2], w3 = w[t + 3];
    for (int i = 0; i < n; ++i) sums[i] += w0 * s0[i] + w1 * s1[i] + w2 * s2[i] + w3 * s3[i];
  }
  for (; t < taps; ++t) {
    const V* __restrict s = base + ofs[t];
    const uint32_t wt = w[t];
    for (int i = 0; i < n; ++i) sums[i] += wt * s[i];
  }
}

}  // namespace

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void WeightedRowSums(uint32_t* sums, const uint16_t* base, const int* ofs, const uint32_t* w, int taps, int n) {
  SumRows(sums, base, ofs, w, taps, n);
}

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void WeightedRowSums(uint32_t* sums, const uint32_t* base, const int* ofs, const uint32_t* w, int taps, int n) {
  SumRows(sums, base, ofs, w, taps, n);
}

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void DivideRow(uint32_t* v, int n, uint32_t d) {
  const double dd = d, inv = 1.0 / dd;
  // For 49 / 49 the inverse rounds low and the product truncates to 0; the correction step brings
  // it back to 1.
  for (int i = 0; i < n; ++i) v[i] = uint32_t(ExactDiv(double(v[i]), dd, inv));
}

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void ColourQuotients(uint32_t* a, uint32_t* b, uint32_t* g, uint32_t* r, int n, uint32_t weight) {
  for (int i = 0; i < n; ++i) {
    // A zero alpha sum has zero colour sums: dividing them by 1 gives the zero pixel.
    const double d = double(a[i] > 0 ? a[i] : 1u);
    b[i] = uint32_t(double(b[i]) / d);
    g[i] = uint32_t(double(g[i]) / d);
    r[i] = uint32_t(double(r[i]) / d);
  }
  // Comes last because the loop above needs the undivided alpha sums: a 1020, b 102000, weight 4
  // give b 100, then a 255.
  DivideRow(a, n, weight);
}

}  // namespace kelm
