/*
 * Draws a mesh, a free quad or a rotated and zoomed image into a tiled destination. With
 * multithreading on, the shape is exported as cells and handed to Pipeline; otherwise the
 * transform object draws directly. Mesh and Free borrow their cell list from a buffer kept per
 * thread, so repeated transforms reuse its memory.
 */
#include "dizov/command/transform_drive.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/tipp.h"
#include "kelm/pixel/transform_free.h"
#include "kelm/pixel/transform_mesh.h"
#include "kelm/pixel/transform_persp.h"
#include "kelm/pixel/transform_rotzoom.h"

namespace kelm {

// Integer division drops the remainder: 1000 x 700 gives max(15, 10) = 15 cells, while a longer
// side below 704 pixels gives 10.
int FreeTransformCells(int w, int h) {
  const int n = std::max(w / 64, h / 64);
  return n >= 11 ? n : 10;
}

namespace {

thread_local std::vector<CTexmapVertex> tKeptCells;
// Lists longer than this go back to the system.
constexpr size_t kKeptCells = 16384;

}  // namespace

// Takes the thread's kept buffer, which is empty but may have capacity, and leaves an empty one
// there, so a second holder alive on the same thread starts with a list of its own.
CTransformCellList::CTransformCellList() { list.swap(tKeptCells); }

// Must run on the thread that constructed the object, or the buffer moves to another thread's
// store. An oversized list is freed with the member; a smaller one is emptied before the swap,
// since the constructor hands it out without clearing.
CTransformCellList::~CTransformCellList() {
  if (list.capacity() > kKeptCells) return;
  list.clear();
  tKeptCells.swap(list);
}

void FreeTransformExport(const CTexmapVertex& quad, bool perspective, int w, int h,
                         std::vector<CTexmapVertex>& cells) {
  // The exports read only the quad and their cell counts: the pixel types do not matter.
  using Img = CImageTile<CImage32, 128>;
  const CFreeTransformPersp<Img, Img> persp{kPerspectiveLevel};
  // A refused perspective export appends nothing, so the free cells go into the same list.
  const size_t start = cells.size();
  if (!perspective || !persp.Export(quad, cells)) {
    // Cuts back to the entries the caller already had, so those survive a refused perspective.
    cells.resize(start);
    const CFreeTransform<Img, Img> free{FreeTransformCells(w, h)};
    free.Export(quad, cells);
  }
}

template <class Img>
void CTransformDrive<Img>::Pipeline(const CTexmapInfo& info, Img& dst, const Img& src,
                                    const std::vector<CTexmapVertex>& cells,
                                    TProgressCallback callback) {
  Tipp pipe(&dst);
  pipe.PushTexmaps(info, cells, &src);
  pipe.Execute(callback);
}

template <class Img>
void CTransformDrive<Img>::Mesh(const CTexmapInfo& info, Img& dst, const Img& src,
                                const Grid& grid, int division, TProgressCallback callback) {
  if (grid.size() < 2 || grid[0].size() < 2) return;
  const CFreeTransformMesh<Img, Img> mesh{division};
  if (NMultiThread()) {
    CTransformCellList quads;
    mesh.Export(grid, quads.list);
    Pipeline(info, dst, src, quads.list, callback);
  } else {
    mesh.Blt(&info, &dst, &src, grid);
  }
}

template <class Img>
void CTransformDrive<Img>::Free(const CTexmapInfo& info, Img& dst, const Img& src,
                                const CTexmapVertex& quad, bool perspective,
                                TProgressCallback callback) {
  // Same cell count and perspective depth as in FreeTransformExport, so both branches cut the quad
  // alike; change them together.
  const CFreeTransform<Img, Img> free{FreeTransformCells(src.Width(), src.Height())};
  const CFreeTransformPersp<Img, Img> persp{kPerspectiveLevel};
  if (NMultiThread()) {
    CTransformCellList cells;
    FreeTransformExport(quad, perspective, src.Width(), src.Height(), cells.list);
    Pipeline(info, dst, src, cells.list, callback);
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

// The member templates are defined only in this source, so a further pixel type needs a line here
// and an extern one in the header.
template struct CTransformDrive<CImageTile<CImage64, 128>>;
template struct CTransformDrive<CImageTile<CImage32, 128>>;
template struct CTransformDrive<CImageTile<CImage16, 128>>;
template struct CTransformDrive<CImageTile<CImage8, 128>>;
template struct CTransformDrive<CImageTile<CImage1, 128>>;

}  // namespace kelm
