/*
 * Marks enter through SetDirty, which the Add overloads reach after turning image rectangles into
 * cell positions, and queries walk the cells row by row. One family of queries reports full cell
 * squares, which may reach past the image edge; the other reports the marked parts, trimmed to the
 * image. Two shared fields let queries skip the walk: clean_ says nothing was marked since the
 * last full clear, and pending_ counts the cells a once query would still hand out. Code that
 * changes a cell's flags must keep both in step.
 */
#include "kelm/base/dirty_rect.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelm {

CDirtyRect::CDirtyRect() { Resize(128, 128, 128, true); }

CDirtyRect::CDirtyRect(int width, int height, int unit) { Resize(width, height, unit, true); }

void CDirtyRect::Resize(int width, int height, int unit, bool clear) {
  if (unit <= 0 || width < 0 || height < 0) return;
  if (width == width_ && height == height_ && unit == unit_) {
    if (clear) Clear();
    return;
  }
  // Rounded up so that a partial last cell counts: a width of 300 at unit 128 gives 427 / 128 = 3
  // columns.
  const int64_t columns = (int64_t{width} + unit - 1) / unit;
  const int64_t rows = (int64_t{height} + unit - 1) / unit;
  if (columns * rows > std::numeric_limits<int32_t>::max()) return;
  // Allocated before a field changes, so a throwing allocation leaves the old grid whole.
  std::vector<DirtyInfo> cells(static_cast<size_t>(columns * rows));
  unit_ = unit;
  width_ = width;
  height_ = height;
  columns_ = static_cast<int>(columns);
  rows_ = static_cast<int>(rows);
  cells_.swap(cells);
  clean_ = true;
  pending_ = 0;
}

void CDirtyRect::Copy(const CDirtyRect* other) {
  if (other == nullptr || other == this) return;
  *this = *other;
}

const CDirtyRect::DirtyInfo* CDirtyRect::Tile(int col, int row) const {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return nullptr;
  // The pointer goes into the cell list, so it must not be kept across a Resize or Copy that
  // replaces the list.
  return &cells_[size_t(col) + size_t(row) * size_t(columns_)];
}

void CDirtyRect::SetDirty(int col, int row, const NRECT* r) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return;
  DirtyInfo& cell = cells_[size_t(col) + size_t(row) * size_t(columns_)];
  // Marking a taken cell again leaves it taken: its rect may grow, but once queries skip it until
  // it is cleared.
  if (!cell.dirty) ++pending_;  // a clean cell is never taken
  cell.dirty = true;
  clean_ = false;
  // The cell is now dirty without a rect: the square queries report it, the rect queries don't.
  if (r == nullptr) return;
  const NRECT square = CellSquare(col, row);
  const NRECT area(0, 0, width_, height_);
  // The last column and row can overhang the image: at width 300 and unit 128, column 2 spans 256
  // to 384 but keeps marks only up to 300.
  NRECT part = NRECT::And(&square, &area);
  part.GetAnd(&part, r);
  if (!part.IsNull()) cell.rect.Add(&part);
}

void CDirtyRect::Add(const NRECT* r) {
  if (r == nullptr || r->IsNull()) return;
  NRECT cells(*r);
  cells.AlignDiv(unit_);
  // Cells outside the grid would be ignored one by one; the range is clipped to the grid first.
  const int64_t c0 = std::max<int64_t>(cells.x, 0);
  // The sum is taken in 64 bits because x + width may pass the int range.
  const int64_t c1 = std::min<int64_t>(int64_t{cells.x} + cells.width, columns_);
  const int64_t r0 = std::max<int64_t>(cells.y, 0);
  const int64_t r1 = std::min<int64_t>(int64_t{cells.y} + cells.height, rows_);
  for (int64_t row = r0; row < r1; ++row) {
    for (int64_t col = c0; col < c1; ++col) SetDirty(int(col), int(row), r);
  }
}

void CDirtyRect::Add(int x, int y, int w, int h) {
  const NRECT r(x, y, w, h);
  Add(&r);
}

void CDirtyRect::Add(const CDirtyRect* other) {
  if (other == nullptr || other->clean_) return;
  // Through a list: the other grid may be this one.
  for (const NRECT& r : other->GetRectsMin()) Add(&r);
}

void CDirtyRect::Clear() {
  std::fill(cells_.begin(), cells_.end(), DirtyInfo{});
  clean_ = true;
  pending_ = 0;
}

void CDirtyRect::ClearTile(int col, int row) {
  if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return;
  ClearIndex(col + row * columns_);
}

void CDirtyRect::ClearIndex(int i) {
  if (i < 0 || size_t(i) >= cells_.size()) return;
  DirtyInfo& cell = cells_[size_t(i)];
  // Only a cell still waiting was counted. clean_ stays false even when the last dirty cell goes,
  // which costs later queries a walk but doesn't change their result.
  if (cell.dirty && !cell.taken) --pending_;
  cell = DirtyInfo{};
}

bool CDirtyRect::IsNull() const {
  NRECT r;
  // Built on the full squares, so a cell marked with a null rectangle counts too.
  GetRect(&r);
  return r.IsNull();
}

void CDirtyRect::GetRect(NRECT* out) const {
  out->SetNull();
  if (clean_) return;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      if (!cells_[size_t(col) + size_t(row) * size_t(columns_)].dirty) continue;
      const NRECT square = CellSquare(col, row);
      out->Add(&square);
    }
  }
}

void CDirtyRect::GetRectMin(NRECT* out) const {
  out->SetNull();
  if (clean_) return;
  for (const DirtyInfo& cell : cells_) {
    if (cell.dirty) out->Add(&cell.rect);
  }
}

NRECT CDirtyRect::GetRectMin() const {
  NRECT r;
  GetRectMin(&r);
  return r;
}

void CDirtyRect::GetRects(std::vector<NRECT>& out) const {
  out.clear();
  if (clean_) return;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      if (cells_[size_t(col) + size_t(row) * size_t(columns_)].dirty) {
        out.push_back(CellSquare(col, row));
      }
    }
  }
}

void CDirtyRect::GetRects(std::vector<NRECT>& out, bool once) {
  if (!once) {
    static_cast<const CDirtyRect*>(this)->GetRects(out);
    return;
  }
  out.clear();
  // A stroke asks after every dab, and its dabs mostly fall in cells it has taken: with none
  // waiting the walk over the whole grid is skipped.
  if (clean_ || pending_ == 0) return;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      DirtyInfo& cell = cells_[size_t(col) + size_t(row) * size_t(columns_)];
      if (!cell.dirty) continue;
      if (cell.taken) continue;
      cell.taken = true;
      out.push_back(CellSquare(col, row));
    }
  }
  // The walk has taken each waiting cell, so none is left; the cells stay dirty for the other
  // queries.
  pending_ = 0;
}

void CDirtyRect::GetRectsOnceChunk(std::vector<NRECT>& out) {
  std::vector<NRECT> squares;
  GetRects(squares, true);
  out.clear();
  for (const NRECT& s : squares) {
    bool merged = false;
    // A square joins the first strip it touches, and strips already in the list are not joined to
    // each other, so the result depends on the row-by-row order.
    for (NRECT& m : out) {
      if (s.Adjacent(&m)) {
        m.Add(&s);
        merged = true;
        break;
      }
    }
    if (!merged) out.push_back(s);
  }
}

void CDirtyRect::GetRectsMin(std::vector<NRECT>& out) const {
  out.clear();
  if (clean_) return;
  for (const DirtyInfo& cell : cells_) {
    if (cell.dirty && !cell.rect.IsNull()) out.push_back(cell.rect);
  }
}

std::vector<NRECT> CDirtyRect::GetRectsMin() const {
  std::vector<NRECT> out;
  GetRectsMin(out);
  return out;
}

void CDirtyRect::GetRectsMinChunk(std::vector<NRECT>& out) const {
  out.clear();
  if (clean_) return;
  for (int row = 0; row < rows_; ++row) {
    NRECT run;
    for (int col = 0; col < columns_; ++col) {
      const DirtyInfo& cell = cells_[size_t(col) + size_t(row) * size_t(columns_)];
      if (cell.dirty && !cell.rect.IsNull()) {
        // The run is a bounding box and also covers gaps between its parts: x 0 to 10 in one cell
        // and 200 to 210 in the next give 0 to 210.
        run.Add(&cell.rect);
      } else if (!run.IsNull()) {
        out.push_back(run);
        run.SetNull();
      }
    }
    // A run that reaches the last column has no clean cell after it to close it.
    if (!run.IsNull()) out.push_back(run);
  }
}

std::vector<NRECT> CDirtyRect::GetRectsMinChunk() const {
  std::vector<NRECT> out;
  GetRectsMinChunk(out);
  return out;
}

std::vector<NRECT> CDirtyRect::GetRectsMinChunk(bool chunk) const {
  return chunk ? GetRectsMinChunk() : GetRectsMin();
}

int CDirtyRect::RectsSumPercent() const {
  const NRECT box = GetRectMin();
  // 64-bit areas: a grid over a large canvas passes 2^31 pixels.
  const int64_t boxArea = int64_t{box.width} * box.height;
  if (boxArea == 0) return 100;
  int64_t sum = 0;
  // Each rect stays inside its own cell, so none overlap and the sum can't count a pixel twice.
  // Two 10 x 10 rects in a 100 x 100 box give 100 * 200 / 10000 = 2.
  for (const NRECT& r : GetRectsMin()) sum += int64_t{r.width} * r.height;
  return static_cast<int>(100 * sum / boxArea);
}

}  // namespace kelm
