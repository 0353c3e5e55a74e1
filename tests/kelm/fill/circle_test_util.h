// Helpers shared by the circle-fill tests: dab records, whole-image pixel dumps and sums.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled_util.h"
#include "tests/support/pixel_dump.h"
#include "tests/support/thread_limit.h"

namespace kelm::circle_test {

template <class P>
CCircleInfo<P> Dab(P color, uint32_t alpha) {
  CCircleInfo<P> c;
  c.color = color;
  c.alpha = TCircleAlpha<P>(alpha);
  return c;
}

// Every pixel of an image (tiled or plain), row by row, as its 64-bit value.
template <class I>
std::vector<uint64_t> Dump(const I& img) {
  return pixel_dump::Values(img);
}

// The cells that own a tile, as column + row * columns.
template <class T>
std::vector<int> TileCells(const CImageTile<T, 128>& img) {
  std::vector<int> out;
  for (int i = 0; i < img.Count(); ++i) {
    if (img.TileAt(i) != nullptr) out.push_back(i);
  }
  return out;
}

// The per-tile record of cell (tx, ty) for the dab at pos, visiting the part of box (image
// coordinates) inside the cell.
inline CFillCircleTiledParam CellRecord(int tx, int ty, const CCirclePos& pos, const NRECT& box) {
  CFillCircleTiledParam prm;
  prm.tileX = tx * 128;
  prm.tileY = ty * 128;
  prm.x = pos.x;
  prm.y = pos.y;
  prm.r = pos.r;
  NRECT local(box.x - prm.tileX, box.y - prm.tileY, box.width, box.height);
  const NRECT cell(0, 0, 128, 128);
  prm.clip = NRECT::And(&local, &cell);
  return prm;
}

template <class T>
uint64_t Sum(const CImageTile<T, 128>& img) {
  uint64_t s = 0;
  for (uint64_t v : Dump(img)) s += v;
  return s;
}

}  // namespace kelm::circle_test

namespace kelm::circle_test {

// Deterministic bytes: a small linear congruential sequence.
struct Bytes {
  uint32_t s;
  uint8_t Next() {
    s = s * 1664525u + 1013904223u;
    return uint8_t(s >> 24);
  }
};

// A background with some cells owning noisy tiles, some flat in a colour and the rest empty, so
// that every path of the fills (allocation, existing tiles, flat cells) is taken.
template <class T>
void Background(CImageTile<T, 128>& img, uint32_t seed) {
  Bytes b{seed};
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      const int kind = (c * 7 + r * 3 + int(seed)) % 3;
      if (kind == 0) {
        T* t = img.TileAlloc(c, r);
        uint8_t* p = reinterpret_cast<uint8_t*>(t->Pixels());
        const int n = t->BytesPerRow() * t->Height();
        for (int i = 0; i < n; ++i) p[i] = b.Next();
      } else if (kind == 1) {
        typename T::Pixel v{};
        uint8_t* q = reinterpret_cast<uint8_t*>(&v);
        for (size_t i = 0; i < sizeof(v); ++i) q[i] = b.Next();
        if constexpr (sizeof(v) == 1 && requires { v.v; }) {
          if constexpr (std::is_same_v<typename T::Pixel, TBpp1>) v.v &= 1;
        }
        img.SetTileColor(c, r, v);
      }
    }
  }
}

// A plain 8-bit texture of noise.
inline CImage8 Texture(int w, int h, uint32_t seed) {
  CImage8 t(w, h);
  Bytes b{seed};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t.PixelSet(x, y, TBpp8{b.Next()});
  }
  return t;
}

using kelm::testing_threads::ThreadLimit;

}  // namespace kelm::circle_test
