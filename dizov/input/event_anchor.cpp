/*
 * Decides what lies under the pointer: a handle, outline or body of the active vector layer's
 * objects, a handle of the selected material, or a part of the floating transform. The pointer
 * comes in client pixels and the shapes are in image coordinates, so handles are mapped to the
 * client first and one reach serves at every zoom. Vector and transform results go into the
 * caller's record, which is cleared at the start of each test; the material test only returns an
 * index. Nothing here moves a shape, but a press on a transform stores its starting state.
 */
#include "dizov/input/event_anchor.h"

#include <cmath>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_records.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/math_nearest.h"
#include "kelm/base/math_points.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

using Points = std::vector<CVector2<double>>;

// Starting distance for the search; the reach test still has to pass, so this value alone never
// admits a handle.
constexpr double kNoCandidate = 99999999.0;

CVector2<double> AnchorClient(const CDizovEvent* ev, const CVector2<double>& image) {
  CVector2<double> c;
  ev->view->ImageToClient(image.x, image.y, &c.x, &c.y);
  return c;
}

CVector2<double> AnchorImage(const CDizovEvent* ev, double x, double y) {
  CVector2<double> i;
  ev->view->ClientToImage(x, y, &i.x, &i.y);
  return i;
}

Points AnchorClientPoints(const CDizovEvent* ev, const Points& image) {
  Points out;
  out.reserve(image.size());
  for (const CVector2<double>& p : image) out.push_back(AnchorClient(ev, p));
  return out;
}

// First pass of OnVector: the nearest handle over the selected objects, the first tested
// keeping a tie.
struct CandidateSearch {
  const CDizovEvent* ev;
  double x, y;
  CAnchorInfo& info;
  int layer, cur;
  double best = kNoCandidate;
  bool found = false;

  // Only a strictly nearer handle replaces the stored index, so the order of the calls settles
  // ties.
  void Offer(const CVector2<double>& image, int index, bool anchor, bool body, bool midpoint) {
    double d = 0;
    if (!CDizovEventAnchor::NearToAnchor(ev, x, y, image.x, image.y, &d) || !(d < best)) return;
    best = d;
    found = true;
    CDizovEventAnchor::SetAnchorInfo(info, layer, cur, index);
    info.hitAnchor = info.hitAnchor || anchor;
    info.hitBody = info.hitBody || body;
    info.hitMidpoint = info.hitMidpoint || midpoint;
  }

  // The outline of the current object; does not compete with the handles.
  void Outline(const Points& image, bool closed) {
    if (image.size() < 2) return;
    int segment = -1;
    double fx = 0, fy = 0;
    // Measured in client pixels to match the reach; the nearest point is mapped back to image
    // coordinates below.
    const double d = NearestPos(AnchorClientPoints(ev, image), closed, x, y, &segment, &fx, &fy);
    if (!(d < CDizovEventAnchor::Reach(ev)) || segment == -1) return;
    info.hitOutline = true;
    info.segment = segment;
    ev->view->ClientToImage(fx, fy, &info.nearestX, &info.nearestY);
  }
};

// Lines and strokes have no interior here, so they can be hit only by handle or outline. The
// rectangle tests drop the fraction: 12.7 tests pixel 12.
bool Contains(const CDizovVector& v, const CVector2<double>& image) {
  const TVectorType t = v.prop.type;
  if (v.prop.TypeFillRect() || t == VECTOR_3D) return v.rect.Inside(int(image.x), int(image.y));
  if (t == VECTOR_IMAGE || t == VECTOR_TEXT) return v.RectVertexRect().Inside(int(image.x), int(image.y));
  if (t == VECTOR_FRAME || t == VECTOR_POLYGON) return CPoints::InsideOutside(v.points, image.x, image.y) == 1;
  return false;
}

}  // namespace

// Handle radius in device pixels, 7 when no system settings exist: at a device pixel ratio of 2
// that gives 14.
double CDizovEventAnchor::Reach(const CDizovEvent* ev) {
  const CDizovEngine* e = ev->Engine();
  const double radius = e != nullptr && e->system != nullptr ? double(e->system->anchorSize) : 7.0;
  return radius * ev->devicePixelRatio.load(std::memory_order_relaxed);
}

// The limit is exclusive: with a reach of 7, an offset of (3, 4) is 5 away and hits, while (7, 0)
// misses. The distance is written on a miss too.
bool CDizovEventAnchor::NearToAnchor(const CDizovEvent* ev, double x, double y, double ax, double ay,
                                     double* distance) {
  const CVector2<double> c = AnchorClient(ev, {ax, ay});
  const double dx = x - c.x, dy = y - c.y;
  const double sq = dx * dx + dy * dy;
  const double d = sq > 0 ? std::sqrt(sq) : 0.0;
  if (distance != nullptr) *distance = d;
  return d < Reach(ev);
}

void CDizovEventAnchor::SetAnchorInfo(CAnchorInfo& info, int layer, int object, int anchor) {
  info.layer = layer;
  info.object = object;
  info.anchor = anchor;
}

// Tries the handles of the selected visible objects first, then the bodies. An outline hit alone
// still returns false, so callers must read hitOutline as well as the result.
bool CDizovEventAnchor::OnVector(CDizovEvent* ev, int x, int y, CAnchorInfo& info) {
  // The anchor index and the outline's segment and point are not reset, so they hold for this call
  // only when a handle or the outline was hit.
  info.hitAnchor = info.hitOutline = info.hitBody = info.hitMidpoint = false;
  info.layer = info.object = -1;
  CDizovEngine* e = ev->Engine();
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || !layer->IsVector()) return false;
  const CDizovLayerVector& vectors = layer->Vector();
  const int n = vectors.Num();
  if (n < 1) return false;
  CandidateSearch s{ev, double(x), double(y), info, e->ActiveIndex(), vectors.List().index};
  for (int i = n - 1; i >= 0; --i) {
    const CDizovVector* v = vectors.Object(i);
    if (v == nullptr || !vectors.Selected(i) || !v->prop.visible) continue;
    const TVectorType t = v->prop.type;
    const bool current = i == s.cur;
    if (v->prop.TypeFillRect() || t == VECTOR_3D) {
      for (int k = 0; k < v->RectVertexMax(); ++k) s.Offer(v->RectVertex(k), k, true, false, false);
    } else if (t == VECTOR_IMAGE || t == VECTOR_TEXT) {
      // Image and text handles count as the body, so they leave hitAnchor false and the body pass
      // below still runs.
      for (int k = 0; k < v->RectVertexMax(); ++k) s.Offer(v->RectVertex(k), k, false, true, false);
    } else if (v->prop.TypePolygon()) {
      const Points& p = v->points;
      const int np = int(p.size());
      for (int k = 0; k < np; ++k) s.Offer(p[size_t(k)], k, true, false, false);
      if (t == VECTOR_FRAME) {
        for (int k = 0; k < np; ++k) {
          // Midpoints are numbered after the vertices: in a frame of 4 points, index 7 is the
          // middle of the edge from point 3 back to point 0.
          s.Offer((p[size_t(k)] + p[size_t((k + 1) % np)]) * 0.5, np + k, true, false, true);
        }
      }
      if (current) s.Outline(p, t != VECTOR_LINE);
    } else if (t == VECTOR_STROKE) {
      Points p;
      for (const CVectorStrokePoint& sp : v->strokePoints) p.push_back({sp.x, sp.y});
      for (int k = 0; k < int(p.size()); ++k) s.Offer(p[size_t(k)], k, true, false, false);
      if (current) s.Outline(p, false);
    }
  }
  if (info.hitAnchor) {
    info.hitOutline = false;
  } else {
    const CVector2<double> image = AnchorImage(ev, x, y);
    for (int i = n - 1; i >= 0; --i) {
      const CDizovVector* v = vectors.Object(i);
      if (v == nullptr || !v->prop.visible || !Contains(*v, image)) continue;
      // The containing object with the highest index decides. If it is not selected, it hides a
      // selected one at a lower index, and no body is reported.
      if (!vectors.Selected(i)) break;
      info.hitBody = true;
      return true;
    }
  }
  int selected = 0;
  for (int i = 0; i < n; ++i) selected += vectors.Selected(i) ? 1 : 0;
  // With several objects selected, a handle stands for the whole selection, so the hit becomes a
  // body hit. Hidden selected objects count too.
  if (info.hitAnchor && selected > 1) {
    info.hitAnchor = false;
    info.hitBody = true;
  }
  return s.found;
}

// Returns the first handle within reach, not the nearest, or -1. Polygon vertices go before edge
// midpoints: a triangle gives 0 to 2 for its corners and 3 to 5 for its edges.
int CDizovEventAnchor::OnMaterial(CDizovEvent* ev, int x, int y) {
  CDizovEngine* e = ev->Engine();
  const CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return -1;
  const CDizovLayerOverlay& overlay = layer->Overlay();
  const CDizovLayerOverlayData* m = overlay.Material(overlay.materials.index);
  if (m == nullptr) return -1;
  const auto near = [&](const CVector2<double>& p) { return NearToAnchor(ev, x, y, p.x, p.y, nullptr); };
  if (m->type == CDizovLayerOverlayData::TYPE_IMAGE || m->type == CDizovLayerOverlayData::TYPE_FRAME_RECT) {
    const Points h = m->GetCoordinate8();
    for (size_t k = 0; k < h.size(); ++k) {
      if (near(h[k])) return int(k);
    }
    return -1;
  }
  if (m->type != CDizovLayerOverlayData::TYPE_FRAME_POLY) return -1;
  const Points& p = m->points;
  const size_t np = p.size();
  for (size_t k = 0; k < np; ++k) {
    if (near(p[k])) return int(k);
  }
  for (size_t k = 0; k < np; ++k) {
    if (near((p[k] + p[(k + 1) % np]) * 0.5)) return int(np + k);
  }
  return -1;
}

// Answers 0 for a handle, 1 for inside, 2 for outside and -1 when there is no floating image or
// nothing was decided.
int CDizovEventAnchor::OnTransform(CDizovEvent* ev, int x, int y, CTransformInfo& info, bool press) {
  info.dragAnchor = info.dragMove = info.dragRotate = false;
  info.hit = -1;
  CDizovViewFloating* f = ev->view != nullptr ? ev->view->Floating() : nullptr;
  if (f == nullptr) return -1;
  int r = -1;
  const auto near = [&](const CVector2<double>& p) { return NearToAnchor(ev, x, y, p.x, p.y, nullptr); };
  const CVector2<double> image = AnchorImage(ev, x, y);
  bool freeTested = false;
  if (f->TypeRotZoom()) {
    Points handles;
    f->GetTransformAnchor8(handles);
    info.anchor = -1;
    if (!f->movePart) {
      // Every handle within reach overwrites the one before: the last one wins.
      for (size_t k = 0; k < handles.size(); ++k) {
        if (!near(handles[k])) continue;
        info.anchor = int(k);
        info.grabX = x;
        info.grabY = y;
        r = 0;
      }
    }
    if (r == -1) {
      // While only the part is being moved, no handle is tested and every position counts as
      // inside.
      if (f->movePart) r = 1;
      else r = CPoints::InsideOutside(AnchorClientPoints(ev, handles), x, y) == 1 ? 1 : 2;
    }
    // Keeps the handles as they stood at the press.
    if (press) f->TransformAnchor() = handles;
  }
  if (f->TypeFree() || (f->TypeRotZoom() && IsKeydown(CDizovKeyState::kCtrl))) {
    freeTested = true;
    info.anchor = -1;
    for (int k = 0; k < 8; ++k) {
      // 0 to 3 are the corners, 4 to 7 the edge midpoints; 7 lies between corners 3 and 0. A later
      // match overwrites an earlier one.
      const CVector2<double> p = k < 4 ? *f->FreeV(k) : (*f->FreeV(k - 4) + *f->FreeV((k - 3) % 4)) * 0.5;
      if (!near(p)) continue;
      info.anchor = k;
      r = 0;
    }
    // The rotate-and-zoom branch has already set r, so this test serves the free type. It uses
    // image coordinates on both sides, and an answer other than 1 or -1 leaves r at -1.
    if (r == -1) {
      const Points quad = {*f->FreeV(0), *f->FreeV(1), *f->FreeV(2), *f->FreeV(3)};
      const int io = CPoints::InsideOutside(quad, image.x, image.y);
      if (io == 1) r = 1;
      else if (io == -1) r = 2;
    }
  }
  if (f->TypeMesh()) {
    const int cols = f->state.meshW, rows = f->state.meshH;
    // Guards the grid reads below: a mesh with fewer points than columns times rows is not read
    // and counts as outside.
    const bool complete = cols > 0 && rows > 0 && f->state.mesh.size() >= size_t(cols) * size_t(rows);
    info.anchor = -1;
    for (int j = 0; complete && j < rows; ++j) {
      for (int i = 0; i < cols; ++i) {
        if (!near(*f->Mesh(i, j))) continue;
        // Row by row: column 2 of row 1 in a mesh 4 wide is 6.
        info.anchor = j * cols + i;
        r = 0;
      }
    }
    if (r == -1) {
      r = 2;
      for (int j = 0; complete && rows >= 2 && j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < cols; ++i) {
          // Corners go around the cell; listing them row by row would make the outline cross
          // itself.
          const Points cell = {*f->Mesh(i, j), *f->Mesh(i + 1, j), *f->Mesh(i + 1, j + 1), *f->Mesh(i, j + 1)};
          if (CPoints::InsideOutside(cell, image.x, image.y) == 1) r = 1;
        }
      }
    }
  }
  // Pushed on every press in these modes, even one outside the shape, after the hit test and
  // before the caller can start a drag.
  if (press && (freeTested || f->TypeRotZoom() || f->TypeMesh())) f->PushUndo();
  info.hit = r;
  return r;
}

}  // namespace kelm
