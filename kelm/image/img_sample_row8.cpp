#include "kelm/image/img_sample_row8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"

namespace kelm::sample_detail {

namespace {

// Whether every position of the walk, and every step, fits a 32-bit lane.
bool FitsLanes(int64_t p, int64_t step, int n) {
  constexpr int64_t kLo = INT32_MIN, kHi = INT32_MAX;
  if (p < kLo || p > kHi || step < kLo || step > kHi) return false;
  const int64_t last = p + int64_t(n - 1) * step;
  return last >= kLo && last <= kHi;
}

#if defined(__x86_64__)
// Eight samples a step, lane by lane the rule of PixelGetAA<CImage8>:
//   weights w00 = ((255 - fy)(256 - fx)) >> 8, w10 = ((255 - fy)(fx + 1)) >> 8,
//   w01 = ((256 - fx) fy) >> 8, w11 = 255 - w00 - w10 - w01 (never below 0);
//   sample = Div255(a w00 + b w10 + c w01 + d w11) over the block a b / c d.
// Its shortcut for four equal pixels gives the same value: the weights sum to 255 and the
// Div255 expression of 255 v is v. Blocks wholly inside are gathered (the upper pair from the
// block's own offset, the lower pair as the last two bytes of the four ending at it, so that no
// read passes the last pixel); blocks wholly outside give 0, as the gather leaves them; the
// blocks on the edge, part inside, are taken again by the single sampler. Positions and steps
// fit 32 bits (FitsLanes); a lane past the end may wrap, but it is neither read nor stored.
__attribute__((target("avx2"))) void Row8Avx2(const CImage8* image, int64_t x, int64_t y,
                                              int64_t stepX, int64_t stepY, int n, TBpp8* out) {
  const auto* base = reinterpret_cast<const int*>(image->Pixels());
  const int w = image->Width(), h = image->Height();
  const auto* below = reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(base) + w - 2);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x)),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(stepX))));
  __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int32_t(y)),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(stepY))));
  const __m256i stepX8 = _mm256_set1_epi32(int32_t(uint32_t(stepX) * 8u));
  const __m256i stepY8 = _mm256_set1_epi32(int32_t(uint32_t(stepY) * 8u));
  const __m256i minus1 = _mm256_set1_epi32(-1), minus2 = _mm256_set1_epi32(-2);
  const __m256i width = _mm256_set1_epi32(w), height = _mm256_set1_epi32(h);
  const __m256i widthLess1 = _mm256_set1_epi32(w - 1), heightLess1 = _mm256_set1_epi32(h - 1);
  const __m256i byte = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
  const __m256i one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
  // Bytes 0, 1 (upper pair) and 2, 3 (lower pair) of each lane into its two 16-bit halves.
  const __m256i upperPair = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1,
                                             0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
  const __m256i lowerPair = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1,
                                             2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
  for (int i = 0; i < n; i += 8) {
    const int count = std::min(n - i, 8);
    const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
    const __m256i ix = _mm256_srai_epi32(px, 16), iy = _mm256_srai_epi32(py, 16);
    const __m256i inside = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(ix, minus1), _mm256_cmpgt_epi32(widthLess1, ix)),
        _mm256_and_si256(_mm256_cmpgt_epi32(iy, minus1), _mm256_cmpgt_epi32(heightLess1, iy)));
    const __m256i near = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(ix, minus2), _mm256_cmpgt_epi32(width, ix)),
        _mm256_and_si256(_mm256_cmpgt_epi32(iy, minus2), _mm256_cmpgt_epi32(height, iy)));
    const __m256i read = _mm256_and_si256(inside, valid);
    const int edge = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(inside, _mm256_and_si256(near, valid))));
    // Inside, the offset is below width x height < 2^31.
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(iy, width), ix);
    const __m256i upper = _mm256_mask_i32gather_epi32(zero, base, at, read, 1);
    const __m256i lower = _mm256_mask_i32gather_epi32(zero, below, at, read, 1);
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(py, 8), byte);
    // Products below 2^16 in the low half of each lane, the high halves 0: 16-bit multiplies.
    const __m256i up = _mm256_sub_epi32(byte, fy), left = _mm256_sub_epi32(c256, fx);
    const __m256i right = _mm256_add_epi32(fx, one);
    const __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi16(up, left), 8);
    const __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi16(up, right), 8);
    const __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi16(left, fy), 8);
    const __m256i w11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(byte, w00), w10), w01);
    const __m256i sum = _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_shuffle_epi8(upper, upperPair), _mm256_or_si256(w00, _mm256_slli_epi32(w10, 16))),
        _mm256_madd_epi16(_mm256_shuffle_epi8(lower, lowerPair), _mm256_or_si256(w01, _mm256_slli_epi32(w11, 16))));
    const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(sum, one), 8);
    const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(sum, q), one), 8);
    const __m256i words = _mm256_packus_epi32(v, v);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i eight = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    if (count == 8) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), eight);
    } else {
      uint8_t tail[16];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(tail), eight);
      std::memcpy(static_cast<void*>(out + i), tail, size_t(count));
    }
    for (int bits = edge; bits != 0; bits &= bits - 1) {
      const int k = i + __builtin_ctz(unsigned(bits));
      PixelGetAA(image, x + k * stepX, y + k * stepY, out[k]);
    }
    px = _mm256_add_epi32(px, stepX8);
    py = _mm256_add_epi32(py, stepY8);
  }
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

void BilinearRow8(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                  int n, TBpp8* out) {
#if defined(__x86_64__)
  static const bool wide = HasAvx2();
  if (wide && n > 0 && image->Width() >= 2 && image->Height() >= 2 && FitsLanes(x, stepX, n) &&
      FitsLanes(y, stepY, n)) {
    Row8Avx2(image, x, y, stepX, stepY, n, out);
    return;
  }
#endif
  for (int i = 0; i < n; ++i, x += stepX, y += stepY) PixelGetAA(image, x, y, out[i]);
}

}  // namespace kelm::sample_detail
