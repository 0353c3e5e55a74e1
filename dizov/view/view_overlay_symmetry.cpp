// The guides of the brush symmetry (mirror axes, rotation rays, the tile grid) and the marks of
// the symmetry-setting mode, in the overlay image. Guides sit one pixel up and left of the
// mapped position, in green with a white twin.
#include <cmath>
#include <numbers>

#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/line.h"
#include "kelm/base/math_points.h"
#include "kelm/stroke/brush_symmetry.h"

namespace kelm {

namespace {

using V = CVector2<double>;
constexpr TBpp32 kSymmetryGreen = TBpp32::FromValue(0xFF00B000u);

}  // namespace

// Maps both ends from image to client coordinates before shifting them by a pixel; the other guide
// functions end up here, so they pass image coordinates.
void CDizovViewAux::DrawSymmetryLine(CImage32* img, double x1, double y1, double x2, double y2,
                                     int opacity) {
  view->ImageToClient(x1, y1, &x1, &y1);
  view->ImageToClient(x2, y2, &x2, &y2);
  overlay::LinePair(img, x1 - 1, y1 - 1, x2 - 1, y2 - 1, kSymmetryGreen, overlay::kWhite,
                    opacity);
}

void CDizovViewAux::DrawSymmetryLine(CImage32* img, double x1, double y1, double x2, double y2) {
  DrawSymmetryLine(img, x1, y1, x2, y2, GetSymmetryLineAlpha());
}

// Draws the part of the axis between its two crossings with the document border.
void CDizovViewAux::DrawSymmetryLine(CImage32* img, const CLine& line) {
  const CDizovEngine* e = view->Core();
  const double W = e->Width(), H = e->Height();
  const CLine edges[4] = {CLine(0, 0, W, 0), CLine(W, 0, W, H), CLine(W, H, 0, H),
                          CLine(0, H, 0, 0)};
  std::vector<V> found;
  for (const CLine& edge : edges) {
    V p;
    // An axis through a corner meets two edges at the same point. The diagonal of a square
    // document gives four hits, which this test reduces to the two that are needed below.
    if (line.CrossBetween(&edge, &edge, &p) && CPoints::SameCoord(found, p) < 0) {
      found.push_back(p);
    }
  }
  if (found.size() == 2) DrawSymmetryLine(img, found[0].x, found[0].y, found[1].x, found[1].y, 160);
}

void CDizovViewAux::DrawSymmetryCross(CImage32* img, const V& p) {
  // Dividing by the zoom gives the arm in image units, so the cross keeps roughly the same size on
  // screen.
  const double h = std::trunc(CDizov::MagDouble(12) / view->Info()->Zoom());
  DrawSymmetryLine(img, p.x - h, p.y, p.x + h, p.y, 160);
  DrawSymmetryLine(img, p.x, p.y - h, p.x, p.y + h, 160);
}

// Needs an active layer and a tool that takes brush or shape symmetry. While the symmetry is being
// set, faint lines through the document centre are added as a reference for the offset guide.
void CDizovViewAux::DrawSymmetry(CImage32* img, const NRECT*, const CDizovBrushSymmetry& sym) {
  const CDizovEngine* e = view->Core();
  if (e == nullptr || img == nullptr || e->tool == nullptr || e->control == nullptr) return;
  const CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  if (!e->tool->TypeBrushSymmetry(layer->IsPen()) && !e->tool->TypeShapeSymmetry()) return;
  if (sym.TypeNone()) return;
  const double W = e->Width(), H = e->Height();
  const V C(W * 0.5, H * 0.5);
  const CDizovControl& ctl = *e->control;
  const bool setting = ctl.symmetrySetting;
  const V ofs = sym.CenterOfs();
  if (sym.TypeLine()) {
    int a = 160;
    const V clicked(ctl.symmetryHoverX, ctl.symmetryHoverY);
    // A hover position of exactly (0, 0) counts as none and gets no cross.
    if (setting && !(clicked.x == 0 && clicked.y == 0)) DrawSymmetryCross(img, clicked);
    if (sym.LineTypeCenterX()) {
      if (setting) {
        DrawSymmetryLine(img, C.x, 0, C.x, H, 64);
        // The axis turns fully opaque when its offset is exactly zero, which shows that it sits on
        // the centre line.
        a = ofs.x == 0 ? 255 : 160;
      }
      DrawSymmetryLine(img, C.x + ofs.x, 0, C.x + ofs.x, H, a);
    } else if (sym.LineTypeCenterY()) {
      if (setting) {
        DrawSymmetryLine(img, 0, C.y, W, C.y, 64);
        a = ofs.y == 0 ? 255 : 160;
      }
      DrawSymmetryLine(img, 0, C.y + ofs.y, W, C.y + ofs.y, a);
    } else if (sym.LineTypeFree()) {
      if (setting && ctl.symmetryPoints.size() == 2) DrawSymmetryCross(img, ctl.symmetryPoints[0]);
      // A free axis goes through the overload that cuts it at the document border, since it can
      // run at any angle.
      DrawSymmetryLine(img, sym.LineAxis());
    }
  } else if (sym.TypeRotate()) {
    int a = 160;
    if (setting) {
      DrawSymmetryLine(img, C.x, 0, C.x, H, 64);
      DrawSymmetryLine(img, 0, C.y, W, C.y, 64);
      if (ofs.x == 0 && ofs.y == 0) a = 255;
    }
    const int n = sym.RotateNum();
    const V P = C + ofs;
    for (int k = 0; k < n; ++k) {
      const double t = 2 * std::numbers::pi * k / n;
      // The first ray points straight up and the rest follow clockwise: n = 4 gives up, right,
      // down and left. The length W + H exceeds the document's diagonal, so a ray from any centre
      // inside reaches the border.
      const V end = P + V(std::sin(t), -std::cos(t)) * (W + H);
      DrawSymmetryLine(img, P.x, P.y, end.x, end.y, a);
    }
  } else if (sym.TypeTile() && sym.TileNumX() > 0 && sym.TileNumY() > 0) {
    const int nx = sym.TileNumX(), ny = sym.TileNumY();
    const double tw = W / nx, th = H / ny;
    if (!sym.HalfDrop()) {
      // Lines stand at the start of each tile, so the right and bottom borders get none: four
      // columns over 1000 pixels give 0, 250, 500 and 750.
      for (int j = 0; j < ny; ++j) DrawSymmetryLine(img, 0, th * j, W, th * j, 160);
      for (int k = 0; k < nx; ++k) DrawSymmetryLine(img, tw * k, 0, tw * k, H, 160);
    } else {
      for (int k = 0; k < nx; ++k) DrawSymmetryLine(img, tw * k, 0, tw * k, H, 160);
      for (int j = 0; j < ny; ++j) {
        for (int k = 0; k < nx; ++k) {
          // Odd columns are shifted down by half a tile, so a row line cannot span the width and
          // is drawn per column. With th = 200, column 0 has lines at 0 and 200, column 1 at 100
          // and 300.
          const double y = th * j + (k % 2 == 1 ? th * 0.5 : 0);
          DrawSymmetryLine(img, tw * k, y, tw * (k + 1), y, 160);
        }
      }
    }
  }
}

}  // namespace kelm
