/*
 * Clears hit and drag state between drags; layer, object, anchor and materialAnchor keep their
 * last values through both resets.
 */
#include "dizov/input/event_records.h"

namespace kelm {

void CAnchorInfo::Reset() {
  startPoints.clear();
  EndOperation();
}

void CAnchorInfo::EndOperation() {
  hitAnchor = hitOutline = hitBody = hitMidpoint = false;
  movingAnchor = pickTransform = movingObjects = pressureDrag = false;
  stretchingMaterial = false;
  pathEdited = false;
  segment = -1;
  nearestX = nearestY = 0;
}

}  // namespace kelm
