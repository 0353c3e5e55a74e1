// What the image file readers share: the limits every size read from a file must pass before
// anything is allocated, little-endian numbers from file bytes, and the way decoded rows reach
// the target image.
//
// Sizes in files are outside input. A reader refuses a side of 0 or less or above
// kReadMaxSide, or more than kReadMaxPixels pixels; readers of uncompressed data also refuse
// a file that is shorter than the pixel data it announces, so a lying header cannot make the
// image grid grow before the first short read.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kelm/image/img_base.h"
#include "kelm/image/img_tile.h"

namespace kelm {

// Largest side: the widest canvas a tiled image's grid holds comfortably (4096 cells).
inline constexpr int64_t kReadMaxSide = int64_t{1} << 19;
// Most pixels: the plain images' own limit.
inline constexpr int64_t kReadMaxPixels = kImageMaxPixels;

// Whether a width and height read from a file are acceptable.
constexpr bool ReadSizeOk(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kReadMaxSide && height <= kReadMaxSide &&
         width * height <= kReadMaxPixels;
}

// Little-endian numbers in file bytes.
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Rows written into a freshly resized image through its row interface: Row() is a full-width
// row (for a tiled image its first row cache, for a plain image the row in place), Store(y)
// puts it into the image. A tiled image gets tiles only where a stored row is not all zero,
// so untouched cells of a fresh image stay flat. The part of a tiled row cache beyond the width
// is cleared once here and never written by the readers, so it stays zero.
template <class Image>
class CReadRows {
 public:
  using Pixel = std::remove_reference_t<decltype(*std::declval<Image&>().CacheMT(0, 0))>;

  CReadRows(Image& image, int width) : image_(image), width_(width) {}

  // Null when the image has no row to hand out (a failed resize).
  Pixel* Row(int y) {
    Pixel* row = image_.CacheMT(0, y);
    if (!cleared_ && row != nullptr) {
      ClearTail(row);
      cleared_ = true;
    }
    return row;
  }
  void Store(Pixel* row, int y) { image_.CachePop(row, 0, y, width_); }

 private:
  template <class T>
  struct IsTiled : std::false_type {};
  template <class T, int N>
  struct IsTiled<CImageTile<T, N>> : std::true_type {};

  void ClearTail(Pixel* row) {
    if constexpr (IsTiled<Image>::value) {
      const size_t bytes = size_t(image_.Columns()) * Image::kRowBytes;
      std::memset(static_cast<void*>(row), 0, bytes);
    }
  }

  Image& image_;
  int width_;
  bool cleared_ = false;
};

// Keeps the bits of the last byte of a 1-bit row that belong to no pixel at 0, so that file
// padding never lands in the image. width > 0.
inline void ClearPadBits(uint8_t* row, int width) {
  const int rest = width & 7;
  if (rest != 0) row[(width - 1) >> 3] &= uint8_t((1u << rest) - 1);
}

}  // namespace kelm
