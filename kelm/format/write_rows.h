// How the image file writers read the rows of the image they write.
#pragma once

#include <cstddef>
#include <vector>

#include "kelm/image/img_kind.h"

namespace kelm {

// Rows of a plain image are read in place; rows of a tiled image are gathered from their tiles
// into a private buffer (the image's own row caches may be in use by other code), an absent tile
// giving its flat value.
template <class I>
class CRowReader {
  using P = TImagePixel<I>;

 public:
  explicit CRowReader(const I& image) : image_(image) {
    if constexpr (kIsTiledImage<I>) {
      buffer_.resize(size_t(image.Columns()) * I::kRowBytes / sizeof(P) + 1);
    }
  }

  // The pixels of row y (for 1-bit images the bytes of 8 pixels each, first pixel in bit 0).
  const P* Row(int y) {
    if constexpr (kIsTiledImage<I>) {
      return image_.CachePush(buffer_.data(), 0, y, image_.Width());
    } else {
      return image_.PixelAddress(0, y);
    }
  }

 private:
  const I& image_;
  std::vector<P> buffer_;
};

}  // namespace kelm
