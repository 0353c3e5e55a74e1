/*
 * Maps a stroke point to the place where one of its symmetry copies lands. A caller takes the
 * number of copies from StrokeNum and calls Apply for each copy number below it; the list
 * overloads and GetSymmetricPos end in the same point mapping. For a line or a rotation, copy 0 is
 * the stroke itself. For tiles the copies are grid cells, and which one is the stroke itself
 * depends on the tile it started in.
 */
#include "kelm/stroke/brush_symmetry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/base/numeric.h"

namespace kelm {

// Both counts stay at 1 or more because Apply divides the canvas size by them.
void CDizovBrushSymmetry::SetTileNum(int x, int y) {
  tileNumX = std::clamp(x, 1, kTileNumMax);
  tileNumY = std::clamp(y, 1, kTileNumMax);
}

int CDizovBrushSymmetry::StrokeNum() const {
  switch (type) {
    case TYPE_LINE: return 2;
    case TYPE_ROTATE: return RotateCount() * (rotateMirror ? 2 : 1);
    // A ring of extra tiles surrounds the grid, so 2 x 2 tiles give 4 * 4 = 16 copies.
    case TYPE_TILE: return (tileNumX + 2) * (tileNumY + 2);
    default: return 1;
  }
}

void CDizovBrushSymmetry::Apply(double& x, double& y, int copy, int width, int height,
                                const CVector2<double>& start) const {
  const double cx = width * 0.5 + centerOfs.x, cy = height * 0.5 + centerOfs.y;
  switch (type) {
    case TYPE_LINE: {
      if (copy == 0) return;
      if (lineType == 0) {
        x = 2 * cx - x;
      } else if (lineType == 1) {
        y = 2 * cy - y;
      } else {
        const CVector2<double> p(x, y);
        CVector2<double> q;
        lineAxis.VerticalOpposite(&p, &q);
        x = q.x;
        y = q.y;
      }
      return;
    }
    case TYPE_ROTATE: {
      if (copy == 0) return;
      const int n = RotateCount();
      const double s = 2 * std::numbers::pi / n;
      const double dx = x - cx, dy = y - cy;
      if (copy < n || !rotateMirror) {
        const double t = copy * s;
        const double c = std::cos(t), sn = std::sin(t);
        x = cx + dx * c - dy * sn;
        y = cy + dx * sn + dy * c;
      } else {
        // Reflection of copy k >= n: at angle s x (k - n + 1) - pi - a, at the same distance.
        const double d = std::sqrt(dx * dx + dy * dy);
        const double a = Atan3(dy, dx);
        // Angle a becomes C - a, a mirror about the axis at C / 2: with n = 4 and copy 4, C is 90
        // - 180 = -90 degrees and the axis lies at -45.
        const double t = s * ((copy - n) % n + 1) - std::numbers::pi - a;
        x = cx + d * std::cos(t);
        y = cy + d * std::sin(t);
      }
      return;
    }
    case TYPE_TILE: {
      const double tw = double(width) / tileNumX, th = double(height) / tileNumY;
      const int sx = int(start.x / tw), sy = int(start.y / th);
      // Columns and rows count from -1: with tileNumX 2, copy 6 is column 6 % 4 - 1 = 1 and row 6
      // / 4 - 1 = 0, and it leaves a stroke that started there in place.
      const int c = copy % (tileNumX + 2) - 1, r = copy / (tileNumX + 2) - 1;
      x += (c - sx) * tw;
      y += (r - sy) * th;
      // In C++ -1 % 2 is -1, so without the correction column -1 would not compare equal to the
      // other odd columns.
      const auto parity = [](int v) { return ((v % 2) + 2) % 2; };
      if (halfDrop && parity(sx) != parity(c)) y += th * -0.5;
      return;
    }
    default: return;
  }
}

void CDizovBrushSymmetry::Apply(std::vector<CVector2<double>>& points, int copy, int width, int height,
                                const CVector2<double>& start) const {
  // One start serves the whole list, so a stroke that crosses a tile border is shifted as one
  // piece. It must not refer to an element of points, which are overwritten here.
  for (CVector2<double>& p : points) Apply(p.x, p.y, copy, width, height, start);
}

void CDizovBrushSymmetry::Apply(std::vector<std::vector<CVector2<double>>>& lists, int copy, int width,
                                int height, const CVector2<double>& start) const {
  for (auto& points : lists) Apply(points, copy, width, height, start);
}

void CDizovBrushSymmetry::GetSymmetricPos(int copy, double* x, double* y, int ofsX, int ofsY, int width,
                                          int height, const CVector2<double>& start) const {
  // With a layer at x = 50 on a canvas 200 wide and no centre offset, layer x 10 is canvas 60,
  // mirrors to 140 and returns as 90. start stays in canvas coordinates.
  double px = *x + ofsX, py = *y + ofsY;
  Apply(px, py, copy, width, height, start);
  *x = px - ofsX;
  *y = py - ofsY;
}

}  // namespace kelm
