/*
 * Turns a bitmap, from memory or from a BMP file, into opaque 32-bit pixels stored top row first.
 * OpenBitmapDIB checks the headers in a small first read, then loads everything after the file
 * header and passes that block to DecodeDib, which parses the header again for itself.
 * Uncompressed rows go through DecodeRow one at a time; run-length data is first unpacked whole
 * into palette indices. A block refused as bad or too large leaves the image untouched, because
 * Resize comes after those checks.
 */
#include "kelm/format/dib_decode.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "kelm/base/dpi_limits.h"
#include "kelm/base/file.h"
#include "kelm/base/numeric.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/format/dib_header.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

constexpr size_t kBmpFileHeaderBytes = 14;

// A channel under a bit-field mask, widened to 8 bits as v·255 / max (truncating).
struct TDibChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit TDibChannel(uint32_t m) : mask(m) {
    // A zero mask has no set bit to stop the loop below, so shift and max stay 0 and Get returns
    // 0.
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    max = m >> shift;
  }
  // For mask 0x7E0, shift is 5 and max 63, so a field value of 32 gives 32 * 255 / 63 = 129.
  // ParseDibHeader allows at most 16 bits in a mask, which keeps the product within 32 bits.
  uint8_t Get(uint32_t v) const { return max == 0 ? 0 : uint8_t(((v & mask) >> shift) * 255 / max); }
};

// Index of pixel x in a row of 1, 4 or 8 bits a pixel, leftmost pixel in the top bits.
inline uint32_t DibIndex(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
      return row[x];
  }
}

void DecodeRow(const uint8_t* in, TBpp32* out, const TDibHeader& h, const TBpp32* palette) {
  const int w = h.width;
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
      for (int x = 0; x < w; ++x) out[x] = palette[DibIndex(in, x, h.bits)];
      break;
    case 24:
      for (int x = 0; x < w; ++x, in += 3) out[x] = TBpp32{in[0], in[1], in[2], 255};
      break;
    default: {
      const TDibChannel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]);
      for (int x = 0; x < w; ++x) {
        const uint32_t v = h.bits == 16 ? Le16(in + size_t(x) * 2) : Le32(in + size_t(x) * 4);
        out[x] = TBpp32{b.Get(v), g.Get(v), r.Get(v), 255};
      }
      break;
    }
  }
}

// Run-length rows (bottom-up) into palette indices, index 0 where nothing was drawn. False when
// the data ends before its end-of-bitmap mark.
bool UnpackRle(const uint8_t* p, size_t n, const TDibHeader& h, std::vector<uint8_t>* indices) {
  const int w = h.width, rows = h.height;
  const bool four = h.bits == 4;
  int x = 0, y = 0;  // y counts from the bottom row
  size_t i = 0;
  auto put = [&](uint32_t index) {
    // Pixels outside the picture are dropped. Rows are stored flipped: with 3 rows, y = 0 goes to
    // row 2, so the indices end up top row first.
    if (x < w && y < rows) (*indices)[size_t(rows - 1 - y) * size_t(w) + size_t(x)] = uint8_t(index);
    ++x;
  };
  while (i + 2 <= n) {
    const uint32_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // An encoded run; of 4 bits the two nibbles alternate.
      for (uint32_t k = 0; k < count && x < w; ++k) put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of row
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta
        if (i + 2 > n) return false;
        x += p[i];
        y += p[i + 1];
        i += 2;
        break;
      default: {  // a literal run of `value` pixels, padded to 2 bytes
        // Five 4-bit pixels take 3 bytes and occupy 4 with the padding. Values 0 to 2 are escapes,
        // so a literal run has at least 3 pixels.
        const size_t bytes = four ? (value + 1) / 2 : value;
        if (i + bytes > n) return false;
        for (uint32_t k = 0; k < value; ++k) {
          const uint8_t b = p[i + (four ? k / 2 : k)];
          if (x < w) put(four ? ((k & 1) ? b & 15 : b >> 4) : b);
        }
        i += (bytes + 1) & ~size_t{1};
        break;
      }
    }
    // This also accepts data that closes its last row but has no end-of-bitmap mark.
    if (y >= rows) return true;  // past the top: nothing more can show
  }
  return false;
}

}  // namespace

EDibDecode DecodeDib(const uint8_t* dib, size_t size, size_t dataOffset, CImage32* image, int* width, int* height) {
  if (dib == nullptr || image == nullptr) return EDibDecode::kBad;
  TDibHeader h;
  if (!ParseDibHeader(dib, size, &h, EDibAccept::kAny)) return EDibDecode::kBad;
  if (width != nullptr) *width = h.width;
  if (height != nullptr) *height = h.height;
  if (h.width > kDibMaxSide || h.height > kDibMaxSide) return EDibDecode::kTooLarge;

  // The palette, opaque; indices past the file's entries read entry 0.
  TBpp32 palette[256];
  const uint64_t paletteAt = uint64_t(h.PaletteOffset());
  // Checked at every depth, as a palette may also precede rows of 16, 24 or 32 bits. paletteCount
  // is at most 256, so the loop below stays inside the array.
  if (paletteAt + uint64_t{h.paletteCount} * h.paletteEntryBytes > size) return EDibDecode::kBad;
  if (h.bits <= 8) {
    palette[0] = TBpp32{0, 0, 0, 255};
    for (uint32_t i = 0; i < h.paletteCount; ++i) {
      const uint8_t* e = dib + paletteAt + size_t(i) * h.paletteEntryBytes;
      palette[i] = TBpp32{e[0], e[1], e[2], 255};
    }
    for (uint32_t i = h.paletteCount; i < 256; ++i) palette[i] = palette[0];
  }

  const uint64_t dataAt = dataOffset == 0 ? uint64_t(h.DataOffset()) : dataOffset;
  // The pixels may not begin inside the header or its masks; the upper bound keeps the subtraction
  // below from wrapping.
  if (dataAt < uint64_t{h.headerSize} + h.maskBytes || dataAt > size) return EDibDecode::kBad;
  const uint8_t* data = dib + dataAt;
  const size_t dataBytes = size - size_t(dataAt);
  const bool rle = h.compression == kDibCompressionRle8 || h.compression == kDibCompressionRle4;
  // Every row must lie inside the block before the image takes the announced size; the last
  // row's padding may be missing.
  if (!rle && uint64_t(h.DataBytes()) > dataBytes) return EDibDecode::kBad;

  std::vector<uint8_t> indices;
  if (rle) {
    try {
      indices.assign(size_t(h.width) * size_t(h.height), 0);
    } catch (const std::bad_alloc&) {
      return EDibDecode::kNoMemory;
    }
    if (!UnpackRle(data, dataBytes, h, &indices)) return EDibDecode::kBad;
  }
  // The dimensions are compared as well, because the loop below writes h.width pixels into each of
  // h.height rows.
  if (!image->Resize(h.width, h.height) || image->Width() != h.width || image->Height() != h.height) {
    return EDibDecode::kNoMemory;
  }
  for (int y = 0; y < h.height; ++y) {
    TBpp32* out = image->PixelAddressNC(0, y);
    if (rle) {
      const uint8_t* in = indices.data() + size_t(y) * size_t(h.width);
      for (int x = 0; x < h.width; ++x) out[x] = palette[in[x]];
    } else {
      // In a bottom-up block of 3 rows, output row 0 comes from file row 2. Run-length indices
      // were flipped while unpacking and need no such step.
      const int fileRow = h.topDown ? y : h.height - 1 - y;
      DecodeRow(data + size_t(fileRow) * size_t(h.stride), out, h, palette);
    }
  }
  return EDibDecode::kOk;
}

bool OpenBitmapDIB(CImage32* image, const std::wstring& path, int* dpi) {
  if (dpi != nullptr) *dpi = 96;
  if (image == nullptr) return false;
  const uint64_t fileSize = GetFileSize(path);
  if (fileSize < kBmpFileHeaderBytes || fileSize > uint64_t(std::numeric_limits<int64_t>::max())) return false;
  CFileSeek f;
  if (!f.OpenRead(path)) return false;
  // The headers first, so that a lying size is refused before the whole file is read.
  uint8_t head[kBmpFileHeaderBytes + 124 + 12];
  // A file shorter than the buffer is read whole, and the parser is told how many bytes there are.
  const size_t headBytes = size_t(std::min<uint64_t>(fileSize, sizeof head));
  if (!f.Read(head, int64_t(headBytes))) return false;
  if (head[0] != 'B' || head[1] != 'M') return false;
  TDibHeader h;
  if (!ParseDibHeader(head + kBmpFileHeaderBytes, headBytes - kBmpFileHeaderBytes, &h, EDibAccept::kAny)) {
    return false;
  }
  // A core header carries no resolution, so 96 stays. The value is set before the pixels are read
  // and remains even if decoding then fails.
  if (dpi != nullptr && h.headerSize > 12) *dpi = BoundDpi(PPM2dpi(h.ppmX));
  // Four bytes a pixel over 1048576 bytes a megabyte: 4000 x 3000 gives 45.
  const int64_t mb = int64_t{h.width} * h.height / 262144;
  const auto noMemory = [mb] {
    NDialog::Show(nullptr, L"Not enough memory\n\n" + IntToStringN(int(mb)) + L" MB", NDialog::TYPE_WARNING,
                  NDialog::BUTTON_OK);
    return false;
  };
  if (h.width > kDibMaxSide || h.height > kDibMaxSide) return noMemory();
  const uint32_t dataOffset = Le32(head + 10);
  // The offset counts from the file's start. Passing this check makes the block offset below at
  // least headerSize, never the 0 that DecodeDib reads as right after the palette.
  if (dataOffset < kBmpFileHeaderBytes + h.headerSize || dataOffset >= fileSize) return false;

  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(fileSize - kBmpFileHeaderBytes));
  } catch (const std::bad_alloc&) {
    return noMemory();
  }
  if (!f.SeekSet() || !f.Seek(int64_t{kBmpFileHeaderBytes}) || !f.Read(bytes.data(), int64_t(bytes.size()))) {
    return false;
  }
  // An offset of 54 in the file becomes 40 in the block, which starts after the file header.
  switch (DecodeDib(bytes.data(), bytes.size(), dataOffset - kBmpFileHeaderBytes, image)) {
    case EDibDecode::kOk:
      return true;
    case EDibDecode::kTooLarge:
    case EDibDecode::kNoMemory:
      return noMemory();
    default:
      return false;
  }
}

}  // namespace kelm
