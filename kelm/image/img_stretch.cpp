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
  const __m128i down = _mm_set1_epi32(int32_t(fy));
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
    if (!sample_detail::SameAlpha4(top, bottom)) {
      for (int k = i; k < i + 4; k += 2) {
        TwoBilinear(a, b, col[k], col[k + 1], sample_detail::PackWeights(WeightsOf(frac[k], fy)),
                    sample_detail::PackWeights(WeightsOf(frac[k + 1], fy)), line + k);
      }
      continue;
    }
    const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frac + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), sample_detail::Bilinear4(top, bottom, fx, down));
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
