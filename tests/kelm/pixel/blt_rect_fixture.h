// Helpers of the rectangle blit tests: seeded tiled and plain images with every kind of cell
// (flat clear, flat coloured, tiles with empty, transparent and random rows) and pixel-by-pixel
// snapshots to compare images of any kind.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm::blt_rect_test {

template <class P>
P RandomPixel(std::mt19937& rng) {
  if constexpr (std::is_same_v<P, TBpp1>) {
    return P{uint8_t(rng() & 1)};
  } else if constexpr (std::is_same_v<P, TBpp8>) {
    return P{uint8_t(rng())};
  } else if constexpr (std::is_same_v<P, TBpp16>) {
    return P{uint16_t(rng())};
  } else if constexpr (std::is_same_v<P, TBpp32>) {
    const uint32_t v = rng();
    // Opaque, transparent and in between all occur.
    switch (v & 3) {
      case 0: return TBpp32::FromValue(v | 0xFF000000u);
      case 1: return TBpp32::FromValue(v & 0x00FFFFFFu);
      default: return TBpp32::FromValue(v);
    }
  } else {
    const uint64_t v = (uint64_t{rng()} << 32) | rng();
    switch (v & 3) {
      case 0: return TBpp64::FromValue(v | 0xFFFF000000000000ull);
      case 1: return TBpp64::FromValue(v & 0x0000FFFFFFFFFFFFull);
      default: return TBpp64::FromValue(v);
    }
  }
}

// Cells: a third flat 0, a sixth flat in a random colour, the rest tiles whose rows are random,
// all 0, or one colour. Tile memory is written directly (padding past the image edge included).
template <class T>
void FillRandom(CImageTile<T, 128>& img, std::mt19937& rng, bool everyCellTiled = false) {
  using P = typename T::Pixel;
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) {
      const uint32_t kind = everyCellTiled ? 5 : rng() % 6;
      if (kind < 2) continue;
      if (kind == 2) {
        img.SetTileColor(c, r, RandomPixel<P>(rng));
        continue;
      }
      T* t = img.TileAlloc(c, r);
      if (t == nullptr) continue;
      for (int y = 0; y < 128; ++y) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow();
        const uint32_t rowKind = rng() % 4;
        if constexpr (std::is_same_v<P, TBpp1>) {
          for (int i = 0; i < 16; ++i) bytes[i] = rowKind == 0 ? 0 : uint8_t(rng());
        } else {
          P* row = reinterpret_cast<P*>(bytes);
          const P flat = rowKind == 0 ? P{} : RandomPixel<P>(rng);
          for (int x = 0; x < 128; ++x) row[x] = rowKind <= 1 ? flat : RandomPixel<P>(rng);
        }
      }
    }
  }
}

template <class I>
void FillRandomPlain(I& img, std::mt19937& rng) {
  using P = TImagePixel<I>;
  for (int y = 0; y < img.Height(); ++y) {
    const bool empty = rng() % 5 == 0;
    for (int x = 0; x < img.Width(); ++x) img.PixelSet(x, y, empty ? P{} : RandomPixel<P>(rng));
  }
}

// Every pixel as a number, row by row.
template <class I>
std::vector<uint64_t> Snapshot(const I& img) {
  std::vector<uint64_t> out;
  out.reserve(size_t(img.Width()) * size_t(img.Height()));
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) out.push_back(tile_detail::Value(img.PixelGet(x, y)));
  }
  return out;
}

// The same for a tiled image, read a row at a time through a private buffer.
template <class T>
std::vector<uint64_t> Snapshot(const CImageTile<T, 128>& img) {
  using P = typename T::Pixel;
  std::vector<uint64_t> out;
  out.reserve(size_t(img.Width()) * size_t(img.Height()));
  std::vector<uint64_t> buf(size_t(img.Columns()) * CImageTile<T, 128>::kRowBytes / 8 + 1);
  P* row = reinterpret_cast<P*>(buf.data());
  for (int y = 0; y < img.Height(); ++y) {
    img.CachePush(row, 0, y, img.Width());
    for (int x = 0; x < img.Width(); ++x) {
      if constexpr (std::is_same_v<P, TBpp1>) {
        out.push_back((row[x >> 3].v >> (x & 7)) & 1);
      } else {
        out.push_back(tile_detail::Value(row[x]));
      }
    }
  }
  return out;
}

// The tiled image as a plain one of the same pixels.
template <class T>
void ToPlain(const CImageTile<T, 128>& t, T& p) {
  p.Resize(t.Width(), t.Height());
  for (int y = 0; y < t.Height(); ++y) {
    for (int x = 0; x < t.Width(); ++x) p.PixelSet(x, y, t.PixelGet(x, y));
  }
}

template <class T>
int TileCount(const CImageTile<T, 128>& t) {
  int n = 0;
  for (int r = 0; r < t.Rows(); ++r) {
    for (int c = 0; c < t.Columns(); ++c) n += t.Tile(c, r) != nullptr;
  }
  return n;
}

}  // namespace kelm::blt_rect_test
