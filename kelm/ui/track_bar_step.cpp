/*
 * Shows a whole-number range as a row of equal cells and fills those up to the current value. A
 * mouse column is divided by the cell width to pick the step, and accepted presses and drags
 * repaint the surface. InitRange and SetValue change the numbers only, so UpdateView has to run
 * before the picture shows them.
 */
#include <algorithm>
#include <cmath>

#include "kelm/image/pixel_convert.h"
#include "kelm/ui/track_bar.h"
#include "kelm/ui/track_bar_draw.h"

namespace kelm {

CStepTrackBar::CStepTrackBar() : CImageViewWin32(100, 10) {
  Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

void CStepTrackBar::InitPos(int x, int y, int width, int height) {
  rect_.Set(x, y, width, height);
  if (width < 1 || height < 1) return;
  Resize(width, height);
}

void CStepTrackBar::InitRange(int min, int max, int value) {
  min_ = min;
  max_ = max;
  value_ = value;
}

void CStepTrackBar::SetValue(int v) { value_ = std::min(max_, std::max(min_, double(v))); }

int CStepTrackBar::Step() const {
  if (max_ < min_) return 1;
  // Both ends count, so 0..4 has 5 steps; the sum is made in double and capped because a wide
  // range exceeds int.
  const double n = max_ - min_ + 1;
  return n < 2147483647.0 ? static_cast<int>(n) : 2147483647;
}

int CStepTrackBar::CellWidth() const { return Width() / Step(); }

void CStepTrackBar::PositionToValue(int x) {
  const int c = CellWidth();
  position_ = std::min<double>(rect_.width, double(x) - rect_.x);
  // The integer cell width can leave spare columns at the right: 103 pixels for 0..4 make cells of
  // 20, and column 102 gives 5, which is clamped to 4.
  const double v = std::trunc(position_ / c) + min_;
  value_ = std::min(max_, std::max(min_, v));
}

void CStepTrackBar::OnMouseDown(int x, int y) {
  if (!enabled_ || CellWidth() < 1 || !rect_.Inside(x, y)) return;
  dragging_ = true;
  PositionToValue(x);
  UpdateView();
}

void CStepTrackBar::OnMouseMove(int x, int /*y*/) {
  if (!enabled_ || !dragging_ || CellWidth() < 1 || rect_.width < 1) return;
  PositionToValue(x);
  UpdateView();
}

void CStepTrackBar::OnMouseUp(int /*x*/, int /*y*/) { dragging_ = false; }

void CStepTrackBar::UpdateView() {
  if (!enabled_) {
    Fill(TBpp32::FromValue(kTrackDisabled));
    return;
  }
  Fill(TBpp32::FromValue(0xFF808080u));
  const int c = CellWidth();
  // Cells of no width would draw nothing, and their count is unbounded.
  if (c < 1 || max_ < std::trunc(min_)) return;
  const TBpp32 on = TrackMix(UIColorHighlight2(), UIColorHighlight(), 128);
  const TBpp32 off = TBpp32::FromValue(0xFFFFFFFFu);
  for (double s = min_; s <= max_; s += 1.0) {
    // For c = 20 the third cell fills columns 41 to 58, leaving two grey columns before the next
    // as a divider.
    const int x = static_cast<int>((s - min_) * c + 1);
    CImage32::Fill(x, 1, c - 2, Height() - 2, s <= value_ ? on : off);
  }
}

}  // namespace kelm
