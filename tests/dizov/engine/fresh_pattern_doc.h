// A document painted in every raster depth and its composites, for the tests that run a
// scenario under several fresh-memory patterns (tests/support/fresh_pattern.h).
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/model/layer.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/fresh_pattern.h"

namespace kelm::engine_test {

// The canvas is not a whole number of tiles, so edge tiles hold pixels outside it.
inline constexpr int kFreshW = 300, kFreshH = 200;
inline constexpr uint32_t kFreshWhite = 0xFFFFFFFFu;

// The whole document composited over white in 32 bits, over transparency in 32 bits and over
// white in 64 bits, one after another.
inline std::vector<uint64_t> FreshComposites(CDizovEngine& e) {
  CRasterizeOption white, clear;
  clear.bgColor = TBpp32{};
  CImage32 c32(e.Width(), e.Height()), t32(e.Width(), e.Height());
  CImage64 c64(e.Width(), e.Height());
  e.Raster()->Rasterize(&c32, &white, nullptr);
  e.Raster()->Rasterize(&t32, &clear, nullptr);
  e.Raster()->Rasterize(&c64, &white, nullptr);
  std::vector<uint64_t> all = fresh_pattern::Pixels(c32);
  const auto clearPixels = fresh_pattern::Pixels(t32);
  const auto widePixels = fresh_pattern::Pixels(c64);
  all.insert(all.end(), clearPixels.begin(), clearPixels.end());
  all.insert(all.end(), widePixels.begin(), widePixels.end());
  return all;
}

// A document with a painted layer of every raster depth, away from the tile grid.
inline void FreshPaintedDoc(Doc& d) {
  d.Build({{LAYER_1BPP}, {LAYER_8BPP}, {LAYER_16BPP}, {LAYER_32BPP}, {LAYER_64BPP}});
  for (int y = 20; y < 150; ++y) {
    for (int x = 30; x < 170; ++x) {
      if ((x + y) % 7 == 0) d.L(0)->img1.PixelSet(x, y, TBpp1{1});
      if ((x + y) % 5 == 1) d.L(1)->img8.PixelSet(x, y, TBpp8{uint8_t(x)});
      if ((x * y) % 3 == 2) d.L(2)->img16.PixelSet(x, y, TBpp16{uint16_t(y * 300)});
      if (x % 4 == 0) d.L(3)->img32.PixelSet(x, y, TBpp32{uint8_t(y), 40, 200, 180});
      if (y % 4 == 0) {
        d.L(4)->img64.PixelSet(x, y, TBpp64{1000, uint16_t(x * 200), 30000, 50000});
      }
    }
  }
  for (int i = 0; i < d.engine.LayerNum(); ++i) d.L(i)->OnUpdate(true);
}

}  // namespace kelm::engine_test
