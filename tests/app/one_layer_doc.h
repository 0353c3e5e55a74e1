// Documents for the dialogs that work on the active layer alone: one patterned layer of a chosen
// kind over the background, the only selected layer and the active one, as the Filter menu
// requires before it offers those dialogs; and every pixel of a layer of any depth as one list.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"

namespace app_test {

// Bits 1, 8, 16, 32 or 64 for a raster layer, 0 for a folder. Pixels are patterned over the
// w x h area from (x0, y0); the rest stays empty.
inline kelm::CDizovLayer* AddOnlyLayer(kelm::CDizovEngine* e, int bits, int x0, int y0, int w, int h) {
  std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
  int index = 0;
  kelm::CDizovLayer* l = bits == 1    ? e->AddLayer1(&index, false, false)
                         : bits == 8  ? e->AddLayer8(&index, false, false, 0)
                         : bits == 16 ? e->AddLayer16(&index, false, false, 0)
                         : bits == 32 ? e->AddLayer32(&index, false, false)
                         : bits == 64 ? e->AddLayer64(&index, false, false)
                                      : e->AddLayerFolder(&index, false, false);
  if (l == nullptr) return nullptr;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t v = uint32_t(x * 7 + y * 3) & 255;
      switch (bits) {
        case 1: l->img1.PixelSet(x, y, kelm::TBpp1{uint8_t((x / 3 + y / 5) & 1)}); break;
        case 8: l->img8.PixelSet(x, y, kelm::TBpp8{uint8_t(v)}); break;
        case 16: l->img16.PixelSet(x, y, kelm::TBpp16{uint16_t(v * 257)}); break;
        case 32:
          l->img32.PixelSet(x, y, kelm::TBpp32::FromValue((128u + ((x ^ y) & 127)) << 24 | v << 16 | uint32_t(y & 255) << 8 |
                                                          uint32_t((x * y) & 255)));
          break;
        case 64:
          l->img64.PixelSet(x, y, kelm::TBpp64::FromValue(uint64_t(0xFFFF) << 48 | uint64_t(v * 257) << 32 |
                                                          uint64_t(y * 100) << 16 | uint64_t(x * 50)));
          break;
        default: break;
      }
    }
  }
  l->OnUpdate();  // the pyramids that zoomed-out views show
  e->SetActive(index);
  e->SetActiveSelected({index});
  return l;
}

inline std::vector<uint64_t> LayerPixelList(const kelm::CDizovLayer* l) {
  std::vector<uint64_t> all;
  for (int y = 0; y < l->Height(); ++y) {
    for (int x = 0; x < l->Width(); ++x) {
      if (l->Is64Bpp()) all.push_back(l->img64.PixelGet(x, y).Value());
      if (l->Is32Bpp()) all.push_back(l->img32.PixelGet(x, y).Value());
      if (l->Is16Bpp()) all.push_back(l->img16.PixelGet(x, y).v);
      if (l->Is8Bpp()) all.push_back(l->img8.PixelGet(x, y).v);
      if (l->Is1Bpp()) all.push_back(l->img1.PixelGet(x, y).v);
    }
  }
  return all;
}

// Every pixel of a 32-bit picture, plain or tiled, row by row.
template <class Image>
std::vector<uint32_t> Image32PixelList(const Image& image) {
  std::vector<uint32_t> px;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) px.push_back(image.PixelGet(x, y).Value());
  }
  return px;
}

}  // namespace app_test
