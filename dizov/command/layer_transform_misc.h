// Growing a layer image and/or its mask before a transform step writes into it, so that the
// transformed content fits, and moving the transform geometry into the grown image's
// coordinates. Left and top growth come in whole 128-pixel tiles so the tile grid stays
// aligned with the offset; right and bottom growth are exact.
//
// Coordinates are those of the image being grown: the caller has already taken the image's
// offset off the geometry. A null layer or mask is neither tested nor grown.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"

namespace kelm {

class CDizovLayer;
class CDizovLayerMask;
class CDizovViewFloating;

class CLayerTransformMisc {
 public:
  // No image side grows past this: a transform sending content further away (or a geometry
  // with a non-finite coordinate) grows nothing, moves nothing and answers false, and the
  // caller skips that image.
  static constexpr int kMaxSide = 65536;

  CLayerTransformMisc() = delete;

  // For a w x h rectangle centred on (cx, cy) and turned by angle radians; the left and top
  // growth are added to the centre.
  static bool RotateExpand(double& cx, double& cy, double w, double h, double angle,
                           CDizovLayer* layer, CDizovLayerMask* mask);
  // For the four free corners, then moved by the growth, which is reported (0, 0 when nothing
  // grew).
  static bool FreeTransformExpand(CDizovViewFloating* floating, CDizovLayer* layer,
                                  CDizovLayerMask* mask, int& left, int& top);
  // For every mesh point, then moved by the growth, which is reported.
  static bool MeshTransformExpand(CDizovViewFloating* floating, CDizovLayer* layer,
                                  CDizovLayerMask* mask, int& left, int& top);
  static void FreeTransformRevert(CDizovViewFloating* floating, int dx, int dy);
  static void MeshTransformRevert(CDizovViewFloating* floating, int dx, int dy);

  // The growth for a point set without growing anything: false when it would pass kMaxSide
  // or a point is not finite.
  struct TGrowth {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool None() const { return top == 0 && bottom == 0 && left == 0 && right == 0; }
  };
  static bool Growth(const std::vector<CVector2<double>>& points, const CDizovLayer* layer,
                     const CDizovLayerMask* mask, TGrowth& out);

  // For a width x height image whose pixels inside `cleared` were all set to 0 and which then
  // grows by g: one byte per cell of the grown image, CMipmapBoostKnownCells::kZero where the
  // cell holds only zeros after the growth (its whole 128 x 128 storage inside the image and
  // inside `cleared`; or, for a cell of the last column or row cut by the image's edge, which a
  // growth by whole cells on the left and top leaves 0 past that edge, its pixels inside the
  // image), else 0. Empty when nothing grows.
  static std::vector<char> ClearedCells(int width, int height, const NRECT& cleared,
                                        const TGrowth& g);
};

}  // namespace kelm
