// A document core with engine settings for layer tests, and helpers that paint into a layer's
// own image and compare two layers pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"

namespace kelm::layer_test {

struct Doc {
  explicit Doc(int w = 300, int h = 200, int dpi = 600) : core(nullptr, nullptr, nullptr, &system) {
    core.Resize(w, h);
    core.SetDpi(dpi);
  }
  CDizovSystem system;
  CDizovCore core;
};

// A pixel value of every depth from one random number.
template <class P>
P Pixel(uint32_t v);
template <>
inline TBpp1 Pixel<TBpp1>(uint32_t v) { return TBpp1{uint8_t(v & 1)}; }
template <>
inline TBpp8 Pixel<TBpp8>(uint32_t v) { return TBpp8{uint8_t(v)}; }
template <>
inline TBpp16 Pixel<TBpp16>(uint32_t v) { return TBpp16{uint16_t(v)}; }
template <>
inline TBpp32 Pixel<TBpp32>(uint32_t v) {
  TBpp32 p = TBpp32::FromValue(v);
  if ((v & 3) == 0) p.a = 0;
  return p;
}
template <>
inline TBpp64 Pixel<TBpp64>(uint32_t v) {
  return TBpp64{uint16_t(v * 7), uint16_t(v >> 3), uint16_t(v), uint16_t((v & 3) == 0 ? 0 : v >> 16)};
}

// Paints the rectangle with random pixels (or one value when solid) into the tiled image.
template <class Tiled>
void PaintRect(Tiled& image, const NRECT& r, std::mt19937& rng, bool solid) {
  using P = typename Tiled::PixelType;
  const P one = Pixel<P>(rng() | 1u);
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) image.PixelSet(x, y, solid ? one : Pixel<P>(rng()));
}

// The layer's own image of its kind painted over r.
inline void PaintLayer(CDizovLayer& layer, const NRECT& r, std::mt19937& rng, bool solid) {
  switch (layer.Type()) {
    case LAYER_1BPP: PaintRect(layer.img1, r, rng, solid); break;
    case LAYER_8BPP: PaintRect(layer.img8, r, rng, solid); break;
    case LAYER_16BPP: PaintRect(layer.img16, r, rng, solid); break;
    case LAYER_32BPP:
    case LAYER_VECTOR:
    case LAYER_TEXT:
    case LAYER_PEN: PaintRect(layer.img32, r, rng, solid); break;
    case LAYER_64BPP: PaintRect(layer.img64, r, rng, solid); break;
    default: break;
  }
}

// Same size and the same pixel at every position inside the image.
template <class Tiled>
void ExpectSamePixels(const Tiled& a, const Tiled& b, const char* what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_TRUE(a.PixelGet(x, y) == b.PixelGet(x, y)) << what << " " << x << "," << y;
}

template <class Mip>
void ExpectSameLevels(const Mip& a, const Mip& b, const char* what) {
  for (int k = 1; k <= 10; ++k) {
    ExpectSamePixels(*a.levels[k], *b.levels[k], what);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "level " << k;
      return;
    }
  }
}

template <class Plain>
void ExpectSamePlain(const Plain& a, const Plain& b, const char* what) {
  ASSERT_EQ(a.Width(), b.Width()) << what;
  ASSERT_EQ(a.Height(), b.Height()) << what;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_TRUE(a.PixelGet(x, y) == b.PixelGet(x, y)) << what << " " << x << "," << y;
}

}  // namespace kelm::layer_test
