// The lattice of the active brush ruler and the base marker of a brush program, drawn into the
// work image like the grid so that they turn and scale with the canvas. Every ruler line is a
// pair: the ruler colour and the shadow colour one pixel beside it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/model/dizov_grid.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/line.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

using V = CVector2<double>;
constexpr double kPi = std::numbers::pi;
constexpr int kLattice = 111;  // work-image pixels between the XY ruler's lines

// Carries what each ruler needs: the clipped target, the two colours, and the mapping from
// document to work image. Pair, Cross and Square expect work-image positions, so document points
// have to go through Map first.
struct RulerCtx {
  overlay::ClipSink sink;
  TBpp32 color, shadow;
  double s, ox, oy;

  V Map(double x, double y) const { return V(x * s + ox, y * s + oy); }
  V Map(const V& p) const { return Map(p.x, p.y); }
  void Pair(const V& a, const V& b, int o) {
    overlay::ClippedPair(sink, a.x, a.y, b.x, b.y, color, shadow, o);
  }
  void Cross(const V& c, double h, int o) {
    Pair(V(c.x - h, c.y), V(c.x + h, c.y), o);
    Pair(V(c.x, c.y - h), V(c.x, c.y + h), o);
  }
  void Square(int x, int y, int side, TBpp32 c, int o) {
    const NRECT r(x, y, side, side);
    // The square is filled directly rather than through ClippedPair, so it has to be cut to the
    // clip here.
    const NRECT cut = NRECT::And(&r, &sink.clip);
    if (cut.width > 0 && cut.height > 0) sink.image->Fill(&cut, c, static_cast<unsigned char>(o));
  }
};

// Turns v by a radians: (1, 0) with a = pi / 2 becomes (0, 1), which is clockwise on screen
// because y grows downwards.
V Rotate(const V& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return V(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace

// Draws the program's base marker, if one is set, and then the lattice of the selected ruler. It
// is not a pure drawing step: the four-point ruler also updates the vanishing point stored in
// align.
void CDizovViewAux::DrawBrushSnap(CImage32* img, const NRECT* clip) {
  CDizovEngine* e = view->Core();
  const CDizovSystem* sys = overlay::System(view);
  if (e == nullptr || sys == nullptr || img == nullptr || clip == nullptr || e->align == nullptr) {
    return;
  }
  // rulerShown is required in every case; rulerAllTools only lifts the condition that the current
  // tool can snap.
  if (!sys->rulerShown || !(sys->rulerAllTools || (e->tool != nullptr && e->tool->BrushSnappable()))) {
    return;
  }
  CDizovAlign* align = e->align;
  RulerCtx r{overlay::ClipSink(img, *clip), TBpp32(sys->rulerColor), TBpp32(sys->rulerShadowColor), view->drawScale, double(view->canvasOfsX),
             double(view->canvasOfsY)};
  if (r.sink.clip.width <= 0 || r.sink.clip.height <= 0) return;
  const int W = e->Width(), H = e->Height();
  const double zoom = view->Info()->Zoom();
  const bool pending = align->curvePending;

  // The base point of a brush program.
  if (const CBrushInfo* b = view->CurrentBrush(); b != nullptr && b->property.ScriptBaseSet(b->Type())) {
    const V p = r.Map(b->property.baseX, b->property.baseY);
    // The arm shrinks in the work image as tmpZoom grows, and is cut to whole pixels.
    const double h = std::trunc(CDizov::MagDouble(30) / view->tmpZoom);
    r.Pair(V(p.x - h, p.y), V(p.x + h, p.y), 128);
    r.Pair(V(p.x, p.y - h), V(p.x, p.y + h), 128);
    const int x = int(p.x), y = int(p.y);
    // The shadow square is drawn first so that the smaller one in the ruler colour leaves a rim of
    // it visible.
    r.Square(x - CDizov::MagInt(3), y - CDizov::MagInt(3), CDizov::MagInt(7), r.shadow, 128);
    r.Square(x - CDizov::MagInt(2), y - CDizov::MagInt(2), CDizov::MagInt(5), r.color, 128);
  }

  // Half the length of a parallel ruler line and the outer end of the radial rays. A document of
  // 1000 by 500 at zoom 1 gives 3000, well beyond its diagonal.
  const double L = std::trunc((double(W) + H) * zoom * 2);
  switch (align->Brush()) {
    case CDizovAlign::BRUSH_PARA: {
      double vx = 0, vy = 0;
      view->GetViewCenter(&vx, &vy);
      const V c = r.Map(vx, vy);
      const V d(L * std::cos(align->paraAngle), L * std::sin(align->paraAngle));
      // The clamp keeps g between 10 and 500, so the divisions below cannot be by zero. A spacing
      // of 1.0 gives 50, and a client height of 600 then gives k from -12 to 11, or 24 lines.
      const int g = int(std::clamp(align->paraSpacing, 0.2, 10.0) * 50);
      const int o = pending ? 196 : 64;
      // Flat lines are shifted vertically and steep ones horizontally. Shifting along the line's
      // own main direction would lay the copies nearly on top of each other.
      if (std::fabs(d.x) > std::fabs(d.y)) {
        const int n = view->ClientHeight() / g;
        for (int k = -n; k < n; ++k) r.Pair(c - d + V(0, g * k), c + d + V(0, g * k), o);
      } else {
        const int n = view->ClientWidth() / g;
        for (int k = -n; k < n; ++k) r.Pair(c - d + V(g * k, 0), c + d + V(g * k, 0), o);
      }
      if (pending) {
        const V p = r.Map(align->paraPointX, align->paraPointY);
        r.Square(int(p.x) - 3, int(p.y) - 3, 6, r.color, 196);
      }
      break;
    }
    case CDizovAlign::BRUSH_XY: {
      const NRECT& cl = r.sink.clip;
      const int ox = view->canvasOfsX, oy = view->canvasOfsY;
      // Rounding up covers a partial last cell but adds no line on the far edge: 1000 pixels give
      // 10 lines, at 0 to 999, and 888 give 8, the last at 777.
      const int rows = (int(H * r.s) + kLattice - 1) / kLattice;
      const int cols = (int(W * r.s) + kLattice - 1) / kLattice;
      auto inY = [&](int y) { return y >= cl.y && y < cl.y + cl.height; };
      auto inX = [&](int x) { return x >= cl.x && x < cl.x + cl.width; };
      for (int k = 0; k < rows; ++k) {
        const int y = oy + kLattice * k;
        if (inY(y)) img->DrawXLine(cl.x, cl.x + cl.width - 1, y, r.color, 64);
        // The shadow row is tested by itself, because it can lie inside the clip when the coloured
        // row just above it does not.
        if (inY(y + 1)) img->DrawXLine(cl.x, cl.x + cl.width - 1, y + 1, r.shadow, 64);
      }
      for (int k = 0; k < cols; ++k) {
        const int x = ox + kLattice * k;
        if (inX(x)) img->DrawYLine(x, cl.y, cl.y + cl.height - 1, r.color, 64);
        if (inX(x + 1)) img->DrawYLine(x + 1, cl.y, cl.y + cl.height - 1, r.shadow, 64);
      }
      break;
    }
    case CDizovAlign::BRUSH_FOUR: {
      // A count from a document file outside 0..4 is read as the nearest valid one.
      const int n = std::clamp(align->vanishNum, 0, 4);
      const auto& vp = align->vanishPos;
      // With fewer than four points the ruler is still being set. An odd count joins the newest
      // point to the cursor, and from two points on the first line is complete; three points
      // therefore show both lines.
      if (n <= 3) {
        const V q = r.Map(align->cursorPointX, align->cursorPointY);
        if (pending && (n == 0 || n == 2)) r.Cross(q, 30, 196);
        if (n == 1 || n == 3) r.Pair(r.Map(vp[n - 1]), q, 196);
        if (n > 1) r.Pair(r.Map(vp[0]), r.Map(vp[1]), 196);
        break;
      }
      const CLine a(&vp[0], &vp[1]), b(&vp[2], &vp[3]);
      V v;
      // Lines that do not cross have no vanishing point, so InitVanish is called and no rays are
      // drawn this time.
      if (!a.Cross(&b, &v)) {
        align->InitVanish();
        break;
      }
      // Only the stored vanishing point is cut to whole pixels; the rays below start from the
      // exact crossing v.
      align->vanishPointX = int(v.x);
      align->vanishPointY = int(v.y);
      // d1 and d2 lead from the crossing to the middle of each line's two points, and m is their
      // average, the axis of the fan.
      const V d1 = ((vp[0] - v) + (vp[1] - v)) * 0.5, d2 = ((vp[2] - v) + (vp[3] - v)) * 0.5;
      const V m = (d1 + d2) * 0.5;
      // delta is the angle from the axis m to the first line. If it is 20 degrees, the nine rays
      // stand 10 degrees apart from -40 to 40, and the stronger ones at i = 2 and -2 lie 20
      // degrees to either side, the first of them along d1.
      const double delta = Atan3(d1.y, d1.x) - Atan3(m.y, m.x);
      for (int i = -4; i <= 4; ++i) {
        const V end = v + Rotate(m, i * delta * 0.5) * 10.0;
        r.Pair(r.Map(v), r.Map(end), i == 2 || i == -2 ? 128 : 64);
      }
      break;
    }
    case CDizovAlign::BRUSH_RADIAL: {
      const V c = r.Map(align->centerX, align->centerY);
      const int o = pending ? 196 : 96;
      for (int k = 0; k < 32; ++k) {
        const double t = 2 * kPi * k / 32;
        const V u(std::cos(t), std::sin(t));
        // The 32 rays start 25 pixels out, so they do not merge into a blot at the centre, where
        // the small cross stands instead.
        r.Pair(c + u * 25.0, c + u * L, o);
      }
      r.Cross(c, 5, o);
      break;
    }
    case CDizovAlign::BRUSH_CIRCLE: {
      const V c = r.Map(align->centerX, align->centerY);
      const int g = W + H > 999 ? 100 : CDizov::MagInt(30);
      // The guard avoids dividing by a zero spacing. With W + H = 1500, g is 100 and n is 30, so
      // the largest radius is 2900 times the zoom.
      const int n = g > 0 ? (W + H) * 2 / g : 0;
      const int o = pending ? 196 : 128;
      const NRECT& cl = r.sink.clip;
      for (int i = 0; i < n; ++i) {
        const double radius = zoom * g * i;
        // Rings that miss the clip rectangle need no ticks.
        const double reach = CDizov::MagDouble(7) + 6;
        // Clamping the centre into the clip gives its nearest point, and farX and farY lead to the
        // farthest corner. A ring misses the clip if it is too small to reach the one or so large
        // that it encloses the other.
        const double nearX = std::clamp(c.x, double(cl.x), double(cl.x + cl.width));
        const double nearY = std::clamp(c.y, double(cl.y), double(cl.y + cl.height));
        const double farX = std::max(std::fabs(c.x - cl.x), std::fabs(c.x - cl.x - cl.width));
        const double farY = std::max(std::fabs(c.y - cl.y), std::fabs(c.y - cl.y - cl.height));
        if (std::hypot(c.x - nearX, c.y - nearY) > radius + reach ||
            std::hypot(farX, farY) < radius - reach) {
          continue;
        }
        const double C = 2 * kPi * radius;
        double t = CDizov::MagDouble(7);
        int m = 48;
        // The 48 ticks, each 2t long with a gap of 2, must fit the circumference. With t = 7 they
        // need 768 pixels, so a radius of 100 (about 628) switches to 62 shorter ticks, one per
        // ten pixels.
        if ((2 * t + 2) * 48 > C) {
          m = std::max(4, int(C / 10));
          t = 4.0;
        }
        for (int j = 0; j < m; ++j) {
          // Ring 0 has radius 0 and m = 4, so only j = 0 and j = 1 are kept: a vertical and a
          // horizontal tick that form a cross at the centre.
          if (i == 0 && j != 0 && j != m / 4) continue;
          const double th = 2 * kPi * j / m;
          const V P = c + V(std::cos(th), std::sin(th)) * radius;
          const V T = V(-std::sin(th), std::cos(th)) * t;
          r.Pair(P + T, P - T, o);
        }
      }
      break;
    }
    // Reuses the grid drawing with shapeGrid false, which selects the other grid colour. Unlike
    // DrawShapeGrid, it does not ask whether the grid is enabled.
    case CDizovAlign::BRUSH_GRID: {
      const CDizovGrid& grid = sys->grid;
      if (grid.UnitPixel()) DrawGrid_Pixel(img, clip, false);
      if (grid.UnitCm()) DrawGrid_Cm(img, clip, false);
      if (grid.UnitMm()) DrawGrid_Mm(img, clip, false);
      if (grid.UnitDiv()) DrawGrid_Div(img, clip, false);
      break;
    }
    default:
      break;
  }
}

}  // namespace kelm
