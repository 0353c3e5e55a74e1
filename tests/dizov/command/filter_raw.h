// Raw little-endian dumps of tiled images for the numpy oracles of the filter-command tests:
// RGBA rows of colour layers, values of density layers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/dizov/command/filter_canvas.h"

namespace kelm::filter_test {

// Raw little-endian files for the oracle.
template <class T>
inline void WriteRaw(const std::filesystem::path& p, const std::vector<T>& v) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(T)));
}

inline std::vector<uint8_t> Rgba8(const T32& img) {
  std::vector<uint8_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      out.insert(out.end(), {p.r, p.g, p.b, p.a});
    }
  return out;
}

inline std::vector<uint16_t> Rgba16(const T64& img) {
  std::vector<uint16_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const TBpp64 p = img.PixelGet(x, y);
      out.insert(out.end(), {p.r, p.g, p.b, p.a});
    }
  return out;
}

inline std::vector<uint8_t> Values8(const T8& img) {
  std::vector<uint8_t> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) out.push_back(img.PixelGet(x, y).v);
  return out;
}

}  // namespace kelm::filter_test
