/*
 * Reads a bitmap's information header from raw bytes into a TDibHeader and refuses layouts outside
 * the accepted set. ParseDibHeader is the entry and hands the 12-byte form to ParseCoreHeader;
 * both fill a local header and copy it to *out only on success, so a refused one leaves *out as it
 * was. Whether the palette and rows fit the block is left to the caller, as DecodeDib does with
 * PaletteOffset and DataBytes.
 */
#include "kelm/format/dib_header.h"

#include "kelm/format/read_rows.h"

namespace kelm {

namespace {

constexpr uint32_t kDibCoreBytes = 12;
constexpr uint32_t kDibInfoBytes = 40;
constexpr uint32_t kDibMaskBytes = 12;

bool KnownDibHeaderSize(uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 108 || n == 124; }

// One run of 1 to 16 set bits, or no bit at all (the channel then reads 0).
bool UsableMask(uint32_t m) {
  if (m == 0) return true;
  while ((m & 1) == 0) m >>= 1;
  // Shifted down, a single run is all ones, so it shares no bit with itself plus 1: 0x3F & 0x40 is
  // 0, while 0x5 & 0x6 is 4. The cap also refuses 0xFFFFFFFF, where m + 1 wraps to 0.
  return (m & (m + 1)) == 0 && m <= 0xFFFF;
}

bool ParseCoreHeader(const uint8_t* p, size_t size, TDibHeader* out) {
  if (size < kDibCoreBytes) return false;
  TDibHeader h;
  h.headerSize = kDibCoreBytes;
  // Both sizes are unsigned 16-bit values here, so a core bitmap is never top-down.
  const int width = Le16(p + 4), height = Le16(p + 6);
  h.bits = Le16(p + 10);
  if (Le16(p + 8) != 1) return false;
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) return false;
  if (!ReadSizeOk(width, height)) return false;
  h.width = width;
  h.height = height;
  h.rowBytes = (int64_t{width} * h.bits + 7) / 8;
  // Five 24-bit pixels take 15 bytes and a stride of 16.
  h.stride = (h.rowBytes + 3) & ~int64_t{3};
  h.paletteEntryBytes = 3;
  if (h.bits <= 8) h.paletteCount = 1u << h.bits;
  *out = h;
  return true;
}

}  // namespace

bool ParseDibHeader(const uint8_t* p, size_t size, TDibHeader* out, EDibAccept accept) {
  if (p == nullptr || out == nullptr || size < 4) return false;
  const bool any = accept == EDibAccept::kAny;
  if (any && Le32(p) == kDibCoreBytes) return ParseCoreHeader(p, size, out);
  if (size < kDibInfoBytes) return false;
  TDibHeader h;
  h.headerSize = Le32(p);
  if (!KnownDibHeaderSize(h.headerSize) || h.headerSize > size) return false;
  const int32_t width = int32_t(Le32(p + 4));
  const int32_t height = int32_t(Le32(p + 8));
  const uint16_t planes = Le16(p + 12);
  h.bits = Le16(p + 14);
  h.compression = Le32(p + 16);
  h.ppmX = int32_t(Le32(p + 24));
  const uint32_t colorsUsed = Le32(p + 32);
  if (planes != 1) return false;
  if (h.bits != 1 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32 && !(any && h.bits == 4)) {
    return false;
  }

  // int64: the height of INT32_MIN has no positive int32.
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (!ReadSizeOk(width, rows)) return false;
  h.width = width;
  h.height = int(rows);
  h.topDown = height < 0;
  h.rowBytes = (int64_t{width} * h.bits + 7) / 8;
  h.stride = (h.rowBytes + 3) & ~int64_t{3};
  if (h.bits == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x3E0;
    h.masks[2] = 0x1F;
  } else if (h.bits == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0xFF00;
    h.masks[2] = 0xFF;
  }

  if (h.compression == kDibCompressionBitFields) {
    if (h.bits != 16 && h.bits != 32) return false;
    // After a 40-byte header the masks are extra bytes that push the palette back by 12. Longer
    // headers hold them at the same offset 40, so maskBytes stays 0.
    if (h.headerSize == kDibInfoBytes) h.maskBytes = kDibMaskBytes;
    if (size < kDibInfoBytes + kDibMaskBytes) return false;
    const uint32_t r = Le32(p + 40), g = Le32(p + 44), b = Le32(p + 48);
    if (any) {
      if (!UsableMask(r) || !UsableMask(g) || !UsableMask(b) || (r & g) != 0 || (r & b) != 0 || (g & b) != 0) {
        return false;
      }
      // A 16-bit pixel has no bits above bit 15 for a mask to select.
      if (h.bits == 16 && ((r | g | b) >> 16) != 0) return false;
    } else if (h.bits == 16) {
      if (!(r == 0xF800 && g == 0x7E0 && b == 0x1F) && !(r == 0x7C00 && g == 0x3E0 && b == 0x1F)) return false;
    } else if (!(r == 0xFF0000 && g == 0xFF00 && b == 0xFF)) {
      return false;
    }
    h.rgb565 = h.bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F;
    h.masks[0] = r;
    h.masks[1] = g;
    h.masks[2] = b;
  } else if (any && ((h.compression == kDibCompressionRle8 && h.bits == 8) ||
                     (h.compression == kDibCompressionRle4 && h.bits == 4))) {
    // Packed rows run bottom-up only.
    if (h.topDown) return false;
  } else if (h.compression != kDibCompressionNone) {
    return false;
  }

  if (colorsUsed > kDibMaxPalette) return false;
  if (colorsUsed != 0) {
    // A stated count holds at any depth: above 8 bits DecodeDib ignores the colours, but the
    // entries still move DataOffset.
    h.paletteCount = colorsUsed;
  } else if (h.bits <= 8) {
    h.paletteCount = 1u << h.bits;
  }
  *out = h;
  return true;
}

}  // namespace kelm
