// Integer and floating rectangles, the rectangle list, and the few free functions that fit,
// turn and split rectangles.
//
// NRECT's right and bottom edges are exclusive. The all-zero rectangle is the only value that
// stands for "no area": unions skip it, alignment keeps it, empty intersections produce it.
//
// Coordinates are plain 32-bit values and sums such as x + width are not range-checked: they
// wrap modulo 2^32 (computed through unsigned arithmetic, so never undefined behaviour). Real
// image coordinates stay far from that range.
#pragma once

#include <cstdint>
#include <vector>

namespace kelm {

// Two's-complement wrapping arithmetic on int32 without signed overflow.
constexpr int32_t Wrap32Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Wrap32Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Wrap32Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Wrap32Neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// The integer point.
struct NPOS {
  int32_t x = 0;
  int32_t y = 0;
  friend constexpr bool operator==(const NPOS&, const NPOS&) = default;
};

struct NRECT {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr NRECT() = default;
  constexpr NRECT(int x_, int y_, int w, int h) : x(x_), y(y_), width(w), height(h) {}
  constexpr NRECT(int w, int h) : width(w), height(h) {}
  explicit constexpr NRECT(const NRECT* r) : NRECT(*r) {}
  constexpr NRECT(const NRECT* r, int dx, int dy)
      : x(Wrap32Add(r->x, dx)), y(Wrap32Add(r->y, dy)), width(r->width), height(r->height) {}

  friend constexpr bool operator==(const NRECT&, const NRECT&) = default;

  void Set(int x_, int y_, int w, int h) { x = x_, y = y_, width = w, height = h; }
  void Set(int w, int h) { Set(0, 0, w, h); }
  void Set(const NRECT* r) { *this = *r; }
  void SetNull() { Set(0, 0, 0, 0); }
  void Move(int dx, int dy) { x = Wrap32Add(x, dx), y = Wrap32Add(y, dy); }

  bool IsNull() const { return x == 0 && y == 0 && width == 0 && height == 0; }
  bool Same(int w, int h) const { return x == 0 && y == 0 && width == w && height == h; }
  bool Same(const NRECT* r) const { return *this == *r; }

  int Left() const { return x; }
  int Top() const { return y; }
  int Right() const { return Wrap32Add(x, width); }
  int Bottom() const { return Wrap32Add(y, height); }
  double CenterX() const { return x + width * 0.5; }
  double CenterY() const { return y + height * 0.5; }
  // The 32-bit product, wrapping when it does not fit.
  int Size() const { return Wrap32Mul(width, height); }

  bool Inside(int px, int py) const { return x <= px && px < Right() && y <= py && py < Bottom(); }
  bool Inside(const NRECT* r) const {
    return x <= r->x && y <= r->y && r->Right() <= Right() && r->Bottom() <= Bottom();
  }

  // True when r shares a piece of an edge with this rectangle (one-sided span test, see
  // OverwrapEdge).
  bool Adjacent(const NRECT* r) const;
  // [a0, a1] against [b0, b1], each first ordered: equal spans, or b starting or ending strictly
  // inside a.
  static bool OverwrapEdge(int a0, int a1, int b0, int b1);

  // This rectangle becomes the intersection of a and b (null when they do not overlap; touching
  // edges do not overlap). Either operand may be this rectangle itself.
  void GetAnd(const NRECT* a, const NRECT* b);
  static NRECT And(const NRECT* a, const NRECT* b) {
    NRECT r;
    r.GetAnd(a, b);
    return r;
  }

  // Grid sizes must be positive; a non-positive one leaves the value as it is.
  static int PosAlign(int v, int n);   // floor to a multiple of n
  static int SizeAlign(int v, int n);  // v + (n - v mod n) when v mod n != 0 (truncated mod)
  void Align(int n) { Align(n, n); }
  void Align(int nx, int ny);          // grows outward to the grid; a null rectangle stays null
  void Mul(int n);
  void Div(int n);                     // truncating toward zero
  // Pixel rectangle to the range of grid cells it touches (first column, first row, columns, rows).
  void AlignDiv(int n) {
    Align(n, n);
    Div(n);
  }

  void Extend(int dx, int dy);
  // Union; a null r changes nothing and a null target becomes r.
  void Add(const NRECT* r);
  // Union with the pixel [px, px + 1) x [py, py + 1).
  void Add(int px, int py);

  // Makes w and h non-negative, keeping the covered span.
  static void Adjust(int& x, int& y, int& w, int& h);
};

// Rectangle of doubles that grows point by point; empty when width or height is negative.
// A width of 0 is a single column of points, not empty.
struct FRECT {
  double x = 0;
  double y = 0;
  double width = -1;
  double height = -1;

  constexpr FRECT() = default;
  constexpr FRECT(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

  void Set(double x_, double y_, double w, double h) { x = x_, y = y_, width = w, height = h; }
  void SetNull() { Set(0, 0, -1, -1); }
  bool IsNull() const { return width < 0 || height < 0; }
  // Grows to include the point exactly (no extra pixel).
  void Add(double px, double py);
  double Left() const { return x; }
  double Top() const { return y; }
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
};

// Rectangles in the order added, with their union.
struct NRECTS {
  NRECT rect;                // union of rects; null when nothing was added
  std::vector<NRECT> rects;

  void SetNull() {
    rect.SetNull();
    rects.clear();
  }
  bool IsNull() const { return rect.IsNull(); }
  // Null rectangles are skipped.
  void Add(const NRECT* r);
  void Add(const NRECT& r) { Add(&r); }
  void Add(const NRECTS& other);
  std::vector<NRECT> Rects() const { return rects; }
  // The union clipped to (0, 0, w, h).
  NRECT Rect(int w, int h) const;
  // Per cell of a cw x ch grid over (0, 0, w, h), row-major: the union of the list's parts in
  // that cell, when any.
  std::vector<NRECT> Rects(int w, int h, int cw, int ch) const;
};

// The largest rectangle of the source's aspect ratio inside the box, at (0, 0). A zero height
// counts as ratio 1.
void FitRect(int boxW, int boxH, int srcW, int srcH, NRECT* out);
NRECT FitRect(int boxW, int boxH, int srcW, int srcH);

// Size of the bounding box of r's extent (position ignored) turned by angle radians.
void MinRotRect(const NRECT* r, double angle, double* w, double* h);

// Appends pieces covering a outside b and stores which case applied in *code:
// 0 b null (a), 1 equal (nothing, result false), 2 apart (a), 3 b inside a (a itself),
// 4 two corners of b inside a (three pieces), 5 one corner (two pieces),
// 6 no corner: the first strip of top, bottom, left, right with positive extent,
// 7 b covers a (a itself). Pieces may have zero size where edges coincide.
bool DifRect(const NRECT* a, const NRECT* b, std::vector<NRECT>& out, int* code);

}  // namespace kelm
