// The drawing aids shared by every document: the canvas snap shape and the active brush ruler
// with the editing state of the curve ruler. The manager owns the one shared object; brush
// previews and stored engine records keep their own by value. When the canvas is trimmed or
// resampled, the document moves or scales the ruler points with it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CDizovAlign {
 public:
  enum TShape : int32_t { SHAPE_NONE = 0, SHAPE_GRID = 1, SHAPE_CM = 2, SHAPE_MM = 3 };
  enum TBrush : int32_t {
    BRUSH_NONE = 0,
    BRUSH_PARA = 1,
    BRUSH_XY = 2,
    BRUSH_FOUR = 3,
    BRUSH_RADIAL = 4,
    BRUSH_CIRCLE = 5,
    BRUSH_CURVE = 6,
    BRUSH_3D = 7,
    BRUSH_GRID = 8,
    BRUSH_GUIDE = 9,
    BRUSH_CUSTOM_XY = 10,
    BRUSH_CUSTOM_VERTEX = 11,
  };
  using TCustomXY = void (*)(double&, double&);

  CDizovAlign() = default;
  CDizovAlign(const CDizovAlign&) = default;
  CDizovAlign& operator=(const CDizovAlign&) = default;

  // Follow the canvas: centre, the three curve lists and the vanishing points move by (dx, dy)
  // or scale by (sx, sy) (the centre truncated); the parallel angle does not change.
  void Move(int dx, int dy);
  void Mul(double sx, double sy);

  TShape shape = SHAPE_NONE;
  TBrush brush = BRUSH_NONE;
  int32_t centerX = 10, centerY = 10;
  int32_t holdAxis = 0;
  double guidePos = 0;
  std::array<CVector2<double>, 4> vanishPos{};
  int32_t vanishNum = 0;
  int32_t vanishPointX = 0, vanishPointY = 0;
  double paraAngle = 0.7853981633974483;
  int32_t paraMode = 0;
  int32_t paraPointX = 0, paraPointY = 0;
  bool paraFlag = true;
  double paraSpacing = 1.0;
  std::vector<CVector2<double>> curve;
  std::vector<CVector2<double>> curveSaved;
  std::vector<CVector2<double>> curveWork;
  NRECT curveBarRect;
  bool curveBarDrag = false;
  bool curvePointDrag = false;
  int32_t curvePointIndex = -1;
  double cursorPointX = 0, cursorPointY = 0;
  bool curveEditFlagA = false;  // the controller's curve editor owns its meaning
  bool curveClosed = false;
  bool curveClosedSaved = false;
  bool curveOtherDrag = false;
  uint64_t curveEllipseTick = 0;
  bool curveEditFlagB = false;  // the controller's curve editor owns its meaning
  bool curvePivotSet = false;
  double curvePivotX = 0, curvePivotY = 0;
  std::array<NRECT, 4> curveIconRects{};
  bool curveRotateDrag = false;
  double curveRotateAngle = 0;
  std::array<NRECT, 3> curveHandleRects{};
  std::array<bool, 3> curveStretchDrag{};
  std::array<int32_t, 5> view3D{-1, -1, -1, -1, -1};
  TCustomXY customXY = nullptr;
  std::vector<CVector2<double>> customVertex;
  bool curvePending = false;
};

}  // namespace kelm
