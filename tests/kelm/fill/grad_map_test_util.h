// Shared by the gradient-map tests: colour words and anchors written in one line.
#pragma once

#include <cstdint>

#include "kelm/fill/grad_map_maker.h"

namespace velmio::testing_grad {

inline kelm::TBpp32 W(uint32_t v) { return kelm::TBpp32::FromValue(v); }

using Maker = kelm::CGradMapMaker;

inline Maker::Anchor A(double position, Maker::ColorType type, uint32_t word, double alpha,
                       Maker::Interp interp = Maker::linear) {
  Maker::Anchor a;
  a.position = position;
  a.colorType = type;
  a.color = W(word);
  a.alpha = alpha;
  a.interp = interp;
  return a;
}

}  // namespace velmio::testing_grad
