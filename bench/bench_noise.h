// Noise-like colour for the filter benchmarks: a side x side BGRA picture from a linear
// congruential sequence, and its load into a tiled 32-bit image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace velmio::bench {

// Opaque; with halfClear every other 64-pixel band of columns is transparent black.
inline std::vector<uint8_t> NoiseBgra(int side, uint32_t seed, bool halfClear = false, int rows = 0) {
  std::vector<uint8_t> v(size_t(side) * size_t(rows > 0 ? rows : side) * 4);
  uint32_t s = seed;
  for (size_t i = 0; i < v.size(); i += 4) {
    s = s * 1664525u + 1013904223u;
    const bool clear = halfClear && ((i / 4) % size_t(side) / 64) % 2 == 1;
    v[i] = clear ? 0 : uint8_t(s >> 8);
    v[i + 1] = clear ? 0 : uint8_t(s >> 16);
    v[i + 2] = clear ? 0 : uint8_t(s >> 24);
    v[i + 3] = clear ? 0 : 255;
  }
  return v;
}

// The picture into img, resized to side x side (a multiple of 128), every tile allocated.
inline void LoadBgra(kelm::CImageTile<kelm::CImage32, 128>& img, const std::vector<uint8_t>& bgra,
                     int side, int rows = 0) {
  img.Resize(side, rows > 0 ? rows : side);
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      kelm::CImage32* t = img.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          const uint8_t* p = &bgra[(size_t(r * 128 + y) * side + size_t(c * 128 + x)) * 4];
          t->PixelSetNC(x, y, kelm::TBpp32{p[0], p[1], p[2], p[3]});
        }
      }
    }
  }
}

}  // namespace velmio::bench
