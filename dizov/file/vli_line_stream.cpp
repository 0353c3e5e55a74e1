#include "dizov/file/vli_line_stream.h"

#include <cstring>
#include <vector>

#include "kelm/base/bit_buffer.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

int64_t LineStreamRowBytes(int width, int bitsPerPixel) {
  if (width <= 0) return 0;
  const int64_t blocks = (int64_t{width} + 63) / 64;
  return blocks * 64 * bitsPerPixel / 8;
}

namespace {

// Whole bytes of the first `width` pixels, and the bits of a last partial byte (1-bit rows).
template <class I>
void RowSpan(int width, int64_t* wholeBytes, int* tailBits) {
  if constexpr (I::kBitsPerPixel == 1) {
    *wholeBytes = width / 8;
    *tailBits = width % 8;
  } else {
    *wholeBytes = int64_t{width} * (I::kBitsPerPixel / 8);
    *tailBits = 0;
  }
}

template <class I>
bool WriteLines(const I& image, CBitBuffer& out) {
  const int width = image.Width(), height = image.Height();
  const int64_t rowBytes = LineStreamRowBytes(width, I::kBitsPerPixel);
  if (rowBytes == 0 || height <= 0) return !out.Failed();
  // A full-width row of tile rows always covers the padded row (whole tiles >= whole 64s).
  std::vector<uint8_t> row(size_t(image.Columns()) * I::kRowBytes);
  auto* buf = reinterpret_cast<typename I::PixelType*>(row.data());
  for (int tileRow = 0; tileRow < image.Rows(); ++tileRow) {
    const int y0 = tileRow * I::kTileSize;
    if (!image.IsLineColored(0, y0, width)) continue;
    const int y1 = std::min(height, y0 + I::kTileSize);
    for (int y = y0; y < y1; ++y) {
      image.CachePush(buf, 0, y, width);
      out.WriteDWORD(uint32_t(y));
      out.WriteBufferByte(row.data(), int(rowBytes));
      if (out.Failed()) return false;
    }
  }
  return !out.Failed();
}

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template <class I>
bool ReadLines(I& image, const unsigned char* data, int length) {
  if (length == 0) return true;
  if (data == nullptr || length < 0) return false;
  const int width = image.Width(), height = image.Height();
  const int64_t rowBytes = LineStreamRowBytes(width, I::kBitsPerPixel);
  // An image of no width has no record size; any data then is no stream of it.
  if (rowBytes == 0) return false;
  const int64_t recordBytes = 4 + rowBytes;
  int64_t wholeBytes = 0;
  int tailBits = 0;
  RowSpan<I>(width, &wholeBytes, &tailBits);
  std::vector<uint8_t> row(size_t(image.Columns()) * I::kRowBytes);
  auto* buf = reinterpret_cast<typename I::PixelType*>(row.data());
  int64_t pos = 0;
  while (pos < length) {
    if (int64_t{length} - pos < recordBytes) return false;
    const uint32_t y = Le32(data + pos);
    const unsigned char* pixels = data + pos + 4;
    pos += recordBytes;
    // A row below the image belongs to no pixel of it.
    if (y >= uint32_t(height)) continue;
    // Loaded first, so that pixels past the width keep what the tiles hold.
    image.CachePush(buf, 0, int(y), width);
    std::memcpy(row.data(), pixels, size_t(wholeBytes));
    if (tailBits != 0) {
      const uint8_t mask = uint8_t((1u << tailBits) - 1);
      row[size_t(wholeBytes)] = uint8_t((row[size_t(wholeBytes)] & ~mask) | (pixels[wholeBytes] & mask));
    }
    image.CachePop(buf, 0, int(y), width);
  }
  image.Optimize(0, 0, width, height);
  return true;
}

}  // namespace

#define KELM_LINE_STREAM(T)                                                                  \
  bool GetPackedTile_Old(const CImageTile<T, 128>& image, CBitBuffer& out) {                 \
    return WriteLines(image, out);                                                            \
  }                                                                                           \
  bool ExtractPackedTile_Old(CImageTile<T, 128>& image, const unsigned char* data, int length) { \
    return ReadLines(image, data, length);                                                    \
  }

KELM_LINE_STREAM(CImage1)
KELM_LINE_STREAM(CImage8)
KELM_LINE_STREAM(CImage16)
KELM_LINE_STREAM(CImage32)
KELM_LINE_STREAM(CImage64)

#undef KELM_LINE_STREAM

}  // namespace kelm
