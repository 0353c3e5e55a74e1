// One step of eight 64-bit pixels for the AVX2 rows that blend an 8-bit coverage into 64-bit
// tiles: the coverages and pixels read (masked past the row's end), the pixels' two words parted
// with one shuffle each, B | G << 16 and R | A << 16, in the lane order 0 1 4 5 2 3 6 7 (the
// coverages are put in it too, and the unpacks of the store undo it), and the results stored
// back the same way. The step's lanes past the end read coverage 0 and are not stored.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "kelm/pixel/blt_src32_simd.h"
#include "kelm/image/pixel_types.h"

namespace kelm::lanes64 {

using U = blt32::simd::u32x8;

struct Step {
  int k = 0;             // pixels left from this step on (8 or more: a whole step)
  long long* q = nullptr;
  __m256i m0, m1;        // the lanes inside the row, for the masked loads and stores
  U BG, RA, S;           // the pixels' words and the coverages
};

// False, reading no pixel, when the step's eight coverages are all 0.
__attribute__((target("avx2"))) inline bool Load(TBpp64* d, const uint8_t* s, int n, Step& st) {
  const int k = st.k = n;
  uint64_t word = 0;
  if (k >= 8) {
    std::memcpy(&word, s, 8);
  } else {
    for (int j = 0; j < k; ++j) word |= uint64_t{s[j]} << (8 * j);
  }
  if (word == 0) return false;
  st.m0 = _mm256_cmpgt_epi64(_mm256_set1_epi64x(k), _mm256_setr_epi64x(0, 1, 2, 3));
  st.m1 = _mm256_cmpgt_epi64(_mm256_set1_epi64x(k), _mm256_setr_epi64x(4, 5, 6, 7));
  long long* q = st.q = reinterpret_cast<long long*>(d);
  const __m256i p0 = k >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)) : _mm256_maskload_epi64(q, st.m0);
  const __m256i p1 =
      k >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 4)) : _mm256_maskload_epi64(q + 4, st.m1);
  const __m256 w0 = _mm256_castsi256_ps(p0), w1 = _mm256_castsi256_ps(p1);
  st.BG = (U)_mm256_castps_si256(_mm256_shuffle_ps(w0, w1, 0x88));
  st.RA = (U)_mm256_castps_si256(_mm256_shuffle_ps(w0, w1, 0xDD));
  st.S = (U)_mm256_permute4x64_epi64(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(word))), 0xD8);
  return true;
}

__attribute__((target("avx2"))) inline void Store(const Step& st, U bg, U ra) {
  const __m256i lo = _mm256_unpacklo_epi32((__m256i)bg, (__m256i)ra);
  const __m256i hi = _mm256_unpackhi_epi32((__m256i)bg, (__m256i)ra);
  if (st.k >= 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(st.q), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(st.q + 4), hi);
  } else {
    _mm256_maskstore_epi64(st.q, st.m0, lo);
    _mm256_maskstore_epi64(st.q + 4, st.m1, hi);
  }
}

}  // namespace kelm::lanes64
