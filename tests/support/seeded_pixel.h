// Pixels of every depth from a seed, for tests that compare two forms of a pixel operation over
// random images: colour pixels are a third fully transparent, a third opaque and a third of any
// alpha, so that the special cases of alpha weighting are all met.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kelm/image/pixel_types.h"

namespace velmio_test {

// A 32-bit mixing hash: neighbouring seeds give unrelated values.
inline uint32_t SeededHash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

template <class P>
P SeededPixel(uint32_t s) {
  const uint32_t h = SeededHash(s), g = SeededHash(s ^ 0x5bd1e995U);
  if constexpr (std::is_same_v<P, kelm::TBpp8>) {
    return P{uint8_t(h)};
  } else if constexpr (std::is_same_v<P, kelm::TBpp16>) {
    return P{uint16_t(h)};
  } else if constexpr (std::is_same_v<P, kelm::TBpp32>) {
    P p = kelm::TBpp32::FromValue(h);
    if (g % 3 == 0) p.a = 0;
    if (g % 3 == 1) p.a = 255;
    return p;
  } else {
    P p{uint16_t(h), uint16_t(h >> 16), uint16_t(g), uint16_t(g >> 16)};
    if (g % 3 == 0) p.a = 0;
    if (g % 3 == 1) p.a = 65535;
    return p;
  }
}

// The pixel's bits, for comparing pixels of any depth.
template <class P>
uint64_t SeededKey(P p) {
  if constexpr (requires { p.Value(); }) {
    return uint64_t(p.Value());
  } else {
    return uint64_t(p.v);
  }
}

}  // namespace velmio_test
