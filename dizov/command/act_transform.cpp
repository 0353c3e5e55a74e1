// The transform drivers of CDizovAct: the floating selection's geometry turned into texture-map
// vertices, and the drawing handed to CTransformDrive of the image's depth.
#include "dizov/command/transform_drive.h"
#include "dizov/undo/act.h"
#include "dizov/view/view_floating.h"

namespace kelm {

// Pairs the four dragged corners with the source image's corners in the order top left, top right,
// bottom right, bottom left; FreeV has to number its points the same way or the picture would
// twist. The quad is added to and not cleared here, so it must come in empty. A null selection
// leaves it untouched.
void CDizovAct::GetFreeVertex(CTexmapVertex& quad, const CDizovViewFloating* floating, int w,
                              int h) {
  if (floating == nullptr) return;
  const double us[4] = {0, double(w), double(w), 0};
  const double vs[4] = {0, 0, double(h), double(h)};
  for (int i = 0; i < 4; ++i) {
    const CVector2<double>& p = *floating->FreeV(i);
    quad.Add(p.x, p.y, us[i], vs[i]);
  }
  // The flips work on the quad's vertices, so they have to wait until all four have been added.
  if (floating->TransformFlipX()) quad.FlipX();
  if (floating->TransformFlipY()) quad.FlipY();
}

void CDizovAct::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& grid,
                              const CDizovViewFloating* floating, int w, int h) {
  // Cleared before any test, so an early return leaves an empty grid and not one from a previous
  // call.
  grid.clear();
  if (floating == nullptr) return;
  const int columns = floating->state.meshW, rows = floating->state.meshH;
  // The source step divides by the cells each way: without two points there is no cell.
  if (columns < 2 || rows < 2) return;
  // The points are spread so that the last one falls on the source's far edge: width 300 with 4
  // columns gives a step of 100 and source positions 0, 100, 200 and 300.
  const double du = double(w) / (columns - 1), dv = double(h) / (rows - 1);
  grid.resize(size_t(rows));
  for (int i = 0; i < rows; ++i) {
    grid[size_t(i)].reserve(size_t(columns));
    for (int j = 0; j < columns; ++j) {
      // Mesh takes the column first, while the grid is indexed by row first.
      const CVector2<double>& p = *floating->Mesh(j, i);
      grid[size_t(i)].push_back(TTexmapVertex{p.x, p.y, j * du, i * dv});
    }
  }
}

namespace {

template <class Img>
void MeshDriver(const CTexmapInfo& info, Img& dst, const Img& src,
                const CDizovViewFloating* floating, int division, TProgressCallback callback) {
  std::vector<std::vector<TTexmapVertex>> grid;
  CDizovAct::GetMeshVertex(grid, floating, src.Width(), src.Height());
  // A null selection or a mesh below two points either way gives an empty grid, which is still
  // handed on, so Mesh has to accept one.
  CTransformDrive<Img>::Mesh(info, dst, src, grid, division, callback);
}

template <class Img>
void FreeDriver(const CTexmapInfo& info, Img& dst, const Img& src,
                const CDizovViewFloating* floating, TProgressCallback callback) {
  // Needed here as well as in GetFreeVertex, because Perspective is read from the selection below.
  if (floating == nullptr) return;
  CTexmapVertex quad;
  CDizovAct::GetFreeVertex(quad, floating, src.Width(), src.Height());
  CTransformDrive<Img>::Free(info, dst, src, quad, floating->Perspective(), callback);
}

}  // namespace

// Defines the three drivers for one depth, with BITS pasted into the method and tile type names.
// RotZoom takes its geometry as plain numbers, so it goes straight to the drive without a
// selection. Inside the body a line comment would swallow the continued lines after it.
#define KELM_TRANSFORM_DRIVERS(BITS)                                                           \
  void CDizovAct::Mesh##BITS(const CTexmapInfo& info, Tile##BITS& dst, const Tile##BITS& src,  \
                             const CDizovViewFloating* floating, int division,                 \
                             TProgressCallback callback) {                                     \
    MeshDriver(info, dst, src, floating, division, callback);                                  \
  }                                                                                            \
  void CDizovAct::FreeTransform##BITS(const CTexmapInfo& info, Tile##BITS& dst,                \
                                      const Tile##BITS& src,                                   \
                                      const CDizovViewFloating* floating,                      \
                                      TProgressCallback callback) {                            \
    FreeDriver(info, dst, src, floating, callback);                                            \
  }                                                                                            \
  void CDizovAct::RotZoom##BITS(const CTexmapInfo& info, Tile##BITS& dst,                      \
                                const Tile##BITS& src, double centerX, double centerY,         \
                                double angle, double zoomX, double zoomY, bool flipX,          \
                                bool flipY, TProgressCallback callback) {                      \
    CTransformDrive<Tile##BITS>::RotZoom(info, dst, src, centerX, centerY, angle, zoomX, zoomY, \
                                         flipX, flipY, callback);                              \
  }

// A further depth needs its tile type, a working CTransformDrive for it and the three declarations
// in CDizovAct, besides a line here.
KELM_TRANSFORM_DRIVERS(64)
KELM_TRANSFORM_DRIVERS(32)
KELM_TRANSFORM_DRIVERS(16)
KELM_TRANSFORM_DRIVERS(8)
KELM_TRANSFORM_DRIVERS(1)
#undef KELM_TRANSFORM_DRIVERS

}  // namespace kelm
