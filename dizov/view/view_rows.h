// Parts of a 32-bit image's block seen as images of their own, so that a band or a part is
// drawn in place.
#pragma once

#include "kelm/image/img_32.h"

namespace kelm {

// Pixels of another 32-bit image's block, rows without gaps, seen as an image of their own. It
// never frees or resizes the block.
class CImageBorrowed : public CImage32 {
 public:
  ~CImageBorrowed() override { CImageBorrowed::Free(); }
  CImageBorrowed(const CImageBorrowed&) = delete;
  CImageBorrowed& operator=(const CImageBorrowed&) = delete;
  void Free() override {
    pixels_ = nullptr;
    width_ = height_ = bytesPerRow_ = 0;
  }
  bool Resize(int width, int height) override { return width == width_ && height == height_; }

 protected:
  CImageBorrowed(CImage32& image, int row0, int width, int height) : CImage32(nullptr) {
    pixels_ = image.PixelAddressNC(0, row0);
    SetWidthHeight(width, height, 4);
  }
};

// Rows of a 32-bit image whose rows follow one another without gaps, so that a band of the
// image is drawn in place.
class CImageRows final : public CImageBorrowed {
 public:
  CImageRows(CImage32& image, int row0, int rows)
      : CImageBorrowed(image, row0, image.Width(), rows) {}
};

// The first width x height pixels of a 32-bit image's block, so that a part is drawn into
// scratch memory kept from one draw to the next instead of a block allocated for it.
class CImageFront final : public CImageBorrowed {
 public:
  CImageFront(CImage32& image, int width, int height) : CImageBorrowed(image, 0, width, height) {}
};

}  // namespace kelm
