/*
 * Thickens, thins or levels the ink of the active 1-bit or 8-bit layer. Extend and shrink wrap
 * their filter in a lambda that GrowLayer hands to GrowImage along with the image of the matching
 * depth; homogenise sets up a CFilterInfo instead. In both cases the selection mask limits what
 * reaches the layer, and the undo rectangle is pushed before the layer's pixels change.
 */
#include "dizov/command/layer_grow.h"

#include <string>

#include "dizov/command/layer_context.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/table_filters.h"
#include "kelm/pixel/mask_grow.h"

namespace kelm::command {

namespace {

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;

// This overload pair lets the GrowImage template call one name for both depths. The layer offset
// (ox, oy) links layer points to the gate, which lies in canvas coordinates.
void Apply(NRECT& r, Tile1& src, Tile1& dst, Tile8& gate, int ox, int oy) {
  CDizovAct::ApplyWithMask1(r, src, dst, gate, ox, oy);
}
void Apply(NRECT& r, Tile8& src, Tile8& dst, Tile8& gate, int ox, int oy) {
  CDizovAct::ApplyWithMask8(r, src, dst, gate, ox, oy);
}

// The kernel runs in place and leaves the mask as it was when cancelled.
template <class Img, class Kernel>
void GrowImage(CDizovEventBase* ev, CDizovEngine& e, CDizovLayer& l, Img& img, int radius,
               const std::string& caption, Kernel kernel) {
  const NRECT whole(0, 0, img.Width(), img.Height());
  CDizovSelect* select = e.CurrentSelect();
  if (CDizovAct::SelectEmpty(select)) {
    ev->Undo()->PushUndoRect(img, whole, e.ActiveIndex(), caption);
    kernel(img);
    return;
  }
  // Ink up to radius outside the selection may spread into it: copy and record that far.
  NRECT r = select->mask.ColoredRect();
  // A selection from canvas x 100 to 150, with radius 5 and layer offset 20, gives layer x 75 to
  // 135. The clip that follows is needed because a selection can reach past the layer's image.
  r.Extend(radius, radius);
  r.Move(-l.OfsX(), -l.OfsY());
  r.GetAnd(&r, &whole);
  ev->Undo()->PushUndoRect(img, r, e.ActiveIndex(), caption);
  // The kernel works on a scratch image so that the layer stays untouched until the result is
  // known to be complete.
  Img work;
  work.Resize(img.Width(), img.Height());
  work.Sync(img, &r);
  // A cancelled kernel writes no half result back.
  if (!kernel(work)) return;
  // The kernel may have changed ink in the margin too; going through the mask keeps that out of
  // the layer.
  Apply(r, work, img, select->mask, l.OfsX(), l.OfsY());
}

// Layers of another depth match neither test and pass through unchanged.
template <class Grow1, class Grow8>
void GrowLayer(CDizovEventBase* ev, int radius, const std::string& caption, Grow1 grow1, Grow8 grow8) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || e->ActiveLayer() == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovLayer& l = *e->ActiveLayer();
  if (l.Is1Bpp()) GrowImage(ev, *e, l, l.img1, radius, caption, grow1);
  if (l.Is8Bpp()) GrowImage(ev, *e, l, l.img8, radius, caption, grow8);
  CDizovAct::LayerEdit(ev->View(), &l);
}

// Runs a command under the context's busy flag; nothing when it is already set.
template <class Fn>
void WhileBusy(CDizovEvent* ev, Fn&& fn) {
  if (ev == nullptr || ev->busy) return;
  ev->busy = true;
  fn(static_cast<CDizovEventBase*>(ev));
  ev->busy = false;
}

}  // namespace

void EventLayerExtend(CDizovEventBase* ev, int radius, bool rounded, TProgressCallback progress) {
  // One generic lambda serves both depths. Its result tells GrowImage whether the kernel finished
  // or was cancelled.
  auto grow = [&](auto& m) { return rounded ? ExtendRound(&m, radius, progress) : Extend(&m, radius, progress); };
  GrowLayer(ev, radius, "Layer (Extend)", grow, grow);
}

void EventLayerShrink(CDizovEventBase* ev, int radius, bool rounded, TProgressCallback progress) {
  auto shrink = [&](auto& m) {
    return rounded ? _ShrinkRound(&m, radius, 1, progress) : Shrink(&m, radius, progress);
  };
  GrowLayer(ev, radius, "Layer (Shrink)", shrink, shrink);
}

void EventLayerHomogen(CDizovEventBase* ev, uint8_t level, TProgressCallback progress) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || e->ActiveLayer() == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovLayer& l = *e->ActiveLayer();
  if (l.Is8Bpp()) {
    CFilterInfo info;
    info.Set(l.img8, progress);
    NRECT undoRect = info.rect;
    CDizovSelect* select = e->CurrentSelect();
    // The whole layer is processed; the selection as mask confines the change.
    if (!CDizovAct::SelectEmpty(select)) {
      info.mask = &select->mask;
      info.ofsX = l.OfsX();
      info.ofsY = l.OfsY();
      undoRect = select->mask.ColoredRect();
      // Homogenising does not spread ink, so unlike in GrowImage the rectangle needs no margin:
      // canvas x 100 with layer offset 20 is simply layer x 80.
      undoRect.Move(-l.OfsX(), -l.OfsY());
    }
    ev->Undo()->PushUndoRect(l.img8, undoRect, e->ActiveIndex(), "Layer (Homogenize)");
    FilterHomogen(&info, l.img8, level);
  }
  CDizovAct::LayerEdit(ev->View(), &l);
}

void EventLayerExtend(CDizovEvent* ev, int radius, bool rounded, TProgressCallback progress) {
  // The lambda's parameter type selects the base overload. Called with a CDizovEvent pointer, this
  // function would enter itself again, find the flag set and do nothing.
  WhileBusy(ev, [&](CDizovEventBase* b) { EventLayerExtend(b, radius, rounded, progress); });
}

void EventLayerShrink(CDizovEvent* ev, int radius, bool rounded, TProgressCallback progress) {
  WhileBusy(ev, [&](CDizovEventBase* b) { EventLayerShrink(b, radius, rounded, progress); });
}

void EventLayerHomogen(CDizovEvent* ev, uint8_t level, TProgressCallback progress) {
  WhileBusy(ev, [&](CDizovEventBase* b) { EventLayerHomogen(b, level, progress); });
}

}  // namespace kelm::command
