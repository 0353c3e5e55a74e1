// A path stroked once by the current brush into the current raster layer as one undo step
// ("Brush (Shape)"): how brush lines, rectangles, ellipses, polylines, polygons and curves are
// drawn. The brush engine draws the whole path in one pass with its own spacing, dabs, symmetry
// and scripts, joining the points with straight segments.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

class CDizovEvent;

namespace command {

// The pressure of each of m stroke points: 1, or with taper both ends ramping over
// t = floor(m * 0.4) points (i / t at the start, (m - 1 - i) / t at the end).
std::vector<double> BrushShapePressures(int m, bool taper);

// path in canvas pixels, at least 2 points; a closed shape repeats its first point at the end.
// smoothing draws through the Catmull-Rom stroke of a path of 3 or more points. Nothing happens
// while the context is busy, without a brush, or on a hidden, locked or non-raster layer.
void EventFillBrush(CDizovEvent* ev, const std::vector<CVector2<double>>& path, bool taper,
                    bool smoothing);

// A developer aid: the path's Catmull-Rom points set opaque black in a 32-bit layer (canvas
// coordinates truncated, no layer offset), then the whole-layer after-edit step; no undo step.
// Nothing while busy or with fewer than 2 points.
void EventFillBrush_Debug(CDizovEvent* ev, const std::vector<CVector2<double>>& path);

}  // namespace command
}  // namespace kelm
