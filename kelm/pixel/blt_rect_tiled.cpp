#include "kelm/pixel/blt_rect_tiled.h"

#include <immintrin.h>

#include <cstring>
#include <vector>

namespace kelm {

namespace blt_tiled_detail {

namespace {

// Whether the n pixels of a row all equal c.
template <class P>
bool RowIs(const P* row, int n, P c) {
  for (int i = 0; i < n; ++i) {
    if (!(row[i] == c)) return false;
  }
  return true;
}

template <class P>
int LookupRowsBase(P* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
                   const P* table, const P* only) {
  for (int j = 0; j < rows; ++j) {
    P* dr = reinterpret_cast<P*>(reinterpret_cast<uint8_t*>(d) + j * dStride);
    const uint8_t* sr = s + j * sStride;
    if (only != nullptr && !RowIs(dr, n, *only)) return j;
    for (int i = 0; i < n; ++i) dr[i] = table[sr[i]];
  }
  return rows;
}

// Sixteen pixels a step. A gather is no faster than the blend itself here; instead the table
// sits in sixteen registers: two-table permutes pick by the index's low five bits, and its
// three high bits choose among the eight results.
__attribute__((target("avx512f"))) int LookupRows32Avx512(TBpp32* d, ptrdiff_t dStride, const uint8_t* s,
                                                          ptrdiff_t sStride, int rows, int n,
                                                          const TBpp32* table, const TBpp32* only) {
  if (n % 16 != 0) return LookupRowsBase(d, dStride, s, sStride, rows, n, table, only);
  __m512i t[16];
  for (int k = 0; k < 16; ++k) t[k] = _mm512_loadu_si512(table + 16 * k);
  const __m512i c = _mm512_set1_epi32(int(only != nullptr ? only->Value() : 0));
  for (int j = 0; j < rows; ++j) {
    TBpp32* dr = reinterpret_cast<TBpp32*>(reinterpret_cast<uint8_t*>(d) + j * dStride);
    const uint8_t* sr = s + j * sStride;
    if (only != nullptr) {
      __mmask16 differ = 0;
      for (int i = 0; i < n; i += 16) differ |= _mm512_cmpneq_epi32_mask(_mm512_loadu_si512(dr + i), c);
      if (differ != 0) return j;
    }
    for (int i = 0; i < n; i += 16) {
      const __m512i idx = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sr + i)));
      const __mmask16 b5 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(32));
      const __mmask16 b6 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(64));
      const __mmask16 b7 = _mm512_test_epi32_mask(idx, _mm512_set1_epi32(128));
      __m512i p[8];
      for (int k = 0; k < 8; ++k) p[k] = _mm512_permutex2var_epi32(t[2 * k], idx, t[2 * k + 1]);
      const __m512i q0 = _mm512_mask_blend_epi32(b5, p[0], p[1]), q1 = _mm512_mask_blend_epi32(b5, p[2], p[3]),
                    q2 = _mm512_mask_blend_epi32(b5, p[4], p[5]), q3 = _mm512_mask_blend_epi32(b5, p[6], p[7]);
      const __m512i r0 = _mm512_mask_blend_epi32(b6, q0, q1), r1 = _mm512_mask_blend_epi32(b6, q2, q3);
      _mm512_storeu_si512(dr + i, _mm512_mask_blend_epi32(b7, r0, r1));
    }
  }
  return rows;
}

// Four table entries, picked by the four bytes of q, in the lanes of one vector.
__attribute__((target("avx2"))) inline __m128i Pick4(const int* table, uint32_t q) {
  __m128i v = _mm_cvtsi32_si128(table[q & 255]);
  v = _mm_insert_epi32(v, table[(q >> 8) & 255], 1);
  v = _mm_insert_epi32(v, table[(q >> 16) & 255], 2);
  return _mm_insert_epi32(v, table[q >> 24], 3);
}

// Eight pixels a step for processors without AVX-512: each entry is loaded on its own into its
// lane. Zen 3 takes a gather of eight at about twice the time of these eight loads and inserts.
__attribute__((target("avx2"))) int LookupRows32Avx2(TBpp32* d, ptrdiff_t dStride, const uint8_t* s,
                                                      ptrdiff_t sStride, int rows, int n,
                                                      const TBpp32* table, const TBpp32* only) {
  if (n % 8 != 0) return LookupRowsBase(d, dStride, s, sStride, rows, n, table, only);
  const int* base = reinterpret_cast<const int*>(table);
  const __m256i c = _mm256_set1_epi32(int(only != nullptr ? only->Value() : 0));
  for (int j = 0; j < rows; ++j) {
    TBpp32* dr = reinterpret_cast<TBpp32*>(reinterpret_cast<uint8_t*>(d) + j * dStride);
    const uint8_t* sr = s + j * sStride;
    if (only != nullptr) {
      __m256i differ = _mm256_setzero_si256();
      for (int i = 0; i < n; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dr + i));
        differ = _mm256_or_si256(differ, _mm256_xor_si256(v, c));
      }
      if (!_mm256_testz_si256(differ, differ)) return j;
    }
    for (int i = 0; i < n; i += 8) {
      uint64_t q;
      std::memcpy(&q, sr + i, 8);
      const __m256i v = _mm256_set_m128i(Pick4(base, uint32_t(q >> 32)), Pick4(base, uint32_t(q)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dr + i), v);
    }
  }
  return rows;
}

}  // namespace

std::vector<LookupRowsForm> LookupRowsForms() {
  std::vector<LookupRowsForm> forms{{"byte loop", LookupRowsBase<TBpp32>}};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) forms.push_back({"avx2", LookupRows32Avx2});
  if (__builtin_cpu_supports("avx512f")) forms.push_back({"avx512f", LookupRows32Avx512});
  return forms;
}

int LookupRows(TBpp32* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
               const TBpp32* table, const TBpp32* only) {
  static const LookupRowsFn fn = LookupRowsForms().back().fn;
  return fn(d, dStride, s, sStride, rows, n, table, only);
}

}  // namespace blt_tiled_detail

#define KELM_BLT_RECT_TILED_INSTANCE(D, S)                                                  \
  template bool BltRectTiled<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                   const NRECT*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_TILED_INSTANCE)
#undef KELM_BLT_RECT_TILED_INSTANCE

}  // namespace kelm
