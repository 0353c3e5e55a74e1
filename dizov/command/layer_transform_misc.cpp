/*
 * Finds how far a set of transformed points sticks out of a layer image and its mask, enlarges
 * both by that amount and shifts the geometry to match. The three expanding methods differ only in
 * the points they gather; Growth does the measuring and changes no image, and the images are
 * touched only once it has answered true. The left and top growth handed back is what the revert
 * methods later need to put the floating back. ClearedCells stands apart: it takes a growth
 * already worked out and marks which cells of the larger image are known to be zero.
 */
#include "dizov/command/layer_transform_misc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/math_points.h"
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

namespace {

// Growth past the right or bottom edge: ceil(edge) - size, or 0 when inside. Called with finite
// edges that the caller has bounded, so the ceil fits an int.
int FarGrowth(double edge, int size) {
  // An edge at 300.2 on a 300 wide image gives 301 - 300 = 1; an edge at exactly 300 gives 0.
  return edge > double(size) ? int(std::ceil(edge)) - size : 0;
}

std::vector<CVector2<double>> FloatingCorners(const CDizovViewFloating& f) {
  std::vector<CVector2<double>> pts;
  for (int i = 0; i < 4; ++i) pts.push_back(*f.FreeV(i));
  return pts;
}

std::vector<CVector2<double>> FloatingMeshPoints(const CDizovViewFloating& f) {
  std::vector<CVector2<double>> pts;
  for (int y = 0; y < f.state.meshH; ++y) {
    for (int x = 0; x < f.state.meshW; ++x) pts.push_back(*f.Mesh(x, y));
  }
  return pts;
}

void ApplyGrowth(const CLayerTransformMisc::TGrowth& g, CDizovLayer* layer,
                 CDizovLayerMask* mask) {
  if (layer != nullptr) {
    // The offset goes down by what was added on the left and top, so old pixels keep their place
    // on the canvas: with offset 10 and left 128, old column 0 becomes column 128 and the offset
    // -118, again canvas 10.
    layer->Expand(g.top, g.bottom, g.left, g.right);
    layer->SetOffset(layer->OfsX() - g.left, layer->OfsY() - g.top);
  }
  if (mask != nullptr) {
    mask->Expand(g.top, g.bottom, g.left, g.right);
    mask->SetOffset(mask->OfsX() - g.left, mask->OfsY() - g.top);
  }
}

bool ExpandPoints(const std::vector<CVector2<double>>& pts, CDizovLayer* layer,
                  CDizovLayerMask* mask, int& left, int& top) {
  // Zeroed before anything can fail, so a refused growth reports a shift of 0, as does one on the
  // right or bottom alone.
  left = top = 0;
  CLayerTransformMisc::TGrowth g;
  if (!CLayerTransformMisc::Growth(pts, layer, mask, g)) return false;
  if (g.None()) return true;
  ApplyGrowth(g, layer, mask);
  left = g.left;
  top = g.top;
  return true;
}

}  // namespace

bool CLayerTransformMisc::Growth(const std::vector<CVector2<double>>& points,
                                 const CDizovLayer* layer, const CDizovLayerMask* mask,
                                 TGrowth& out) {
  out = TGrowth{};
  for (const CVector2<double>& p : points) {
    // This must come before the range test: every comparison with NaN is false, so a NaN edge
    // would pass it and reach the conversions to int.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  }
  const FRECT r = CPoints::MaxRect(points);
  if (r.IsNull()) return true;
  const double cap = double(kMaxSide);
  // Every edge within the cap keeps the ceil and the truncations below inside int.
  if (r.x < -cap || r.y < -cap || r.Right() > cap || r.Bottom() > cap) return false;
  if (layer != nullptr) {
    out.right = FarGrowth(r.Right(), layer->Width());
    out.bottom = FarGrowth(r.Bottom(), layer->Height());
  }
  if (mask != nullptr) {
    if (r.Right() > double(mask->Width())) out.right = FarGrowth(r.Right(), mask->Width());
    if (r.Bottom() > double(mask->Height())) out.bottom = FarGrowth(r.Bottom(), mask->Height());
  }
  const double leftOver = std::fmin(r.x, 0.0), topOver = std::fmin(r.y, 0.0);
  // Content that already fits is accepted here, ahead of the size test, so an image is never
  // refused for its present size alone.
  if (out.right == 0 && out.bottom == 0 && leftOver == 0.0 && topOver == 0.0) return true;
  // The overhang is truncated first: half a pixel past the edge grows nothing on that side.
  const auto tiles = [](double over) { return (int(-over) + 127) / 128 * 128; };
  // Overhangs round up to whole tiles: 0.5 gives 0, 1 gives 128, and 130.7 is cut to 130 and gives
  // 256.
  out.left = tiles(leftOver);
  out.top = tiles(topOver);
  // Tested on the rounded growth, not the bare overhang: a 65500 wide image with 1 pixel out on
  // the left would become 65628 and is refused. By then out is filled in, so a caller must not use
  // it after false.
  const auto fits = [&](int w, int h) {
    return int64_t(w) + out.left + out.right <= kMaxSide &&
           int64_t(h) + out.top + out.bottom <= kMaxSide;
  };
  if (layer != nullptr && !fits(layer->Width(), layer->Height())) return false;
  if (mask != nullptr && !fits(mask->Width(), mask->Height())) return false;
  return true;
}

bool CLayerTransformMisc::RotateExpand(double& cx, double& cy, double w, double h, double angle,
                                       CDizovLayer* layer, CDizovLayerMask* mask) {
  const double hw = w * 0.5, hh = h * 0.5, c = std::cos(angle), s = std::sin(angle);
  const double dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
  std::vector<CVector2<double>> pts;
  for (int i = 0; i < 4; ++i) {
    // Each corner is turned about the centre. A 100 x 50 rectangle at (20, 60) turned a quarter
    // spans x from -5 to 45, so the image grows 128 on the left and cx becomes 148.
    pts.push_back(CVector2<double>(cx + c * dx[i] - s * dy[i], cy + s * dx[i] + c * dy[i]));
  }
  int left = 0, top = 0;
  if (!ExpandPoints(pts, layer, mask, left, top)) return false;
  cx += left;
  cy += top;
  return true;
}

bool CLayerTransformMisc::FreeTransformExpand(CDizovViewFloating* floating, CDizovLayer* layer,
                                              CDizovLayerMask* mask, int& left, int& top) {
  left = top = 0;
  if (floating == nullptr) return true;
  if (!ExpandPoints(FloatingCorners(*floating), layer, mask, left, top)) return false;
  for (int i = 0; i < 4; ++i) {
    floating->FreeV(i)->x += left;
    floating->FreeV(i)->y += top;
  }
  return true;
}

bool CLayerTransformMisc::MeshTransformExpand(CDizovViewFloating* floating, CDizovLayer* layer,
                                              CDizovLayerMask* mask, int& left, int& top) {
  left = top = 0;
  if (floating == nullptr) return true;
  if (!ExpandPoints(FloatingMeshPoints(*floating), layer, mask, left, top)) return false;
  for (CVector2<double>& p : floating->state.mesh) {
    p.x += left;
    p.y += top;
  }
  return true;
}

std::vector<char> CLayerTransformMisc::ClearedCells(int width, int height, const NRECT& cleared,
                                                   const TGrowth& g) {
  constexpr int kCell = 128;
  if (g.None() || width <= 0 || height <= 0) return {};
  // Counted on the grown size, rounded up, so a partial last column has its own entry; cells are
  // stored row by row.
  const int64_t columns = (int64_t(width) + g.left + g.right + kCell - 1) / kCell;
  const int64_t rows = (int64_t(height) + g.top + g.bottom + kCell - 1) / kCell;
  std::vector<char> cells(size_t(columns * rows), 0);
  // Cells whose storage lies inside the rectangle. The storage of the last column and row past
  // the image's edge was never cleared, but a growth by whole cells on the left and top leaves it
  // 0 (CImageTile::Expand): there a cut cell whose pixels inside the image all lie in the
  // rectangle holds only zeros too.
  const bool cutZeroed = g.left % kCell == 0 && g.top % kCell == 0;
  const int64_t right = int64_t(cleared.x) + cleared.width, bottom = int64_t(cleared.y) + cleared.height;
  // The first cell rounds up and the last rounds down, so partly covered cells are left out: a
  // rectangle starting at x = 10 begins with cell 1. With a 300 wide image fully cleared and left
  // growth 128, cutZeroed raises the end from 2 to 3, and cells 0 to 2 are marked as columns 1 to
  // 3.
  const int64_t cx0 = (std::max<int64_t>(cleared.x, 0) + kCell - 1) / kCell;
  const int64_t cy0 = (std::max<int64_t>(cleared.y, 0) + kCell - 1) / kCell;
  const int64_t cx1 = cutZeroed && right >= width ? (int64_t(width) + kCell - 1) / kCell
                                                  : std::min<int64_t>(right, width) / kCell;
  const int64_t cy1 = cutZeroed && bottom >= height ? (int64_t(height) + kCell - 1) / kCell
                                                    : std::min<int64_t>(bottom, height) / kCell;
  const int64_t dc = g.left / kCell, dr = g.top / kCell;
  for (int64_t r = cy0; r < cy1; ++r) {
    for (int64_t c = cx0; c < cx1; ++c) {
      cells[size_t((c + dc) + (r + dr) * columns)] = CMipmapBoostKnownCells::kZero;
    }
  }
  return cells;
}

// Takes back the shift, given the left and top the expand call reported; the image itself stays
// grown.
void CLayerTransformMisc::FreeTransformRevert(CDizovViewFloating* floating, int dx, int dy) {
  if (floating == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    floating->FreeV(i)->x -= dx;
    floating->FreeV(i)->y -= dy;
  }
}

void CLayerTransformMisc::MeshTransformRevert(CDizovViewFloating* floating, int dx, int dy) {
  if (floating == nullptr) return;
  for (CVector2<double>& p : floating->state.mesh) {
    p.x -= dx;
    p.y -= dy;
  }
}

}  // namespace kelm
