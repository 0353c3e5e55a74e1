// Small images and masks for the bucket-fill tests: pictures from text rows, masks back to text,
// and a plain breadth-first flood fill to compare the scan-line kernels with.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm::bucket_test {

using T1 = CImageTile<CImage1, 128>;
using T8 = CImageTile<CImage8, 128>;
using T16 = CImageTile<CImage16, 128>;
using T32 = CImageTile<CImage32, 128>;
using T64 = CImageTile<CImage64, 128>;

// A reproducible hash of a position.
inline uint32_t Hash(int x, int y, uint32_t seed = 1) {
  uint32_t v = uint32_t(x) * 2654435761u ^ (uint32_t(y) + seed * 977u) * 40503u;
  v ^= v >> 15;
  v *= 0x85EBCA6Bu;
  v ^= v >> 13;
  return v;
}

// An 8-bit image from rows of text: '#' 255, '.' 0, a digit d gives d * 10, any other 128.
inline void FromText(T8& img, const std::vector<std::string>& rows) {
  img.Resize(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      const int v = c == '#' ? 255 : c == '.' ? 0 : (c >= '0' && c <= '9') ? (c - '0') * 10 : 128;
      if (v != 0) img.PixelSet(x, y, TBpp8{uint8_t(v)});
    }
  }
}

// A 1-bit image from rows of text: '#' 1, anything else 0.
inline void FromText(T1& img, const std::vector<std::string>& rows) {
  img.Resize(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < int(rows.size()); ++y) {
    for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
      if (rows[size_t(y)][size_t(x)] == '#') img.PixelSet(x, y, TBpp1{1});
    }
  }
}

// The mask as text rows: '#' for 255, '.' for 0, '?' for anything else.
inline std::vector<std::string> ToText(const T8& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.Height(); ++y) {
    std::string row;
    for (int x = 0; x < mask.Width(); ++x) {
      const int v = mask.PixelGet(x, y).v;
      row += v == 255 ? '#' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Every pixel of an 8-bit image, row by row.
inline std::vector<uint8_t> Pixels(const T8& img) {
  std::vector<uint8_t> v;
  v.reserve(size_t(img.Width()) * size_t(img.Height()));
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) v.push_back(img.PixelGet(x, y).v);
  }
  return v;
}

// Breadth-first 4-connected fill of the pixels for which joins(x, y) holds, from (x, y), inside
// the optional clip; the filled positions and whether one lies on the frame.
struct Reference {
  std::vector<uint8_t> mask;  // 1 filled
  int count = 0;
  bool border = false;
};
inline Reference Flood(int w, int h, int x, int y, const std::function<bool(int, int)>& joins,
                       const NRECT* clip = nullptr) {
  Reference r;
  r.mask.assign(size_t(w) * size_t(h), 0);
  auto allowed = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    if (clip != nullptr && (px < clip->x || px >= clip->x + clip->width || py < clip->y ||
                            py >= clip->y + clip->height)) {
      return false;
    }
    return joins(px, py);
  };
  if (!allowed(x, y)) return r;
  std::deque<NPOS> queue{NPOS{x, y}};
  r.mask[size_t(y) * size_t(w) + size_t(x)] = 1;
  while (!queue.empty()) {
    const NPOS p = queue.front();
    queue.pop_front();
    ++r.count;
    if (p.x == 0 || p.y == 0 || p.x == w - 1 || p.y == h - 1) r.border = true;
    const NPOS next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
    for (const NPOS& n : next) {
      if (!allowed(n.x, n.y)) continue;
      uint8_t& m = r.mask[size_t(n.y) * size_t(w) + size_t(n.x)];
      if (m != 0) continue;
      m = 1;
      queue.push_back(n);
    }
  }
  return r;
}

// The mask as 0/1 per pixel (255 -> 1).
inline std::vector<uint8_t> Bits(const T8& mask) {
  std::vector<uint8_t> v = Pixels(mask);
  for (uint8_t& b : v) b = b == 255 ? 1 : (b == 0 ? 0 : 2);
  return v;
}

}  // namespace kelm::bucket_test
