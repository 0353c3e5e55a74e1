// Plain images for the 3D scene tests: a filled canvas, and the count of pixels that differ
// from the background.
#pragma once

#include <cstdint>

#include "kelm/image/img_32.h"

namespace scene3d_test {

inline kelm::CImage32 Filled(int w, int h, uint32_t c = 0xFFFFFFFFu) {
  kelm::CImage32 image;
  image.Resize(w, h);
  image.Fill(kelm::TBpp32::FromValue(c));
  return image;
}

inline int CountOther(const kelm::CImage32& image, uint32_t background) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) n += image.PixelGet(x, y).Value() != background;
  }
  return n;
}

}  // namespace scene3d_test
