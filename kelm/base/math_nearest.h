// Nearest-point searches on point lists and Bezier paths, and the drawing of a polyline into a
// table of y values indexed by x.
#pragma once

#include <vector>

#include "kelm/base/math_bezier_path.h"
#include "kelm/base/vector2.h"

namespace kelm {

// Distance from (x, y) to the nearest point and its index (lowest index on a tie); 0 and index
// 0 for an empty list.
double NearestVertex(const std::vector<CVector2<double>>& pts, double x, double y, int* index);

// Perpendicular distance to the nearest segment onto which (x, y) projects, with its index
// (the closing segment of a closed list is the last) and the foot of the perpendicular. When no
// segment qualifies: 0, segment -1, foot untouched.
double NearestPos(const std::vector<CVector2<double>>& pts, bool closed, double x, double y,
                  int* segment, double* footX, double* footY);

// Distance to the nearest point of the path: six samples per segment, then two samples per
// unit of length on the best segment. Segment and parameter of the nearest point.
double NearestPos(const CBezierPath* path, double x, double y, int* segment, double* t);

// Draws the edge p -> q into table[0 .. size - 1], one value per whole column from p.x to q.x.
// Only edges running towards larger x and lying within [0, size) draw. With keepMaximum a
// column keeps the larger of its old and new value.
void MappingEdgeY(const CVector2<double>& p, const CVector2<double>& q, double* table, int size,
                  bool keepMaximum);
void MappingEdgeY(const std::vector<CVector2<double>>& pts, double* table, int size,
                  bool keepMaximum);

}  // namespace kelm
