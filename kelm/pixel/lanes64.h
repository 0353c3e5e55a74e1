// Eight 64-bit pixels in vector lanes for the row writes: each channel in 32-bit lanes, the
// quotients in double lanes. The helpers are always inlined into the cloned row loops.
#pragma once

#include <cstdint>

namespace kelm::lanes64 {

typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef int32_t I32x8 __attribute__((vector_size(32)));
typedef uint64_t U64x8 __attribute__((vector_size(64)));
typedef double F64x8 __attribute__((vector_size(64)));

// The truncated division by 65535 (Div65535) for t <= 65535^2 + 65534, within 32 bits.
__attribute__((always_inline)) inline U32x8 R16(U32x8 t) {
  t += 1;
  return (t + (t >> 16)) >> 16;
}
__attribute__((always_inline)) inline F64x8 F64(U32x8 x) {
  return __builtin_convertvector(I32x8(x), F64x8);
}
// Channel k (0 B, 1 G, 2 R, 3 A) of eight pixels.
__attribute__((always_inline)) inline U32x8 Channel(U64x8 px, int k) {
  return __builtin_convertvector((px >> (16 * k)) & 0xFFFF, U32x8);
}

}  // namespace kelm::lanes64
