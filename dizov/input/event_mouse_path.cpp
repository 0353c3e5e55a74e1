// The path tool's edits of vector objects (anchor insertion, removal and drags, the pick
// transform of strokes and lines, stroke-point pressure) and of pen objects (moves and corner
// drags), at the press, during the drag and at the release.
#include <cmath>
#include <numbers>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_anchor.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/pen_object.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_update_state.h"
#include "kelm/base/numeric.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

using PathPoints = std::vector<CVector2<double>>;

// Turns about the origin, so a caller subtracts its pivot first and adds it back afterwards.
CVector2<double> PathRotate(const CVector2<double>& p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// For a stroke only the positions are returned. SetObjectPoints likewise writes back x and y
// alone, so a transform leaves the pressures as they are.
PathPoints ObjectPoints(const CDizovVector& o) {
  if (!o.prop.TypeStroke()) return o.points;
  PathPoints p;
  p.reserve(o.strokePoints.size());
  for (const CVectorStrokePoint& s : o.strokePoints) p.push_back({s.x, s.y});
  return p;
}

void SetObjectPoints(CDizovVector& o, const PathPoints& p) {
  if (!o.prop.TypeStroke()) {
    o.points = p;
    return;
  }
  // Both lengths bound the loop, since the stroke may have gained or lost points after p was taken
  // from it.
  for (size_t i = 0; i < p.size() && i < o.strokePoints.size(); ++i) {
    o.strokePoints[i].x = p[i].x;
    o.strokePoints[i].y = p[i].y;
  }
}

}  // namespace

// The stroke or line p with its vertex v dragged to t. An end point stretches the whole object
// along the line from the other end and turns it about that end; an inner point carries its
// neighbours along with sine weights falling to the fixed ends.
std::vector<CVector2<double>> PickTransformPoints(const std::vector<CVector2<double>>& p, int v,
                                                  const CVector2<double>& t) {
  const int n = int(p.size());
  PathPoints q = p;
  // Too few points or a vertex out of range gives back an unchanged copy, so the caller can store
  // the result without a check.
  if (n < 2 || v < 0 || v >= n) return q;
  if (v == 0 || v == n - 1) {
    const CVector2<double> f = p[size_t(v == 0 ? n - 1 : 0)];
    const CVector2<double> from = p[size_t(v)] - f, to = t - f;
    const double a0 = Atan3(from.y, from.x), a1 = Atan3(to.y, to.x);
    const double len = std::hypot(from.x, from.y);
    const double s = len == 0 ? 0.0 : std::hypot(to.x, to.y) / len;
    for (int i = 0; i < n; ++i) {
      // Turning by -a0 lays the line from the fixed end to the dragged one along the x axis.
      // Scaling x alone then stretches along that line and keeps the distances across it.
      CVector2<double> r = PathRotate(p[size_t(i)] - f, -a0);
      r.x *= s;
      // The first turn undoes the -a0 and the second swings to the new direction. With f (0, 0),
      // the vertex at (10, 0) and t (0, 20), s is 2, and a point (5, 1) goes to (10, 1) and ends
      // at (-1, 10).
      q[size_t(i)] = f + PathRotate(PathRotate(r, a0), a1 - a0);
    }
    return q;
  }
  const CVector2<double> d = t - p[size_t(v)];
  constexpr double kQuarter = std::numbers::pi / 2;
  // The loop leaves out both ends, so they keep the positions copied into q.
  for (int i = 1; i <= n - 2; ++i) {
    double w = 1.0;
    // The weight rises from the first point toward the dragged one: with v 2, point 1 gets sin(pi
    // / 4), about 0.71 of the shift.
    if (i < v) w = std::sin(double(i) / v * kQuarter);
    else if (i > v) w = std::sin((1.0 - double(i - v) / (n - v)) * kQuarter);
    q[size_t(i)] = p[size_t(i)] + d * w;
  }
  return q;
}

// ---- Vector objects ----

int CDizovEventMouse::PathPress() {
  // Insertion on the outline is tried first and ends the press. Otherwise a hit anchor is needed,
  // and the tool and keys choose between moving it, removing it and starting a pick transform, in
  // that order.
  CDizovEngine* e = owner->Engine();
  CDizovLayer* active = e != nullptr ? e->ActiveLayer() : nullptr;
  if (active == nullptr || !active->IsVector()) return 0;
  const CDizovTool* tool = e->tool;
  const CDizovKeyState* keys = owner->keyState;
  CDizovView* v = owner->view;
  CDizovUndo* undo = owner->undo;
  CDizovLayerVector& vl = active->Vector();
  const int layerIndex = e->ActiveIndex();
  const int current = vl.List().index;
  // Stays null if the list's current object is not selected, and both the insertion and the anchor
  // edits below then change nothing.
  CDizovVector* o = vl.Selected(current) ? vl.Object(current) : nullptr;
  CAnchorInfo& a = owner->anchor;
  const bool editable = owner->Editable();
  const bool insertion = tool->IsPathAdd() || (keys->OnSelectAdd(tool) && !v->Info()->UseRM());
  if (insertion && editable && a.hitOutline) {
    const int s = a.segment;
    if (s != -1 && o != nullptr) {
      // Pushed before the points change, so the step holds the object without the new anchor.
      undo->PushUndoVector(*o, layerIndex, vl.Num() > 0 ? current : -1, "Anchor (Add)");
      const CVector2<double> p(a.nearestX, a.nearestY);
      if (o->prop.TypeStroke()) {
        std::vector<CVectorStrokePoint>& sp = o->strokePoints;
        if (s >= 0 && size_t(s) < sp.size()) {
          // The last point has no successor and stands in for it, so the new point takes its
          // pressure unchanged. Elsewhere it gets the mean: 0.4 and 0.8 give 0.6.
          const double next = size_t(s) + 1 < sp.size() ? sp[size_t(s) + 1].p : sp[size_t(s)].p;
          sp.insert(sp.begin() + s + 1, CVectorStrokePoint{p.x, p.y, (sp[size_t(s)].p + next) * 0.5});
        }
      } else if (o->prop.TypePolygon() && s >= 0 && size_t(s) < o->points.size()) {
        // With 4 points and segment 3 the new point is appended, which on a closed outline puts it
        // between the last point and the first.
        o->points.insert(o->points.begin() + s + 1, p);
      }
      ++o->changeStamp;
      a.pathEdited = true;
    }
    // The insertion shifts the indexes after it, so the hit found before it no longer fits the
    // point list and is dropped.
    a.hitAnchor = a.hitOutline = false;
    v->UpdateView();
    return 0;
  }
  // The hit may have been found on another layer or object. Its vertex index means something only
  // for the object it was found on, so a mismatch ends the press.
  if (!editable || !a.hitAnchor || o == nullptr || a.layer != layerIndex || a.object != current) return 0;
  const int vertex = a.anchor;
  if (tool->IsPathVertex() && owner->SelectKeydown()) {
    a.movingAnchor = true;
    const char* caption = "Anchor (Move)";
    if (o->prop.MovableVertexRect()) {
      a.startLeft = o->rect.x, a.startTop = o->rect.y;
      a.startRight = double(o->rect.x) + o->rect.width, a.startBottom = double(o->rect.y) + o->rect.height;
      caption = "Anchor (Rect)";
    }
    if (o->prop.TypePolygon()) {
      const int n = int(o->points.size());
      if (vertex >= 0 && vertex < n) {
        // The start position is cut to whole pixels by the cast, so a vertex at 12.7 is remembered
        // as 12.
        a.startX = int(o->points[size_t(vertex)].x), a.startY = int(o->points[size_t(vertex)].y);
      } else if (vertex >= n && vertex < 2 * n) {
        // Numbers from n up are edges, which need both ends remembered. With 3 points, vertex 5 is
        // edge 2, running from point 2 to point (2 + 1) % 3 = 0.
        const CVector2<double>& p0 = o->points[size_t(vertex - n)];
        const CVector2<double>& p1 = o->points[size_t((vertex - n + 1) % n)];
        a.startX = int(p0.x), a.startY = int(p0.y), a.startNextX = int(p1.x), a.startNextY = int(p1.y);
      }
    }
    // Stays on for the length of the drag; PathRelease switches it off again.
    e->SetShowFrameMargin(true, a.layer);
    active->UpdateVectorBuffer();
    v->AddDirty();
    v->UpdateView();
    undo->PushUndoVector(*o, layerIndex, current, caption);
    a.pathEdited = true;
  } else if ((tool->IsPathDelete() || keys->OnSelectSub(tool)) && o->prop.TypeVertex()) {
    if (o->prop.TypeStroke()) {
      std::vector<CVectorStrokePoint>& sp = o->strokePoints;
      // A stroke never drops below two points here; with just two left the press changes nothing
      // and records no undo.
      if (sp.size() > 2 && vertex >= 0 && size_t(vertex) < sp.size()) {
        undo->PushUndoVector(*o, layerIndex, current, "Remove Vertex");
        sp.erase(sp.begin() + vertex);
        ++o->changeStamp;
        v->UpdateView();
        a.pathEdited = true;
      }
    } else {
      const int n = int(o->points.size());
      // A line may shrink to 2 points and other shapes to 3, so a triangle keeps its corners.
      const int least = o->prop.type == VECTOR_LINE ? 2 : 3;
      if (n > least) {
        if (vertex >= 0 && vertex < n) {
          undo->PushUndoVector(*o, layerIndex, current, "Remove Vertex");
          o->points.erase(o->points.begin() + vertex);
          ++o->changeStamp;
        }
        v->UpdateView();
        a.pathEdited = true;
      }
    }
  } else if (tool->IsPathPick() && (o->prop.TypeStroke() || o->prop.type == VECTOR_LINE)) {
    a.pickTransform = true;
    undo->PushUndoVector(*o, layerIndex, current, o->prop.TypeStroke() ? "Transform (Stroke)" : "Transform (Line)");
    // The snapshot that PathDrag transforms anew on each event. Feeding back the already
    // transformed points would pile one event's stretch on the next.
    a.startPoints = ObjectPoints(*o);
    a.pathEdited = true;
  }
  return 0;
}

int CDizovEventMouse::PathDrag() {
  CAnchorInfo& a = owner->anchor;
  // A plain anchor move sets neither flag, so it passes through here untouched.
  if (!a.pickTransform && !a.pressureDrag) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovLayer* layer = e != nullptr ? e->LayerAt(a.layer) : nullptr;
  // The object may have gone since the press (an undo, another window): nothing to edit.
  CDizovVector* o = layer != nullptr && layer->IsVector() ? layer->Vector().Object(a.object) : nullptr;
  if (o == nullptr) return 0;
  bool changed = false;
  if (a.pickTransform && owner->NoKeydown()) {
    if (o->prop.TypeStroke() || o->prop.type == VECTOR_LINE) {
      const CVector2<double>& t = e->align->ShapeNone() ? imagePos : snapImagePos;
      // Computed from the points at the press and the pointer's present position, so the result
      // doesn't depend on the path the drag took, and going back to the start restores the shape.
      SetObjectPoints(*o, PickTransformPoints(a.startPoints, a.anchor, t));
    }
    changed = true;
  }
  if (a.pressureDrag && o->prop.TypeStroke() && a.anchor >= 0 && size_t(a.anchor) < o->strokePoints.size()) {
    double& p = o->strokePoints[size_t(a.anchor)].p;
    // A drag of 100 client pixels spans the whole pressure range: from 0.5, 30 pixels to the right
    // give 0.8. The clamp holds the value between 0 and 1 however far the pointer goes.
    p = std::min(1.0, std::max(0.0, p + clientDelta.x / 100.0));
    changed = true;
  }
  if (changed) {
    ++o->changeStamp;
    owner->view->UpdateViewDirty();
  }
  return 0;
}

int CDizovEventMouse::PathRelease() {
  CAnchorInfo& a = owner->anchor;
  CDizovEngine* e = owner->Engine();
  if (e == nullptr) return 0;
  CDizovView* v = owner->view;
  CDizovLayer* active = e->ActiveLayer();
  const int x = int(clientPos.x), y = int(clientPos.y);
  int result = 0;
  if (a.movingAnchor || a.pickTransform || a.pressureDrag) {
    CDizovLayerVector* vl = active != nullptr && active->IsVector() ? &active->Vector() : nullptr;
    const int current = vl != nullptr ? vl->List().index : -1;
    CDizovVector* o = vl != nullptr && vl->Selected(current) ? vl->Object(current) : nullptr;
    // The selection may have changed or gone since the press, so the edit is finished only if the
    // current object is still there.
    if (o != nullptr) {
      e->SetShowFrameMargin(false, -1);
      CDizovAct::VectorEdit(owner, active, o);
      v->UpdateView();
      result |= 0x13;
    }
    // The edit has changed the geometry, so the hit is looked up again at the release point to
    // keep the anchor state matching what now lies under the pointer.
    CDizovEventAnchor::OnVector(owner, x, y, a);
  }
  if (a.movingObjects && active != nullptr) {
    CWaitCursor wait;
    active->FixMoving();
    result |= EventLayerMove(owner, true);
    CDizovEventAnchor::OnVector(owner, x, y, a);
  }
  return result;
}

// ---- Pen objects ----

int CDizovEventMouse::PenPress() {
  CDizovEngine* e = owner->Engine();
  CDizovLayer* active = e != nullptr ? e->ActiveLayer() : nullptr;
  if (active == nullptr || !active->IsPen()) return 0;
  CDizovLayerPen& pen = active->Pen();
  const double x = pressImagePos.x, y = pressImagePos.y;
  // A result of -1 means that no transform handle was hit; only then is a press inside the
  // selected rectangle taken as a move.
  penTransform = pen.AboveTransform(x, y, owner->view->Info()->Zoom());
  penStartRect = pen.SelectedRect();
  // The list holds raw pointers to copies made with new, so those of the previous press are
  // released before the fresh ones go in.
  FreePenObjects();
  for (const CPenObject& p : pen.objects) penStartObjects.push_back(new CPenObject(p));
  if (penTransform == -1) {
    if (pen.AboveRect(x, y)) {
      penMoving = true;
      penMoveTotal = {};
    }
  } else {
    CWaitCursor wait;
    // A corner drag saves the whole layer up front, before it alters the objects. A move waits for
    // the release, since its total offset is enough to undo it.
    owner->undo->PushUndoLayer(*active, e->ActiveIndex(), "Move Corner");
  }
  return 0;
}

int CDizovEventMouse::PenDrag() {
  if (!penMoving && penTransform == -1) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovLayer* active = e != nullptr ? e->ActiveLayer() : nullptr;
  if (active == nullptr || !active->IsPen()) return 0;
  CDizovLayerPen& pen = active->Pen();
  CDizovView* v = owner->view;
  if (penMoving) {
    const CDizovViewInfo* vi = v->Info();
    const double zoom = vi->Zoom();
    const double mdx = clientDelta.x / zoom * vi->MirrorX(), mdy = clientDelta.y / zoom;
    const double c = std::cos(vi->Rot()), s = std::sin(vi->Rot());
    const CVector2<double> d(mdx * c - mdy * s, mdy * c + mdx * s);
    // The objects are shifted event by event, and the sum is kept for the single undo step that
    // PenRelease pushes.
    penMoveTotal += d;
    pen.MoveSelected(d.x, d.y);
  } else {
    std::vector<CPenObject> start;
    start.reserve(penStartObjects.size());
    for (const CPenObject* p : penStartObjects) start.push_back(*p);
    // Each event starts again from the copies and the rectangle of the press, so the scaling does
    // not build up across events.
    pen.MoveCorner(start, penStartRect, penTransform, imagePos.x, imagePos.y);
  }
  active->OnUpdatePen();
  CUpdateViewState state;
  state.hoverStroke = penHover;
  v->UpdateAux(state);
  v->MergeView();
  return 0;
}

int CDizovEventMouse::PenRelease() {
  int result = 0;
  if (penMoving) {
    penMoving = false;
    CDizovEngine* e = owner->Engine();
    CDizovLayer* active = e != nullptr ? e->ActiveLayer() : nullptr;
    // A click without any movement, or a drag that returns exactly to its start, leaves a zero
    // total and pushes no undo step.
    if (active != nullptr && active->IsPen() && (penMoveTotal.x != 0 || penMoveTotal.y != 0)) {
      owner->undo->PushUndoPenMove(e->LayerNum() > 0 ? e->ActiveIndex() : -1, penMoveTotal.x, penMoveTotal.y,
                                   active->Pen().SelectedIndexes(), "Move Pen");
    }
  }
  // Back to -1 so that a later PenDrag finds nothing to do. A corner drag needs no further step
  // here, because its undo was pushed at the press.
  penTransform = -1;
  return result;
}

}  // namespace kelm
