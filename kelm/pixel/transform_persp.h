// The perspective transform: the source rectangle mapped onto a convex quad as the perspective
// image of a flat rectangle. A grid of (2^level + 1)^2 destination points is built by recursive
// projective subdivision: every new point is the crossing of two straight lines (diagonals, and
// lines through the vanishing points of opposite sides), never an average, and never a
// per-pixel homography; the matching source points are plain averages. Each of the
// 2^level x 2^level cells is then texture-mapped, the kernel interpolating inside it.
//
// Refused (false, nothing appended or drawn): a quad that is not convex (CPoints::Convex must
// give 1), a needed crossing that does not exist, and a level above kMaxLevel (the grid would
// need (2^level + 1)^2 points). Callers then fall back to the free transform.
//
// Opposite sides whose directions differ by less than 0.05 degrees count as parallel (the
// angles are compared unwrapped, so directions near 0 and near 360 degrees are not), and sides
// within 0.05 degrees of vertical are made exactly vertical before any crossing (the line
// through the centre is never snapped). Where two squares of a pass share a side, the later
// square's midpoint is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/base/line.h"
#include "kelm/base/vector2.h"
#include "kelm/pixel/texmap.h"

namespace kelm {

// The type-free part, shared by every instance.
struct CPerspGrid {
  using Grid = std::vector<CVector2<double>>;
  static constexpr int kMaxLevel = 10;

  static bool Export(int level, const CTexmapVertex& quad, std::vector<CTexmapVertex>& cells);
  static bool IsConvex(const CTexmapVertex* quad);
  // One square of half size h centred at column cx, row cy of grids of row length m.
  static bool Interpolate(Grid& dst, Grid& src, int m, int cx, int cy, int h);
  // The projective centre and side midpoints of the square tl, tr, bl, br.
  static bool SubDivMesh(const CVector2<double>& tl, const CVector2<double>& tr,
                         const CVector2<double>& bl, const CVector2<double>& br,
                         CVector2<double>& centre, CVector2<double>& top,
                         CVector2<double>& bottom, CVector2<double>& left,
                         CVector2<double>& right);
  static void AvoidCollapse(CLine& a, CLine& b);
  // The two angle tests of the subdivision: a line within 0.05 degrees of vertical, and two
  // lines whose directions (unwrapped, in [0, 360)) differ by less than 0.05 degrees. Lines far
  // from either (over half a degree) are answered from their coordinates without an arctangent;
  // the ...ByAngle forms always take the angles.
  static bool NearVertical(const CLine& l);
  static bool NearVerticalByAngle(const CLine& l);
  static bool SameDirection(const CLine& a, const CLine& b);
  static bool SameDirectionByAngle(const CLine& a, const CLine& b);
};

template <class Dst, class Src>
struct CFreeTransformPersp {
  int32_t level = 6;  // halving passes: 2^level cells per side (0 or less: one)

  bool Export(const CTexmapVertex& quad, std::vector<CTexmapVertex>& cells) const {
    return CPerspGrid::Export(level, quad, cells);
  }
  bool IsConvex(const CTexmapVertex* quad) const { return CPerspGrid::IsConvex(quad); }
  bool Interpolate(CPerspGrid::Grid& dst, CPerspGrid::Grid& src, int m, int cx, int cy,
                   int h) const {
    return CPerspGrid::Interpolate(dst, src, m, cx, cy, h);
  }
  bool SubDivMesh(const CVector2<double>& tl, const CVector2<double>& tr,
                  const CVector2<double>& bl, const CVector2<double>& br,
                  CVector2<double>& centre, CVector2<double>& top, CVector2<double>& bottom,
                  CVector2<double>& left, CVector2<double>& right) const {
    return CPerspGrid::SubDivMesh(tl, tr, bl, br, centre, top, bottom, left, right);
  }
  void AvoidCollapse(CLine& a, CLine& b) const { CPerspGrid::AvoidCollapse(a, b); }
  // The result of Export; the cells are drawn without a mask only when it is true.
  bool Blt(const CTexmapInfo* info, Dst* dst, const Src* src, const CTexmapVertex& quad) const {
    std::vector<CTexmapVertex> cells;
    if (!Export(quad, cells)) return false;
    for (const CTexmapVertex& c : cells) Texmap<Dst, Src>(info, dst, src, nullptr, &c);
    return true;
  }
};

}  // namespace kelm
