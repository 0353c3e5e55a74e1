/*
 * Builds one repeat of a geometric pattern in a 32-bit image so that copies of it join up in both
 * directions. Every generator clamps its cell size, sizes and floods the image through Ground, and
 * draws only if that succeeded. Polygons, rectangles and plain dots go straight onto the image,
 * while patterns whose circles are cut or intersected are assembled in an 8-bit mask and
 * composited in P once at the end. Shapes deliberately run past the tile edges, because the part
 * that falls inside is what a neighbouring repeat contributes. Nothing is kept between calls.
 */
#include "kelm/fill/fill_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kelm/base/math_shape.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

using Point = CWagara::Point;
using Points = CWagara::Points;

constexpr double kSqrt3 = 1.7320508075688772;

// Has to run before any size arithmetic: the tallest tile, Yagasuri's with tall set, is 8 cells
// high, and 8 * kMaxCell is 8388608, well inside int.
int Cell(int S) { return std::clamp(S, 1, CWagara::kMaxCell); }

// Resizes the tile and fills it with the ground; false when the image could not take the size
// (it is then 1 x 1, in the ground colour) and nothing more should be drawn.
bool Ground(CImage32& image, int w, int h, TBpp32 G) {
  // The real dimensions are tested as well as the result, since all later coordinates assume a
  // tile of exactly w x h. The fill below runs either way, so a refused size still ends up in the
  // ground colour.
  const bool ok = image.Resize(w, h) && image.Width() == w && image.Height() == h;
  image.Fill(G);
  return ok;
}

// A mask of the tile's size, cleared; false when it cannot be had.
bool NewMask(CImage8& mask, const CImage32& tile) {
  // The size comes from the tile, so Ground must already have succeeded; callers ensure this by
  // testing Ground first in a short-circuiting condition. Clearing matters when a mask is reused,
  // as in Sippou2's loop.
  const int w = tile.Width(), h = tile.Height();
  if (!mask.Resize(w, h) || mask.Width() != w || mask.Height() != h) return false;
  mask.Fill(TBpp8{0});
  return true;
}

// The disc record of the patterns: full opacity, 5 x 5 edge samples, onto destination alpha.
template <class T>
CCircleInfo<T> DiscInfo(T color, bool aa) {
  CCircleInfo<T> info;
  info.color = color;
  info.alpha = 255;
  info.aa = aa;
  info.softEdge = 0;
  info.sample = 5;
  info.sampleStepX = 1;
  info.sampleStepY = 1;
  info.destAlpha = true;
  info.airPower = 1.0;
  return info;
}

void Disc(CImage32& image, double x, double y, double r, TBpp32 color, bool aa) {
  CCircleInfo<TBpp32> info = DiscInfo(color, aa);
  FillCircle(&info, &image, CCirclePos{x, y, r});
}

void Disc(CImage8& mask, double x, double y, double r, uint8_t value, bool aa) {
  CCircleInfo<TBpp8> info = DiscInfo(TBpp8{value}, aa);
  FillCircle(&info, &mask, CCirclePos{x, y, r});
}

// Mask arithmetic at full opacity: add (5), subtract (7), multiply (8).
void Combine(CImage8& dst, CImage8& src, TBltType kernel) {
  // The whole of src is applied at the origin of dst, so both masks should have been made from the
  // same tile. The result replaces dst, and src serves only as the operand.
  CBltInfo<TBpp8> info;
  info.type = kernel;
  info.opacity = 255;
  BltRect(&info, dst, 0, 0, src, 0, 0, src.Width(), src.Height());
}

// P composited onto the tile with the mask value as coverage.
void Paint(CImage32& tile, CImage8& mask, TBpp32 P) {
  // Because P meets the tile in a single pass, shapes that overlapped inside the mask do not build
  // up twice when P is translucent.
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  info.color = P;
  info.opacity = 255;
  BltRect(&info, tile, 0, 0, mask, 0, 0, mask.Width(), mask.Height());
}

// Polygon options: both anti-aliasing directions from the flag...
CPolygonInfo FromAA(bool aa) { return CPolygonInfo(aa); }
// ...or vertical oversampling only, filled non-zero.
CPolygonInfo OversampledNonZero(bool aa) {
  // Under the non-zero rule, parts of one outline that overlap while running the same way round
  // stay filled, where an even-odd rule would leave holes.
  CPolygonInfo info;
  info.aaY = aa;
  info.SetNonZero();
  return info;
}

void Poly(CImage32& image, const CPolygonInfo& info, const Points& points, TBpp32 c,
          int opacity = 255) {
  FillPolygon(&info, &image, points, c, opacity);
}

// An open polyline of total width w.
void Stroke(CImage32& image, const CPolygonInfo& info, const Points& points, double w, TBpp32 c) {
  CShape shape;
  shape.NLine(points, w);
  Poly(image, info, shape.vertices, c);
}

// A straight band of half-width hw at both ends.
void Band(CImage32& image, const CPolygonInfo& info, double x1, double y1, double x2, double y2,
          double hw, TBpp32 c) {
  CShape shape;
  shape.NLine(x1, y1, hw, x2, y2, hw);
  Poly(image, info, shape.vertices, c);
}

// A band of width w centred on a closed outline whose last point repeats the first.
void Frame(CImage32& image, const CPolygonInfo& info, const Points& points, double w, TBpp32 c) {
  // The caller must close the list itself, so a four-sided outline takes five points.
  CShape shape;
  shape.NFrame(points, w);
  Poly(image, info, shape.vertices, c);
}

}  // namespace

// ---- Support routines ----

void CWagara::DrawSeigaiha(CImage32& image, double x, double y, double r, TBpp32 P, TBpp32 G,
                           bool aa) {
  const double a = r / 6.0;
  const double radii[6] = {r, 5 * a, 4 * a, 3 * a, 2 * a, a};
  // Each disc covers the middle of the one before, so the order must stay from large to small.
  // With r = 60, P remains between radii 50 and 60, 30 and 40, and 10 and 20, and the centre disc
  // of radius 10 is G.
  for (int i = 0; i < 6; ++i) Disc(image, x, y, radii[i], i % 2 == 0 ? P : G, aa);
}

void CWagara::DrawSeigaiha(CImage8& mask, double x, double y, double r, bool aa) {
  const double a = r / 6.0;
  const double radii[6] = {r, 5 * a, 4 * a, 3 * a, 2 * a, a};
  // Discs of value 0 cut coverage back out of the mask, including that of fans drawn earlier,
  // which lets one fan hide another in Seigaiha.
  for (int i = 0; i < 6; ++i) Disc(mask, x, y, radii[i], i % 2 == 0 ? 255 : 0, aa);
}

void CWagara::SetKikkou(Points& points, double cx, double cy, double dx, double dy, double w) {
  // Seven points, the last repeating the first as NFrame requires. The upright sides run from cy -
  // dy to cy + dy and the tips lie 2 * dy from the centre, so the hexagon is regular when dx is
  // sqrt(3) * dy.
  points = {{cx - dx, cy - dy}, {cx, cy - 2 * dy}, {cx + dx, cy - dy}, {cx + dx, cy + dy},
            {cx, cy + 2 * dy},  {cx - dx, cy + dy}, {cx - dx, cy - dy}};
  // The list is first the input path and then receives the band's vertices, so it can go straight
  // to Poly but no longer holds the hexagon's corners.
  CShape shape;
  shape.NFrame(points, w);
  points = std::move(shape.vertices);
}

void CWagara::SayagataUnit(double d, Point& u0, Point& u1, Point& u2, Point& u3) {
  auto turn = [](const Point& v, double degrees) {
    const double c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
    return Point(c * v.x - s * v.y, s * v.x + c * v.y);
  };
  // The turns accumulate to 60, 120, 240 and 300 degrees. For d = 10 this gives u0 = (8.66, -5),
  // u1 = (8.66, 5), u2 = (-8.66, 5) and u3 = (-8.66, -5), so u2 undoes u0 and u3 undoes u1.
  u0 = turn(Point(0, -d), 60);
  u1 = turn(u0, 60);
  u2 = turn(u1, 120);
  u3 = turn(u2, 60);
}

void CWagara::GetSayagata(double d, Point& point, int k, int n) {
  Point u[4];
  SayagataUnit(d, u[0], u[1], u[2], u[3]);
  if (k < 0 || k > 3) return;
  point.x += n * u[k].x;
  point.y += n * u[k].y;
}

void CWagara::PushSayagata(double d, Points& points, Point& point, int k, int n) {
  // The point is updated in place, so successive calls trace a path, each starting where the last
  // one ended.
  GetSayagata(d, point, k, n);
  points.push_back(point);
}

void CWagara::DrawSayagata(double d, CImage32& image, double x, double y, TBpp32 color,
                           bool aa) {
  // Four arms, each a long step followed by the turns that interlock it with its neighbours.
  struct Step {
    int k, n;
  };
  // Steps 15 to 27 repeat steps 1 to 13 with each direction reversed (k differs by 2). The path
  // therefore stops one u0 step short of its start, and the polygon's implicit closing edge
  // supplies that 28th step. Changing one entry means changing its opposite too, or the closing
  // edge will cut across the figure.
  static constexpr Step kSteps[27] = {
      {1, 7}, {2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1},  //
      {2, 7}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1},  //
      {3, 7}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1},  //
      {0, 7}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}};
  Points points;
  points.reserve(28);
  Point p(x, y);
  points.push_back(p);
  for (const Step& s : kSteps) PushSayagata(d, points, p, s.k, s.n);
  Poly(image, OversampledNonZero(aa), points, color);
}

// ---- Generators ----

void CWagara::Seigaiha(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa) {
  S = Cell(S);
  CImage8 mask;
  if (!Ground(image, 2 * S, S, G) || !NewMask(mask, image)) return;
  // Rows of fans lie half a cell apart, with alternate rows shifted sideways by S. For S = 40 the
  // centres are (40, 20), then (0, 40) and (80, 40), then (40, 60), which is the first fan one
  // tile lower.
  const int t = S / 2;
  // Later fans cover earlier ones: the overlapping scales.
  DrawSeigaiha(mask, S, t, S, aa);
  DrawSeigaiha(mask, 0, 2 * t, S, aa);
  DrawSeigaiha(mask, 2 * S, 2 * t, S, aa);
  DrawSeigaiha(mask, S, t + S, S, aa);
  Paint(image, mask, P);
}

void CWagara::HishiSeigaiha(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  if (!Ground(image, 2 * cell, cell, G)) return;
  // From here S is a double, so the fractions of it below are not truncated to whole pixels.
  const double S = cell, w = S / 15.0;
  CPolygonInfo info = FromAA(aa);
  info.SetNonZero();
  Frame(image, info, {{S, 0}, {2 * S, 0.5 * S}, {S, S}, {0, 0.5 * S}, {S, 0}}, w, P);
  // Parallels to the lower edges.
  Stroke(image, info, {{-0.5 * S, 0.5 * S}, {S, 1.25 * S}}, w, P);
  Stroke(image, info, {{-0.5 * S, 0.75 * S}, {S, 1.5 * S}}, w, P);
  Stroke(image, info, {{2.5 * S, 0.5 * S}, {S, 1.25 * S}}, w, P);
  Stroke(image, info, {{2.5 * S, 0.75 * S}, {S, 1.5 * S}}, w, P);
  // Nested chevrons inside the rhombus.
  Stroke(image, info, {{0.25 * S, 0.625 * S}, {S, 0.25 * S}, {1.75 * S, 0.625 * S}}, w, P);
  Stroke(image, info, {{0.5 * S, 0.75 * S}, {S, 0.5 * S}, {1.5 * S, 0.75 * S}}, w, P);
  Stroke(image, info, {{0.75 * S, 0.875 * S}, {S, 0.75 * S}, {1.25 * S, 0.875 * S}}, w, P);
  // The arms of the neighbouring repeats' chevrons.
  Stroke(image, info, {{0.25 * S, 0.375 * S}, {-1.75 * S, -0.625 * S}}, w, P);
  Stroke(image, info, {{0.5 * S, 0.25 * S}, {-1.5 * S, -0.75 * S}}, w, P);
  Stroke(image, info, {{0.75 * S, 0.125 * S}, {-1.25 * S, -0.875 * S}}, w, P);
  Stroke(image, info, {{1.25 * S, 0.125 * S}, {3.25 * S, -0.875 * S}}, w, P);
  Stroke(image, info, {{1.5 * S, 0.25 * S}, {3.5 * S, -0.75 * S}}, w, P);
  Stroke(image, info, {{1.75 * S, 0.375 * S}, {3.75 * S, -0.625 * S}}, w, P);
}

void CWagara::Sippou(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa) {
  S = Cell(S);
  CImage8 a, b;
  if (!Ground(image, S, S, G) || !NewMask(a, image) || !NewMask(b, image)) return;
  const double r = S / 2;
  // Each corner disc leaves a quarter in the tile. Multiplying by the centre disc then keeps
  // coverage only where a quarter and the centre disc overlap.
  for (const Point& c : {Point(0, 0), Point(S, 0), Point(0, S), Point(S, S)}) {
    Disc(a, c.x, c.y, r, 255, aa);
  }
  Disc(b, r, r, r, 255, aa);
  Combine(a, b, BLT_MUL);  // the four lens-shaped overlaps
  Paint(image, a, P);
}

void CWagara::Sippou2(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa) {
  S = Cell(S);
  CImage8 result, outer, inner;
  if (!Ground(image, S, S, G) || !NewMask(result, image)) return;
  const int f = S / 2;
  for (const Point& c : {Point(f, f), Point(0, 0), Point(S, 0), Point(0, S), Point(S, S)}) {
    // Both masks are cleared on every pass, otherwise earlier circles would leak into the next
    // ring. An early return leaves plain ground, as the result is painted only after the loop.
    if (!NewMask(outer, image) || !NewMask(inner, image)) return;
    // For S = 100 the radii are 53.5 and 46.5, a ring 7 pixels wide centred on radius 50.
    Disc(outer, c.x, c.y, 1.07 * f, 255, aa);
    Disc(inner, c.x, c.y, 0.93 * f, 255, aa);
    Combine(outer, inner, BLT_SUB);  // a ring
    Combine(result, outer, BLT_ADD);
  }
  Paint(image, result, P);
}

void CWagara::Sangi(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa) {
  S = Cell(S);
  CImage32 a(S, S), b(S, S);
  if (!Ground(image, 2 * S, 2 * S, G) || a.Width() != S || a.Height() != S ||
      b.Width() != S || b.Height() != S) {
    return;
  }
  a.Fill(G);
  b.Fill(G);
  // Multiples of 8 give whole-pixel rods, so they take the exact fills below even when
  // anti-aliasing is on.
  if (S % 8 != 0 && aa) {
    // Rods that do not fall on whole pixels: anti-aliased rectangles.
    const CPolygonInfo info = FromAA(aa);
    const double f = 0.125 * S, g = 0.5 * f;
    // The rods are inset by half a gap at each end. For S = 20 they are 2.5 thick, run from 1.25
    // to 18.75 and start at 1.25, 6.25, 11.25 and 16.25.
    const double x0 = g, x1 = S - f + g;
    for (int k = 0; k < 4; ++k) {
      const double y0 = g + k * 2 * f, y1 = y0 + f;
      Poly(a, info, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, P);
      Poly(b, info, {{y0, x0}, {y1, x0}, {y1, x1}, {y0, x1}}, P);
    }
  } else {
    // For S = 16 the rods are 2 thick and start at 1, 5, 9 and 13. For S = 24 the inset truncates
    // to 1, but the pitch of 6 still fits four times, so the spacing stays even across the tile
    // edge.
    const int e = S / 16, w = S / 8;
    for (int k = 0; k < 4; ++k) {
      a.Fill(e, e + k * 2 * w, S - w, w, P);
      b.Fill(e + k * 2 * w, e, w, S - w, P);
    }
  }
  // Horizontal rods fill one diagonal pair of cells and vertical rods the other.
  image.Blt(0, 0, &a);
  image.Blt(S, S, &a);
  image.Blt(S, 0, &b);
  image.Blt(0, S, &b);
}

void CWagara::Yagasuri(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool tall, bool aa) {
  cell = Cell(cell);
  // hi is the width of the narrow strip between two slanted columns. Two such groups stand side by
  // side, the second half a tile lower; with a cell of 10 and tall off, the tile is 44 x 60 and
  // the shift is 30.
  const int hi = cell / 5, oi = tall ? 3 * cell : 2 * cell;
  const int Wi = 4 * cell + 2 * hi, Hi = 2 * cell + 2 * oi;
  if (!Ground(image, Wi, Hi, G)) return;
  const CPolygonInfo info = FromAA(aa);
  const double S = cell, h = hi, o = oi, W = Wi, H = Hi;
  // The slanted pieces of the first group cross the tile's top edge, so each is split: a triangle
  // here and the remainder at the bottom.
  Poly(image, info, {{0, 0}, {S, 0}, {S, S}}, P);
  Poly(image, info, {{S + h, 0}, {2 * S + h, 0}, {S + h, S}}, P);
  // The strip is filled over the height where the slanted pieces beside it leave ground, from S to
  // 2 S + o.
  image.Fill(cell, cell, hi, cell + oi, P, 255);
  Poly(image, info, {{0, S + o}, {S, 2 * S + o}, {S, H}, {0, H}}, P);
  Poly(image, info, {{2 * S + h, S + o}, {2 * S + h, H}, {S + h, H}, {S + h, 2 * S + o}}, P);
  Poly(image, info, {{2 * S + h, 0}, {3 * S + h, S}, {3 * S + h, 2 * S + o}, {2 * S + h, S + o}},
       P);
  Poly(image, info, {{W, 0}, {W, S + o}, {W - S, 2 * S + o}, {W - S, S}}, P);
  // The second group's strip crosses the tile edge and so needs two fills, cell high at the top
  // and oi high at the bottom.
  image.Fill(3 * cell + hi, 0, hi, cell, P, 255);
  image.Fill(3 * cell + hi, 2 * cell + oi, hi, oi, P, 255);
}

void CWagara::Uroko(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const int L = int(kSqrt3 * cell);
  if (!Ground(image, cell, L, G)) return;
  const CPolygonInfo info = FromAA(aa);
  // m and t come from integer divisions, so the edge shared by the two rows lies on a pixel
  // boundary. For a cell of 40, L is 69, m is 34 and t is 20.
  const double S = cell, l = L, m = L / 2, t = cell / 2;
  Poly(image, info, {{t, 0}, {S, m}, {0, m}}, P);
  // The lower row is offset by half a cell, so its triangle appears as two halves at the left and
  // right edges.
  Poly(image, info, {{0, m}, {t, l}, {0, l}}, P);
  Poly(image, info, {{S, m}, {S, l}, {t, l}}, P);
}

void CWagara::Chidori(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  if (!Ground(image, 2 * cell, 2 * cell, G)) return;
  // The lower left cell is solid and the upper right stays ground; the two remaining cells get
  // matching diagonal stripes. With a cell of 8 the stripe edges in the upper left cell lie on x +
  // y = 4, 8 and 12.
  image.Fill(0, cell, cell, cell, P);
  const CPolygonInfo info = FromAA(aa);
  const double S = cell, f = cell / 2, u = cell + cell / 2;
  Poly(image, info, {{f, 0}, {S, 0}, {0, S}, {0, f}}, P);
  Poly(image, info, {{S, f}, {S, S}, {f, S}}, P);
  Poly(image, info, {{S, S}, {u, S}, {S, u}}, P);
  Poly(image, info, {{2 * S, S}, {2 * S, u}, {u, 2 * S}, {S, 2 * S}}, P);
}

void CWagara::Mizutama(CImage32& image, int cell, TBpp32 P, TBpp32 G, int density, bool aa) {
  cell = Cell(cell);
  if (!Ground(image, cell, cell, G)) return;
  const double S = cell;
  // Density is the dot diameter as a percentage of the cell: 50 with a cell of 40 gives a radius
  // of 10. From 71 upward the centre dot overlaps the corner dots, whose centres are about 0.707 S
  // away.
  const double r = std::clamp(density, 5, 100) / 200.0 * S;
  for (const Point& c :
       {Point(0, 0), Point(S, 0), Point(0, S), Point(S, S), Point(0.5 * S, 0.5 * S)}) {
    Disc(image, c.x, c.y, r, P, aa);
  }
}

void CWagara::Suribitta(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  if (!Ground(image, cell, cell, G)) return;
  const double S = cell;
  CShape shape;
  shape.RoundRect(0.5 * S, 0.5 * S, 0.85 * S, 0.85 * S, 0, 0.4);
  // At 128 of 255 the ground shows through at about half strength, while the disc drawn over it is
  // at full opacity.
  Poly(image, FromAA(aa), shape.vertices, P, 128);
  Disc(image, 0.5 * S, 0.5 * S, 0.15 * S, P, aa);
}

void CWagara::Kikkou(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const int Ki = int(kSqrt3 * cell);
  if (!Ground(image, 2 * Ki, 6 * cell, G)) return;
  const CPolygonInfo info = OversampledNonZero(aa);
  // For a cell of 20, K is 34 and b is 4, giving a tile of 68 x 120 with heavy outlines 12 wide
  // and inner ones 4 wide.
  const double S = cell, K = Ki, b = int(0.2 * cell);
  const double cx = K, cy = 3 * S;
  Points points;
  SetKikkou(points, cx, cy, K, S, 3 * b);
  Poly(image, info, points, P);
  const double dx = int(K * 0.7), dy = int(S * 0.7);
  // The corner hexagons have the tile's corners as centres, so a quarter of each shows. Their
  // slanted heavy edges coincide with those of the central hexagon and need no drawing of their
  // own.
  for (const Point& c : {Point(cx, cy), Point(0, 0), Point(2 * cx, 0), Point(0, 2 * cy),
                         Point(2 * cx, 2 * cy)}) {
    SetKikkou(points, c.x, c.y, dx, dy, b);
    Poly(image, info, points, P);
  }
  // The shell edges shared by the corner hexagons.
  Stroke(image, info, {{cx, cy - 2 * S}, {cx, cy - 4 * S}}, 3 * b, P);
  Stroke(image, info, {{cx, cy + 2 * S}, {cx, cy + 4 * S}}, 3 * b, P);
}

// No anti-aliasing flag is needed, as all edges fall on whole pixels.
void CWagara::Ichimatsu(CImage32& image, int S, TBpp32 P, TBpp32 G) {
  S = Cell(S);
  if (!Ground(image, 2 * S, 2 * S, G)) return;
  image.Fill(0, 0, S, S, P);
  image.Fill(S, S, S, S, P);
}

void CWagara::Asanoha(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const int Wi = int(2 * cell * kSqrt3);
  if (!Ground(image, Wi, 2 * cell, G)) return;
  const CPolygonInfo info = OversampledNonZero(aa);
  const double S = cell, W = Wi, c = Wi / 2, q = Wi / 4;
  const double k = S * 0.5773502691896258 * 0.5;
  // Band takes a half-width and Frame a full width, so S / 30 here and S / 15 below give lines of
  // equal thickness; both are 2 pixels for a cell of 30.
  const double hw = S / 30.0;
  Band(image, info, c, 0, c, 3 * S, hw, P);
  Band(image, info, 0, 0, 0, 3 * S, hw, P);
  Band(image, info, W, 0, W, 3 * S, hw, P);
  Band(image, info, 0, 0, W, 2 * S, hw, P);
  Band(image, info, 0, 2 * S, W, 0, hw, P);
  const double w = S / 15.0;
  // Four mirrored rhombi, each reaching from the tile's centre to one corner with the
  // corner-to-corner diagonal as its long axis.
  Frame(image, info, {{c, S}, {q - k, S}, {0, 0}, {q + k, 0}, {c, S}}, w, P);
  Frame(image, info, {{c, S}, {3 * q + k, S}, {W, 0}, {3 * q - k, 0}, {c, S}}, w, P);
  Frame(image, info, {{c, S}, {q - k, S}, {0, 2 * S}, {q + k, 2 * S}, {c, S}}, w, P);
  Frame(image, info, {{c, S}, {3 * q + k, S}, {W, 2 * S}, {3 * q - k, 2 * S}, {c, S}}, w, P);
}

void CWagara::Tatewaku(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const int N = int(2.5 * cell);
  if (!Ground(image, cell, N, G)) return;
  const double S = cell, e = 0.0625 * S;
  for (int i = 0; i < N; ++i) {
    // The two lines swell toward each other and apart, one period per tile height.
    const double u = double(i) / N * 2 * std::numbers::pi;
    // For a cell of 70 the centres are at 27.5 and 42.5 in the top row, their closest, and at
    // about 7.5 and 62.5 half way down.
    const double a = std::cos(u) * S / 7.0 + 0.25 * S;
    const double b = 0.75 * S - std::cos(u) * S / 7.0;
    if (aa) {
      image.DrawXLineAA(a - e, a + e, i, P, 255);
      image.DrawXLineAA(b - e, b + e, i, P, 255);
    } else {
      image.DrawXLine(int(a - e), int(a + e), i, P, 255);
      image.DrawXLine(int(b - e), int(b + e), i, P, 255);
    }
  }
}

void CWagara::Hundou(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  CImage8 mask;
  if (!Ground(image, cell, cell, G) || !NewMask(mask, image)) return;
  const double S = cell, r = 0.5 * S;
  Disc(mask, r, r, r, 255, aa);
  // Two opposite lenses bitten out.
  Disc(mask, 0, 0, r, 0, aa);
  Disc(mask, S, S, r, 0, aa);
  Paint(image, mask, P);
}

void CWagara::Higaki(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const int Wi = int(2.1 * cell);
  if (!Ground(image, Wi, cell, G)) return;
  const CPolygonInfo info = OversampledNonZero(aa);
  const double S = cell, W = Wi, hw = S / 24.0;
  Band(image, info, W / 2, S, W, 0, hw, P);
  Band(image, info, W / 2, S, 0, 0, hw, P);
  // These bands begin at the midpoint of a V arm and run away at right angles in direction terms:
  // one leaves through the top edge at W / 2, the other through the corner (0, S).
  Band(image, info, 0.75 * W, 0.5 * S, 0.25 * W, -0.5 * S, hw, P);
  Band(image, info, 0.25 * W, 0.5 * S, -0.25 * W, 1.5 * S, hw, P);
  // The centre line passes exactly through the corner (W, S), so only a clipped corner of this
  // band shows.
  Band(image, info, W / 2, 2 * S, 1.5 * W, 0, hw, P);
}

void CWagara::Sayagata(CImage32& image, int cell, TBpp32 P, TBpp32 G, bool aa) {
  cell = Cell(cell);
  const double d = cell * 0.25;
  Point u0, u1, u2, u3;
  SayagataUnit(d, u0, u1, u2, u3);
  // For a cell of 40, d is 10 and the tile is 87 x 100.
  const int W = std::max(1, int(std::round(10 * u0.x)));
  const int H = std::max(1, int(std::round(20 * u1.y)));
  if (!Ground(image, W, H, G)) return;
  // The sums reduce to simple offsets. For d = 10 the starting points are (0, 0), (86.6, -50),
  // (86.6, 0), (173.2, -50), (0, 50), (173.2, 0) and (86.6, 50): one tile width apart across and
  // half a tile height apart down.
  for (const Point& o : {Point(0, 0), 10 * u0, 5 * u0 + 5 * u1, 15 * u0 + 5 * u1,
                         15 * u0 + 5 * u1 + 20 * u2, 10 * u0 + 10 * u1,
                         10 * u0 + 10 * u1 + 10 * u2}) {
    DrawSayagata(d, image, o.x, o.y, P, aa);
  }
}

void CWagara::Tatejima(CImage32& image, int S, TBpp32 P, TBpp32 G) {
  S = Cell(S);
  if (!Ground(image, S, S, G)) return;
  // An odd size gives the spare column to the ground: S = 5 has 2 columns of P and 3 of G.
  // Yokojima splits its rows the same way.
  image.Fill(0, 0, S / 2, S, P);
}

void CWagara::Yokojima(CImage32& image, int S, TBpp32 P, TBpp32 G) {
  S = Cell(S);
  if (!Ground(image, S, S, G)) return;
  image.Fill(0, 0, S, S / 2, P);
}

}  // namespace kelm
