// Every pixel of an image, plain or tiled, row by row as its 64-bit value: for comparing whole
// images in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelm::pixel_dump {

template <class Image>
std::vector<uint64_t> Values(const Image& img) {
  std::vector<uint64_t> out;
  out.reserve(size_t(img.Width()) * size_t(img.Height()));
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      if constexpr (requires { p.Value(); }) {
        out.push_back(uint64_t(p.Value()));
      } else {
        out.push_back(uint64_t(p.v));
      }
    }
  }
  return out;
}

}  // namespace kelm::pixel_dump
