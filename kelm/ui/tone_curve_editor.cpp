/*
 * Edits four tone curves with the mouse and draws them. CToneCurve owns the curves and hands the
 * current channel's one to a single CCurveEdit, so one drag state serves all channels. A press
 * grabs an anchor or inserts one on the line, moves shift it between its neighbours or remove it,
 * and a release ends the drag. Anchors are stored as fractions of the area, so a resize leaves the
 * curves as they are.
 */
#include "kelm/ui/tone_curve_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kelm/fill/draw_line.h"

namespace kelm {

// ---- Editing ----

void CCurveEdit::Resize(int width, int height) {
  // Both sizes start at 256 and never fall below 1, which lets the mouse methods divide by them
  // unchecked.
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
}

void CCurveEdit::OnMouseDown(CInputOutputCurve* curve, int x, int y, int button) {
  if (curve == nullptr) return;
  const double u = double(x) / width_;
  const double v = double(height_ - 1 - y) / height_;
  // The hit radius in curve units: 7 pixels in a 256-pixel width are about 0.027.
  const double t = double(kHitPixels) / width_;
  int line = 0;
  if (curve->LineDistance(u, v, &line) < t) {
    int nearest = 0;
    const double d = curve->VertexDistance(u, v, &nearest);
    if (d < t) {
      if (button == 1) {
        dragging_ = true;
        grabbed_ = nearest;
        OnMouseMove(curve, x, y, button);
      } else if (button == 2 && curve->CanRemove(nearest)) {
        curve->Remove(nearest);
      }
    } else if (button == 1) {
      // The new anchor goes on the side of the nearest one where the point lies. With anchors at
      // 0, 0.5 and 1, a press at 0.6 nearest to the middle one inserts at index 2, a press at 0.4
      // at index 1.
      const int at = u > curve->ControlPoints()[size_t(nearest)].x ? nearest + 1 : nearest;
      curve->Add(u, v, at);
      dragging_ = true;
      grabbed_ = at;
      OnMouseMove(curve, x, y, button);
    }
  }
  // Set for a press that hits nothing as well; only dragging_ tells that an anchor is held.
  pressed_ = true;
}

void CCurveEdit::OnMouseMove(CInputOutputCurve* curve, int x, int y, int /*button*/) {
  if (curve == nullptr || !dragging_ || grabbed_ < 0 || grabbed_ >= curve->Count()) return;
  double u = double(x) / width_;
  double v = double(height_ - 1 - y) / height_;
  // Tested before clamping, which would hide that the pointer left the square. In an area 256
  // high, y = 256 gives v = -1/256 and removes the anchor; one that CanRemove refuses stays and is
  // clamped to the edge.
  if ((v > 1.0 || u < 0.0 || u > 1.0 || v < 0.0) && curve->CanRemove(grabbed_)) {
    curve->Remove(grabbed_);
    dragging_ = false;
    return;
  }
  u = std::clamp(u, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  const CInputOutputCurve::Points& p = curve->ControlPoints();
  const size_t g = size_t(grabbed_);
  // Keeps the anchors in ascending x when the pointer passes a neighbour: with the previous anchor
  // at 0.5, a pointer at 0.4 gives 0.5001.
  if (g > 0 && p[g - 1].x >= u) u = p[g - 1].x + kAnchorGap;
  if (g + 1 < p.size() && p[g + 1].x <= u) u = p[g + 1].x - kAnchorGap;
  curve->Set(u, v, grabbed_);
}

void CCurveEdit::OnMouseUp(CInputOutputCurve* /*curve*/, int /*x*/, int /*y*/, int /*button*/) {
  Release();
}

bool CCurveEdit::OnVertex(const CInputOutputCurve* curve, int x, int y) const {
  if (curve == nullptr) return false;
  int i = 0;
  const double d = curve->VertexDistance(double(x) / width_, 1.0 - double(y) / height_, &i);
  return d * 256.0 < kHitPixels;
}

bool CCurveEdit::OnLine(const CInputOutputCurve* curve, int x, int y) const {
  if (curve == nullptr) return false;
  int i = 0;
  const double d = curve->LineDistance(double(x) / width_, 1.0 - double(y) / height_, &i);
  return d * 256.0 < kHitPixels;
}

// ---- Drawing ----

void CCurveDraw::DrawBG(CImage32* image) {
  if (image == nullptr) return;
  const int w = image->Width(), h = image->Height();
  const TBpp32 black = TBpp32::FromValue(0xFF000000u);
  image->Fill(TBpp32::FromValue(0xFFFFFFFFu));
  DrawLine(image, w / 2, 0, w / 2, h, black, 32);
  DrawLine(image, 0, h / 2, w, h / 2, black, 32);
}

// The row for a table value, counted from the top: 255 gives row 0, 0 gives height, and 128 in a
// height of 256 gives 127. A table under 256 entries or an empty width gives 0.
int CCurveDraw::PosY(const std::vector<double>& table, int x, int width, int height) {
  if (table.size() < 256 || width < 1) return 0;
  const int i = std::clamp(static_cast<int>(double(x) / width * 255), 0, 255);
  const double e = std::round(table[size_t(i)]);
  return static_cast<int>(height * (255.0 - e) / 255.0);
}

void CCurveDraw::DrawCurve(CImage32* image, const CInputOutputCurve* curve, TBpp32 colour,
                           int opacity) {
  if (image == nullptr || curve == nullptr) return;
  const int w = image->Width(), h = image->Height();
  const unsigned char o = static_cast<unsigned char>(std::clamp(opacity, 0, 255));
  std::vector<double> table;
  curve->GetCurve8(table);
  int previous = 0;
  for (int i = 0; i < w; ++i) {
    const double e = std::round(table[size_t(static_cast<int>(double(i) / w * 255))]);
    const int y = static_cast<int>((255.0 - e) / 255.0 * h);
    // Flat steps need this branch, because the run below draws nothing when y equals previous.
    // From row 100 to 104 the run draws 101 to 104, so no pixel is blended twice within the
    // column.
    if (i == 0 || std::abs(y - previous) < 2) {
      image->PixelSetDA(i, y, colour, o);
    } else {
      // A steep step: the column's run from the previous row (not drawn again) to this one.
      const int step = y > previous ? 1 : -1;
      for (int r = previous + step; r != y + step; r += step) image->PixelSetDA(i, r, colour, o);
    }
    previous = y;
  }
}

void CCurveDraw::DrawAnchor(CImage32* image, const CInputOutputCurve* curve) {
  if (image == nullptr || curve == nullptr) return;
  const int w = image->Width(), h = image->Height();
  const CInputOutputCurve::Points& p = curve->ControlPoints();
  for (size_t i = 0; i < p.size(); ++i) {
    const int x = static_cast<int>(w * p[i].x);
    const int y = h - static_cast<int>(h * p[i].y);
    image->Fill(x - 3, y - 3, 6, 6, TBpp32::FromValue(0xFF000000u));
    if (i == 0 || i + 1 == p.size()) {
      image->Fill(x - 1, y - 1, 2, 2, TBpp32::FromValue(0xFFFFFFFFu));
    }
  }
}

// ---- The four curves ----

CToneCurve::CToneCurve() { Init(); }

void CToneCurve::Init() {
  channel_ = kMaster;
  for (CInputOutputCurve& c : curves_) c.Clear();
}

void CToneCurve::ApplyToRGB() {
  for (int i = kRed; i <= kBlue; ++i) curves_[i] = curves_[kMaster];
}

// Index clamps to 0..3, so channel_ is valid for curves_ throughout: -1 selects the master and 7
// selects blue.
void CToneCurve::SetChannel(int channel) { channel_ = Index(channel); }

void CToneCurve::OnMouseDown(int x, int y, int button) {
  edit_.OnMouseDown(&curves_[channel_], x, y, button);
}

void CToneCurve::OnMouseMove(int x, int y) {
  // Runs on every move over the master, even without a drag, so separate edits to the colour
  // curves are replaced then.
  if (channel_ == kMaster) ApplyToRGB();
  edit_.OnMouseMove(&curves_[channel_], x, y, 0);
}

void CToneCurve::Draw(CImage32* image) const {
  if (image == nullptr) return;
  CCurveDraw::DrawBG(image);
  const uint32_t colours[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int i = 0; i < 4; ++i) {
    // Curves are painted in channel order, so a faint later one can tint the current curve where
    // they overlap. The anchors follow last and stay on top.
    CCurveDraw::DrawCurve(image, &curves_[i], TBpp32::FromValue(colours[i]),
                          i == channel_ ? 255 : 32);
  }
  CCurveDraw::DrawAnchor(image, &curves_[channel_]);
}

}  // namespace kelm
