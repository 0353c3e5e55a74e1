// The dispatcher's two records of handle drags: what the last hit test found on the vector
// objects or materials of the active layer (and a running anchor or object drag), and which
// handle of the floating transform is under the pointer or being dragged. Plain values, reset at
// every release.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

class CAnchorInfo {
 public:
  CAnchorInfo() { Reset(); }

  // Ends a drag: every flag and the nearest-outline values reset, the press points kept.
  void EndOperation();
  bool Operating() const { return movingAnchor || pickTransform || movingObjects || pressureDrag; }

  // Rectangle handles 3 and 7 move the horizontal extent, 1 and 5 the vertical one, the even
  // ones are corners. The argument-less forms answer false unless a material is stretched.
  bool MaterialAnchorX() const { return stretchingMaterial && MaterialAnchorX(materialAnchor); }
  bool MaterialAnchorY() const { return stretchingMaterial && MaterialAnchorY(materialAnchor); }
  bool MaterialAnchorXY() const { return stretchingMaterial && MaterialAnchorXY(materialAnchor); }
  static bool MaterialAnchorX(int a) { return a == 3 || a == 7; }
  static bool MaterialAnchorY(int a) { return a == 1 || a == 5; }
  static bool MaterialAnchorXY(int a) { return a == 0 || a == 2 || a == 4 || a == 6; }

  int layer = -1, object = -1, anchor = -1;
  int materialAnchor = 0;
  std::vector<CVector2<double>> startPoints;
  bool hitAnchor = false, hitOutline = false, hitBody = false, hitMidpoint = false;
  bool movingAnchor = false, pickTransform = false, movingObjects = false, pressureDrag = false;
  bool stretchingMaterial = false;
  bool pathEdited = false;
  int segment = -1;
  double nearestX = 0, nearestY = 0;
  double startLeft = 0, startTop = 0, startRight = 0, startBottom = 0;
  int startX = 0, startY = 0, startNextX = 0, startNextY = 0;

 private:
  void Reset();
};

class CTransformInfo {
 public:
  void EndOperation() {
    anchor = -1;
    dragAnchor = dragMove = dragRotate = false;
  }
  bool Operating() const { return dragAnchor || dragMove || dragRotate; }
  bool AnchorIndexX() const { return anchor == 3 || anchor == 7; }
  bool AnchorIndexY() const { return anchor == 1 || anchor == 5; }
  bool AnchorIndexSlant() const { return anchor != -1 && !AnchorIndexX() && !AnchorIndexY(); }

  int anchor = -1;
  int grabX = 0, grabY = 0;
  bool dragAnchor = false, dragMove = false, dragRotate = false;
  int hit = -1;  // 0 handle, 1 inside, 2 outside, -1 none
};

}  // namespace kelm
