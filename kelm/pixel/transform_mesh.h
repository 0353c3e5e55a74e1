// The mesh transform: a grid of control points, each with a destination and a source position,
// warps the source. Between every 2 x 2 block of control points (a mesh cell) a smooth patch is
// built from uniform Catmull-Rom splines through the surrounding 4 x 4 points (the grid extended
// past its edges by mirroring), cut into division x division quads whose source positions are
// spaced evenly over the cell, and each quad is texture-mapped.
//
// The control grid is rows of points, top to bottom, each left to right; every row must have
// the length of row 0 (a grid with rows of unequal length gives no quads, since a cell would
// read past a row), and the source positions are expected to form a rectangular grid.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// The type-free part, shared by every instance.
struct CMeshGrid {
  using Control = std::vector<std::vector<TTexmapVertex>>;
  using Patch = std::vector<CVector2<double>>;  // (division + 1)^2 points, row by row

  // Clears quads, then appends the quads of every cell, cells row by row, each cell's quads row
  // by row; corners top-left, top-right, bottom-right, bottom-left.
  static void Export(int division, const Control& grid, std::vector<CTexmapVertex>& quads);
  static bool CreateMesh(int division, Patch& patch, const Control& grid, int x, int y);
  static void CreateTexMapVertex(int division, const Patch& patch, const Control& grid, int x,
                                 int y, std::vector<CTexmapVertex>& quads);
  // Destination point (x, y) of the extended grid: inside, the control point; one step outside
  // an edge the mirror image 2V - neighbour of the inner neighbour across the edge point V
  // (outside a corner both terms: 3V - both neighbours). (0, 0) for an empty grid.
  static CVector2<double> Vtx(const Control& grid, int x, int y);
};

template <class Dst, class Src>
struct CFreeTransformMesh {
  int32_t division = 40;  // quads per side of a cell; 0 or less gives none

  void Export(const CMeshGrid::Control& grid, std::vector<CTexmapVertex>& quads) const {
    CMeshGrid::Export(division, grid, quads);
  }
  bool CreateMesh(CMeshGrid::Patch& patch, const CMeshGrid::Control& grid, int x, int y) const {
    return CMeshGrid::CreateMesh(division, patch, grid, x, y);
  }
  void CreateTexMapVertex(const CMeshGrid::Patch& patch, const CMeshGrid::Control& grid, int x,
                          int y, std::vector<CTexmapVertex>& quads) const {
    CMeshGrid::CreateTexMapVertex(division, patch, grid, x, y, quads);
  }
  CVector2<double> Vtx(const CMeshGrid::Control& grid, int x, int y) const {
    return CMeshGrid::Vtx(grid, x, y);
  }
  // Exports into a local list and draws every quad in order, without a mask.
  void Blt(const CTexmapInfo* info, Dst* dst, const Src* src,
           const CMeshGrid::Control& grid) const {
    std::vector<CTexmapVertex> quads;
    Export(grid, quads);
    for (const CTexmapVertex& q : quads) Texmap<Dst, Src>(info, dst, src, nullptr, &q);
  }
};

}  // namespace kelm
