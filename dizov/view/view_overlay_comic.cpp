// The printed page over the canvas: bleed, finished and safe-area boxes of one page or a
// spread, centre crosses, the gutter and printer's crop marks. Laid out in unrotated client
// space around the document centre and turned with the view, so the frame follows the canvas.
#include <algorithm>
#include <cmath>

#include "dizov/model/comic_guide.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/numeric.h"

namespace kelm {

namespace {

constexpr TBpp32 kComic = TBpp32::FromValue(0xFF4DE2E2u);

// Mixes two units, so check which one a field has before combining them. b, e, m, cx and cy are
// client pixels with the zoom already applied; B2, gp and the four page sizes are canvas pixels,
// which DrawCenterBox multiplies by the zoom itself.
struct ComicGeom {
  double z, b, B2, gp, e, m, cx, cy;
  double ow, oh, iw, ih;
};

}  // namespace

TBpp32 CDizovViewAux::ComicColor() const { return kComic; }

// The canvas middle in client pixels, used as the pivot of the overlay. It needs a view with an
// engine; DrawComicTemplate and DrawTombo test for one before they call it.
void CDizovViewAux::GetCenter(double* x, double* y) const {
  const CDizovEngine* e = view->Core();
  view->ImageToClient(e->Width() * 0.5, e->Height() * 0.5, x, y);
}

void CDizovViewAux::DrawRotLine(CImage32* img, double x1, double y1, double x2, double y2,
                                TBpp32 c, int opacity, bool doubleWidth) {
  double cx = 0, cy = 0;
  GetCenter(&cx, &cy);
  const CDizovViewInfo* info = view->Info();
  // Mirroring reverses the sense of the turn, so the sign of the angle depends on it.
  const double phi = info->UseMirror() ? info->Rot() : -info->Rot();
  const double cs = std::cos(phi), sn = std::sin(phi);
  auto turn = [&](double& x, double& y) {
    const double dx = x - cx, dy = y - cy;
    // With phi at a quarter turn, a point 10 to the right of the centre lands 10 below it, since y
    // grows downward.
    x = cx + dx * cs - dy * sn;
    y = cy + dx * sn + dy * cs;
  };
  turn(x1, y1);
  turn(x2, y2);
  // A quick rejection, not a clip: a line is dropped only if both ends lie beyond the same side of
  // comicRect. One with ends beyond different sides may still cross the area and is drawn. A null
  // rectangle turns the test off.
  if (!comicRect.IsNull()) {
    const double px1 = std::ceil(x1) - 1, py1 = std::ceil(y1) - 1;
    const double px2 = std::ceil(x2) - 1, py2 = std::ceil(y2) - 1;
    const NRECT& r = comicRect;
    if ((px1 < r.x && px2 < r.x) || (py1 < r.y && py2 < r.y) ||
        (px1 > r.x + r.width && px2 > r.x + r.width) ||
        (py1 > r.y + r.height && py2 > r.y + r.height)) {
      return;
    }
  }
  const unsigned char o = static_cast<unsigned char>(opacity);
  DrawLine(img, x1, y1, x2, y2, c, o);
  if (doubleWidth) {
    // Compares the turned ends, so the second line is placed by the direction seen on screen:
    // below a mostly horizontal line, to the right of the others.
    if (std::fabs(x2 - x1) > std::fabs(y2 - y1)) {
      DrawLine(img, x1, y1 + 1, x2, y2 + 1, c, o);
    } else {
      DrawLine(img, x1 + 1, y1, x2 + 1, y2, c, o);
    }
  }
}

void CDizovViewAux::DrawCenterBox(CImage32* img, double w, double h) {
  double cx = 0, cy = 0;
  GetCenter(&cx, &cy);
  DrawCenterBox(img, cx, cy, w, h);
}

void CDizovViewAux::DrawCenterBox(CImage32* img, double cx, double cy, double w, double h) {
  const double z = view->Info()->Zoom();
  const double hw = w * z * 0.5, hh = h * z * 0.5;
  const int o = ComicAlpha();
  DrawRotLine(img, cx - hw, cy - hh, cx + hw, cy - hh, kComic, o, false);
  DrawRotLine(img, cx - hw, cy + hh, cx + hw, cy + hh, kComic, o, false);
  DrawRotLine(img, cx - hw, cy - hh, cx - hw, cy + hh, kComic, o, false);
  DrawRotLine(img, cx + hw, cy - hh, cx + hw, cy + hh, kComic, o, false);
}

namespace {

// Shared by the template and the crop marks, so that both are laid out from the same numbers and
// line up.
ComicGeom Geometry(const CDizovView* v, const CDizovComicGuide& g, double cx, double cy) {
  const CDizovEngine* e = v->Core();
  const int dpi = e->Dpi();
  ComicGeom k{};
  k.z = v->Info()->Zoom();
  k.b = Cm2Pixel(g.nuritashi, dpi) * k.z;
  k.B2 = Cm2Pixel(2 * g.nuritashi, dpi);
  k.gp = Cm2Pixel(g.spineWidth, dpi);
  k.e = Cm2Pixel(0.5 * k.z, dpi);
  // The mark length is capped in proportion to the canvas: 3000 x 4000 at zoom 0.5 allows at most
  // 7000 * 0.5 / 20 = 175 client pixels.
  k.m = std::min(Cm2Pixel(2.0, dpi) * k.z, (double(e->Width()) + e->Height()) * k.z / 20);
  k.cx = cx;
  k.cy = cy;
  k.ow = g.OuterWidthPx(dpi);
  k.oh = g.OuterHeightPx(dpi);
  k.iw = g.InnerWidthPx(dpi);
  k.ih = g.InnerHeightPx(dpi);
  return k;
}

}  // namespace

void CDizovViewAux::DrawComicTemplate(CImage32* img) {
  const CDizovEngine* e = view->Core();
  if (e == nullptr || img == nullptr) return;
  const CDizovComicGuide& g = e->comicGuide;
  double cx = 0, cy = 0;
  GetCenter(&cx, &cy);
  const ComicGeom k = Geometry(view, g, cx, cy);
  const int o = ComicAlpha();
  auto centreCross = [&](double px, double py) {
    DrawRotLine(img, px, py - k.e, px, py + k.e, kComic, o, false);
    DrawRotLine(img, px - k.e, py, px + k.e, py, kComic, o, false);
  };
  auto page = [&](double px, double py) {
    DrawCenterBox(img, px, py, k.ow, k.oh);
    // Margins that leave no inner area give no inner box.
    if (k.iw > 0 && k.ih > 0) DrawCenterBox(img, px, py, k.iw, k.ih);
    centreCross(px, py);
  };
  if (!g.spread) {
    DrawCenterBox(img, cx, cy, k.ow + k.B2, k.oh + k.B2);
    DrawCenterBox(img, cx, cy, k.ow, k.oh);
    if (k.iw > 0 && k.ih > 0) DrawCenterBox(img, cx, cy, k.iw, k.ih);
    centreCross(cx, cy);
  } else {
    // Without a spine the two pages meet at the centre, and there is no gutter to draw.
    if (g.spineWidth > 0) {
      DrawCenterBox(img, cx, cy, k.gp, k.oh);
      centreCross(cx, cy);
    }
    // The page centres are one page plus one gutter apart. With ow = 1000, gp = 100 and zoom 0.5
    // they lie 275 either side of the centre, and the left page ends at -275 + 250 = -25, exactly
    // where the gutter begins.
    const double lx = cx - (k.gp + k.ow) * k.z * 0.5, rx = lx + (k.gp + k.ow) * k.z;
    const double single = Cm2Pixel(g.nuritashi, e->Dpi());
    // On a spread the extra width goes on the outer side only. The box grows by one nuritashi and
    // moves outward by half of it, which leaves its inner edge on the page's inner edge. If that
    // is 20 canvas pixels at zoom 0.5, the left box reaches from lx - 260 to lx + 250.
    DrawCenterBox(img, lx - k.b * 0.5, cy, k.ow + single, k.oh + k.B2);
    page(lx, cy);
    DrawCenterBox(img, rx + k.b * 0.5, cy, k.ow + single, k.oh + k.B2);
    page(rx, cy);
  }
  // Comes last, so the opaque black marks lie over the coloured boxes.
  DrawTombo(img);
}

void CDizovViewAux::DrawTombo(CImage32* img) {
  const CDizovEngine* e = view->Core();
  if (e == nullptr || img == nullptr) return;
  const CDizovComicGuide& g = e->comicGuide;
  double cx = 0, cy = 0;
  GetCenter(&cx, &cy);
  const ComicGeom k = Geometry(view, g, cx, cy);
  const TBpp32 black = overlay::kBlack;
  // Half the size of the page with its nuritashi on both sides, in client pixels; the corners and
  // marks are placed from it.
  const double gw = (k.ow + k.B2) * k.z * 0.5, gh = (k.oh + k.B2) * k.z * 0.5;
  const double m = k.m, b = k.b;
  auto seg = [&](double x1, double y1, double x2, double y2) {
    DrawRotLine(img, x1, y1, x2, y2, black, 255, true);
  };
  // (kx, ky) is a corner of the outermost box and (sx, sy) points away from the page. Four strokes
  // of length m run outward: a vertical and a horizontal one in line with the outermost box, and
  // another of each moved back by b, in line with the finished page.
  auto corner = [&](double kx, double ky, double sx, double sy) {
    seg(kx, ky, kx, ky + sy * m);
    seg(kx - sx * b, ky, kx - sx * b, ky + sy * m);
    seg(kx, ky, kx + sx * m, ky);
    seg(kx, ky - sy * b, kx + sx * m, ky - sy * b);
  };
  // A centre mark on an edge middle, pointing outward along (sx, sy).
  auto mark = [&](double px, double py, double sx, double sy) {
    seg(px, py, px + sx * m, py + sy * m);
  };
  if (!g.spread) {
    corner(cx - gw, cy - gh, -1, -1);
    corner(cx + gw, cy - gh, 1, -1);
    corner(cx - gw, cy + gh, -1, 1);
    corner(cx + gw, cy + gh, 1, 1);
    mark(cx, cy - gh, 0, -1);
    mark(cx, cy + gh, 0, 1);
    mark(cx - gw, cy, -1, 0);
    mark(cx + gw, cy, 1, 0);
    return;
  }
  mark(cx, cy - gh, 0, -1);
  mark(cx, cy + gh, 0, 1);
  if (g.spineWidth > 0) {
    // The marks at the gutter edges come in addition to the one on the centre line, so a spread
    // with a spine has three at the top and three at the bottom of the middle.
    const double half = Cm2Pixel(g.spineWidth * 0.5, e->Dpi()) * k.z;
    for (double x : {cx - half, cx + half}) {
      mark(x, cy - gh, 0, -1);
      mark(x, cy + gh, 0, 1);
    }
  }
  // The same page centres as in DrawComicTemplate; a change to one must be made in the other.
  const double lx = cx - (k.gp + k.ow) * k.z * 0.5, rx = lx + (k.gp + k.ow) * k.z;
  // Only the outer corners and outer side edges of a spread are marked, because the inner edges
  // face the other page.
  corner(lx - gw, cy - gh, -1, -1);
  corner(lx - gw, cy + gh, -1, 1);
  mark(lx, cy - gh, 0, -1);
  mark(lx, cy + gh, 0, 1);
  mark(lx - gw, cy, -1, 0);
  corner(rx + gw, cy - gh, 1, -1);
  corner(rx + gw, cy + gh, 1, 1);
  mark(rx, cy - gh, 0, -1);
  mark(rx, cy + gh, 0, 1);
  mark(rx + gw, cy, 1, 0);
}

}  // namespace kelm
