// The document the view benchmarks draw: a 4000 x 4000 page of layers painted in bands, with
// pixels from a fixed hash so every run draws the same picture.
#pragma once

#include <cstdint>

#include "dizov/model/layer.h"
#include "kelm/image/img_tile.h"

namespace velmio::bench {

inline uint32_t ViewHash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

// Fills the tiles of (x0, y0, w, h) of a layer of a side x side page: densities of an 8-bit
// layer from the hash, colours of a 32-bit layer in 8 x 8 blocks, a third of them transparent.
inline void PaintViewLayer(kelm::CDizovLayer* l, int side, int x0, int y0, int w, int h,
                           bool density, uint32_t seed) {
  using namespace kelm;
  for (int ty = y0 / 128; ty <= (y0 + h - 1) / 128; ++ty)
    for (int tx = x0 / 128; tx <= (x0 + w - 1) / 128; ++tx) {
      if (density) {
        CImage8* t = l->img8.TileAlloc(tx, ty);
        if (t == nullptr) continue;
        for (int y = 0; y < 128; ++y) {
          TBpp8* row = t->PixelAddress(0, y);
          for (int x = 0; x < 128; ++x)
            row[x].v = uint8_t(
                ViewHash(seed * 7919u + uint32_t((ty * 128 + y) * side + tx * 128 + x)) >> 24);
        }
      } else {
        CImage32* t = l->img32.TileAlloc(tx, ty);
        if (t == nullptr) continue;
        for (int y = 0; y < 128; ++y) {
          TBpp32* row = t->PixelAddress(0, y);
          for (int x = 0; x < 128; ++x) {
            const uint32_t v = ViewHash(seed * 104729u +
                                        uint32_t(((ty * 128 + y) >> 3) * side + ((tx * 128 + x) >> 3)));
            const uint32_t a = (v >> 24) < 96 ? 0 : (v >> 24) < 200 ? 255 : (v >> 24);
            row[x] = TBpp32::FromValue((a << 24) | (v & 0xFFFFFFu));
          }
        }
      }
    }
}

}  // namespace velmio::bench
