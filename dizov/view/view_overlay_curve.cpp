// The editor of the curve ruler and the document's guide lines, drawn into the overlay image in
// client pixels. The editor writes back what the ruler editing hit-tests: the client polyline
// of the curve, the title bar, its four icons and the three round handles.
#include <algorithm>
#include <cmath>

#include "dizov/model/comic_guide.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_catmull.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

using V = CVector2<double>;

// Takes a fractional centre, unlike overlay::FillDisc, so a disc in a rectangle with an odd side
// still sits in its middle.
void Disc(CImage32* img, double cx, double cy, double r, TBpp32 c) {
  CCircleInfo<TBpp32> info;
  info.color = c;
  info.alpha = 255;
  info.aa = true;
  CCirclePos pos;
  pos.x = cx;
  pos.y = cy;
  pos.r = r;
  FillCircle(&info, img, pos);
}

}  // namespace

void CDizovViewAux::SetCurveIcon(int index, const CImage32& icon) {
  // An index outside 0 to 3 is ignored. The title bar skips the picture of an icon whose width is
  // zero.
  if (index >= 0 && index < 4) curveIcons[index].Copy(&icon);
}

void CDizovViewAux::DrawBrushSnapCurve(CImage32* img, const NRECT* clip) {
  CDizovEngine* e = view->Core();
  const CDizovSystem* sys = overlay::System(view);
  if (e == nullptr || sys == nullptr || e->align == nullptr || img == nullptr || clip == nullptr) {
    return;
  }
  CDizovAlign* a = e->align;
  // When the curve ruler is off, the function returns without touching the stored rectangles or
  // polyline.
  if (!a->BrushCurve()) return;
  overlay::ClipSink sink(img, *clip);
  const TBpp32 color = sys->rulerColor, shadow = sys->rulerShadowColor;
  const bool pending = a->curvePending;
  auto cross = [&](const V& p, double h, int o) {
    overlay::ClippedPair(sink, p.x - h, p.y, p.x + h, p.y, color, shadow, o);
    overlay::ClippedPair(sink, p.x, p.y - h, p.x, p.y + h, color, shadow, o);
  };
  auto square = [&](const V& p, int side, TBpp32 c) {
    const NRECT r(int(p.x) - side / 2, int(p.y) - side / 2, side, side);
    // Cut to the clip by hand, since this fill goes straight to the image and not through the
    // sink.
    const NRECT cut = NRECT::And(&r, &sink.clip);
    if (cut.width > 0 && cut.height > 0) img->Fill(&cut, c, 196);
  };

  V q;
  view->ImageToClient(a->cursorPointX, a->cursorPointY, &q.x, &q.y);
  // Before a second point is stored there is no curve to show, so a cross marks the cursor
  // instead.
  if (pending && a->curve.size() <= 1) cross(q, CDizov::MagInt(30), 196);

  // Reuses the scratch list of the anchor curves, so its former contents are lost.
  std::vector<V>& pts = aidPoints;
  pts.clear();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool bounded = false;
  auto grow = [&](const V& p) {
    // The first point sets the bounds; starting from the zeros would stretch the box to the client
    // origin.
    if (!bounded) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      bounded = true;
    }
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  };
  for (size_t i = 0; i < a->curve.size(); ++i) {
    // Skips a point equal to the one before it, so A, A, B becomes A, B and the spline gets no
    // zero-length span. The same point further along the curve is kept.
    if (i > 0 && a->curve[i] == a->curve[i - 1]) continue;
    V c;
    view->ImageToClient(a->curve[i].x, a->curve[i].y, &c.x, &c.y);
    grow(c);
    pts.push_back(c);
  }
  // While the curve is being laid out, the cursor serves as a provisional last point, so the
  // preview follows the mouse. Holding Ctrl leaves it out.
  if (pending && !e->CtrlKeyDown()) pts.push_back(q);
  if (!a->curveClosed) {
    const int outer = 2 * CDizov::MagInt(3), inner = 2 * CDizov::MagInt(2);
    for (const V& p : pts) {
      square(p, outer, shadow);
      square(p, inner, color);
    }
  }

  // Cleared before the early return, so hit-testing cannot find an old polyline once fewer than
  // two points are stored.
  a->curveWork.clear();
  if (a->curve.size() < 2) return;
  CCatmullRom::CreateStroke(pts, aidPolyline);
  const int lineOpacity = pending ? 196 : 96;
  for (size_t i = 0; i < aidPolyline.size(); ++i) {
    // The spline can bulge beyond the points it passes through, so its own vertices must widen the
    // bounds too. That is why the loop starts at 0 although drawing starts at 1.
    grow(aidPolyline[i]);
    if (i == 0) continue;
    const V &p0 = aidPolyline[i - 1], &p1 = aidPolyline[i];
    overlay::ClippedPair(sink, p0.x, p0.y, p1.x, p1.y, color, shadow, lineOpacity);
  }
  a->curveWork = aidPolyline;

  // The frame, bar and handles, and the rectangles used to hit-test them, are updated only once
  // the curve is no longer pending.
  if (!pending) {
    const int margin = CDizov::MagInt(15);
    int left = int(minX) - margin, top = int(minY) - margin;
    int width = int(maxX) - int(minX) + 2 * margin, height = int(maxY) - int(minY) + 2 * margin;
    // Widens a narrow box evenly about its middle, so the bar has room for its icons. If the
    // minimum comes to 150, a width of 100 moves left by 25 and becomes 150.
    if (width < CDizov::MagInt(150)) {
      const int d = CDizov::MagInt(150) - width;
      left -= d / 2;
      width += d;
    }
    const int right = left + std::max(width - 1, 1), bottom = top + std::max(height - 1, 1);
    auto frame = [&](int l, int t, int r, int b, TBpp32 c) {
      overlay::ClippedLine(sink, l, t, r, t, c, 196);
      overlay::ClippedLine(sink, l, b, r, b, c, 196);
      overlay::ClippedLine(sink, l, t, l, b, c, 196);
      overlay::ClippedLine(sink, r, t, r, b, c, 196);
    };
    frame(left, top, right, bottom, color);
    const int iw = std::max(width - 3, 1), ih = std::max(height - 3, 1);
    frame(left + 1, top + 1, left + 1 + std::max(iw - 1, 1), top + 1 + std::max(ih - 1, 1), shadow);

    const int barH = CDizov::MagInt(24);
    // Stored whole for hit-testing; only the fill below is cut to the clip.
    a->curveBarRect = NRECT(left, top - barH, width, barH);
    const NRECT bar = NRECT::And(&a->curveBarRect, &sink.clip);
    if (bar.width > 0 && bar.height > 0) img->Fill(&bar, color, 196);
    const int icon = CDizov::MagInt(20), gap = CDizov::MagInt(2);
    const int iy = top - barH + gap;
    int ix = left + gap;
    for (int k = 0; k < 4; ++k) {
      // The first three icons follow each other from the left, and the last one sits at the right
      // end of the bar.
      if (k == 3) ix = left + width - gap - icon;
      a->curveIconRects[k] = NRECT(ix, iy, icon, icon);
      if (curveIcons[k].Width() > 0) img->Blt(ix, iy, &curveIcons[k]);
      ix += icon + gap;
    }

    const int d = CDizov::MagInt(16);
    // The rectangles start on the frame's edge and extend outward: right side, bottom side, then
    // the corner between them.
    a->curveHandleRects[0] = NRECT(right, top + height / 2 - d / 2, d, d);
    a->curveHandleRects[1] = NRECT(left + width / 2 - d / 2, bottom, d, d);
    a->curveHandleRects[2] = NRECT(right, bottom, d, d);
    for (const NRECT& h : a->curveHandleRects) {
      const double cx = h.x + d * 0.5, cy = h.y + d * 0.5;
      Disc(img, cx, cy, d / 2, TBpp32::FromValue(0xFFFF0000u));
      // The smaller white disc over the red one leaves a ring as wide as gap: with d = 16 and gap
      // = 2 the radii are 8 and 6.
      Disc(img, cx, cy, d / 2 - gap, overlay::kWhite);
    }
  }

  if ((a->curveBarDrag && a->curvePivotSet) || a->curveRotateDrag) {
    V pivot(a->curvePivotX, a->curvePivotY);
    // Without a chosen pivot the mean of the saved points is used: (0, 0) and (10, 20) give (5,
    // 10). An empty list keeps the origin and avoids a division by zero.
    if (!a->curvePivotSet) {
      pivot = V(0, 0);
      for (const V& p : a->curveSaved) pivot += p;
      if (!a->curveSaved.empty()) pivot *= 1.0 / double(a->curveSaved.size());
    }
    V c;
    view->ImageToClient(pivot.x, pivot.y, &c.x, &c.y);
    cross(c, CDizov::MagInt(30), 196);
  }
}

void CDizovViewAux::DrawGuide(CImage32* img, const NRECT* clip) {
  CDizovEngine* e = view->Core();
  const CDizovSystem* sys = overlay::System(view);
  if (e == nullptr || sys == nullptr || img == nullptr || clip == nullptr || !sys->guideShown) {
    return;
  }
  overlay::ClipSink sink(img, *clip);
  const double W = e->Width(), H = e->Height();
  for (const CDizovGuideData& g : e->guides) {
    V a, b;
    // The line runs one document height past both ends: for H = 1000 from -1000 to 2000. It
    // therefore goes on outside the canvas, and because both ends pass through the view it turns
    // with it.
    if (g.dir == 0) {
      view->ImageToClient(g.pos, -H, &a.x, &a.y);
      view->ImageToClient(g.pos, 2 * H, &b.x, &b.y);
    } else if (g.dir == 1) {
      view->ImageToClient(-W, g.pos, &a.x, &a.y);
      view->ImageToClient(2 * W, g.pos, &b.x, &b.y);
    } else {
      // Directions other than 0 and 1 are skipped.
      continue;
    }
    overlay::ClippedLine(sink, a.x, a.y, b.x, b.y, g.color, 224);
  }
}

}  // namespace kelm
