// The drawing half of the transform drivers of CDizovAct, on plain geometry: a mesh control
// grid, a free quad or a rotate-zoom, drawn from a tiled source into a tiled destination of the
// same depth. With multithreading on, the transform's cells go through one tile-parallel
// pipeline on the destination, one texture-map instruction per cell in export order, with the
// progress callback; otherwise the transform draws itself on the calling thread, without the
// callback. Both give the same pixels.
//
// Instances: Img = CImageTile over CImage64, CImage32, CImage16, CImage8 and CImage1 (128-pixel
// tiles), in transform_drive.cpp.
#pragma once

#include <vector>

#include "kelm/base/progress.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// Free-transform cells per side for a w x h source: one per 64 pixels of the longer side, at
// least 10.
int FreeTransformCells(int w, int h);

// The perspective subdivision depth of the commit (64 cells per side).
inline constexpr int kPerspectiveLevel = 6;

// The cell list of the calling thread's transforms, handed on to its next one while this object
// lives: a perspective commit's 4096 cells otherwise came from fresh pages (about 140, 15 us each
// here) every time. Any thread may fill `list` while the holder waits for it.
class CTransformCellList {
 public:
  CTransformCellList();
  ~CTransformCellList();
  CTransformCellList(const CTransformCellList&) = delete;
  CTransformCellList& operator=(const CTransformCellList&) = delete;
  std::vector<CTexmapVertex> list;
};

// The cells the pipeline of CTransformDrive::Free draws for the quad and a w x h source (the
// perspective cells, or the free cells where those are refused or not asked for), appended to
// cells. Reads nothing but its arguments, so it may run on any thread.
void FreeTransformExport(const CTexmapVertex& quad, bool perspective, int w, int h,
                         std::vector<CTexmapVertex>& cells);

template <class Img>
struct CTransformDrive {
  using Grid = std::vector<std::vector<TTexmapVertex>>;

  // A grid with fewer than two points in either direction draws nothing.
  static void Mesh(const CTexmapInfo& info, Img& dst, const Img& src, const Grid& grid,
                   int division, TProgressCallback callback);
  // With perspective, the perspective cells (depth 6); where the quad refuses them (not
  // convex, no crossing), or without perspective, the free cells.
  static void Free(const CTexmapInfo& info, Img& dst, const Img& src, const CTexmapVertex& quad,
                   bool perspective, TProgressCallback callback);
  static void RotZoom(const CTexmapInfo& info, Img& dst, const Img& src, double centerX,
                      double centerY, double angle, double zoomX, double zoomY, bool flipX,
                      bool flipY, TProgressCallback callback);
  // The cells through one pipeline on dst, in list order.
  static void Pipeline(const CTexmapInfo& info, Img& dst, const Img& src,
                       const std::vector<CTexmapVertex>& cells, TProgressCallback callback);
};

extern template struct CTransformDrive<CImageTile<CImage64, 128>>;
extern template struct CTransformDrive<CImageTile<CImage32, 128>>;
extern template struct CTransformDrive<CImageTile<CImage16, 128>>;
extern template struct CTransformDrive<CImageTile<CImage8, 128>>;
extern template struct CTransformDrive<CImageTile<CImage1, 128>>;

}  // namespace kelm
