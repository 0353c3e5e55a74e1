// The free (bilinear) transform: the source rectangle and the destination quad are cut into
// div x div matching cells on the bilinear surface of the quad's four corners (vertex 0 at
// (s, t) = (0, 0), 1 at (1, 0), 2 at (1, 1), 3 at (0, 1)), and every cell is texture-mapped. Any
// quad gives cells, convex or not; a folded quad gives overlapping cells drawn in list order.
// Every grid point is computed afresh for each cell from the same (i, j), so neighbouring cells
// share bit-identical corners.
#pragma once

#include <vector>

#include "kelm/pixel/texmap.h"

namespace kelm {

// The type-free part, shared by every instance.
struct CFreeTransformGrid {
  // Grid point (i, j) of a div-cell grid over the quad's four corners.
  static void SubDivMesh(const CTexmapVertex* quad, int div, int i, int j, double* x, double* y,
                         double* u, double* v);
  // Appends div x div cells, rows from the edge 0-1 toward 3-2, columns from vertex 0's side;
  // each cell's corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). Nothing for div <= 0 or
  // a quad of fewer than four corners.
  static void Export(int div, const CTexmapVertex& quad, std::vector<CTexmapVertex>& cells);
};

template <class Dst, class Src>
struct CFreeTransform {
  int32_t div = 10;  // cells along each side; 0 or less gives none

  void Export(const CTexmapVertex& quad, std::vector<CTexmapVertex>& cells) const {
    CFreeTransformGrid::Export(div, quad, cells);
  }
  void SubDivMesh(const CTexmapVertex* quad, int i, int j, double* x, double* y, double* u,
                  double* v) const {
    CFreeTransformGrid::SubDivMesh(quad, div, i, j, x, y, u, v);
  }
  // Exports the cells and draws each one without a mask.
  void Blt(const CTexmapInfo* info, Dst* dst, const Src* src, const CTexmapVertex& quad) const {
    std::vector<CTexmapVertex> cells;
    Export(quad, cells);
    for (const CTexmapVertex& c : cells) Texmap<Dst, Src>(info, dst, src, nullptr, &c);
  }
};

}  // namespace kelm
