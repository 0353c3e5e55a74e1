/*
 * Converts a bitmap block in memory to 1-, 8- or 32-bit images. The constructor checks the header
 * and the extent of the rows, copies the palette and sets valid_ last; each Blt tests that flag
 * before touching pixels. The rows are not copied, so the block must stay alive and unchanged
 * until the last conversion.
 */
#include "kelm/win/win_img.h"

#include <cstring>

#include "kelm/base/bit_ops.h"
#include "kelm/format/read_rows.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/page_prefault.h"
#include "kelm/image/pixel_convert.h"

namespace kelm {

uint8_t RGBQUADValue(const uint8_t* entry) {
  // The entry's fourth byte is left out, so whatever a bitmap stores there cannot affect the luma.
  return ARGB2Y(TBpp32{entry[0], entry[1], entry[2], 255});
}

CDIB::CDIB(const uint8_t* data, size_t size) {
  for (uint32_t i = 0; i < kDibMaxPalette; ++i) {
    uint8_t* e = palette_ + i * 4;
    e[0] = e[1] = e[2] = uint8_t(i);
    e[3] = 0;
  }
  if (data == nullptr || !ParseDibHeader(data, size, &header_)) return;
  const int64_t start = header_.DataOffset();
  // Sizes are capped by the header check, so these sums cannot overflow.
  if (start > int64_t(size) || header_.DataBytes() > int64_t(size) - start) return;
  const uint8_t* pal = data + header_.PaletteOffset();
  for (uint32_t i = 0; i < header_.paletteCount; ++i) {
    palette_[i * 4] = pal[i * 4];
    palette_[i * 4 + 1] = pal[i * 4 + 1];
    palette_[i * 4 + 2] = pal[i * 4 + 2];
    palette_[i * 4 + 3] = pal[i * 4 + 3];
  }
  bits_ = data + start;
  valid_ = true;
}

const uint8_t* CDIB::Row(int y) const {
  // In a bottom-up bitmap of height 10, image row 0 is stored row 9.
  const int stored = header_.topDown ? y : header_.height - 1 - y;
  return bits_ + header_.stride * stored;
}

bool CDIB::Blt(CImage1* target) const {
  if (!valid_ || header_.bits != 1 || target == nullptr) return false;
  if (!target->Resize(Width(), Height()) || target->Width() != Width()) return false;
  // Whether a 1 bit or a 0 bit is ink, from the two palette entries.
  uint8_t ink[2];
  // With entry 0 black and entry 1 white, ink is {1, 0} and the mask below becomes ~v. Two dark
  // entries set every pixel, two light ones none.
  for (int i = 0; i < 2; ++i) ink[i] = RGBQUADValue(palette_ + i * 4) < 128 ? 1 : 0;
  const int bytes = int((Width() + 7) / 8);
  for (int y = 0; y < Height(); ++y) {
    const uint8_t* s = Row(y);
    uint8_t* d = reinterpret_cast<uint8_t*>(target->PixelAddressY(y));
    for (int i = 0; i < bytes; ++i) {
      const uint8_t v = s[i];
      // ink[1] set: keep the 1 bits; ink[0] set: the 0 bits.
      const uint8_t mask = uint8_t((ink[1] ? v : 0) | (ink[0] ? uint8_t(~v) : 0));
      // Tiles keep the first pixel of a byte in its least significant bit, bitmaps in the most.
      d[i] = mask;
      CBitOp::UpsideDown8(&d[i]);
    }
    // At width 10 the second byte has 6 bits past the row's end, and the inversion can have set
    // them.
    ClearPadBits(d, Width());
  }
  return true;
}

bool CDIB::Blt(CImage8* target) const {
  if (!valid_ || header_.bits != 8 || target == nullptr) return false;
  if (!target->Resize(Width(), Height()) || target->Width() != Width()) return false;
  uint8_t table[256];
  // All 256 entries are filled, so any index byte is in range; black becomes 255 and white 0.
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - RGBQUADValue(palette_ + i * 4));
  for (int y = 0; y < Height(); ++y) {
    const uint8_t* s = Row(y);
    TBpp8* d = target->PixelAddress(0, y);
    for (int x = 0; x < Width(); ++x) d[x].v = table[s[x]];
  }
  return true;
}

bool CDIB::Blt(CImage32* target) const {
  const int bits = header_.bits;
  if (!valid_ || (bits != 16 && bits != 24 && bits != 32) || target == nullptr) return false;
  if (!target->Resize(Width(), Height()) || target->Width() != Width()) return false;
  NPrefaultForWrite(target->Pixels(), size_t(target->PixelCount()) * 4);
  for (int y = 0; y < Height(); ++y) {
    const uint8_t* s = Row(y);
    TBpp32* d = target->PixelAddress(0, y);
    const int w = Width();
    if (bits == 32) {
      // The bitmap's bytes B, G, R, A are our pixel's.
      std::memcpy(d, s, size_t(w) * 4);
    } else if (bits == 24) {
      for (int x = 0; x < w; ++x, s += 3) d[x] = TBpp32{s[0], s[1], s[2], 255};
    } else if (header_.rgb565) {
      for (int x = 0; x < w; ++x, s += 2) {
        // The low byte comes first. Channels shift up with zeros below, so pure red 0xF800 gives
        // 248, not 255.
        const unsigned v = unsigned(s[0] | s[1] << 8);
        d[x] = TBpp32{uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 63) << 2),
                      uint8_t((v >> 11) << 3), 255};
      }
    } else {
      for (int x = 0; x < w; ++x, s += 2) {
        const unsigned v = unsigned(s[0] | s[1] << 8);
        // Red is masked here because bit 15 is no part of it: both 0x7C00 and 0xFC00 give red 248.
        d[x] = TBpp32{uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 31) << 3),
                      uint8_t(((v >> 10) & 31) << 3), 255};
      }
    }
  }
  return true;
}

}  // namespace kelm
