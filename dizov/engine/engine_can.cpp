// Whether an operation applies to the document as it is: const queries for menus, the layer
// window, tools and commands. A document without an active layer or without a current selection
// mask can do nothing but copy, so every test that reads them answers false there.
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"

namespace kelm {

namespace {

bool MaskEmpty(const CImageTile<CImage16, 128>& img) { return img.ColoredRect().IsNull(); }
// A missing selection counts as an empty one, so callers need no null test of their own.
bool SelectEmpty(const CDizovSelect* s) { return s == nullptr || s->mask.ColoredRect().IsNull(); }

}  // namespace

// A layer is locked when it or any folder above it in the parent chain is. The step limit ends the
// walk even if parent IDs form a loop: with 3 layers at most 4 steps are taken. An index without a
// layer answers false.
bool CDizovEngine::LayerLocked(int i) const {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (l->Locked()) return true;
    l = FindLayerByID(l->ParentID());
  }
  return false;
}

// Inherits the draft state from the enclosing folders by the same bounded walk as LayerLocked.
bool CDizovEngine::LayerDraft(int i) const {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (l->Draft()) return true;
    l = FindLayerByID(l->ParentID());
  }
  return false;
}

int CDizovEngine::GetLevel(int i) const { return LayerAt(i) == nullptr ? 0 : LayerIndent(i, nullptr); }

// Gives null when either the active layer or the current selection is missing. Once it has
// returned a layer, a caller may use CurrentSelect() without a null test, as CanEditCut does.
const CDizovLayer* CDizovEngine::TestedLayer() const {
  return CurrentSelect() == nullptr ? nullptr : ActiveLayer();
}

bool CDizovEngine::CanAddLayerMask() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  return !a->HasMask() && !a->IsText();
}

bool CDizovEngine::CanEnableLayerMask() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  return a->HasMask();
}

bool CDizovEngine::CanApplyLayerMask() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  return a->TypeBitmap() && a->HasMask() && a->Mask()->Enabled();
}

bool CDizovEngine::CanAddVLP() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  if (layers.num >= kMaxLayers || !a->NoParent()) return false;
  // Only the direct neighbour above matters, and having none is fine.
  const CDizovLayer* above = LayerAt(ActiveIndex() + 1);
  return above == nullptr || !above->ClippingOrMasking();
}

bool CDizovEngine::HasTransformPixel(const CDizovLayer* layer) const {
  if (TestedLayer() == nullptr) return false;
  if (layer == nullptr) return false;
  if (layer->TypeBrush()) return layer->SomeTileColored();
  if (layer->IsFolder()) return !FolderRect(ActiveIndex(), false).IsNull();
  return false;
}

bool CDizovEngine::CanBeginTransformLayer() const {
  if (TestedLayer() == nullptr) return false;
  const bool selection = !SelectEmpty(CurrentSelect());
  // One suitable layer among the flagged ones is enough; locked ones, including those inside a
  // locked folder, are passed over.
  for (int i = 0; i < layers.num; ++i) {
    if (!Flag(i) || LayerLocked(i)) continue;
    const CDizovLayer* l = layers.items[i];
    // With a non-empty selection a pen layer does not count, even when it has pixels.
    if (l->IsPen() && selection) continue;
    if (l->TypeBrush() && l->SomeTileColored()) return true;
    if (l->IsFolder() && !FolderRect(ActiveIndex(), false).IsNull()) return true;
  }
  return false;
}

bool CDizovEngine::CanLayerToSelect() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  if (SelectedCount() > 1) return false;
  // These two cases are accepted without looking at content, while brush layers must have a
  // coloured tile.
  if (a->OpMask() || a->IsVector()) return true;
  if (a->TypeBrush()) return a->SomeTileColored();
  if (a->IsFolder()) return !FolderRect(ActiveIndex(), false).IsNull();
  return false;
}

bool CDizovEngine::CanFillLayer() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  const int i = ActiveIndex();
  // Exactly one layer must be selected here, so a count of zero is refused as well as two or more.
  if (!LayerVisible(i) || LayerLocked(i) || SelectedCount() != 1) return false;
  return a->TypeBitmap() || (a->IsFolder() && a->OpMask());
}

bool CDizovEngine::CanClearLayer(const CDizovLayer* layer) const {
  if (TestedLayer() == nullptr) return false;
  if (layer == nullptr) return false;
  // The lock and visibility tests work on stack indices, so the layer is looked up by its ID
  // first.
  const int i = FindLayerIndexByID(layer->ID());
  if (LayerLocked(i) || !LayerVisible(i)) return false;
  // What has to be non-empty depends on the current target: the layer's own tiles under OpLayer,
  // its mask under OpMask.
  if (layer->TypeBitmap()) {
    if (layer->OpLayer() && !layer->SomeTileColored()) return false;
    if (layer->OpMask() && MaskEmpty(layer->Mask()->image)) return false;
  }
  if (layer->IsVector() && layer->Vector().Num() == 0) return false;
  if (layer->IsFolder()) {
    // A folder can be cleared only through its mask.
    if (layer->OpLayer()) return false;
    if (layer->OpMask() && MaskEmpty(layer->Mask()->image)) return false;
  }
  return !layer->IsText();
}

bool CDizovEngine::CanClearLayer() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  // With several layers selected one clearable layer is enough: three selected with two of them
  // locked still answer true if the third has content.
  if (SelectedCount() > 1) {
    for (int i : AffectedLayerIndex()) {
      if (CanClearLayer(layers.items[i])) return true;
    }
    return false;
  }
  return CanClearLayer(a);
}

bool CDizovEngine::CanClearThroughLayer() const {
  if (TestedLayer() == nullptr) return false;
  return !SelectEmpty(CurrentSelect());
}

bool CDizovEngine::CanMaterialUpper() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  const auto& m = a->Overlay().materials;
  // The index counts from the lowest material: of 3 materials, index 2 cannot go up and index 0
  // cannot go down.
  return m.num > 0 && m.index != m.num - 1;
}

bool CDizovEngine::CanMaterialLower() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  const auto& m = a->Overlay().materials;
  return m.num > 0 && m.index != 0;
}

bool CDizovEngine::CanMaterialOp(bool& first, bool& second) const {
  // Both outputs are reset before the first early return, so they are valid whatever the result.
  first = second = false;
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  const auto& m = a->Overlay().materials;
  if (m.num == 0 || m.index < 0 || m.index >= m.num) return false;
  // The index has been range-checked above, which this access depends on. A rectangular frame sets
  // both outputs, a polygonal one only the first, and other kinds neither.
  const int kind = m.items[m.index]->type;
  first = kind == CDizovLayerOverlayData::TYPE_FRAME_RECT || kind == CDizovLayerOverlayData::TYPE_FRAME_POLY;
  second = kind == CDizovLayerOverlayData::TYPE_FRAME_RECT;
  return first;
}

bool CDizovEngine::CanRasterLayer() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  return (a->IsVector() || a->IsFolder()) && layers.num < kMaxLayers;
}

bool CDizovEngine::CanClippingLayer(int ai) const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  // A layer that already clips answers true whatever lies below it.
  if (a->Clipping()) return true;
  if (a->Masking()) return false;
  // Otherwise some layer below ai must be non-clipping to serve as a base. With ai = 2 and layers
  // 0 and 1 both clipping the answer is false, and with ai = 0 the loop never runs.
  for (int k = 0; k < ai && k < layers.num; ++k) {
    if (!layers.items[k]->Clipping()) return true;
  }
  return false;
}

bool CDizovEngine::CanMaskLayer(int ai) const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  // As with clipping, a layer already masking passes at once; others must be 8-bit, above the
  // bottom and not clipping.
  if (a->Masking()) return true;
  if (!a->Is8Bpp()) return false;
  return ai != 0 && !a->Clipping();
}

bool CDizovEngine::CanBrush(bool eraseThrough, bool liquify) const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  if (a->HiddenOrLocked()) return false;
  if (a->TypeBrush()) return true;
  // Folders and vector layers take a brush only when it erases through, liquifies or works on the
  // mask.
  if (eraseThrough || liquify || a->OpMask()) return a->IsFolder() || a->IsVector();
  return false;
}

bool CDizovEngine::CanFill() const {
  const CDizovLayer* a = TestedLayer();
  if (a == nullptr) return false;
  if (a->HiddenOrLocked()) return false;
  return a->TypeBitmap() || a->IsVector() || (a->IsFolder() && a->OpMask());
}

bool CDizovEngine::CanEditCut(bool force) const {
  if (TestedLayer() == nullptr) return false;
  if (SelectedCount() > 1 || LayerLocked(ActiveIndex())) return false;
  // force waives only the need for an enabled selection outline; the single-layer and lock
  // conditions above still hold.
  return force || CurrentSelect()->ants.Enabled();
}

bool CDizovEngine::CanAddText(int i) const {
  if (TestedLayer() == nullptr) return false;
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return false;
  // A vector layer is judged as the target itself, with locks inherited from its folders.
  if (l->IsVector()) return LayerVisible(i) && !LayerLocked(i);
  if (l->IsFolder() && l->HiddenOrLocked()) return false;
  int steps = 0;
  // For other layers the enclosing folders decide, and a folder is also tested itself above. A
  // locked bitmap layer in open folders therefore does not stop text from being added.
  for (const CDizovLayer* p = FindLayerByID(l->ParentID()); p != nullptr && steps <= layers.num;
       p = FindLayerByID(p->ParentID()), ++steps) {
    if (p->HiddenOrLocked()) return false;
  }
  return true;
}

}  // namespace kelm
