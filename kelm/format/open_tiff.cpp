#include "kelm/format/open_tiff.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/file.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// A directory of more entries than this is not one of ours; the tags we need come first.
constexpr int kTiffMaxEntries = 1024;

enum : uint16_t {
  kTypeByte = 1,
  kTypeShort = 3,
  kTypeLong = 4,
};

enum : uint16_t {
  kTagWidth = 256,
  kTagHeight = 257,
  kTagBits = 258,
  kTagCompression = 259,
  kTagPhotometric = 262,
  kTagStripOffsets = 273,
  kTagSamples = 277,
  kTagRowsPerStrip = 278,
  kTagXResolution = 282,
  kTagYResolution = 283,
  kTagPlanar = 284,
};

struct TEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};

  // A single number: a SHORT sits in the first two bytes of the value field.
  uint32_t Scalar() const {
    if (type == kTypeShort) return Le16(value);
    if (type == kTypeByte) return value[0];
    return Le32(value);
  }
  uint32_t Offset() const { return Le32(value); }
};

// Missing tags take the defaults of the TIFF standard: other writers leave out a
// SamplesPerPixel of 1 and a BitsPerSample of 1.
struct TDirectory {
  uint32_t width = 0, height = 0;
  uint32_t bits = 1;
  uint32_t compression = 1;
  uint32_t photometric = 0;
  uint32_t samples = 1;
  uint32_t planar = 1;
  uint32_t rowsPerStrip = std::numeric_limits<uint32_t>::max();
  bool hasBits3 = false;
  uint32_t bits3Offset = 0;
  bool hasStrips = false;
  TEntry strips;
  std::vector<uint32_t> resolutions;  // offsets of the rationals, in the order of the entries
};

// Moves to an absolute position; false when it lies past the end.
bool SeekTo(CFileSeek& f, uint64_t pos, uint64_t fileSize) {
  return pos <= fileSize && f.SeekSet() && f.Seek(int64_t(pos));
}

// The entries are read one after another, as many as the directory announces (capped). False
// when the announced entries run past the end of the file: whatever stands there (pixels, or
// nothing) is no directory entry.
bool ReadDirectory(CFileSeek& f, uint64_t ifd, uint64_t fileSize, TDirectory* d) {
  uint8_t b[12];
  if (!f.Read(b, 2)) return false;
  const int announced = Le16(b);
  if (ifd + 2 + uint64_t(announced) * 12 > fileSize) return false;
  const int count = std::min(announced, kTiffMaxEntries);
  for (int i = 0; i < count; ++i) {
    if (!f.Read(b, 12)) return false;
    TEntry e;
    e.tag = Le16(b);
    e.type = Le16(b + 2);
    e.count = Le32(b + 4);
    std::copy(b + 8, b + 12, e.value);
    switch (e.tag) {
      case kTagWidth:
        d->width = e.Scalar();
        break;
      case kTagHeight:
        d->height = e.Scalar();
        break;
      case kTagBits:
        // Three samples do not fit the value field; their values lie at the offset.
        if (e.count == 3) {
          d->hasBits3 = true;
          d->bits3Offset = e.Offset();
        } else {
          d->bits = e.count == 1 ? e.Scalar() : 0;
        }
        break;
      case kTagCompression:
        d->compression = Le16(e.value);
        break;
      case kTagPhotometric:
        d->photometric = Le16(e.value);
        break;
      case kTagSamples:
        d->samples = Le16(e.value);
        break;
      case kTagPlanar:
        d->planar = Le16(e.value);
        break;
      case kTagRowsPerStrip:
        d->rowsPerStrip = e.Scalar();
        break;
      case kTagStripOffsets:
        d->hasStrips = true;
        d->strips = e;
        break;
      case kTagXResolution:
      case kTagYResolution:
        d->resolutions.push_back(e.Offset());
        break;
      default:
        break;
    }
  }
  return true;
}

// The first n strip offsets; they sit in the value field when they fit there.
bool ReadStripOffsets(CFileSeek& f, const TEntry& e, uint32_t n, uint64_t fileSize,
                      std::vector<uint64_t>* out) {
  const int size = e.type == kTypeShort ? 2 : e.type == kTypeLong ? 4 : 0;
  if (size == 0 || e.count < n) return false;
  // The table must lie inside the file before anything is allocated for it.
  const bool inValue = uint64_t(e.count) * size <= 4;
  if (!inValue && uint64_t(e.Offset()) + uint64_t(n) * size > fileSize) return false;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(n) * size);
    out->resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (inValue) {
    std::copy(e.value, e.value + bytes.size(), bytes.begin());
  } else if (!SeekTo(f, e.Offset(), fileSize) || !f.Read(bytes.data(), int64_t(bytes.size()))) {
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = bytes.data() + size_t(i) * size;
    (*out)[i] = size == 2 ? Le16(p) : Le32(p);
  }
  return true;
}

// How one file row becomes one image row.
template <class Pixel>
void ConvertRow(const uint8_t* in, Pixel* out, int width, bool invert);

template <>
void ConvertRow<TBpp32>(const uint8_t* in, TBpp32* out, int width, bool) {
  for (int x = 0; x < width; ++x, in += 3) out[x] = TBpp32{in[2], in[1], in[0], 255};
}
template <>
void ConvertRow<TBpp8>(const uint8_t* in, TBpp8* out, int width, bool invert) {
  // White is zero (photometric 0) is already density; black is zero is inverted.
  const uint8_t mask = invert ? 0xFF : 0x00;
  for (int x = 0; x < width; ++x) out[x].v = uint8_t(in[x] ^ mask);
}
template <>
void ConvertRow<TBpp1>(const uint8_t* in, TBpp1* out, int width, bool invert) {
  // The file keeps the leftmost pixel in the top bit, the image in the lowest.
  const uint8_t mask = invert ? 0xFF : 0x00;
  const int bytes = (width + 7) / 8;
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  for (int i = 0; i < bytes; ++i) {
    o[i] = uint8_t(in[i] ^ mask);
    CBitOp::UpsideDown8(&o[i]);
  }
  ClearPadBits(o, width);
}

template <class Image>
bool ReadStrips(Image* image, CFileSeek& f, const TDirectory& d, int depth, uint64_t fileSize,
                TProgressCallback callback) {
  if (image == nullptr) return false;
  const int width = int(d.width);
  const int height = int(d.height);
  const int64_t rowBytes = depth == 24 ? int64_t{width} * 3 : depth == 8 ? width : (width + 7) / 8;

  // Strips of rowsPerStrip rows; a missing or oversized value means one strip of all rows.
  const uint32_t rps = d.rowsPerStrip == 0 ? 0 : std::min<uint32_t>(d.rowsPerStrip, d.height);
  if (rps == 0) return false;
  const uint32_t strips = (d.height + rps - 1) / rps;
  std::vector<uint64_t> offsets;
  if (!ReadStripOffsets(f, d.strips, strips, fileSize, &offsets)) return false;
  // Every strip must lie inside the file before the image grows to the announced size.
  for (uint32_t s = 0; s < strips; ++s) {
    const uint32_t rows = std::min(rps, d.height - s * rps);
    if (offsets[s] + uint64_t(rows) * uint64_t(rowBytes) > fileSize) return false;
  }

  if (!image->Resize(width, height)) return false;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(size_t(rowBytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  CReadRows<Image> rows(*image, width);
  const bool invert = d.photometric == 1;
  int y = 0;
  for (uint32_t s = 0; s < strips; ++s) {
    if (!SeekTo(f, offsets[s], fileSize)) return false;
    const uint32_t n = std::min(rps, d.height - s * rps);
    for (uint32_t k = 0; k < n; ++k, ++y) {
      if (!f.Read(buffer.data(), rowBytes)) return false;
      auto* row = rows.Row(y);
      if (row == nullptr) return false;
      ConvertRow(buffer.data(), row, width, invert);
      rows.Store(row, y);
      CallbackPercent(callback, y, height);
    }
  }
  return true;
}

}  // namespace

template <class T32, class T8, class T1>
bool OpenTiff(T32* image32, T8* image8, T1* image1, int* depth, int* dpi, const std::wstring& path,
              TProgressCallback callback) {
  int depthOut = 0;
  if (depth == nullptr) depth = &depthOut;
  *depth = 0;
  CFileSeek f;
  if (!f.OpenRead(path)) return false;
  const uint64_t fileSize = GetFileSize(path);

  uint8_t head[8];
  if (!f.Read(head, 8)) return false;
  // Our own files put the directory at 8; other writers put it after the pixels. Anything
  // inside the file past the header will do.
  const uint32_t ifd = Le32(head + 4);
  if (head[0] != 'I' || head[1] != 'I' || Le16(head + 2) != 42 || ifd < 8 ||
      uint64_t(ifd) + 2 > fileSize) {
    return false;
  }
  TDirectory d;
  if (!SeekTo(f, ifd, fileSize) || !ReadDirectory(f, ifd, fileSize, &d)) return false;

  if (d.compression != 1) return false;
  if (!d.hasStrips && !d.hasBits3 && d.resolutions.empty()) return false;
  if (!ReadSizeOk(d.width, d.height)) return false;

  // Grey and bilevel need a grey interpretation: a palette (3) or a mask (4) is another layout.
  const bool grey = d.photometric <= 1;
  if (d.samples == 1 && d.bits == 8 && grey) *depth = 8;
  if (d.samples == 1 && d.bits == 1 && grey) *depth = 1;
  if (d.hasBits3) {
    uint8_t b[6];
    if (!SeekTo(f, d.bits3Offset, fileSize) || !f.Read(b, 6)) return false;
    // Interleaved RGB only: separate planes would be read as the wrong pixels.
    if (Le16(b) == 8 && Le16(b + 2) == 8 && Le16(b + 4) == 8 && d.samples == 3 &&
        d.photometric == 2 && d.planar == 1) {
      *depth = 24;
    }
  }
  for (const uint32_t offset : d.resolutions) {
    uint8_t b[8];
    if (!SeekTo(f, offset, fileSize) || !f.Read(b, 8)) return false;
    const uint32_t num = Le32(b), den = Le32(b + 4);
    if (den != 0 && dpi != nullptr) {
      // Bounded like every resolution read from a file.
      *dpi = int(std::min<uint32_t>(num / den, uint32_t(kDpiMax)));
    }
  }
  if (!d.hasStrips) return false;

  switch (*depth) {
    case 24:
      return ReadStrips(image32, f, d, 24, fileSize, callback);
    case 8:
      return ReadStrips(image8, f, d, 8, fileSize, callback);
    case 1:
      return ReadStrips(image1, f, d, 1, fileSize, callback);
    default:
      return true;  // another pixel layout: nothing to fill
  }
}

template bool OpenTiff(CImage32*, CImage8*, CImage1*, int*, int*, const std::wstring&, TProgressCallback);
template bool OpenTiff(CImageTile<CImage32, 128>*, CImageTile<CImage8, 128>*,
                       CImageTile<CImage1, 128>*, int*, int*, const std::wstring&,
                       TProgressCallback);

}  // namespace kelm
