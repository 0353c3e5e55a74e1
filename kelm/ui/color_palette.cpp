/*
 * Keeps two colours, one of them active, and picks the active one through a hue strip or ring and
 * a square of shades of that hue. OnResize builds the layout, mouse and eyedropper calls move the
 * active slot's hue and square position, RefreshView renews the images and UpdateView puts them on
 * surface_. Colours are read back from square_ and strip_, so markers are drawn on copies or
 * straight onto surface_, not on those two.
 */
#include "kelm/ui/color_palette.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "kelm/fill/fill_circle.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

namespace {

TBpp32 PaletteOpaqueColor(TBpp32 c) {
  c.a = 255;
  return c;
}

}  // namespace

CColorPalette::CColorPalette()
    : colors_{TBpp32::FromValue(0xFF000000u), TBpp32::FromValue(0xFFFFFFFFu)}, surface_(1, 1) {
  surface_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
}

void CColorPalette::OnResize(int width, int height, double scale) {
  scale_ = scale;
  if (width < 1 || height < 1) return;
  surface_.Resize(width, height);
  surface_.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  const double strip = std::floor(20.0 * scale);
  // At least 5 pixels beside the strip leave the square 1 or more after the gap of 4: width 200 at
  // scale 1 gives a strip of 20 and a side of 176. The negated test also turns away NaN.
  if (!(strip >= 1.0) || width - strip < 5.0) return;
  const bool laidOut = type_ == kStrip ? LayOutStrip(width, height, static_cast<int>(strip))
                                       : LayOutRing(width, height);
  if (!laidOut) return;
  if (!touched_) ResetPositions();
  RefreshView(true);
}

bool CColorPalette::LayOutStrip(int width, int height, int strip) {
  const int side = width - strip - 4;
  ringWidth_ = std::max(18, std::min(width, height) / 10);
  squareRect_.Set(0, 0, side, height);
  stripRect_.Set(width - strip, 0, strip, height);
  square_.Resize(side, height);
  squareMarked_.Resize(side, height);
  strip_.Resize(strip, height);
  stripMarked_.Resize(strip, height);
  for (int i = 0; i < height; ++i) {
    // Hue falls from 360 in the top row to one step above 0 in the last; with 180 rows, row 45
    // holds 270. OnSpoit inverts this mapping.
    strip_.Fill(0, i, strip, 1, HueColor(360.0 - 360.0 * i / height));
  }
  for (int k = 0; k < 2; ++k) {
    hueRow_[k] = std::clamp(hueRow_[k], 0, height - 1);
    y_[k] = std::clamp(y_[k], 0, height - 1);
    x_[k] = std::clamp(x_[k], 0, side - 1);
  }
  laidOut_ = true;
  return true;
}

bool CColorPalette::LayOutRing(int width, int height) {
  const int m = std::min(width, height);
  const int t = std::max(18, m / 10);
  // 1.43 is a little over the square root of 2, so the square's diagonal fits inside the ring: m =
  // 200 gives t = 20, an inner radius of 80 and q = 111, a diagonal of about 157 against 160.
  const int q = static_cast<int>(std::floor(2.0 * (m / 2 - t) / 1.43));
  // A ring too thick for its side leaves no square.
  if (q < 1) return false;
  ringSide_ = m;
  ringWidth_ = t;
  const int c = m / 2;
  ringMask_.Resize(m, m);
  ringMask_.Fill(TBpp8{0});
  CCircleInfo<TBpp8> disc;
  disc.alpha = 255;
  disc.color = TBpp8{255};
  FillCircle(&disc, &ringMask_, CCirclePos{double(c), double(c), double(c)});
  disc.color = TBpp8{0};
  // The second disc cuts the hole, leaving a band t wide whose mask values become the alpha of the
  // hue pixels.
  FillCircle(&disc, &ringMask_, CCirclePos{double(c), double(c), double(c - t)});
  ringColor_.Resize(m, m);
  ringColor_.Fill(TBpp32{});
  for (int y = 0; y < m; ++y) {
    for (int x = 0; x < m; ++x) {
      const uint8_t v = ringMask_.PixelGet(x, y).v;
      if (v == 0) continue;
      double a = std::atan2(double(y - c), double(x - c));
      if (a < 0.0) a += 2.0 * std::numbers::pi;
      TBpp32 hue = HueColor(a * 180.0 / std::numbers::pi);
      hue.a = v;
      ringColor_.PixelSetNC(x, y, hue);
    }
  }
  squareRect_.Set(c - q / 2, c - q / 2, q, q);
  stripRect_.SetNull();
  square_.Resize(q, q);
  squareMarked_.Resize(q, q);
  // Positions kept from a larger strip layout come into the smaller square.
  for (int k = 0; k < 2; ++k) {
    x_[k] = std::clamp(x_[k], 0, q - 1);
    y_[k] = std::clamp(y_[k], 0, q - 1);
  }
  laidOut_ = true;
  return true;
}

void CColorPalette::ResetPositions() {
  hueRow_[0] = hueRow_[1] = 0;
  hueRad_[0] = hueRad_[1] = 0.0;
  x_[0] = x_[1] = 0;
  y_[0] = std::max(squareRect_.height - 1, 0);
  y_[1] = 0;
  active_ = 0;
}

// Pass redraw when the hue or the square's size has changed; a move within the square passes
// false, which keeps the gradient and renews just the marked copies.
void CColorPalette::RefreshView(bool redraw) {
  if (!laidOut_) return;
  const int a = active_;
  if (type_ == kStrip) {
    if (redraw || hueDrag_) DrawGrad(strip_.PixelGet(0, hueRow_[a]), &square_);
    squareMarked_.Copy(square_);
    DrawCurrent(&squareMarked_, x_[a], y_[a], scale_);
    stripMarked_.Copy(strip_);
    DrawCurrent(&stripMarked_, strip_.Width() / 2, hueRow_[a], scale_);
  } else {
    if (redraw || hueDrag_) DrawGrad(HueRadToHue(hueRad_[a]), &square_);
    squareMarked_.Copy(square_);
  }
}

void CColorPalette::UpdateView(TBpp32 background) {
  surface_.Fill(background);
  if (!laidOut_) return;
  const int a = active_;
  if (type_ == kStrip) {
    surface_.Blt(squareRect_.x, squareRect_.y, &squareMarked_);
    surface_.Blt(stripRect_.x, stripRect_.y, &stripMarked_);
    return;
  }
  CBltInfo<TBpp32> over;
  over.type = BLT_NORMAL_DA;
  surface_.Blt(&over, 0, 0, &ringColor_);
  surface_.Blt(squareRect_.x, squareRect_.y, &squareMarked_);
  const int c = ringSide_ / 2;
  // The middle of the band: 100 - 20 / 2 = 90 for a ring 200 wide, so angle 0 puts the marker at
  // (190, 100).
  const int r = c - ringWidth_ / 2;
  const int px = static_cast<int>(std::floor(r * std::cos(hueRad_[a]))) + c;
  const int py = static_cast<int>(std::floor(r * std::sin(hueRad_[a]))) + c;
  DrawCurrent(&surface_, px, py, scale_);
  DrawCurrent(&surface_, squareRect_.x + x_[a], squareRect_.y + y_[a], scale_);
}

TBpp32 CColorPalette::GetColorBuffer() const {
  return PaletteOpaqueColor(square_.PixelGet(x_[active_], y_[active_]));
}

void CColorPalette::SwapColor() {
  // Each slot has its own hue, so the gradient must be redrawn before a colour is read from it.
  active_ ^= 1;
  RefreshView(true);
}

void CColorPalette::InitColor() {
  ResetPositions();
  RefreshView(true);
}

void CColorPalette::Initialize() {
  squareDrag_ = hueDrag_ = false;
  InitColor();
}

double CColorPalette::PosToCircleRad(int x, int y) const {
  const int c = ringSide_ / 2;
  return std::atan2(double(y - c), double(x - c));
}

TBpp32 CColorPalette::HueRadToHue(double angle) const {
  const double r = ringSide_ / 2;
  return PosToCircleHue(std::floor(r * std::cos(angle)), std::floor(r * std::sin(angle)));
}

// ---- Picking ----

void CColorPalette::OnMouseDown(int x, int y, int button) {
  if (!laidOut_) return;
  // From now on OnResize keeps the picked positions instead of resetting them.
  touched_ = true;
  if (squareRect_.Inside(x, y)) {
    squareDrag_ = true;
  } else if (type_ == kStrip) {
    if (stripRect_.Inside(x, y)) hueDrag_ = true;
  } else {
    const int c = ringSide_ / 2;
    const int d = static_cast<int>(std::hypot(double(x - c), double(y - c)));
    // With c = 100 and a ring width of 20 this accepts whole distances from 82 to 100.
    if (c - ringWidth_ + 1 < d && d < c + 1) hueDrag_ = true;
  }
  OnMouseMove(x, y, button);
}

void CColorPalette::OnMouseMove(int x, int y, int /*button*/) {
  if (!laidOut_ || (!squareDrag_ && !hueDrag_)) return;
  const int a = active_;
  if (type_ == kRing && hueDrag_) {
    hueRad_[a] = PosToCircleRad(x, y);
    RefreshView(true);
  }
  // Clamping lets a drag that leaves the square or strip go on along its edge. cy serves the strip
  // too, as both start at y 0 with the same height.
  const int cx = std::clamp(x - squareRect_.x, 0, squareRect_.width - 1);
  const int cy = std::clamp(y - squareRect_.y, 0, squareRect_.height - 1);
  if (squareDrag_) {
    x_[a] = cx;
    y_[a] = cy;
    RefreshView(false);
  } else if (type_ == kStrip) {
    hueRow_[a] = cy;
    RefreshView(true);
  }
  // Must follow RefreshView: the colour is read from square_, which a hue change has just redrawn.
  colors_[a] = GetColorBuffer();
}

void CColorPalette::OnMouseUp(int /*x*/, int /*y*/, int /*button*/) {
  squareDrag_ = hueDrag_ = false;
}

// ---- Eyedropper ----

bool CColorPalette::Nearest(TBpp32 hue, TBpp32 colour, CImage32* scratch, int* best, int* x,
                            int* y) const {
  // Overwrites scratch with the gradient of this hue. best carries over between calls, and it, x
  // and y change just for a strictly closer pixel, so a tie keeps the earlier find.
  DrawGrad(hue, scratch);
  bool found = false;
  for (int j = 0; j < scratch->Height(); ++j) {
    const TBpp32* row = scratch->PixelAddressNC(0, j);
    for (int i = 0; i < scratch->Width(); ++i) {
      const int d = Distance(row[i], colour);
      if (d < *best) {
        *best = d;
        *x = i;
        *y = j;
        found = true;
      }
    }
  }
  return found;
}

void CColorPalette::OnSpoit(TBpp32 colour) {
  touched_ = true;
  // The colour is stored as given; the search below just places the markers.
  colors_[active_] = colour;
  if (!laidOut_) return;
  const int a = active_;
  const double hue = ColorHue(colour);
  CImage32 scratch(square_.Width(), square_.Height());
  int best = INT_MAX;
  if (type_ == kStrip) {
    // The strip's rows hold whole steps of hue: the best match may lie a row or two away.
    const int rows = strip_.Height();
    // With 180 rows, hue 90 gives 179 - 45 = 134, while row 135 holds exactly 90; the loop over
    // neighbouring rows finds it.
    const int expected = rows - 1 - static_cast<int>(std::floor(rows * hue / 360.0));
    for (int k = -2; k <= 2; ++k) {
      // Rows wrap because the strip's two ends meet on the hue circle; adding rows keeps the
      // remainder from being negative.
      const int row = ((expected + k) % rows + rows) % rows;
      if (Nearest(strip_.PixelGet(1, row), colour, &scratch, &best, &x_[a], &y_[a])) {
        hueRow_[a] = row;
      }
    }
  } else {
    hueRad_[a] = hue * std::numbers::pi / 180.0;
    Nearest(HueRadToHue(hueRad_[a]), colour, &scratch, &best, &x_[a], &y_[a]);
  }
  RefreshView(true);
}

}  // namespace kelm
