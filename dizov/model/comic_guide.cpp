/*
 * Computes the pixel geometry of a comic page from sizes held in mixed units and draws its trim
 * marks. Init derives the finished size and inner frame from a core's canvas, in centimetres.
 * CanvasWidth and CanvasHeight go the other way and add the bleed back to the finished size.
 * DrawTombo converts the same fields at the dpi it is given, places the page or spread around the
 * target's centre and draws its marks through CTomboPen.
 */
#include "dizov/model/comic_guide.h"

#include <algorithm>
#include <cmath>

#include "dizov/model/dizov_core.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"

namespace kelm {

std::wstring CDizovComicGuide::UnitString(int unit) {
  if (unit == UNIT_CM) return L"cm";
  if (unit == UNIT_INCH) return L"inch";
  return L"px";
}

int CDizovComicGuide::StringUnit(const std::string& name) {
  if (name == "cm") return UNIT_CM;
  if (name == "inch") return UNIT_INCH;
  return UNIT_PX;
}

// An unknown unit counts as pixels: size comes back unchanged and dpi plays no part.
double CDizovComicGuide::ToPx(double size, int unit, int dpi) {
  if (unit == UNIT_CM) return Cm2Pixel(size, dpi);
  if (unit == UNIT_INCH) return Inch2Pixel(size, dpi);
  return size;
}

void CDizovComicGuide::Init(const CDizovCore* core) {
  const double d = core->Dpi();
  // The floor keeps the size positive when the canvas is no wider than twice the bleed.
  outerWidth = std::max(kOuterMinCm, core->Width() / d * 2.54 - 2 * nuritashi);
  outerHeight = std::max(kOuterMinCm, core->Height() / d * 2.54 - 2 * nuritashi);
  // m is the whole margin of a dimension, not of one side: 10 x 20 cm gives m = 1.5 and an inner
  // frame of 8.5 x 18.5.
  const double m = std::min(outerWidth, outerHeight) * kInnerRatio;
  innerWidth = outerWidth - m;
  innerHeight = outerHeight - m;
  innerWidthUnit = innerHeightUnit = outerWidthUnit = outerHeightUnit = UNIT_CM;
}

int CDizovComicGuide::CanvasWidth(int dpi) const {
  return int(std::round(OuterWidthPx(dpi) + 2 * Cm2Pixel(nuritashi, dpi)));
}

int CDizovComicGuide::CanvasHeight(int dpi) const {
  return int(std::round(OuterHeightPx(dpi) + 2 * Cm2Pixel(nuritashi, dpi)));
}

namespace {

// Every mark is drawn twice, the second time one pixel further right (vertical marks) or down
// (horizontal marks), so it is two pixels wide.
struct CTomboPen {
  CImageTile<CImage32, 128>* target;
  double length;

  void Line(double x0, double y0, double x1, double y1) const {
    const TBpp32 black = TBpp32::FromValue(0xFF000000u);
    DrawLine(target, x0, y0, x1, y1, black, 255);
    // The exact comparison holds because Up and Down pass the same x for both ends.
    if (x0 == x1) {
      DrawLine(target, x0 + 1, y0, x1 + 1, y1, black, 255);
    } else {
      DrawLine(target, x0, y0 + 1, x1, y1 + 1, black, 255);
    }
  }
  // The vertical pair at x: up from the top bleed edge, down from the bottom one.
  void Up(double x, double top) const { Line(x, top, x, top - length); }
  void Down(double x, double bottom) const { Line(x, bottom, x, bottom + length); }
  void Pair(double x, double top, double bottom) const {
    Up(x, top);
    Down(x, bottom);
  }
  void Left(double y, double l) const { Line(l, y, l - length, y); }
  void Right(double y, double r) const { Line(r, y, r + length, y); }
};

}  // namespace

// Marks start at the bleed edge and run outward, so the target needs kMarkCm of room beyond the
// bleed on each side to show them whole.
void CDizovComicGuide::DrawTombo(CImageTile<CImage32, 128>& target, int dpi) const {
  const double cx = target.Width() * 0.5, cy = target.Height() * 0.5;
  const double ow = OuterWidthPx(dpi), oh = OuterHeightPx(dpi);
  const double b = Cm2Pixel(nuritashi, dpi);
  const CTomboPen pen{&target, Cm2Pixel(kMarkCm, dpi)};
  // t and u are the finished top and bottom; tb and ub are the bleed edges outside them.
  const double t = cy - oh / 2, u = cy + oh / 2;
  const double tb = t - b, ub = u + b;

  const auto leftCorners = [&](double l0, double l) {
    pen.Up(l, tb);
    pen.Up(l0, tb);
    pen.Left(tb, l);
    pen.Left(t, l);
    pen.Down(l, ub);
    pen.Down(l0, ub);
    pen.Left(ub, l);
    pen.Left(u, l);
  };
  const auto rightCorners = [&](double r0, double r) {
    pen.Up(r, tb);
    pen.Up(r0, tb);
    pen.Right(tb, r);
    pen.Right(t, r);
    pen.Down(r, ub);
    pen.Down(r0, ub);
    pen.Right(ub, r);
    pen.Right(u, r);
  };

  if (!spread) {
    const double l0 = cx - ow / 2, r0 = cx + ow / 2;
    const double l = l0 - b, r = r0 + b;
    // Top-left, top-right, bottom-left, bottom-right, then the centre marks.
    pen.Up(l, tb);
    pen.Up(l0, tb);
    pen.Left(tb, l);
    pen.Left(t, l);
    pen.Up(r, tb);
    pen.Up(r0, tb);
    pen.Right(tb, r);
    pen.Right(t, r);
    pen.Down(l, ub);
    pen.Down(l0, ub);
    pen.Left(ub, l);
    pen.Left(u, l);
    pen.Down(r, ub);
    pen.Down(r0, ub);
    pen.Right(ub, r);
    pen.Right(u, r);
    pen.Pair(cx, tb, ub);
    pen.Left(cy, l);
    pen.Right(cy, r);
    return;
  }

  // The pages stand on either side of the spine: with h = 10 and ow = 100 the outer finished edges
  // lie 110 pixels from cx.
  const double h = Cm2Pixel(spineWidth, dpi) * 0.5;
  const double l0 = cx - h - ow, r0 = cx + h + ow;
  const double l = l0 - b, r = r0 + b;
  pen.Pair(cx, tb, ub);
  // Without a spine both pairs would fall on the centre pair just drawn.
  if (spineWidth > 0) {
    pen.Pair(cx + h, tb, ub);
    pen.Pair(cx - h, tb, ub);
  }
  leftCorners(l0, l);
  // Middle of the left page; the right page gets its own below.
  pen.Pair(cx - h - ow / 2, tb, ub);
  pen.Left(cy, l);
  rightCorners(r0, r);
  pen.Pair(cx + h + ow / 2, tb, ub);
  pen.Right(cy, r);
}

}  // namespace kelm
