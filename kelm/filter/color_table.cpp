/*
 * Builds lookup tables for point filters and applies them to the pixels of one image. The table
 * makers are templates on the entry type, so the 8-bit and 16-bit versions share one formula
 * scaled by kMax, and several of them pass through Fill, which clamps each computed value. A
 * caller makes its tables first and then hands them to a Transform overload, which maps every
 * pixel outright or blends the mapped value in by mask weight. No state is kept between calls.
 */
#include "kelm/filter/color_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelm/filter/table_blend.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"

namespace kelm {

namespace {

// trunc(v) clamped to 0..n; NaN gives 0.
int ToEntry(double v, int n) {
  // Written as a negated test so that NaN, for which every comparison is false, leaves here with
  // the zeros and negatives. After the next test v lies strictly between 0 and n, so the
  // conversion to int is always defined.
  if (!(v > 0)) return 0;
  if (v >= n) return n;
  return int(v);
}

// Both the highest level and the last index of a table, which therefore has kMax + 1 entries.
template <class E>
constexpr int kMax = std::is_same_v<E, uint8_t> ? 255 : 65535;

// The index is an int because a counter of type E would wrap at kMax and never end the loop.
template <class E, class F>
void Fill(E* table, F entry) {
  for (int i = 0; i <= kMax<E>; ++i) table[i] = E(ToEntry(entry(i), kMax<E>));
}

template <class E>
void NegaPosi(E* table) {
  for (int i = 0; i <= kMax<E>; ++i) table[i] = E(kMax<E> - i);
}

template <class E>
void Level(E* table, const CLevelTableInfo* info) {
  // Without parameters the table keeps whatever the caller had in it.
  if (info == nullptr) return;
  const double n = kMax<E>;
  const double lo = info->inLow, hi = info->inHigh, gamma = info->gamma;
  Fill(table, [&](int i) {
    const double x = i / n;
    // An empty input range is a step at the white point; gamma <= 0 is its limit from above
    // (everything below 1 to 0).
    double u = x >= hi ? 1.0 : 0.0;
    // Clamping x first keeps u within 0..1, so pow never sees a negative base. With input
    // 0.2..0.8, gamma 2 and full output, entry 102 of an 8-bit table has x = 0.4 and u = 1/3; its
    // root 0.577 x 255 truncates to 147.
    if (hi - lo > 0) u = (std::min(hi, std::max(lo, x)) - lo) / (hi - lo);
    const double g = gamma > 0 ? std::pow(u, 1.0 / gamma) : (u >= 1.0 ? 1.0 : 0.0);
    return ((info->outHigh - info->outLow) * g + info->outLow) * n;
  });
}

template <class E>
void Poster(E* table, int levels) {
  const double n = kMax<E>;
  // At least two levels, since one would make the divisor count - 1 zero.
  const double count = std::max(levels, 2);
  const double s = n / count, q = n / (count - 1);
  // Four levels in 8 bits give s = 63.75 and q = 85, so entry 100 falls in band 1 and becomes 85.
  // Entry 255 divides to exactly 4, one band too many, and the min brings its 340 back to 255.
  Fill(table, [&](int i) { return std::min(n, std::trunc(i / s) * q); });
}

template <class E>
void Curve(E* table, const double* curve) {
  if (curve == nullptr) return;
  Fill(table, [&](int i) { return curve[i]; });
}

// The grouping is part of the result: 3 * b / 100 and b / 100 * 3 differ in the last bit, and the
// truncation turns that into a whole level for some inputs.
double Contrast(int b) {
  if (b > 0) return 1.0 + 3.0 * b / 100.0;
  if (b < 0) return (b + 100) / 100.0;
  return 1.0;
}

template <class E>
void Bright(E* table, int a, int b) {
  const double k = Contrast(b);
  // The level that contrast leaves in place: 128 or 32768.
  const int64_t mid = (kMax<E> + 1) / 2;
  const int64_t add = std::is_same_v<E, uint8_t> ? int64_t{a} : int64_t{a} * 256;
  for (int64_t i = 0; i <= kMax<E>; ++i) {
    // A wild contrast is clamped before the conversion so that it cannot overflow.
    const double v = std::clamp(double(i - mid) * k + double(mid), -1.0e12, 1.0e12);
    // Brightness is added to the unclamped contrast result, so it can bring back levels pushed out
    // of range. With a = 10 and b = 50, entry 100 becomes 58 + 10 = 68, and entry 200 becomes 308
    // + 10, clamped to 255.
    table[i] = E(std::clamp<int64_t>(int64_t(v) + add, 0, kMax<E>));
  }
}

template <class I, class E>
void TransformAll(I* image, const E* r, const E* g, const E* b) {
  if (image == nullptr || !image->HasPixels() || r == nullptr || g == nullptr || b == nullptr) return;
  auto* p = image->Pixels();
  const ptrdiff_t n = image->PixelCount();
  for (ptrdiff_t i = 0; i < n; ++i) p[i] = TableMap(p[i], r, g, b);
}

template <class I, class E>
void TransformMasked(I* image, const CImage8* mask, TBpp8 flat, const E* r, const E* g, const E* b) {
  if (image == nullptr || !image->HasPixels() || r == nullptr || g == nullptr || b == nullptr) return;
  auto* p = image->Pixels();
  const ptrdiff_t n = image->PixelCount();
  if (mask == nullptr) {
    // Without a mask, flat is the weight of every pixel, so 0 means there is nothing to do.
    if (flat.v == 0) return;
    for (ptrdiff_t i = 0; i < n; ++i) TableBlend(&p[i], TableMap(p[i], r, g, b), flat.v);
    return;
  }
  // One index walks both pixel arrays, so a mask of another size would pair the wrong pixels or
  // run past its end.
  if (mask->Width() != image->Width() || mask->Height() != image->Height() || !mask->HasPixels()) return;
  const TBpp8* m = mask->Pixels();
  for (ptrdiff_t i = 0; i < n; ++i) {
    if (m[i].v != 0) TableBlend(&p[i], TableMap(p[i], r, g, b), m[i].v);
  }
}

}  // namespace

void CColorTable::MakeNegaPosi(uint8_t table[kSize8]) { NegaPosi(table); }
void CColorTable::MakeNegaPosi(uint16_t table[kSize16]) { NegaPosi(table); }
void CColorTable::MakeLevel(uint8_t table[kSize8], const CLevelTableInfo* info) { Level(table, info); }
void CColorTable::MakeLevel(uint16_t table[kSize16], const CLevelTableInfo* info) { Level(table, info); }
void CColorTable::MakePoster(uint8_t table[kSize8], int n) { Poster(table, n); }
void CColorTable::MakePoster(uint16_t table[kSize16], int n) { Poster(table, n); }
void CColorTable::MakeMul(uint8_t table[kSize8], int m) {
  // The product is made in double, so a large m cannot overflow an int. At 150 percent, 101 gives
  // 151 and 255 is capped at 255; a negative m ends at 0 through Fill.
  Fill(table, [&](int i) { return std::min(255.0, std::trunc(double(i) * m / 100)); });
}
void CColorTable::MakeCurve(uint8_t table[kSize8], const double* curve) { Curve(table, curve); }
void CColorTable::MakeCurve(uint16_t table[kSize16], const double* curve) { Curve(table, curve); }
void CColorTable::MakeBright(uint8_t table[kSize8], int a, int b) { Bright(table, a, b); }
void CColorTable::MakeBright(uint16_t table[kSize16], int a, int b) { Bright(table, a, b); }

void CColorTable::Transform(CImage64* image, const uint16_t* r, const uint16_t* g, const uint16_t* b) {
  TransformAll(image, r, g, b);
}
void CColorTable::Transform(CImage32* image, const uint8_t* r, const uint8_t* g, const uint8_t* b) {
  TransformAll(image, r, g, b);
}
// Single-channel images pass their one table three times because the shared template takes one for
// each colour.
void CColorTable::Transform(CImage16* image, const uint16_t* t) { TransformAll(image, t, t, t); }
void CColorTable::Transform(CImage8* image, const uint8_t* t) { TransformAll(image, t, t, t); }

void CColorTable::Transform(CImage64* image, const CImage8* mask, TBpp8 flat, const uint16_t* r,
                            const uint16_t* g, const uint16_t* b) {
  TransformMasked(image, mask, flat, r, g, b);
}
void CColorTable::Transform(CImage32* image, const CImage8* mask, TBpp8 flat, const uint8_t* r,
                            const uint8_t* g, const uint8_t* b) {
  TransformMasked(image, mask, flat, r, g, b);
}
void CColorTable::Transform(CImage16* image, const CImage8* mask, TBpp8 flat, const uint16_t* t) {
  TransformMasked(image, mask, flat, t, t, t);
}
void CColorTable::Transform(CImage8* image, const CImage8* mask, TBpp8 flat, const uint8_t* t) {
  TransformMasked(image, mask, flat, t, t, t);
}

}  // namespace kelm
