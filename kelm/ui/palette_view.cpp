/*
 * Turns a lent swatch list into a wrapped grid, and mouse events into selections or reorderings.
 * Relayout derives columns_ and rows_ from the surface width, cell side and list length;
 * UpdateView and OnIndex both rely on them, so a change to any of these must be followed by
 * Relayout. A press stores pressIndex_, moves update hover_, and the release compares the two. The
 * mouse handlers never set active_ or redraw: the host passes a selected index to SetActiveIndex
 * and calls UpdateView.
 */
#include "kelm/ui/palette_view.h"

#include <algorithm>

#include "dizov/engine/engine_cms.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

constexpr TBpp32 kGridWhite = TBpp32::FromValue(0xFFFFFFFFu);
constexpr TBpp32 kGridBlack = TBpp32::FromValue(0xFF000000u);
constexpr TBpp32 kGridRed = TBpp32::FromValue(0xFFFF0000u);
constexpr TBpp32 kGridBlue = TBpp32::FromValue(0xFF0000FFu);

}  // namespace

void CDizovPaletteView::Initialize(IScrollBar* bar, int top, std::vector<CDizovPalette>* swatches) {
  bar_ = bar;
  top_ = top;
  swatches_ = swatches;
  // Another group has another length: a grid kept from the old one would leave swatches past
  // its last row unclickable, or report cells that hold none.
  Relayout();
}

int CDizovPaletteView::BarPos() const { return ScrollBarPos(bar_); }

int CDizovPaletteView::W() const { return static_cast<int>(14.0 * showMul_ * CDizov::UIMag()); }

void CDizovPaletteView::SetShowMul(double mul) {
  showMul_ = mul;
  // The redraw lays the cells out with the new side at once; the hit test must follow.
  Relayout();
}

void CDizovPaletteView::UpdateNwNh() {
  columns_ = 0;
  rows_ = 0;
  const int n = Length();
  const int s = W();
  const int width = surface_.Width();
  // Takes the smallest count that leaves less than or exactly one cell of width over. With s = 14,
  // a width of 100 gives 7 columns (98 pixels), while a width of 98 gives 6.
  for (int c = 1; c <= n; ++c) {
    if (c * s + s >= width) {
      columns_ = c;
      break;
    }
  }
  // The list ended before the width was filled, so all swatches share one row. An empty list
  // leaves 0 columns.
  if (columns_ == 0) columns_ = n;
  // Division rounded up: 20 swatches in 7 columns need 26 / 7 = 3 rows. With 0 columns the
  // division is skipped.
  rows_ = columns_ > 0 ? (n + columns_ - 1) / columns_ : 1;
  if (rows_ == 0) rows_ = 1;
}

void CDizovPaletteView::Relayout() {
  UpdateNwNh();
  // Before the first OnResize height_ is still 0, so the bar is not fitted until then.
  if (bar_ != nullptr && sized_) {
    FitScrollBar(bar_, rows_, W(), height_);
    ForceScrollBar(bar_);
  }
}

CPaletteUpdate CDizovPaletteView::OnResize(int width, int height) {
  // The surface must have its new width before Relayout, which counts the columns from it.
  surface_.Resize(width, height);
  height_ = height;
  sized_ = true;
  Relayout();
  return {};
}

void CDizovPaletteView::DrawFrame(int x, int y, int side, TBpp32 colour, int opacity) {
  // DrawBox draws line-width rings; the second call continues inward with as many again.
  CDizovUI::DrawBox(&surface_, x, y, side, side, 0, colour, opacity);
  CDizovUI::DrawBox(&surface_, x, y, side, side, -1, colour, opacity);
}

void CDizovPaletteView::UpdateView(CDizovEngineCMS* cms) {
  const int side = CDizov::MagShift(8);
  surface_.FillChecker(CDizovUI::Checker0(), CDizovUI::Checker1(), 2 * side);
  const int s = W();
  const int n = Length();
  const int pos = BarPos();
  const auto cellX = [&](int i) { return (i % columns_) * s; };
  const auto cellY = [&](int i) { return (i / columns_) * s - pos; };
  // columns_ is 0 before the first layout and for an empty list, and the cell functions divide by
  // it.
  if (columns_ > 0 && s > 0) {
    for (int i = 0; i < n; ++i) {
      const int x = cellX(i), y = cellY(i);
      surface_.Fill(x, y, s, s, kGridWhite);
      surface_.Fill(x + 1, y + 1, s - 2, s - 2, (*swatches_)[i].color);
      DrawPanelFrame(surface_, x, y, s, s, kGridBlack, 24);
    }
    for (int i = 0; i < n; ++i) {
      if (i == hover_) DrawFrame(cellX(i), cellY(i), s, kGridRed, 128);
      if (i == active_) DrawFrame(cellX(i), cellY(i), s, kGridRed, 196);
    }
    // Previews the drop without touching the list: the grid is paled, and the hovered cell shows
    // the pressed colour in a blue frame. Over the pressed swatch itself nothing is paled.
    if (pressed_ && hover_ >= 0 && hover_ < n && pressIndex_ >= 0 && pressIndex_ < n && !locked_) {
      if (hover_ != pressIndex_) surface_.Fill(kGridWhite, 96);
      const int x = cellX(hover_), y = cellY(hover_);
      surface_.Fill(x, y, s, s, kGridWhite);
      surface_.Fill(x + 1, y + 1, s - 2, s - 2, (*swatches_)[pressIndex_].color);
      DrawFrame(x, y, s, kGridBlue, 255);
    }
  }
  if (cms != nullptr) cms->TransformAuto(&surface_);
}

int CDizovPaletteView::OnIndex(int x, int y) const {
  const int s = W();
  if (s <= 0 || columns_ <= 0) return -1;
  // Division truncates toward zero: a point just left of or above the grid would land in its
  // first column or row.
  if (x < 0) return -1;
  const int column = x / s;
  if (column >= columns_) return -1;
  // From host coordinates to grid coordinates: y = 50 with top 30 and scroll position 14 gives 34,
  // which is row 2 for a side of 14.
  const int py = y + BarPos() - top_;
  if (py < 0) return -1;
  const int row = py / s;
  if (row >= rows_) return -1;
  const int i = column + row * columns_;
  // The last row may be partly filled: with 20 swatches in 7 columns, column 6 of row 2 would be
  // index 20 and gives -1.
  return i < Length() ? i : -1;
}

CPaletteUpdate CDizovPaletteView::OnMouseDown(int x, int y, TButtonType button) {
  lastButton_ = button;
  CPaletteUpdate result;
  if (swallowPress_) {
    swallowPress_ = false;
    return result;
  }
  const int i = OnIndex(x, y);
  if (i < 0) return result;
  if (button == BUTTON_LEFT) {
    result.kind = CPaletteUpdate::KIND_SELECT;
    result.index = i;
  } else if (button != BUTTON_RIGHT) {
    return result;
  }
  pressed_ = true;
  pressIndex_ = i;
  return result;
}

CPaletteUpdate CDizovPaletteView::OnMouseMove(int x, int y, TButtonType /*button*/) {
  hover_ = OnIndex(x, y);
  return {};
}

// The release point is ignored; hover_ from the last move decides the target. lastButton_ is the
// button of the press, and a right click works even when the grid is locked.
CPaletteUpdate CDizovPaletteView::OnMouseUp(int /*x*/, int /*y*/, TButtonType /*button*/) {
  CPaletteUpdate result;
  const int n = Length();
  if (pressed_ && pressIndex_ >= 0 && hover_ >= 0 && pressIndex_ < n && hover_ < n) {
    if (hover_ == pressIndex_ && lastButton_ == BUTTON_RIGHT) {
      result.kind = CPaletteUpdate::KIND_BACKGROUND;
      result.index2 = hover_;
    } else if (!locked_) {
      // One rotation moves the pressed swatch to h and shifts those between by one place.
      auto& list = *swatches_;
      if (hover_ < pressIndex_) {
        // Pressing index 3 of A B C D and releasing on 1 gives A D B C; the other branch turns 0
        // to 2 into B C A D. A plain click rotates nothing.
        std::rotate(list.begin() + hover_, list.begin() + pressIndex_, list.begin() + pressIndex_ + 1);
      } else {
        std::rotate(list.begin() + pressIndex_, list.begin() + pressIndex_ + 1, list.begin() + hover_ + 1);
      }
      result.kind = CPaletteUpdate::KIND_SELECT;
      result.index = hover_;
    }
  }
  pressed_ = false;
  pressIndex_ = -1;
  return result;
}

void CDizovPaletteView::SetActiveIndex(int i) {
  if (i >= 0 && i < Length()) active_ = i;
}

void CDizovPaletteView::SetOnIndex(int i) {
  if (i == -1 || (i >= 0 && i < Length())) hover_ = i;
}

void CDizovPaletteView::SetColor(TBpp32 c) {
  const int n = Length();
  for (int i = 0; i < n; ++i) {
    if ((*swatches_)[i].color.Value() == c.Value()) {
      active_ = i;
      return;
    }
  }
}

void CDizovPaletteView::EraseActive() {
  if (!DeleteEnabled()) return;
  swatches_->erase(swatches_->begin() + active_);
  hover_ = -1;
  active_ = -1;
  // One swatch fewer can take a row away: the grid and the bar follow.
  Relayout();
}

bool CDizovPaletteView::DeleteEnabled() const { return Length() > 0 && active_ >= 0 && active_ < Length(); }

CDizovPalette* CDizovPaletteView::ActivePalette() { return &(*swatches_)[active_]; }

}  // namespace kelm
