#include "kelm/format/dib_header.h"

#include "kelm/format/read_rows.h"

namespace kelm {

namespace {

constexpr uint32_t kDibInfoBytes = 40;
constexpr uint32_t kDibMaskBytes = 12;

bool KnownDibHeaderSize(uint32_t n) { return n == 40 || n == 52 || n == 56 || n == 108 || n == 124; }

}  // namespace

bool ParseDibHeader(const uint8_t* p, size_t size, TDibHeader* out) {
  if (p == nullptr || out == nullptr || size < kDibInfoBytes) return false;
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
  if (h.bits != 1 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return false;

  // int64: the height of INT32_MIN has no positive int32.
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (!ReadSizeOk(width, rows)) return false;
  h.width = width;
  h.height = int(rows);
  h.topDown = height < 0;
  h.rowBytes = (int64_t{width} * h.bits + 7) / 8;
  h.stride = (h.rowBytes + 3) & ~int64_t{3};

  if (h.compression == kDibCompressionBitFields) {
    if (h.bits != 16 && h.bits != 32) return false;
    if (h.headerSize == kDibInfoBytes) h.maskBytes = kDibMaskBytes;
    if (size < kDibInfoBytes + kDibMaskBytes) return false;
    const uint32_t r = Le32(p + 40), g = Le32(p + 44), b = Le32(p + 48);
    if (h.bits == 16) {
      if (r == 0xF800 && g == 0x7E0 && b == 0x1F) {
        h.rgb565 = true;
      } else if (!(r == 0x7C00 && g == 0x3E0 && b == 0x1F)) {
        return false;
      }
    } else if (!(r == 0xFF0000 && g == 0xFF00 && b == 0xFF)) {
      return false;
    }
  } else if (h.compression != kDibCompressionNone) {
    return false;
  }

  if (colorsUsed > kDibMaxPalette) return false;
  if (colorsUsed != 0) {
    h.paletteCount = colorsUsed;
  } else if (h.bits <= 8) {
    h.paletteCount = 1u << h.bits;
  }
  *out = h;
  return true;
}

}  // namespace kelm
