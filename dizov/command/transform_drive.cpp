#include "dizov/command/transform_drive.h"

#include <algorithm>

#include "kelm/base/run.h"
#include "kelm/fill/tipp.h"
#include "kelm/pixel/transform_free.h"
#include "kelm/pixel/transform_mesh.h"
#include "kelm/pixel/transform_persp.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

int FreeTransformCells(int w, int h) {
  const int n = std::max(w / 64, h / 64);
  return n >= 11 ? n : 10;
}

template <class Img>
void CTransformDrive<Img>::Pipeline(const CTexmapInfo& info, Img& dst, const Img& src,
                                    const std::vector<CTexmapVertex>& cells,
                                    TProgressCallback callback) {
  Tipp pipe(&dst);
  for (const CTexmapVertex& cell : cells) {
    TippFunc* f = pipe.CreateFunc();
    f->BltTexmap(info, cell, &src);
    pipe.Push(f);
  }
  pipe.Execute(callback);
}

template <class Img>
void CTransformDrive<Img>::Mesh(const CTexmapInfo& info, Img& dst, const Img& src,
                                const Grid& grid, int division, TProgressCallback callback) {
  if (grid.size() < 2 || grid[0].size() < 2) return;
  const CFreeTransformMesh<Img, Img> mesh{division};
  if (NMultiThread()) {
    std::vector<CTexmapVertex> quads;
    mesh.Export(grid, quads);
    Pipeline(info, dst, src, quads, callback);
  } else {
    mesh.Blt(&info, &dst, &src, grid);
  }
}

template <class Img>
void CTransformDrive<Img>::Free(const CTexmapInfo& info, Img& dst, const Img& src,
                                const CTexmapVertex& quad, bool perspective,
                                TProgressCallback callback) {
  const CFreeTransform<Img, Img> free{FreeTransformCells(src.Width(), src.Height())};
  const CFreeTransformPersp<Img, Img> persp{kPerspectiveLevel};
  if (NMultiThread()) {
    // A refused perspective export appends nothing, so the free cells go into the same list.
    std::vector<CTexmapVertex> cells;
    if (!perspective || !persp.Export(quad, cells)) {
      cells.clear();
      free.Export(quad, cells);
    }
    Pipeline(info, dst, src, cells, callback);
  } else if (!perspective || !persp.Blt(&info, &dst, &src, quad)) {
    free.Blt(&info, &dst, &src, quad);
  }
}

template <class Img>
void CTransformDrive<Img>::RotZoom(const CTexmapInfo& info, Img& dst, const Img& src,
                                   double centerX, double centerY, double angle, double zoomX,
                                   double zoomY, bool flipX, bool flipY,
                                   TProgressCallback callback) {
  const CRotZoomTransform<Img, Img> t{centerX, centerY, angle, zoomX, zoomY, flipX, flipY};
  CTexmapVertex quad;
  t.Export(0, 0, src.Width(), src.Height(), quad);
  if (NMultiThread()) {
    Pipeline(info, dst, src, {quad}, callback);
  } else {
    Texmap<Img, Img>(&info, &dst, &src, nullptr, &quad);
  }
}

template struct CTransformDrive<CImageTile<CImage64, 128>>;
template struct CTransformDrive<CImageTile<CImage32, 128>>;
template struct CTransformDrive<CImageTile<CImage16, 128>>;
template struct CTransformDrive<CImageTile<CImage8, 128>>;
template struct CTransformDrive<CImageTile<CImage1, 128>>;

}  // namespace kelm
