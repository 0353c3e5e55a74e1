// The 8-bit Normal row in AVX2 lanes of 16 bits, with fewer products than the plain loop: the
// multiplier is what bounds it (one 16-lane product a cycle on Zen 3).
//
// Two exact identities carry it. For a <= 254 and v <= 255,
//   floor(a·v / 255) = (v·M(a)) >> 16,  M(a) = ceil(a·65536 / 255) <= 65279,
// since v·M(a) / 65536 exceeds a·v / 255 by less than 256 / 65536 < 1 / 255, and a·v / 255 lies
// at least 1 / 255 below the next integer: w = div255(O·s) is one multiply-high. And with
// w + (255 - w) = 255, the Normal result over a layer value D is
//   div255(C·w + D·(255 - w)) = D + floor((C - D)·w / 255)          for C >= D,
//                             = C + floor((D - C)·(255 - w) / 255)  for C < D,
// one more multiply-high (or none at |C - D| = 255, where the floor is the factor itself).
#include <immintrin.h>

#include <cstdint>

#include "kelm/base/numeric.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm::blt8_detail {

namespace {

inline uint16_t Div255Hi16(uint16_t t) { return uint16_t(uint16_t((uint32_t{t} * 0x8081u) >> 16) >> 7); }

// ceil(a·65536 / 255) for a <= 254.
inline uint16_t Reciprocal255(uint32_t a) { return uint16_t((a * 65536 + 254) / 255); }

// The plain loop's pixel, for the tails.
inline uint8_t NormalPixel(uint32_t D, uint32_t s, uint32_t c, uint32_t op) {
  const uint16_t w = op == 255 ? uint16_t(s) : Div255Hi16(uint16_t(op * s));
  return uint8_t(Div255Hi16(uint16_t(c * w + D * (255 - w))));
}

template <bool kFull>
__attribute__((target("avx2"))) void NormalRowAvx2(uint8_t* d, const uint8_t* s, int n, uint32_t C, uint32_t op) {
  const __m256i m = _mm256_set1_epi16(short(kFull ? 0 : Reciprocal255(op)));
  const __m256i c = _mm256_set1_epi16(short(C)), k = _mm256_set1_epi16(short(0x8081));
  const __m256i ff = _mm256_set1_epi16(255), z = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i r[2];
    for (int h = 0; h < 2; ++h) {
      // In-lane widening, undone by the in-lane pack below.
      const __m256i sw = h == 0 ? _mm256_unpacklo_epi8(sv, z) : _mm256_unpackhi_epi8(sv, z);
      const __m256i dw = h == 0 ? _mm256_unpacklo_epi8(dv, z) : _mm256_unpackhi_epi8(dv, z);
      const __m256i w = kFull ? sw : _mm256_mulhi_epu16(sw, m);
      const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(c, w), _mm256_mullo_epi16(dw, _mm256_xor_si256(w, ff)));
      r[h] = _mm256_srli_epi16(_mm256_mulhi_epu16(t, k), 7);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(r[0], r[1]));
  }
  for (; i < n; ++i) d[i] = NormalPixel(d[i], s[i], C, op);
}

__attribute__((target("avx2"))) void NormalRow8Avx2Form(uint8_t* d, const uint8_t* s, int n, uint32_t C,
                                                        uint32_t op) {
  if (op == 255) {
    NormalRowAvx2<true>(d, s, n, C, op);
  } else {
    NormalRowAvx2<false>(d, s, n, C, op);
  }
}

// kFull: opacity 255 (w = s). kSpan: |C - D| = 255 (the second floor is its factor).
template <bool kFull, bool kSpan>
__attribute__((target("avx2"))) void NormalFlatRowAvx2(uint8_t* d, const uint8_t* s, int n, uint32_t C,
                                                       uint32_t op, uint32_t D) {
  const bool up = C >= D;
  const uint32_t a = up ? C - D : D - C;
  const __m256i m = _mm256_set1_epi16(short(kFull ? 0 : Reciprocal255(op)));
  const __m256i ma = _mm256_set1_epi16(short(kSpan ? 0 : Reciprocal255(a)));
  const __m256i base = _mm256_set1_epi16(short(up ? D : C)), flip = _mm256_set1_epi16(short(up ? 0 : 255));
  const __m256i z = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i r[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i sw = h == 0 ? _mm256_unpacklo_epi8(sv, z) : _mm256_unpackhi_epi8(sv, z);
      const __m256i v = _mm256_xor_si256(kFull ? sw : _mm256_mulhi_epu16(sw, m), flip);
      r[h] = _mm256_add_epi16(base, kSpan ? v : _mm256_mulhi_epu16(v, ma));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(r[0], r[1]));
  }
  for (; i < n; ++i) d[i] = NormalPixel(D, s[i], C, op);
}

__attribute__((target("avx2"))) void NormalFlatRow8Avx2Form(uint8_t* d, const uint8_t* s, int n, uint32_t C,
                                                            uint32_t op, uint32_t D) {
  C &= 255;
  D &= 255;
  const bool span = (C > D ? C - D : D - C) == 255;
  if (op == 255) {
    span ? NormalFlatRowAvx2<true, true>(d, s, n, C, op, D) : NormalFlatRowAvx2<true, false>(d, s, n, C, op, D);
  } else {
    span ? NormalFlatRowAvx2<false, true>(d, s, n, C, op, D) : NormalFlatRowAvx2<false, false>(d, s, n, C, op, D);
  }
}

}  // namespace

TNormalRow8Form NormalRow8Avx2() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return {};
  return {NormalRow8Avx2Form, NormalFlatRow8Avx2Form};
}

}  // namespace kelm::blt8_detail
