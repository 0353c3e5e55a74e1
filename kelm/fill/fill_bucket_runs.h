// Run searches for the span fill: the first pixel at or after (at or before) x that passes (or
// stops) the fill, found sixteen pixels at a time on the stored pixels of a row instead of one
// rule call per pixel. A line gives its stored pixels around x through SegmentAt(x): a pointer
// with the columns it covers, or no pointer and one colour for the whole piece (a flat cell).
// The answers are exactly those of the rule's Stops on each pixel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "kelm/image/pixel_types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelm {
// Defined in fill_bucket.h; here the rules are only told apart by type.
template <class P>
class CBucketRule;
}  // namespace kelm

namespace kelm::bucket_detail {

// Stored pixels [x0, x1) of a row at p (p[0] is pixel x0), or p null and every pixel of
// [x0, x1) equal to flat.
template <class Cell, class Pixel>
struct CLineSegment {
  const Cell* p = nullptr;
  int x0 = 0;
  int x1 = 0;
  Pixel flat{};
};

inline TBpp8 RunPixel(uint8_t v) { return TBpp8{v}; }
template <class P>
P RunPixel(P v) {
  return v;
}

// Bit i set when p[i] passes the rule, for n <= 16 pixels.
template <class Rule, class Cell>
[[gnu::always_inline]] inline uint32_t PassBitsScalar(const Rule& rule, const Cell* p, int n) {
  uint32_t bits = 0;
  for (int i = 0; i < n; ++i) bits |= uint32_t(!rule.Stops(RunPixel(p[i]))) << i;
  return bits;
}

// Sixteen pixels at once where the rule is a byte range or a 32-bit equality; any other rule,
// and a short piece, pixel by pixel.
template <class Rule, class Cell>
[[gnu::always_inline]] inline uint32_t PassBits(const Rule& rule, const Cell* p, int n) {
#if defined(__SSE2__)
  if (n == 16) {
    if constexpr (sizeof(Cell) == 1 && std::is_same_v<Rule, CBucketRule<TBpp8>>) {
      // lo <= v <= hi as (v - lo) <= (hi - lo) on unsigned bytes.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8(char(rule.Low())));
      const __m128i range = _mm_set1_epi8(char(rule.High() - rule.Low()));
      return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, range), d)));
    } else if constexpr (sizeof(Cell) == 4 && std::is_same_v<Rule, CBucketRule<TBpp32>>) {
      if (rule.Exact()) {
        const __m128i s = _mm_set1_epi32(int(rule.SeedValue()));
        const auto* q = reinterpret_cast<const __m128i*>(p);
        const __m128i e0 = _mm_cmpeq_epi32(_mm_loadu_si128(q), s);
        const __m128i e1 = _mm_cmpeq_epi32(_mm_loadu_si128(q + 1), s);
        const __m128i e2 = _mm_cmpeq_epi32(_mm_loadu_si128(q + 2), s);
        const __m128i e3 = _mm_cmpeq_epi32(_mm_loadu_si128(q + 3), s);
        const __m128i w = _mm_packs_epi16(_mm_packs_epi32(e0, e1), _mm_packs_epi32(e2, e3));
        return uint32_t(_mm_movemask_epi8(w));
      }
    }
  }
#endif
  return PassBitsScalar(rule, p, n);
}

inline uint32_t LowBits(int n) { return n >= 32 ? ~0u : (1u << n) - 1; }

// Whether PassBits takes sixteen pixels at once for this rule and cell.
template <class Rule, class Cell>
constexpr bool kWideRule =
    (sizeof(Cell) == 1 && std::is_same_v<Rule, CBucketRule<TBpp8>>) ||
    (sizeof(Cell) == 4 && std::is_same_v<Rule, CBucketRule<TBpp32>>);

// Pass bits of columns [a, a + n) of one segment, n <= 16. A short piece is read as the
// sixteen pixels around it where the segment holds them, and the extra bits dropped.
template <class Rule, class Seg>
[[gnu::always_inline]] inline uint32_t SegmentBits(const Rule& rule, const Seg& s, int a, int n) {
  if (s.p == nullptr) return rule.Stops(s.flat) ? 0 : LowBits(n);
  using Cell = std::remove_cv_t<std::remove_pointer_t<decltype(s.p)>>;
  if constexpr (kWideRule<Rule, Cell>) {
    if (n < 16) {
      if (a + 16 <= s.x1) return PassBits(rule, s.p + (a - s.x0), 16) & LowBits(n);
      if (a + n - 16 >= s.x0) return PassBits(rule, s.p + (a + n - 16 - s.x0), 16) >> (16 - n);
    }
  }
  return PassBits(rule, s.p + (a - s.x0), n);
}

// Pass bits of columns [a, a + n) of a line, n <= 16, across segments.
template <class Line, class Rule>
uint32_t LineBits(const Line& line, const Rule& rule, int a, int n) {
  const auto s = line.SegmentAt(a);
  if (a + n <= s.x1) return SegmentBits(rule, s, a, n);
  const int k = s.x1 - a;
  return SegmentBits(rule, s, a, k) | (LineBits(line, rule, s.x1, n - k) << k);
}

// The first column in [x, end) whose pixel passes (pass) or stops (!pass) the rule; end if none.
template <class Line, class Rule>
int FindRight(const Line& line, const Rule& rule, int x, int end, bool pass) {
  while (x < end) {
    const auto s = line.SegmentAt(x);
    const int stop = std::min(s.x1, end);
    if (s.p == nullptr) {
      if (!rule.Stops(s.flat) == pass) return x;
      x = stop;
      continue;
    }
    while (x < stop) {
      const int n = std::min(16, stop - x);
      uint32_t bits = SegmentBits(rule, s, x, n);
      if (!pass) bits = ~bits;
      bits &= LowBits(n);
      if (bits != 0) return x + __builtin_ctz(bits);
      x += n;
    }
  }
  return end;
}

// The last column in (downTo, x] whose pixel passes (pass) or stops (!pass) the rule, scanning
// from x down; downTo if none.
template <class Line, class Rule>
int FindLeft(const Line& line, const Rule& rule, int x, int downTo, bool pass) {
  while (x > downTo) {
    const auto s = line.SegmentAt(x);
    const int low = std::max(s.x0, downTo + 1);
    if (s.p == nullptr) {
      if (!rule.Stops(s.flat) == pass) return x;
      x = low - 1;
      continue;
    }
    while (x >= low) {
      const int n = std::min(16, x - low + 1);
      const int first = x - n + 1;
      uint32_t bits = SegmentBits(rule, s, first, n);
      if (!pass) bits = ~bits;
      bits &= LowBits(n);
      if (bits != 0) return first + 31 - __builtin_clz(bits);
      x = first - 1;
    }
  }
  return downTo;
}

}  // namespace kelm::bucket_detail
