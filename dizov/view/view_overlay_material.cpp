// Handles of the materials placed on a layer and the operation palette of the selected one.
#include <algorithm>
#include <cmath>

#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

namespace {

// The palette is 150 pixels wide, so it holds five cells of kIconStep, and the icon loop below
// places its icons by that same step.
constexpr int kPaletteW = 150, kPaletteH = 30, kIconStep = 30;

CVector2<double> Floor(const CVector2<double>& p) { return {std::floor(p.x), std::floor(p.y)}; }

}  // namespace

// Outlines every material of the layer, adds handles to the current one, and then places that
// one's palette. The outlines are passed in image coordinates, while the palette is positioned in
// client pixels and kept inside img.
void CDizovViewAux::DrawAnchorMaterial(CImage32* img, CDizovLayer* layer) {
  // A palette not drawn this time must not take clicks where it was shown before.
  paletteRect = NRECT();
  CDizovEngine* e = view->Core();
  if (layer == nullptr || e == nullptr || !layer->Overlay().Exists() || e->tool == nullptr ||
      !e->tool->IsPath()) {
    return;
  }
  CDizovLayerOverlay& ov = layer->Overlay();
  const int sel = ov.materials.index;  // the current material, which the bar's cells act on
  for (int i = 0; i < ov.Count(); ++i) {
    const CDizovLayerOverlayData* m = ov.Material(i);
    const bool selected = i == sel;
    const int opacity = selected ? 128 : 64;
    if (m->type == CDizovLayerOverlayData::TYPE_IMAGE ||
        m->type == CDizovLayerOverlayData::TYPE_FRAME_RECT) {
      CVector2<double> c[4];
      m->GetCoordinate(&c[0], &c[1], &c[2], &c[3]);
      for (CVector2<double>& p : c) p = Floor(p);
      for (int k = 0; k < 4; ++k) {
        // The mask wraps the index, so the side after corner 3 returns to corner 0.
        const CVector2<double>&a = c[k], &b = c[(k + 1) & 3];
        DrawAnchorLineA(img, a.x, a.y, b.x, b.y, opacity);
      }
      if (selected) {
        for (const CVector2<double>& p : m->GetCoordinate8()) {
          DrawAnchorRect(img, std::floor(p.x), std::floor(p.y), false);
        }
      }
    } else if (m->type == CDizovLayerOverlayData::TYPE_FRAME_POLY) {
      const std::vector<CVector2<double>>& pts = m->points;
      const size_t n = pts.size();
      for (size_t k = 0; k < n; ++k) {
        const CVector2<double> a = Floor(pts[k]), b = Floor(pts[(k + 1) % n]);
        DrawAnchorLineA(img, a.x, a.y, b.x, b.y, opacity);
      }
      if (selected) {
        for (const CVector2<double>& p : pts) DrawAnchorRect(img, std::floor(p.x), std::floor(p.y), false);
        for (size_t k = 0; k < n; ++k) {
          // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: with
          // n = 5 and k = 0 the previous point is 4, which gives the middle of the closing side.
          const CVector2<double> mid = Floor((pts[(k + n - 1) % n] + pts[k]) * 0.5);
          DrawAnchorRect(img, mid.x, mid.y, false);
        }
      }
    }
  }

  const CDizovLayerOverlayData* m = ov.Material(sel);
  // Without a current material the function ends here, and paletteRect keeps the empty value set
  // at the top.
  if (m == nullptr) return;
  double cx = m->GetCenterCoordinate().x, cy = m->GetBottomCoordinate().y;
  view->ImageToClient(cx, cy, &cx, &cy);
  int left = int(cx - 60), top = int(cy + 5);
  // The lower limit is applied before the right edge, so the right edge wins when both cannot
  // hold. With an image 800 wide and cx = 790, left starts at 730 and is pulled back to 650.
  left = std::max(left, CDizov::MagInt(35));
  if (left + kPaletteW > img->Width()) left = img->Width() - kPaletteW;
  top = std::max(top, CDizov::MagInt(20));
  if (top + kPaletteH > img->Height()) top = img->Height() - kPaletteH;
  paletteRect = NRECT(left, top, kPaletteW, kPaletteH);
  img->Fill(&paletteRect, overlay::kWhite);
  const bool image = m->type == CDizovLayerOverlayData::TYPE_IMAGE;
  const bool dimmed[kOpIcons] = {!image, !e->CanMaterialUpper(), !e->CanMaterialLower(), false,
                                 image};
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  for (int i = 0; i < kOpIcons; ++i) {
    // An icon without a picture leaves its cell blank; the others keep their places because the
    // position depends on i alone.
    if (opIcons[i].Width() <= 0) continue;
    info.opacity = dimmed[i] ? 64 : 255;
    img->Blt(&info, left + kIconStep * i, top, &opIcons[i]);
  }
}

}  // namespace kelm
