/*
 * Duplicates and empties a recorded stroke, keeping the internal pointers of a copy on its own
 * members.
 */
#include "dizov/model/pen_object.h"

namespace kelm {

void CPenObject::Copy(const CPenObject& other) {
  needsUpdate = other.needsUpdate;
  selected = other.selected;
  updateInfo = other.updateInfo;
  brushInfo = other.brushInfo;
  brushType = other.brushType;
  symmetry = other.symmetry;
  stroke.Copy(&other.stroke);
  stroke.SetInfo(&brushInfo);
  fragments = other.fragments;
  for (CDizovBrushFragment& f : fragments) {
    f.stroke = &stroke;
    f.info = &updateInfo;
  }
  rect = other.rect;
  dirty.Copy(other.dirty);
  drawMs = other.drawMs;
  seed = other.seed;
}

// Brush settings, type, symmetry and colour record stay as they were; needsUpdate can be false
// because the empty dab list matches the empty stroke.
void CPenObject::Clear() {
  needsUpdate = false;
  selected = false;
  stroke.Clear();
  fragments.clear();
  rect.SetNull();
  dirty.Clear();
  drawMs = 0;
  seed = 0;
}

}  // namespace kelm
