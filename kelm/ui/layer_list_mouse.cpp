// The layer list's mouse and keys: eye clicks and drags, folder toggles, activation and the
// selection keys, edit target and mask link, thumbnail picks, drag and drop of layers, the gear
// and double clicks.
#include <cstdlib>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"

namespace kelm {

namespace {

// Turns presses, moves, releases and double clicks on the layer list into changes of visibility,
// activation and layer order. A plain press may arm an eye drag, a layer drag or a postponed
// activation; moves extend the eye drag and keep the hovered row current, and the release
// completes the drop or activation and resets that state. Shift and Ctrl selection is only
// reported through the out event. Clicks on thumbnail, mask and link are tested against rectangles
// stored while the hovered row was drawn, so drawing has to come before the press.
int MouseM(int n) { return CDizov::MagInt(n); }
bool MouseShift() { return ModifierKeydown(MODIFIER_SHIFT); }
bool MouseCtrl() { return ModifierKeydown(MODIFIER_CONTROL); }
bool MouseAlt() { return ModifierKeydown(MODIFIER_ALT); }

bool MouseAnimationView(const CDizovEngine* e) {
  return e != nullptr && e->Animation() != nullptr && e->Animation()->Enabled();
}

}  // namespace

// At most one of these three tests holds at a time: a combination such as Ctrl+Shift, or anything
// with Alt, satisfies none of them.
bool CDizovViewLayer::KeyActiving() { return !MouseCtrl() && !MouseShift() && !MouseAlt(); }
bool CDizovViewLayer::KeyMultiSelecting() { return MouseShift() && !MouseAlt() && !MouseCtrl(); }
bool CDizovViewLayer::KeyInvertSelecting() { return MouseCtrl() && !MouseAlt() && !MouseShift(); }

// With Shift the press flips every layer except the pressed one and arms no drag. Without it, the
// visibility of all layers is recorded first, so that OnMouseMove can work from the state at the
// press rather than from what the drag has already changed.
int CDizovViewLayer::PressEye(CDizovEvent* event, int a) {
  CDizovView* view = event->view;
  CDizovEngine* e = view->Core();
  if (e->system != nullptr && e->system->undoLayerVisible) command::EventBeforeChangeLayerVisible(e, event->undo);
  const NRECT canvas(0, 0, e->Width(), e->Height());
  NRECT changed = canvas;
  CDizovLayer* pressed = e->LayerAt(a);
  if (MouseShift()) {
    for (int i = 0; i < e->LayerNum(); ++i) {
      if (i != a) e->LayerAt(i)->SetVisible(!e->LayerAt(i)->Visible());
    }
  } else {
    const int n = e->LayerNum();
    pressVisible_.assign(size_t(n), false);
    touched_.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) pressVisible_[size_t(i)] = e->LayerAt(i)->Visible();
    // The pressed layer counts as done, so a drag that leaves its row and comes back does not set
    // it again.
    touched_[size_t(a)] = true;
    eyeDrag_ = true;
    const bool v = pressed->Visible();
    const std::vector<int> selected = e->SelectedIndexSimple();
    // A press outside the selection changes only its own layer. Inside a selection of several, all
    // take the opposite of the pressed layer's state, so a mixed selection ends up uniform:
    // pressing a visible layer hides the hidden and visible ones alike. Layers with overlays
    // redraw the whole canvas instead of their own rectangle.
    if (selected.size() == 1 || !e->IsLayerExistsByID(selected, pressed->ID())) {
      pressed->SetVisible(!v);
      changed = pressed->Overlay().Count() > 0 ? canvas : pressed->ColoredRectCanvas();
    } else {
      changed = NRECT();
      for (int i : selected) {
        CDizovLayer* l = e->LayerAt(i);
        l->SetVisible(!v);
        const NRECT r = l->Overlay().Count() > 0 ? canvas : l->ColoredRectCanvas();
        changed.Add(&r);
      }
    }
    e->Edit();
  }
  // The onion skins follow the shown layers, as after the frame's onion switch.
  if (MouseAnimationView(e) && e->Animation()->showNextPrev) e->SetActive(e->ActiveIndex());
  view->AddDirty(&changed);
  return kFlagNavi;
}

int CDizovViewLayer::OnMouseDown(const TShow& show, CDizovEvent* event, int x, int y,
                                 TButtonType button, CDizovViewLayerEvent* out) {
  pressX_ = x;
  pressY_ = y;
  pressed_ = true;
  CDizovViewLayerEvent ignored;
  if (out == nullptr) out = &ignored;
  *out = CDizovViewLayerEvent();
  // An accepted double click leaves swallow_ set; it uses up exactly one press, which must not
  // activate, toggle or start a drag.
  if (swallow_) {
    swallow_ = false;
    pressed_ = false;
    return 0;
  }
  CDizovView* view = event != nullptr ? event->view : nullptr;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const int p = CurrentPos(view);
  int m = 0;
  bool c = true;
  if (button == BUTTON_LEFT && p != -1 && e != nullptr) {
    const int a = AbsIndex(view, p);
    const int u = x - IndentOfs(view, p);
    if (u >= 0 && u < MouseM(20) && !MouseAlt()) {
      m |= PressEye(event, a);
    } else {
      const bool shift = MouseShift(), ctrl = MouseCtrl(), alt = MouseAlt();
      CDizovLayer* l = e->LayerAt(a);
      bool t0 = true;
      // Before scaling, the folder icon reaches up to 61 pixels from the row's indent: 20 for the
      // eye column and 41 for the icon. Clearing t0 keeps a toggle from also activating the folder
      // or making it a drag source.
      if (l->IsFolder() && !shift && !ctrl && !alt && u - MouseM(20) < MouseM(41)) {
        l->SetOpenFolder(!l->OpenFolder());
        // Opening or closing a folder changes which rows are listed, so the position under the
        // unmoved pointer is looked up again.
        hover_ = CurrentPos(view);
        m = kFlagLayerResize;
        t0 = false;
      }
      if (shift && !alt && !ctrl && t0) {
        *out = {CDizovViewLayerEvent::kRangeSelect, a, -1};
        m |= 0xA1;
      }
      if (ctrl && !alt && !shift) {
        *out = {CDizovViewLayerEvent::kToggleSelect, a, -1};
        m |= 0xA1;
      }
      if (!shift && !ctrl && !alt && t0) {
        const int active = e->ActiveIndex();
        const int s = e->SelectedCount();
        // Nothing is activated when the layer is already active and at most one is selected. The
        // redraw flag below is set for a postponed activation too.
        if (!(active == a && s < 2)) {
          CWaitCursor wait;
          pendingActive_ = -1;
          if (s == 1) {
            e->SetActive(a);
          } else if (e->Flag(a)) {
            // Several layers are selected and this is one of them: the release decides, since
            // a drag moves them all and only a click makes this one active.
            pendingActive_ = a;
          } else {
            e->SetActive(a);
          }
          if (e->SoloMode() || MouseAnimationView(e)) m |= kFlagDocResize;
        }
        // Drawing a folder stores no thumbRect_, so the rectangle may still belong to another row
        // and is not tested for folders. A click on a folder's mask therefore switches both ways,
        // to the mask and back to the layer.
        if (!l->IsFolder()) {
          if (thumbRect_.Inside(x, y)) command::EventLayerOp(event, a, CDizovLayerProp::OP_LAYER, "Layer Activated");
          if (maskRect_.Inside(x, y)) command::EventLayerOp(event, a, CDizovLayerProp::OP_MASK, "Mask Activated");
        } else if (maskRect_.Inside(x, y)) {
          if (l->OpLayer()) {
            command::EventLayerOp(event, a, CDizovLayerProp::OP_MASK, "Mask Activated");
          } else {
            command::EventLayerOp(event, a, CDizovLayerProp::OP_LAYER, "Layer Activated");
          }
        }
        if (linkRect_.Inside(x, y)) command::EventLayerMaskLink(event, a, "LayerMask Link Changed");
        dragSource_ = a;
        dragSourcePos_ = p;
        dragging_ = true;
      }
      // A thumbnail pick replaces the kind set by the Ctrl branch above; index2 then names the
      // layer whose thumbnail was hit.
      if (thumbPick_ != -1) {
        out->kind = shift ? CDizovViewLayerEvent::kPickSelectAdd : CDizovViewLayerEvent::kPickSelect;
        out->index2 = AbsIndex(view, thumbPick_);
        m |= 0xA1;
      }
      c = t0;
    }
  }
  // With several layers selected, a right press leaves the selection as it is.
  if (button == BUTTON_RIGHT && p != -1 && e != nullptr && e->SelectedCount() == 1) {
    CWaitCursor wait;
    e->SetActive(AbsIndex(view, p));
  }
  // c is false only after a folder toggle, which thus returns without kFlagDocView.
  int result = (c ? m | kFlagDocView : m) | 0x81;
  if (MouseAnimationView(e)) result |= kFlagNavi;
  UpdateView(show, view);
  return result;
}

int CDizovViewLayer::OnMouseMove(CDizovView* view, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  // The pointer fields have to be stored before this lookup, which is given no coordinates.
  hover_ = CurrentPos(view);
  int flags = 0;
  if (hover_ != -1 && eyeDrag_) {
    const int a = AbsIndex(view, hover_);
    CDizovEngine* e = view->Core();
    // The arrays have the layer count of the press, so the index is checked against them and
    // against the present count.
    if (a >= 0 && size_t(a) < touched_.size() && !touched_[size_t(a)] && a < e->LayerNum()) {
      // Each row gets the opposite of its own state at the press, not the state given to the
      // pressed layer: dragging from a visible layer over a hidden one hides the first and shows
      // the second.
      e->LayerAt(a)->SetVisible(!pressVisible_[size_t(a)]);
      touched_[size_t(a)] = true;
      flags = kFlagDocResize | kFlagNavi;
    }
  }
  previewLayer_ = CurrentRegion(view) == REGION_FOLDER ? AbsIndex(view, hover_) : -1;
  UpdateThumbIndex(view, hover_, x);
  return flags;
}

int CDizovViewLayer::OnMouseUp(CDizovEvent* event, int x, int y, TButtonType button,
                               CDizovViewLayerEvent* out) {
  (void)y;
  (void)button;
  CDizovViewLayerEvent ignored;
  if (out == nullptr) out = &ignored;
  *out = CDizovViewLayerEvent();
  CDizovView* view = event != nullptr ? event->view : nullptr;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  int result = 0;
  int pos = -1, abs = -1, parent = -1;
  TDestType kind = DEST_ABOVE;
  if (e != nullptr && GetInsertIndex(view, pos, abs, kind, parent)) {
    // A release counts as a drop only after at least half a row of vertical travel, measured to
    // the last move: with H() at 40, 19 pixels is still a click and 20 a drop. A refused drop
    // falls through to the postponed activation.
    if (std::abs(pointerY_ - pressY_) >= H() / 2 && e->CanLayerInsert(abs, dragSource_, parent)) {
      result = command::EventLayerInsert(event, abs, dragSource_, parent);
      out->kind = CDizovViewLayerEvent::kDropped;
      lastDrop_ = {dragSource_, abs, int(kind), parent};
    } else if (pendingActive_ != -1) {
      CWaitCursor wait;
      e->SetActive(pendingActive_);
      result = kFlagDocView;
    }
  }
  // The gear needs a row under the pointer but reports the active layer, not that row's.
  if (gear_ != nullptr && x >= GearLeft()) {
    out->index = -1;
    if (CurrentPos(view) >= 0) {
      out->index = e != nullptr ? e->ActiveIndex() : -1;
      out->kind = CDizovViewLayerEvent::kGear;
    }
  }
  dragSource_ = -1;
  dragSourcePos_ = -1;
  dragging_ = false;
  pressed_ = false;
  eyeDrag_ = false;
  // Used or not, the pending layer belongs to this press: a later press that keeps it would
  // otherwise activate a layer chosen long ago.
  pendingActive_ = -1;
  return result;
}

int CDizovViewLayer::OnDoubleClick(CDizovEvent* event) {
  swallow_ = true;
  CDizovView* view = event != nullptr ? event->view : nullptr;
  if (CurrentRegion(view) != REGION_BODY || MouseAlt()) {
    swallow_ = false;
    pressed_ = false;
    return -1;
  }
  const int a = AbsIndex(view, CurrentPos(view));
  const CDizovLayer* l = view->Core()->LayerAt(a);
  const int x = pointerX_, y = pointerY_;
  // With a mask present, single clicks on these three areas already have a meaning, so two quick
  // ones must not count as a double click; clearing swallow_ lets the next press through.
  if (l != nullptr && l->HasMask() &&
      (thumbRect_.Inside(x, y) || maskRect_.Inside(x, y) || linkRect_.Inside(x, y))) {
    swallow_ = false;
    pressed_ = false;
    return -1;
  }
  return a;
}

// Pressing Ctrl over a resting pointer has to update the pick as well, hence the stored pointer
// position.
void CDizovViewLayer::OnKeyDown(CDizovView* view) { UpdateThumbIndex(view, CurrentPos(view), pointerX_); }

// thumbPick_ is a list position, not a layer index. The pick area is as wide as the row is high
// and starts after the eye column: with an indent of 20, an eye column of 20 and H() at 40, x runs
// from 40 to 79.
void CDizovViewLayer::UpdateThumbIndex(CDizovView* view, int p, int x) {
  thumbPick_ = -1;
  if (p == -1 || !MouseCtrl()) return;
  const int ix = IndentOfs(view, p) + MouseM(20);
  if (ix <= x && x < ix + H()) thumbPick_ = p;
}

}  // namespace kelm
