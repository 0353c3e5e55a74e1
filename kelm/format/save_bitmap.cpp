/*
 * Writes BMP files from plain or tiled images through one shared routine, WriteBitmap. Each
 * SaveBitmap template picks the bit depth and the palette and passes a callback that converts one
 * image row, fetched through a CRowReader, into file bytes. WriteBitmap builds headers and palette
 * in a single buffer, checks the total size before it opens the file, then calls the callback from
 * the bottom row to the top. The output goes to a CFileReplace, whose Commit comes last and gives
 * the result.
 */
#include "kelm/format/save_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/file.h"
#include "kelm/base/numeric.h"
#include "kelm/format/write_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_kind.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// Together the two headers take 54 bytes, so the pixels start at 54 without a palette, at 62 with
// two entries and at 1078 with 256.
constexpr int kSaveFileHeaderBytes = 14;
constexpr int kSaveInfoHeaderBytes = 40;
// The size fields of the format are unsigned 32-bit numbers.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFFu;

// Low byte first, and bits above 16 are dropped. Put32 relies on that for its lower half:
// 0x12345678 becomes 78 56 34 12.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Headers, palette, then the rows bottom-up: makeRow(y, out) writes the data bytes of row y into
// out (the padding after them stays zero).
template <class MakeRow>
bool WriteBitmap(const std::wstring& path, int width, int height, int bits, int dpi,
                 const std::vector<uint8_t>& palette, TProgressCallback callback, MakeRow makeRow) {
  // A height of 0 passes and gives a file of headers and palette alone.
  if (width < 0 || height < 0) return false;
  // Rounds the row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes, of which 15 are data. The sizes are computed in 64 bits so that the limit
  // test below sees the true total.
  const uint64_t rowSize = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
  const uint64_t offset = kSaveFileHeaderBytes + kSaveInfoHeaderBytes + palette.size();
  const uint64_t imageBytes = rowSize * uint64_t(height);
  if (offset + imageBytes > kMaxFileBytes) return false;

  std::vector<uint8_t> head(size_t(offset), 0);
  uint8_t* h = head.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, uint32_t(offset + imageBytes));
  Put32(h + 10, uint32_t(offset));
  uint8_t* info = h + kSaveFileHeaderBytes;
  Put32(info, kSaveInfoHeaderBytes);
  Put32(info + 4, uint32_t(width));
  Put32(info + 8, uint32_t(height));  // positive: rows bottom-up
  Put16(info + 12, 1);
  Put16(info + 14, uint32_t(bits));
  // The 1-bit writer leaves the image size 0, which readers take as "uncompressed, compute it".
  Put32(info + 20, bits == 1 ? 0 : uint32_t(imageBytes));
  const uint32_t ppm = uint32_t(dpi2PPM(dpi));
  Put32(info + 24, ppm);
  Put32(info + 28, ppm);
  // A palette entry takes 4 bytes, so the count is 256, 2, or 0 for the formats without a palette.
  const uint32_t colors = uint32_t(palette.size() / 4);
  Put32(info + 32, colors);
  Put32(info + 36, colors);
  std::copy(palette.begin(), palette.end(),
            head.begin() + kSaveFileHeaderBytes + kSaveInfoHeaderBytes);

  CFileReplace out;
  if (!out.Open(path)) return false;
  CFileSeek& f = out.File();
  f.Write(head.data(), int64_t(head.size()));
  // Zeroed once and reused for the whole image. A callback must stay within its data bytes, since
  // nothing clears the padding again.
  std::vector<uint8_t> row(size_t(rowSize), 0);
  for (int i = 0; i < height; ++i) {
    // With a height of 3 the callback is asked for rows 2, 1, 0.
    makeRow(height - 1 - i, row.data());
    f.Write(row.data(), int64_t(rowSize));
    CallbackPercent(callback, i, height);
  }
  return out.Commit();
}

}  // namespace

// A row of 4-byte pixels is already a multiple of 4 bytes, so this format has no padding.
template <class T32>
bool SaveBitmap32(const T32& image, const std::wstring& path, int dpi, TProgressCallback callback) {
  CRowReader<T32> rows(image);
  const int w = image.Width();
  return WriteBitmap(path, w, image.Height(), 32, dpi, {}, callback, [&](int y, uint8_t* out) {
    // TBpp32 is blue, green, red, alpha in memory: the file's order.
    const TBpp32* p = rows.Row(y);
    if (p != nullptr) std::memcpy(out, p, size_t(w) * 4);
  });
}

template <class T32>
bool SaveBitmap24(const T32& image, const std::wstring& path, int dpi, TProgressCallback callback) {
  CRowReader<T32> rows(image);
  const int w = image.Width();
  return WriteBitmap(path, w, image.Height(), 24, dpi, {}, callback, [&](int y, uint8_t* out) {
    const TBpp32* p = rows.Row(y);
    if (p == nullptr) return;
    for (int x = 0; x < w; ++x, out += 3) {
      out[0] = p[x].b;
      out[1] = p[x].g;
      out[2] = p[x].r;
    }
  });
}

template <class T8>
bool SaveBitmap8(const T8& image, const std::wstring& path, int dpi, TProgressCallback callback) {
  std::vector<uint8_t> palette(256 * 4, 0);
  // Entry i is the grey (i, i, i) with its fourth byte 0. Because the ramp rises from black to
  // white, the stored index has to be the inverted density: 100 is written as 155.
  for (size_t i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = uint8_t(i);
  CRowReader<T8> rows(image);
  const int w = image.Width();
  return WriteBitmap(path, w, image.Height(), 8, dpi, palette, callback, [&](int y, uint8_t* out) {
    const TBpp8* p = rows.Row(y);
    if (p == nullptr) return;
    for (int x = 0; x < w; ++x) out[x] = uint8_t(255 - p[x].v);
  });
}

template <class T1>
bool SaveBitmap1(const T1& image, const std::wstring& path, int dpi, TProgressCallback callback) {
  // Index 0 is black and index 1 white, which is why the row bits are inverted below.
  const std::vector<uint8_t> palette = {0, 0, 0, 0, 255, 255, 255, 0};
  CRowReader<T1> rows(image);
  const int w = image.Width();
  const int bytes = (w + 7) / 8;
  // Bits past the width in the last byte belong to no pixel; they are written as 0.
  const uint8_t lastMask = w % 8 == 0 ? 0xFF : uint8_t(0xFF00u >> (w % 8));
  return WriteBitmap(path, w, image.Height(), 1, dpi, palette, callback, [&](int y, uint8_t* out) {
    const TBpp1* p = rows.Row(y);
    if (p == nullptr) return;
    for (int k = 0; k < bytes; ++k) {
      // Works on a copy, as the image is const. Image rows keep the leftmost pixel in the lowest
      // bit and the file wants it in the highest: a byte with just its first pixel set goes 0x01,
      // 0x80, then inverted 0x7F, one black pixel and seven white.
      uint8_t b = p[k].v;
      CBitOp::UpsideDown8(&b);
      out[k] = uint8_t(~b);
    }
    // Has to follow the inversion, which turns clear bits past the width into ones. A width of 10
    // uses 2 bytes and the mask 0xC0, keeping the top two bits. The test covers a width of 0,
    // which has no last byte.
    if (bytes > 0) out[bytes - 1] &= lastMask;
  });
}

// The template bodies live in this source file, so a further image type needs its own line here or
// its callers fail to link.
template bool SaveBitmap32<CImage32>(const CImage32&, const std::wstring&, int, TProgressCallback);
template bool SaveBitmap24<CImage32>(const CImage32&, const std::wstring&, int, TProgressCallback);
template bool SaveBitmap24<CImageTile<CImage32, 128>>(const CImageTile<CImage32, 128>&, const std::wstring&,
                                                      int, TProgressCallback);
template bool SaveBitmap8<CImage8>(const CImage8&, const std::wstring&, int, TProgressCallback);
template bool SaveBitmap8<CImageTile<CImage8, 128>>(const CImageTile<CImage8, 128>&, const std::wstring&, int,
                                                    TProgressCallback);
template bool SaveBitmap1<CImage1>(const CImage1&, const std::wstring&, int, TProgressCallback);
template bool SaveBitmap1<CImageTile<CImage1, 128>>(const CImageTile<CImage1, 128>&, const std::wstring&, int,
                                                    TProgressCallback);

}  // namespace kelm
