// The liquify dab's pieces shared by the per-pixel rule (PixelSetLiquify_Inline), the row kernel
// of the large dabs and the dab itself: where a pixel samples the field, the divisor, and a dab
// that reads only the part of the field its sample points reach.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/fill/fill_circle_info.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/image/img_64.h"

namespace kelm {

// Sample point S of pixel (x, y) for a dab centred on pixel (cx, cy); false for the types that
// move nothing. dirX, dirY: the unit motion in 16.16.
inline bool LiquifySample(TLiquifyType type, int x, int cx, int y, int cy, int dirX, int dirY,
                          int64_t& sx, int64_t& sy) {
  switch (type) {
    case LIQUIFY_EXPANSION:
      sx = x + (int64_t{cx} - x) * 12 / 10;
      sy = y + (int64_t{cy} - y) * 12 / 10;
      return true;
    case LIQUIFY_CONTRACTION:
      sx = x + (int64_t{x} - cx) * 12 / 10;
      sy = y + (int64_t{y} - cy) * 12 / 10;
      return true;
    case LIQUIFY_PUSH:
      sx = x - (dirX >> 15);
      sy = y - (dirY >> 15);
      return true;
    case LIQUIFY_ROTATE_RIGHT:
    case LIQUIFY_ROTATE_LEFT: {
      const double a = type == LIQUIFY_ROTATE_RIGHT ? -0.5 : 0.5;
      const double dx = double(x) - cx, dy = double(y) - cy;
      sx = cx + int64_t(dx * std::cos(a) - dy * std::sin(a));
      sy = cy + int64_t(dx * std::sin(a) + dy * std::cos(a));
      return true;
    }
    default:
      return false;
  }
}

// The divisor of a pixel at opacity v: the strength's term (five times it to contract), for
// push that over the radius (radius 0 taken as 1) but at least v. 0: nothing moves.
struct CLiquifyDivisor {
  int64_t k = 0;
  bool push = false;
  CLiquifyDivisor(TLiquifyType type, int strength, int radius) {
    if (type == LIQUIFY_ROTATE_RIGHT || type == LIQUIFY_ROTATE_LEFT) {
      k = ((int64_t{strength} * -1792) / 100) * 2000 + 4096000;
      return;
    }
    const int64_t k5 = ((int64_t{strength} * -1984) / 100) * 2000 + 4096000;
    if (type == LIQUIFY_CONTRACTION) {
      k = 5 * k5;
    } else if (type == LIQUIFY_PUSH) {
      k = 5 * k5 / std::max(radius, 1);
      push = true;
    } else {
      k = k5;
    }
  }
  int64_t At(int v) const { return push ? std::max<int64_t>(k, v) : k; }
};

// Unit motion (dx, dy) in 16.16, as the dab's pixels take it.
inline void LiquifyDirection(double dx, double dy, int& dirX, int& dirY) {
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0.0) {
    dx /= len;
    dy /= len;
  }
  dirX = int(dx * 65536.0);
  dirY = int(dy * 65536.0);
}

// What the row kernel needs of a dab; the window holds every sample point of its pixels that a
// snapshot would not read as 0.
struct CLiquifyRowDab {
  const CLiquifyWindow* window = nullptr;
  TLiquifyType type = LIQUIFY_EXPANSION;
  int cx = 0, cy = 0, radius = 0, strength = 0, dirX = 0, dirY = 0;
};

// PixelSetLiquify_Inline over pixels x0 .. x0 + n - 1 of row y (d their displacements, vs their
// opacities; an opacity of 0 leaves a pixel as it is, as the rule does).
void LiquifyRow(const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs, int n, int x0, int y);

// LiquifyRow with the lanes of one level: 1 the portable ones, 2 AVX2, 3 AVX-512 (LiquifyRow
// takes the widest the processor has). False, with nothing written, where the processor lacks the level.
bool LiquifyRowAt(int level, const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs, int n,
                  int x0, int y);

// The large kernel's liquify rows of one tile (FillLargeImpl's rows with the window of dab; prm
// and info as that kernel has them), the same displacements: each pixel's opacity read from a
// stamp of the dab's falloff kept per thread (made again only when the falloff entries, the
// opacity, the radius or the ramp change), four pixels a step in AVX2, eight in AVX-512. False,
// with nothing written, where the tile needs the general rows: a mask tile or texture, no falloff
// table, a radius past the stamp's, a type other than expansion, contraction and push, quotients
// past the lanes' bounds, or a processor without AVX2 and FMA.
bool LiquifyLargeTile(const CLiquifyRowDab& dab, const CCircleInfo<TBpp64>& info, CImage64* tile,
                      const CFillCircleTiledParam& prm);

// LiquifyLargeTile with the rows of one level: 2 AVX2 and FMA, 3 AVX-512 (LiquifyLargeTile takes
// the widest the processor has). False, with nothing written, also where the processor lacks the
// level.
bool LiquifyLargeTileAt(int level, const CLiquifyRowDab& dab, const CCircleInfo<TBpp64>& info,
                        CImage64* tile, const CFillCircleTiledParam& prm);

// The sample points of every pixel of box, as a rectangle: each coordinate of S is monotone in x
// and in y for every type (the expansion's x + trunc(1.2 (cx - x)) never rises with x; rotation
// truncates a rounded linear form), so the four corners bound it. Null for the types that move
// nothing.
NRECT LiquifyReach(TLiquifyType type, const NRECT& box, int cx, int cy, int dirX, int dirY);

// A liquify dab on field: as FillCircleTiled with c->liquify a snapshot of field holding the
// cells `box` touches (box: the dab's box within the field; nothing else is read as other
// than 0), but only the part of those cells the dab's sample points reach is copied, into a
// buffer kept per thread. The call clears c->liquify; c->liquifyWindow points at the copy only
// while it runs.
bool FillLiquifyDab(CCircleInfo<TBpp64>* c, CTiledImage64* field, const CCirclePos& pos,
                    const NRECT& box, const CMaskTexture8& mt);

}  // namespace kelm
