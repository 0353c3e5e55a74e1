// Weighted sums of shifted rows and exact divisions of whole rows, for the blurs whose integer
// sums fit 32 bits: plain loops that vectorise, dispatched to the widest instruction set.
#pragma once

#include <cstdint>

namespace kelm {

// sums[i] = sum over t < taps of w[t] * base[ofs[t] + i], for i < n. The caller keeps every sum
// below 2^32.
void WeightedRowSums(uint32_t* sums, const uint16_t* base, const int* ofs, const uint32_t* w, int taps, int n);
void WeightedRowSums(uint32_t* sums, const uint32_t* base, const int* ofs, const uint32_t* w, int taps, int n);

// n / d truncated, for n, d < 2^32 and a quotient below 2^20, given inv = 1.0 / d: the product
// is within one of the quotient and one step corrects it; every double here holds an exact
// integer. No branch, so that loops of it vectorise.
inline int32_t ExactDiv(double n, double d, double inv) {
  const int32_t q = static_cast<int32_t>(n * inv);
  const double qd = q;
  return q - int32_t(qd * d > n) + int32_t((qd + 1.0) * d <= n);
}

// v[i] = v[i] / d truncated for i < n (d > 0, quotients below 2^20).
void DivideRow(uint32_t* v, int n, uint32_t d);

// Weighted colour sums to a pixel's values, for alpha sums a below 2^25 and colour sums at most
// 255 times theirs: b, g, r become sum / a (0 where a is 0), a becomes a / weight, all truncated.
// Doubles divide exactly here: a quotient below 2^8 lies at least 2^-25 below the next integer,
// far beyond the rounding of a double.
void ColourQuotients(uint32_t* a, uint32_t* b, uint32_t* g, uint32_t* r, int n, uint32_t weight);

}  // namespace kelm
