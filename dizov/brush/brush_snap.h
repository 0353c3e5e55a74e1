// Strokes that follow a ruler which is a path: the concentric-circle, curve and custom
// vertex-list rulers. At the first point of a stroke the ruler becomes a polyline; every further
// input point walks along it one vertex at a time, as long as each step comes closer, so the
// stroke keeps moving along the ruler instead of jumping to whichever part is nearest.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CDizovAlign;

class CDizovBrushSnap {
 public:
  // A far circle centre (read from a document) would ask for billions of points; no circle on
  // a valid canvas needs more than this.
  static constexpr int kMaxCirclePoints = 1 << 20;

  CDizovBrushSnap() = default;
  CDizovBrushSnap(const CDizovBrushSnap&) = default;
  CDizovBrushSnap& operator=(const CDizovBrushSnap&) = default;

  // Empty path (capacity kept), walk not started.
  void Clear();
  // The path of align's ruler for a stroke starting at (x, y) on a layer at offset (ox, oy).
  void Init(const CDizovAlign* align, double x, double y, int ox, int oy);
  // Whether the path is walked as a closed loop.
  bool DoLoop(const CDizovAlign* align) const;
  // One vertex towards (x, y): the nearest vertex at the start of the walk, afterwards the
  // nearer neighbour of the current one (the next one on a tie). Needs a path.
  CVector2<double> Next(double x, double y, bool loop);
  // One step of the walk, or (x, y) itself for a ruler that is not a path (or an empty path).
  CVector2<double> Get(const CDizovAlign* align, double x, double y);
  // The stroke points for input point p after prev: the path vertices passed while each step
  // brings the walk strictly closer to p, the stylus values spread from prev to p over them.
  std::vector<CStrokePoint> Gets(const CDizovAlign* align, const CStrokePoint& p,
                                 const CStrokePoint& prev);
  // The same points into out (replacing its contents), so that a caller calling once per input
  // point keeps one buffer instead of allocating a list each time.
  void Gets(const CDizovAlign* align, const CStrokePoint& p, const CStrokePoint& prev,
            std::vector<CStrokePoint>& out);

  const std::vector<CVector2<double>>& Path() const { return path; }
  int Index() const { return index; }

  std::vector<CVector2<double>> path;
  int index = -1;
};

}  // namespace kelm
