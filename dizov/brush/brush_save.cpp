// Saving the layer under the stroke: every grid cell that a stroke touches is copied from the
// layer into a save buffer the first time, so that the buffer holds the layer as it was before
// the stroke reached that cell. The cost follows the area, not the number of dabs.
#include <algorithm>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/filter/gauss_blur.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/img_tile_blend.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

template <class Src, class Dst>
const std::vector<NRECT>& CDizovBrush::SaveCells(const NRECT* rect, CDirtyRect& grid,
                                                 const Src* src, Dst* dst) {
  grid.Add(rect);
  // Reused from call to call on this thread: a stroke saves after every dab.
  thread_local std::vector<NRECT> cells;
  cells.clear();
  grid.GetRectsOnce(cells);
  // Cells are still taken when nothing is bound to copy from.
  if (src == nullptr || dst == nullptr) return cells;
  for (const NRECT& c : cells) {
    CBltInfo<typename Dst::PixelType> info;
    info.type = BLT_COPY;
    BltRect(&info, *dst, c.x, c.y, const_cast<Src&>(*src), c.x - layerOfsX, c.y - layerOfsY,
            c.width, c.height);
  }
  return cells;
}

void CDizovBrush::AddDirtyDensity64(const NRECT* rect) {
  SaveCells(rect, dirtyDensity[0], buffer.layer64, buffer.densU64[0]);
}

void CDizovBrush::AddDirtyDensity32(const NRECT* rect) {
  SaveCells(rect, dirtyDensity[0], buffer.layer32, buffer.densU64[0]);
}

void CDizovBrush::AddDirtyDensity16(const NRECT* rect) {
  SaveCells(rect, dirtyDensity[0], buffer.layer16, buffer.densU16[0]);
}

void CDizovBrush::AddDirtyDensity8(const NRECT* rect) {
  SaveCells(rect, dirtyDensity[0], buffer.layer8, buffer.densU16[0]);
}

void CDizovBrush::AddDirtyDensityU(const NRECT* rect, int index, int layerKind) {
  if (index < 0 || index > 2) return;
  CDirtyRect& grid = dirtyDensity[1 + index];
  CImageTile<CImage64, 128>* dst = buffer.densU64[index];
  switch (layerKind) {
    case LAYER_KIND_1: SaveCells(rect, grid, buffer.layer1, dst); break;
    case LAYER_KIND_8: SaveCells(rect, grid, buffer.layer8, dst); break;
    case LAYER_KIND_32: SaveCells(rect, grid, buffer.layer32, dst); break;
    case LAYER_KIND_64: SaveCells(rect, grid, buffer.layer64, dst); break;
    default: {
      // 16-bit layers keep no unified save; the cells still count as saved.
      SaveCells(rect, grid, static_cast<const CImageTile<CImage64, 128>*>(nullptr), dst);
      break;
    }
  }
}

void CDizovBrush::AddDirtyDensityUG(const NRECT* rect, int index, double radius, int layerKind) {
  if (index < 0 || index > 2) return;
  CDirtyRect& grid = dirtyDensity[1 + index];
  CImageTile<CImage64, 128>* dst = buffer.densU64[index];
  CImageTile<CImage64, 128>* blurred = buffer.densUG;
  // The cells' layer region blurred into densUG at their canvas place.
  auto blur = [&](const std::vector<NRECT>& cells, auto* layer) {
    if (layer == nullptr || blurred == nullptr) return;
    for (const NRECT& c : cells) {
      const NRECT src(c.x - layerOfsX, c.y - layerOfsY, c.width, c.height);
      GaussBlurBox(*blurred, c.x, c.y, *layer, &src, radius);
    }
  };
  switch (layerKind) {
    case LAYER_KIND_64: blur(SaveCells(rect, grid, buffer.layer64, dst), buffer.layer64); break;
    case LAYER_KIND_32: blur(SaveCells(rect, grid, buffer.layer32, dst), buffer.layer32); break;
    default: AddDirtyDensityU(rect, index, layerKind); break;
  }
}

void CDizovBrush::AddDirtyDensity32Blur(const NRECT* rect, double radius) {
  DizovBench()->Begin(BENCH_MB_BLT_BLUR);
  dirtyDensity[0].Add(rect);
  std::vector<NRECT> chunks;
  dirtyDensity[0].GetRectsOnceChunk(chunks);
  if (buffer.copy32 != nullptr && buffer.dens32 != nullptr) {
    for (const NRECT& c : chunks) {
      if (radius == 0) radius = 1.0;
      const NRECT src(c.x - layerOfsX, c.y - layerOfsY, c.width, c.height);
      GaussBlurBox(*buffer.dens32, c.x, c.y, *buffer.copy32, &src, radius);
      // A faint random tint over the chunk: 64 of 255.
      CBltInfo<TBpp32> tint;
      tint.type = BLT_NORMAL;
      tint.color = Bpp32Random();
      tint.opacity = 64;
      buffer.dens32->Fill(&tint, c.x, c.y, c.width, c.height);
    }
  }
  DizovBench()->End(BENCH_MB_BLT_BLUR);
}

void CDizovBrush::ClearDirtyDensity() {
  for (CDirtyRect& g : dirtyDensity) g.Clear();
}

void CDizovBrush::BlurParam(const CBrushInfo* info, double size, double* radius, int* taps) {
  const double p = info != nullptr ? info->property.value[0] : 0;
  const double r = std::max(0.5, size / 300 + p * (size / 3 - size / 300) / 100);
  if (radius != nullptr) *radius = r;
  if (taps != nullptr) *taps = int(r * 3 + 2);
}

}  // namespace kelm
