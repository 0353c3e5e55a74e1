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

class CDizovGrid;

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

  // The vanishing-point count and the vanishing point cleared; the 3D indices back to -1.
  void InitVanish();
  void Init3D();

  TShape Shape() const { return shape; }
  void SetShape(TShape s) { shape = s; }
  bool ShapeNone() const { return shape == SHAPE_NONE; }
  bool ShapeGrid() const { return shape == SHAPE_GRID; }
  bool ShapeCm() const { return shape == SHAPE_CM; }
  bool ShapeMm() const { return shape == SHAPE_MM; }

  TBrush Brush() const { return brush; }
  void SetBrush(TBrush b) { brush = b; }
  bool BrushNone() const { return brush == BRUSH_NONE; }
  bool BrushPara() const { return brush == BRUSH_PARA; }
  bool BrushXY() const { return brush == BRUSH_XY; }
  bool BrushFour() const { return brush == BRUSH_FOUR; }
  bool BrushRadial() const { return brush == BRUSH_RADIAL; }
  bool BrushCircle() const { return brush == BRUSH_CIRCLE; }
  bool BrushCurve() const { return brush == BRUSH_CURVE; }
  bool Brush3D() const { return brush == BRUSH_3D; }
  bool BrushGrid() const { return brush == BRUSH_GRID; }
  bool BrushGuide() const { return brush == BRUSH_GUIDE; }
  bool BrushCustomXY() const { return brush == BRUSH_CUSTOM_XY; }
  bool BrushCustomVertex() const { return brush == BRUSH_CUSTOM_VERTEX; }
  void SetBrushCustomXY(TCustomXY f);
  void SetBrushCustomVertex(const std::vector<CVector2<double>>& points);

  // Rulers whose snap path is computed before the stroke (circle, curve).
  bool TypeBrushPrecalc() const;
  // Rulers that redraw the stroke once it has shown its direction.
  bool TypeBrushRedraw() const;
  // Rulers with settings of their own.
  bool TypeBrushSettings() const;

  // ---- Curve editing ----
  bool CurveDragging() const;
  // Vertical (Updown) or horizontal (Mirror) flip inside the curve's own bounds, committed.
  void CurveUpdown();
  void CurveMirror();
  // Back to the last committed curve.
  void RevertCurve();
  void DoneCurveStretch();
  void DoneCurveRotate();
  void DoneCurveBar();
  void EndCurveDragging();
  void AfterSetCurveEllipse();
  // A closed curve of 65 points, the last repeating the first.
  void SetEllipse(double cx, double cy, double r);
  void SetEllipse(double cx, double cy, double rx, double ry);

  // Follow the canvas: centre, the three curve lists and the vanishing points move by (dx, dy)
  // or scale by (sx, sy) (the centre truncated); the parallel angle does not change.
  void Move(int dx, int dy);
  void Mul(double sx, double sy);

  // ---- Snapping single points ----
  // v to a multiple of step in 1/1000 pixel: positive values to the nearest multiple with
  // exact halves going down, negative values toward 0; then rounded to whole pixels when
  // whole is set. A step below 1/1000 pixel returns v unchanged.
  static double SnapPx(double v, double step, bool whole);
  // These two read the grid settings of the model; their bodies live with the brush engine
  // (dizov/brush/brush_snap_shape.cpp), the lowest library that sees both.
  // The point to the grid of the units that are on; outputs of units that are off untouched.
  void SnapGrid(const CDizovGrid* grid, double zoom, int width, int height, int dpi, double x,
                double y, double* outX, double* outY) const;
  // The point to the active canvas shape (grid, cm or mm), otherwise to whole pixels; nothing
  // is written when grid is null.
  void SnapShape(const CDizovGrid* grid, double zoom, int width, int height, int dpi, double x,
                 double y, double* outX, double* outY) const;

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
  // A ruler is being placed or its points entered (point entry); no curve snapping meanwhile.
  bool curveEditFlagA = false;
  // The curve ruler was set from an ellipse (a closed curve); entering points clears it.
  bool curveClosed = false;
  bool curveClosedSaved = false;
  bool curveOtherDrag = false;
  // When the curve ruler was last set (ms): strokes begin on it only 300 ms later.
  uint64_t curveEllipseTick = 0;
  // The last press landed on the curve ruler (near one of its subdivision points): a stroke may
  // begin on it.
  bool curveEditFlagB = false;
  bool curvePivotSet = false;
  double curvePivotX = 0, curvePivotY = 0;
  // The curve ruler keeps its length while it is dragged (the canvas menu's switch).
  bool curveFixed = false;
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
