#include "kelm/pixel/transform_persp.h"

#include <cmath>

#include "kelm/base/math_points.h"
#include "kelm/base/numeric.h"

namespace kelm {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Directions closer than this (degrees) count as equal.
constexpr double kSnapDegrees = 0.05;

// Direction of the line from its second point to its first, in [0, 2π).
double Direction(const CLine& l) {
  double a = Atan3(l.y1 - l.y2, l.x1 - l.x2);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// tan and sine of half a degree, rounded down: a line whose run exceeds kFar times its rise lies
// over half a degree off vertical, and two whose cross product exceeds kFar times the product of
// their lengths lie over half a degree apart. Half a degree leaves ten times the 0.05-degree
// bound, far beyond the rounding of either side's few operations.
constexpr double kFar = 0.0087;

// The vanishing point of sides a and b: their crossing, or for (nearly) parallel sides the
// finite point centre + both directions, so that the line from the centre runs along them.
bool Vanish(const CLine& a, const CLine& b, const CVector2<double>& centre,
            CVector2<double>* out) {
  if (CPerspGrid::SameDirection(a, b)) {
    out->Set((a.x1 - a.x2) + (b.x1 - b.x2) + centre.x, (a.y1 - a.y2) + (b.y1 - b.y2) + centre.y);
    return true;
  }
  return a.Cross(&b, out);
}

void Snap(CLine& l) {
  if (CPerspGrid::NearVertical(l)) l.x1 = l.x2;
}

}  // namespace

bool CPerspGrid::NearVerticalByAngle(const CLine& l) {
  const double d = Deg(Direction(l));
  return std::abs(d - 90) < kSnapDegrees || std::abs(d - 270) < kSnapDegrees;
}

bool CPerspGrid::NearVertical(const CLine& l) {
  // NaN and infinite parts fail the test and take the angle.
  if (std::abs(l.x1 - l.x2) > kFar * std::abs(l.y1 - l.y2)) return false;
  return NearVerticalByAngle(l);
}

bool CPerspGrid::SameDirectionByAngle(const CLine& a, const CLine& b) {
  return std::abs(Deg(Direction(a) - Direction(b))) < kSnapDegrees;
}

bool CPerspGrid::SameDirection(const CLine& a, const CLine& b) {
  const double ax = a.x1 - a.x2, ay = a.y1 - a.y2, bx = b.x1 - b.x2, by = b.y1 - b.y2;
  // p is at least the product of the lengths (and at most twice it). Only where it lies well
  // inside the normal range, so that no product's underflow weighs against it, are the
  // coordinates trusted: pointing apart (over 90 degrees) or over half a degree across is never
  // within the bound. NaN and infinite parts fail the range test.
  const double p = (std::abs(ax) + std::abs(ay)) * (std::abs(bx) + std::abs(by));
  if (p >= 1e-290 && p <= 1e300 &&
      (ax * bx + ay * by < 0 || std::abs(ax * by - ay * bx) > kFar * p)) {
    return false;
  }
  return SameDirectionByAngle(a, b);
}

void CPerspGrid::AvoidCollapse(CLine& a, CLine& b) {
  Snap(a);
  Snap(b);
}

bool CPerspGrid::IsConvex(const CTexmapVertex* quad) {
  if (quad == nullptr || quad->Num() < 4) return false;
  CPoints::Points pts;
  for (int i = 0; i < 4; ++i) pts.push_back(CVector2<double>(quad->Vertex(i)->x, quad->Vertex(i)->y));
  return CPoints::Convex(pts) == 1;
}

bool CPerspGrid::SubDivMesh(const CVector2<double>& tl, const CVector2<double>& tr,
                            const CVector2<double>& bl, const CVector2<double>& br,
                            CVector2<double>& centre, CVector2<double>& top,
                            CVector2<double>& bottom, CVector2<double>& left,
                            CVector2<double>& right) {
  CLine d1(&tl, &br), d2(&tr, &bl);
  AvoidCollapse(d1, d2);
  if (!d1.Cross(&d2, &centre)) return false;

  CLine le(&tl, &bl), ri(&tr, &br);
  AvoidCollapse(le, ri);
  CVector2<double> v1;
  if (!Vanish(le, ri, centre, &v1)) return false;
  CLine s(&centre, &v1);
  CLine to(&tl, &tr), bo(&bl, &br);
  AvoidCollapse(to, bo);
  if (!s.Cross(&to, &top)) return false;
  if (!s.Cross(&bo, &bottom)) return false;

  to.Set(&tl, &tr);
  bo.Set(&bl, &br);
  AvoidCollapse(to, bo);
  CVector2<double> v2;
  if (!Vanish(to, bo, centre, &v2)) return false;
  s.Set(&centre, &v2);
  le.Set(&tl, &bl);
  ri.Set(&tr, &br);
  AvoidCollapse(le, ri);
  if (!s.Cross(&le, &left)) return false;
  return s.Cross(&ri, &right);
}

bool CPerspGrid::Interpolate(Grid& dst, Grid& src, int m, int cx, int cy, int h) {
  const size_t c = size_t(cy) * size_t(m) + size_t(cx);
  const size_t hm = size_t(h) * size_t(m);
  const size_t t = c - hm, b = c + hm;
  const size_t tl = t - h, tr = t + h, bl = b - h, br = b + h, l = c - h, r = c + h;
  src[t].Set((src[tl].x + src[tr].x) * 0.5, (src[tl].y + src[tr].y) * 0.5);
  src[b].Set((src[bl].x + src[br].x) * 0.5, (src[bl].y + src[br].y) * 0.5);
  src[l].Set((src[tl].x + src[bl].x) * 0.5, (src[tl].y + src[bl].y) * 0.5);
  src[r].Set((src[tr].x + src[br].x) * 0.5, (src[tr].y + src[br].y) * 0.5);
  src[c].Set((src[tl].x + src[tr].x) * 0.5, (src[tl].y + src[bl].y) * 0.5);
  return SubDivMesh(dst[tl], dst[tr], dst[bl], dst[br], dst[c], dst[t], dst[b], dst[l], dst[r]);
}

bool CPerspGrid::Export(int level, const CTexmapVertex& quad, std::vector<CTexmapVertex>& cells) {
  if (!IsConvex(&quad)) return false;
  // The grid has (2^level + 1)^2 points: beyond this it would not fit in memory.
  if (level > kMaxLevel) return false;
  int n = 1;
  for (int k = 0; k < level; ++k) n *= 2;
  const int m = n + 1;
  Grid dst(size_t(m) * size_t(m)), src(size_t(m) * size_t(m));
  const int corner[4] = {0, n, m * m - 1, m * n};
  for (int i = 0; i < 4; ++i) {
    const TTexmapVertex& q = *quad.Vertex(i);
    dst[size_t(corner[i])].Set(q.x, q.y);
    src[size_t(corner[i])].Set(q.u, q.v);
  }
  int h = n;
  for (int k = 0; k < level; ++k) {
    h /= 2;
    const int squares = 1 << k;
    for (int r = 0; r < squares; ++r) {
      for (int c = 0; c < squares; ++c) {
        if (!Interpolate(dst, src, m, 2 * h * c + h, 2 * h * r + h, h)) return false;
      }
    }
  }
  cells.reserve(cells.size() + size_t(n) * size_t(n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      CTexmapVertex cell;
      const size_t i0 = size_t(r) * m + c, i1 = i0 + 1, i2 = i1 + m, i3 = i0 + m;
      for (size_t i : {i0, i1, i2, i3}) cell.Add(dst[i].x, dst[i].y, src[i].x, src[i].y);
      cells.push_back(cell);
    }
  }
  return true;
}

}  // namespace kelm
