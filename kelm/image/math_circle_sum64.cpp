// Each product of a 16-bit channel by its 16-bit alpha takes up to 32 bits, so the AVX2 form
// makes them in 32-bit lanes (low and high halves of 16 x 16 multiplies, interleaved) and adds
// them into 64-bit sums; the alpha lane is multiplied by 1, so its product is the alpha. Sums
// of integers in any order give the same result.
#include "kelm/image/math_circle_sum64.h"

#include <immintrin.h>

#include <cstring>

namespace kelm::circle_sample_detail {

namespace {

void ColourSum64Plain(const TBpp64* const* runs, const int* n, int count, uint64_t* sums) {
  uint64_t b = 0, g = 0, r = 0, a = 0;
  for (int k = 0; k < count; ++k) {
    const TBpp64* p = runs[k];
    for (int i = 0; i < n[k]; ++i) {
      const uint64_t pa = p[i].a;
      b += p[i].b * pa;
      g += p[i].g * pa;
      r += p[i].r * pa;
      a += pa;
    }
  }
  sums[0] += b, sums[1] += g, sums[2] += r, sums[3] += a;
}

// Four pixels a step; the sums of B, G in one vector and R, A in another, per 128-bit half,
// kept across the runs. A run's last step reads its pixels by a masked load, the lanes past the
// run 0 (products 0).
__attribute__((target("avx2"))) void ColourSum64Avx2(const TBpp64* const* runs, const int* n, int count,
                                                     uint64_t* sums) {
  // Each pixel's words B G R A against A A A 1.
  const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7,
                                          6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
  const __m256i oneInA = _mm256_setr_epi16(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
  const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
  const __m256i zero = _mm256_setzero_si256();
  __m256i bg = zero, ra = zero;
  for (int k = 0; k < count; ++k) {
    const auto* p = reinterpret_cast<const long long*>(runs[k]);
    for (int i = 0; i < n[k]; i += 4) {
      const int left = n[k] - i;
      const __m256i px = left >= 4 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i))
                                   : _mm256_maskload_epi64(p + i, _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), lanes));
      const __m256i w = _mm256_or_si256(_mm256_shuffle_epi8(px, spread), oneInA);
      const __m256i lo = _mm256_mullo_epi16(px, w), hi = _mm256_mulhi_epu16(px, w);
      const __m256i even = _mm256_unpacklo_epi16(lo, hi);  // the products of pixels 0 and 2
      const __m256i odd = _mm256_unpackhi_epi16(lo, hi);   // of pixels 1 and 3
      bg = _mm256_add_epi64(bg, _mm256_add_epi64(_mm256_unpacklo_epi32(even, zero), _mm256_unpacklo_epi32(odd, zero)));
      ra = _mm256_add_epi64(ra, _mm256_add_epi64(_mm256_unpackhi_epi32(even, zero), _mm256_unpackhi_epi32(odd, zero)));
    }
  }
  uint64_t s[8];
  std::memcpy(s, &bg, 32);
  std::memcpy(s + 4, &ra, 32);
  sums[0] += s[0] + s[2], sums[1] += s[1] + s[3], sums[2] += s[4] + s[6], sums[3] += s[5] + s[7];
}

bool HasAvx2ForSum() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

TColourSum64Fn ColourSum64For(int level) {
  switch (level) {
    case 0:
      return ColourSum64Plain;
    case 1:
      return HasAvx2ForSum() ? ColourSum64Avx2 : nullptr;
    default:
      return nullptr;
  }
}

// A table, not an ifunc: sanitizer builds run it too.
TColourSum64Fn ColourSum64() {
  static const TColourSum64Fn fn = HasAvx2ForSum() ? ColourSum64Avx2 : ColourSum64Plain;
  return fn;
}

}  // namespace kelm::circle_sample_detail
