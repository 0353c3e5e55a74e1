// Tip materials for the particle, watercolour and roller tests: a set of small tips, each a
// dark disc on white with its own hue, so that a drawn particle shows which tip it came from.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm::mixing_test {

// Tip i: w x h, a disc of colour `colors[i]` (opaque) on opaque white.
inline std::unique_ptr<CStrokeMaterialMulti> Tips(const std::vector<TBpp32>& colors, int w,
                                                  int h) {
  auto set = std::make_unique<CStrokeMaterialMulti>();
  for (size_t i = 0; i < colors.size(); ++i) {
    CImage32 img(w, h);
    const double r = std::min(w, h) * 0.4;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - w * 0.5, dy = y + 0.5 - h * 0.5;
        img.PixelSet(x, y, dx * dx + dy * dy <= r * r ? colors[i] : TBpp32{255, 255, 255, 255});
      }
    }
    set->Set(&img, int(i), 0);
  }
  return set;
}

inline void UseTips(CBrushInfo& info, CStrokeMaterialMulti* set) {
  for (int k = 0; k < 3; ++k) info.unified.Stroke(k).SetMaterial(set);
}

}  // namespace kelm::mixing_test
