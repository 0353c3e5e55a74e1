// Layers of every raster kind on a small document, for the tests of whole-layer operations.
#pragma once

#include <memory>
#include <type_traits>

#include "layer_test_util.h"

namespace kelm::layer_test {

inline constexpr TLayerType kRasterKinds[] = {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP,
                                              LAYER_64BPP};

inline std::unique_ptr<CDizovLayer> MakeLayer(Doc& doc, TLayerType kind) {
  auto layer = std::make_unique<CDizovLayer>();
  layer->Initialize(kind, doc.core.Width(), doc.core.Height(), &doc.core);
  return layer;
}

// Pixels nobody sees (alpha 0) are cleaned to 0 when tiles are folded; compare what shows.
template <class P>
uint64_t Shown(P p) {
  if constexpr (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>) {
    return p.a == 0 ? 0 : p.Value();
  } else {
    return p.v;
  }
}

}  // namespace kelm::layer_test
