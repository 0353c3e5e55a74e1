// Tiled images of the five depths filled with content that resembles a painting (flat areas,
// gradients, scattered strokes, transparent holes) and compared pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace velmio_test {

using Tile1 = kelm::CImageTile<kelm::CImage1, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile16 = kelm::CImageTile<kelm::CImage16, 128>;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile64 = kelm::CImageTile<kelm::CImage64, 128>;
using AllTiled = ::testing::Types<Tile1, Tile8, Tile16, Tile32, Tile64>;

// A pixel of every depth from one number; a zero alpha always comes with zero colour, as the
// tile optimisation's clean option would leave it.
template <class P>
P MakePixel(uint32_t v);
template <>
inline kelm::TBpp1 MakePixel<kelm::TBpp1>(uint32_t v) { return kelm::TBpp1{uint8_t(v & 1)}; }
template <>
inline kelm::TBpp8 MakePixel<kelm::TBpp8>(uint32_t v) { return kelm::TBpp8{uint8_t(v)}; }
template <>
inline kelm::TBpp16 MakePixel<kelm::TBpp16>(uint32_t v) { return kelm::TBpp16{uint16_t(v * 40503u)}; }
template <>
inline kelm::TBpp32 MakePixel<kelm::TBpp32>(uint32_t v) {
  kelm::TBpp32 p = kelm::TBpp32::FromValue(v * 2654435761u);
  if (p.a == 0) p = kelm::TBpp32{};
  return p;
}
template <>
inline kelm::TBpp64 MakePixel<kelm::TBpp64>(uint32_t v) {
  const uint32_t h = v * 2654435761u;
  kelm::TBpp64 p{uint16_t(h), uint16_t(h >> 7), uint16_t(v * 31), uint16_t(h >> 16)};
  if (p.a == 0) p = kelm::TBpp64{};
  return p;
}

// Painting-like content: a flat block, a horizontal gradient, random strokes; the rest stays
// empty. Deterministic for a seed.
template <class I>
void PaintLike(I& image, uint32_t seed) {
  using P = typename I::PixelType;
  std::mt19937 rng(seed);
  const int w = image.Width(), h = image.Height();
  if (w == 0 || h == 0) return;
  const P flat = MakePixel<P>(rng() | 1u);
  for (int y = 0; y < h / 3; ++y)
    for (int x = 0; x < w / 2; ++x) image.PixelSet(x, y, flat);
  for (int y = h / 3; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) image.PixelSet(x, y, MakePixel<P>(uint32_t(x * 3 + y)));
  for (int s = 0; s < 20; ++s) {
    int x = int(rng() % uint32_t(w)), y = int(rng() % uint32_t(h));
    const P c = MakePixel<P>(rng());
    for (int k = 0; k < 200; ++k) {
      image.PixelSet(x, y, c);
      x = std::clamp(x + int(rng() % 3) - 1, 0, w - 1);
      y = std::clamp(y + int(rng() % 3) - 1, 0, h - 1);
    }
  }
}

template <class I>
::testing::AssertionResult SamePixels(const I& a, const I& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y)))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
  return ::testing::AssertionSuccess();
}

// Cell by cell: the same flat colours and the same tile bytes (faster than pixels for large
// images; pixels past the image edge take part).
template <class I>
::testing::AssertionResult SameCells(const I& a, const I& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  const size_t bytes = size_t(I::kTileSize) * I::kRowBytes;
  for (int r = 0; r < a.Rows(); ++r)
    for (int c = 0; c < a.Columns(); ++c) {
      const auto* ta = a.Tile(c, r);
      const auto* tb = b.Tile(c, r);
      if ((ta == nullptr) != (tb == nullptr) || (ta == nullptr && !(a.Color(c, r) == b.Color(c, r))) ||
          (ta != nullptr && std::memcmp(ta->Pixels(), tb->Pixels(), bytes) != 0))
        return ::testing::AssertionFailure() << "cell " << c << "," << r << " differs";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace velmio_test
