// ImageMagick's convert as the oracle of turns and flips: raw pixels out of a tiled image, through
// convert with an operator such as "-rotate 90" or "-flop", and back as bytes to compare.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>

#include "kelm/base/rect.h"
#include "kelm/image/pixel_types.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace kelm::command_test {

// True when convert is there; otherwise a skip, or a failure under CI=true.
inline bool HaveMagick(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return velmio::testing_deps::Have("imagemagick", velmio::testing_deps::HaveProgram("convert"), file, line);
}

// The raw format of a pixel type for convert: 8-bit grey or blue, green, red, alpha bytes.
inline const char* MagickFormat(const TBpp8*) { return "gray"; }
inline const char* MagickFormat(const TBpp32*) { return "bgra"; }

// The pixels of r (image coordinates), row by row, as convert reads them in MagickFormat.
template <class Img>
std::string MagickBytes(const Img& img, const NRECT& r) {
  using P = typename Img::PixelType;
  std::string bytes;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      const P p = img.PixelGet(x, y);
      if constexpr (std::is_same_v<P, TBpp8>) {
        bytes.push_back(char(p.v));
      } else {
        char b[4];
        std::memcpy(b, &p, 4);
        bytes.append(b, 4);
      }
    }
  return bytes;
}

// convert applied to a w x h raw image; the bytes it wrote, empty (with a failure) when it failed.
inline std::string MagickApply(const std::string& bytes, int w, int h, const char* format, const std::string& op) {
  velmio_test::TempFolder dir("magick");
  const std::string in = dir.Utf8("in.raw"), out = dir.Utf8("out.raw");
  std::ofstream(in, std::ios::binary) << bytes;
  const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 '" +
                              format + ":" + in + "' " + op + " -depth 8 '" + format + ":" + out + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << command;
    return {};
  }
  std::ifstream result(out, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
}

// The number of bytes that differ; every byte when the sizes differ.
inline size_t MagickDiffer(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace kelm::command_test
