// Row helpers of the PSD writers: image data written as planes of rows (raw, or PackBits behind
// one count table for every row of every plane), and rows gathered from tiled images through
// their first row cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// Byte and word of the colour channel k (0 red, 1 green, 2 blue, 3 alpha).
inline uint8_t PsdChannelByte(TBpp32 p, int k) { return k == 0 ? p.r : k == 1 ? p.g : k == 2 ? p.b : p.a; }
inline uint16_t PsdChannelWord(TBpp64 p, int k) { return k == 0 ? p.r : k == 1 ? p.g : k == 2 ? p.b : p.a; }

// Writes planes x rows rows of rowBytes bytes, row(plane, y, out) filling each in turn. False
// when a PackBits row would pass a 16-bit count (that count is written wrapped and the file must
// be dropped).
template <class RowFn>
bool PsdWritePlanes(CFileSeek& f, int planes, int rows, int rowBytes, bool rle, RowFn row) {
  if (planes <= 0 || rows <= 0 || rowBytes <= 0) return true;
  std::vector<uint8_t> buf(static_cast<size_t>(rowBytes));
  if (!rle) {
    for (int p = 0; p < planes; ++p) {
      for (int y = 0; y < rows; ++y) {
        row(p, y, buf.data());
        f.Write(buf.data(), rowBytes);
      }
    }
    return true;
  }
  const size_t n = size_t(planes) * size_t(rows);
  std::vector<uint8_t> table(n * 2, 0);
  const int64_t tableAt = f.Pos();
  f.Write(table.data(), int64_t(table.size()));
  std::vector<uint8_t> coded;
  bool fits = true;
  size_t i = 0;
  for (int p = 0; p < planes; ++p) {
    for (int y = 0; y < rows; ++y, ++i) {
      row(p, y, buf.data());
      coded.clear();
      CPSDUtil::PackRLE(buf.data(), buf.size(), coded);
      if (coded.size() > CPSDUtil::kMaxRowCount) fits = false;
      table[i * 2] = uint8_t(coded.size() >> 8);
      table[i * 2 + 1] = uint8_t(coded.size());
      f.Write(coded.data(), int64_t(coded.size()));
    }
  }
  const int64_t end = f.Pos();
  f.Seek(tableAt - end);
  f.Write(table.data(), int64_t(table.size()));
  f.Seek(end - (tableAt + int64_t(table.size())));
  return fits;
}

// Pixels 0 .. width - 1 of row y through conv; pixels outside the image are `outside`.
template <class Tile, class Conv>
void PsdReadRow(const Tile& image, int y, int width, uint8_t* out, Conv conv, uint8_t outside) {
  const int inside = y >= 0 && y < image.Height() ? std::min(width, image.Width()) : 0;
  auto* buf = inside > 0 ? image.CacheMT(0, y) : nullptr;
  if (buf != nullptr) image.CachePush(buf, 0, y, inside);
  const int n = buf != nullptr ? inside : 0;
  for (int x = 0; x < n; ++x) out[x] = conv(buf[x]);
  if (n < width) std::memset(out + n, outside, size_t(width - n));
}

// Row y of a 1-bit image as (width + 7) / 8 bytes, the leftmost pixel in the lowest bit; bits
// past the width are 0.
inline void PsdReadBits(const CImageTile<CImage1, 128>& image, int y, int width, uint8_t* out) {
  const int bytes = (width + 7) / 8;
  std::memset(out, 0, size_t(bytes));
  const int inside = y >= 0 && y < image.Height() ? std::min(width, image.Width()) : 0;
  if (inside <= 0) return;
  TBpp1* buf = image.CacheMT(0, y);
  if (buf == nullptr || image.CachePush(buf, 0, y, inside) == nullptr) return;
  std::memcpy(out, buf, size_t((inside + 7) / 8));
  if (inside % 8 != 0) out[inside / 8] &= uint8_t((1u << (inside % 8)) - 1);
}

}  // namespace kelm
