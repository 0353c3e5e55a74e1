// Memory a tiled image holds in tiles: allocated tiles x bytes per tile (2048 for 1-bit, 16384
// for 8-bit, 32768 for 16-bit, 65536 for 32-bit, 131072 for 64-bit tiles of 128 pixels). The
// grid's own tables are not counted.
#pragma once

#include <cstdint>

namespace kelm {

template <class I>
uint64_t TiledBytes(const I& image) {
  uint64_t n = 0;
  for (int i = 0; i < image.Count(); ++i) n += image.TileAt(i) != nullptr;
  return n * uint64_t(I::kRowBytes) * uint64_t(I::kTileSize);
}

}  // namespace kelm
