// A 128-byte row (one row of an 8-bit tile) as 128 bits, bit i set when byte i is not 0: the
// form in which mask rows are compared, shifted and searched a word at a time.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelm {

// Bit i of out[i / 64] is set when byte i of the 128-byte row is not 0.
inline void NonZeroBits128(const uint8_t* row, uint64_t out[2]) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      __m128i v;
      std::memcpy(&v, row + half * 64 + k * 16, sizeof v);
      const uint32_t z = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
      m |= uint64_t(~z & 0xFFFFu) << (k * 16);
    }
    out[half] = m;
  }
#else
  for (int half = 0; half < 2; ++half) {
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i) m |= uint64_t(row[half * 64 + i] != 0) << i;
    out[half] = m;
  }
#endif
}

}  // namespace kelm
