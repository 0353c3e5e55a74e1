// A device-independent bitmap held in memory (a clipboard block: information header, bit fields,
// palette, rows) read into the program's images. The block is outside data: the header goes
// through the checks every bitmap reader shares (kelm/format/dib_header.h), and the palette and
// every row must lie inside the block, or the bitmap is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/format/dib_header.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage1;
class CImage8;
class CImage32;

// The luma of a palette entry (blue, green, red, reserved).
uint8_t RGBQUADValue(const uint8_t* entry);

class CDIB {
 public:
  // Reads nothing yet: Valid() tells whether the block is a bitmap the conversions can read.
  CDIB(const uint8_t* data, size_t size);

  bool Valid() const { return valid_; }
  int Width() const { return header_.width; }
  int Height() const { return header_.height; }
  int BitCount() const { return valid_ ? header_.bits : 0; }
  bool Rgb565() const { return header_.rgb565; }
  const TDibHeader& Header() const { return header_; }

  // Each converts only its bit counts (1; 8; 16, 24 and 32), resizing the target to the bitmap,
  // and answers whether it did; the target is untouched otherwise. 1 bit: a pixel is set where
  // its palette entry is dark (luma below 128). 8 bits: 255 minus the luma of the entry.
  // 16 bits: 5-6-5 or 5-5-5 into the high bits, opaque; 24 bits opaque; 32 bits keep their
  // fourth byte as alpha.
  bool Blt(CImage1* target) const;
  bool Blt(CImage8* target) const;
  bool Blt(CImage32* target) const;

 private:
  // The bytes of image row y (top row 0), whatever the stored order.
  const uint8_t* Row(int y) const;

  TDibHeader header_;
  bool valid_ = false;
  const uint8_t* bits_ = nullptr;
  // Entries beyond the block's palette keep the grey ramp (i, i, i).
  uint8_t palette_[kDibMaxPalette * 4];
};

}  // namespace kelm
