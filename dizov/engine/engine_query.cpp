// Questions about the whole layer stack that writers, exporters and commands ask before they
// act, property snapshots, and the reference-layer marks of the bucket fill.
#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"

namespace kelm {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Compares alpha as well: black at half alpha, 0x80000000, counts as a colour.
bool BlackOrWhite(TBpp32 c) { return c.Value() == kOpaqueBlack || c.Value() == kOpaqueWhite; }

// True at the first layer that satisfies pred, false for an empty stack. Slots below num are
// dereferenced unchecked, so they must hold a layer.
template <class Pred>
bool AnyLayer(const CDizovEngine::TLayers& layers, Pred pred) {
  for (int i = 0; i < layers.num; ++i) {
    if (pred(*layers.items[i])) return true;
  }
  return false;
}

}  // namespace

bool CDizovEngine::IncludeClip() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.Clipping(); });
}
bool CDizovEngine::IncludeMask() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.Masking(); });
}
bool CDizovEngine::IncludeVectorLayer() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.IsVector(); });
}
bool CDizovEngine::IncludeTextLayer() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.IsText(); });
}
bool CDizovEngine::Include64bpp() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.Is64Bpp(); });
}
bool CDizovEngine::IncludeHalftone() const {
  return AnyLayer(layers, [](const CDizovLayer& l) { return l.Is8Bpp() && l.HalftoneType() != 0; });
}
bool CDizovEngine::IncludeColoredLayer() const {
  return AnyLayer(layers, [](const CDizovLayer& l) {
    return (l.Is1Bpp() || l.Is8Bpp()) && !BlackOrWhite(l.Color());
  });
}

// A plain layer answers with its own flag. A folder answers for the layers in its range: one
// hidden bitmap layer is enough, and members that fail TypeBitmap are passed over.
bool CDizovEngine::IncludeHiddenLayer(int i) const {
  const CDizovLayer* l = LayerAt(i);
  if (l == nullptr) return false;
  if (!l->IsFolder()) return !l->Visible();
  int first = 0, last = 0;
  if (!FolderRange(i, &first, &last)) return false;
  for (int k = first; k <= last; ++k) {
    const CDizovLayer* m = LayerAt(k);
    if (m != nullptr && m->TypeBitmap() && !m->Visible()) return true;
  }
  return false;
}

// Judged by offset and size alone, without reading pixels; a bitmap layer smaller than the canvas
// also gives true.
bool CDizovEngine::HasOutsideCanvasPixel() const {
  return AnyLayer(layers, [this](const CDizovLayer& l) {
    return l.TypeBitmap() &&
           (l.OfsX() != 0 || l.OfsY() != 0 || l.Width() != Width() || l.Height() != Height());
  });
}

// The bit depth that holds the visible content: 32 at the first sign of colour, otherwise 8. Only
// a layer's own visible flag is tested here, not that of its parent folder.
int CDizovEngine::UsedColor() const {
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer& l = *layers.items[i];
    if (!l.Visible()) continue;
    if (l.Is32Bpp() || l.Is64Bpp()) return 32;
    if ((l.Is1Bpp() || l.Is8Bpp()) && !BlackOrWhite(l.Color())) return 32;
    if (!l.IsVector()) continue;
    for (int k = 0; k < l.Vector().Num(); ++k) {
      const CDizovVector* v = l.Vector().Object(k);
      if (v == nullptr || !v->prop.visible) continue;
      // An image object counts as colour whatever its own colour value is.
      if (!BlackOrWhite(v->prop.color) || v->prop.type == VECTOR_IMAGE) return 32;
    }
  }
  return 8;
}

// Adds to the list without clearing it, so calls on several engines can gather into one list
// without duplicates. Text in hidden layers and hidden objects counts too.
void CDizovEngine::UsedFonts(std::vector<std::wstring>& fonts) const {
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer& l = *layers.items[i];
    if (!l.IsVector()) continue;
    for (int k = 0; k < l.Vector().Num(); ++k) {
      const CDizovVector* v = l.Vector().Object(k);
      if (v == nullptr || v->prop.type != VECTOR_TEXT) continue;
      const std::wstring& font = v->Text().font;
      if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
    }
  }
}

void CDizovEngine::InitCutState() {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer& l = *layers.items[i];
    if (!l.IsVector()) continue;
    for (int k = 0; k < l.Vector().Num(); ++k) l.Vector().Object(k)->prop.cut = false;
  }
}

int CDizovEngine::ComicTemplateNum() const {
  int n = 0;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer& l = *layers.items[i];
    if (!l.IsVector()) continue;
    for (int k = 0; k < l.Vector().Num(); ++k) {
      const CDizovVector* v = l.Vector().Object(k);
      if (v != nullptr && v->prop.type == VECTOR_COMIC) ++n;
    }
  }
  return n;
}

int CDizovEngine::VisibleVectorObjectNum() const {
  int n = 0;
  for (int i = 0; i < layers.num; ++i) {
    const CDizovLayer& l = *layers.items[i];
    if (!l.IsVector() || !l.Visible()) continue;
    for (int k = 0; k < l.Vector().Num(); ++k) {
      const CDizovVector* v = l.Vector().Object(k);
      if (v != nullptr && v->prop.visible) ++n;
    }
  }
  return n;
}

int CDizovEngine::LayerNumWithoutFolder() const {
  int n = 0;
  for (int i = 0; i < layers.num; ++i) n += layers.items[i]->IsFolder() ? 0 : 1;
  return n;
}

std::vector<CDizovLayerProp> CDizovEngine::GetLayerProperties() const {
  std::vector<CDizovLayerProp> list;
  list.reserve(size_t(layers.num));
  for (int i = 0; i < layers.num; ++i) list.push_back(layers.items[i]->Prop());
  return list;
}

// Properties are matched by position, not by layer ID, so the stack must still be in the order it
// had when the list was taken. A list of another length is refused before any layer is changed.
bool CDizovEngine::SetLayerProperties(const std::vector<CDizovLayerProp>& list) {
  if (list.size() != size_t(layers.num)) return false;
  for (int i = 0; i < layers.num; ++i) layers.items[i]->SetPropW(list[size_t(i)]);
  return true;
}

void CDizovEngine::ClearLayerReferenced() {
  for (int i = 0; i < layers.num; ++i) layers.items[i]->SetReferenced(false);
}

// Marks layer i and unmarks the rest; an index outside the stack, such as -1, leaves no layer
// marked.
void CDizovEngine::SetLayerReferenced(int i) {
  for (int k = 0; k < layers.num; ++k) layers.items[k]->SetReferenced(k == i);
}

// A layer counts as referenced when it or a folder above it carries the mark, so the walk follows
// the parent IDs upwards. The step limit ends it even if those IDs form a loop: with 3 layers at
// most 4 are visited.
bool CDizovEngine::LayerReferenced(int i) const {
  const CDizovLayer* l = LayerAt(i);
  for (int steps = 0; l != nullptr && steps <= layers.num; ++steps) {
    if (l->Referenced()) return true;
    l = FindLayerByID(l->ParentID());
  }
  return false;
}

// Overwrites the layers' own visible flags, so SaveLayerVisibles has to run before it and
// RestoreLayerVisibles after the composite.
void CDizovEngine::BeforeReferenceRasterize() {
  for (int i = 0; i < layers.num; ++i) {
    CDizovLayer* l = layers.items[i];
    // Folders keep their flag, because a hidden folder could take a referenced layer inside it out
    // of the composite.
    if (!l->IsFolder() && !LayerReferenced(i)) l->SetVisible(false);
  }
}

// Appends, so pass an empty list: RestoreLayerVisibles reads from entry 0 and would otherwise
// apply older entries.
void CDizovEngine::SaveLayerVisibles(std::vector<int>& list) const {
  for (int i = 0; i < layers.num; ++i) list.push_back(layers.items[i]->Visible() ? 1 : 0);
}

void CDizovEngine::RestoreLayerVisibles(const std::vector<int>& list) {
  // With 5 layers and 3 entries, layers 3 and 4 keep their present state; surplus entries are
  // ignored.
  const int n = std::min(layers.num, int(list.size()));
  for (int i = 0; i < n; ++i) layers.items[i]->SetVisible(list[size_t(i)] == 1);
}

// The mask of a layer is the one directly above it in the stack: for index 4 it is layer 5,
// provided that is an 8-bit masking layer. The stencil flag is zeroed first, so it is defined even
// when null is returned, and becomes 1 only for masking type 1.
CDizovLayer* CDizovEngine::GetPsdLayerMask(const CDizovLayer* layer, int* stencil) {
  if (stencil != nullptr) *stencil = 0;
  const int i = layer == nullptr ? -1 : FindLayerIndexByID(layer->ID());
  CDizovLayer* above = LayerAt(i + 1);
  if (above == nullptr || !above->Is8Bpp() || !above->Masking()) return nullptr;
  if (stencil != nullptr) *stencil = above->MaskingType() == 1 ? 1 : 0;
  return above;
}

}  // namespace kelm
