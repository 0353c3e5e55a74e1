/*
 * Each bracket finds the document through the event and does nothing without one. The single-layer
 * pair works out its area from the current selection, once before the pixel work and again after
 * it, so the active layer and the selection have to stay the same in between. The list pair takes
 * its layers by stack index, so the caller passes the same list to both halves while the stack
 * order holds.
 */
#include "dizov/undo/filter_undo.h"

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"

namespace kelm {

namespace {

CDizovEngine* EngineOfEvent(CDizovEventBase* ev) {
  CDizovViewBase* view = ev != nullptr ? ev->View() : nullptr;
  return view != nullptr ? view->Core() : nullptr;
}

// Calls fn with the layer's image of its depth; other kinds call nothing.
template <class Fn>
bool WithDepthImage(CDizovLayer& l, Fn&& fn) {
  // fn is instantiated for each of the four image types, so a generic lambda has to compile for
  // all of them.
  if (l.Is64Bpp()) {
    fn(l.img64);
  } else if (l.Is32Bpp()) {
    fn(l.img32);
  } else if (l.Is8Bpp()) {
    fn(l.img8);
  } else if (l.Is1Bpp()) {
    fn(l.img1);
  } else {
    return false;
  }
  return true;
}

// The whole layer, or the selection's coloured cells in layer coordinates. A selection of flat
// cells only (select-all) counts as none.
template <class Tiled>
NRECT FilterArea(CDizovEngine& e, const CDizovLayer& l, const Tiled& img) {
  NRECT r(0, 0, img.Width(), img.Height());
  const CDizovSelect* s = e.CurrentSelect();
  _GetFilterUndoRect(r, s != nullptr ? s->GetMask() : nullptr, &l);
  return r;
}

}  // namespace

void _GetFilterUndoRect(NRECT& r, const CImageTile<CImage8, 128>* select,
                        const CDizovLayer* layer) {
  if (select == nullptr) return;
  r = select->ColoredRect();
  // The selection lies in canvas coordinates: with the layer at offset (100, 50), a rectangle at
  // (300, 200) moves to (200, 150).
  if (layer != nullptr) r.Move(-layer->OfsX(), -layer->OfsY());
}

void EventFilterBefore(CDizovEventBase* ev, std::string name) {
  CDizovEngine* e = EngineOfEvent(ev);
  if (e == nullptr) return;
  CDizovLayer* l = e->ActiveLayer();
  CDizovUndo* undo = ev->Undo();
  // A missing history is silent here, whereas the list version reports it as false.
  if (l == nullptr || undo == nullptr) return;
  WithDepthImage(*l, [&](auto& img) {
    undo->PushUndoRect(img, FilterArea(*e, *l, img), e->ActiveIndex(), name);
  });
}

void EventFilterAfter(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOfEvent(ev);
  if (e == nullptr) return;
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr) return;
  WithDepthImage(*l, [&](auto& img) {
    // Every tile is optimised, not just those in the filter's area, and this is done before the
    // refresh reads the layer.
    for (int r = 0; r < img.Rows(); ++r) {
      for (int c = 0; c < img.Columns(); ++c) img.OptimizeTile(c, r, true);
    }
    CDizovAct::LayerEdit(ev->View(), l, FilterArea(*e, *l, img));
  });
}

bool EventFilterBefore(CDizovEventBase* ev, const std::vector<int>& list, std::string name) {
  CDizovEngine* e = EngineOfEvent(ev);
  if (e == nullptr) return false;
  // Ended first so that the liquify step lies below the filter's in the history and is undone
  // after it.
  CDizovAct::EndLiquify(ev);
  CDizovUndo* undo = ev->Undo();
  return undo != nullptr && undo->PushUndoLayerIndex(*e, list, false, name);
}

void EventFilterAfter(CDizovEventBase* ev, const std::vector<int>& list) {
  CDizovEngine* e = EngineOfEvent(ev);
  if (e == nullptr) return;
  for (int i : list) {
    CDizovLayer* l = e->LayerAt(i);
    if (l == nullptr) continue;
    l->Optimize();
    // Two separate tests, so image and mask are each refreshed according to what the layer reports
    // as its edit target.
    if (l->OpLayer()) CDizovAct::LayerEdit(ev->View(), l);
    if (l->OpMask()) CDizovAct::LayerMaskEdit(ev->View(), l);
  }
}

}  // namespace kelm
