// The end of a stroke: the end feed that drains the smoothing window, the script's last step,
// the optional post-processing redraw, exactly one undo step, the copy synchronisation that the
// next stroke relies on, and the cancel and abandon paths.
#include <algorithm>
#include <memory>
#include <string>

#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_brush_target.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/dither_table.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

namespace {

// A negative width or height counts as empty too, so a rectangle that was never grown or was
// clipped away is treated like a null one.
bool Empty(const NRECT& r) { return r.width <= 0 || r.height <= 0; }

// Calls fn(layer image, engine copy) for each depth the layer has, in the order 64, 32, 8, 1.
// Pen layers are recorded with their strokes instead.
template <class Fn>
void ForEachDepth(CDizovLayer* l, CDizovEngine* e, Fn&& fn) {
  if (l->Is64Bpp()) fn(l->img64, e->copy64);
  if (l->Is32Bpp() || l->IsFolder()) fn(l->img32, e->copy32);
  if (l->Is8Bpp()) fn(l->img8, e->copy8);
  if (l->Is1Bpp()) fn(l->img1, e->copy1);
}

}  // namespace

int CDizovEventBrush::Close() {
  // lastPoint is kept in target coordinates; Close takes image coordinates.
  CStrokePoint p = lastPoint;
  CDizovEngine* e = owner->Engine();
  if (e != nullptr) RevertOffset(e->system, e->ActiveLayer(), &p);
  return Close(p);
}

int CDizovEventBrush::Close(CStrokePoint p) {
  // Nothing is recorded unless a stroke is running, so a second Close after a finished one returns
  // at once: ResetStroke has already lowered brushing.
  if (!brushing || DrawableType() != DRAWABLE_OK) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  CDizovUndo* undo = owner->undo;
  if (e == nullptr || c == nullptr || !c->dizovBrush) return 0;
  // The undo calls take the layer index, with -1 standing for a document without layers.
  const int u = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  CDizovLayer* l = e->ActiveLayer();
  CBrushStroke& stroke = c->Brush();
  CBrushInfo* info = stroke.Info();
  if (l == nullptr || info == nullptr) return 0;
  CDizovBrush& b = *c->dizovBrush.get();
  const CDizovTool* tool = e->tool;
  const bool eraseThrough = info->TypeEraseThrough();
  // Cleared before the end feed below, so the closing Draw calls run with the delay off.
  delayUpdate = false;
  const TTarget target = Target(l);
  if (target == TARGET_LAYER && (!tool->IsBrush() || l->HiddenOrLocked())) return 0;
  const int ox = l->OfsX(), oy = l->OfsY();
  const int mx = l->HasMask() ? l->Mask()->OfsX() : 0, my = l->HasMask() ? l->Mask()->OfsY() : 0;
  DizovBench()->Begin(BENCH_BRUSH_CLOSE);

  std::string caption = "Brush";
  bool redraw = info->postProcess.enabled && !l->OpMask() && !owner->keepEdge;
  if (target == TARGET_SELECT) {
    const bool eraseMode = e->system->selectPenErase == 1;
    caption = eraseMode ? "SelectErase" : "SelectPen";
    const bool white = eraseMode || owner->keyState->OnBrushEraser();
    updateInfo.colorFore = TBpp32::FromValue(white ? 0xFFFFFFFFu : 0xFF000000u);
    redraw = false;
  }

  // End feed: the release point again until the smoothing window has drained to it. A click
  // (pressed and released without moving) is not extended; a stroke that moved and came back to
  // its first point is, or it would end short of its close. Compared in target coordinates.
  CStrokePoint atTarget = p;
  ApplyOffset(e->system, l, &atTarget);
  // An empty stroke also comes out as not a click, which is why the feed checks Num() again before
  // it draws.
  const bool click = stroke.Num() > 0 &&
                     std::all_of(stroke.points.begin(), stroke.points.end(),
                                 [&](const CStrokePoint& q) { return q.SamePos(atTarget); });
  if (!click && forceBrushFade) {
    // Without pen pressure the tail keeps full strength. With it, the tail fades to zero unless
    // the pen was released at exactly full pressure: a release at 0.4 feeds points of pressure 0,
    // a release at 1.0 feeds points of pressure 1.
    const double q = !c->brushPress ? 1.0 : (p.pressure == 1.0 ? 1.0 : 0.0);
    const int n = stroke.correction;
    if (stroke.Num() > 0 && n >= -2) {
      // The number of repeats grows with the smoothing setting: correction 5 feeds the release
      // point 8 times, correction 0 feeds it 3 times, and -2 feeds it once.
      for (int k = 0; k < n + 3; ++k) {
        CStrokePoint f = p;
        f.pressure = q;
        f.speed = 0;
        Draw(f, true, true);
      }
    }
  }
  // A stroke can end before its ruler has settled on a direction. The decision is then forced
  // here, after the end feed and before the rectangle is read, so that what gets recorded is the
  // snapped stroke.
  if (!snapRedrawn && c->brushShape == 0 && IsRedrawRuler(e->align->brush)) {
    SnapRedraw();
    snapRedrawn = true;
  }
  // Levels and view show the whole stroke before it is recorded.
  FlushRefresh(false);

  // Read only now because the end feed and the ruler redraw can still change it. r is a private
  // copy, while d refers to the brush's own grid and is emptied by ResetStroke, so everything that
  // uses d has to come before that call.
  NRECT r = b.StrokeRect();
  CDirtyRect& d = b.StrokeDirty();
  CDizovSelect* sel = e->CurrentSelect();

  if (tool->TypeBrushScript() && info->IsProgram() && stroke.Num() > 0) {
    DizovBench()->Begin(BENCH_MB_LAST);
    const CStrokePoint last = stroke.LastPoint();
    // The closing step of the script may paint outside the area drawn so far. The rectangle and
    // dirty cells of each script state are merged into r and d, otherwise the undo step below
    // would miss those pixels.
    if (b.LastProgram(&stroke, &updateInfo, last.x, last.y, last.pressure)) {
      for (int i = 0; i < b.LuaSize(); ++i) {
        r.Add(&b.Lua(i).rect);
        d.Add(&b.Lua(i).dirty);
      }
      std::vector<NRECT> rects;
      if (CDizov::UseUpdateDirty(&d, b.SingleSymm())) {
        d.GetRectsMinChunk(rects);
      } else if (!Empty(r)) {
        rects.push_back(r);
      }
      // q is taken by value because the layer wants its own coordinates first and the view wants
      // image coordinates afterwards. Moving it before the layer calls would update the wrong
      // pixels.
      for (NRECT q : rects) {
        if (target == TARGET_SELECT && sel != nullptr) sel->OnUpdate(q);
        if (target == TARGET_LAYER) {
          l->OnUpdateBrush(&q);
          l->UpdateHalftone(q);
          q.Move(ox, oy);
        }
        RefreshView(q.x, q.y, q.width, q.height);
      }
    }
    DizovBench()->End(BENCH_MB_LAST);
  }

  // A hidden or locked layer, or a stroke that touched nothing, leaves no undo step and no edit
  // mark, but the stroke state is still reset below.
  if (!((target == TARGET_LAYER && l->HiddenOrLocked()) || Empty(r))) {
    // An erase-through stroke comes this way even with post-processing enabled, so it is recorded
    // as it was drawn.
    if (!redraw || eraseThrough) {
      if (target == TARGET_SELECT && sel != nullptr) {
        const int selIndex = e->selects.num > 0 ? e->selects.index : -1;
        // The copy still holds the selection from before the stroke, and that is what the undo
        // step stores. Syncing the copy first would make the step record the new pixels, and undo
        // would change nothing. The mask and layer branches keep the same order.
        undo->PushUndoSelectRect(e->copySelect, r, selIndex, CDizovSelect::TYPE_SHAPE, caption);
        OptimizeRect(sel->mask, r);
        e->copySelect.Sync(sel->mask, &r);
        sel->OnUpdate(r);
        sel->type = CDizovSelect::TYPE_SHAPE;
      } else if (target == TARGET_MASK) {
        undo->PushUndoMaskRect(e->copyLM, r, u, caption);
        OptimizeRect(l->Mask()->image, r);
        e->copyLM.Sync(l->Mask()->image, &r);
      } else if (target == TARGET_LAYER) {
        // These strokes may have changed several layers, so comparing the active layer with its
        // copy is not enough. CloseMany or CloseManyLiquify records them.
        const bool many = tool->IsBrushLiquify() || (eraseThrough && (l->TypeBitmap() || l->IsFolder()));
        if (!many) {
          ForEachDepth(l, e, [&](auto& img, auto& copy) {
            DizovBench()->Begin(BENCH_MB_UNDO);
            // With dirty tracking on, the undo step is given the touched cells instead of the
            // bounding rectangle, which matters for a long diagonal stroke whose rectangle is
            // mostly untouched.
            if (CDizov::UpdateDirty()) {
              undo->PushUndoRect(copy, &d, u, caption);
            } else {
              undo->PushUndoRect(copy, r, u, caption);
            }
            DizovBench()->End(BENCH_MB_UNDO);
            OptimizeRect(img, r);
            copy.Sync(img, &r);
            l->OnUpdateBrushClose();
          });
          if (l->IsPen32()) {
            // A pen layer keeps the stroke itself besides the pixels, so it has to be added while
            // the stroke still has its points; ResetStroke clears them.
            l->Pen().Add(stroke, &b, updateInfo, r, d);
            DizovBench()->Begin(BENCH_MB_UNDO);
            undo->PushUndoPenRect(e->copy32, r, u, caption);
            DizovBench()->End(BENCH_MB_UNDO);
            OptimizeRect(l->img32, r);
            e->copy32.Sync(l->img32, &r);
            l->OnUpdateBrushClose();
          }
        } else {
          if (tool->IsBrushLiquify() && !info->liquifyClearsLayerCopy) {
            CloseManyLiquify(l, r);
          } else {
            CloseMany(l, r);
          }
          SyncCopy(l, r);
        }
      }
    } else if (target == TARGET_LAYER) {
      // The redraw may cover less than the live stroke did. The live area is kept so that the
      // final refresh also reaches pixels that were drawn before and are now gone.
      const NRECT live = r;
      CDirtyRect g(l->Width(), l->Height(), kDirtyCell);
      stroke.ApplyPostProcess(&info->postProcess);
      stroke.catmullRom = true;
      e->density.ClearDensity(true, false);
      bool any = false;
      const int depth = LayerDepth(l);
      ForEachDepth(l, e, [&](auto& img, auto& copy) {
        // Puts back the pixels from before the stroke, so the processed stroke replaces the live
        // one instead of lying on top of it. r is nulled afterwards so that Update gathers just
        // the area it paints.
        img.Copy(copy, &r);
        r.SetNull();
        Bind(e, l, TARGET_LAYER, depth, false);
        if (b.Update(&stroke, &updateInfo, &r, &g)) {
          // The new rectangle is enough for undo, because everything outside it was restored from
          // the copy and already equals it. If the live stroke was 100 pixels wide and the redraw
          // 80, undo stores the 80 and the view refreshes the 100.
          undo->PushUndoRect(copy, r, u, caption);
          copy.Sync(img, &r);
          any = true;
        }
      });
      if (l->IsPen32()) {
        l->Pen().Add(stroke, &b, updateInfo, r, g);
        l->img32.Copy(e->copy32, &r);
        r.SetNull();
        Bind(e, l, TARGET_LAYER, depth, false);
        if (b.Update(&stroke, &updateInfo, &r, &g)) {
          undo->PushUndoPenRect(e->copy32, r, u, caption);
          e->copy32.Sync(l->img32, &r);
          any = true;
        }
      }
      if (any) {
        r.Add(&live);
        l->OnUpdate(&r);
        RefreshView(r.x + ox, r.y + oy, r.width, r.height);
      }
    }

    // r is in the coordinates of the target, while the view works in image coordinates. A
    // selection has no offset, so its rectangle passes unchanged.
    NRECT v = r;
    if (target == TARGET_LAYER) v.Move(ox, oy);
    if (target == TARGET_MASK) v.Move(mx, my);
    l->UpdateBoundRect();
    AfterStroke(v);

    owner->ClearDensityInBrush_Close(e, info);
    e->Edit();
    // CloseMany and CloseManyLiquify call Edit on the layers they record, so the active layer is
    // not marked for those strokes here. A folder is marked only when its operation mask is the
    // one being painted.
    if (!eraseThrough && !tool->IsBrushLiquify() && !(l->IsFolder() && !l->OpMask())) l->Edit();

    const TBrushType bt = b.Type();
    const bool ditherPen = tool->IsBrushPen() &&
                           (info->property.dither || (l->Is1Bpp() && (bt == BRUSH_AIR || bt == BRUSH_WC)));
    const bool ditherStamp = tool->IsBrushStamp() && c->brushStampType == 2;
    const bool ditherEraser = tool->IsBrushEraser() && info->property.dither;
    if (ditherPen || ditherStamp || ditherEraser) CDitherTable::Update();
  }
  // Must stay last: stroke, info and d all refer to state that this call empties.
  ResetStroke(true);
  DizovBench()->End(BENCH_BRUSH_CLOSE);
  return 0;
}

void CDizovEventBrush::AfterStroke(const NRECT& v) {
  if (Empty(v)) return;
  owner->view->AddDirtyAfterStroke(v.x, v.y, v.width, v.height);
}

// Brings the handler and the brush back to the state a new stroke expects. With toView the
// finished stroke is copied for the view before the points are cleared; abandoned and cancelled
// strokes pass false and leave the view's last stroke as it was.
void CDizovEventBrush::ResetStroke(bool toView) {
  CDizovControl* c = owner->control;
  CBrushStroke& stroke = c->Brush();
  if (toView) {
    if (!owner->view->lastStroke) owner->view->lastStroke = std::make_unique<CBrushStroke>();
    *owner->view->lastStroke = stroke;
  }
  brushing = false;
  ReleaseStrokeOwner(this);
  // A refresh still waiting is dropped, not carried out. Close, EndBrushing and CancelDrag
  // therefore flush while the stroke is running.
  refreshPending_.store(false, std::memory_order_release);
  pendingRect_.SetNull();
  refreshTick_ = 0;
  stroke.Clear();
  if (c->dizovBrush) {
    // The rectangle and grid grow by merging, so leftovers would make the next stroke's undo step
    // and refresh cover this stroke's area as well.
    c->dizovBrush->StrokeRect().SetNull();
    c->dizovBrush->StrokeDirty().Clear();
    c->dizovBrush->SetFirstDraw(true);
  }
  drawnIndex = 0;
}

void CDizovEventBrush::EndBrushing() {
  // The pixels of an abandoned stroke stay on the target, so the copies take them too: the
  // next stroke's undo must give back this state, not the one before the abandoned stroke.
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  if (brushing) FlushRefresh(false);
  if (brushing && e != nullptr && c != nullptr && c->dizovBrush) {
    const NRECT r = c->dizovBrush->StrokeRect();
    CDizovLayer* l = e->ActiveLayer();
    if (!Empty(r) && l != nullptr) {
      switch (Target(l)) {
        case TARGET_SELECT:
          if (CDizovSelect* sel = e->CurrentSelect()) e->copySelect.Sync(sel->mask, &r);
          break;
        case TARGET_MASK: e->copyLM.Sync(l->Mask()->image, &r); break;
        case TARGET_LAYER: SyncCopy(l, r); break;
        default: break;
      }
    }
  }
  ResetStroke(false);
}

// Makes the copies equal to the layer's pixels inside r, which is the starting point the next
// stroke's undo depends on. Call it after the undo step is pushed, since it overwrites the pixels
// from before the stroke. It also covers pen and 16-bit layers, which ForEachDepth leaves out.
void CDizovEventBrush::SyncCopy(CDizovLayer* l, const NRECT& r) {
  CDizovEngine* e = owner->Engine();
  if (e == nullptr || l == nullptr) return;
  auto sync = [&](auto& img, auto& copy) {
    OptimizeRect(img, r);
    copy.Sync(img, &r);
  };
  if (l->Is64Bpp()) sync(l->img64, e->copy64);
  if (l->Is32Bpp() || l->IsPen() || l->IsFolder()) sync(l->img32, e->copy32);
  if (l->Is16Bpp()) sync(l->img16, e->copy16);
  if (l->Is8Bpp()) sync(l->img8, e->copy8);
  if (l->Is1Bpp()) sync(l->img1, e->copy1);
}

// Swaps image and copy on each layer the stroke went through, so the layers hold their old pixels
// for a moment. The caller must call SwapImgCopy again on the returned indices, or the stroke
// vanishes from the layers. out receives the area in image coordinates.
std::vector<int> CDizovEventBrush::RevertFromCopyMany(CDizovLayer* l, const NRECT& r, NRECT& out) {
  CDizovEngine* e = owner->Engine();
  out = r;
  out.Move(l->OfsX(), l->OfsY());
  std::vector<int> list = e->ThroughBrushIndex(&out, false, true);
  for (int i : list) {
    if (CDizovLayer* x = e->LayerAt(i)) x->SwapImgCopy();
  }
  return list;
}

void CDizovEventBrush::CloseMany(CDizovLayer* l, const NRECT& r) {
  CDizovEngine* e = owner->Engine();
  DizovBench()->Begin(BENCH_MB_UNDO);
  NRECT v;
  const std::vector<int> list = RevertFromCopyMany(l, r, v);
  // The undo call reads the layers themselves, so it has to run between the two swaps, while they
  // hold the pixels from before the stroke.
  owner->undo->PushUndoLayerIndexRect(*e, list, v, false, "Brushes");
  for (int i : list) {
    CDizovLayer* x = e->LayerAt(i);
    if (x == nullptr) continue;
    // The second swap brings the stroke's result back into the image. Only then may the copy be
    // cleared, as until this point it holds the result.
    x->SwapImgCopy();
    x->CopyClear();
    x->OnUpdateBrushClose();
    if (!x->IsFolder()) x->Edit();
  }
  DizovBench()->End(BENCH_MB_UNDO);
}

void CDizovEventBrush::CloseManyLiquify(CDizovLayer* l, const NRECT& r) {
  CDizovEngine* e = owner->Engine();
  NRECT v = r;
  // Alignment comes before the move, so the 128 grid is that of the layer and not of the image.
  // The undo step and the final sync then use the same v, which keeps the reference field in step
  // with what was recorded.
  v.Align(128, 128);
  v.Move(l->OfsX(), l->OfsY());
  DizovBench()->Begin(BENCH_MB_UNDO);
  const std::vector<int> list = e->ThroughBrushIndex(&v, true, false);
  // The dabs moved the working field (the first image); the reference (the second) still holds
  // the field from before this stroke, which is what undoing the stroke must give back.
  owner->undo->PushUndoLayerLiquify(*e, list, e->density.liquify[1], v, "Liquify");
  for (int i : list) {
    CDizovLayer* x = e->LayerAt(i);
    if (x == nullptr) continue;
    x->OnUpdateBrushClose();
    x->Edit();
  }
  DizovBench()->End(BENCH_MB_UNDO);
  // The next liquify stroke starts from this result: the reference catches up with the work.
  e->density.liquify[1].Sync(e->density.liquify[0], &v);
}

// Takes the running stroke back from the copies without an undo step. A liquify stroke is the
// exception: it is finished through Close, and closed tells the caller so. In the other cases
// closed is left untouched.
void CDizovEventBrush::CancelDrag(bool& closed) {
  if (!brushing) return;
  // What the passes drew is shown and levelled first, as every pass used to be, so the revert
  // below leaves levels and view as they were before the stroke.
  FlushRefresh(false);
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  if (e == nullptr || c == nullptr || !c->dizovBrush) {
    ResetStroke(false);
    return;
  }
  // Copied, because ResetStroke nulls the brush's rectangle before the pixels are restored.
  const NRECT r = c->dizovBrush->StrokeRect();
  if (e->tool->IsBrushLiquify() && !Empty(r)) {
    closed = true;
    Close();
    return;
  }
  CDizovLayer* l = e->ActiveLayer();
  const TTarget target = l != nullptr ? Target(l) : TARGET_NONE;
  ResetStroke(false);
  if (Empty(r)) return;
  CDizovView* view = owner->view;
  NRECT shown = r;
  if (e->tool->IsSelectPen() || target == TARGET_SELECT) {
    e->UnsyncCopySelect(&r);
    e->ClearBrushDensity(true);
  } else if (target == TARGET_MASK) {
    // The mask's own copy holds its pre-stroke pixels; the layer is untouched.
    NRECT m = r;
    l->Mask()->image.Copy(e->copyLM, &m);
    l->Mask()->OnUpdate(&m);
    e->ClearBrushDensity(true);
    shown.Move(l->Mask()->OfsX(), l->Mask()->OfsY());
  } else {
    // A stroke through several layers has a copy on each layer, and those are reverted together.
    // Otherwise the engine's single copy of the active layer is enough.
    if (e->LayerCopyExists()) {
      e->LayerCopyRevert();
      e->LayerCopyClear();
    } else {
      e->UnsyncCopy(&r);
    }
    e->ClearBrushDensity(true);
    if (l != nullptr) shown.Move(l->OfsX(), l->OfsY());
  }
  view->AddDirty(shown.x, shown.y, shown.width, shown.height);
  view->UpdateViewPart(shown.x, shown.y, shown.width, shown.height);
}

}  // namespace kelm
