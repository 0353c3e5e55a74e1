#include "kelm/base/line.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace kelm {

namespace {

enum class Kind { kHorizontal, kVertical, kSloped };

// Coinciding points count as horizontal here.
Kind KindOf(const CLine& l) {
  if (l.y1 == l.y2) return Kind::kHorizontal;
  if (l.x1 == l.x2) return Kind::kVertical;
  return Kind::kSloped;
}

double Slope(const CLine& l) { return (l.y2 - l.y1) / (l.x2 - l.x1); }

// Foot of the perpendicular from p onto a sloped line.
CVector2<double> SlopedFoot(const CLine& l, const CVector2<double>& p) {
  const double m = Slope(l);
  const double mp = -1 / m;
  const double c = l.y1 - l.x1 * m;
  const double fx = ((p.y - mp * p.x) - c) / (m - mp);
  return {fx, c + m * fx};
}

}  // namespace

bool CLine::Cross(const CLine* other, CVector2<double>* out) const {
  const CLine& l = *this;
  const CLine& k = *other;
  const Kind kl = KindOf(l), kk = KindOf(k);
  double x, y;
  if (kl == Kind::kHorizontal) {
    if (kk == Kind::kHorizontal) return false;
    if (kk == Kind::kVertical) {
      x = k.x1;
      y = l.y1;
    } else {
      x = (l.y1 - k.y1) / Slope(k) + k.x1;
      y = l.y1;
    }
  } else if (kl == Kind::kVertical) {
    if (kk == Kind::kVertical) return false;
    if (kk == Kind::kHorizontal) {
      x = l.x1;
      y = k.y1;
    } else {
      x = l.x1;
      y = (l.x1 - k.x1) * Slope(k) + k.y1;
    }
  } else {
    const double ml = Slope(l);
    if (kk == Kind::kHorizontal) {
      x = (k.y1 - l.y1) / ml + l.x1;
      y = k.y1;
    } else if (kk == Kind::kVertical) {
      x = k.x1;
      y = l.y1 + ml * (k.x1 - l.x1);
    } else {
      const double mk = Slope(k);
      if (ml == mk) return false;
      const double cl = l.y1 - l.x1 * ml;
      const double ck = k.y1 - k.x1 * mk;
      x = (ck - cl) / (ml - mk);
      y = x * ml + cl;
    }
  }
  out->Set(x, y);
  return true;
}

bool CLine::Between(const CVector2<double>* p) const {
  const CVector2<double> a(x1, y1), b(x2, y2);
  const CVector2<double> u = (*p - a).Unit(), d = (b - a).Unit();
  const CVector2<double> v = (*p - b).Unit(), e = (a - b).Unit();
  return u.Dot(d) >= 0 && v.Dot(e) >= 0;
}

bool CLine::CrossBetween(const CLine* other, const CLine* segment, CVector2<double>* out) const {
  return Cross(other, out) && segment->Between(out);
}

double CLine::VerticalDistance(const CVector2<double>* p, CVector2<double>* foot) const {
  if (x1 == x2) {
    foot->x = x1;
    if (y1 == y2) {
      foot->y = y1;
      return std::numeric_limits<double>::max();
    }
    foot->y = p->y;
    return std::fabs(x1 - p->x);
  }
  if (y1 == y2) {
    foot->Set(p->x, y1);
    return std::fabs(y1 - p->y);
  }
  *foot = SlopedFoot(*this, *p);
  const double dx = p->x - foot->x, dy = p->y - foot->y;
  const double sq = dx * dx + dy * dy;
  return sq > 0 ? std::sqrt(sq) : 0;
}

void CLine::VerticalOpposite(const CVector2<double>* p, CVector2<double>* out) const {
  CVector2<double> f;
  if (x1 == x2)
    f.Set(x1, y1 == y2 ? y1 : p->y);
  else if (y1 == y2)
    f.Set(p->x, y1);
  else
    f = SlopedFoot(*this, *p);
  out->Set(2 * f.x - p->x, 2 * f.y - p->y);
}

void CLine::MoveParallel(double d) {
  const CVector2<double> n = CVector2<double>(x2 - x1, y2 - y1).Unit().Rotate(std::numbers::pi / 2);
  x1 += n.x * d;
  y1 += n.y * d;
  x2 += n.x * d;
  y2 += n.y * d;
}

void CLine::CrossVertical(const CVector2<double>& a, const CVector2<double>& b, double x,
                          CVector2<double>& out) {
  const double m = (b.y - a.y) / (b.x - a.x);
  out.Set(x, (x - a.x) * m + a.y);
}

void CLine::CrossHorizontal(const CVector2<double>& a, const CVector2<double>& b, double y,
                            CVector2<double>& out) {
  const double m = (b.y - a.y) / (b.x - a.x);
  out.Set((y - a.y) / m + a.x, y);
}

}  // namespace kelm
