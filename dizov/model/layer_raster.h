// Which tiled image, copy-buffer twin and pyramid hold a layer's pixels, by kind: one rule for
// every whole-layer operation (moves, resampling, the copy buffer, liquify, reductions).
// Kind 3 keeps 16-bit densities and is treated as the other raster depths throughout.
#pragma once

#include "dizov/model/layer.h"

namespace kelm::layer_raster {

// Calls fn(image, twin, mipmap) for the raster kinds 1 to 5 and returns true; false, calling
// nothing, for every other kind.
template <class Layer, class Fn>
bool With(Layer& layer, Fn&& fn) {
  switch (layer.Type()) {
    case LAYER_1BPP: fn(layer.img1, layer.copy1, layer.mip1); return true;
    case LAYER_8BPP: fn(layer.img8, layer.copy8, layer.mip8); return true;
    case LAYER_16BPP: fn(layer.img16, layer.copy16, layer.mip16); return true;
    case LAYER_32BPP: fn(layer.img32, layer.copy32, layer.mip32); return true;
    case LAYER_64BPP: fn(layer.img64, layer.copy64, layer.mip64); return true;
    default: return false;
  }
}

// Every tile of the image folded (uniform tiles become flat, transparent pixels cleaned).
template <class Tiled>
void OptimizeAll(Tiled& image) {
  for (int r = 0; r < image.Rows(); ++r)
    for (int c = 0; c < image.Columns(); ++c) image.OptimizeTile(c, r, true);
}

}  // namespace kelm::layer_raster
