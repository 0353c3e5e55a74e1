/*
 * Keeps one value and its pixel column in step through mapper_: SetValue derives the column from
 * the value, the mouse derives the value from the column. Painting reads position_ alone and fills
 * the bar up to it. Presses and drags repaint at once, and Blt repaints again before copying.
 */
#include <algorithm>

#include "kelm/ui/track_bar.h"
#include "kelm/ui/track_bar_draw.h"

namespace kelm {

CSingleTrackBar::CSingleTrackBar() : CImageViewWin32(100, 10), background_(100, 10) {
  background_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

void CSingleTrackBar::InitPos(int x, int y, int width, int height) {
  rect_.Set(x, y, width, height);
  if (width < 1 || height < 1) return;
  Resize(width, height);
  background_.Resize(width, height);
  background_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

void CSingleTrackBar::SetValue(double v) {
  value_ = std::max(lower_, v);
  position_ = mapper_.GetPos(value_, rect_.width);
}

// Recomputes position_ for the current rect_.width; InitPos changes the width without doing so.
void CSingleTrackBar::UpdateValue() { SetValue(value_); }

void CSingleTrackBar::PositionToValue(int x) {
  // A drag may leave the bar on the left; such columns count as 0.
  position_ = std::max(0, x - rect_.x);
  value_ = mapper_.GetValue(position_, rect_.width);
}

void CSingleTrackBar::OnMouseDown(int x, int y) {
  if (!enabled_ || rect_.width < 1 || !rect_.Inside(x, y)) return;
  dragging_ = true;
  PositionToValue(x);
  UpdateView();
}

void CSingleTrackBar::OnMouseMove(int x, int /*y*/) {
  if (!enabled_ || !dragging_ || rect_.width < 1) return;
  PositionToValue(x);
  UpdateView();
}

void CSingleTrackBar::OnMouseUp(int /*x*/, int /*y*/) { dragging_ = false; }

void CSingleTrackBar::UpdateView() {
  if (!enabled_) {
    Fill(TBpp32::FromValue(kTrackDisabled));
    return;
  }
  CImage32::Blt(0, 0, &background_);
  DrawTrackbarGrad(this, TrackColumn(position_));
  DrawTrackFrame(this);
}

void CSingleTrackBar::Blt(CImage32* image) {
  UpdateView();
  if (image != nullptr) image->Blt(rect_.x, rect_.y, this);
}

}  // namespace kelm
