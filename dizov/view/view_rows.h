// Rows of a 32-bit image whose rows follow one another without gaps, as an image of their own,
// so that a band of the image is drawn in place. It never frees or resizes the image's block.
#pragma once

#include "kelm/image/img_32.h"

namespace kelm {

class CImageRows final : public CImage32 {
 public:
  CImageRows(CImage32& image, int row0, int rows) : CImage32(nullptr) {
    pixels_ = image.PixelAddressNC(0, row0);
    SetWidthHeight(image.Width(), rows, 4);
  }
  ~CImageRows() override { CImageRows::Free(); }
  CImageRows(const CImageRows&) = delete;
  CImageRows& operator=(const CImageRows&) = delete;
  void Free() override {
    pixels_ = nullptr;
    width_ = height_ = bytesPerRow_ = 0;
  }
  bool Resize(int width, int height) override { return width == width_ && height == height_; }
};

// The first width x height pixels of a 32-bit image's block as an image of their own, rows
// without gaps, so that a part is drawn into scratch memory kept from one draw to the next
// instead of a block allocated for it. It never frees or resizes the block.
class CImageFront final : public CImage32 {
 public:
  CImageFront(CImage32& image, int width, int height) : CImage32(nullptr) {
    pixels_ = image.PixelAddressNC(0, 0);
    SetWidthHeight(width, height, 4);
  }
  ~CImageFront() override { CImageFront::Free(); }
  CImageFront(const CImageFront&) = delete;
  CImageFront& operator=(const CImageFront&) = delete;
  void Free() override {
    pixels_ = nullptr;
    width_ = height_ = bytesPerRow_ = 0;
  }
  bool Resize(int width, int height) override { return width == width_ && height == height_; }
};

}  // namespace kelm
