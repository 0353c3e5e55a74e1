// Seeded noise of every pixel depth in tiled images, and pixel-for-pixel comparison, for the
// transform tests.
#pragma once

#include <cstdint>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm::command_test {

inline uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t v = uint32_t(x) * 2654435761u ^ (uint32_t(y) + seed * 977u) * 40503u;
  v ^= v >> 15;
  v *= 0x85EBCA6Bu;
  return v ^ (v >> 13);
}

// Partly transparent colours, so that blending matters; every 1-bit and 8-bit value occurs.
inline TBpp64 NoisePixel(TBpp64*, uint32_t h) {
  return TBpp64::FromValue(uint64_t(h) * 0x9E3779B97F4A7C15ull | 0x8000000000000000ull);
}
inline TBpp32 NoisePixel(TBpp32*, uint32_t h) { return TBpp32::FromValue(h | 0x40000000u); }
inline TBpp16 NoisePixel(TBpp16*, uint32_t h) { return TBpp16{uint16_t(h)}; }
inline TBpp8 NoisePixel(TBpp8*, uint32_t h) { return TBpp8{uint8_t(h >> 8)}; }
inline TBpp1 NoisePixel(TBpp1*, uint32_t h) { return TBpp1{uint8_t((h >> 9) & 1)}; }

template <class Img>
void Noise(Img& img, int w, int h, uint32_t seed) {
  using P = typename Img::PixelType;
  img.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.PixelSet(x, y, NoisePixel(static_cast<P*>(nullptr), Hash(x, y, seed)));
}

template <class Img>
bool SamePixels(const Img& a, const Img& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) return false;
  return true;
}

}  // namespace kelm::command_test
