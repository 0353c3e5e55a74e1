// A comic page object: the paper guides and crop marks over the canvas, and its page icon.
#include "dizov/model/vector_object.h"
#include "dizov/model/vector_detail.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"

namespace kelm {

using vector_detail::SatInt;

namespace {

constexpr TBpp32 kGuideBlue = TBpp32::FromValue(0xFF0040FFu);
constexpr uint8_t kGuideOpacity = 96;
constexpr TBpp32 kBlack = TBpp32::FromValue(0xFF000000u);

using Tile32 = CDizovVector::TileImage32;

void GuideLine(Tile32* t, int x0, int y0, int x1, int y1) {
  DrawLine(t, x0, y0, x1, y1, kGuideBlue, kGuideOpacity);
}

// A w x h rectangle centred on (px, py) as a two-pixel outline: the rectangle and the ring one
// pixel outside it.
void GuideRect(Tile32* t, double w, double h, double px, double py) {
  // Traced for a 10 x 6 rectangle centred on (20, 10): X = 15, Y = 7, a = 9, b = 5, so the inner
  // outline spans 15..24 by 7..12 and the outer ring 14..25 by 6..13.
  const int X = SatInt(px - w * 0.5), Y = SatInt(py - h * 0.5);
  const int iw = SatInt(w), ih = SatInt(h);
  // At least 1, so a rectangle scaled down to nothing still gives a visible mark.
  const int a = iw < 2 ? 1 : iw - 1, b = ih < 2 ? 1 : ih - 1;
  GuideLine(t, X, Y, X + a, Y);
  GuideLine(t, X, Y + b, X + a, Y + b);
  // The sides leave out the rows of the horizontal lines; the lines are translucent, and a shared
  // corner pixel would be blended twice.
  GuideLine(t, X, Y + 1, X, Y + b - 1);
  GuideLine(t, X + a, Y + 1, X + a, Y + b - 1);
  const int a2 = iw < 0 ? 1 : iw + 1, b2 = ih < 0 ? 1 : ih + 1;
  GuideLine(t, X - 1, Y - 1, X - 1 + a2, Y - 1);
  GuideLine(t, X - 1, Y - 1 + b2, X - 1 + a2, Y - 1 + b2);
  GuideLine(t, X - 1, Y, X - 1, Y - 2 + b2);
  GuideLine(t, X - 1 + a2, Y, X - 1 + a2, Y - 2 + b2);
}

void IconBox(CImage32* out, int l, int t, int r, int b) {
  DrawLine(out, l, t, r, t, kBlack, 64);
  DrawLine(out, l, b, r, b, kBlack, 64);
  DrawLine(out, l, t + 1, l, b - 1, kBlack, 64);
  DrawLine(out, r, t + 1, r, b - 1, kBlack, 64);
}

}  // namespace

// Template sizes are in centimetres: px turns them into canvas pixels by the canvas dpi, then the
// render scale is applied. Everything is placed from the canvas centre (cx, cy) in target pixels,
// with rowShift moving it vertically.
bool CDizovVector::RenderComic(TileImage32* t, const CRenderVectorInfo* info,
                               const CDizovVectorCache&, CPolygonInfo&, int rowShift) {
  const TComicTemplate& k = prop.comic;
  const int dpi = CanvasDpi();
  auto px = [dpi](double cm) { return Cm2Pixel(cm, dpi); };
  const double sx = info->scaleX, sy = info->scaleY;
  const double cx = CanvasWidth() * sx * 0.5 + info->originX;
  const double cy = CanvasHeight() * sy * 0.5 + info->originY + rowShift;
  const double L = px(2.0) * sx, B = px(k.cutSize) * sx, D = px(1.0) * sx;
  const double ow = px(k.outerWidth) * sx;
  const double hw = px(k.outerWidth) * 0.5 * sx, hh = px(k.outerHeight) * 0.5 * sy;
  const double tOff = px(k.openOffset) * sx;

  auto pageGuides = [&](double pcx, double pcy) {
    // Hides the blue guides only; the black crop marks below are drawn either way.
    if (info->hideGuides) return;
    GuideRect(t, px(k.innerWidth) * sx, px(k.innerHeight) * sy, pcx, pcy);
    GuideRect(t, px(k.outerWidth) * sx, px(k.outerHeight) * sy, pcx, pcy);
    GuideRect(t, px(2 * k.cutSize + k.outerWidth) * sx, px(2 * k.cutSize + k.outerHeight) * sy,
              pcx, pcy);
    // The centre cross is two pixels thick: it covers row iy and the one above, column ix and the
    // one to its left.
    const int ix = SatInt(pcx), iy = SatInt(pcy);
    const int xa = SatInt(pcx - D), xb = SatInt(pcx + D);
    const int ya = SatInt(pcy - D), yb = SatInt(pcy + D);
    GuideLine(t, xa, iy, xb, iy);
    GuideLine(t, xa, iy - 1, xb, iy - 1);
    GuideLine(t, ix, ya, ix, yb);
    GuideLine(t, ix - 1, ya, ix - 1, yb);
  };
  double X0, X1;
  // In a spread each page centre lies half a page plus the offset from the canvas centre. With ow
  // = 400, tOff = 10 and B = 6 the centres are cx - 210 and cx + 210, and X0 = cx - 416, the left
  // page's outer edge less the bleed.
  if (k.open) {
    pageGuides(cx - ow * 0.5 - tOff, cy);
    pageGuides(cx + ow * 0.5 + tOff, cy);
    X0 = cx - hw - tOff - hw - B;
    X1 = cx + hw + tOff + hw + B;
  } else {
    pageGuides(cx, cy);
    X0 = cx - hw - B;
    X1 = cx + hw + B;
  }
  const double Y0 = cy - hh - B, Y1 = cy + hh + B;

  // Crop marks: each three one-pixel lines side by side, running outward from the bleed edge.
  auto vmark = [&](double x, double ya, double yb) {
    DrawLineY3(t, SatInt(x), SatInt(ya), SatInt(x), SatInt(yb), kBlack, 255);
  };
  auto hmark = [&](double y, double xa, double xb) {
    DrawLineX3(t, SatInt(xa), SatInt(y), SatInt(xb), SatInt(y), kBlack, 255);
  };
  for (const bool top : {true, false}) {
    for (const bool left : {true, false}) {
      // Each corner gets two marks per direction, one on the bleed edge and one B further in on
      // the page edge. Both start at the bleed edge, so they stay outside the bleed area.
      const double xc = left ? X0 : X1, yc = top ? Y0 : Y1;
      const double yEnd = top ? yc - L : yc + L, xEnd = left ? xc - L : xc + L;
      vmark(xc, yc, yEnd);
      hmark(yc, xc, xEnd);
      vmark(left ? X0 + B : X1 - B, yc, yEnd);
      hmark(top ? Y0 + B : Y1 - B, xc, xEnd);
    }
  }
  // Centre marks; a spread has its top and bottom marks at each page's centre, none at the
  // spine.
  const double tops[2] = {k.open ? cx - hw - tOff : cx, cx + hw + tOff};
  // A single page reads tops[0] alone.
  for (int i = 0; i < (k.open ? 2 : 1); ++i) {
    vmark(tops[i], Y0 - L, Y0);
    vmark(tops[i], L + Y1, Y1);
  }
  hmark(cy, X0 - L, X0);
  hmark(cy, L + X1, X1);
  return true;
}

void CDizovVector::DrawComicIcon(CImage32* out) const {
  if (out == nullptr) return;
  const int w = out->Width(), h = out->Height();
  out->Fill(TBpp32::FromValue(0xFFFFFFFFu));
  if (!prop.comic.open) {
    // Leaves four pixels free on every side: at w = 40 the box runs from 4 to 35. The limits for
    // small icons keep the right and bottom edges beyond the left and top ones.
    IconBox(out, 4, 4, w < 10 ? 5 : w - 5, h < 10 ? 5 : h - 5);
    IconBox(out, 8, 8, w < 18 ? 9 : w - 9, h < 18 ? 9 : h - 9);
    return;
  }
  const int m = w / 2;
  // At w = 40, m is 20: the left page runs from 3 to 16 and its inner frame from 6 to 13. The
  // right page repeats both shifted by m, giving 23 to 36 and 26 to 33.
  const int ra = (w < 16 ? 1 : m - 7) + 3, ba = h < 8 ? 4 : h - 4;
  const int rb = w < 28 ? 7 : m - 7, bb = h < 14 ? 7 : h - 7;
  IconBox(out, 3, 3, ra, ba);
  IconBox(out, 6, 6, rb, bb);
  IconBox(out, m + 3, 3, ra + m, ba);
  IconBox(out, m + 6, 6, m + (w < 28 ? 1 : m - 13) + 6, bb);
  DrawLine(out, m, 0, m, h, kBlack, 64);
}

}  // namespace kelm
