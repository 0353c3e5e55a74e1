// A grid of dirty cells over an image. Each cell remembers whether it was touched, whether it was
// already handed out since it was last cleared, and the union of the touched parts inside it, so
// that a consumer can take each touched cell once, or redraw only the touched pieces.
//
// Plain value type: no locks, no virtual members; its only allocation is the cell list.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"

namespace kelm {

class CDirtyRect {
 public:
  struct DirtyInfo {
    bool dirty = false;
    bool taken = false;  // handed out by a once query; cleared only with the cell
    NRECT rect;          // union of the marked parts inside the cell, in image coordinates
  };

  // One clean 128 x 128 cell.
  CDirtyRect();
  // A grid that refuses its size (unit <= 0, negative sides, too many cells) has no cells.
  CDirtyRect(int width, int height, int unit);

  // A new size or unit starts over with every cell clear. The same size keeps the cells unless
  // clear is set. Refused (nothing changes): unit <= 0, a negative side, or more cells than an
  // int32 index can reach.
  void Resize(int width, int height, int unit, bool clear);
  void Copy(const CDirtyRect* other);
  void Copy(const CDirtyRect& other) { Copy(&other); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Unit() const { return unit_; }
  int TileWidth() const { return columns_; }
  int TileHeight() const { return rows_; }
  const std::vector<DirtyInfo>& Tiles() const { return cells_; }
  // Null outside the grid.
  const DirtyInfo* Tile(int col, int row) const;

  // Marks cell (col, row) dirty and adds the part of r inside the cell and the area to its rect.
  // Cells outside the grid are ignored; r may be null.
  void SetDirty(int col, int row, const NRECT* r);
  // Marks every cell under r; a null r marks nothing.
  void Add(const NRECT* r);
  void Add(int x, int y, int w, int h);
  // Adds the other grid's per-cell rectangles.
  void Add(const CDirtyRect* other);

  void Clear();
  void ClearTile(int col, int row);
  // Cell i of the list; an index outside the list is ignored.
  void ClearIndex(int i);

  // No dirty cell.
  bool IsNull() const;
  // Bounding box of the full squares of the dirty cells.
  void GetRect(NRECT* out) const;
  // Bounding box of the dirty cells' rects.
  void GetRectMin(NRECT* out) const;
  NRECT GetRectMin() const;
  // One full square per dirty cell; with once only the cells not taken yet, which become taken.
  void GetRects(std::vector<NRECT>& out) const;
  void GetRects(std::vector<NRECT>& out, bool once);
  void GetRectsOnce(std::vector<NRECT>& out) { GetRects(out, true); }
  // The squares of GetRectsOnce merged into strips of edge-sharing squares.
  void GetRectsOnceChunk(std::vector<NRECT>& out);
  // One rect per dirty cell with a rect.
  void GetRectsMin(std::vector<NRECT>& out) const;
  std::vector<NRECT> GetRectsMin() const;
  // Per row, runs of dirty cells with rects joined into one rectangle each.
  void GetRectsMinChunk(std::vector<NRECT>& out) const;
  std::vector<NRECT> GetRectsMinChunk() const;
  std::vector<NRECT> GetRectsMinChunk(bool chunk) const;
  // How much of the bounding box of the cells' rects the rects cover, in percent (truncated);
  // 100 when that box has no area.
  int RectsSumPercent() const;

 private:
  NRECT CellSquare(int col, int row) const {
    return NRECT(col * unit_, row * unit_, unit_, unit_);
  }

  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  int unit_ = 128;
  bool clean_ = true;
  int64_t pending_ = 0;  // cells dirty and not taken
  std::vector<DirtyInfo> cells_;
};

}  // namespace kelm
