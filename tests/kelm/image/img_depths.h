// What the tests of the 1-, 8-, 16- and 64-bit plain images need to treat them alike: a distinct
// value per index, the raw bits of a pixel and the bytes of the whole block (padding included).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"

namespace kelm::testing_depths {

template <class Image>
struct Depth;

template <>
struct Depth<CImage1> {
  using P = TBpp1;
  static constexpr int kBits = 1;
  // Irregular, so that a shifted copy differs; Val(1) is 1 and Val(2) is 0.
  static P Val(int n) { return P{uint8_t((uint32_t(n) ^ (uint32_t(n) * 0x9E3779B1u >> 23)) & 1)}; }
  static uint64_t Raw(P p) { return p.v; }
};

template <>
struct Depth<CImage8> {
  using P = TBpp8;
  static constexpr int kBits = 8;
  static P Val(int n) { return P{uint8_t(n * 37 + 11)}; }
  static uint64_t Raw(P p) { return p.v; }
};

template <>
struct Depth<CImage16> {
  using P = TBpp16;
  static constexpr int kBits = 16;
  static P Val(int n) { return P{uint16_t(n * 4099 + 5)}; }
  static uint64_t Raw(P p) { return p.v; }
};

template <>
struct Depth<CImage64> {
  using P = TBpp64;
  static constexpr int kBits = 64;
  static P Val(int n) { return P::FromValue(0x0123456789ABCDEFull * uint64_t(n + 1) + uint64_t(n)); }
  static uint64_t Raw(P p) { return p.Value(); }
};

// Every pixel set to Val(y * width + x + 1), one by one.
template <class Image>
void Number(Image& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      img.PixelSet(x, y, Depth<Image>::Val(y * img.Width() + x + 1));
}

// The block as bytes, height rows of BytesPerRow(); empty without pixels.
template <class Image>
std::vector<uint8_t> Block(const Image& img) {
  if (!img.HasPixels()) return {};
  const size_t n = size_t(img.BytesPerRow()) * size_t(img.Height());
  std::vector<uint8_t> bytes(n);
  std::memcpy(bytes.data(), static_cast<const void*>(img.Pixels()), n);
  return bytes;
}

// Fills the block, padding bits included, with bytes from a small generator.
template <class Image>
void Scramble(Image& img, uint32_t seed) {
  const size_t n = size_t(img.BytesPerRow()) * size_t(img.Height());
  auto* p = reinterpret_cast<uint8_t*>(static_cast<void*>(img.Pixels()));
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    p[i] = uint8_t(seed >> 24);
  }
}

}  // namespace kelm::testing_depths
