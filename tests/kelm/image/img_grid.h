// Small 32-bit image fixtures written and compared as grids of characters, one per pixel, so
// that a failing drawing test prints the picture it got.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelm/image/img_32.h"

namespace kelm::testing_grid {

using Legend = std::vector<std::pair<char, uint32_t>>;

// One line per row, each ended by '\n'; a pixel missing from the legend prints as '?'.
inline std::string Grid(const CImage32& img, const Legend& legend) {
  std::string s;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const uint32_t v = img.PixelGet(x, y).Value();
      char ch = '?';
      for (const auto& [c, value] : legend) {
        if (value == v) {
          ch = c;
          break;
        }
      }
      s += ch;
    }
    s += '\n';
  }
  return s;
}

// The rows joined as Grid prints them.
inline std::string Rows(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + '\n';
  return s;
}

// An image painted from rows of legend characters.
inline CImage32 FromRows(const std::vector<std::string>& rows, const Legend& legend) {
  CImage32 img(rows.empty() ? 1 : int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[y].size()); ++x) {
      for (const auto& [c, value] : legend) {
        if (c == rows[y][x]) img.PixelSet(x, y, TBpp32::FromValue(value));
      }
    }
  }
  return img;
}

}  // namespace kelm::testing_grid
