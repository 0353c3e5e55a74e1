// Shape outlines: closed polygons (implicitly closed, last vertex joining the first) for
// rectangles, rounded rectangles, ellipses, superellipses, regular polygons, stars, thick
// segments and polylines, and frames. Angles are radians about the centre (cx, cy); w and h
// are full sizes; the widths of the segment shapes are half widths.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CShape {
 public:
  using Points = std::vector<CVector2<double>>;

  Points vertices;
  NRECT rect;  // null; kept for callers that record an area with the outline

  // Every builder except NAngle first empties the vertex list.
  void Rect(double cx, double cy, double w, double h, double angle);
  void Rect8(double cx, double cy, double w, double h, double angle);  // corners and midpoints
  void RoundRect(double cx, double cy, double w, double h, double angle, double ratio);
  // Clockwise on screen from the top edge; corner radius min(w, h) / 2 * ratio, 16 to 256
  // points per corner. Not turned.
  static void SetRoundRect(Points& out, double cx, double cy, double w, double h, double ratio);
  void Ellipse(double cx, double cy, double w, double h, double angle);  // 32 to 512 vertices
  void Ellipse(double cx, double cy, double r);
  void SuperEllipse(double cx, double cy, double w, double h, double e, double angle);  // 512
  // Appends a regular n-gon (nothing when n < 3), the first vertex straight up when unturned.
  void NAngle(double cx, double cy, int n, double r, double angle);
  // A star of n outer points at r and n inner points at ratio * r, starting straight up.
  void Gear(double cx, double cy, double r, double ratio, int n);
  void NLine(double x1, double y1, double w1, double x2, double y2, double w2);
  void NLineCap(double x1, double y1, double w1, double x2, double y2, double w2);
  void NLineTri(double x1, double y1, double x2, double y2, double w);
  void NLineDia(double x1, double y1, double x2, double y2, double w, double t);
  void NLineHexa(double x1, double y1, double x2, double y2, double w, double c, double len);
  // Thick polyline of full width w, out along one side and back along the other; mitred
  // corners without a limit. Empty for fewer than two points.
  void NLine(const Points& pts, double w);
  // Band of width w centred on a closed outline whose last point repeats the first; empty for
  // fewer than four points.
  void NFrame(const Points& pts, double w);
  // Appends a copy of the first vertex.
  void CloseVertex();

  // Upper bounds of the vertex counts of the curved outlines.
  static constexpr int kCornerMin = 16, kCornerMax = 256;
  static constexpr int kEllipseMin = 32, kEllipseMax = 512;
  static constexpr int kSuperEllipseCount = 512;
};

// A frame as two contours: an outer and an inner outline.
class CShape2 {
 public:
  std::vector<std::vector<CVector2<double>>> contours;

  // pts is a closed polygon without a repeated end point. Without inside: a band of width w
  // centred on it. With inside: the outline itself (contour 1) and a ring w inside it (contour
  // 0), whichever way the polygon runs.
  void Frame(const std::vector<CVector2<double>>& pts, double w, bool inside);
};

}  // namespace kelm
