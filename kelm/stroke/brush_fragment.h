// The records one stroke update travels in through the brush engine: the colours, size and
// opacity of the update (CDizovBrushUpdateInfo, built by the caller) and one dab
// (CDizovBrushFragment, built by the stroke pipeline and consumed by the dab renderers). Pen
// layers keep dab lists of their strokes and measure them with CDizovBrushFragment::GetRect.
// Plain values: a fragment points at its stroke and update record but owns nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"
#include "kelm/stroke/stroke.h"

namespace kelm {

class CBrushInfo;
class CBrushStroke;
class CDirtyRect;

struct CDizovBrushUpdateInfo {
  TBpp32 colorFore = TBpp32::FromValue(0xFF000000u);  // drawing colour
  TBpp32 colorBG = TBpp32::FromValue(0xFFFFFFFFu);    // background colour
  bool tmpEraser = false;   // the controller's temporary-eraser state for this update
  bool antiAlias = true;    // false: no dab radius below 0.5, dot dabs use the dot blits
  double pressGamma = 1.0;  // exponent applied to the stylus pressure
  double size = 1.0;        // brush size of the update
  double opacity = 1.0;     // 0..1

  CDizovBrushUpdateInfo() = default;
  // Size and opacity from the brush; the rest as above. A null brush keeps the defaults.
  explicit CDizovBrushUpdateInfo(const CBrushInfo* info);

  // Density of a colour: 255 - luma, so black paints 255; the 1-bit form is set for luma <= 127.
  uint8_t ColorFore8() const;
  uint8_t ColorFore1() const { return uint8_t(ColorFore8() >> 7); }
  uint16_t ColorFore16() const { return Bpp16(TBpp8{ColorFore8()}).v; }
  TBpp64 ColorFore64() const { return Bpp64(colorFore); }
  uint8_t ColorBG8() const;
  uint8_t ColorBG1() const { return uint8_t(ColorBG8() >> 7); }
  uint16_t ColorBG16() const { return Bpp16(TBpp8{ColorBG8()}).v; }
  TBpp64 ColorBG64() const { return Bpp64(colorBG); }
  // Opacity on the 8- and 16-bit scales, truncated.
  int Alpha8() const { return int(opacity * 255); }
  int Alpha16() const { return int(opacity * 65535); }
};

struct CDizovBrushFragment {
  NRECT update;                  // rectangle the dab touched, grown by the renderer
  CBrushStroke* stroke;          // stroke the dab belongs to
  CDizovBrushUpdateInfo* info;   // update record
  int serial = 0;                // running number within its sub-stroke and symmetry copy
  int sub = 0;                   // sub-stroke 0..2
  int symmNum = 1;               // symmetry copies of the stroke
  int symmIndex = 0;             // symmetry copy of this dab
  int mirror = 0;                // 0 as drawn, 1 mirrored about a vertical, 2 a horizontal axis
  bool draw = true;              // false: skipped by the pipeline
  double x = 0, y = 0;           // centre in layer coordinates
  double speed = 0;
  CStylusParam stylus;
  double radius = 0;
  double distance = 1.0;         // from the previous dab of the sub-stroke
  int samples = 5, samplesX = 1, samplesY = 1;  // motion sampling of the dab
  double prevX = 0, prevY = 0;   // centre of the previous dab of the sub-stroke
  bool first = false;            // first dab of its sub-stroke
  int index = 0;                 // stroke segment
  double t = 0;                  // position 0..1 inside the segment
  double opacity = 1.0;
  double pressAlpha = 1.0;
  int tipIndex = 0;
  double angle = 0;
  double sizeFactor[3] = {1.0, 1.0, 1.0};
  double dabRand[4] = {0, 0, 0, 0};

  CDizovBrushFragment(CBrushStroke* s, CDizovBrushUpdateInfo* i) : stroke(s), info(i) {}

  // Scaled values, truncated toward zero.
  int Opacity8() const { return int(opacity * 255); }
  int Opacity16() const { return int(opacity * 65535); }
  int Opacity8(double f) const { return int(f * opacity * 255); }
  int Opacity16(double f) const { return int(f * opacity * 65535); }
  int PressAlpha8() const { return int(pressAlpha * 255); }
  int PressAlpha16() const { return int(pressAlpha * 65535); }

  // Adds the square (trunc(x - r - 2), trunc(y - r - 2)) of side trunc(2r + 4).
  void Update(double cx, double cy, double r);
  void UpdateNormal() { Update(x, y, radius); }
  void Update(int rx, int ry, int w, int h) {
    const NRECT r(rx, ry, w, h);
    update.Add(&r);
  }
  void Update(const NRECT* r) {
    if (r != nullptr) update.Add(r);
  }
  // Bounds of the points (each truncated, then shifted by dx, dy), grown by 2 on every side.
  void UpdatePoints(const std::vector<CVector2<double>>& points, int dx, int dy);
  void UpdatePoints(const std::vector<std::vector<CVector2<double>>>& lines, int dx, int dy);
  void GetUpdate(NRECT* out) const {
    if (out != nullptr) *out = update;
  }
  void AddUpdate(NRECT* r) const {
    if (r != nullptr) r->Add(&update);
  }
  void AddUpdate(CDirtyRect* d) const;

  // Clears dirty and nulls rect, then adds for every dab the pixel at (trunc(x), trunc(y))
  // grown by trunc(radius) + 2 on every side, to both.
  static void GetRect(const std::vector<CDizovBrushFragment>& list, CDirtyRect* dirty, NRECT* rect);
};

}  // namespace kelm
