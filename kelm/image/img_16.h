// The plain 16-bit image: one unsigned 16-bit value a pixel (grey, density or alpha at high
// precision), width x height values row after row. The tiles of 16-bit tiled images and the
// high-precision dab buffers of the brushes.
//
// Reads outside the image return 0 and writes outside are ignored; only the NC variants and users
// of the row interface must stay inside themselves.
//
// Members marked "(kelm_pixel)" blend through the compositing kernels and are defined with them,
// in kelm/pixel/img_16_blend.cpp; link kelm_pixel to use them.
#pragma once

#include "kelm/image/img_plain.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage16 : public CImageChannel<CImage16, TBpp16> {
  using Base = CImageChannel<CImage16, TBpp16>;

 public:
  // 1 x 1.
  CImage16() = default;
  // Sides below 1 become 1; a refused or failed size leaves 1 x 1 (see Resize).
  CImage16(int width, int height) : Base(width, height) {}
  CImage16(const CImage16& other) : Base(other) { Blt(0, 0, &other); }
  CImage16& operator=(const CImage16&) = delete;
  ~CImage16() override = default;
};

}  // namespace kelm
