// The handle vocabulary of the canvas: square and round anchors, anchor lines with their white
// twin, smooth anchor curves and anchor rectangles; and on top of them the outlines and handles
// of selected vector objects. Points arrive in image coordinates and are drawn in client pixels.
#include <cmath>

#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/math_catmull.h"
#include "kelm/fill/fill_circle.h"

namespace kelm {

using overlay::kAnchorDark;
using overlay::kAnchorLight;
using overlay::kWhite;

namespace {

// Falls back to 7 when the view has no system settings, so handles can still be drawn.
double AnchorSize(CDizovView* v) {
  const CDizovSystem* s = overlay::System(v);
  return s != nullptr ? double(s->anchorSize) : 7.0;
}

}  // namespace

// Both sides are rounded up to even numbers, so that half a side is a whole number of pixels and
// the squares share a centre. Size 7 gives 8 and 4; size 9 gives 10 and 6. The inner side is
// derived from the size before that evening.
void CDizovViewAux::AnchorRectSides(double anchorSize, int* outer, int* inner) {
  const int s = int(std::ceil(anchorSize));
  *outer = s + (s & 1);
  const int t = int(s * 0.7);
  *inner = t + (t & 1);
}

void CDizovViewAux::DrawAnchorRect(CImage32* img, double x, double y, bool selected) {
  ImageToClientAnchor(view, &x, &y);
  // The centre is cut to a whole pixel after the conversion. With sides 8 and 4 the fills cover cx
  // - 4 to cx + 3 and cx - 2 to cx + 1, which leaves a border two pixels wide.
  const int cx = int(x), cy = int(y);
  int l = 0, t = 0;
  AnchorRectSides(AnchorSize(view), &l, &t);
  img->Fill(cx - l / 2, cy - l / 2, l, l, selected ? kAnchorLight : kAnchorDark);
  // Must follow the larger fill, which would otherwise cover it. The selected flag only swaps the
  // two colours.
  img->Fill(cx - t / 2, cy - t / 2, t, t, selected ? kAnchorDark : kAnchorLight);
}

void CDizovViewAux::DrawAnchorCircle(CImage32* img, double x, double y) {
  DrawAnchorCircle(img, x, y, kAnchorDark, kAnchorLight, 1.0);
}

void CDizovViewAux::DrawAnchorCircle(CImage32* img, double x, double y, TBpp32 outer,
                                     TBpp32 inner, double scale) {
  ImageToClientAnchor(view, &x, &y);
  const double s = AnchorSize(view) * scale;
  // The radii are fractions of the scaled anchor size: size 10 at scale 1 gives an outer disc of
  // radius 6 and an inner one of 3.6, drawn in that order so the outer colour remains as a ring.
  overlay::FillDisc(img, int(x), int(y), 0.6 * s, outer);
  overlay::FillDisc(img, int(x), int(y), 0.36 * s, inner);
}

void CDizovViewAux::DrawAnchorLineColor(CImage32* img, double x1, double y1, double x2,
                                        double y2, TBpp32 c, int opacity) {
  ImageToClientAnchor(view, &x1, &y1);
  ImageToClientAnchor(view, &x2, &y2);
  // Only the low eight bits of opacity are kept, so callers should stay within 0 to 255.
  overlay::LinePair(img, x1, y1, x2, y2, c, kWhite, opacity & 255);
}

void CDizovViewAux::DrawAnchorLine(CImage32* img, double x1, double y1, double x2, double y2) {
  DrawAnchorLineColor(img, x1, y1, x2, y2, overlay::kBlack, 128);
}

void CDizovViewAux::DrawAnchorLineA(CImage32* img, double x1, double y1, double x2, double y2,
                                    int opacity) {
  DrawAnchorLineColor(img, x1, y1, x2, y2, overlay::kBlack, opacity);
}

void CDizovViewAux::DrawAnchorLineCatA(CImage32* img, std::vector<CVector2<double>>& points,
                                       int opacity) {
  if (points.size() < 2) return;
  // Two points make a straight line, so the spline is skipped and the twin comes from the ordinary
  // line pair.
  if (points.size() == 2) {
    DrawAnchorLineA(img, points[0].x, points[0].y, points[1].x, points[1].y, opacity);
    return;
  }
  // The caller's points stay in image coordinates; the conversion works on the copy. aidPoints and
  // aidPolyline are scratch storage that DrawBrushSnapCurve also overwrites, so nothing may rely
  // on their contents between draws.
  aidPoints.assign(points.begin(), points.end());
  for (CVector2<double>& p : aidPoints) ImageToClientAnchor(view, &p.x, &p.y);
  CCatmullRom::CreateStroke(aidPoints, aidPolyline);
  const unsigned char o = static_cast<unsigned char>(opacity);
  for (size_t i = 1; i < aidPolyline.size(); ++i) {
    const CVector2<double>&a = aidPolyline[i - 1], &b = aidPolyline[i];
    DrawLine(img, a.x, a.y, b.x, b.y, overlay::kBlack, o);
  }
  // One twin direction for the whole curve, from its ends, so the twin never jumps sides.
  const CVector2<double> d = points.back() - points.front();
  // Ends 100 apart across and 20 apart down give dx = 0 and dy = 1, which puts the twin one pixel
  // lower.
  const double dx = std::fabs(d.x) > std::fabs(d.y) ? 0 : 1, dy = 1 - dx;
  // A second pass over the finished black curve; drawn segment by segment in one loop, a later
  // black piece could cover white already laid down.
  for (size_t i = 1; i < aidPolyline.size(); ++i) {
    const CVector2<double>&a = aidPolyline[i - 1], &b = aidPolyline[i];
    DrawLine(img, a.x + dx, a.y + dy, b.x + dx, b.y + dy, kWhite, o);
  }
}

void CDizovViewAux::DrawAnchorLineCat(CImage32* img, std::vector<CVector2<double>>& points) {
  DrawAnchorLineCatA(img, points, 128);
}

void CDizovViewAux::DrawAnchorLineRect(CImage32* img, const NRECT& r, TBpp32 c) {
  // The far edges are x + width and y + height, not the last pixel inside: x = 10 and width 20
  // give a line at 30. The sums are made in double, so they cannot overflow an int.
  const double x = r.x, y = r.y, x2 = double(r.x) + r.width, y2 = double(r.y) + r.height;
  DrawAnchorLineColor(img, x, y, x2, y, c, 128);
  DrawAnchorLineColor(img, x2, y, x2, y2, c, 128);
  DrawAnchorLineColor(img, x2, y2, x, y2, c, 128);
  DrawAnchorLineColor(img, x, y2, x, y, c, 128);
}

void CDizovViewAux::DrawAnchorLineRect(CImage32* img, const NRECT& r) {
  DrawAnchorLineRect(img, r, overlay::kBlack);
}

void CDizovViewAux::DrawAnchorVector(CImage32* img, CDizovLayer* layer) {
  if (layer == nullptr) return;
  CDizovLayerVector& lv = layer->Vector();
  const int n = lv.Num();
  // The layer's current index must name an existing object; otherwise nothing is drawn, even if
  // other objects are marked as selected.
  if (n == 0 || lv.Object(lv.List().sel.index) == nullptr) return;
  int selected = 0;
  // Counted before drawing, because the first object's handles already depend on whether there are
  // others. One selected object gets the normal colours, two or more the swapped ones.
  for (int i = 0; i < n; ++i) selected += lv.Selected(i) ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    CDizovVector* o = lv.Object(i);
    if (o != nullptr && lv.Selected(i)) DrawAnchorVector(img, o, selected > 1);
  }
}

// Works from the anchors cached in the object, so they have to be current before this is called.
// An object without cached anchors draws nothing.
void CDizovViewAux::DrawAnchorVector(CImage32* img, CDizovVector* object, bool severalSelected) {
  const std::vector<CVector2<double>>& a = object->cache.anchors;
  if (a.empty()) return;
  const TVectorType kind = object->prop.type;
  // Rectangles, both frame kinds and polygons that are not round get handles without connecting
  // lines.
  const bool outline = kind != VECTOR_RECT && kind != VECTOR_FRAME &&
                       kind != VECTOR_FRAME_RECT && !(kind == VECTOR_POLYGON && !object->prop.round) &&
                       a.size() >= 2;
  if (outline) {
    // Joins neighbours only and leaves the chain open from last to first. Writing k + 1 < size
    // avoids subtracting from an unsigned size.
    for (size_t k = 0; k + 1 < a.size(); ++k) DrawAnchorLine(img, a[k].x, a[k].y, a[k + 1].x, a[k + 1].y);
  }
  // Drawn after the lines so that the handles lie on top of them.
  for (const CVector2<double>& p : a) DrawAnchorRect(img, p.x, p.y, severalSelected);
  if (kind == VECTOR_FRAME) {
    const size_t n = a.size();
    // Adds a handle in the middle of each side. The remainder closes the loop: with four anchors,
    // k = 4 pairs the last with the first.
    for (size_t k = 1; k <= n; ++k) {
      const CVector2<double> m = (a[k - 1] + a[k % n]) * 0.5;
      DrawAnchorRect(img, m.x, m.y, severalSelected);
    }
  }
}

}  // namespace kelm

namespace kelm::overlay {

// An opaque antialiased disc on a whole-pixel centre; the round anchors above draw both of their
// layers with it.
void FillDisc(CImage32* img, int x, int y, double r, TBpp32 c) {
  CCircleInfo<TBpp32> info;
  info.color = c;
  info.alpha = 255;
  info.aa = true;
  CCirclePos pos;
  pos.x = x;
  pos.y = y;
  pos.r = r;
  FillCircle(&info, img, pos);
}

}  // namespace kelm::overlay
