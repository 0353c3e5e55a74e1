// A layer's anti-aliasing choice for what it draws from outlines (vector objects).
#pragma once

#include <cstdint>

namespace kelm {

enum TLayerAA : int32_t {
  LAYER_AA_OBJECT = 0,  // each object decides
  LAYER_AA_ON = 1,
  LAYER_AA_OFF = 2,
};

}  // namespace kelm
