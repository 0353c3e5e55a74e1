/*
 * Implements the gradient map panels: a scrolling list that selects and reorders maps, an editor
 * that drags a map's colour stops along a bar, and a curve view that only paints its background.
 * The list works on the host's own vector of maps and caches a rendered picture for each row it
 * has shown. The mouse handlers change state without painting, so a change becomes visible at the
 * next UpdateView. Foreground and background come from the control passed to UpdateView, with
 * black and white in its place when it is null.
 */
#include "kelm/ui/grad_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "dizov/model/dizov_control.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/fill_grad_param.h"
#include "kelm/fill/grad_map.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

constexpr uint32_t kGradRowFrame = 0xFF404040u;
constexpr uint32_t kGradListBG = 0xFF808080u;
constexpr uint32_t kGradChecker = 0xFFD0D0D0u;

TBpp32 GradArgb(uint32_t v) { return TBpp32::FromValue(v); }

// The checkerboard behind a map's strip: white first, squares of MagShift(8).
void GradChecker(CImage32& image) {
  image.FillChecker(GradArgb(0xFFFFFFFFu), GradArgb(kGradChecker), 2 * CDizov::MagShift(8));
}

void GradColours(const CDizovControl* control, TBpp32& fore, TBpp32& back) {
  fore = control != nullptr ? control->Color() : GradArgb(0xFF000000u);
  back = control != nullptr ? control->ColorBG() : GradArgb(0xFFFFFFFFu);
}

}  // namespace

// ---- The list ----

int CDizovGradList::RowHeight() { return CDizov::MagInt(30); }

void CDizovGradList::Init(std::vector<CGradMapMaker>* makers, IScrollBar* bar) {
  // Both pointers are kept, not copied, so the vector and the bar must outlive their use here. The
  // bar may be null; the list then stays at scroll position 0.
  makers_ = makers;
  bar_ = bar;
}

int CDizovGradList::ScrollPos() const { return bar_ != nullptr ? ScrollBarPos(bar_) : 0; }

void CDizovGradList::OnResize(int width, int height) {
  surface_.Resize(width, height);
  const int row = RowHeight();
  if (bar_ != nullptr) {
    FitScrollBar(bar_, Count(), row, height);
    ForceScrollBar(bar_);
  }
  // Room for about two views of rows: a height of 600 with rows of 30 gives 40 slots. The 64-bit
  // product cannot overflow, and one slot remains even at height 0.
  const int64_t slots = int64_t{2} * height / row;
  cache_.SetCapacity(uint64_t(std::max<int64_t>(1, slots)));
  cache_.Resize();
}

void CDizovGradList::SetIndex(int i) {
  if (i >= 0 && i < Count()) index_ = i;
}

CGradMapMaker* CDizovGradList::Maker() {
  // The pointer leads into the host's vector, so it must not be kept across an insertion, removal
  // or reordering.
  return index_ >= 0 && index_ < Count() ? &(*makers_)[size_t(index_)] : nullptr;
}

CGradMapMaker& CDizovGradList::Maker(int i) {
  if (makers_ == nullptr) throw std::out_of_range("no gradient maps");
  // A negative index becomes a huge size_t, so at() throws for it just as for one past the end.
  return makers_->at(size_t(i));
}

int CDizovGradList::InsertIndex() const {
  const int row = (lastY_ + ScrollPos()) / RowHeight();
  return row >= 0 && row < Count() ? row : -1;
}

const CImage32& CDizovGradList::Row(int i, int width, TBpp32 fore, TBpp32 back) {
  // The row number alone is the key, which is why OnMouseUp clears the cache once maps have
  // changed places.
  if (CImage32* hit = cache_.Find((unsigned long long)i)) return *hit;
  const int h = RowHeight();
  const CGradMapMaker& maker = (*makers_)[size_t(i)];
  maker.Make(&rowMap_, fore, back);
  CGradParam param;
  // A linear map runs along the middle of the row, so its whole course shows from left to right;
  // other types run from corner to corner.
  if (maker.GetType() == GRAD_LINEAR) {
    param.Set(0, h / 2, width, h / 2, maker.GetType(), maker.GetSpread());
  } else {
    param.Set(0, 0, width, h, maker.GetType(), maker.GetSpread());
  }
  param.antiAlias = maker.GetAA();
  rowImage_.Resize(width, h);
  GradChecker(rowImage_);
  NRECT all(0, 0, width, h);
  const CImageTile<CImage8>* const noMask = nullptr;
  DrawGradMap(rowImage_, noMask, &all, 0, 0, &param, &rowMap_, nullptr);
  ++rendered_;
  return *cache_.Store((unsigned long long)i, rowImage_);
}

void CDizovGradList::UpdateView(const CDizovControl* control) {
  surface_.Fill(GradArgb(kGradListBG));
  const int w = surface_.Width(), hs = surface_.Height();
  const int row = RowHeight();
  const int y0 = -ScrollPos();
  TBpp32 fore, back;
  GradColours(control, fore, back);
  const TBpp32 frame = GradArgb(kGradRowFrame);
  for (int i = 0; i < Count(); ++i) {
    const int y = y0 + i * row;
    // Rows wholly out of view are skipped before Row is called, so they are never rendered. With
    // rows of 30 scrolled by 45, row 0 ends at -15 and is skipped, while row 1 starts there and is
    // drawn in part.
    if (y + row <= 0 || y >= hs) continue;
    const CImage32& image = Row(i, w, fore, back);
    surface_.Blt(0, y, &image);
    // The bottom line lies on the next row's top: neighbours share it.
    surface_.Fill(0, y, w, 1, frame);
    surface_.Fill(0, y + row, w, 1, frame);
    surface_.Fill(0, y, 1, row + 1, frame);
    surface_.Fill(w - 1, y, 1, row + 1, frame);
    // The ghost is copied whenever the pressed row is painted. If that row scrolls out of view
    // during the drag, the last copy stays in use.
    if (i == dragSource_) ghost_.Copy(image);
  }
  if (!dragging_) {
    const int y = y0 + index_ * row;
    if (index_ >= 0 && index_ < Count()) {
      DrawPanelFrame(surface_, 0, y, w, row, UIColorHighlight3());
      DrawPanelFrame(surface_, 1, y + 1, w - 2, row - 2, UIColorHighlight3());
      DrawPanelFrame(surface_, 2, y + 2, w - 4, row - 4, GradArgb(0xFFFFFFFFu));
    }
  } else {
    if (dragSource_ >= 0 && dragSource_ < Count()) {
      surface_.Blt(lastX_, lastY_ - ghost_.Height() / 2, &ghost_);
    }
    int under = (lastY_ + ScrollPos()) / row;
    // Off the list the marker goes one row above the first, out of sight.
    if (under < 0 || under >= Count()) under = -1;
    // The line marks the top edge of the row under the pointer, matching OnMouseUp, which puts the
    // map in front of that row.
    CDizov::DrawInsertLine(&surface_, 0, under * row + y0, w, UIColorHighlight3());
  }
}

void CDizovGradList::OnMouseDown(int x, int y) {
  const int row = (y + ScrollPos()) / RowHeight();
  if (row >= 0 && row < Count()) index_ = row;
  // A press beside every row drags the selected map.
  dragSource_ = index_;
  pressIndex_ = index_;
  dragging_ = false;
  lastX_ = pressX_ = x;
  lastY_ = pressY_ = y;
}

void CDizovGradList::OnMouseMove(int x, int y) {
  lastX_ = x;
  lastY_ = y;
  // Only vertical travel counts: with rows of 30 the drag starts at 10 pixels. The test is
  // repeated on each move, so returning close to the press point cancels the drag.
  dragging_ = dragSource_ >= 0 && std::abs(y - pressY_) >= RowHeight() / 3;
}

void CDizovGradList::OnMouseUp(int x, int y) {
  (void)x;
  if (dragging_ && dragSource_ >= 0 && dragSource_ < Count()) {
    int d = (y + ScrollPos()) / RowHeight();
    if (d >= 0 && d < Count() && d != dragSource_) {
      // The map is copied out first, because erasing destroys its element and shifts the later
      // ones.
      CGradMapMaker moved = (*makers_)[size_t(dragSource_)];
      makers_->erase(makers_->begin() + dragSource_);
      // Removing an earlier row moves the target up by one. Dragging A onto C in A B C D makes d 1
      // instead of 2, which gives B A C D.
      if (dragSource_ < d) --d;
      makers_->insert(makers_->begin() + d, std::move(moved));
      // Every row between the old and new places now has another number, so the cached pictures no
      // longer fit.
      cache_.Clear();
      index_ = d;
    }
  }
  dragSource_ = -1;
  dragging_ = false;
}

// ---- The stop editor ----

CDizovGradEdit::CDizovGradEdit() { bar_.Resize(1, 1); }

void CDizovGradEdit::OnResize(int width, int height) {
  // Below one pixel of bar the marker positions and the drag would divide by nothing.
  if (width - 2 * kBarLeft < 1 || height < 1) {
    // The former sizes stay as they are; the flag alone makes painting of the bar, hit tests and
    // drags return early.
    usable_ = false;
    return;
  }
  Resize(width, height);
  bar_.Resize(width - 2 * kBarLeft, height);
  usable_ = true;
}

void CDizovGradEdit::UpdateView(const CDizovControl* control, CGradMapMaker* map,
                                TBpp32 background) {
  Fill(background);
  if (map == nullptr || !usable_) return;
  const int bw = bar_.Width(), h = bar_.Height();
  TBpp32 fore, back;
  GradColours(control, fore, back);
  CGradMap<TBpp32> table;
  const int repeat = map->GetRepeat();
  // The bar shows a single pass of the stops, so that each marker sits on its own colour. The map
  // belongs to the caller, so its repeat count is put back right after the table is made; nothing
  // may return in between.
  map->SetRepeat(1);
  map->Make(&table, fore, back);
  map->SetRepeat(repeat);
  CGradParam param;
  // The line is linear and padded whatever the map's own type, so a position of 0.25 lies a
  // quarter of the way along the bar.
  param.Set(0, h / 2, bw, h / 2, GRAD_LINEAR, GRAD_PAD);
  param.antiAlias = map->GetAA();
  GradChecker(bar_);
  NRECT all(0, 0, bw, h);
  const CImageTile<CImage8>* const noMask = nullptr;
  DrawGradMap(bar_, noMask, &all, 0, 0, &param, &table, nullptr);
  Blt(kBarLeft, 0, &bar_);
  const int outer = CDizov::MagInt(9), inner = CDizov::MagInt(5);
  for (int i = 0; i < map->AnchorNum(); ++i) {
    const int cx = MarkerX(map->GetAnchor(i)->position), cy = MarkerY();
    // A black square with a smaller one on top: at sizes 9 and 5 this leaves a border 2 pixels
    // wide.
    Fill(cx - outer / 2, cy - outer / 2, outer, outer, GradArgb(0xFF000000u));
    Fill(cx - inner / 2, cy - inner / 2, inner, inner,
         i == selected_ ? UIColorHighlight3() : GradArgb(0xFFFFFFFFu));
  }
}

int CDizovGradEdit::NearestIndex(const CGradMapMaker* map, int x, int y) const {
  if (map == nullptr || !usable_) return -1;
  const double reach = CDizov::MagDouble(7.0);
  for (int i = 0; i < map->AnchorNum(); ++i) {
    const double dx = x - MarkerX(map->GetAnchor(i)->position), dy = y - MarkerY();
    // Returns the first stop in index order that lies within reach, even if a later one is closer.
    // The distance is truncated before the comparison, so 7.9 still counts as within 7.
    if (int(std::sqrt(dx * dx + dy * dy)) <= reach) return i;
  }
  return -1;
}

bool CDizovGradEdit::UponAnchor(const CGradMapMaker* map, int x, int y, int* index) const {
  const int i = NearestIndex(map, x, y);
  if (index != nullptr) *index = i;
  return i >= 0;
}

int CDizovGradEdit::OnMouseDown(CGradMapMaker* map, int x, int y) {
  const int i = NearestIndex(map, x, y);
  // A press beside all stops sets this to -1, so later moves do nothing, while the earlier
  // selection stays.
  drag_ = i;
  if (i >= 0) selected_ = i;
  return i;
}

void CDizovGradEdit::OnMouseMove(CGradMapMaker* map, int x, int y) {
  (void)y;
  if (map == nullptr || !usable_ || drag_ < 0 || drag_ >= map->AnchorNum()) return;
  // A pointer beyond either end of the bar counts as 0 or 1. On a bar 200 pixels wide, a pointer
  // 50 pixels in gives 0.25.
  const double p = std::clamp(double(x - kBarLeft) / BarWidth(), 0.0, 1.0);
  CGradMapMaker::Anchor* a = map->GetAnchor(drag_);
  const CGradMapMaker::Anchor* prev = map->GetAnchor(drag_ - 1);
  const CGradMapMaker::Anchor* next = map->GetAnchor(drag_ + 1);
  // Stops keep strictly rising positions: between neighbours at 0.2 and 0.6, a move to 0.6 is
  // ignored and the stop stays where it was, while 0.59 is accepted.
  if (!(prev != nullptr && p <= prev->position) && !(next != nullptr && p >= next->position)) {
    a->position = p;
  }
  // The outer stops are pinned to the ends after the move, so dragging them selects them but never
  // shifts them.
  if (drag_ == 0) a->position = 0;
  if (drag_ == map->AnchorNum() - 1) a->position = 1;
}

// ---- The curve view ----

void CDizovGradCurve::UpdateView(const CDizovControl* control) {
  // Without a control the view is white, the same fallback background as in GradColours.
  Fill(control != nullptr ? control->ColorBG() : GradArgb(0xFFFFFFFFu));
}

}  // namespace kelm
