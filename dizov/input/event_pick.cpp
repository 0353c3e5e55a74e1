// Questions about the canvas under the pointer and the two picks the mouse tools offer: the
// colour pick (canvas or active layer, averaged over a square) and the layer pick (the topmost
// layer with a visible pixel under a click). Positions are image pixels.
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/model/select.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_sum.h"
#include "kelm/win/key_sequence.h"

namespace kelm {

namespace {

// A missing view or floating view counts as no transform. The picks and edit tests below refuse
// while one is running.
bool FloatingTransform(const CDizovView* view) {
  const CDizovViewFloating* f = view != nullptr ? view->Floating() : nullptr;
  return f != nullptr && f->TransformMode();
}

}  // namespace

namespace event_pick_detail {

// The topmost visible object of a vector layer with a pixel of non-zero alpha at (x, y) of a
// w-pixel-wide document, or -1. Each object is drawn alone into one row holding row y, as the
// layer draws it (selected objects at the drag offset), so overlapping objects do not mix.
int VectorObjectAt(const CDizovLayer& l, int x, int y, int w) {
  const CDizovLayerVector& list = l.Vector();
  if (x < 0 || y < 0 || x >= w || list.Num() == 0) return -1;
  CImageTile<CImage32, 128> row;
  if (!row.Resize(w, 1)) return -1;
  // The highest index is drawn last and so lies on top, which is why the first object that leaves
  // a pixel is the answer.
  for (int i = list.Num() - 1; i >= 0; --i) {
    CDizovVector* v = list.Object(i);
    if (v == nullptr || !v->prop.visible) continue;
    CRenderVectorInfo info;  // document pixels one to one; row 0 of the image is row y
    info.aa = l.AA();
    if (list.Selected(i)) {
      info.offsetX = l.MovingX_Int();
      info.offsetY = l.MovingY_Int();
    }
    CDizovVectorCache cache;  // the object's own cache belongs to the layer's render
    v->GetVectorCache(cache, &info);
    row.Clear();
    // The offset of -y brings document row y to row 0 of the strip: for y 37 the object is drawn
    // 37 pixels higher. The x positions stay as they are, so the test reads column x.
    v->RenderObject(&row, &info, cache, -y, -1);
    if (row.PixelGet(x, 0).a != 0) return i;
  }
  return -1;
}

}  // namespace event_pick_detail

// ---- Colour pick ----

bool CDizovEvent::CanSpoit(int x, int y, bool shift) {
  // With spoitType 0 the canvas is read and shift switches to the active layer; with 1 it is the
  // other way round. A canvas pick needs only a valid position, while a layer pick must also find
  // a colour there. Any other type can pick only with shift held.
  if (FloatingTransform(view)) return false;
  CDizovEngine* e = Engine();
  if (e == nullptr) return false;
  // Positions off the canvas are accepted only when transparent picks are allowed.
  if (!control->spoitTrans && e->OutsideCanvas(x, y)) return false;
  const int ref = control->spoitType;
  if ((ref == 0 && !shift) || (ref != 0 && shift)) return true;
  if ((ref == 1 && !shift) || (ref == 0 && shift)) {
    const CDizovLayer* l = e->ActiveLayer();
    TBpp32 c{};
    return l != nullptr && l->Spoit(x, y, c, control->spoitAverage, control->spoitTrans);
  }
  return false;
}

bool CDizovEvent::CanSpoit(bool shift) {
  // Floor makes -0.5 pixel -1, which is off the canvas, instead of pixel 0.
  return CanSpoit(int(std::floor(mouse->imagePos.x)), int(std::floor(mouse->imagePos.y)), shift);
}

// The engine is used without a test, so callers must have made sure there is one, as DoSpoit()
// does through CanSpoit(). The average setting is a radius: 0 reads a single pixel, 1 a square of
// 3 by 3 and 2 one of 5 by 5.
TBpp32 CDizovEvent::SpoitColorCanvas(int x, int y) {
  const CDizovEngine* e = Engine();
  const int r = control->spoitAverage;
  if (r == 0) return e->PixelGetSpoit(x, y, control->spoitIgnoreColor, control->spoitIgnoreDraft, control->spoitTrans);
  CBpp32Sum sum;
  for (int yy = y - r; yy <= y + r; ++yy) {
    for (int xx = x - r; xx <= x + r; ++xx) {
      // Pixels that cannot be picked are left out of the sum instead of darkening it. With
      // spoitType 0, radius 1 and transparent picks off, the corner (0, 0) averages 4 pixels, not
      // 9.
      if (!CanSpoit(xx, yy, false)) continue;
      const TBpp32 c =
          e->PixelGetSpoit(xx, yy, control->spoitIgnoreColor, control->spoitIgnoreDraft, control->spoitTrans);
      sum.Add(&c);
    }
  }
  return sum.Average();
}

int CDizovEvent::DoSpoit(int x, int y, bool shift) {
  if (!CanSpoit(x, y, shift)) return 0;
  const int ref = control->spoitType;
  int flags = 0;
  if ((ref == 0 && !shift) || (ref != 0 && shift)) {
    control->SetColor(SpoitColorCanvas(x, y));
    flags = kSpoitFlags;
  }
  // For a type other than 0 and 1 with shift held, both blocks run: the canvas colour is set first
  // and the layer's colour replaces it if the layer has one. In the other cases just one of them
  // runs.
  if ((ref == 1 && !shift) || (ref != 1 && shift)) {
    const CDizovLayer* l = Engine()->ActiveLayer();
    TBpp32 c{};
    if (l != nullptr && l->Spoit(x, y, c, control->spoitAverage, control->spoitTrans)) {
      control->SetColor(c);
      flags = kSpoitFlags;
    }
  }
  return flags;
}

// ---- Layer pick ----

std::vector<int> CDizovEvent::ExistsLayerIndex(int x, int y) {
  std::vector<int> found;
  if (CDizovEngine* e = Engine()) e->PixelGetExist(x, y, control->pickLayerDraft, found);
  return found;
}

int CDizovEvent::SetLayerActive(int x, int y, bool toggle) {
  CDizovEngine* e = Engine();
  if (e == nullptr) return 0;
  // A click that finds no layer leaves the active layer alone and only records that nothing was
  // picked.
  const std::vector<int> found = ExistsLayerIndex(x, y);
  if (found.empty()) {
    layerPicked = false;
    return 0;
  }
  CWaitCursor wait;
  const int i = found.front();
  // A layer move still in progress is finished before the active layer changes.
  if (i != e->ActiveIndex()) mouse->OnLayerMoveDone();
  // With toggle, clicking a layer that is already selected takes it out of the selection, and
  // select_adjust() then follows the direct change to the flags. In every other case the layer
  // becomes the active one.
  if (e->Flag(i) && toggle) {
    *e->layers.sel.items[i] = false;
    e->layers.select_adjust();
  } else {
    e->SetActive(i);
  }
  layerPicked = true;
  // The active layer is fetched again because the step above may have changed it. The click then
  // also picks the material or vector object under it; if there is none, the selection inside the
  // layer stays as it was.
  if (CDizovLayer* a = e->ActiveLayer()) {
    CDizovLayerOverlay& o = a->Overlay();
    int m = -1;
    if (o.Exists() && o.IsInside(x, y, &m) && m >= 0 && m < o.materials.num) {
      // All flags are cleared and the new index is set before select_adjust() runs, so the
      // adjustment works from the clicked material alone. The vector objects below follow the same
      // order.
      for (int k = 0; k < o.materials.sel.num; ++k) *o.materials.sel.items[k] = false;
      o.materials.index = m;
      o.materials.select_adjust();
    }
    if (a->IsVector()) {
      const int k = event_pick_detail::VectorObjectAt(*a, x, y, e->Width());
      if (k >= 0) {
        CDizovLayerVector::TList& objects = a->Vector().List();
        for (int j = 0; j < objects.sel.num; ++j) *objects.sel.items[j] = false;
        objects.index = k;
        objects.select_adjust();
      }
    }
  }
  return kLayerPickFlags;
}

int CDizovEvent::SetLayerActive(bool toggle) {
  return SetLayerActive(int(mouse->pressImagePos.x), int(mouse->pressImagePos.y), toggle);
}

// ---- Tests ----

unsigned char CDizovEvent::SelectPixelGet() {
  CDizovEngine* e = Engine();
  const CDizovSelect* s = e != nullptr ? e->CurrentSelect() : nullptr;
  // Without a selection mask every pixel counts as fully selected, so 255 is returned. With one,
  // positions outside it read 0.
  if (s == nullptr || s->GetMask() == nullptr) return 255;
  const int x = int(mouse->imagePos.x), y = int(mouse->imagePos.y);
  if (x < 0 || y < 0 || x >= s->mask.Width() || y >= s->mask.Height()) return 0;
  return s->mask.PixelGet(x, y).v;
}

bool CDizovEvent::SelectPixelExists() {
  CDizovEngine* e = Engine();
  const CDizovSelect* s = e != nullptr ? e->CurrentSelect() : nullptr;
  // Here no selection means false, the opposite of SelectPixelGet(), since the question is whether
  // a selected pixel really lies under the pointer.
  if (s == nullptr) return false;
  const NRECT colored = s->mask.ColoredRect();
  if (colored.width <= 0 || colored.height <= 0) return false;
  const int x = int(mouse->imagePos.x), y = int(mouse->imagePos.y);
  if (x < 0 || y < 0 || x >= s->mask.Width() || y >= s->mask.Height()) return false;
  return s->mask.PixelGet(x, y).v != 0;
}

int CDizovEvent::SelectOp() const {
  const CDizovEngine* e = Engine();
  // The control's setting is the default and held keys replace it. The tests run in order and the
  // last match wins, so intersecting (3) beats subtracting (2), which beats adding (1).
  int op = control->selectOp;
  if (e == nullptr) return op;
  if (keyState->OnSelectAdd(e->tool)) op = 1;
  if (keyState->OnSelectSub(e->tool)) op = 2;
  if (keyState->OnSelectAnd(e->tool)) op = 3;
  return op;
}

bool CDizovEvent::Selectable() const {
  const CDizovEngine* e = Engine();
  // The layer's visibility and lock are not looked at, because a selection can be made whatever
  // the state of the layer. Button 2 is refused only while it is set to pick colours.
  if (mode != MODE_EDIT || FloatingTransform(view)) return false;
  const int button = mouse->MouseButton();
  if (button == 4) return false;
  if (button == 2 && e != nullptr && e->system->rightSpoit) return false;
  return true;
}

bool CDizovEvent::Editable() const {
  const CDizovEngine* e = Engine();
  if (e == nullptr || mode != MODE_EDIT || FloatingTransform(view)) return false;
  const int button = mouse->MouseButton();
  if (button == 4 || e->tool->IsView()) return false;
  // The order matters: selectPenMode is accepted before the layer tests, so the state of the
  // active layer does not stop it.
  if (e->system->selectPenMode) return true;
  const int i = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  if (!e->LayerVisible(i) || e->LayerLocked(i)) return false;
  // An outline in progress lets button 2 through even when it is set to pick colours, because
  // PolygonPress() uses it to remove the last point.
  if (!polygon.empty()) return true;
  return !(button == 2 && e->system->rightSpoit);
}

bool CDizovEvent::EditableText(bool useActive, int index) {
  const CDizovEngine* e = Engine();
  if (e == nullptr || FloatingTransform(view) || mouse->MouseButton() == 4) return false;
  if (e->system->selectPenMode) return true;
  bool checkShown = true;
  if (useActive) {
    // With useActive the index passed in is replaced. If the active layer is not a vector layer,
    // CanAddText() alone decides whether text may go there, and the visibility and lock test is
    // skipped.
    index = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
    const CDizovLayer* l = e->LayerAt(index);
    if (l == nullptr || !l->IsVector()) {
      if (!e->CanAddText(index)) return false;
      checkShown = false;
    }
  } else if (index == -1) {
    return false;
  }
  if (checkShown && (!e->LayerVisible(index) || e->LayerLocked(index))) return false;
  return !(mouse->MouseButton() == 2 && e->system->rightSpoit);
}

// ---- Text under the pointer ----

namespace {

constexpr uint16_t kVkSpace = 0x20, kVkNonConvert = 0x1D;

bool TextToolFree(const CDizovEngine* e, const CDizovView* view) {
  return e != nullptr && e->tool->IsText() && !FloatingTransform(view) && !IsKeydown(kVkSpace) &&
         !IsKeydown(kVkNonConvert);
}

bool ShownUnlocked(const CDizovLayer* l) { return l != nullptr && l->Visible() && !l->Locked(); }

}  // namespace

bool CDizovEvent::CanEditTextVector(int* layerOut, int* objectOut, bool activate) {
  CDizovEngine* e = Engine();
  if (!TextToolFree(e, view)) return false;
  const int px = int(mouse->imagePos.x), py = int(mouse->imagePos.y);
  // Layers are searched from the top down and the objects of a layer from index 0 up; the first
  // hit ends the search. The test uses the object's region, so a click between two letters still
  // hits. On a miss the outputs are not written and no layer is activated.
  for (int i = e->LayerNum() - 1; i >= 0; --i) {
    const CDizovLayer* l = e->LayerAt(i);
    if (!l->IsVector() || !ShownUnlocked(l)) continue;
    const CDizovLayerVector& v = l->Vector();
    for (int j = 0; j < v.Num(); ++j) {
      const CDizovVector* o = v.Object(j);
      if (o == nullptr || !o->prop.visible || o->prop.type != VECTOR_TEXT) continue;
      if (!o->RegionRect().Inside(px, py)) continue;
      if (activate) e->SetActive(i);
      if (layerOut != nullptr) *layerOut = i;
      if (objectOut != nullptr) *objectOut = j;
      return true;
    }
  }
  return false;
}

bool CDizovEvent::CanEditTextLayer(int* layerOut) const {
  const CDizovEngine* e = Engine();
  if (!TextToolFree(e, view)) return false;
  const int px = int(mouse->imagePos.x), py = int(mouse->imagePos.y);
  auto hit = [&](const CDizovLayer* l) {
    return l != nullptr && l->IsText() && ShownUnlocked(l) && l->Text().Rect(l->img32).Inside(px, py);
  };
  const int a = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  // The active layer is tried first, so where text layers overlap it keeps the click. The others
  // follow from index 0 up.
  if (hit(e->LayerAt(a))) {
    if (layerOut != nullptr) *layerOut = a;
    return true;
  }
  const CDizovEngineAnimation* anim = e->Animation();
  const bool animated = anim != nullptr && anim->Enabled() && a >= 0;
  for (int i = 0; i < e->LayerNum(); ++i) {
    // With animation on, only layers of the active layer's frame are considered, so text belonging
    // to another frame is not hit. This needs an active layer, hence the a >= 0 above.
    if (animated && anim->FrameIndex(i) != anim->FrameIndex(a)) continue;
    if (hit(e->LayerAt(i))) {
      if (layerOut != nullptr) *layerOut = i;
      return true;
    }
  }
  return false;
}

bool CDizovEvent::CanAddText(int x, int y) const {
  const CDizovEngine* e = Engine();
  if (e == nullptr || !e->tool->IsText() || !CKeySequence::NoKeydownRT() || FloatingTransform(view)) return false;
  const int a = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  if (!e->CanAddText(a)) return false;
  const CDizovLayer* l = e->LayerAt(a);
  if (l != nullptr && l->IsVector()) {
    const CDizovLayerVector& v = l->Vector();
    // A point inside visible text already on this vector layer refuses new text, leaving the click
    // to edit what is there.
    for (int j = 0; j < v.Num(); ++j) {
      const CDizovVector* o = v.Object(j);
      if (o != nullptr && o->prop.visible && o->prop.type == VECTOR_TEXT && o->RegionRect().Inside(x, y)) return false;
    }
  }
  // This last test takes the pointer position from the mouse, not x and y.
  return !CanEditTextLayer(nullptr);
}

int CDizovEvent::InsideMaterial() {
  CDizovEngine* e = Engine();
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  if (l == nullptr || !l->Overlay().Exists()) return -1;
  int index = -1;
  if (!l->Overlay().IsInside(mouse->imagePos.x, mouse->imagePos.y, &index)) return -1;
  return index;
}

bool CDizovEvent::CursorIsInsideCanvas() const {
  const CDizovEngine* e = Engine();
  if (e == nullptr) return false;
  const double x = mouse->imagePos.x, y = mouse->imagePos.y;
  // The far edges are outside: on a canvas 100 wide, 99.9 is inside and 100 is not.
  return x >= 0 && x < e->Width() && y >= 0 && y < e->Height();
}

}  // namespace kelm
