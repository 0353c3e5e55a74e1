// Operations on plain point lists: polylines, and polygons read as closed. Stateless.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CPoints {
 public:
  using Points = std::vector<CVector2<double>>;

  // The point at index; past either end one point extrapolated by keeping the turn of the last
  // two edges, a quarter of the end edge long (every index beyond an end gives the same point).
  // Lists of one or two points repeat the end point; an empty list gives (0, 0).
  static CVector2<double> PredictPoint(const Points& pts, int index);
  // The point at the index clamped into the list; (0, 0) for an empty list.
  static CVector2<double> ClampPoint(const Points& pts, int index);

  // Orientation by majority of turns: 1 counter-clockwise on screen, -1 clockwise, 0 undecided
  // or fewer than three points.
  static int ClockWise(const Points& pts);
  // 1 convex, -1 not convex, 0 fewer than three points or all on one line.
  static int Convex(const Points& pts);
  // 1 inside (or on an edge), -1 outside, 0 fewer than three points. Exact for convex polygons.
  static int InsideOutside(const Points& pts, double x, double y);
  // Bounding rectangle; empty for an empty list.
  static FRECT MaxRect(const Points& pts);
  // Drops inner points closer than distance to the last kept one; first and last stay.
  static void Cull(Points& pts, double distance);
  // First index whose point equals p exactly, or -1.
  static int SameCoord(const Points& pts, const CVector2<double>& p);
  // Index of the nearest point (lowest index on a tie) and its distance; 0 and 0 when empty.
  static int NearestIndex(const Points& pts, double x, double y, double* distance);
  // Pushes every edge away from the centre by dy (edges at most 45 degrees from horizontal) or
  // dx (steeper ones) and rebuilds the corners: out[i] is the new corner i + 1. False at the first
  // pair of parallel neighbouring edges, out then holding the corners found before it.
  static bool ExtendPoints(const Points& pts, Points& out, int dx, int dy);
};

}  // namespace kelm
