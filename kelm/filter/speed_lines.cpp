/*
 * Draws three patterns of randomised strokes: radial, elliptical burst and parallel. A per-depth
 * form stores its target and colour in the object, then runs the class's common rasterisation.
 * There Begin settles the area and clip first, because the area's size decides the reach and the
 * number of lines. Each line then takes its random numbers, gets two end points in unscaled
 * coordinates, passes the clip test, is scaled and goes as a shape to Draw, which serves each
 * target that is set. Targets and settings stay in the object between runs.
 */
#include "kelm/filter/speed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "kelm/base/math_shape.h"
#include "kelm/base/random.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_polygon.h"

namespace kelm {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The four corners' largest distance from (cx, cy), at least 0.
double SpeedReach(const NRECT& a, double cx, double cy) {
  // FarLength only ever raises h, so it has to start at 0. For an area of 300 x 400 at the origin
  // and a centre at (0, 0) the result is 500.
  double h = 0.0;
  const double x0 = a.x, y0 = a.y, x1 = double(a.x) + a.width, y1 = double(a.y) + a.height;
  CFilterLineBase::FarLength(cx, cy, x0, y0, &h);
  CFilterLineBase::FarLength(cx, cy, x1, y0, &h);
  CFilterLineBase::FarLength(cx, cy, x0, y1, &h);
  CFilterLineBase::FarLength(cx, cy, x1, y1, &h);
  return h;
}

}  // namespace

void CFilterLineBase::FarLength(double x1, double y1, double x2, double y2, double* maximum) {
  const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (d > *maximum) *maximum = d;
}

int CFilterLineBase::LineCount(double n) {
  // Written as a negation so that NaN lands here too. Both limits are tested before the cast,
  // since converting an out-of-range double to int is undefined.
  if (!(n >= 1.0)) return 1;
  if (n >= 2147483647.0) return 2147483647;
  return int(n);
}

void CFilterLineBase::Begin(NRECT* area, NRECT* movedClip) const {
  // This overwrites the caller's rectangle, which still holds the mask's box after the run.
  if (rangeMask != nullptr) *area = rangeMask->ColoredRectDetail();
  // A local copy: moving the stored rectangle would shift it again at every call.
  *movedClip = clip;
  // An empty clip means no clipping and stays as it is.
  if (clip.width > 0 && clip.height > 0) {
    movedClip->x -= offsetX;
    movedClip->y -= offsetY;
  }
}

// A cheap rejection, not an exact intersection: only a segment with both ends beyond the same side
// fails. Against (0, 0, 100, 100) the segment (-50, 40) to (40, -50) passes although it misses the
// rectangle. Ends exactly on an edge pass.
bool CFilterLineBase::PassesClip(const NRECT& r, double px, double py, double qx, double qy) {
  if (r.width <= 0 || r.height <= 0) return true;
  const double x1 = double(r.x) + r.width, y1 = double(r.y) + r.height;
  if (px < r.x && qx < r.x) return false;
  if (px > x1 && qx > x1) return false;
  if (py < r.y && qy < r.y) return false;
  if (py > y1 && qy > y1) return false;
  return true;
}

void CFilterLineBase::Draw(const CShape& shape, double px, double py, double qx, double qy) const {
  CPolygonInfo info(antiAlias);
  info.SetEvenOdd();
  if (oversampling) info.SetOSAA_Mag(4);
  // The 64-bit target is filled as a polygon even in thin-line mode, and takes 65535 where the
  // other depths take 255.
  if (target64 != nullptr) FillPolygon(&info, target64, shape.vertices, color64, 65535);
  if (target32 != nullptr) {
    if (thinLine) {
      DrawLineAA(target32, px, py, 255, qx, qy, 255, color32);
    } else {
      FillPolygon(&info, target32, shape.vertices, color32, 255);
    }
  }
  if (target8 != nullptr) {
    if (thinLine) {
      DrawLineAA(target8, px, py, 255, qx, qy, 255, color8);
    } else {
      FillPolygon(&info, target8, shape.vertices, color8, 255);
    }
  }
  if (target1 != nullptr) {
    if (thinLine) {
      DrawLine(target1, px, py, qx, qy, color1, 255);
    } else {
      FillPolygon(&info, target1, shape.vertices, color1, 255);
    }
  }
}

// Fills only the slot of its own depth. The other slots keep their pointers, so a 32-bit run
// followed by an 8-bit run on one object draws the second picture into both, unless target32 is
// set to null between them.
template <class I>
void CFilterLineBase::SetTarget(I* target, const typename I::PixelType& colour) {
  if constexpr (std::is_same_v<I, CImageTile<CImage64, 128>>) {
    target64 = target;
    color64 = colour;
  } else if constexpr (std::is_same_v<I, CImageTile<CImage32, 128>>) {
    target32 = target;
    color32 = colour;
  } else if constexpr (std::is_same_v<I, CImageTile<CImage8, 128>>) {
    target8 = target;
    color8 = colour;
  } else {
    target1 = target;
    color1 = colour;
  }
}

void CFilterLineRadial::Rasterlize(NRECT* area, double scale, double cx, double cy) {
  NRECT clipRect;
  Begin(area, &clipRect);
  const double h = SpeedReach(*area, cx, cy);
  // Circumference over width times density: h = 500, width 10 and density 0.5 give 157 lines.
  const int n = LineCount(kTwoPi * h / width * density);
  // The squeezed axis shrinks while the reach below grows: aspect 1 gives half axes of 1.5 h
  // across and 0.75 h down.
  const double fx = aspect < 0 ? 1.0 + aspect / 2 : 1.0, fy = aspect > 0 ? 1.0 - aspect / 2 : 1.0;
  const double reach = h * (1.0 + std::fabs(aspect) / 2);
  // The reach was measured with the unshifted centre, in the area's coordinates; drawing uses
  // target coordinates. With offset 100 and scale 2, a centre at 150 lands at 100.
  const double ccx = cx - offsetX, ccy = cy - offsetY;
  const double spacing = kTwoPi / n;
  for (int i = 0; i < n; ++i) {
    const double theta = i * spacing + FRand() * spacing * densityRandom;
    // q is the inner end as a share of the reach; the outer end stays at 1. Length 0.5,
    // lengthRandom 0.1 and a random 0.5 give 1 - 0.95 * 0.5 = 0.525.
    double q = std::min(1.0, 1.0 - (1.0 - FRand() * lengthRandom) * length);
    // The extra wavePower makes the shift run from 0 to twice wavePower, so a positive power moves
    // the end only towards the centre.
    if (waveCount != 0) q = q - std::sin(waveCount * (theta - kTwoPi * wavePhase)) * wavePower - wavePower;
    q = std::clamp(q, 0.0, 1.0);
    const double c = std::cos(theta), s = std::sin(theta);
    double px = ccx + c * reach * fx, py = ccy + s * reach * fy;
    double qx = ccx + c * q * reach * fx, qy = ccy + s * q * reach * fy;
    const double w = width * scale * (1.0 + 3.0 * FRand() * widthRandom);
    // The test follows the line's last FRand, so a skipped line uses up its numbers and the later
    // lines stay the same under any clip. It also precedes the scaling, because the clip rectangle
    // is unscaled.
    if (!PassesClip(clipRect, px, py, qx, qy)) continue;
    px *= scale, py *= scale, qx *= scale, qy *= scale;
    CShape shape;
    shape.NLineTri(px, py, qx, qy, w);
    Draw(shape, px, py, qx, qy);
    CallbackStep(callback, i, n);
  }
}

void CFilterLineUrchin::Rasterlize(NRECT* area, double scale, double cx, double cy) {
  NRECT clipRect;
  Begin(area, &clipRect);
  // Integer halves: a width of 301 gives 150.
  const double hw = area->width / 2, hh = area->height / 2;
  // Uses the half diagonal as radius, which exceeds the ellipse's own perimeter: halves of 100
  // give about 889 instead of 628, hence more lines.
  const double around = kTwoPi * std::sqrt(hw * hw + hh * hh);
  const int n = LineCount(around / width * density);
  const double ccx = cx - offsetX, ccy = cy - offsetY;
  const double spacing = kTwoPi / n;
  for (int i = 0; i < n; ++i) {
    const double theta = i * spacing + FRand() * spacing * densityRandom;
    const double len = (1.0 - FRand() * lengthRandom) * length;
    // Half of the shortening goes to each end, so the stroke keeps its middle: 0.5 shortened to
    // 0.4 runs from 0.95 to 0.55 instead of 1 to 0.5. The random offset then moves both ends
    // inward.
    const double shift = (length - len) * 0.5 + FRand() * offsetRandom;
    double o = 1.0 - shift, q = 1.0 - len - shift;
    if (waveCount != 0) {
      const double wave = std::sin(waveCount * (theta - kTwoPi * wavePhase)) * wavePower + wavePower;
      // Both ends move by the same amount, so the wave keeps the stroke's length until the clamps
      // cut it.
      o -= wave;
      q -= wave;
    }
    o = std::clamp(o, 0.0, 1.0);
    q = std::clamp(q, 0.0, 1.0);
    const double c = std::cos(theta), s = std::sin(theta);
    double px = ccx + c * o * hw, py = ccy + s * o * hh;
    double qx = ccx + c * q * hw, qy = ccy + s * q * hh;
    const double w = width * scale * (1.0 + 3.0 * FRand() * widthRandom);
    if (!PassesClip(clipRect, px, py, qx, qy)) continue;
    px *= scale, py *= scale, qx *= scale, qy *= scale;
    CShape shape;
    if (fadeOutside && fadeInside) {
      shape.NLineHexa(px, py, qx, qy, w, fadeCenter, 0.05);
    } else if (fadeOutside) {
      // NLineTri tapers towards its second point, so the ends are swapped to put the tip outside.
      shape.NLineTri(qx, qy, px, py, w);
    } else if (fadeInside) {
      shape.NLineTri(px, py, qx, qy, w);
    } else {
      shape.NLine(px, py, w, qx, qy, w);
    }
    Draw(shape, px, py, qx, qy);
    CallbackStep(callback, i, n);
  }
}

void CFilterLineParallel::Rasterlize(NRECT* area, double scale) {
  NRECT clipRect;
  Begin(area, &clipRect);
  const double cx = area->x + area->width / 2, cy = area->y + area->height / 2;
  const double r = SpeedReach(*area, cx, cy);
  // A square of side d around the centre covers the area at any angle. For 300 x 400, r is 250 and
  // d is 500; width 10 and density 0.5 then give 25 lines spaced 20 apart.
  const double d = 2.0 * r;
  const int n = LineCount(d / width * density);
  const double ccx = cx - offsetX, ccy = cy - offsetY;
  const double spacing = d / n;
  // Growing an empty clip would turn "no clipping" into a small real rectangle. Otherwise each
  // side moves out by two spacings, 40 in the example above, and the limits keep the casts within
  // int.
  if (clipRect.width > 0 && clipRect.height > 0) {
    const double grow = std::clamp(std::trunc(2.0 * spacing), 0.0, 1.0e9);
    clipRect = NRECT(int(std::clamp(clipRect.x - grow, -2.0e9, 2.0e9)), int(std::clamp(clipRect.y - grow, -2.0e9, 2.0e9)),
                     int(std::min(clipRect.width + 2 * grow, 2.0e9)), int(std::min(clipRect.height + 2 * grow, 2.0e9)));
  }
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < n; ++i) {
    // End position along the line, which starts at -r: length 0.5 without shortening gives 0, the
    // middle of the area. The length is drawn before the position here, unlike in the other two
    // classes; swapping them changes the picture of a seed. The wave settings have no effect.
    const double e = (1.0 - FRand() * lengthRandom) * length * d - r;
    const double p = i * spacing - r + 2.0 * FRand() * densityRandom * spacing;
    // Rotates (along, across) by the angle: the start is (-r, p), the end (e, p).
    double sx = ccx + (-r * c - p * s), sy = ccy + (-r * s + p * c);
    double ex = ccx + (e * c - p * s), ey = ccy + (e * s + p * c);
    const double w = width * scale * (1.0 + 3.0 * FRand() * widthRandom);
    if (!PassesClip(clipRect, sx, sy, ex, ey)) continue;
    sx *= scale, sy *= scale, ex *= scale, ey *= scale;
    CShape shape;
    if (fade) {
      shape.NLineTri(sx, sy, ex, ey, w);
    } else {
      shape.NLine(sx, sy, w, ex, ey, w);
    }
    Draw(shape, sx, sy, ex, ey);
    CallbackStep(callback, i, n);
  }
}

// Each per-depth form stores its target and colour, then runs the class's rasterisation.
void CFilterLineRadial::Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp64 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineRadial::Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp32 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineRadial::Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp8 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineRadial::Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp1 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineUrchin::Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp64 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineUrchin::Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp32 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineUrchin::Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp8 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
void CFilterLineUrchin::Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, double cx, double cy, TBpp1 c) {
  SetTarget(t, c);
  Rasterlize(area, scale, cx, cy);
}
// The parallel forms take no centre; it is derived from the area after the range mask has replaced
// it.
void CFilterLineParallel::Rasterlize(CImageTile<CImage64, 128>* t, NRECT* area, double scale, TBpp64 c) {
  SetTarget(t, c);
  Rasterlize(area, scale);
}
void CFilterLineParallel::Rasterlize(CImageTile<CImage32, 128>* t, NRECT* area, double scale, TBpp32 c) {
  SetTarget(t, c);
  Rasterlize(area, scale);
}
void CFilterLineParallel::Rasterlize(CImageTile<CImage8, 128>* t, NRECT* area, double scale, TBpp8 c) {
  SetTarget(t, c);
  Rasterlize(area, scale);
}
void CFilterLineParallel::Rasterlize(CImageTile<CImage1, 128>* t, NRECT* area, double scale, TBpp1 c) {
  SetTarget(t, c);
  Rasterlize(area, scale);
}

}  // namespace kelm
