// The panels of the gradient-map editor: the scrolling list of maps with a rendered strip per row
// (selection and drag reorder), the stop editor that shows one map as a bar with a square marker
// per stop, and the blank curve view. Each draws into its own screen surface; the host form owns
// the maps and the scroll bar, shows the surfaces and forwards mouse and resize events in the
// surface's coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/fill/grad_map_maker.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/image_cache.h"

namespace kelm {

class CDizovControl;
class IScrollBar;

class CDizovGradList {
 public:
  static int RowHeight();

  // Not owned; either may be null.
  void Init(std::vector<CGradMapMaker>* makers, IScrollBar* bar);
  // Resizes the surface, refits the bar and empties the row cache, which then holds two
  // surface heights of rows.
  void OnResize(int width, int height);
  // Redraws the list; the editing state's colours feed the maps that use them (none: black and
  // white).
  void UpdateView(const CDizovControl* control);
  CImageViewWin32& Surface() { return surface_; }

  // i when 0 <= i < count, else the selection stays.
  void SetIndex(int i);
  int GetIndex() const { return index_; }
  // The selected map; null when the selection is outside the list.
  CGradMapMaker* Maker();
  // Map i; throws std::out_of_range outside the list.
  CGradMapMaker& Maker(int i);
  // The row under the last pointer position, -1 outside the list.
  int InsertIndex() const;

  void ClearCache() { cache_.Clear(); }
  void ClearCache(unsigned long long key) { cache_.Clear(key); }
  const CImageCache<CImage32, unsigned long long>& Cache() const { return cache_; }
  // Rows rendered into the cache since construction.
  uint64_t RowsRendered() const { return rendered_; }

  void OnMouseDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y);
  bool Dragging() const { return dragging_; }
  int DragSource() const { return dragSource_; }

 private:
  int Count() const { return makers_ != nullptr ? int(makers_->size()) : 0; }
  int ScrollPos() const;
  const CImage32& Row(int i, int width, TBpp32 fore, TBpp32 back);

  IScrollBar* bar_ = nullptr;
  std::vector<CGradMapMaker>* makers_ = nullptr;
  CImageViewWin32 surface_;
  int index_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  int pressIndex_ = -1;
  int lastX_ = 0, lastY_ = 0;
  int pressX_ = 0, pressY_ = 0;
  CImageCache<CImage32, unsigned long long> cache_;
  CImage32 rowImage_;
  // The 65536-entry table a row is drawn from, kept between rows: a fresh one each row cost more
  // than drawing the row.
  CGradMap<TBpp32> rowMap_;
  CImage32 ghost_;
  uint64_t rendered_ = 0;
};

// The stop editor: a bar of the map, 10 pixels in from the surface's left edge and 20 narrower
// than it, with a marker per stop. While the bar would be narrower than one pixel the editor
// keeps its previous layout and ignores the pointer.
class CDizovGradEdit : public CImageViewWin32 {
 public:
  static constexpr int kBarLeft = 10;

  CDizovGradEdit();

  void OnResize(int width, int height);
  // Draws the map's bar and stops over the background colour.
  void UpdateView(const CDizovControl* control, CGradMapMaker* map, TBpp32 background);

  int BarWidth() const { return bar_.Width(); }
  // Marker centre of a stop at position p.
  int MarkerX(double p) const { return int(BarWidth() * p) + kBarLeft; }
  int MarkerY() const { return Height() / 2; }

  // The first stop whose marker centre is within MagDouble(7) of the point (distance truncated);
  // -1 for none.
  int NearestIndex(const CGradMapMaker* map, int x, int y) const;
  bool UponAnchor(const CGradMapMaker* map, int x, int y, int* index) const;

  // The stop hit becomes the selected and dragged one; -1 when none was hit.
  int OnMouseDown(CGradMapMaker* map, int x, int y);
  void OnMouseMove(CGradMapMaker* map, int x, int y);
  void OnMouseUp() { drag_ = -1; }

  int Selected() const { return selected_; }
  // Not clamped: an index past the stops selects none until the map has it again.
  void SetSelected(int i) { selected_ = i; }
  int Dragged() const { return drag_; }
  bool Usable() const { return usable_; }

 private:
  CImage32 bar_;
  int selected_ = 0;
  int drag_ = -1;
  bool usable_ = false;
};

// Holds the place of the curve editor: the background colour only.
class CDizovGradCurve : public CImageViewWin32 {
 public:
  void OnResize(int width, int height) { Resize(width, height); }
  void UpdateView(const CDizovControl* control);
};

}  // namespace kelm
