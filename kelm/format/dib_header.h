// The information header of a device-independent bitmap, checked once for every reader: the BMP
// file readers, the clipboard's bitmap blocks and the decoder of any bitmap. Outside data is
// trusted in nothing: the header sizes of the known layouts only, sizes of at least one pixel
// under the readers' caps, and a palette of at most 256 entries.
//
// What the tiled readers and the clipboard take (EDibAccept::kReaders): headers of 40, 52, 56,
// 108 and 124 bytes, 1, 8, 16, 24 or 32 bits a pixel, uncompressed or with the standard bit
// fields of 16 and 32 bits. The decoder of any bitmap (kAny) also takes the 12-byte core header
// with its 3-byte palette entries, 4 bits a pixel, run-length packed rows of 8 and 4 bits and
// any contiguous bit fields of 16 and 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelm {

constexpr uint32_t kDibMaxPalette = 256;
constexpr uint32_t kDibCompressionNone = 0;
constexpr uint32_t kDibCompressionRle8 = 1;
constexpr uint32_t kDibCompressionRle4 = 2;
constexpr uint32_t kDibCompressionBitFields = 3;

enum class EDibAccept { kReaders, kAny };

struct TDibHeader {
  uint32_t headerSize = 0;
  int width = 0;
  int height = 0;     // rows, positive
  bool topDown = false;  // the stored height was negative: the first row in memory is the top
  int bits = 0;
  uint32_t compression = 0;
  uint32_t paletteCount = 0;  // entries following the header and its masks
  uint32_t maskBytes = 0;     // 12 where the bit fields follow a 40-byte header
  bool rgb565 = false;        // 16 bits: 5-6-5 rather than 5-5-5
  uint32_t masks[3] = {};     // 16 and 32 bits: red, green, blue (the defaults without bit fields)
  uint32_t paletteEntryBytes = 4;  // 3 after a core header
  int32_t ppmX = 0;           // horizontal resolution, pixels per metre
  int64_t rowBytes = 0;       // pixel bytes of a row
  int64_t stride = 0;         // a row padded to 4 bytes

  int64_t PaletteOffset() const { return int64_t{headerSize} + maskBytes; }
  // Where the rows begin inside a bitmap block (header, masks, palette, rows).
  int64_t DataOffset() const { return PaletteOffset() + int64_t{paletteCount} * paletteEntryBytes; }
  // Bytes the rows take; the last row's padding may be missing.
  int64_t DataBytes() const { return stride * (height - 1) + rowBytes; }
};

// Checks the header at p, of which size bytes are readable, and fills *out. False for anything
// outside the layouts above, also when the header (or its trailing bit fields) is cut short.
// 16 bits without bit fields are 5-5-5. For kReaders, bit fields of 16 bits must be the masks of
// 5-6-5 or 5-5-5, of 32 bits red, green and blue in the bytes of plain 32 bits; for kAny each
// mask must be one run of 1 to 16 set bits (or none), the three not overlapping. Run-length rows
// are never top-down.
bool ParseDibHeader(const uint8_t* p, size_t size, TDibHeader* out, EDibAccept accept = EDibAccept::kReaders);

}  // namespace kelm
