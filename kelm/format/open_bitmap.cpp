#include "kelm/format/open_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/file.h"
#include "kelm/base/numeric.h"
#include "kelm/format/dib_header.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

namespace {

constexpr int kFileHeaderBytes = 14;
// The 40-byte information header; the longer layouts begin with the same fields.
constexpr int kInfoHeaderBytes = 40;
// The file header, the longest information header and the bit fields after a short one.
constexpr int kHeadBytes = kFileHeaderBytes + 124 + 12;
constexpr uint32_t kMaxPaletteCount = kDibMaxPalette;

// Headers and palette checked and read; the file stands at the first pixel row afterwards.
struct TBitmap {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int64_t rowBytes = 0;              // pixel bytes of a row
  int64_t stride = 0;                // rows are padded to 4 bytes
  TBpp32 palette[kMaxPaletteCount];  // opaque; entries beyond the file's are black
};

bool OpenHeaders(CFileSeek& f, const std::wstring& path, int bits, int* dpi, TBitmap* b) {
  if (!f.OpenRead(path)) return false;
  const uint64_t fileSize = GetFileSize(path);
  uint8_t h[kHeadBytes];
  const int64_t got = int64_t(std::min<uint64_t>(fileSize, kHeadBytes));
  if (got < kFileHeaderBytes + kInfoHeaderBytes || !f.Read(h, got)) return false;
  if (h[0] != 'B' || h[1] != 'M') return false;
  const uint32_t dataOffset = Le32(h + 10);
  TDibHeader d;
  if (!ParseDibHeader(h + kFileHeaderBytes, size_t(got - kFileHeaderBytes), &d)) return false;
  if (dpi != nullptr) *dpi = BoundDpi(PPM2dpi(d.ppmX));
  if (d.bits != bits || d.compression != kDibCompressionNone) return false;
  b->width = d.width;
  b->height = d.height;
  b->topDown = d.topDown;
  b->rowBytes = d.rowBytes;
  b->stride = d.stride;

  for (TBpp32& c : b->palette) c = TBpp32{0, 0, 0, 255};
  if (bits <= 8) {
    // The palette follows the information header, whatever its declared size.
    const uint32_t count = d.paletteCount;
    uint8_t p[kDibMaxPalette * 4];
    if (!f.SeekSet() || !f.Seek(kFileHeaderBytes + d.PaletteOffset()) ||
        !f.Read(p, int64_t{count} * 4)) {
      return false;
    }
    for (uint32_t i = 0; i < count; ++i)
      b->palette[i] = TBpp32{p[i * 4], p[i * 4 + 1], p[i * 4 + 2], 255};
  }

  // All rows must lie inside the file (the padding of the last one may be missing) before the
  // image takes the announced size.
  if (dataOffset < kFileHeaderBytes + uint64_t(d.PaletteOffset()) ||
      dataOffset + uint64_t(d.DataBytes()) > fileSize) {
    return false;
  }
  return f.SeekSet() && f.Seek(dataOffset);
}

// Reads the rows in file order into the image; convert(in, out row, width, bitmap) places one.
template <class Image, class Convert>
bool ReadBitmap(Image& image, const std::wstring& path, int* dpi, int bits, Convert convert,
                TProgressCallback callback) {
  if (dpi != nullptr) *dpi = 96;
  CFileSeek f;
  TBitmap b;
  if (!OpenHeaders(f, path, bits, dpi, &b)) return false;
  if (!image.Resize(b.width, b.height)) return false;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(size_t(b.stride));
  } catch (const std::bad_alloc&) {
    return false;
  }
  CReadRows<Image> rows(image, b.width);
  for (int i = 0; i < b.height; ++i) {
    const int64_t bytes = i + 1 < b.height ? b.stride : b.rowBytes;
    if (!f.Read(buffer.data(), bytes)) return false;
    const int y = b.topDown ? i : b.height - 1 - i;
    auto* out = rows.Row(y);
    if (out == nullptr) return false;
    convert(buffer.data(), out, b.width, b);
    rows.Store(out, y);
    CallbackPercent(callback, i, b.height);
  }
  return true;
}

}  // namespace

bool CheckBitmapHeader(const std::wstring& path, int* bits, bool* compressed, bool* colour) {
  if (bits != nullptr) *bits = 0;
  if (compressed != nullptr) *compressed = false;
  if (colour != nullptr) *colour = false;
  uint8_t h[kFileHeaderBytes + kInfoHeaderBytes];
  {
    CFileSeek f;
    if (!f.OpenRead(path) || !f.Read(h, sizeof h)) return false;
  }
  if (h[0] != 'B' || h[1] != 'M') return false;
  const int fileBits = Le16(h + kFileHeaderBytes + 14);
  const uint32_t compression = Le32(h + kFileHeaderBytes + 16);
  if (bits != nullptr) *bits = fileBits;
  if (compressed != nullptr) *compressed = compression != 0;
  if (compression != 0 || (fileBits != 1 && fileBits != 8 && fileBits != 24)) return false;
  // The whole header check of the readers, so that an accepted file is one they can read.
  CFileSeek f;
  TBitmap b;
  if (!OpenHeaders(f, path, fileBits, nullptr, &b)) return false;
  if (fileBits == 8 && colour != nullptr) {
    for (const TBpp32& c : b.palette)
      if (c.r != c.g || c.g != c.b) *colour = true;
  }
  return true;
}

template <class T32>
bool OpenBitmap24(T32& image, const std::wstring& path, int* dpi, TProgressCallback callback) {
  return ReadBitmap(
      image, path, dpi, 24,
      [](const uint8_t* in, TBpp32* out, int width, const TBitmap&) {
        for (int x = 0; x < width; ++x, in += 3) {
          out[x] = TBpp32{in[0], in[1], in[2], 255};
        }
      },
      callback);
}

template <class T32>
bool OpenBitmap8Color(T32& image, const std::wstring& path, int* dpi, TProgressCallback callback) {
  return ReadBitmap(
      image, path, dpi, 8,
      [](const uint8_t* in, TBpp32* out, int width, const TBitmap& b) {
        for (int x = 0; x < width; ++x) out[x] = b.palette[in[x]];
      },
      callback);
}

template <class T8>
bool OpenBitmap8(T8& image, const std::wstring& path, int* dpi, TProgressCallback callback) {
  uint8_t table[kMaxPaletteCount];
  bool built = false;
  return ReadBitmap(
      image, path, dpi, 8,
      [&](const uint8_t* in, TBpp8* out, int width, const TBitmap& b) {
        if (!built) {
          // Light palette colours become low densities.
          for (uint32_t i = 0; i < kMaxPaletteCount; ++i) {
            table[i] = uint8_t(255 - ARGB2Y2(b.palette[i]));
          }
          built = true;
        }
        for (int x = 0; x < width; ++x) out[x].v = table[in[x]];
      },
      callback);
}

template <class T1>
bool OpenBitmap1(T1& image, const std::wstring& path, int* dpi, TProgressCallback callback) {
  return ReadBitmap(
      image, path, dpi, 1,
      [](const uint8_t* in, TBpp1* out, int width, const TBitmap& b) {
        // A set bit is ink when palette entry 1 is at least as dark as entry 0.
        const uint8_t mask = ARGB2Y(b.palette[0]) < ARGB2Y(b.palette[1]) ? 0xFF : 0x00;
        uint8_t* o = reinterpret_cast<uint8_t*>(out);
        const int bytes = (width + 7) / 8;
        for (int i = 0; i < bytes; ++i) {
          o[i] = uint8_t(in[i] ^ mask);
          CBitOp::UpsideDown8(&o[i]);
        }
        ClearPadBits(o, width);
      },
      callback);
}

template bool OpenBitmap24(CImage32&, const std::wstring&, int*, TProgressCallback);
template bool OpenBitmap8Color(CImage32&, const std::wstring&, int*, TProgressCallback);
template bool OpenBitmap8(CImage8&, const std::wstring&, int*, TProgressCallback);
template bool OpenBitmap1(CImage1&, const std::wstring&, int*, TProgressCallback);
template bool OpenBitmap24(CImageTile<CImage32, 128>&, const std::wstring&, int*,
                           TProgressCallback);
template bool OpenBitmap8Color(CImageTile<CImage32, 128>&, const std::wstring&, int*,
                               TProgressCallback);
template bool OpenBitmap8(CImageTile<CImage8, 128>&, const std::wstring&, int*, TProgressCallback);
template bool OpenBitmap1(CImageTile<CImage1, 128>&, const std::wstring&, int*, TProgressCallback);

}  // namespace kelm
