// One recorded stroke of a pen layer: its points, a copy of the brush settings, the brush type
// and symmetry in force, the colour record, and the dabs computed from them. The dabs, their
// bounds and their cells are valid while needsUpdate is false; every edit of the points sets it.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/dirty_rect.h"
#include "kelm/base/rect.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/brush_type.h"

namespace kelm {

class CPenObject {
 public:
  CPenObject() { stroke.SetInfo(&brushInfo); }
  // Copies re-point the stroke at their own brush settings and the dabs at their own stroke and
  // colour record.
  CPenObject(const CPenObject& other) { Copy(other); }
  CPenObject& operator=(const CPenObject& other) {
    if (this != &other) Copy(other);
    return *this;
  }
  void Copy(const CPenObject& other);
  void Clear();

  bool needsUpdate = false;
  bool selected = false;
  CDizovBrushUpdateInfo updateInfo;
  CBrushInfo brushInfo;
  TBrushType brushType = TBrushType(0);
  CDizovBrushSymmetry symmetry;
  CBrushStroke stroke;
  std::vector<CDizovBrushFragment> fragments;
  NRECT rect;        // bounds of the dabs
  CDirtyRect dirty;  // 128-pixel cells the dabs touch
  uint64_t drawMs = 0;
  uint64_t seed = 0;  // of the random generator while the dabs are computed
};

}  // namespace kelm
