// The table a gradient map is made into: 65536 colours indexed by a 16-bit position along the
// gradient. Apart from the gradient geometry so that the value classes holding a table stay light.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/fill/fill_grad_param.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// Entries of a made table; index 0 is the start of the gradient.
inline constexpr int kGradMapSize = 65536;

template <class T>
struct CGradMap {
  // The channel maximum of T.
  static constexpr uint64_t kMaxValue = sizeof(T) == 8 ? 65535 : 255;

  std::vector<T> colors;
  uint64_t maxValue = kMaxValue;
  // The geometry of the gradient the table was made from, which the gradient-map fill draws it
  // with: kind, spread and anti-aliasing.
  TGradType type = GRAD_LINEAR;
  TGradSpread spread = GRAD_PAD;
  bool antiAlias = true;

  // A full hue circle, opaque, red at both ends (32-bit tables).
  void MakeRainbow();
  // Evenly spaced stops, each segment blended from one stop to the next, opaque. One stop gives
  // its colour with alpha falling from maxValue - 1 to 0; no stops leave the table empty
  // (64-bit tables).
  void MakeLinear(const std::vector<T>& stops);
};

template <>
void CGradMap<TBpp32>::MakeRainbow();
template <>
void CGradMap<TBpp64>::MakeLinear(const std::vector<TBpp64>& stops);

}  // namespace kelm
