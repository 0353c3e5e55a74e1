#include "kelm/image/img_sample_row8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_sample_kernel.h"

namespace kelm::sample_detail {

namespace {

// Whether every position of the walk, and every step, fits a 32-bit lane.
bool FitsLanes(int64_t p, int64_t step, int n) {
  constexpr int64_t kLo = INT32_MIN, kHi = INT32_MAX;
  if (p < kLo || p > kHi || step < kLo || step > kHi) return false;
  const int64_t last = p + int64_t(n - 1) * step;
  return last >= kLo && last <= kHi;
}

// The samples [first, end) of a walk of n whose whole part (p + i step) >> 16 lies in
// lo .. hi: a straight walk passes a band once. Positions and steps fit 32 bits.
struct Span {
  int first = 0, end = 0;
  Span And(Span o) const {
    const int f = std::max(first, o.first);
    return {f, std::max(f, std::min(end, o.end))};
  }
};
Span StepsWithin(int64_t p, int64_t step, int64_t lo, int64_t hi, int n) {
  // i step must lie in [a, b]; a negative step turns round as -i step in [-b, -a].
  const int64_t a = lo * 65536 - p, b = hi * 65536 + 65535 - p;
  if (step == 0) return a <= 0 && b >= 0 ? Span{0, n} : Span{0, 0};
  const int64_t s = step > 0 ? step : -step;
  const int64_t from = step > 0 ? a : -b, to = step > 0 ? b : -a;
  // An end of the walk that lies within the band needs no division: the clamp gives 0 or n
  // whatever the quotient, and most rows of a dab start or end inside its tip.
  const int f = from <= 0 ? 0 : int(std::min<int64_t>((from + s - 1) / s, n));
  if (to >= int64_t(n - 1) * s) return {f, n};
  const int64_t last = to >= 0 ? to / s : -((-to + s - 1) / s);
  return {f, int(std::clamp<int64_t>(last + 1, f, n))};
}

// The single sampler's rule for a block on the image's edge: pixels outside read 0.
inline TBpp8 EdgeSample(const uint8_t* base, int64_t w, int64_t h, int64_t x, int64_t y) {
  const int64_t ix = x >> 16, iy = y >> 16;
  const auto at = [&](int64_t c, int64_t r) {
    return TBpp8{c >= 0 && r >= 0 && c < w && r < h ? base[r * w + c] : uint8_t{0}};
  };
  return Bilinear(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1),
                  WeightsOf(uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255)));
}

// The same for a block wholly inside.
inline TBpp8 InsideSample(const uint8_t* base, int64_t w, int64_t x, int64_t y) {
  const uint8_t* r0 = base + (y >> 16) * w + (x >> 16);
  return Bilinear(TBpp8{r0[0]}, TBpp8{r0[1]}, TBpp8{r0[w]}, TBpp8{r0[w + 1]},
                  WeightsOf(uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255)));
}

#if defined(__x86_64__)
// Eight samples a step of blocks that touch the image, lane by lane the rule of Bilinear:
//   weights w00 = ((255 - fy)(256 - fx)) >> 8, w10 = ((255 - fy)(fx + 1)) >> 8,
//   w01 = ((256 - fx) fy) >> 8, w11 = 255 - w00 - w10 - w01 (never below 0);
//   sample = Div255(a w00 + b w10 + c w01 + d w11) over the block a b / c d, pixels outside 0.
// Its shortcut for four equal pixels gives the same value: the weights sum to 255 and the
// Div255 expression of 255 v is v. Every lane reads the block clamped into the image (the image
// is at least 2 x 2), which holds each pixel of its own block that lies inside; a block on an
// edge (whole part -1 or the last column or row) moves its weights onto the clamped block's
// pixels they belong to, and a pixel outside gets weight 0, so the sum is the same sum of
// products. The upper pair is gathered from the clamped block's offset, the lower pair as the
// last two bytes of the four ending at it, so that no read passes the last pixel. Positions and
// steps fit 32 bits, and every sample's whole parts lie in -1 .. w - 1 and -1 .. h - 1.
// The constants of the eight-lane form for one image.
struct Near8Consts {
  const int* base;
  const int* below;
  __m256i width, lastX, lastY, byte, c256, one, zero, upperPair, lowerPair;
};

__attribute__((target("avx2"), always_inline)) inline Near8Consts Near8ConstsOf(const uint8_t* pixels,
                                                                                 int w, int h) {
  Near8Consts k;
  k.base = reinterpret_cast<const int*>(pixels);
  k.below = reinterpret_cast<const int*>(pixels + w - 2);
  k.width = _mm256_set1_epi32(w);
  k.lastX = _mm256_set1_epi32(w - 2);
  k.lastY = _mm256_set1_epi32(h - 2);
  k.byte = _mm256_set1_epi32(255);
  k.c256 = _mm256_set1_epi32(256);
  k.one = _mm256_set1_epi32(1);
  k.zero = _mm256_setzero_si256();
  // Bytes 0, 1 (upper pair) and 2, 3 (lower pair) of each lane into its two 16-bit halves.
  k.upperPair = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1,
                                 0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
  k.lowerPair = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1,
                                 2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
  return k;
}

// The eight samples at the lanes' positions px, py (lanes off in read are not read, unless
// kScalarReads), as the eight low bytes of the result.
template <bool kScalarReads = false>
__attribute__((target("avx2"), always_inline)) inline __m128i Near8Lanes(const Near8Consts& k, __m256i px,
                                                                          __m256i py, __m256i read) {
  const __m256i ix = _mm256_srai_epi32(px, 16), iy = _mm256_srai_epi32(py, 16);
  const __m256i cx = _mm256_min_epi32(_mm256_max_epi32(ix, k.zero), k.lastX);
  const __m256i cy = _mm256_min_epi32(_mm256_max_epi32(iy, k.zero), k.lastY);
  // Inside, the offset is below width x height < 2^31.
  const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(cy, k.width), cx);
  __m256i upper, lower;
  if constexpr (kScalarReads) {
    // Eight plain reads of each pair in place of the gathers, which cost more than the reads
    // on some processors (AMD's). Every lane's block is clamped into the image, so a lane off
    // in read reads inside it too, and its sample is not used.
    alignas(32) int32_t off[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(off), at);
    const auto* b0 = reinterpret_cast<const uint8_t*>(k.base);
    const auto* b1 = reinterpret_cast<const uint8_t*>(k.below);
    int32_t u[8], l[8];
    for (int j = 0; j < 8; ++j) {
      std::memcpy(&u[j], b0 + off[j], 4);
      std::memcpy(&l[j], b1 + off[j], 4);
    }
    (void)read;
    upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u));
    lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(l));
  } else {
    upper = _mm256_mask_i32gather_epi32(k.zero, k.base, at, read, 1);
    lower = _mm256_mask_i32gather_epi32(k.zero, k.below, at, read, 1);
  }
  const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(px, 8), k.byte);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(py, 8), k.byte);
  // Products below 2^16 in the low half of each lane, the high halves 0: 16-bit multiplies.
  const __m256i up = _mm256_sub_epi32(k.byte, fy), left = _mm256_sub_epi32(k.c256, fx);
  const __m256i right = _mm256_add_epi32(fx, k.one);
  const __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi16(up, left), 8);
  const __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi16(up, right), 8);
  const __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi16(left, fy), 8);
  const __m256i w11 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(k.byte, w00), w10), w01);
  // Weight pairs (left | right << 16) of the upper and lower rows.
  __m256i wu = _mm256_or_si256(w00, _mm256_slli_epi32(w10, 16));
  __m256i wl = _mm256_or_si256(w01, _mm256_slli_epi32(w11, 16));
  // Column -1: the right weight goes to the clamped block's left pixel; the last column: the
  // left weight to its right pixel. Likewise for rows.
  const __m256i offLeft = _mm256_cmpgt_epi32(k.zero, ix), offRight = _mm256_cmpgt_epi32(ix, k.lastX);
  const __m256i offTop = _mm256_cmpgt_epi32(k.zero, iy), offBottom = _mm256_cmpgt_epi32(iy, k.lastY);
  wu = _mm256_blendv_epi8(wu, _mm256_srli_epi32(wu, 16), offLeft);
  wl = _mm256_blendv_epi8(wl, _mm256_srli_epi32(wl, 16), offLeft);
  wu = _mm256_blendv_epi8(wu, _mm256_slli_epi32(wu, 16), offRight);
  wl = _mm256_blendv_epi8(wl, _mm256_slli_epi32(wl, 16), offRight);
  const __m256i wu1 = _mm256_andnot_si256(offBottom, _mm256_blendv_epi8(wu, wl, offTop));
  const __m256i wl1 = _mm256_andnot_si256(offTop, _mm256_blendv_epi8(wl, wu, offBottom));
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(upper, k.upperPair), wu1),
                                       _mm256_madd_epi16(_mm256_shuffle_epi8(lower, k.lowerPair), wl1));
  const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(sum, k.one), 8);
  const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(sum, q), k.one), 8);
  const __m256i words = _mm256_packus_epi32(v, v);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

__attribute__((target("avx2"))) void Near8Avx2(const uint8_t* pixels, int w, int h, int64_t x,
                                               int64_t y, int64_t stepX, int64_t stepY, int n,
                                               TBpp8* out) {
  const Near8Consts k = Near8ConstsOf(pixels, w, h);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x)),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(stepX))));
  __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int32_t(y)),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(stepY))));
  const __m256i stepX8 = _mm256_set1_epi32(int32_t(uint32_t(stepX) * 8u));
  const __m256i stepY8 = _mm256_set1_epi32(int32_t(uint32_t(stepY) * 8u));
  for (int i = 0; i < n; i += 8) {
    // The last step's lanes past n are neither read nor stored.
    const int count = std::min(n - i, 8);
    const __m256i read = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
    const __m128i eight = Near8Lanes(k, px, py, read);
    if (count == 8) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), eight);
    } else {
      // The last step's count in at most three stores of 4, 2 and 1 bytes.
      uint64_t bytes8 = uint64_t(_mm_cvtsi128_si64(eight));
      auto* o = reinterpret_cast<uint8_t*>(out + i);
      if (count & 4) {
        std::memcpy(o, &bytes8, 4);
        o += 4;
        bytes8 >>= 32;
      }
      if (count & 2) {
        std::memcpy(o, &bytes8, 2);
        o += 2;
        bytes8 >>= 16;
      }
      if (count & 1) *o = uint8_t(bytes8);
    }
    px = _mm256_add_epi32(px, stepX8);
    py = _mm256_add_epi32(py, stepY8);
  }
}

// Short spans of many rows (a small tip turned: a few samples a row) packed end to end: their
// positions are laid out lane by lane, the lanes sampled eight at a time across row ends, and
// each row's samples copied to its place. A row then costs its samples, not whole steps of
// eight. Each row's positions fit 32 bits, as for Near8Avx2.
struct PackedRow {
  TBpp8* out;
  int count, from;
};
constexpr int kPackedSamples = 512, kPackedRows = 128;
// Longer spans are sampled in place: their few idle lanes cost less than the packing. Blocks of
// up to kClearedBlock samples are cleared at once.
constexpr int kPackedSpan = 48, kClearedBlock = 4096;

struct Packed8 {
  alignas(32) int32_t px[kPackedSamples + 8];
  alignas(32) int32_t py[kPackedSamples + 8];
  alignas(16) uint8_t res[kPackedSamples + 8];
  PackedRow rows[kPackedRows];
  int samples = 0, count = 0;
};

__attribute__((target("avx2"), always_inline)) inline void PackedAdd(Packed8& p, int64_t x, int64_t y, int64_t stepX,
                                               int64_t stepY, int n, TBpp8* out) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i sx = _mm256_set1_epi32(int32_t(stepX)), sy = _mm256_set1_epi32(int32_t(stepY));
  const __m256i ox = _mm256_mullo_epi32(lane, sx), oy = _mm256_mullo_epi32(lane, sy);
  // Lanes past n wrap harmlessly: the next row's positions overwrite them, or none reads them.
  uint32_t bx = uint32_t(x), by = uint32_t(y);
  const uint32_t sx8 = uint32_t(stepX) * 8u, sy8 = uint32_t(stepY) * 8u;
  for (int j = 0; j < n; j += 8, bx += sx8, by += sy8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.px + p.samples + j),
                        _mm256_add_epi32(_mm256_set1_epi32(int32_t(bx)), ox));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.py + p.samples + j),
                        _mm256_add_epi32(_mm256_set1_epi32(int32_t(by)), oy));
  }
  p.rows[p.count++] = PackedRow{out, n, p.samples};
  p.samples += n;
}

__attribute__((target("avx2"))) void PackedFlush(Packed8& p, const uint8_t* pixels, int w, int h) {
  const Near8Consts k = Near8ConstsOf(pixels, w, h);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // The last step's lanes past the samples hold defined positions, read by no gather.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.px + p.samples), k.zero);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.py + p.samples), k.zero);
  for (int i = 0; i < p.samples; i += 8) {
    const __m256i read = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.samples - i), lane);
    const __m256i px = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.px + i));
    const __m256i py = _mm256_load_si256(reinterpret_cast<const __m256i*>(p.py + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p.res + i), Near8Lanes<true>(k, px, py, read));
  }
  for (int r = 0; r < p.count; ++r) {
    std::memcpy(static_cast<void*>(p.rows[r].out), p.res + p.rows[r].from, size_t(p.rows[r].count));
  }
  p.samples = 0;
  p.count = 0;
}

// The same sixteen samples a step, the last step's lanes masked off on every read and store.
// Lane arithmetic in vector types (GCC 12's AVX-512 intrinsics warn of their own undefined
// operands); gathers, byte shuffles, pair sums and the masked store as intrinsics.
__attribute__((target("avx512f,avx512bw"))) void Near8Avx512(const uint8_t* pixels, int w, int h,
                                                            int64_t x, int64_t y, int64_t stepX,
                                                            int64_t stepY, int n, TBpp8* out) {
  typedef int32_t I32x16 __attribute__((vector_size(64)));
  typedef uint32_t U32x16 __attribute__((vector_size(64)));
  typedef uint16_t U16x32 __attribute__((vector_size(64)));
  const auto* base = reinterpret_cast<const int*>(pixels);
  const auto* below = reinterpret_cast<const int*>(pixels + w - 2);
  const I32x16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Positions wrap as the 32-bit lanes of the AVX2 form do.
  U32x16 px = uint32_t(x) + U32x16(lane) * uint32_t(stepX);
  U32x16 py = uint32_t(y) + U32x16(lane) * uint32_t(stepY);
  const uint32_t stepX16 = uint32_t(stepX) * 16u, stepY16 = uint32_t(stepY) * 16u;
  const int32_t lastX = w - 2, lastY = h - 2;
  // Bytes 0, 1 and 2, 3 of each lane into its two 16-bit halves (0x80 clears a byte).
  const __m512i upperPair = _mm512_set4_epi32(int(0x800D800Cu), int(0x80098008u), int(0x80058004u), int(0x80018000u));
  const __m512i lowerPair = _mm512_set4_epi32(int(0x800F800Eu), int(0x800B800Au), int(0x80078006u), int(0x80038002u));
  for (int i = 0; i < n; i += 16) {
    const __mmask16 read = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
    const I32x16 ix = I32x16(px) >> 16, iy = I32x16(py) >> 16;
    const I32x16 offLeft = ix < 0, offRight = ix > lastX, offTop = iy < 0, offBottom = iy > lastY;
    const I32x16 cx = offLeft ? 0 : offRight ? lastX : ix;
    const I32x16 cy = offTop ? 0 : offBottom ? lastY : iy;
    // Inside, the offset is below width x height < 2^31.
    const __m512i at = __m512i(cy * w + cx);
    const __m512i upper = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), read, at, base, 1);
    const __m512i lower = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), read, at, below, 1);
    const U32x16 fx = (px >> 8) & 255, fy = (py >> 8) & 255;
    // Products below 2^16 in the low half of each lane, the high halves 0: 16-bit multiplies.
    const U16x32 up = U16x32(255 - fy), left = U16x32(256 - fx), right = U16x32(fx + 1);
    const U32x16 w00 = U32x16(up * left) >> 8, w10 = U32x16(up * right) >> 8;
    const U32x16 w01 = U32x16(left * U16x32(fy)) >> 8;
    const U32x16 w11 = 255 - w00 - w10 - w01;
    U32x16 wu = w00 | w10 << 16, wl = w01 | w11 << 16;
    wu = offLeft ? wu >> 16 : offRight ? wu << 16 : wu;
    wl = offLeft ? wl >> 16 : offRight ? wl << 16 : wl;
    const U32x16 wu1 = offBottom ? 0 : offTop ? wl : wu;
    const U32x16 wl1 = offTop ? 0 : offBottom ? wu : wl;
    const U32x16 sum = U32x16(_mm512_madd_epi16(_mm512_shuffle_epi8(upper, upperPair), __m512i(wu1))) +
                       U32x16(_mm512_madd_epi16(_mm512_shuffle_epi8(lower, lowerPair), __m512i(wl1)));
    const U32x16 v = (sum + ((sum + 1) >> 8) + 1) >> 8;
    _mm512_mask_cvtepi32_storeu_epi8(out + i, read, __m512i(v));
    px += stepX16;
    py += stepY16;
  }
}

constexpr int kWideSpan = 24;

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// BilinearRows8 where the eight-lane form is at hand (use caps it as in Row8: 1 AVX2, 2 AVX-512
// for long spans): the rows are cleared first, then each row's span joins the packing.
__attribute__((target("avx2"))) void PackedRows8Avx2(const CImage8* image, int64_t x, int64_t y,
                                                     int64_t stepX, int64_t stepY, int64_t rowX,
                                                     int64_t rowY, int n, int rows, TBpp8* out,
                                                     ptrdiff_t pitch, int use) {
  const int64_t w = image->Width(), h = image->Height();
  const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
  // A small block is cleared in one pass; a large one row by row outside the spans only, as
  // its rows are long and mostly sampled.
  const bool cleared = pitch == n && int64_t{n} * rows <= kClearedBlock;
  if (cleared) std::memset(static_cast<void*>(out), 0, size_t(n) * size_t(rows));
  Packed8 p;
  for (int r = 0; r < rows; ++r) {
    const int64_t xr = x + int64_t{r} * rowX, yr = y + int64_t{r} * rowY;
    TBpp8* o = out + r * pitch;
    if (!FitsLanes(xr, stepX, n) || !FitsLanes(yr, stepY, n)) {
      for (int i = 0; i < n; ++i) PixelGetAA(image, xr + i * stepX, yr + i * stepY, o[i]);
      continue;
    }
    const Span near = StepsWithin(xr, stepX, -1, w - 1, n).And(StepsWithin(yr, stepY, -1, h - 1, n));
    if (!cleared) {
      std::memset(static_cast<void*>(o), 0, size_t(near.first));
      std::memset(static_cast<void*>(o + near.end), 0, size_t(n - near.end));
    }
    const int span = near.end - near.first;
    if (span <= 0) continue;
    const int64_t px = xr + near.first * stepX, py = yr + near.first * stepY;
    if (span >= kWideSpan && use == 2) {
      Near8Avx512(base, int(w), int(h), px, py, stepX, stepY, span, o + near.first);
    } else if (span > kPackedSpan) {
      Near8Avx2(base, int(w), int(h), px, py, stepX, stepY, span, o + near.first);
    } else {
      if (p.samples + span > kPackedSamples || p.count == kPackedRows) PackedFlush(p, base, int(w), int(h));
      PackedAdd(p, px, py, stepX, stepY, span, o + near.first);
    }
  }
  if (p.samples > 0) PackedFlush(p, base, int(w), int(h));
}
#endif

}  // namespace

void BilinearRow8(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                  int n, TBpp8* out, int widest) {
  const int64_t w = image->Width(), h = image->Height();
  const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
  if (n <= 0) return;
  if (w < 2 || h < 2 || base == nullptr || !FitsLanes(x, stepX, n) || !FitsLanes(y, stepY, n)) {
    for (int i = 0; i < n; ++i, x += stepX, y += stepY) PixelGetAA(image, x, y, out[i]);
    return;
  }
  // Blocks that touch the image, and those wholly inside it.
  const Span near = StepsWithin(x, stepX, -1, w - 1, n).And(StepsWithin(y, stepY, -1, h - 1, n));
  std::memset(static_cast<void*>(out), 0, size_t(near.first));
  std::memset(static_cast<void*>(out + near.end), 0, size_t(n - near.end));
#if defined(__x86_64__)
  static const int level = HasAvx512() ? 2 : HasAvx2() ? 1 : 0;
  // A short span takes the eight-lane form: there a sixteen-lane step, mostly masked, costs
  // more than two of eight on the processors measured.
  const int use = std::min(near.end - near.first < kWideSpan ? std::min(level, 1) : level, widest);
  if (use > 0) {
    (use == 2 ? Near8Avx512 : Near8Avx2)(base, int(w), int(h), x + near.first * stepX,
                                          y + near.first * stepY, stepX, stepY,
                                          near.end - near.first, out + near.first);
    return;
  }
#endif
  Span inside = StepsWithin(x, stepX, 0, w - 2, n).And(StepsWithin(y, stepY, 0, h - 2, n));
  if (inside.first == inside.end) inside = {near.first, near.first};
  for (int i = near.first; i < inside.first; ++i) out[i] = EdgeSample(base, w, h, x + i * stepX, y + i * stepY);
  int i = inside.first;
  for (; i < inside.end; ++i) out[i] = InsideSample(base, w, x + i * stepX, y + i * stepY);
  for (; i < near.end; ++i) out[i] = EdgeSample(base, w, h, x + i * stepX, y + i * stepY);
}

void BilinearRows8(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                   int64_t rowX, int64_t rowY, int n, int rows, TBpp8* out, ptrdiff_t pitch,
                   int widest) {
  if (n <= 0 || rows <= 0) return;
#if defined(__x86_64__)
  static const int level = HasAvx512() ? 2 : HasAvx2() ? 1 : 0;
  const int use = std::min(level, widest);
  if (use > 0 && image->Width() >= 2 && image->Height() >= 2 && image->Pixels() != nullptr) {
    PackedRows8Avx2(image, x, y, stepX, stepY, rowX, rowY, n, rows, out, pitch, use);
    return;
  }
#endif
  for (int r = 0; r < rows; ++r) {
    BilinearRow8(image, x + int64_t{r} * rowX, y + int64_t{r} * rowY, stepX, stepY, n, out + r * pitch, widest);
  }
}

}  // namespace kelm::sample_detail

namespace kelm {

void PixelGetAARows(const CImage8* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                    int64_t rowX, int64_t rowY, int n, int rows, TBpp8* out, ptrdiff_t pitch) {
  sample_detail::BilinearRows8(image, x, y, stepX, stepY, rowX, rowY, n, rows, out, pitch);
}

}  // namespace kelm
