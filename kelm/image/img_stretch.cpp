// Stretch for the 32-bit images, with the AVX2 form of the bilinear row.
#include "kelm/image/img_stretch_kernel.h"

namespace kelm {

using namespace stretch_detail;

#if defined(__x86_64__)
namespace {

// The source pairs (r + c[k], r + c[k] + 1) of four pixels: k = 0, 1 in the low half, 2, 3 in
// the high half.
__attribute__((target("avx2"), always_inline)) inline __m256i Pairs4(const TBpp32* r,
                                                                     const int64_t* c) {
  auto pair = [](const TBpp32* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(r + c[0]), pair(r + c[1]))),
                                 _mm_unpacklo_epi64(pair(r + c[2]), pair(r + c[3])), 1);
}

// The Div255 expression (x + ((x + 1) >> 8) + 1) >> 8 in 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Div255x8(__m256i x) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(x, one), 8);
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, q), one), 8);
}

// Four destination pixels a step where all sixteen source alphas agree and are not 0: the same
// sums as the SSE2 lanes of BilinearTwo (each at most 255 x 255, so 32-bit lanes hold them
// exactly as 16-bit lanes do), two pixels per 128-bit half, with the weights made in the lanes
// from the column fractions. A step whose alphas differ takes the pair forms. The source lines
// of the next destination row (na, nb) are fetched as the row passes. Returns how many pixels it
// wrote (a multiple of 4).
__attribute__((target("avx2"))) int BilinearRowAvx2(const TBpp32* a, const TBpp32* b,
                                                    const int64_t* col, const uint32_t* frac,
                                                    uint32_t fy, int n, TBpp32* line,
                                                    const TBpp32* na, const TBpp32* nb) {
  // Per pair of pixels (B0 G0 R0 A0 B1 G1 R1 A1): channel by channel, left pixel first.
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i alphaBytes = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  const __m128i up = _mm_set1_epi32(int32_t(255 - fy)), down = _mm_set1_epi32(int32_t(fy));
  const __m128i c255 = _mm_set1_epi32(255), c256 = _mm_set1_epi32(256), c1 = _mm_set1_epi32(1);
  // The next lines of the next row to ask for, one request per line.
  uintptr_t nextA = reinterpret_cast<uintptr_t>(na + col[0]) & ~uintptr_t{63};
  uintptr_t nextB = reinterpret_cast<uintptr_t>(nb + col[0]) & ~uintptr_t{63};
  auto fetch = [](uintptr_t& next, const TBpp32* end) {
    for (; next <= reinterpret_cast<uintptr_t>(end); next += 64) {
      _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
    }
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if ((i & 15) == 0) {
      const int64_t to = col[std::min(i + 15, n - 1)] + 1;
      fetch(nextA, na + to);
      fetch(nextB, nb + to);
    }
    const __m256i top = Pairs4(a, col + i), bottom = Pairs4(b, col + i);
    const __m256i alpha = _mm256_and_si256(top, alphaBytes);
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(alpha));
    const __m256i same = _mm256_and_si256(
        _mm256_cmpeq_epi32(alpha, first),
        _mm256_cmpeq_epi32(_mm256_and_si256(bottom, alphaBytes), first));
    if (_mm256_movemask_epi8(same) != -1 || _mm_cvtsi128_si32(_mm256_castsi256_si128(alpha)) == 0) {
      for (int k = i; k < i + 4; k += 2) {
        TwoBilinear(a, b, col[k], col[k + 1], sample_detail::PackWeights(WeightsOf(frac[k], fy)),
                    sample_detail::PackWeights(WeightsOf(frac[k + 1], fy)), line + k);
      }
      continue;
    }
    // WeightsOf in the lanes: w00 | w10 << 16 (top pair) and w01 | w11 << 16 (bottom pair).
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frac + i));
    const __m128i left = _mm_sub_epi32(c256, fx), right = _mm_add_epi32(fx, c1);
    const __m128i w00 = _mm_srli_epi32(_mm_mullo_epi32(up, left), 8);
    const __m128i w10 = _mm_srli_epi32(_mm_mullo_epi32(up, right), 8);
    const __m128i w01 = _mm_srli_epi32(_mm_mullo_epi32(left, down), 8);
    const __m128i w11 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(c255, w00), w10), w01);
    const __m128i tw = _mm_or_si128(w00, _mm_slli_epi32(w10, 16));
    const __m128i bw = _mm_or_si128(w01, _mm_slli_epi32(w11, 16));
    // As PackWeights lays them out for pixels i .. i + 3: (top, bottom) per 64 bits.
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(tw, bw)),
                                              _mm_unpackhi_epi32(tw, bw), 1);
    const __m256i t = _mm256_shuffle_epi8(top, order), u = _mm256_shuffle_epi8(bottom, order);
    // Pixels i and i + 2, then i + 1 and i + 3: B G R A sums in 32-bit lanes.
    const __m256i s0 = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi8(t, zero), _mm256_shuffle_epi32(w, 0x00)),
        _mm256_madd_epi16(_mm256_unpacklo_epi8(u, zero), _mm256_shuffle_epi32(w, 0x55)));
    const __m256i s1 = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi8(t, zero), _mm256_shuffle_epi32(w, 0xAA)),
        _mm256_madd_epi16(_mm256_unpackhi_epi8(u, zero), _mm256_shuffle_epi32(w, 0xFF)));
    const __m256i words = _mm256_packus_epi32(Div255x8(s0), Div255x8(s1));
    const __m256i bytes = _mm256_packus_epi16(words, words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
  }
  return i;
}

}  // namespace

TBilinearRowFn stretch_detail::BilinearRowForm() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearRowAvx2 : nullptr;
}
#endif

KELM_STRETCH_INSTANCE(CImage32, CImage32)
KELM_STRETCH_INSTANCE(CImage32, CImageViewWin32)
KELM_STRETCH_INSTANCE(CImage32, Tile32)
KELM_STRETCH_INSTANCE(Tile32, Tile32)

bool Stretch32Tile(Tile32* dst, const Tile32* src, int x, int y, int w, int h, TStretchType kind,
                   TProgressCallback callback) {
  return StretchTileParallel(dst, src, x, y, w, h, kind, callback);
}

}  // namespace kelm
