// Stretch for the 32-bit images, with the AVX2 forms of the bilinear row.
#include "kelm/image/img_stretch_kernel.h"

namespace kelm {

using namespace stretch_detail;

#if defined(__x86_64__)
namespace {

// The lines of a source row that the next destination row reads, asked for as the row passes,
// one request per line.
class RowLineFetch {
 public:
  RowLineFetch(const TBpp32* row, int64_t first)
      : row_(row), next_(reinterpret_cast<uintptr_t>(row + first) & ~uintptr_t{63}) {}
  // Asks for the lines not yet asked for, up to the one holding column `last`.
  __attribute__((always_inline)) void To(int64_t last) {
    for (; next_ <= reinterpret_cast<uintptr_t>(row_ + last); next_ += 64) {
      _mm_prefetch(reinterpret_cast<const char*>(next_), _MM_HINT_T0);
    }
  }

 private:
  const TBpp32* row_;
  uintptr_t next_;
};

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
  RowLineFetch nextA(na, col[0]), nextB(nb, col[0]);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    if ((i & 15) == 0) {
      const int64_t to = col[std::min(i + 15, n - 1)] + 1;
      nextA.To(to);
      nextB.To(to);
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

// The source pairs (p, p + 1) and (q, q + 1) as they are, p's in the low half.
__attribute__((target("avx2"), always_inline)) inline __m128i PairsOf(const TBpp32* p, const TBpp32* q) {
  auto pair = [](const TBpp32* r) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r)); };
  return _mm_unpacklo_epi64(pair(p), pair(q));
}

// Weights (w, w') of pixel k of a lane as w four times, then w' four times: the channels of a
// pair in 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Spread16(int k) {
  const char lo = char(4 * k), hi = char(4 * k + 2);
  return _mm256_setr_epi8(lo, char(lo + 1), lo, char(lo + 1), lo, char(lo + 1), lo, char(lo + 1),
                          hi, char(hi + 1), hi, char(hi + 1), hi, char(hi + 1), hi, char(hi + 1),
                          lo, char(lo + 1), lo, char(lo + 1), lo, char(lo + 1), lo, char(lo + 1),
                          hi, char(hi + 1), hi, char(hi + 1), hi, char(hi + 1), hi, char(hi + 1));
}

// The sums of destination pixels k | k + 8 of a step (columns c), the halves of the pair apart:
// (left x w00 + left below x w01, right x w10 + right below x w11) per channel, in 16-bit lanes.
// The alpha bytes of the four source pairs that differ from ref are set in diff.
__attribute__((target("avx2"), always_inline)) inline __m256i Sums16(const TBpp32* a, const TBpp32* b,
                                                                    const int64_t* c, int k, __m256i top,
                                                                    __m256i bottom, __m256i spread,
                                                                    __m128i ref, __m128i& diff) {
  const __m128i t = PairsOf(a + c[k], a + c[k + 8]), u = PairsOf(b + c[k], b + c[k + 8]);
  diff = _mm_or_si128(diff, _mm_or_si128(_mm_xor_si128(t, ref), _mm_xor_si128(u, ref)));
  return _mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(t), _mm256_shuffle_epi8(top, spread)),
                          _mm256_mullo_epi16(_mm256_cvtepu8_epi16(u), _mm256_shuffle_epi8(bottom, spread)));
}

// Pixels k, k + 1 | k + 8, k + 9 from their Sums16: the halves added, then the Div255
// expression (t + ((t + 1) >> 8) + 1) >> 8 as (u + (u >> 8)) >> 8 with u = t + 1.
__attribute__((target("avx2"), always_inline)) inline __m256i Two16(__m256i x, __m256i y) {
  const __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(x, y), _mm256_unpackhi_epi64(x, y)),
                                     _mm256_set1_epi16(1));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Sixteen destination pixels a step where all 64 source alphas agree and are not 0, with one
// test a step: BilinearPairPacked's lane arithmetic (each channel's sum at most 255 x 255 in a
// 16-bit lane; the weights WeightsOf's, made in 16-bit lanes, every product below 65536) on
// destination pixels k and k + 8 of the step at once, the pairing in which the weights unpack.
// A step whose alphas differ is left to BilinearRowAvx2. The next destination row's lines are
// fetched as there. Returns how many pixels it wrote (a multiple of 16).
__attribute__((target("avx2"))) int BilinearRow16Avx2(const TBpp32* a, const TBpp32* b,
                                                      const int64_t* col, const uint32_t* frac,
                                                      uint32_t fy, int n, TBpp32* line,
                                                      const TBpp32* na, const TBpp32* nb) {
  const __m256i one = _mm256_set1_epi16(1), c255 = _mm256_set1_epi16(255);
  const __m256i c256 = _mm256_set1_epi16(256);
  const __m256i up = _mm256_set1_epi16(int16_t(255 - fy)), down = _mm256_set1_epi16(int16_t(fy));
  const __m256i s0 = Spread16(0), s1 = Spread16(1), s2 = Spread16(2), s3 = Spread16(3);
  const __m128i alphas = _mm_set1_epi32(int32_t(0xFF000000u));
  RowLineFetch nextA(na, col[0]), nextB(nb, col[0]);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const int64_t* c = col + i;
    nextA.To(c[15] + 1);
    nextB.To(c[15] + 1);
    const __m256i fx = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(frac + i)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frac + i + 8))),
        0xD8);
    const __m256i left = _mm256_sub_epi16(c256, fx), right = _mm256_add_epi16(fx, one);
    const __m256i w00 = _mm256_srli_epi16(_mm256_mullo_epi16(up, left), 8);
    const __m256i w10 = _mm256_srli_epi16(_mm256_mullo_epi16(up, right), 8);
    const __m256i w01 = _mm256_srli_epi16(_mm256_mullo_epi16(left, down), 8);
    const __m256i w11 = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_sub_epi16(c255, w00), w10), w01);
    // (w00, w10) and (w01, w11) of pixels 0 .. 3 | 8 .. 11, and of 4 .. 7 | 12 .. 15.
    const __m256i topLo = _mm256_unpacklo_epi16(w00, w10), topHi = _mm256_unpackhi_epi16(w00, w10);
    const __m256i botLo = _mm256_unpacklo_epi16(w01, w11), botHi = _mm256_unpackhi_epi16(w01, w11);
    // Every alpha against the first one of the step.
    const uint32_t first = a[c[0]].Value() & 0xFF000000u;
    const __m128i ref = _mm_set1_epi32(int32_t(first));
    __m128i diff = _mm_setzero_si128();
    const __m256i p01 = Two16(Sums16(a, b, c, 0, topLo, botLo, s0, ref, diff),
                              Sums16(a, b, c, 1, topLo, botLo, s1, ref, diff));
    const __m256i p23 = Two16(Sums16(a, b, c, 2, topLo, botLo, s2, ref, diff),
                              Sums16(a, b, c, 3, topLo, botLo, s3, ref, diff));
    const __m256i p45 = Two16(Sums16(a, b, c, 4, topHi, botHi, s0, ref, diff),
                              Sums16(a, b, c, 5, topHi, botHi, s1, ref, diff));
    const __m256i p67 = Two16(Sums16(a, b, c, 6, topHi, botHi, s2, ref, diff),
                              Sums16(a, b, c, 7, topHi, botHi, s3, ref, diff));
    const __m256i x = _mm256_packus_epi16(p01, p23);  // pixels 0 .. 3 | 8 .. 11
    const __m256i y = _mm256_packus_epi16(p45, p67);  // 4 .. 7 | 12 .. 15
    const __m256i low = _mm256_permute2x128_si256(x, y, 0x20);
    const __m256i high = _mm256_permute2x128_si256(x, y, 0x31);
    if (first == 0 || !_mm_testz_si128(diff, alphas)) {
      BilinearRowAvx2(a, b, c, frac + i, fy, 16, line + i, a, b);
      continue;
    }
    auto* out = reinterpret_cast<__m256i*>(line + i);
    _mm256_storeu_si256(out, low);
    _mm256_storeu_si256(out + 1, high);
  }
  return i;
}

}  // namespace

TBilinearForms stretch_detail::BilinearForms() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return {};
  return {BilinearRowAvx2, BilinearRow16Avx2};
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
