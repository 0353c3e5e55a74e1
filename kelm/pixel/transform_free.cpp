/*
 * Cuts a four-cornered quad into div x div smaller quads by blending its corners bilinearly,
 * positions and source coordinates alike. Export walks the grid and asks SubDivMesh for each
 * corner of each cell; neither keeps state, and new cells go behind those already in the caller's
 * list.
 */
#include "kelm/pixel/transform_free.h"

namespace kelm {

// Per coordinate c: top = c1·s + c0·(1 - s), bottom = c2·s + c3·(1 - s), c = bottom·t + top·(1 - t).
void CFreeTransformGrid::SubDivMesh(const CTexmapVertex* quad, int div, int i, int j, double* x,
                                    double* y, double* u, double* v) {
  // The outputs stay unwritten here, so callers give them values first, as Export does with zeros.
  if (quad == nullptr || quad->Num() < 4 || div <= 0) return;
  const double s = double(i) / div, t = double(j) / div;
  const TTexmapVertex& a = *quad->Vertex(0);
  const TTexmapVertex& b = *quad->Vertex(1);
  const TTexmapVertex& c = *quad->Vertex(2);
  const TTexmapVertex& d = *quad->Vertex(3);
  auto mix = [s, t](double c0, double c1, double c2, double c3) {
    const double top = c1 * s + c0 * (1 - s);
    const double bottom = c2 * s + c3 * (1 - s);
    return bottom * t + top * (1 - t);
  };
  *x = mix(a.x, b.x, c.x, d.x);
  *y = mix(a.y, b.y, c.y, d.y);
  *u = mix(a.u, b.u, c.u, d.u);
  *v = mix(a.v, b.v, c.v, d.v);
}

void CFreeTransformGrid::Export(int div, const CTexmapVertex& quad,
                                std::vector<CTexmapVertex>& cells) {
  if (div <= 0 || quad.Num() < 4) return;
  cells.reserve(cells.size() + size_t(div) * size_t(div));
  static constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int j = 0; j < div; ++j) {
    for (int i = 0; i < div; ++i) {
      CTexmapVertex cell;
      for (const auto& k : kCorner) {
        double x = 0, y = 0, u = 0, v = 0;
        // The offsets take i and j up to div, where s or t is exactly 1.
        SubDivMesh(&quad, div, i + k[0], j + k[1], &x, &y, &u, &v);
        cell.Add(x, y, u, v);
      }
      cells.push_back(cell);
    }
  }
}

}  // namespace kelm
