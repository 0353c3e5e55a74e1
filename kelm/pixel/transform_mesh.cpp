/*
 * Turns a grid of control points into small textured quads, one cell at a time. Export checks the
 * grid, then for each cell CreateMesh fills a patch of destination points and CreateTexMapVertex
 * pairs them with evenly spaced source positions. The two steps share the patch layout, rows of
 * division + 1 points, so they must be given the same division and cell.
 */
#include "kelm/pixel/transform_mesh.h"

#include <algorithm>

#include "kelm/base/math_catmull.h"

namespace kelm {

namespace {

CVector2<double> Dest(const CMeshGrid::Control& grid, int x, int y) {
  const TTexmapVertex& p = grid[size_t(y)][size_t(x)];
  return CVector2<double>(p.x, p.y);
}

bool Rectangular(const CMeshGrid::Control& grid) {
  for (const auto& row : grid) {
    if (row.size() != grid[0].size()) return false;
  }
  return true;
}

}  // namespace

CVector2<double> CMeshGrid::Vtx(const Control& grid, int x, int y) {
  if (grid.empty() || grid[0].empty()) return CVector2<double>(0, 0);
  const int cols = int(grid[0].size()), rows = int(grid.size());
  const int xi = std::clamp(x, 0, cols - 1), yi = std::clamp(y, 0, rows - 1);
  const CVector2<double> v = Dest(grid, xi, yi);
  // Edge points at x = 10 and 20 give 10 + (10 - 20) = 0 one step to the left. Further steps out
  // give the same point, as only the side is tested, not the distance.
  CVector2<double> out = v;
  // A neighbour index is kept inside the grid, so a grid one point wide mirrors onto itself.
  auto term = [&](int nx, int ny) {
    const CVector2<double> n = Dest(grid, std::clamp(nx, 0, cols - 1), std::clamp(ny, 0, rows - 1));
    out.x += v.x - n.x;
    out.y += v.y - n.y;
  };
  if (x < 0) term(xi + 1, yi);
  if (x >= cols) term(xi - 1, yi);
  if (y < 0) term(xi, yi + 1);
  if (y >= rows) term(xi, yi - 1);
  return out;
}

bool CMeshGrid::CreateMesh(int division, Patch& patch, const Control& grid, int x, int y) {
  if (division <= 0) return true;
  CVector2<double> p[4][4];
  for (int r = 0; r < 4; ++r) {
    // The cell lies between p[1][1] and p[2][2]; the outer ring only shapes the curves, and Vtx
    // supplies it where the cell touches the grid's edge.
    for (int c = 0; c < 4; ++c) p[r][c] = Vtx(grid, x - 1 + c, y - 1 + r);
  }
  const double step = 1.0 / division;
  const size_t side = size_t(division) + 1;
  patch.resize(std::max(patch.size(), side * side));
  for (int iy = 0; iy <= division; ++iy) {
    for (int ix = 0; ix <= division; ++ix) {
      const double s = ix * step, t = iy * step;
      CVector2<double> q[4];
      for (int r = 0; r < 4; ++r) q[r] = CCatmullRom::Interp(p[r][0], p[r][1], p[r][2], p[r][3], s);
      patch[size_t(iy) * side + size_t(ix)] = CCatmullRom::Interp(q[0], q[1], q[2], q[3], t);
    }
  }
  return true;
}

void CMeshGrid::CreateTexMapVertex(int division, const Patch& patch, const Control& grid, int x,
                                   int y, std::vector<CTexmapVertex>& quads) {
  if (division <= 0) return;
  const TTexmapVertex& o = grid[size_t(y)][size_t(x)];
  // u is stepped along the top edge and v along the left, so the cell's bottom-right control point
  // gives no source position. A cell from u = 0 to 80 at division 40 steps by 2.
  const double du = (grid[size_t(y)][size_t(x) + 1].u - o.u) / division;
  const double dv = (grid[size_t(y) + 1][size_t(x)].v - o.v) / division;
  const size_t side = size_t(division) + 1;
  auto add = [&](CTexmapVertex& q, int ix, int iy) {
    const CVector2<double>& p = patch[size_t(iy) * side + size_t(ix)];
    q.Add(p.x, p.y, o.u + ix * du, o.v + iy * dv);
  };
  for (int iy = 0; iy < division; ++iy) {
    for (int ix = 0; ix < division; ++ix) {
      CTexmapVertex q;
      add(q, ix, iy);
      add(q, ix + 1, iy);
      add(q, ix + 1, iy + 1);
      add(q, ix, iy + 1);
      quads.push_back(q);
    }
  }
}

void CMeshGrid::Export(int division, const Control& grid, std::vector<CTexmapVertex>& quads) {
  quads.clear();
  // The list is already cleared, so a refused grid leaves the caller with none of its old quads.
  if (grid.size() < 2 || grid[0].size() < 2 || !Rectangular(grid)) return;
  Patch patch;
  for (size_t i = 0; i + 1 < grid.size(); ++i) {
    for (size_t j = 0; j + 1 < grid[i].size(); ++j) {
      patch.assign((size_t(std::max(division, 0)) + 1) * (size_t(std::max(division, 0)) + 1),
                   CVector2<double>());
      if (CreateMesh(division, patch, grid, int(j), int(i))) {
        CreateTexMapVertex(division, patch, grid, int(j), int(i), quads);
      }
    }
  }
}

}  // namespace kelm
