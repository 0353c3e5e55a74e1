// The after-edit steps and the mask-gated merges of the shared edit steps.
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"

namespace kelm {

namespace {

// A null view gives a null engine, so the one engine test in each step below also covers a missing
// view.
CDizovEngine* EngineOf(CDizovViewBase* view) { return view != nullptr ? view->Core() : nullptr; }

// Visits the whole tile table, not only an edited part. The tile call takes the column before the
// row.
template <class Tiled>
void OptimizeEveryTile(Tiled& img) {
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) img.OptimizeTile(c, r, true);
  }
}

}  // namespace

// Shared tail of the layer steps that change pixels. Callers run it after their own layer and copy
// refresh, so the bounds are worked out last. Only the engine is tested here; the layer is handed
// on as given.
void CDizovAct::LayerEditFin(CDizovEngine* e, CDizovLayer* layer) {
  if (e == nullptr) return;
  e->Edit();
  e->SetLayerEdit(layer);
  e->UpdateBoundRect();
}

// The layer and the engine's copy take the rectangle as it stands, while the view works in canvas
// coordinates and needs the layer offset added. With an offset of (10, -5), the layer rectangle
// (0, 0, 20, 20) marks (10, -5, 20, 20) as dirty.
void CDizovAct::LayerEdit(CDizovViewBase* view, CDizovLayer* layer, int x, int y, int w, int h) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  layer->OnUpdate(x, y, w, h);
  e->UpdateCopy(x, y, w, h);
  view->AddDirty(x + layer->OfsX(), y + layer->OfsY(), w, h);
  LayerEditFin(e, layer);
}

void CDizovAct::LayerEdit(CDizovViewBase* view, CDizovLayer* layer, const NRECT& r) {
  LayerEdit(view, layer, r.x, r.y, r.width, r.height);
}

void CDizovAct::LayerEdit(CDizovViewBase* view, CDizovLayer* layer) {
  LayerEdit(view, layer, true);
}

// Whole-layer form: the thumbnail is dropped and the layer, and with the flag the engine's copy,
// are refreshed without a rectangle. A caller passing false leaves the engine's copy as it was
// before the edit.
void CDizovAct::LayerEdit(CDizovViewBase* view, CDizovLayer* layer, bool updateCopy) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  layer->ClearThumb();
  layer->OnUpdate();
  if (updateCopy) e->UpdateCopy();
  view->AddDirty();
  LayerEditFin(e, layer);
}

// For a layer whose content was just cleared: the layer gets its clear notice instead of the
// ordinary update, and the engine's copy is refreshed in full.
void CDizovAct::LayerEditClear(CDizovViewBase* view, CDizovLayer* layer) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  layer->OnUpdateClear();
  e->UpdateCopy();
  view->AddDirty();
  LayerEditFin(e, layer);
}

// The mask has its own offset, separate from the layer's, and that one turns the rectangle into
// canvas coordinates. The layer-mask copy is refreshed here, not the layer copy, and the bounds
// are not recomputed because LayerEditFin is not called.
void CDizovAct::LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer, int x, int y, int w,
                              int h) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr || layer->Mask() == nullptr) return;
  CDizovLayerMask* m = layer->Mask();
  m->OnUpdate(x, y, w, h);
  view->AddDirty(x + m->OfsX(), y + m->OfsY(), w, h);
  e->Edit();
  e->SetLayerEdit(layer);
  e->UpdateCopyLM(x, y, w, h);
}

void CDizovAct::LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer, const NRECT& r) {
  LayerMaskEdit(view, layer, r.x, r.y, r.width, r.height);
}

void CDizovAct::LayerMaskEdit(CDizovViewBase* view, CDizovLayer* layer) {
  // These tests cannot be left to the overload below, because the mask's size is read before that
  // call is made.
  if (layer == nullptr || layer->Mask() == nullptr) return;
  LayerMaskEdit(view, layer, 0, 0, layer->Mask()->Width(), layer->Mask()->Height());
}

// Refreshes both engine copies, the layer-mask one and the layer one. It does not ask for a mask,
// so it also runs on a layer that has none.
void CDizovAct::LayerMaskEditClear(CDizovViewBase* view, CDizovLayer* layer) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  layer->OnUpdate();
  e->UpdateCopyLM();
  layer->OnUpdateClear();
  e->UpdateCopy();
  view->AddDirty();
  LayerEditFin(e, layer);
}

// The rectangle limits only the selection's own update and the engine's selection copy. Tiles are
// optimised over the whole mask and the whole view is marked dirty. The engine's edited flag is
// not touched by any of the selection steps.
void CDizovAct::SelectEdit(CDizovViewBase* view, CDizovSelect* s, int x, int y, int w, int h) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || s == nullptr) return;
  OptimizeEveryTile(s->mask);
  s->OnUpdate(x, y, w, h);
  e->UpdateCopySelect(x, y, w, h);
  view->AddDirty();
}

void CDizovAct::SelectEdit(CDizovViewBase* view, CDizovSelect* s, const NRECT* r) {
  if (r == nullptr) return;
  SelectEdit(view, s, r->x, r->y, r->width, r->height);
}

void CDizovAct::SelectEdit(CDizovViewBase* view, CDizovSelect* s) {
  if (s == nullptr) return;
  SelectEdit(view, s, 0, 0, s->mask.Width(), s->mask.Height());
}

// The rectangle goes only to the selection. The engine's copy is refreshed in full, so areas
// outside the new rectangle that belonged to an earlier selection are covered too.
void CDizovAct::SelectEditNew(CDizovViewBase* view, CDizovSelect* s, int x, int y, int w,
                              int h) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || s == nullptr) return;
  OptimizeEveryTile(s->mask);
  s->OnUpdateNew(x, y, w, h);
  e->UpdateCopySelect();
  view->AddDirty();
}

void CDizovAct::SelectEditNew(CDizovViewBase* view, CDizovSelect* s, NRECT* r) {
  if (r == nullptr) return;
  SelectEditNew(view, s, r->x, r->y, r->width, r->height);
}

// Runs no tile pass of its own, unlike SelectEdit, and needs no rectangle: copy and view are
// refreshed whole.
void CDizovAct::SelectEditClear(CDizovViewBase* view, CDizovSelect* s) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || s == nullptr) return;
  s->OnUpdateClear();
  e->UpdateCopySelect();
  view->AddDirty();
}

void CDizovAct::SelectEditFill(CDizovViewBase* view, CDizovSelect* s) {
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || s == nullptr) return;
  s->OnUpdateFill();
  e->UpdateCopySelect();
  view->AddDirty();
}

// The vector cache is refreshed by the engine's active index, not by the layer argument, so the
// layer passed should be the active one. A 3D object is updated before its thumbnail, so that the
// thumbnail is made from the updated object.
void CDizovAct::VectorEdit(CDizovEventBase* ev, CDizovLayer* layer, CDizovVector* obj) {
  CDizovViewBase* view = ev != nullptr ? ev->View() : nullptr;
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  view->UpdateVectorCache(e->ActiveIndex());
  if (obj != nullptr) {
    if (obj->prop.type == VECTOR_3D) obj->Update3D();
    obj->ResizeThumb();
    obj->UpdateThumb();
  }
  layer->UpdateVectorBuffer();
  layer->UpdateThumb();
  e->SetLayerEdit(layer);
  view->AddDirty();
  e->Edit();
}

// The rectangle narrows only the view's dirty region; the cache, the vector buffer and the
// thumbnails are still refreshed whole. It is already in canvas coordinates, so no layer offset is
// added.
void CDizovAct::VectorEdit(CDizovEventBase* ev, CDizovLayer* layer, CDizovVector* obj, int x,
                           int y, int w, int h) {
  CDizovViewBase* view = ev != nullptr ? ev->View() : nullptr;
  CDizovEngine* e = EngineOf(view);
  if (e == nullptr || layer == nullptr) return;
  view->UpdateVectorCache(e->ActiveIndex());
  if (obj != nullptr) {
    obj->ResizeThumb();
    obj->UpdateThumb();
  }
  layer->UpdateVectorBuffer();
  layer->UpdateThumb();
  e->SetLayerEdit(layer);
  view->AddDirty(x, y, w, h);
  e->Edit();
}

// Works on the current object of the active layer's vector list. It has no view, so it marks no
// dirty region.
void CDizovAct::AfterEdit3D(CDizovEngine* e) {
  if (e == nullptr) return;
  CDizovLayer* layer = e->ActiveLayer();
  if (layer == nullptr) return;
  auto& list = layer->Vector().List();
  // The object must exist; a stray call on a layer without objects changes nothing.
  if (list.index < 0 || list.index >= list.num) return;
  CDizovVector* obj = list.items[list.index];
  obj->Update3D();
  obj->ResizeThumb();
  obj->UpdateThumb();
  layer->UpdateVectorBuffer();
  layer->OnUpdate();
  e->Edit();
}

// A pixel whose gate position falls outside the gate is left alone: with ox = -10, px = 5 looks at
// gate column -5 and is skipped. A gate value of 127 keeps the destination and 128 replaces it,
// because one bit cannot hold partial coverage.
void CDizovAct::ApplyWithMask1(NRECT& r, Tile1& src, Tile1& dst, Tile8& gate, int ox, int oy) {
  for (int py = r.y; py < r.y + r.height; ++py) {
    for (int px = r.x; px < r.x + r.width; ++px) {
      const int gx = px + ox, gy = py + oy;
      if (gx < 0 || gy < 0 || gx >= gate.Width() || gy >= gate.Height()) continue;
      if (gate.PixelGet(gx, gy).v < 128) continue;
      // PixelGet gives 0 outside the source.
      dst.PixelSet(px, py, src.PixelGet(px, py));
    }
  }
}

// The same walk as ApplyWithMask1, but the gate value is passed on as a weight instead of being
// cut at a threshold, so soft gate edges stay soft.
void CDizovAct::ApplyWithMask8(NRECT& r, Tile8& src, Tile8& dst, Tile8& gate, int ox, int oy) {
  for (int py = r.y; py < r.y + r.height; ++py) {
    for (int px = r.x; px < r.x + r.width; ++px) {
      const int gx = px + ox, gy = py + oy;
      if (gx < 0 || gy < 0 || gx >= gate.Width() || gy >= gate.Height()) continue;
      const uint8_t g = gate.PixelGet(gx, gy).v;
      // A zero gate leaves the destination pixel without any write.
      if (g == 0) continue;
      dst.PixelSet(px, py, src.PixelGet(px, py), g);
    }
  }
}

}  // namespace kelm
