// Helpers of the reader and writer tests: the temporary folder, byte builders for little-endian
// files, and the tiled image types the readers fill.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/base/charcode.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "tests/support/temp_folder.h"

namespace format_test {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile1 = kelm::CImageTile<kelm::CImage1, 128>;
using Bytes = std::vector<uint8_t>;

using TempFolder = velmio_test::TempFolder;

// Drops the bytes from `n` on; erase rather than resize, which never grows the buffer.
inline void CutAt(Bytes& b, size_t n) {
  if (n < b.size()) b.erase(b.begin() + std::ptrdiff_t(n), b.end());
}
inline void DropLast(Bytes& b, size_t n) { CutAt(b, b.size() > n ? b.size() - n : 0); }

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

// A picture an oracle script decoded: 8-bit RGBA rows.
struct OracleDecode {
  int width = 0, height = 0;
  Bytes rgba;
};

// Runs the script (in this test folder) on the folder; it lists the files it made in manifest.txt
// as "name width height" lines, with each one's pixels in name.rgba. A script that fails fails
// the test.
inline void RunOracleScript(const std::string& script, const std::string& args, TempFolder& folder,
                            std::map<std::string, OracleDecode>* files) {
  const std::string cmd =
      "/usr/bin/python3 '" VELMIO_TEST_DIR "/" + script + "' " + args + " '" + folder.Utf8("") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream manifest(folder.Path("manifest.txt"));
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream s(line);
    std::string name;
    OracleDecode d;
    s >> name >> d.width >> d.height;
    d.rgba = folder.Read(name + ".rgba");
    (*files)[name] = std::move(d);
  }
}

}  // namespace format_test
