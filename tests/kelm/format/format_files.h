// Helpers of the reader tests: a temporary folder whose name holds characters outside ASCII and
// outside the Basic Multilingual Plane (the readers take wide paths), byte builders for
// little-endian files, and the tiled image types the readers fill.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelm/base/charcode.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace format_test {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile1 = kelm::CImageTile<kelm::CImage1, 128>;
using Bytes = std::vector<uint8_t>;

// A folder made for one test suite, removed with it.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            std::filesystem::path("velmio_" + tag + "_" + std::to_string(::getpid()) +
                                  "_\xC3\xBC\xF0\x9F\x98\x80");
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }

  std::filesystem::path Path(const std::string& name) const { return path_ / name; }
  std::string Utf8(const std::string& name) const { return Path(name).string(); }
  std::wstring Wide(const std::string& name) const { return kelm::utf8_to_unicode(Utf8(name)); }

  std::wstring Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream f(Path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Wide(name);
  }
  Bytes Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::filesystem::path path_;
};

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
inline uint32_t Get32BE(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
         uint32_t(b[at + 3]);
}
inline void Put32BE(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Whether cell (c, r) holds a tile (false: still flat).
template <class Image>
bool HasTile(const Image& image, int c, int r) {
  return image.Tile(c, r) != nullptr;
}

}  // namespace format_test
