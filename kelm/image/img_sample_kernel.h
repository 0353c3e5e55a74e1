// The per-pixel arithmetic of the samplers (kelm/image/img_sample.h), written once and shared by
// the single-pixel samplers and the row loops of Stretch, so that both give the same bits.
// Internal to kelm/image: include it only from the sampler and stretch sources.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kelm/image/img_sample.h"
#include "kelm/image/pixel_types.h"

namespace kelm::sample_detail {

// The Div255 expression (t + ((t + 1) >> 8) + 1) >> 8, taken as written also beyond 65025,
// where it is no longer an exact division; 64-bit so that 16-bit products cannot wrap.
constexpr uint64_t Div255x(uint64_t t) { return (t + ((t + 1) >> 8) + 1) >> 8; }

template <class P>
inline constexpr bool kColour = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

// ---- Bilinear ----

// Weights of (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) from the 8-bit fractions; they
// always sum to 255.
struct BilinearWeights {
  uint32_t w00, w10, w01, w11;
};
constexpr BilinearWeights WeightsOf(uint32_t fx, uint32_t fy) {
  const uint32_t w00 = ((255 - fy) * (256 - fx)) >> 8;
  const uint32_t w10 = ((255 - fy) * (fx + 1)) >> 8;
  const uint32_t w01 = ((256 - fx) * fy) >> 8;
  return {w00, w10, w01, 255 - w00 - w10 - w01};
}

// 8-bit: four equal pixels come back as they are; else Div255 of the weighted sum.
inline TBpp8 Bilinear(TBpp8 a, TBpp8 b, TBpp8 c, TBpp8 d, BilinearWeights w) {
  if (a == b && a == c && a == d) return a;
  const uint32_t s = a.v * w.w00 + b.v * w.w10 + c.v * w.w01 + d.v * w.w11;
  return TBpp8{uint8_t(Div255x(s))};
}

// 16-bit: the weighted sum / 255, exactly (the Div255 expression would turn 65535 into 65534).
inline TBpp16 Bilinear(TBpp16 a, TBpp16 b, TBpp16 c, TBpp16 d, BilinearWeights w) {
  const uint32_t s = a.v * w.w00 + b.v * w.w10 + c.v * w.w01 + d.v * w.w11;
  return TBpp16{uint16_t(s / 255)};
}

// The four channels of a 32-bit pixel in four 16-bit lanes (B lowest), and back.
constexpr uint64_t kLaneOne = 0x0001000100010001ull;
constexpr uint64_t kLaneLow = 0x00FF00FF00FF00FFull;
constexpr uint64_t Spread(TBpp32 p) {
  uint64_t x = p.Value();
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  return (x | (x << 8)) & kLaneLow;
}
constexpr TBpp32 Gather(uint64_t x) {
  x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
  return TBpp32::FromValue(uint32_t(x | (x >> 16)));
}
// The Div255 expression in each lane; exact for lane values up to 65025, which never carry.
constexpr uint64_t Div255Lanes(uint64_t t) {
  const uint64_t u = ((t + kLaneOne) >> 8) & kLaneLow;
  return ((t + u + kLaneOne) >> 8) & kLaneLow;
}

// 32-bit, alpha as weight: k = alpha x weight, colour = sum(colour x k) / sum(k), alpha =
// Div255(sum(k)); 0 when nothing has alpha; four equal pixels come back as they are.
// With four equal alphas a > 0 the division by a x 255 is the exact Div255 of the weighted
// colour sum, so all four channels are taken at once in 16-bit lanes (the weights sum to 255,
// so no lane passes 65025).
[[gnu::always_inline]] inline TBpp32 Bilinear(TBpp32 a, TBpp32 b, TBpp32 c, TBpp32 d,
                                              BilinearWeights w) {
  if (a.a == b.a && a.a == c.a && a.a == d.a) {
    if (a.a == 0) return a == b && a == c && a == d ? a : TBpp32{};
    return Gather(Div255Lanes(Spread(a) * w.w00 + Spread(b) * w.w10 + Spread(c) * w.w01 +
                              Spread(d) * w.w11));
  }
  const uint32_t k0 = a.a * w.w00, k1 = b.a * w.w10, k2 = c.a * w.w01, k3 = d.a * w.w11;
  const uint32_t sum = k0 + k1 + k2 + k3;
  if (sum == 0) return TBpp32{};  // the pixels with alpha all have weight 0
  TBpp32 o;
  o.a = uint8_t(Div255x(sum));
  o.b = uint8_t((a.b * k0 + b.b * k1 + c.b * k2 + d.b * k3) / sum);
  o.g = uint8_t((a.g * k0 + b.g * k1 + c.g * k2 + d.g * k3) / sum);
  o.r = uint8_t((a.r * k0 + b.r * k1 + c.r * k2 + d.r * k3) / sum);
  return o;
}

// The four weights in 16-bit lanes, w00 lowest, as BilinearPairPacked takes them.
constexpr uint64_t PackWeights(BilinearWeights w) {
  return uint64_t{w.w00} | uint64_t{w.w10} << 16 | uint64_t{w.w01} << 32 | uint64_t{w.w11} << 48;
}
constexpr BilinearWeights UnpackWeights(uint64_t m) {
  return {uint32_t(m & 0xFFFF), uint32_t((m >> 16) & 0xFFFF), uint32_t((m >> 32) & 0xFFFF),
          uint32_t(m >> 48)};
}

// Bilinear of a = r0[0], b = r0[1], c = r1[0], d = r1[1]. Where the four alphas are equal and
// not 0 (every opaque area) the lane arithmetic above runs in SSE2, part of every x86-64:
// eight 16-bit lanes, top pair and bottom pair at once.
// The weights come packed (PackWeights), as a row loop prepares them for all its columns.
// The result is the pixel's 32-bit value (0xAARRGGBB), so that the caller's store does not
// take the pixel apart into bytes.
[[gnu::always_inline]] inline uint32_t BilinearPairPacked(const TBpp32* r0, const TBpp32* r1,
                                                          uint64_t packed) {
#if defined(__SSE2__)
  uint64_t ab, cd;
  std::memcpy(&ab, r0, 8);
  std::memcpy(&cd, r1, 8);
  const uint64_t x = ab ^ (ab >> 32), y = ab ^ cd;
  if ((((x | y) & 0xFF000000u) | (y & 0xFF00000000000000ull)) == 0 && (ab & 0xFF000000u) != 0) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i px = _mm_set_epi64x(int64_t(cd), int64_t(ab));
    const __m128i m0 = _mm_cvtsi64_si128(int64_t(packed));
    const __m128i m1 = _mm_unpacklo_epi16(m0, m0);
    const __m128i wt = _mm_unpacklo_epi32(m1, m1);
    const __m128i wb = _mm_unpackhi_epi32(m1, m1);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), wt),
                              _mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), wb));
    t = _mm_add_epi16(t, _mm_srli_si128(t, 8));
    const __m128i one = _mm_set1_epi16(1);
    const __m128i u = _mm_srli_epi16(_mm_add_epi16(t, one), 8);
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, u), one), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(t, t)));
  }
#endif
  return Bilinear(r0[0], r0[1], r1[0], r1[1], UnpackWeights(packed)).Value();
}

#if defined(__SSE2__)
// Two destination pixels at once, from (r0 + i0, r1 + i0) and (r0 + i1, r1 + i1) with packed
// weights p0 and p1: the same lane arithmetic as BilinearPairPacked. False (nothing written)
// unless all eight source alphas are equal and not 0.
[[gnu::always_inline]] inline bool BilinearTwo(const TBpp32* r0, const TBpp32* r1, int64_t i0,
                                               int64_t i1, uint64_t p0, uint64_t p1,
                                               uint64_t* out) {
  uint64_t a0, b0, a1, b1;
  std::memcpy(&a0, r0 + i0, 8);
  std::memcpy(&b0, r1 + i0, 8);
  std::memcpy(&a1, r0 + i1, 8);
  std::memcpy(&b1, r1 + i1, 8);
  // The first alpha in both pixel places; every alpha byte must equal it.
  const uint64_t alpha = (a0 & 0xFF000000u) * 0x100000001ull;
  if (alpha == 0 || (((a0 ^ alpha) | (b0 ^ alpha) | (a1 ^ alpha) | (b1 ^ alpha)) &
                     0xFF000000FF000000ull) != 0) {
    return false;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  const __m128i m = _mm_set_epi64x(int64_t(p1), int64_t(p0));
  const __m128i m0 = _mm_unpacklo_epi16(m, m);  // pixel 0: w00 w00 w10 w10 w01 w01 w11 w11
  const __m128i m1 = _mm_unpackhi_epi16(m, m);  // pixel 1
  __m128i t0 = _mm_add_epi16(
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a0)), zero),
                      _mm_unpacklo_epi32(m0, m0)),
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(b0)), zero),
                      _mm_unpackhi_epi32(m0, m0)));
  __m128i t1 = _mm_add_epi16(
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(a1)), zero),
                      _mm_unpacklo_epi32(m1, m1)),
      _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(b1)), zero),
                      _mm_unpackhi_epi32(m1, m1)));
  __m128i t = _mm_add_epi16(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
  const __m128i u = _mm_srli_epi16(_mm_add_epi16(t, one), 8);
  t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, u), one), 8);
  *out = uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(t, t)));
  return true;
}
#endif

#if defined(__x86_64__)
// The Div255 expression (x + ((x + 1) >> 8) + 1) >> 8 in 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i Div255x8(__m256i x) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(x, one), 8);
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, q), one), 8);
}

// Whether all sixteen source alphas of four blocks (top and bottom pairs as Bilinear4 takes
// them) agree and are not 0: where they do, Bilinear4 gives each pixel's BilinearPairPacked.
__attribute__((target("avx2"), always_inline)) inline bool SameAlpha4(__m256i top, __m256i bottom) {
  const __m256i alphaBytes = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i alpha = _mm256_and_si256(top, alphaBytes);
  const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(alpha));
  const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(alpha, first),
                                        _mm256_cmpeq_epi32(_mm256_and_si256(bottom, alphaBytes), first));
  return _mm256_movemask_epi8(same) == -1 && _mm_cvtsi128_si32(_mm256_castsi256_si128(alpha)) != 0;
}

// WeightsOf for eight pixels in 32-bit lanes, from their 8-bit fractions fx, fy.
struct BilinearWeights8 {
  __m256i w00, w10, w01, w11;
};
__attribute__((target("avx2"), always_inline)) inline BilinearWeights8 WeightsOf8(__m256i fx, __m256i fy) {
  const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256), c1 = _mm256_set1_epi32(1);
  const __m256i up = _mm256_sub_epi32(c255, fy);
  const __m256i left = _mm256_sub_epi32(c256, fx), right = _mm256_add_epi32(fx, c1);
  const __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi32(up, left), 8);
  const __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi32(up, right), 8);
  const __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi32(left, fy), 8);
  return {w00, w10, w01, _mm256_sub_epi32(_mm256_sub_epi32(_mm256_sub_epi32(c255, w00), w10), w01)};
}

// The same for four pixels: the lower lanes of WeightsOf8.
struct BilinearWeights4 {
  __m128i w00, w10, w01, w11;
};
__attribute__((target("avx2"), always_inline)) inline BilinearWeights4 WeightsOf4(__m128i fx, __m128i fy) {
  const BilinearWeights8 k = WeightsOf8(_mm256_zextsi128_si256(fx), _mm256_zextsi128_si256(fy));
  return {_mm256_castsi256_si128(k.w00), _mm256_castsi256_si128(k.w10), _mm256_castsi256_si128(k.w01),
          _mm256_castsi256_si128(k.w11)};
}

// Bilinear4 from weights already laid out as PackWeights has them for pixels 0 .. 3: (top,
// bottom) per 64 bits.
__attribute__((target("avx2"), always_inline)) inline __m128i Bilinear4Packed(__m256i top, __m256i bottom,
                                                                             __m256i w) {
  // Per pair of pixels (B0 G0 R0 A0 B1 G1 R1 A1): channel by channel, left pixel first.
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i t = _mm256_shuffle_epi8(top, order), u = _mm256_shuffle_epi8(bottom, order);
  // Pixels 0 and 2, then 1 and 3: B G R A sums in 32-bit lanes.
  const __m256i s0 = _mm256_add_epi32(
      _mm256_madd_epi16(_mm256_unpacklo_epi8(t, zero), _mm256_shuffle_epi32(w, 0x00)),
      _mm256_madd_epi16(_mm256_unpacklo_epi8(u, zero), _mm256_shuffle_epi32(w, 0x55)));
  const __m256i s1 = _mm256_add_epi32(
      _mm256_madd_epi16(_mm256_unpackhi_epi8(t, zero), _mm256_shuffle_epi32(w, 0xAA)),
      _mm256_madd_epi16(_mm256_unpackhi_epi8(u, zero), _mm256_shuffle_epi32(w, 0xFF)));
  const __m256i words = _mm256_packus_epi32(Div255x8(s0), Div255x8(s1));
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
}

// Four bilinear pixels at once, where SameAlpha4 holds: the same sums as the SSE2 lanes of
// BilinearPairPacked (each at most 255 x 255, so 32-bit lanes hold them exactly as 16-bit lanes
// do). top and bottom hold the source pairs (p, p + 1) of pixels 0, 1 in the low half and 2, 3
// in the high half; fx, fy the 8-bit fractions of the four pixels. The weights are WeightsOf's,
// made in the lanes.
__attribute__((target("avx2"), always_inline)) inline __m128i Bilinear4(__m256i top, __m256i bottom,
                                                                       __m128i fx, __m128i fy) {
  const BilinearWeights4 k = WeightsOf4(fx, fy);
  const __m128i tw = _mm_or_si128(k.w00, _mm_slli_epi32(k.w10, 16));
  const __m128i bw = _mm_or_si128(k.w01, _mm_slli_epi32(k.w11, 16));
  const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(tw, bw)),
                                            _mm_unpackhi_epi32(tw, bw), 1);
  return Bilinear4Packed(top, bottom, w);
}
#endif

// 64-bit: the same on 16-bit channels with 64-bit colour sums; alpha = sum(k) / 255 exactly.
inline TBpp64 Bilinear(TBpp64 a, TBpp64 b, TBpp64 c, TBpp64 d, BilinearWeights w) {
  const uint64_t k0 = uint64_t{a.a} * w.w00, k1 = uint64_t{b.a} * w.w10;
  const uint64_t k2 = uint64_t{c.a} * w.w01, k3 = uint64_t{d.a} * w.w11;
  const uint64_t sum = k0 + k1 + k2 + k3;
  if (sum == 0) return TBpp64{};
  TBpp64 o;
  o.a = uint16_t(sum / 255);
  o.b = uint16_t((a.b * k0 + b.b * k1 + c.b * k2 + d.b * k3) / sum);
  o.g = uint16_t((a.g * k0 + b.g * k1 + c.g * k2 + d.g * k3) / sum);
  o.r = uint16_t((a.r * k0 + b.r * k1 + c.r * k2 + d.r * k3) / sum);
  return o;
}

// ---- Bicubic ----

// q holds the 4 x 4 block row by row (rows y - 1 .. y + 2, columns x - 1 .. x + 2).
template <class P>
inline P Bicubic(const P* q, float tx, float ty) {
  const P r0 = CBicubicFloat::Get4(q[0], q[1], q[2], q[3], tx);
  const P r1 = CBicubicFloat::Get4(q[4], q[5], q[6], q[7], tx);
  const P r2 = CBicubicFloat::Get4(q[8], q[9], q[10], q[11], tx);
  const P r3 = CBicubicFloat::Get4(q[12], q[13], q[14], q[15], tx);
  return CBicubicFloat::Get4(r0, r1, r2, r3, ty);
}

// The 8-bit fraction as the float t of Get4 (255, not 256: a fraction of 255 is exactly 1).
inline float Fraction(int64_t pos) { return float((pos >> 8) & 255) / 255.0f; }

// ---- Area cover ----

// The coverage (0..255 scale, signed) of the source columns of one destination column; rows
// use the same record. Edges are the 16.16 box ends; first/last are the clamped indices.
struct CoverSpan {
  int64_t first = 0;
  int64_t last = -1;
  int32_t firstWeight = 0;  // 255 - fraction of the box start
  int32_t lastLoss = 0;     // 255 - fraction of the (unclamped) box end

  static CoverSpan Of(int64_t index, int64_t step, int64_t size) {
    CoverSpan s;
    const int64_t p0 = index * step;
    const int64_t p1 = p0 + step;
    s.first = p0 >> 16;
    s.last = std::min(p1 >> 16, size - 1);
    s.firstWeight = 255 - int32_t((p0 >> 8) & 255);
    // A box that runs past the image is cut there: its last pixel is covered to its end.
    s.lastLoss = (p1 >> 16) > s.last ? 0 : 255 - int32_t((p1 >> 8) & 255);
    return s;
  }
  int32_t Weight(int64_t i) const {
    return (i == first ? firstWeight : 255) - (i == last ? lastLoss : 0);
  }
  bool Edge(int64_t i) const { return i == first || i == last; }
};

// Weight of an edge pixel from its row and column coverage: raised to 255 when 255 or less, so
// that the pixel just past a box end on a pixel boundary still counts a little.
constexpr uint32_t EdgeWeight(int32_t rowWeight, int32_t columnWeight) {
  const int32_t f = rowWeight * columnWeight;
  return f <= 255 ? 255u : uint32_t(f);
}

// Sums of one destination pixel. Interior pixels (weight 65025) contribute value x 255; edge
// pixels the Div255 expression of value x weight. "same" stays true while every value (alpha
// for colour) equals the first pixel's.
template <class P>
struct CoverSum;

template <class P>
  requires(!kColour<P>)
struct CoverSum<P> {
  uint64_t k = 0;
  uint64_t f = 0;
  uint32_t first = 0;
  uint32_t diff = 0;

  void Start(P p) { first = p.v; }
  void Edge(P p, uint32_t w) {
    k += Div255x(uint64_t{p.v} * w);
    f += w;
    diff |= p.v ^ first;
  }
  void EdgeRun(const P* p, int64_t n, uint32_t w) {
    for (int64_t i = 0; i < n; ++i) Edge(p[i], w);
  }
  void Interior(const P* p, int64_t n) {
    // Chunks keep the running sum in 32 bits (65535 x 32768 < 2^31 x 2): the loop vectorises.
    while (n > 0) {
      const int m = int(std::min<int64_t>(n, 32768));
      uint32_t s = 0, d = 0;
      for (int i = 0; i < m; ++i) {
        s += p[i].v;
        d |= p[i].v ^ first;
      }
      k += uint64_t{s} * 255;
      f += uint64_t(m) * 65025;
      diff |= d;
      p += m;
      n -= m;
    }
  }
  P Result() const {
    if (k == 0) return P{};
    if (diff == 0) return P{decltype(P{}.v)(first)};
    return P{decltype(P{}.v)(k * 255 / f)};
  }
};

template <>
struct CoverSum<TBpp32> {
  uint64_t k = 0, f = 0, b = 0, g = 0, r = 0;
  // Interior pixels unscaled (alpha, channel x alpha, count): x 255 and x 65025 once, at the end.
  uint64_t ia = 0, ib = 0, ig = 0, ir = 0, in = 0;
  uint32_t first = 0;
  uint32_t diff = 0;

  void Start(TBpp32 p) { first = p.a; }
  void Edge(TBpp32 p, uint32_t w) {
    const uint64_t c = Div255x(uint64_t{p.a} * w);
    k += c;
    f += w;
    b += p.b * c;
    g += p.g * c;
    r += p.r * c;
    diff |= p.a ^ first;
  }
  // Pixels of one weight w (the inner columns of the box's first or last row).
  void EdgeRun(const TBpp32* p, int64_t n, uint32_t w) {
    // value x w <= 255 x 65025 fits 32 bits; the Div255 expression of it too.
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t t = p[i].a * w;
      const uint32_t c = (t + ((t + 1) >> 8) + 1) >> 8;
      k += c;
      b += uint64_t{p[i].b} * c;
      g += uint64_t{p[i].g} * c;
      r += uint64_t{p[i].r} * c;
      diff |= p[i].a ^ first;
    }
    f += uint64_t(n) * w;
  }
  void Interior(const TBpp32* p, int64_t n) {
    in += uint64_t(n);
    // Chunks of 32-bit lane sums (255 x 255 x 32768 < 2^32) vectorise.
    while (n > 0) {
      const int m = int(std::min<int64_t>(n, 32768));
      uint32_t sa = 0, sb = 0, sg = 0, sr = 0, d = 0;
      for (int i = 0; i < m; ++i) {
        const uint32_t a = p[i].a;
        sa += a;
        sb += p[i].b * a;
        sg += p[i].g * a;
        sr += p[i].r * a;
        d |= a ^ first;
      }
      ia += sa;
      ib += sb;
      ig += sg;
      ir += sr;
      diff |= d;
      p += m;
      n -= m;
    }
  }
  TBpp32 Result() const {
    const uint64_t kk = k + ia * 255;
    if (kk == 0) return TBpp32{};
    const uint64_t ff = f + in * 65025;
    TBpp32 o;
    o.b = uint8_t((b + ib * 255) / kk);
    o.g = uint8_t((g + ig * 255) / kk);
    o.r = uint8_t((r + ir * 255) / kk);
    o.a = diff == 0 ? uint8_t(first) : uint8_t(std::min<uint64_t>(kk * 255 / ff, 255));
    return o;
  }
};

// 64-bit colour: a channel x contribution reaches 2^48 per pixel, so the channel sums are
// 128-bit (64-bit sums would wrap past some 65000 covered pixels).
template <>
struct CoverSum<TBpp64> {
  __extension__ using U128 = unsigned __int128;
  uint64_t k = 0, f = 0;
  U128 b = 0, g = 0, r = 0;
  uint32_t first = 0;
  uint32_t diff = 0;

  void Start(TBpp64 p) { first = p.a; }
  void Edge(TBpp64 p, uint32_t w) {
    const uint64_t c = Div255x(uint64_t{p.a} * w);
    k += c;
    f += w;
    b += U128(uint64_t{p.b} * c);
    g += U128(uint64_t{p.g} * c);
    r += U128(uint64_t{p.r} * c);
    diff |= p.a ^ first;
  }
  void EdgeRun(const TBpp64* p, int64_t n, uint32_t w) {
    for (int64_t i = 0; i < n; ++i) Edge(p[i], w);
  }
  void Interior(const TBpp64* p, int64_t n) {
    // 64-bit lane sums of channel x alpha (< 2^32 each) over chunks of 2^16 pixels.
    while (n > 0) {
      const int m = int(std::min<int64_t>(n, 65536));
      uint64_t sa = 0, sb = 0, sg = 0, sr = 0;
      uint32_t d = 0;
      for (int i = 0; i < m; ++i) {
        const uint64_t a = p[i].a;
        sa += a;
        sb += p[i].b * a;
        sg += p[i].g * a;
        sr += p[i].r * a;
        d |= uint32_t(a) ^ first;
      }
      k += sa * 255;
      b += U128(sb) * 255;
      g += U128(sg) * 255;
      r += U128(sr) * 255;
      f += uint64_t(m) * 65025;
      diff |= d;
      p += m;
      n -= m;
    }
  }
  TBpp64 Result() const {
    if (k == 0) return TBpp64{};
    TBpp64 o;
    o.b = uint16_t(b / k);
    o.g = uint16_t(g / k);
    o.r = uint16_t(r / k);
    // k can exceed 2^64 / 255 only beyond 2^48 / 65025 covered pixels: checked in 128 bits.
    o.a = diff == 0 ? uint16_t(first) : uint16_t(std::min<U128>(U128(k) * 255 / f, 65535));
    return o;
  }
};

// Adds source row `row` of the box (coverage rowWeight, edge when it is the box's first or last
// row) to the sums of one destination pixel whose columns are `cols`; px(c) reads column c of
// that row. Always inlined: a caller summing a pixel over several rows keeps the sums in
// registers only when every row's call is.
template <class P, class Get>
[[gnu::always_inline]] inline void CoverRow(CoverSum<P>& sum, const CoverSpan& cols,
                                            int32_t rowWeight, bool edgeRow, Get px) {
  if (cols.first > cols.last) return;
  // Off the box's first and last row the row counts fully; its pixels weigh like those of the
  // first and last column only at the two ends.
  const int32_t rw = edgeRow ? rowWeight : 255;
  sum.Edge(px(cols.first), EdgeWeight(rw, cols.Weight(cols.first)));
  if (cols.last == cols.first) return;
  const int64_t inner = cols.last - cols.first - 1;
  if (inner > 0) {
    if constexpr (requires { px.Span(int64_t{0}); }) {
      if (edgeRow) {
        sum.EdgeRun(px.Span(cols.first + 1), inner, EdgeWeight(rowWeight, 255));
      } else {
        sum.Interior(px.Span(cols.first + 1), inner);
      }
    } else {
      for (int64_t c = cols.first + 1; c < cols.last; ++c) {
        const P v = px(c);
        if (edgeRow) {
          sum.Edge(v, EdgeWeight(rowWeight, 255));
        } else {
          sum.Interior(&v, 1);
        }
      }
    }
  }
  sum.Edge(px(cols.last), EdgeWeight(rw, cols.Weight(cols.last)));
}

// A row of pixels seen from source column `base` on: what CoverRow reads in the row loops.
template <class P>
struct RowView {
  const P* p;
  int64_t base;
  P operator()(int64_t c) const { return p[c - base]; }
  const P* Span(int64_t c) const { return p + (c - base); }
};

}  // namespace kelm::sample_detail
