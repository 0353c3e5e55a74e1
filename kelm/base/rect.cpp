/*
 * Computes intersections, unions, grid alignment, fitting and splitting of rectangles, mostly on
 * wrapping 32-bit integers. Intersection works one axis at a time through AndSpan, and a result
 * without area becomes the all-zero rectangle, which the unions then skip. NRECTS relies on both:
 * it grows its union as pieces are added, and clips pieces to grid cells before joining them.
 * Methods that move a left or top edge adjust the size from the old position first, so that the
 * opposite edge stays put.
 */
#include "kelm/base/rect.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace kelm {

namespace {

// Narrowing of a wider intermediate, wrapping like the 32-bit sums do.
constexpr int32_t Narrow(int64_t v) { return static_cast<int32_t>(v); }

// Truncation of a double to int that stays defined out of range: saturates, NaN gives 0.
int SaturateToInt(double v) {
  // NaN is the only value unequal to itself. It has to be caught here because it would pass both
  // range tests below and reach the cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// One axis of the intersection: start and length, length 0 when the spans do not overlap.
// `first` is the span with the smaller start (b when the starts are equal).
void AndSpan(int a0, int aLen, int b0, int bLen, int& start, int& len) {
  const bool aFirst = a0 < b0;
  const int l0 = aFirst ? a0 : b0, lLen = aFirst ? aLen : bLen;
  const int r0 = aFirst ? b0 : a0, rLen = aFirst ? bLen : aLen;
  const int lEnd = Wrap32Add(l0, lLen), rEnd = Wrap32Add(r0, rLen);
  start = 0;
  len = 0;
  // The earlier span ends inside the later one: 0..10 against 4..24 gives start 4, length 6. Spans
  // that only touch also come here and get length 0.
  if (r0 <= lEnd && lEnd <= rEnd) {
    start = r0;
    len = Wrap32Sub(lEnd, r0);
  } else if (rEnd <= lEnd) {
    start = r0;
    len = rLen;
  }
}

}  // namespace

bool NRECT::OverwrapEdge(int a0, int a1, int b0, int b1) {
  if (a0 > a1) std::swap(a0, a1);
  if (b0 > b1) std::swap(b0, b1);
  // The operands are not interchangeable: [0, 10] against [2, 4] is true, [2, 4] against [0, 10]
  // is false.
  return (a0 == b0 && a1 == b1) || (a0 < b0 && b0 < a1) || (a0 < b1 && b1 < a1);
}

bool NRECT::Adjacent(const NRECT* r) const {
  if (y == r->Bottom() && OverwrapEdge(x, Right(), r->x, r->Right())) return true;
  if (Bottom() == r->y && OverwrapEdge(x, Right(), r->x, r->Right())) return true;
  if (x == r->Right() && OverwrapEdge(y, Bottom(), r->y, r->Bottom())) return true;
  if (Right() == r->x && OverwrapEdge(y, Bottom(), r->y, r->Bottom())) return true;
  return false;
}

void NRECT::GetAnd(const NRECT* a, const NRECT* b) {
  // Into a temporary: callers intersect a rectangle with another in place (r.GetAnd(&r, &o)).
  NRECT t;
  AndSpan(a->x, a->width, b->x, b->width, t.x, t.width);
  AndSpan(a->y, a->height, b->y, b->height, t.y, t.height);
  // One empty axis empties the whole result, so the other axis's start and length must not
  // survive.
  if (t.width <= 0 || t.height <= 0) t.SetNull();
  *this = t;
}

int NRECT::PosAlign(int v, int n) {
  if (n <= 0) return v;
  if (v > 0) return v - v % n;
  if (v % n == 0) return v;
  // The remainder of a negative v is negative or zero, so plain truncation would round up towards
  // zero. For v = -5, n = 4: -5 - 4 + 1 = -8.
  return Narrow(int64_t{v} - n - v % n);
}

int NRECT::SizeAlign(int v, int n) {
  if (n <= 0) return v;
  const int r = v % n;
  if (r != 0) return Narrow(int64_t{v} + (n - r));
  return v;
}

void NRECT::Align(int nx, int ny) {
  if (nx <= 0 || ny <= 0 || IsNull()) return;
  const int ax = PosAlign(x, nx), ay = PosAlign(y, ny);
  // The size first takes in the distance the start moves back, then rounds up. With x = 5, width =
  // 10, nx = 8: ax = 0, 5 + 10 = 15, rounded to 16, so 0..16 still covers 5..15. x and y must keep
  // their old values until both sizes are computed.
  width = SizeAlign(Wrap32Add(Wrap32Sub(x, ax), width), nx);
  height = SizeAlign(Wrap32Add(Wrap32Sub(y, ay), height), ny);
  x = ax;
  y = ay;
}

void NRECT::Mul(int n) {
  x = Wrap32Mul(x, n);
  y = Wrap32Mul(y, n);
  width = Wrap32Mul(width, n);
  height = Wrap32Mul(height, n);
}

void NRECT::Div(int n) {
  // Besides division by zero, this keeps out INT_MIN / -1, which overflows.
  if (n <= 0) return;
  x /= n;
  y /= n;
  width /= n;
  height /= n;
}

void NRECT::Extend(int dx, int dy) {
  if (IsNull()) return;
  x = Wrap32Sub(x, dx);
  y = Wrap32Sub(y, dy);
  // Twice dx, because the left edge has already moved by dx: x = 10, width = 4, dx = 3 becomes x =
  // 7, width = 10. A negative dx shrinks, and nothing stops the width from going below zero.
  width = Wrap32Add(width, Wrap32Mul(2, dx));
  height = Wrap32Add(height, Wrap32Mul(2, dy));
}

void NRECT::Add(const NRECT* r) {
  if (r->IsNull()) return;
  if (IsNull()) {
    *this = *r;
    return;
  }
  // Left and top are settled first, since the right and bottom tests further down measure from the
  // new origin. Adding 4..24 to 10..15 gives width 11 at x = 4, then width 20.
  if (x > r->x) {
    width = Wrap32Add(width, Wrap32Sub(x, r->x));
    x = r->x;
  }
  if (y > r->y) {
    height = Wrap32Add(height, Wrap32Sub(y, r->y));
    y = r->y;
  }
  if (r->Right() > Right()) width = Wrap32Sub(r->Right(), x);
  if (r->Bottom() > Bottom()) height = Wrap32Sub(r->Bottom(), y);
}

void NRECT::Add(int px, int py) {
  if (IsNull()) {
    Set(px, py, 1, 1);
    return;
  }
  if (x > px) {
    width = Wrap32Add(width, Wrap32Sub(x, px));
    x = px;
  }
  if (y > py) {
    height = Wrap32Add(height, Wrap32Sub(y, py));
    y = py;
  }
  // The right edge is exclusive, so a pixel lying exactly on it is still outside: 10..15 with px =
  // 15 grows to width 6.
  if (Right() <= px) width = Wrap32Sub(Wrap32Add(px, 1), x);
  if (Bottom() <= py) height = Wrap32Sub(Wrap32Add(py, 1), y);
}

void NRECT::Adjust(int& x, int& y, int& w, int& h) {
  if (w < 0) {
    // The start moves while w is still negative: x = 10, w = -4 becomes x = 6, w = 4.
    x = Wrap32Add(x, w);
    w = Wrap32Neg(w);
  }
  if (h < 0) {
    y = Wrap32Add(y, h);
    h = Wrap32Neg(h);
  }
}

void FRECT::Add(double px, double py) {
  if (IsNull()) {
    Set(px, py, 0, 0);
    return;
  }
  if (x > px) {
    width += x - px;
    x = px;
  }
  if (y > py) {
    height += y - py;
    y = py;
  }
  // No extra 1 as in the integer version: points (2, 3) and (5, 1) give width 3 and height 2.
  if (px > x + width) width = px - x;
  if (py > y + height) height = py - y;
}

void NRECTS::Add(const NRECT* r) {
  if (r->IsNull()) return;
  const NRECT copy = *r;  // r may point into our own list
  rects.push_back(copy);
  // Reads the copy, as push_back may have reallocated the storage r pointed into.
  rect.Add(&copy);
}

void NRECTS::Add(const NRECTS& other) {
  // By index over the starting count, so that adding a list to itself stays defined.
  const size_t n = other.rects.size();
  for (size_t i = 0; i < n; ++i) Add(&other.rects[i]);
}

NRECT NRECTS::Rect(int w, int h) const {
  const NRECT area(0, 0, w, h);
  return NRECT::And(&rect, &area);
}

std::vector<NRECT> NRECTS::Rects(int w, int h, int cw, int ch) const {
  std::vector<NRECT> out;
  if (cw <= 0 || ch <= 0) return out;
  // Rounds up so that a partial last row counts: h = 100, ch = 32 gives 4 rows. The sum is 64-bit
  // because h + ch can exceed an int.
  const int64_t rows = h > 0 ? (int64_t{h} + ch - 1) / ch : 0;
  const int64_t cols = w > 0 ? (int64_t{w} + cw - 1) / cw : 0;
  const NRECT area(0, 0, w, h);
  for (int64_t r = 0; r < rows; ++r) {
    for (int64_t c = 0; c < cols; ++c) {
      NRECT cell(Narrow(c * cw), Narrow(r * ch), cw, ch);
      cell.GetAnd(&cell, &area);
      NRECT join;
      for (const NRECT& piece : rects) {
        const NRECT part = NRECT::And(&piece, &cell);
        if (!part.IsNull()) join.Add(&part);
      }
      // Cells that no piece reaches leave no entry, so a position in the result does not identify
      // a cell.
      if (!join.IsNull()) out.push_back(join);
    }
  }
  return out;
}

void FitRect(int boxW, int boxH, int srcW, int srcH, NRECT* out) {
  const double s = srcH == 0 ? 1.0 : static_cast<double>(srcW) / srcH;
  const double b = boxH == 0 ? 1.0 : static_cast<double>(boxW) / boxH;
  // A box wider in proportion than the source is limited by its height: a 200 x 100 box with a
  // square source gives 100 x 100.
  if (b > s)
    out->Set(0, 0, SaturateToInt(s * boxH), boxH);
  else
    out->Set(0, 0, boxW, SaturateToInt(boxW / s));
}

NRECT FitRect(int boxW, int boxH, int srcW, int srcH) {
  NRECT r;
  FitRect(boxW, boxH, srcW, srcH, &r);
  return r;
}

void MinRotRect(const NRECT* r, double angle, double* w, double* h) {
  *w = 0;
  *h = 0;
  const double hw = r->width * 0.5, hh = r->height * 0.5;
  const double c = std::cos(angle), s = std::sin(angle);
  const double corners[4][2] = {{hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
  for (const auto& p : corners) {
    const double tx = p[0] * c - p[1] * s;
    const double ty = p[0] * s + p[1] * c;
    // The corners are taken around the centre, so the full extent is twice the farthest distance
    // from it.
    if (2 * std::fabs(tx) > *w) *w = 2 * std::fabs(tx);
    if (2 * std::fabs(ty) > *h) *h = 2 * std::fabs(ty);
  }
}

bool DifRect(const NRECT* pa, const NRECT* pb, std::vector<NRECT>& out, int* code) {
  // Copies, so that appending to out cannot invalidate a or b if they are elements of it.
  const NRECT a = *pa, b = *pb;
  if (b.IsNull()) {
    out.push_back(a);
    *code = 0;
    return true;
  }
  if (a == b) {
    *code = 1;
    return false;
  }
  const int aR = a.Right(), aB = a.Bottom(), bR = b.Right(), bB = b.Bottom();
  if (bB < a.y || bR < a.x || aR < b.x || aB < b.y) {
    out.push_back(a);
    *code = 2;
    return true;
  }

  const bool xIn = a.x <= b.x && b.x < aR;
  const bool yIn = a.y <= b.y && b.y < aB;
  const bool tl = xIn && yIn;
  // Only the upper bound of bR is tested; bR >= a.x already holds because the rectangles that lie
  // apart have returned. The tests of bB rely on the same.
  const bool tr = yIn && bR < aR;
  const bool bl = xIn && bB < aB;
  const bool br = bB < aB && bR < aR;

  if (tl && tr && bl && br) {
    out.push_back(a);
    *code = 3;
    return true;
  }

  // All strips are built before the case is known, so some may have negative extents; only those
  // the matching case names are appended.
  const NRECT top(a.x, a.y, a.width, Wrap32Sub(b.y, a.y));
  const NRECT bottom(a.x, bB, a.width, Wrap32Sub(aB, bB));
  const NRECT left(a.x, a.y, Wrap32Sub(b.x, a.x), a.height);
  const NRECT right(bR, a.y, Wrap32Sub(aR, bR), a.height);
  const NRECT leftBelowTop(a.x, b.y, Wrap32Sub(b.x, a.x), Wrap32Sub(aB, b.y));
  const NRECT rightBelowTop(bR, b.y, Wrap32Sub(aR, bR), Wrap32Sub(aB, b.y));
  const NRECT leftAboveBottom(a.x, a.y, Wrap32Sub(b.x, a.x), Wrap32Sub(bB, a.y));
  const NRECT rightAboveBottom(bR, a.y, Wrap32Sub(aR, bR), Wrap32Sub(bB, a.y));
  const NRECT aboveRightOfX(b.x, a.y, Wrap32Sub(aR, b.x), Wrap32Sub(b.y, a.y));
  const NRECT belowRightOfX(b.x, bB, Wrap32Sub(aR, b.x), Wrap32Sub(aB, bB));
  const NRECT aboveLeftOfR(a.x, a.y, Wrap32Sub(bR, a.x), Wrap32Sub(b.y, a.y));
  const NRECT belowLeftOfR(a.x, bB, Wrap32Sub(bR, a.x), Wrap32Sub(aB, bB));

  auto put = [&](std::initializer_list<NRECT> pieces, int c) {
    out.insert(out.end(), pieces);
    *code = c;
    return true;
  };
  // Pairs must come before single corners, since a pair also satisfies the single tests and would
  // lose a piece there.
  if (tl && tr) return put({top, leftBelowTop, rightBelowTop}, 4);
  if (bl && br) return put({bottom, leftAboveBottom, rightAboveBottom}, 4);
  // For a = (0, 0, 10, 10) and b = (5, 2, 5, 3) the pieces are (0, 0, 5, 10), (5, 0, 5, 2) and (5,
  // 5, 5, 5): area 85, which is 100 less b's 15.
  if (tl && bl) return put({left, aboveRightOfX, belowRightOfX}, 4);
  if (tr && br) return put({right, aboveLeftOfR, belowLeftOfR}, 4);
  if (tl) return put({top, leftBelowTop}, 5);
  if (bl) return put({bottom, leftAboveBottom}, 5);
  if (tr) return put({top, rightBelowTop}, 5);
  if (br) return put({bottom, rightAboveBottom}, 5);

  // No corner of b inside a. Besides b covering three sides of a, this is also where b crosses
  // a as a band or only touches an edge of a; all take the first strip of positive extent.
  if (a.y < b.y) return put({top}, 6);
  if (aB > bB) return put({bottom}, 6);
  if (a.x < b.x) return put({left}, 6);
  if (aR > bR) return put({right}, 6);
  out.push_back(a);
  *code = 7;
  return true;
}

}  // namespace kelm
