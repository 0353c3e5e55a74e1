/*
 * Moves layers, or the selected objects of a vector layer, by whole pixels. Drags, offsets and
 * group alignment first store a pending amount on the layers; EventLayerMoveApply rounds it,
 * carries it out through ApplySingle or ApplyMany and records it for undo. Pending amounts have to
 * be cleared afterwards, or the next apply would move the layers again. Aligning layers one by one
 * skips the pending amounts and passes a list of index, dx, dy triples to EventLayerMoveEach.
 * While a selection is active and a floating view exists, a nudge shifts the floating part instead
 * of the layer.
 */
#include "dizov/command/layer_move.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"

namespace kelm {

namespace {

// Halves go up for either sign, so 2.5 gives 3 and -2.5 gives -2, while -2.6 gives -3.
int RoundMove(double v) { return int(std::floor(v + 0.5)); }

// Pixels and mask can be moved together or apart, so each is reported only when OpLinked says it
// took part.
void ReportLinkedEdits(CDizovEventBase* ev, CDizovLayer* l) {
  bool pixels = false, mask = false;
  l->OpLinked(pixels, mask);
  if (pixels) CDizovAct::LayerEdit(ev->View(), l);
  if (mask) CDizovAct::LayerMaskEdit(ev->View(), l);
}

// What an object snaps with after a move: the snapping state, the grid, the view zoom and the
// document resolution.
struct ObjectSnap {
  const CDizovAlign* align;
  const CDizovGrid* grid;
  double zoom;
  int dpi;
};

// Zoom stays 1.0 when the view is not a CDizovView or has no info, and the grid is null without a
// system. The result points into the engine's own data, so it is meant for use during one command.
ObjectSnap SnapOf(CDizovEventBase* ev, CDizovEngine* e) {
  double zoom = 1.0;
  if (auto* view = dynamic_cast<CDizovView*>(ev->View()); view != nullptr && view->Info() != nullptr) {
    zoom = view->Info()->Zoom();
  }
  return ObjectSnap{e->align, e->system != nullptr ? &e->system->grid : nullptr, zoom, e->Dpi()};
}

// With selectedOnly, unselected and invisible objects stay. Snapping comes after the offset
// because it corrects the position the object has reached. The trial move passes thumbs as false,
// since its result is undone at once.
void MoveObjects(CDizovLayer* l, int dx, int dy, bool selectedOnly, const ObjectSnap* snap = nullptr,
                 bool thumbs = true) {
  CDizovLayerVector& v = l->Vector();
  for (int i = 0; i < v.Num(); ++i) {
    CDizovVector* o = v.Object(i);
    if (o == nullptr || (selectedOnly && (!v.Selected(i) || !o->prop.visible))) continue;
    o->MoveOffset(dx, dy);
    if (snap != nullptr) o->SnapOffset(snap->align, snap->grid, snap->zoom, snap->dpi);
    if (thumbs) o->UpdateThumb();
  }
}

// The places of the objects a move takes: restored after a trial move.
struct ObjectPlace {
  CDizovVector* object;
  NRECT rect;
  CDizovVector::Points points;
  std::vector<CVectorStrokePoint> strokePoints;
};

// The filter must match the selectedOnly test in MoveObjects: an object moved by the trial but
// absent from this list would not be put back.
std::vector<ObjectPlace> SelectedPlaces(CDizovLayer* l) {
  std::vector<ObjectPlace> places;
  CDizovLayerVector& v = l->Vector();
  for (int i = 0; i < v.Num(); ++i) {
    CDizovVector* o = v.Object(i);
    if (o != nullptr && v.Selected(i) && o->prop.visible) places.push_back({o, o->rect, o->points, o->strokePoints});
  }
  return places;
}

// Works out where a plain move would have put the object and compares exactly. Rectangle kinds
// should have a shifted rect and polygon kinds shifted points; whatever a kind does not move must
// be unchanged. For a rectangle at x 10 with dx 5 the expected x is 15, so one snapped to 16
// answers false.
bool MovedBy(const ObjectPlace& was, int dx, int dy) {
  const CDizovVector& o = *was.object;
  NRECT r = was.rect;
  if (o.prop.TypeRect()) r.Move(dx, dy);
  if (!(o.rect == r) || o.points.size() != was.points.size()) return false;
  const bool pointKind = o.prop.TypePolygon();
  for (size_t k = 0; k < o.points.size(); ++k) {
    const double ex = was.points[k].x + (pointKind ? dx : 0), ey = was.points[k].y + (pointKind ? dy : 0);
    if (o.points[k].x != ex || o.points[k].y != ey) return false;
  }
  return true;
}

// Snapping moves each object by an amount of its own, which a record of the one move cannot
// take back: the snapped move is tried first, and when it moved any object otherwise than by
// (dx, dy) the whole layer is recorded instead.
void RecordSnappedObjectMove(CDizovUndo* undo, CDizovLayer* l, int index, int dx, int dy,
                             const ObjectSnap& snap) {
  const std::vector<ObjectPlace> places = SelectedPlaces(l);
  MoveObjects(l, dx, dy, true, &snap, false);
  bool plain = true;
  for (const ObjectPlace& p : places) plain = plain && MovedBy(p, dx, dy);
  // The old places must be back before anything is pushed, because recording the whole layer has
  // to capture the state before the move. The caller then repeats the move for real with the same
  // snap settings.
  for (const ObjectPlace& p : places) {
    p.object->rect = p.rect;
    p.object->points = p.points;
    p.object->strokePoints = p.strokePoints;
  }
  if (plain) {
    undo->PushUndoVectorMoves(*l, index, dx, dy, "Move Vector");
  } else {
    undo->PushUndoLayer(*l, index, "Move Vector");
  }
}

// The caller has already rounded dx and dy, so the pending amounts can be cleared at the start. A
// hidden or locked layer answers 0 and is neither moved nor recorded.
int ApplySingle(CDizovEventBase* ev, CDizovEngine* e, CDizovLayer* l, int index, int dx, int dy, bool snap) {
  command::EventLayerMoveReset(e);
  if (l->HiddenOrLocked()) return 0;
  CDizovUndo* undo = ev->Undo();
  if (l->IsVector()) {
    CDizovLayerVector& v = l->Vector();
    CDizovVector* current = v.Object(v.List().index);
    // Without a current object a vector layer does not move and nothing is recorded, yet the
    // answer is still 0x123.
    if (current != nullptr) {
      if (!l->Movable()) return 0;
      bool any = false;
      // Only selected objects move. When none is selected, no undo step is made.
      for (int i = 0; i < v.Num() && !any; ++i) any = v.Selected(i);
      if (any && snap) {
        const ObjectSnap how = SnapOf(ev, e);
        RecordSnappedObjectMove(undo, l, index, dx, dy, how);
        MoveObjects(l, dx, dy, true, &how);
      } else if (any) {
        undo->PushUndoVectorMoves(*l, index, dx, dy, "Move Vector");
        MoveObjects(l, dx, dy, true);
      }
      CDizovAct::VectorEdit(ev, l, current);
    }
  } else if (l->TypeBrush()) {
    // A raster layer without content is not movable: nothing is recorded, yet it answers 0x123.
    if (l->Movable()) {
      undo->PushUndoLayerMove(*l, index, dx, dy, "Move Layer");
      l->Move(dx, dy);
      ReportLinkedEdits(ev, l);
    }
  } else if (l->IsText()) {
    undo->PushUndoLayerMove(*l, index, dx, dy, "Move Text");
    l->Move(dx, dy);
    CDizovAct::LayerEdit(ev->View(), l);
  }
  return 0x123;
}

// Moves each layer by the pending amount stored on it, so layers that have none are passed over.
// An empty list records no step.
int ApplyMany(CDizovEventBase* ev, CDizovEngine* e, int active, int dx, int dy) {
  std::vector<int> list;
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* l = e->LayerAt(i);
    const int mx = l->MovingX_Int(), my = l->MovingY_Int();
    // Locked layers stay, as the single-layer apply refuses them; hidden ones move.
    if ((mx == 0 && my == 0) || e->LayerLocked(i)) continue;
    list.push_back(i);
    if (l->IsVector()) {
      // As part of a group a vector layer moves with all its objects, not just the selected ones
      // as in ApplySingle.
      MoveObjects(l, mx, my, false);
    } else if (l->IsText()) {
      l->Move(mx, my);
    } else if (l->TypeBrush()) {
      l->Move(mx, my);
      CDizovAct::LayerEdit(ev->View(), l, i == active);
    } else if (l->IsFolder() && l->HasMask()) {
      l->MoveMask(mx, my);
      CDizovAct::LayerMaskEdit(ev->View(), l);
    }
  }
  // The loop reads the pending amounts, so they may be cleared only after it.
  command::EventLayerMoveReset(e);
  if (list.empty()) return 0x123;
  if (CDizovLayer* l = e->LayerAt(active)) ReportLinkedEdits(ev, l);
  // The step holds only indices and amounts, so it can be recorded after the move.
  ev->Undo()->PushUndoLayerMoveMany(list, dx, dy, "Move Layers");
  return 0x123;
}

// Folders fail this test, so they neither widen the reference rectangle nor get an entry in the
// list.
bool MovesWithAlignment(const CDizovLayer* l) {
  return l->TypeBitmap() || l->IsText() || l->IsVector();
}

}  // namespace

// The first pass unites the content of the flagged layers in canvas coordinates; the second works
// out a separate shift for each of them against that reference. The rectangle used is also handed
// back through reference.
std::vector<int> CLayerAlignMisc::GetMoveList(CDizovEventBase* ev, TPos pos, TBase base,
                                              TRef ref, NRECT& reference) {
  CDizovEngine* e = ev->View()->Core();
  NRECT r;
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* l = e->LayerAt(i);
    if (!e->Flag(i) || !MovesWithAlignment(l)) continue;
    // The second pass reads the content rectangles without renewing them, so it depends on this
    // call.
    l->UpdateColoredRectDetail();
    const NRECT c = l->ColoredRectCanvasDetail();
    r.Add(&c);
  }
  // The united rectangle gives way to the selection's, or to the whole canvas when no selection is
  // active.
  if (ref == REF_SELECTION) {
    const CDizovSelect* sel = e->CurrentSelect();
    if (sel != nullptr && sel->ants.Enabled()) {
      r = sel->mask.ColoredRectDetail();
    } else {
      r = NRECT(0, 0, e->Width(), e->Height());
    }
  }
  reference = r;
  std::vector<int> list;
  for (int i = 0; i < e->LayerNum(); ++i) {
    CDizovLayer* l = e->LayerAt(i);
    if (!e->Flag(i) || !MovesWithAlignment(l)) continue;
    const NRECT L = l->ColoredRectDetail();
    NRECT q = r;
    // L is in layer coordinates, so the reference is brought there too before the two are
    // compared.
    q.Move(-l->OfsX(), -l->OfsY());
    const bool centre = base == BASE_CENTER;
    int dx = 0, dy = 0;
    // Take q.x 100, q.width 200, L.x 40 and L.width 50. Left gives dx 60, right gives 300 - 40 -
    // 50 = 210, and centre gives 200 - 40 - 25 = 135. With BASE_CENTER the layer's middle goes
    // onto the edge instead, so left gives 35.
    switch (pos) {
      case POS_LEFT: dx = q.x - L.x - (centre ? L.width / 2 : 0); break;
      case POS_CENTER_H: dx = q.x + q.width / 2 - L.x - L.width / 2; break;
      case POS_RIGHT: dx = q.Right() - L.x - L.width + (centre ? L.width / 2 : 0); break;
      case POS_TOP: dy = q.y - L.y - (centre ? L.height / 2 : 0); break;
      case POS_CENTER_V: dy = q.y + q.height / 2 - L.y - L.height / 2; break;
      case POS_BOTTOM: dy = q.Bottom() - L.y - L.height + (centre ? L.height / 2 : 0); break;
    }
    // The list is flat, three numbers per layer. A layer already in place still gets an entry with
    // zeros.
    list.insert(list.end(), {i, dx, dy});
  }
  return list;
}

namespace command {

void EventLayerMoveReset(CDizovEngine* e) {
  for (int i = 0; i < e->LayerNum(); ++i) e->LayerAt(i)->SetMoving(0, 0);
}

int EventLayerMoveApply(CDizovEventBase* ev, bool snap) {
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->View()->Core();
  const int index = e->ActiveIndex();
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr) return 0;
  // The active layer's pending amount decides whether there is a move at all. One that rounds to
  // zero both ways, such as 0.4, answers 0x100 with nothing recorded.
  const int dx = RoundMove(l->MovingFixedX()), dy = RoundMove(l->MovingFixedY());
  if (dx == 0 && dy == 0) return 0x100;
  if (l->IsFolder() || e->SelectedIndex().size() > 1) return ApplyMany(ev, e, index, dx, dy);
  return ApplySingle(ev, e, l, index, dx, dy, snap);
}

int EventLayerMove(CDizovEventBase* ev, bool snap) {
  const int r = EventLayerMoveApply(ev, snap);
  // The apply can return early with pending amounts still set, so they are cleared here in any
  // case.
  EventLayerMoveReset(ev->View()->Core());
  return r;
}

// With set the delta replaces the pending amount; otherwise it adds to it. Nothing is recorded or
// written into the layers until the move is applied.
void EventLayerMove_Moving(CDizovEventBase* ev, CVector2<double> delta, bool set) {
  CDizovEngine* e = ev->View()->Core();
  auto move = [&](CDizovLayer* l) {
    if (set) {
      l->SetMoving(delta.x, delta.y);
    } else {
      l->AddMoving(delta.x, delta.y);
    }
  };
  CDizovLayer* active = e->ActiveLayer();
  // A folder whose mask is being worked on takes the amount alone, so the layers inside it stay
  // where they are.
  if (active != nullptr && active->IsFolder() && active->OpMask()) {
    move(active);
    return;
  }
  for (const int i : e->TransformIndex(false)) {
    CDizovLayer* l = e->LayerAt(i);
    move(l);
    l->OnUpdateVectorMoving();
  }
}

// Positions 0 to 8 form a grid of three by three, row by row from the top left: position % 3 is
// the column and position / 3 the row. On an 800 by 600 canvas a 200 by 100 rectangle at position
// 8 adds 600 and 500; position 0 adds nothing.
void LayerMoveAlignAdd(int canvasW, int canvasH, const NRECT& rect, int& dx, int& dy, int position) {
  if (position == 1 || position == 4 || position == 7) dx += canvasW / 2 - rect.width / 2;
  if (position == 2 || position == 5 || position == 8) dx += canvasW - rect.width;
  if (position == 3 || position == 4 || position == 5) dy += canvasH / 2 - rect.height / 2;
  if (position == 6 || position == 7 || position == 8) dy += canvasH - rect.height;
}

// The selected layers move as one block and keep their places relative to each other. With no
// content among them there is nothing to align, and the function returns early.
void EventLayerMoveAlign(CDizovEventBase* ev, int position) {
  CDizovEngine* e = ev->View()->Core();
  NRECT r;
  for (const int i : e->SelectedIndex()) {
    const NRECT c = e->LayerAt(i)->ColoredRectCanvasDetail();
    r.Add(&c);
  }
  if (r.IsNull()) return;
  // This brings the block to the canvas origin, from where the position is added. A 200 by 100
  // block at (50, 20), centred on an 800 by 600 canvas, moves by (250, 230) and lands at (300,
  // 250).
  int dx = -r.x, dy = -r.y;
  LayerMoveAlignAdd(e->Width(), e->Height(), r, dx, dy, position);
  EventLayerMove_Moving(ev, CVector2<double>(dx, dy), true);
  EventLayerMoveApply(ev, false);
  EventLayerMoveReset(e);
}

void EventLayerMoveOffset(CDizovEventBase* ev, int dx, int dy) {
  EventLayerMove_Moving(ev, CVector2<double>(dx, dy), true);
  EventLayerMoveApply(ev, false);
  EventLayerMoveReset(ev->View()->Core());
}

int EventLayerMoveEach(CDizovEventBase* ev, const std::vector<int>& list) {
  // The undo step and the move take the same list, so undo covers the very shifts that are made.
  ev->Undo()->PushUndoLayerMoveEach(list, "Layer Move Each");
  ev->View()->Core()->MoveEach(list, false);
  return 0;
}

int EventLayerAlign(CDizovEventBase* ev, CLayerAlignMisc::TPos pos, CLayerAlignMisc::TBase base,
                    CLayerAlignMisc::TRef ref) {
  NRECT reference;
  EventLayerMoveEach(ev, CLayerAlignMisc::GetMoveList(ev, pos, base, ref, reference));
  return 0;
}

// Hidden and locked layers do not count, so the answer is true only if another selected layer has
// content.
bool CanLayerMoveAlign(CDizovEventBase* ev) {
  CDizovEngine* e = ev->View()->Core();
  NRECT r;
  for (const int i : e->SelectedIndex()) {
    const CDizovLayer* l = e->LayerAt(i);
    const NRECT c = l->ColoredRectCanvasDetail();
    if (!l->HiddenOrLocked()) r.Add(&c);
  }
  return !r.IsNull();
}

void EventLayerMoveOffsetFloating(CDizovEvent* ev, int dx, int dy) {
  CDizovEngine* e = ev->Engine();
  const CDizovSelect* sel = e->CurrentSelect();
  CDizovViewFloating* f = ev->view->Floating();
  if (sel != nullptr && sel->ants.Enabled() && f != nullptr) {
    // A layer move still pending is finished first, so the floating part starts from the layer in
    // its final place.
    if (ev->mouse != nullptr && ev->mouse->layerMoving) {
      EventLayerMove(ev, false);
      ev->mouse->layerMoving = false;
    }
    // Only the first nudge starts the floating move; later ones find transform mode on and add to
    // its offset.
    if (!f->TransformMode()) f->BeginMovePart(true);
    f->SetTransformOfsX(f->TransformOfsX() + dx);
    f->SetTransformOfsY(f->TransformOfsY() + dy);
    return;
  }
  if (ev->mouse != nullptr) ev->mouse->layerMoving = true;
  // Nudges add up as a pending amount, so several of them can end as a single undo step when the
  // move is applied.
  EventLayerMove_Moving(ev, CVector2<double>(dx, dy), false);
  if (CDizovLayer* l = e->ActiveLayer()) l->FixMoving();
}

// In transform mode there must be an offset to confirm; outside it a layer move in progress is
// enough.
bool CanLayerMoveDetermine(CDizovEvent* ev) {
  if (!ev->LayerMoving()) return false;
  const CDizovViewFloating* f = ev->view->Floating();
  return f == nullptr || !f->TransformMode() || f->TransformOfsX() != 0 || f->TransformOfsY() != 0;
}

// Outside transform mode this is always allowed; inside it, only once the floating part has been
// shifted.
bool CanLayerMove1px(CDizovEvent* ev) {
  const CDizovViewFloating* f = ev->view->Floating();
  if (f == nullptr || !f->TransformMode()) return true;
  return f->TransformOfsX() != 0 || f->TransformOfsY() != 0;
}

}  // namespace command
}  // namespace kelm
