/*
 * Keeps recorded strokes as a list of editable objects and answers selection, region and hit-test
 * queries about them. Edits change points or brush size and set needsUpdate; the dabs, bounds and
 * dirty cells derived from them are out of date until UpdateFragments rebuilds them. Moves and
 * handle drags rebuild at once through UpdateMoveDirty, which also queues cells in pendingDirty
 * for the tile redraw. Resampling, rotating and the two transforms leave the rebuild to the next
 * BeginDrawGradually. List order is paint order, so the stroke hit test runs from the end.
 */
#include "dizov/model/layer_pen.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "kelm/base/geom.h"
#include "kelm/base/line.h"
#include "kelm/base/random.h"

namespace kelm {

namespace {

// Side of a dirty cell in pixels, equal to the tile side of penBuffer32, so one dirty cell stands
// for one tile of the redraw.
constexpr int kPenCell = 128;
constexpr double kHitPixels = 7;  // screen pixels

double Distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// Calls fn(x, y) for every point of every stroke in turn, by reference.
template <class Fn>
void ForPoints(CPenObject& o, Fn fn) {
  for (CStrokePoint& p : o.stroke.points) fn(p.x, p.y);
}

}  // namespace

// ---- Recording ----

void CDizovLayerPen::Add(const CBrushStroke& s, CDizovBrush* b, const CDizovBrushUpdateInfo& info,
                         const NRECT& rect, const CDirtyRect& dirty) {
  // The arguments must not refer to elements of objects, because growing the vector can move them.
  objects.emplace_back();
  CPenObject& o = objects.back();
  o.needsUpdate = true;
  o.selected = false;
  o.updateInfo = info;
  if (s.Info() != nullptr) o.brushInfo = *s.Info();
  if (IDizovBrushEngine* e = DizovBrushEngine(); e != nullptr && b != nullptr) {
    o.brushType = e->Type(b);
    o.symmetry = e->Symmetry(b);
  }
  o.stroke.Copy(&s);
  // Points the copied stroke at this object's own brush settings. Their address changes when the
  // vector grows, so UpdateFragments and DrawObject set it again before use.
  o.stroke.SetInfo(&o.brushInfo);
  o.rect = rect;
  o.dirty.Copy(dirty);
}

// Without painted bounds the object starts with a default rectangle and a grid of zero size, which
// stand in until UpdateFragments replaces them.
void CDizovLayerPen::Add(const CBrushStroke& s, CDizovBrush* b, const CDizovBrushUpdateInfo& info) {
  Add(s, b, info, NRECT(), CDirtyRect(0, 0, kPenCell));
}

// ---- Selection ----

void CDizovLayerPen::Select(int x, int y, int w, int h, int mode) {
  if (objects.empty()) return;
  NRECT::Adjust(x, y, w, h);
  const double x0 = x, y0 = y, x1 = double(x) + w, y1 = double(y) + h;
  bool any = false;
  for (CPenObject& o : objects) {
    if (mode == 0) o.selected = false;
    bool inside = false;
    for (const CStrokePoint& p : o.stroke.points) {
      // Left and top edges count, right and bottom do not: x = 10 with w = 5 takes points from 10
      // up to but not including 15. A segment that merely crosses the box between two points does
      // not count.
      if (p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1) {
        inside = true;
        break;
      }
    }
    if (!inside) continue;
    any = true;
    if (mode == 0 || mode == 1) o.selected = true;
    if (mode == 2) o.selected = false;
  }
  // NearestIndex gives 0 when no stroke has points; that index is valid because an empty list
  // returned at the top. In modes 1 and 2 this stroke joins whatever was already selected.
  if (!any) objects[size_t(NearestIndex(x0, y0))].selected = true;
}

int CDizovLayerPen::NearestIndex(double x, double y) const {
  int best = 0;
  double bestD = 0;
  bool found = false;
  for (size_t i = 0; i < objects.size(); ++i) {
    for (const CStrokePoint& p : objects[i].stroke.points) {
      const double d = Distance(p.x, p.y, x, y);
      // The strict comparison keeps the earlier stroke when two are equally near.
      if (!found || d < bestD) {
        found = true;
        bestD = d;
        best = int(i);
      }
    }
  }
  return best;
}

void CDizovLayerPen::ClearSelect() {
  for (CPenObject& o : objects) o.selected = false;
}

// An index outside the list, such as -1, deselects every stroke.
void CDizovLayerPen::SetSelected(int i) {
  for (size_t k = 0; k < objects.size(); ++k) objects[k].selected = int(k) == i;
}

bool CDizovLayerPen::Selected(int i) const {
  return i >= 0 && size_t(i) < objects.size() && objects[size_t(i)].selected;
}

int CDizovLayerPen::SelectedIndex() const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].selected) return int(i);
  return int(objects.size()) - 1;
}

std::vector<int> CDizovLayerPen::SelectedIndexes() const {
  std::vector<int> out;
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].selected) out.push_back(int(i));
  return out;
}

int CDizovLayerPen::SelectedNum() const {
  return int(std::count_if(objects.begin(), objects.end(),
                           [](const CPenObject& o) { return o.selected; }));
}

NRECT CDizovLayerPen::SelectedRect() const {
  NRECT r;
  bool any = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const CPenObject& o : objects) {
    if (!o.selected) continue;
    for (const CStrokePoint& p : o.stroke.points) {
      // Coordinates are cut toward zero: points (10.7, 20.2) and (30.9, 40.0) give x 10 to 30 and
      // y 20 to 40, a 20 by 20 box before it is extended.
      const int px = int(p.x), py = int(p.y);
      if (!any) {
        x0 = x1 = px, y0 = y1 = py;
        any = true;
      }
      x0 = std::min(x0, px), y0 = std::min(y0, py);
      x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
  }
  if (!any) return r;
  r.Set(x0, y0, x1 - x0, y1 - y0);
  r.Extend(5, 5);
  return r;
}

// Joins the stored painted bounds, so after an edit it is current only once UpdateFragments has
// handled the flagged strokes. SelectedRect reads the points and is current at once.
NRECT CDizovLayerPen::SelectedRectEx() const {
  NRECT r;
  for (const CPenObject& o : objects)
    if (o.selected) r.Add(&o.rect);
  return r;
}

// ---- Regions ----

CDirtyRect CDizovLayerPen::MergedDirtyRect(int w, int h) const {
  CDirtyRect d(w, h, kPenCell);
  for (const CPenObject& o : objects) d.Add(&o.dirty);
  return d;
}

CDirtyRect CDizovLayerPen::MergedDirtyRectSelected(int w, int h) const {
  CDirtyRect d(w, h, kPenCell);
  for (const CPenObject& o : objects)
    if (o.selected) d.Add(&o.dirty);
  return d;
}

std::vector<NRECT> CDizovLayerPen::MergedDirtyRects(int w, int h) const {
  std::vector<NRECT> out;
  MergedDirtyRect(w, h).GetRects(out);
  return out;
}

void CDizovLayerPen::UpdateMoveDirty(int i) {
  if (i < 0 || size_t(i) >= objects.size()) return;
  // The rebuild has to come between the two copies: this one saves the cells of the previous call,
  // and only after UpdateFragments does the object's grid match its new points.
  prevMoveDirty.Copy(moveDirty);
  UpdateFragments();
  moveDirty.Copy(objects[size_t(i)].dirty);
  pendingDirty.Add(&moveDirty);
  pendingDirty.Add(&prevMoveDirty);
}

void CDizovLayerPen::UpdateFragments() {
  IDizovBrushEngine* e = Engine();
  for (CPenObject& o : objects) {
    if (!o.needsUpdate) continue;
    // The grid takes the buffer's size, which is why InitDraw resizes penBuffer32 before it calls
    // this method.
    o.dirty.Resize(penBuffer32.Width(), penBuffer32.Height(), kPenCell, true);
    o.rect.SetNull();
    // The same seed each time: random dab variation repeats exactly.
    NRandSeed(o.seed);
    o.fragments.clear();
    o.stroke.SetInfo(&o.brushInfo);
    if (e != nullptr) {
      e->SetType(brush.get(), o.brushInfo.Type());
      e->GetFragList(brush.get(), &o.stroke, &o.updateInfo, &o.fragments, &o.dirty);
    }
    CDizovBrushFragment::GetRect(o.fragments, &o.dirty, &o.rect);
    o.needsUpdate = false;
  }
}

// ---- Moves and transforms ----

void CDizovLayerPen::Move(int i, double dx, double dy) {
  // A zero shift returns early and spares a rebuild of the dabs.
  if (i < 0 || size_t(i) >= objects.size() || (dx == 0 && dy == 0)) return;
  CPenObject& o = objects[size_t(i)];
  o.needsUpdate = true;
  ForPoints(o, [&](double& x, double& y) { x += dx, y += dy; });
  UpdateMoveDirty(i);
}

void CDizovLayerPen::Move(const std::vector<int>& list, double dx, double dy) {
  for (int i : list) Move(i, dx, dy);
}

void CDizovLayerPen::MoveAll(double dx, double dy) {
  for (size_t i = 0; i < objects.size(); ++i) Move(int(i), dx, dy);
}

void CDizovLayerPen::MoveSelected(double dx, double dy) { Move(SelectedIndexes(), dx, dy); }

// Stretches from the positions saved in start, not the current ones, so repeated calls during one
// drag do not add up. start must match objects index for index. Each point keeps its fraction of
// the box: with r.x = 100, width 200 and handle 4 at px = 400, a point saved at x = 150 has u =
// 0.25 and lands at 100 + 0.25 * 300 = 175.
void CDizovLayerPen::MoveCorner(const std::vector<CPenObject>& start, const NRECT& r, int k,
                                double px, double py) {
  if (r.width == 0 || r.height == 0 || start.size() != objects.size() || objects.empty()) return;
  // Handles count row by row: top left, top, top right, left, right, bottom left, bottom, bottom
  // right. AboveTransform returns the same numbers.
  if (k < 0 || k > 7) return;
  // Sides each handle moves: left, right, top, bottom.
  static constexpr bool kSides[8][4] = {
      {true, false, true, false},  {false, false, true, false}, {false, true, true, false},
      {true, false, false, false}, {false, true, false, false}, {true, false, false, true},
      {false, false, false, true}, {false, true, false, true},
  };
  const bool* s = kSides[k];
  const double rr = double(r.x) + r.width, rb = double(r.y) + r.height;
  for (size_t i = 0; i < objects.size(); ++i) {
    CPenObject& o = objects[i];
    if (!o.selected) continue;
    o.needsUpdate = true;
    const auto& from = start[i].stroke.points;
    for (size_t j = 0; j < o.stroke.points.size() && j < from.size(); ++j) {
      const double u = (from[j].x - r.x) / r.width, v = (from[j].y - r.y) / r.height;
      CStrokePoint& p = o.stroke.points[j];
      // The side opposite the handle stays put; dragging beyond it mirrors the points.
      if (s[0]) p.x = px + u * (rr - px);
      if (s[1]) p.x = r.x + u * (px - r.x);
      if (s[2]) p.y = py + v * (rb - py);
      if (s[3]) p.y = r.y + v * (py - r.y);
    }
    UpdateMoveDirty(int(i));
  }
}

void CDizovLayerPen::Resample(double sx, double sy, bool scaleSize) {
  for (CPenObject& o : objects) {
    o.needsUpdate = true;
    ForPoints(o, [&](double& x, double& y) { x *= sx, y *= sy; });
    // Uneven scaling uses the mean: sx = 2 and sy = 1 make the size 1.5 times the old one.
    if (scaleSize) o.brushInfo.SetSize(o.brushInfo.Size() * (sx + sy) * 0.5, true);
  }
}

// On a canvas 200 wide and 100 high, t = 0 takes point (30, 10) to (90, 30) and t = 1 takes it to
// (10, 170).
void CDizovLayerPen::Rotate(int t, int w, int h) {
  for (CPenObject& o : objects) {
    o.needsUpdate = true;
    ForPoints(o, [&](double& x, double& y) {
      // x is overwritten first, so y must come from the saved values.
      const double ox = x, oy = y;
      switch (t) {
        case 0: x = h - oy, y = ox; break;
        case 1: x = oy, y = w - ox; break;
        case 2: x = w - ox; break;
        case 3: y = h - oy; break;
        case 4: x = w - ox, y = h - oy; break;
        default: break;
      }
    });
  }
}

void CDizovLayerPen::TransformRotZoom(const CRotZoomParam<double>& p, bool all) {
  const double c = std::cos(p.rot), s = std::sin(p.rot);
  for (CPenObject& o : objects) {
    if (!all && !o.selected) continue;
    o.needsUpdate = true;
    // Absolute values keep the size from turning negative when a negative zoom mirrors the
    // strokes.
    o.brushInfo.size *= (std::abs(p.zoomX) + std::abs(p.zoomY)) * 0.5;
    ForPoints(o, [&](double& x, double& y) {
      // Zoom comes first, then the turn, then the shift. With centre (100, 100), zoom 2, a quarter
      // turn and no offset, point (110, 100) gives u = 20, v = 0 and lands at (100, 120).
      const double u = (x - p.centerX) * p.zoomX, v = (y - p.centerY) * p.zoomY;
      x = p.centerX + p.offsetX + c * u - s * v;
      y = p.centerY + p.offsetY + s * u + c * v;
    });
  }
}

void CDizovLayerPen::TransformFree(const NRECT& r, const std::vector<CVector2<double>>& corners,
                                   bool persp, bool all) {
  for (CPenObject& o : objects) {
    if (!all && !o.selected) continue;
    o.needsUpdate = true;
    ForPoints(o, [&](double& x, double& y) {
      // r needs a nonzero width and height, since both are divisors. With r at (100, 50), 200 wide
      // and 100 high, point (150, 100) becomes (0.25, 0.5).
      CVector2<double> p((x - r.x) / r.width, (y - r.y) / r.height);
      if (persp) {
        FreeTransformPersp(p, corners);
      } else {
        FreeTransform(p, corners);
      }
      x = p.x, y = p.y;
    });
  }
}

// ---- Hit tests ----

int CDizovLayerPen::AboveStroke(double x, double y, double z) const {
  const CVector2<double> q(x, y);
  // Backwards, so the stroke painted last wins where strokes overlap.
  for (int i = int(objects.size()) - 1; i >= 0; --i) {
    const auto& pts = objects[size_t(i)].stroke.points;
    // Distances are scaled to the screen: at z = 2 a hit needs less than 3.5 canvas pixels, at z =
    // 0.5 less than 14. Testing points as well as segments lets a single-point stroke be hit.
    for (const CStrokePoint& p : pts)
      if (kHitPixels > Distance(p.x, p.y, x, y) * z) return i;
    for (size_t j = 0; j + 1 < pts.size(); ++j) {
      const CLine seg(pts[j].x, pts[j].y, pts[j + 1].x, pts[j + 1].y);
      if (!seg.Between(&q)) continue;
      CVector2<double> foot;
      if (kHitPixels > seg.VerticalDistance(&q, &foot) * z) return i;
    }
  }
  return -1;
}

int CDizovLayerPen::AboveTransform(double x, double y, double z) const {
  const NRECT r = SelectedRect();
  const double hx[8] = {double(r.x), r.x + r.width * 0.5, double(r.x) + r.width, double(r.x),
                        double(r.x) + r.width, double(r.x), r.x + r.width * 0.5,
                        double(r.x) + r.width};
  const double hy[8] = {double(r.y), double(r.y), double(r.y), r.y + r.height * 0.5,
                        r.y + r.height * 0.5, double(r.y) + r.height, double(r.y) + r.height,
                        double(r.y) + r.height};
  // On a small box several handles can be within reach; the lowest number wins.
  for (int k = 0; k < 8; ++k)
    if (kHitPixels > Distance(hx[k], hy[k], x, y) * z) return k;
  return -1;
}

bool CDizovLayerPen::AboveRect(double x, double y) const {
  const NRECT r = SelectedRect();
  return x >= r.x && x < double(r.x) + r.width && y >= r.y && y < double(r.y) + r.height;
}

}  // namespace kelm
