// Scan conversion of closed polygons (one contour, or several read as one shape) by the even-odd
// or the non-zero rule. Two paths:
//   fast:    one sample line per row, whole spans handed to the image's own span drawing;
//   general: 1 or 4 x osaaMag sample lines per row, their 8-bit coverage averaged per pixel,
//            then every pixel of the row's extent through opacity, airbrush falloff, texture,
//            binarisation and mask, written by one of three pixel setters (one call per pixel,
//            also for alpha 0).
// Sample lines lie 0.00123456789 below their nominal height, so a vertex exactly on a line
// counts only for the edges that go on below it.
//
// Limits: at most 255 crossings per sample line (the 256th ends the fill with false, rows drawn
// before stay); osaaMag is used clamped to 1..4; the general path refuses an image whose width
// times its sub-lines reaches 2^31. Coordinates far outside the int range are saturated.
//
// Instances (compiled in fill_polygon*.cpp): CImage8, CImage32, CImageViewWin32 and the tiled 1-,
// 8-, 16-, 32- and 64-bit images. Opacity is 0..255, or 0..65535 for the 16- and 64-bit tiled
// images. Everything is per call: concurrent fills into different images are safe.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/pixel/blt_rect.h"  // TImagePixel

namespace kelm {

// The edge table: one record per polygon edge, in insertion order, pointing into the caller's
// point lists (which must not move while the table is used).
class CPolySides {
 public:
  struct TPolySide {
    const CVector2<double>* p0 = nullptr;
    const CVector2<double>* p1 = nullptr;
    double dxdy = 0.0;     // (p1.x - p0.x) / (p1.y - p0.y); 0 for a horizontal edge
    bool xIsLong = false;  // |dx| > |dy|
    bool upper = false;    // p1.y > p0.y: runs downward; +1 in the winding count
  };

  // The fixed distance every sample line lies below its nominal height.
  static constexpr double kSampleOffset = 0.00123456789;

  void Clear() { sides_.clear(); }
  // Appends an edge with its derived fields zero (CalcSideInfo fills them).
  bool Add(const CVector2<double>* p0, const CVector2<double>* p1) {
    sides_.push_back(TPolySide{p0, p1});
    return true;
  }
  void Reserve(size_t n) { sides_.reserve(n); }
  void CalcSideInfo();
  // Appends to *dst, in table order, every edge whose closed y extent meets [y, y + h]; only the
  // end points are copied.
  void AddInside(CPolySides* dst, double y, double h) const;
  // The x where edge i crosses the sample line of nominal height y; false for a horizontal edge
  // or a line outside the edge's closed y extent. *flag is set (never cleared) for an edge whose
  // x extent is the longer one.
  bool FindIntersection(int i, double y, double* x, bool* flag) const;

  bool Upper(int i) const { return sides_[size_t(i)].upper; }
  bool XIsLong(int i) const { return sides_[size_t(i)].xIsLong; }
  int Num() const { return int(sides_.size()); }
  const TPolySide& Side(int i) const { return sides_[size_t(i)]; }
  void Get(int i, const CVector2<double>** p0, const CVector2<double>** p1, double* dxdy) const {
    const TPolySide& s = sides_[size_t(i)];
    *p0 = s.p0;
    *p1 = s.p1;
    *dxdy = s.dxdy;
  }
  void Get(int i, const CVector2<double>** p0, const CVector2<double>** p1, bool* upper) const {
    const TPolySide& s = sides_[size_t(i)];
    *p0 = s.p0;
    *p1 = s.p1;
    *upper = s.upper;
  }

 private:
  std::vector<TPolySide> sides_;
};

using TPolygon = std::vector<CVector2<double>>;
using TPolygonList = std::vector<TPolygon>;

// One contour, closed from the last point to the first. False for fewer than 3 points, for a
// polygon wholly above or below the image, or when the kernel fails.
template <class I>
bool FillPolygon(const CPolygonInfo* info, I* image, const TPolygon& points,
                 TImagePixel<I> color, int opacity);
// Several contours filled as one shape (rings, holes); contours of fewer than 3 points are
// skipped. False only when the kernel fails.
template <class I>
bool FillPolygon(const CPolygonInfo* info, I* image, const TPolygonList& contours,
                 TImagePixel<I> color, int opacity);

// The kernels: rows y0..y1 inclusive from a prepared edge table (CalcSideInfo need not have
// run). False when a sample line meets a 256th crossing or the coverage buffer cannot be had.
template <class I>
bool FillPolygonEO_Fast(const CPolygonInfo* info, I* image, const CPolySides& sides,
                        TImagePixel<I> color, int opacity, int y0, int y1);
template <class I>
bool FillPolygonNZ_Fast(const CPolygonInfo* info, I* image, const CPolySides& sides,
                        TImagePixel<I> color, int opacity, int y0, int y1);
template <class I>
bool FillPolygonEO(const CPolygonInfo* info, I* image, const CPolySides& sides,
                   TImagePixel<I> color, int opacity, int y0, int y1);
template <class I>
bool FillPolygonNZ(const CPolygonInfo* info, I* image, const CPolySides& sides,
                   TImagePixel<I> color, int opacity, int y0, int y1);

}  // namespace kelm
