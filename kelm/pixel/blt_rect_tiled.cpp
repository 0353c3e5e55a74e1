#include "kelm/pixel/blt_rect_tiled.h"

#include <immintrin.h>

#include <cstring>

#include "kelm/base/target_clones.h"

namespace kelm {

namespace blt_tiled_detail {

namespace {

// Sixteen pixels a step. A gather is no faster than the blend itself here; instead the table
// sits in sixteen registers: two-table permutes pick by the index's low five bits, and its
// three high bits choose among the eight results.
__attribute__((target("avx512f"))) void LookupRows32Avx512(TBpp32* d, ptrdiff_t dStride, const uint8_t* s,
                                                           ptrdiff_t sStride, int rows, int n,
                                                           const TBpp32* table) {
  __m512i t[16];
  for (int k = 0; k < 16; ++k) t[k] = _mm512_loadu_si512(table + 16 * k);
  for (int j = 0; j < rows; ++j) {
    TBpp32* dr = reinterpret_cast<TBpp32*>(reinterpret_cast<uint8_t*>(d) + j * dStride);
    const uint8_t* sr = s + j * sStride;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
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
    for (; i < n; ++i) dr[i] = table[sr[i]];
  }
}

void LookupRows32Base(TBpp32* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
                      const TBpp32* table) {
  for (int j = 0; j < rows; ++j) {
    TBpp32* dr = reinterpret_cast<TBpp32*>(reinterpret_cast<uint8_t*>(d) + j * dStride);
    const uint8_t* sr = s + j * sStride;
    for (int i = 0; i < n; ++i) dr[i] = table[sr[i]];
  }
}

}  // namespace

void LookupRows32(TBpp32* d, ptrdiff_t dStride, const uint8_t* s, ptrdiff_t sStride, int rows, int n,
                  const TBpp32* table) {
  static const auto fn = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") ? LookupRows32Avx512 : LookupRows32Base;
  }();
  fn(d, dStride, s, sStride, rows, n, table);
}

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
bool Uniform32(const TBpp32* p, int n) {
  typedef uint32_t U32x16 __attribute__((vector_size(64)));
  uint32_t first;
  std::memcpy(&first, p, 4);
  const U32x16 f = U32x16{} + first;
  int i = 0;
  // 64 pixels a step, compared without branches.
  for (; i + 64 <= n; i += 64) {
    U32x16 w[4];
    std::memcpy(w, p + i, sizeof w);
    const U32x16 diff = (w[0] ^ f) | (w[1] ^ f) | (w[2] ^ f) | (w[3] ^ f);
    uint64_t q[8];
    std::memcpy(q, &diff, sizeof q);
    if ((q[0] | q[1] | q[2] | q[3] | q[4] | q[5] | q[6] | q[7]) != 0) return false;
  }
  for (; i < n; ++i) {
    uint32_t x;
    std::memcpy(&x, p + i, 4);
    if (x != first) return false;
  }
  return true;
}

}  // namespace blt_tiled_detail

#define KELM_BLT_RECT_TILED_INSTANCE(D, S)                                                  \
  template bool BltRectTiled<D, S>(CBltInfo<TImagePixel<D>>*, D&, int, int, const S&, \
                                   const NRECT*);
KELM_BLT_RECT_TILED_PAIRS(KELM_BLT_RECT_TILED_INSTANCE)
#undef KELM_BLT_RECT_TILED_INSTANCE

}  // namespace kelm
