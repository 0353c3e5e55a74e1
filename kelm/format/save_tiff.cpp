/*
 * Builds the complete TIFF header in memory and then streams the pixel rows behind it. The three
 * savers differ only in the arguments and the row lambda they hand to WriteTiff; a CRowReader
 * supplies the source rows and the lambda converts them to file bytes. All offsets are computed
 * before anything is written and nothing is patched later, so the order of the Put calls must
 * match the offset arithmetic.
 */
#include "kelm/format/save_tiff.h"

#include <cstdint>
#include <new>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/file.h"
#include "kelm/format/write_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// Must equal the number of Entry calls in WriteTiff, since the offsets of everything after the
// directory are derived from it.
constexpr int kTiffEntries = 11;
constexpr uint32_t kTiffDirectory = 8;
// Header, entry count, the entries and the zero offset of a next directory.
constexpr uint32_t kTiffAfterDirectory = kTiffDirectory + 2 + kTiffEntries * 12 + 4;
constexpr uint64_t kTiffMaxBytes = 0xFFFFFFFFu;

enum : uint16_t { kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };

class CTiffHead {
 public:
  void Put16(uint32_t v) {
    bytes_.push_back(uint8_t(v));
    bytes_.push_back(uint8_t(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(v & 0xFFFF);
    Put16(v >> 16);
  }
  // A SHORT value sits in the first two bytes of the value field.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(tag);
    Put16(type);
    Put32(count);
    // Three SHORTs need 6 bytes and do not fit the 4-byte field, so for an RGB file's bit depths
    // value is an offset and goes out in 32 bits.
    if (type == kTiffShort && count == 1) {
      Put16(value);
      Put16(0);
    } else {
      Put32(value);
    }
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The file of width × height pixels of `samples` samples of `bits` bits; makeRow(y, out) writes
// row y's rowBytes bytes.
template <class MakeRow>
bool WriteTiff(const std::wstring& path, int width, int height, int samples, int bits, bool rgb, int dpi,
               TProgressCallback callback, MakeRow makeRow) {
  if (width < 1 || height < 1) return false;
  // Rounds up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2.
  const uint64_t rowBytes = (uint64_t(width) * uint64_t(samples) * uint64_t(bits) + 7) / 8;
  const uint32_t bitsOffset = kTiffAfterDirectory;
  const uint32_t xResOffset = bitsOffset + (rgb ? 6 : 0);
  const uint32_t yResOffset = xResOffset + 8;
  const uint32_t stripOffset = yResOffset + 8;
  const uint64_t stripBytes = rowBytes * uint64_t(height);
  // Must precede the entries below, whose casts to 32 bits would wrap.
  if (stripOffset + stripBytes > kTiffMaxBytes) return false;

  CTiffHead h;
  h.Put16('I' | 'I' << 8);
  h.Put16(42);
  h.Put32(kTiffDirectory);
  h.Put16(kTiffEntries);
  h.Entry(256, kTiffLong, 1, uint32_t(width));
  h.Entry(257, kTiffLong, 1, uint32_t(height));
  h.Entry(258, kTiffShort, uint32_t(samples), rgb ? bitsOffset : uint32_t(bits));
  h.Entry(259, kTiffShort, 1, 1);           // uncompressed
  h.Entry(262, kTiffShort, 1, rgb ? 2 : 0);  // RGB, or white is zero
  h.Entry(273, kTiffLong, 1, stripOffset);
  h.Entry(277, kTiffShort, 1, uint32_t(samples));
  h.Entry(279, kTiffLong, 1, uint32_t(stripBytes));
  h.Entry(282, kTiffRational, 1, xResOffset);
  h.Entry(283, kTiffRational, 1, yResOffset);
  h.Entry(296, kTiffShort, 1, 2);  // inch
  h.Put32(0);                      // no next directory
  // What follows keeps the order of the offsets: RGB depths at 146 and resolutions at 152 and 160,
  // otherwise resolutions at 146 and 154.
  if (rgb) {
    for (int i = 0; i < 3; ++i) h.Put16(8);
  }
  for (int i = 0; i < 2; ++i) {
    h.Put32(uint32_t(dpi));
    h.Put32(1);
  }

  // Allocated before the file is opened, so running out of memory here leaves the disk untouched.
  std::vector<uint8_t> row;
  try {
    row.resize(size_t(rowBytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  CFileReplace out;
  if (!out.Open(path)) return false;
  CFileSeek& f = out.File();
  // Write results are not tested here; the answer comes from Commit after the last row.
  f.Write(h.Bytes().data(), int64_t(h.Bytes().size()));
  for (int y = 0; y < height; ++y) {
    makeRow(y, row.data());
    f.Write(row.data(), int64_t(rowBytes));
    CallbackPercent(callback, y, height);
  }
  return out.Commit();
}

}  // namespace

template <class T32>
bool SaveTiff24(const T32& image, int dpi, const std::wstring& path, TProgressCallback callback) {
  CRowReader<T32> rows(image);
  const int w = image.Width();
  return WriteTiff(path, w, image.Height(), 3, 8, true, dpi, callback, [&](int y, uint8_t* out) {
    const TBpp32* p = rows.Row(y);
    if (p == nullptr) return;
    for (int x = 0; x < w; ++x, out += 3) {
      const uint8_t a = p[x].a;
      out[0] = OverWhite(p[x].r, a);
      out[1] = OverWhite(p[x].g, a);
      out[2] = OverWhite(p[x].b, a);
    }
  });
}

template <class T8>
bool SaveTiff8(const T8& image, int dpi, const std::wstring& path, TProgressCallback callback) {
  CRowReader<T8> rows(image);
  const int w = image.Width();
  return WriteTiff(path, w, image.Height(), 1, 8, false, dpi, callback, [&](int y, uint8_t* out) {
    const TBpp8* p = rows.Row(y);
    if (p == nullptr) return;
    for (int x = 0; x < w; ++x) out[x] = p[x].v;
  });
}

template <class T1>
bool SaveTiff1(const T1& image, int dpi, const std::wstring& path, TProgressCallback callback) {
  CRowReader<T1> rows(image);
  const int w = image.Width();
  // For w = 10 this is 2 bytes, and lastMask is 0xFF00 >> 2 cut to 8 bits, 0xC0, which keeps the
  // top two.
  const int bytes = (w + 7) / 8;
  // Bits past the width belong to no pixel: written 0.
  const uint8_t lastMask = w % 8 == 0 ? 0xFF : uint8_t(0xFF00u >> (w % 8));
  return WriteTiff(path, w, image.Height(), 1, 1, false, dpi, callback, [&](int y, uint8_t* out) {
    const TBpp1* p = rows.Row(y);
    if (p == nullptr) return;
    for (int k = 0; k < bytes; ++k) {
      // Works on a copy, as p may point into the image itself. Pixel 0 sits in bit 0 there but
      // belongs in bit 7 of the file byte, so 0x01 becomes 0x80.
      uint8_t b = p[k].v;
      CBitOp::UpsideDown8(&b);
      out[k] = b;
    }
    // Only valid after the reversal, which moves the padding to the low bits.
    out[bytes - 1] &= lastMask;
  });
}

// The templates are defined only in this source file, so another image type needs its own line
// here to link.
template bool SaveTiff24(const CImage32&, int, const std::wstring&, TProgressCallback);
template bool SaveTiff24(const CImageTile<CImage32, 128>&, int, const std::wstring&, TProgressCallback);
template bool SaveTiff8(const CImage8&, int, const std::wstring&, TProgressCallback);
template bool SaveTiff8(const CImageTile<CImage8, 128>&, int, const std::wstring&, TProgressCallback);
template bool SaveTiff1(const CImage1&, int, const std::wstring&, TProgressCallback);
template bool SaveTiff1(const CImageTile<CImage1, 128>&, int, const std::wstring&, TProgressCallback);

}  // namespace kelm
