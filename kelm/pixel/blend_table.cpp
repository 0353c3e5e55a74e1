/*
 * Computes the square-root and gamma lookup tables, the 2x2 averages, the two-pixel mixes and the
 * tile-row fills. The table object owns its arrays and publishes them through plain pointers; the
 * gamma averages receive such pointers as arguments, so they hold no state and work with any
 * matching pair of tables. Results are truncated throughout, never rounded. The 32-bit averages
 * weight by full alpha and the 64-bit ones by quartered alpha, so the two depths can differ
 * slightly for the same picture.
 */
#include "kelm/pixel/blend_table.h"

#include <cmath>

namespace kelm {

namespace {

// trunc(pow(i / max, exponent) * max); entry 0 is 0 without calling pow.
template <class T>
std::unique_ptr<T[]> PowerTable(int size, double exponent) {
  auto table = std::make_unique<T[]>(size);
  const double max = size - 1;
  table[0] = 0;
  // A positive exponent keeps every result within 0..max, so the cast cannot overflow, and the
  // last entry is exactly max. Truncation loses detail: with 256 entries and exponent 1.8, inputs
  // 1..11 become 0 and 128 becomes 73, which the inverse table returns as 127.
  for (int i = 1; i < size; ++i) table[i] = T(std::pow(i / max, exponent) * max);
  return table;
}

}  // namespace

CBlendTable::CBlendTable() : sqrt_(std::make_unique<uint8_t[]>(256)) {
  sqrt_[0] = 0;
  for (int i = 1; i < 256; ++i) sqrt_[i] = uint8_t(std::sqrt(i / 255.0) * 255.0);
  sqrtTable = sqrt_.get();
  SetGamma(kGamma);
}

// Each assignment frees the previous array, so pointers copied out before a call dangle after it;
// the public pointers are refreshed only at the end.
void CBlendTable::SetGamma(double exponent) {
  to8_ = PowerTable<uint8_t>(256, exponent);
  from8_ = PowerTable<uint8_t>(256, 1.0 / exponent);
  to16_ = PowerTable<uint64_t>(65536, exponent);
  from16_ = PowerTable<uint64_t>(65536, 1.0 / exponent);
  toLinear8 = to8_.get();
  fromLinear8 = from8_.get();
  toLinear16 = to16_.get();
  fromLinear16 = from16_.get();
}

// One opaque pixel of blue 200 among three fully transparent ones gives blue 200 * 255 / 255 = 200
// at alpha 255 / 4 = 63, so hidden colours do not bleed in. An alpha sum of 1 to 3 keeps its
// colour although the alpha truncates to 0.
TBpp32 PixelGetAverage2x2(const TBpp32* p, int stride) {
  const TBpp32& p0 = p[0];
  const TBpp32& p1 = p[1];
  const TBpp32& p2 = p[stride];
  const TBpp32& p3 = p[stride + 1];
  const uint32_t s = uint32_t(p0.a) + p1.a + p2.a + p3.a;
  if (s == 0) return TBpp32{};
  if (s == 1020) {
    return TBpp32{uint8_t((uint32_t(p0.b) + p1.b + p2.b + p3.b) / 4),
                  uint8_t((uint32_t(p0.g) + p1.g + p2.g + p3.g) / 4),
                  uint8_t((uint32_t(p0.r) + p1.r + p2.r + p3.r) / 4), 255};
  }
  auto weighted = [&](uint8_t TBpp32::*c) {
    return uint8_t((uint32_t(p0.*c) * p0.a + uint32_t(p1.*c) * p1.a + uint32_t(p2.*c) * p2.a +
                    uint32_t(p3.*c) * p3.a) /
                   s);
  };
  return TBpp32{weighted(&TBpp32::b), weighted(&TBpp32::g), weighted(&TBpp32::r),
                uint8_t(s / 4)};
}

TBpp64 PixelGetAverage2x2(const TBpp64* p, int stride) {
  const TBpp64& p0 = p[0];
  const TBpp64& p1 = p[1];
  const TBpp64& p2 = p[stride];
  const TBpp64& p3 = p[stride + 1];
  const uint64_t s = uint64_t(p0.a) + p1.a + p2.a + p3.a;
  if (s == 0) return TBpp64{};
  // Needed for exactness, not just speed: the quartered weights of an opaque block are 16383 each,
  // so white would come out as 65532 through the weighted path.
  if (s == 262140) {
    return TBpp64{uint16_t((uint64_t(p0.b) + p1.b + p2.b + p3.b) / 4),
                  uint16_t((uint64_t(p0.g) + p1.g + p2.g + p3.g) / 4),
                  uint16_t((uint64_t(p0.r) + p1.r + p2.r + p3.r) / 4), 65535};
  }
  // A sum of 1 to 3 gives 0 here and must return before the division by a.
  const uint64_t a = s / 4;
  if (a == 0) return TBpp64{};
  // Quartered weights keep the products small; they sum to up to 3 less than a, so nearly
  // transparent pixels darken the result slightly. Stored files were made this way.
  const uint64_t w0 = p0.a / 4, w1 = p1.a / 4, w2 = p2.a / 4, w3 = p3.a / 4;
  auto weighted = [&](uint16_t TBpp64::*c) {
    return uint16_t((p0.*c * w0 + p1.*c * w1 + p2.*c * w2 + p3.*c * w3) / a);
  };
  return TBpp64{weighted(&TBpp64::b), weighted(&TBpp64::g), weighted(&TBpp64::r), uint16_t(a)};
}

TBpp32 PixelGetAverage2x2Gamma(const TBpp32* p, int stride, const uint8_t* toLinear,
                               const uint8_t* fromLinear) {
  const TBpp32& p0 = p[0];
  const TBpp32& p1 = p[1];
  const TBpp32& p2 = p[stride];
  const TBpp32& p3 = p[stride + 1];
  const uint32_t s = uint32_t(p0.a) + p1.a + p2.a + p3.a;
  if (s == 0) return TBpp32{};
  if (s == 1020) {
    auto mean = [&](uint8_t TBpp32::*c) {
      return fromLinear[(uint32_t(toLinear[p0.*c]) + toLinear[p1.*c] + toLinear[p2.*c] +
                         toLinear[p3.*c]) /
                        4];
    };
    return TBpp32{mean(&TBpp32::b), mean(&TBpp32::g), mean(&TBpp32::r), 255};
  }
  auto weighted = [&](uint8_t TBpp32::*c) {
    return fromLinear[((uint32_t(toLinear[p0.*c]) * p0.a + uint32_t(toLinear[p1.*c]) * p1.a +
                        uint32_t(toLinear[p2.*c]) * p2.a + uint32_t(toLinear[p3.*c]) * p3.a) /
                       s) &
                      255];
  };
  return TBpp32{weighted(&TBpp32::b), weighted(&TBpp32::g), weighted(&TBpp32::r),
                uint8_t(s / 4)};
}

TBpp64 PixelGetAverage2x2Gamma(const TBpp64* p, int stride, const uint64_t* toLinear,
                               const uint64_t* fromLinear) {
  const TBpp64& p0 = p[0];
  const TBpp64& p1 = p[1];
  const TBpp64& p2 = p[stride];
  const TBpp64& p3 = p[stride + 1];
  const uint64_t s = uint64_t(p0.a) + p1.a + p2.a + p3.a;
  if (s == 0) return TBpp64{};
  if (s == 262140) {
    // Table entries are 64 bits wide, so the mask keeps the index within the 65536 entries
    // whatever table is passed.
    auto mean = [&](uint16_t TBpp64::*c) {
      return uint16_t(
          fromLinear[((toLinear[p0.*c] + toLinear[p1.*c] + toLinear[p2.*c] + toLinear[p3.*c]) /
                      4) &
                     65535]);
    };
    return TBpp64{mean(&TBpp64::b), mean(&TBpp64::g), mean(&TBpp64::r), 65535};
  }
  const uint64_t a = s / 4;
  if (a == 0) return TBpp64{};
  const uint64_t w0 = p0.a / 4, w1 = p1.a / 4, w2 = p2.a / 4, w3 = p3.a / 4;
  auto weighted = [&](uint16_t TBpp64::*c) {
    return uint16_t(fromLinear[((toLinear[p0.*c] * w0 + toLinear[p1.*c] * w1 +
                                 toLinear[p2.*c] * w2 + toLinear[p3.*c] * w3) /
                                a) &
                               65535]);
  };
  return TBpp64{weighted(&TBpp64::b), weighted(&TBpp64::g), weighted(&TBpp64::r), uint16_t(a)};
}

// Source alpha is ignored, so the colour of transparent pixels counts in full: one white pixel
// among three zero ones gives 63 at alpha 255.
TBpp32 PixelGetAverage2x2Fast(const TBpp32* p, int stride) {
  const TBpp32& p0 = p[0];
  const TBpp32& p1 = p[1];
  const TBpp32& p2 = p[stride];
  const TBpp32& p3 = p[stride + 1];
  return TBpp32{uint8_t((uint32_t(p0.b) + p1.b + p2.b + p3.b) / 4),
                uint8_t((uint32_t(p0.g) + p1.g + p2.g + p3.g) / 4),
                uint8_t((uint32_t(p0.r) + p1.r + p2.r + p3.r) / 4), 255};
}

TBpp64 PixelGetAverage2x2Fast(const TBpp64* p, int stride) {
  const TBpp64& p0 = p[0];
  const TBpp64& p1 = p[1];
  const TBpp64& p2 = p[stride];
  const TBpp64& p3 = p[stride + 1];
  return TBpp64{uint16_t((uint64_t(p0.b) + p1.b + p2.b + p3.b) / 4),
                uint16_t((uint64_t(p0.g) + p1.g + p2.g + p3.g) / 4),
                uint16_t((uint64_t(p0.r) + p1.r + p2.r + p3.r) / 4), 65535};
}

// Value 100 at alpha 255 mixed with 200 at alpha 85 gives (17000 + 25500) / 340 = 125, at alpha
// 170.
TBpp32 PixelMix(const TBpp32* a, const TBpp32* b) {
  const uint32_t s = uint32_t(a->a) + b->a;
  if (s == 0) return TBpp32{};
  auto mix = [&](uint8_t TBpp32::*c) {
    return uint8_t((uint32_t(b->*c) * b->a + uint32_t(a->*c) * a->a) / s);
  };
  return TBpp32{mix(&TBpp32::b), mix(&TBpp32::g), mix(&TBpp32::r), uint8_t(s / 2)};
}

// The 64-bit casts matter: two full-scale products together exceed 32 bits.
TBpp64 PixelMix(const TBpp64* a, const TBpp64* b) {
  const uint64_t s = uint64_t(a->a) + b->a;
  if (s == 0) return TBpp64{};
  auto mix = [&](uint16_t TBpp64::*c) {
    return uint16_t((uint64_t(b->*c) * b->a + uint64_t(a->*c) * a->a) / s);
  };
  return TBpp64{mix(&TBpp64::b), mix(&TBpp64::g), mix(&TBpp64::r), uint16_t(s / 2)};
}

// Only bit 0 of the value counts, and it is spread over all eight pixels of each byte. The size
// check keeps a negative count from turning into a huge size_t.
void FillTileLine(uint8_t* row, int bytes, TBpp1 value) {
  if (bytes > 0) std::memset(row, (value.v & 1) ? 255 : 0, size_t(bytes));
}

void FillTileLine(uint8_t* row, int bytes, TBpp8 value) {
  if (bytes > 0) std::memset(row, value.v, size_t(bytes));
}

namespace {

// Whole pixels only; a zero value clears every byte, the remainder included.
template <class T>
void FillWide(uint8_t* row, int bytes, const T& value) {
  if (bytes <= 0) return;
  if (value == T{}) {
    std::memset(row, 0, size_t(bytes));
    return;
  }
  // Ten bytes of a nonzero 32-bit value give n = 2, leaving the last two bytes as they were.
  const int n = bytes / int(sizeof(T));
  // The row is a byte pointer with no promised alignment, which memcpy tolerates.
  for (int i = 0; i < n; ++i) std::memcpy(row + size_t(i) * sizeof(T), &value, sizeof(T));
}

}  // namespace

void FillTileLine(uint8_t* row, int bytes, TBpp16 value) { FillWide(row, bytes, value); }
void FillTileLine(uint8_t* row, int bytes, TBpp32 value) { FillWide(row, bytes, value); }
void FillTileLine(uint8_t* row, int bytes, TBpp64 value) { FillWide(row, bytes, value); }

}  // namespace kelm
