/*
 * Keeps a list of handle values on a shared scale, lets the mouse drag one of them and paints the
 * bar. Mouse columns are made relative to rect_, turned into a value, kept off the neighbouring
 * handles if ordering is on, and clamped before they reach pos_. The mouse methods change values
 * only; the picture is rebuilt from pos_ when UpdateView or Blt runs.
 */
#include <algorithm>
#include <cmath>

#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/ui/track_bar.h"
#include "kelm/ui/track_bar_draw.h"

namespace kelm {

namespace {

constexpr uint32_t kArrowKey = 0xFF0000FFu;  // opaque pure blue: the arrows' transparent colour

}  // namespace

CMultiTrackBar::CMultiTrackBar() : CImageViewWin32(100, 10), background_(100, 10) {
  background_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

// An empty rectangle is still recorded, which makes the mouse methods ignore input, while both
// surfaces keep their previous size.
void CMultiTrackBar::InitPos(int x, int y, int width, int height) {
  rect_.Set(x, y, width, height);
  if (width < 1 || height < 1) return;
  Resize(width, height);
  background_.Resize(width, height);
  background_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

void CMultiTrackBar::InitRange(double min, double max, double upper) {
  // An empty range would make ValueToView and HandleX divide by zero, so the call is ignored and
  // the former range stays. Handles already in pos_ are not clamped again to new limits.
  if (min == max) return;
  min_ = min;
  max_ = max;
  upper_ = upper;
  lower_ = min;
}

double CMultiTrackBar::Clamp(double v) const {
  UpperLimit(&v);
  LowerLimit(&v);
  return v;
}

void CMultiTrackBar::UpperLimit(double* value) const {
  if (*value > upper_) *value = upper_;
}

void CMultiTrackBar::LowerLimit(double* value) const {
  if (*value < lower_) *value = lower_;
}

// A handle stays a gap away from its neighbours; against both, the right one wins.
double CMultiTrackBar::KeepOrder(int index, double v) const {
  if (!keepOrder_) return v;
  // With neighbours at 10 and 20 and a gap of 2, asking for 25 gives 18 and asking for 10 gives
  // 12, while 11 stays 11: the gap is applied once a neighbour is reached or passed.
  if (index > 0 && pos_[size_t(index) - 1] >= v) v = pos_[size_t(index) - 1] + gap_;
  if (index + 1 < PosNum() && pos_[size_t(index) + 1] <= v) v = pos_[size_t(index) + 1] - gap_;
  return v;
}

void CMultiTrackBar::AddPos(double value) { pos_.push_back(Clamp(value)); }

double CMultiTrackBar::Pos(int index) const { return ExistsIndex(index) ? pos_[size_t(index)] : 0.0; }

void CMultiTrackBar::SetPos(int index, double value) {
  if (!ExistsIndex(index)) return;
  // Clamping comes after ordering, so the range limits win over the gap.
  pos_[size_t(index)] = Clamp(KeepOrder(index, value));
}

void CMultiTrackBar::SetPosForce(int index, double value) {
  if (!ExistsIndex(index)) return;
  pos_[size_t(index)] = Clamp(value);
}

void CMultiTrackBar::SetMiddle(int index) {
  if (index < 1 || index >= PosNum() - 1) return;
  SetPos(index, 0.5 * (pos_[size_t(index) - 1] + pos_[size_t(index) + 1]));
}

void CMultiTrackBar::ViewToValue(double x, double* out) const {
  *out = rect_.width < 1 ? min_ : (max_ - min_) / rect_.width * x + min_;
}

void CMultiTrackBar::ValueToView(double value, double* out) const {
  *out = (value - min_) * rect_.width / (max_ - min_);
}

int CMultiTrackBar::NearestIndex(double x) const {
  double v = 0.0;
  ViewToValue(x, &v);
  int best = -1;
  double bestDistance = 0.0;
  for (int i = 0; i < PosNum(); ++i) {
    const double d = std::fabs(pos_[size_t(i)] - v);
    // The strict comparison leaves a tie with the lower index.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void CMultiTrackBar::AddArrow(const CImage32& image, int y) {
  arrows_.push_back(std::make_unique<CImage32>(image));
  arrowY_.push_back(y);
}

const CImage32* CMultiTrackBar::ArrowImg(int index) const {
  return index >= 0 && index < ArrowNum() ? arrows_[size_t(index)].get() : nullptr;
}

void CMultiTrackBar::OnMouseDown(int x, int y) {
  if (!enabled_ || pos_.empty() || rect_.width < 1 || !rect_.Inside(x, y)) return;
  // OnMouseMove does nothing unless dragging_ is set, and the call to it below moves the handle to
  // the pressed column at once. grabbed_ is chosen only here, so a drag stays with one handle.
  dragging_ = true;
  grabbed_ = NearestIndex(x - rect_.x);
  OnMouseMove(x, y);
}

void CMultiTrackBar::OnMouseMove(int x, int /*y*/) {
  if (!enabled_ || !dragging_ || !ExistsIndex(grabbed_) || rect_.width < 1) return;
  double v = 0.0;
  ViewToValue(x - rect_.x, &v);
  pos_[size_t(grabbed_)] = Clamp(KeepOrder(grabbed_, v));
}

void CMultiTrackBar::OnMouseUp(int /*x*/, int /*y*/) { dragging_ = false; }

double CMultiTrackBar::HandleX(double value) const {
  return (value - min_) * (double(Width()) / (max_ - min_));
}

void CMultiTrackBar::UpdateView(double scale) {
  if (!enabled_) {
    Fill(TBpp32::FromValue(kTrackDisabled));
    return;
  }
  CImage32::Blt(0, 0, &background_);
  CBltInfo<TBpp32> key;
  key.type = BLT_KEY;
  key.keyColor = TBpp32::FromValue(kArrowKey);
  auto drawArrow = [&](int i, double x) {
    const CImage32* arrow = arrows_[size_t(i)].get();
    CImage32::Blt(&key, TrackColumn(x - arrow->Width() / 2), arrowY_[size_t(i)], arrow);
  };
  if (PosNum() == 1) {
    const double x = HandleX(pos_[0]);
    if (ArrowNum() > 0) {
      drawArrow(0, x);
    } else {
      DrawTrackbarGrad(this, TrackColumn(x));
    }
  } else {
    CPolygonInfo aa(true);
    for (int i = 0; i < PosNum(); ++i) {
      const double x = HandleX(pos_[size_t(i)]);
      // Arrows pair with handles by index; handles beyond the last arrow get a triangle.
      if (i < ArrowNum()) {
        drawArrow(i, x);
        continue;
      }
      // The tip touches the top edge at the handle's column; at scale 1 the mark is 7 high and 6
      // wide at its base.
      const TPolygon mark = {{x, 0.0}, {x + 3.0 * scale, 7.0 * scale}, {x - 3.0 * scale, 7.0 * scale}};
      FillPolygon(&aa, static_cast<CImageViewWin32*>(this), mark, TBpp32::FromValue(0xFF000000u), 255);
    }
  }
  DrawTrackFrame(this);
}

void CMultiTrackBar::Blt(CImage32* image, double scale) {
  UpdateView(scale);
  if (image != nullptr) image->Blt(rect_.x, rect_.y, this);
}

}  // namespace kelm
