// The mutations the replay tests of fuzz targets apply to a seed: one to four edits, each a bit
// flip, a changed byte, a removed byte or an inserted byte at a random place.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace velmio_test {

inline std::vector<uint8_t> MutatedBytes(std::vector<uint8_t> v, std::mt19937& rng) {
  const int edits = 1 + int(rng() % 4);
  for (int k = 0; k < edits && !v.empty(); ++k) {
    const size_t at = rng() % v.size();
    switch (rng() % 4) {
      case 0: v[at] ^= uint8_t(1u << (rng() % 8)); break;
      case 1: v[at] = uint8_t(rng()); break;
      case 2: v.erase(v.begin() + long(at)); break;
      default: v.insert(v.begin() + long(at), uint8_t(rng())); break;
    }
  }
  return v;
}

}  // namespace velmio_test
