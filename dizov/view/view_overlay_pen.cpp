// Editing aids of pen layers (stroke lines, the hovered stroke, stroke anchors, the selection
// frame and the tiles still waiting to be redrawn), their developer change displays, and the
// diagnostics of the last stroke: touch points, dabs and input points.
#include <cmath>

#include "dizov/brush/brush_engine.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_overlay_util.h"
#include "kelm/base/random.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"

namespace kelm {

namespace {

using V = CVector2<double>;
constexpr TBpp32 kGreen = TBpp32::FromValue(0xFF00FF00u);
constexpr TBpp32 kPenRed = TBpp32::FromValue(0xFFFF0000u);
constexpr TBpp32 kMarkDark = TBpp32::FromValue(0xFF202020u);

// Returns null when there is no engine, no active layer, or an active layer that is not a pen
// layer, so callers need just one test. The dirty-area displays call it directly and therefore
// stay visible during a floating transform.
CDizovLayer* PenLayer(CDizovView* v) {
  CDizovEngine* e = v->Core();
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  return l != nullptr && l->IsPen() ? l : nullptr;
}

// The pen layer whose strokes may be drawn: none while a floating transform is active.
CDizovLayer* EditablePenLayer(CDizovView* v) {
  const CDizovViewFloating* f = v->Floating();
  if (f != nullptr && f->TransformMode()) return nullptr;
  return PenLayer(v);
}

// Stroke point i of object o through symmetry copy 0, in image coordinates.
V ImagePoint(CDizovView* v, const CPenObject& o, const CDizovBrushSymmetry& sym, int i) {
  const CDizovEngine* e = v->Core();
  // The first stroke point goes to Apply for every i, so all points of a stroke are mapped against
  // the same reference.
  const CStrokePoint* first = o.stroke.Data(0);
  const CStrokePoint* p = o.stroke.Data(i);
  // Apply works on these copies, which leaves the stored stroke point as it was.
  double x = p->x, y = p->y;
  sym.Apply(x, y, 0, e->Width(), e->Height(), V(first->x, first->y));
  return V(x, y);
}

V ClientPoint(CDizovView* v, const CPenObject& o, const CDizovBrushSymmetry& sym, int i) {
  V p = ImagePoint(v, o, sym, i);
  v->ImageToClient(p.x, p.y, &p.x, &p.y);
  return p;
}

// Joins n points with n - 1 segments, carrying each mapped end over as the next start so that no
// point is mapped twice. A stroke with fewer than two points draws nothing.
void StrokeLine(CDizovView* v, CImage32* img, const CPenObject& o, const CDizovBrushSymmetry& sym,
                TBpp32 c) {
  const int n = o.stroke.Num();
  if (n < 2) return;
  V a = ClientPoint(v, o, sym, 0);
  for (int i = 1; i < n; ++i) {
    const V b = ClientPoint(v, o, sym, i);
    DrawLineAA(img, a.x, a.y, 255, b.x, b.y, 255, c);
    a = b;
  }
}

}  // namespace

void CDizovViewAux::DrawPenLine(CImage32* img, const CDizovBrushSymmetry& sym) {
  CDizovLayer* l = EditablePenLayer(view);
  // The points are mapped through symmetry copy 0, so a symmetry that reports no strokes ends the
  // drawing here.
  if (l == nullptr || sym.StrokeNum() == 0) return;
  for (const CPenObject& o : l->Pen().objects) StrokeLine(view, img, o, sym, o.updateInfo.colorFore);
}

void CDizovViewAux::DrawPenLineHover(CImage32* img, const CDizovBrushSymmetry& sym, int index) {
  CDizovLayer* l = EditablePenLayer(view);
  if (l == nullptr || sym.StrokeNum() == 0) return;
  const auto& objects = l->Pen().objects;
  // An index outside the object list, such as -1, draws nothing.
  if (index < 0 || size_t(index) >= objects.size()) return;
  StrokeLine(view, img, objects[size_t(index)], sym, kPenRed);
}

// Marks the points of one stroke, thinned by their distance on screen rather than in the image, so
// zooming in brings out more of them.
void CDizovViewAux::DrawPenAnchor(CImage32* img, const CDizovBrushSymmetry& sym, int index) {
  CDizovLayer* l = EditablePenLayer(view);
  if (l == nullptr || sym.StrokeNum() == 0) return;
  const auto& objects = l->Pen().objects;
  if (index < 0 || size_t(index) >= objects.size()) return;
  const CPenObject& o = objects[size_t(index)];
  const int n = o.stroke.Num();
  constexpr double kSpacing = 15.0;  // client pixels between two anchors
  V last;
  for (int i = 0; i < n; ++i) {
    const V p = ImagePoint(view, o, sym, i);
    V c;
    view->ImageToClient(p.x, p.y, &c.x, &c.y);
    // The distance is measured from the last anchor drawn, not from the previous point, and both
    // stroke ends are exempt. For client positions 0, 10, 20 and 32 on a line, 10 is skipped, 20
    // is drawn, and 32 is drawn as the end although it is only 12 away. The test for i = 0 comes
    // first, so last is not read before it has been set.
    if (i != 0 && i != n - 1 && (c - last).Length() < kSpacing) continue;
    last = c;
    // The anchor gets the image position p; the client position c serves only the spacing test.
    DrawAnchorRect(img, p.x, p.y, false);
  }
}

void CDizovViewAux::DrawPenAnchor(CImage32* img, const CDizovBrushSymmetry& sym) {
  CDizovLayer* l = EditablePenLayer(view);
  if (l == nullptr) return;
  const auto& objects = l->Pen().objects;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].selected) DrawPenAnchor(img, sym, int(i));
  }
}

// Draws a one pixel frame around the selected strokes and puts eight handles on its corners and
// side middles. The frame is computed in client pixels, whereas the handles are passed in image
// coordinates.
void CDizovViewAux::DrawPenRegion(CImage32* img, const CDizovBrushSymmetry&) {
  CDizovLayer* l = EditablePenLayer(view);
  if (l == nullptr) return;
  const NRECT r = l->Pen().SelectedRect();
  if (r.IsNull()) return;
  // Converting to double before adding keeps the right and bottom edges from overflowing an int.
  const double L = r.x, T = r.y, R = double(r.x) + r.width, B = double(r.y) + r.height;
  V lt, rb;
  view->ImageToClient(L, T, &lt.x, &lt.y);
  view->ImageToClient(R, B, &rb.x, &rb.y);
  const int x0 = int(lt.x), y0 = int(lt.y);
  const int w = int(rb.x - lt.x), h = int(rb.y - lt.y);
  // The far edge is the last pixel inside the frame: x0 = 5 and w = 10 give x1 = 14. The minimum
  // of 1 keeps the two sides on separate pixels even for a tiny selection.
  const int x1 = x0 + std::max(w - 1, 1), y1 = y0 + std::max(h - 1, 1);
  DrawLine(img, x0, y0, x1, y0, overlay::kBlack, 255);
  DrawLine(img, x0, y1, x1, y1, overlay::kBlack, 255);
  // The vertical sides leave out the corner pixels, which the horizontal sides have already drawn.
  DrawLine(img, x0, y0 + 1, x0, y1 - 1, overlay::kBlack, 255);
  DrawLine(img, x1, y0 + 1, x1, y1 - 1, overlay::kBlack, 255);
  const double mx = (L + R) * 0.5, my = (T + B) * 0.5;
  const V handles[8] = {{L, T}, {mx, T}, {R, T}, {L, my}, {R, my}, {L, B}, {mx, B}, {R, B}};
  for (const V& p : handles) DrawAnchorCircle(img, p.x, p.y);
}

void CDizovViewAux::FillPenDirty(CImage32* img, std::vector<NRECT>& rects, TBpp32 c) {
  for (const NRECT& r : rects) {
    V a, b;
    view->ImageToClient(r.x, r.y, &a.x, &a.y);
    view->ImageToClient(double(r.x) + r.width, double(r.y) + r.height, &b.x, &b.y);
    // Each area is inset so that neighbours stay distinguishable. An area from 10.4 to 42.4 fills
    // pixels 11 to 40, and the next one starts at 43, leaving two pixels free between them.
    img->Fill(int(std::floor(a.x)) + 1, int(std::floor(a.y)) + 1,
              int(std::ceil(b.x - a.x)) - 2, int(std::ceil(b.y - a.y)) - 2, c, 64);
  }
}

void CDizovViewAux::DrawPenTileRemain(CImage32* img) {
  CDizovLayer* l = PenLayer(view);
  if (l == nullptr) return;
  std::vector<NRECT> rects;
  l->Pen().pendingDirty.GetRects(rects);
  FillPenDirty(img, rects, kGreen);
}

// Mode 1 shows each object's bounding rectangle and mode 0 its separate dirty areas; other modes
// draw nothing.
void CDizovViewAux::DrawPenDirty(CImage32* img, int mode) {
  CDizovLayer* l = PenLayer(view);
  if (l == nullptr) return;
  // The same seed gives every object the same colour on every redraw.
  NRandSeed(0);
  std::vector<NRECT> rects;
  for (const CPenObject& o : l->Pen().objects) {
    // The colour is taken before the mode is tested, so an object keeps the same colour in both
    // displays as long as its place in the list does not change.
    const TBpp32 c = Bpp32Random();
    if (mode == 1) {
      rects.assign(1, o.rect);
      FillPenDirty(img, rects, c);
    } else if (mode == 0) {
      rects.clear();
      o.dirty.GetRects(rects);
      FillPenDirty(img, rects, c);
    }
  }
}

void CDizovViewAux::DrawPenDirtyMerged(CImage32* img) {
  CDizovLayer* l = PenLayer(view);
  if (l == nullptr) return;
  const CDizovEngine* e = view->Core();
  // The document size is passed along because the merged areas are computed for the whole
  // document, not per object.
  std::vector<NRECT> rects = l->Pen().MergedDirtyRects(e->Width(), e->Height());
  FillPenDirty(img, rects, kGreen);
}

void CDizovViewAux::DrawPenDirtyMove(CImage32* img) {
  CDizovLayer* l = PenLayer(view);
  if (l == nullptr) return;
  std::vector<NRECT> rects;
  l->Pen().moveDirty.GetRects(rects);
  FillPenDirty(img, rects, kPenRed);
}

void CDizovViewAux::DrawTouch(CImage32* img, const std::vector<V>& points) {
  const CDizovSystem* sys = overlay::System(view);
  // Without a system object the marks fall back to an anchor size of 7.
  const double s = sys != nullptr ? double(sys->anchorSize) : 7.0;
  for (const V& p : points) {
    double x = 0, y = 0;
    view->ImageToClient(p.x, p.y, &x, &y);
    // The larger dark disc must come first, since the green one covers its middle and leaves a
    // dark rim. An anchor size of 7 gives 6.3 and 3.78.
    overlay::FillDisc(img, int(x), int(y), 0.9 * s, kMarkDark);
    overlay::FillDisc(img, int(x), int(y), 0.54 * s, kGreen);
  }
}

void CDizovViewAux::DrawFragment(CImage32* img, const CDizovBrush* brush) {
  if (brush == nullptr) return;
  for (const CDizovBrushFragment& f : brush->FragList(0)) {
    DrawAnchorCircle(img, f.x, f.y, kMarkDark, overlay::kAnchorLight, 1.2);
  }
}

// Marks the recorded input points as they are, without passing them through a symmetry copy as
// ImagePoint does.
void CDizovViewAux::DrawStroke(CImage32* img, const CBrushStroke* stroke) {
  if (stroke == nullptr) return;
  for (int i = 0; i < stroke->Num(); ++i) {
    const CStrokePoint* p = stroke->Data(i);
    DrawAnchorCircle(img, p->x, p->y, kMarkDark, kPenRed, 1.5);
  }
}

}  // namespace kelm
