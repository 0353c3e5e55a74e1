// The texture fill of the active layer through the texture filters, one per pattern depth.
#include "dizov/command/layer_texture.h"

#include <string>

#include "dizov/command/layer_context.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/filter/texture_fill.h"

namespace kelm::command {

// Turns the selection into a rectangle in layer pixels, records it for undo, then runs the filter
// of each given pattern on the one image that the layer's depth selects. The record has to come
// before the filters, which paint into that image, and the view is told of the same rectangle
// last.
void EventFillTexture(CDizovEvent* ev, const CImageTile<CImage32, 128>* pattern32,
                      const CImageTile<CImage8, 128>* pattern8, const CImageTile<CImage1, 128>* pattern1,
                      CFilterTextureInfo* info) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || info == nullptr) return;
  CDizovAct::EndLiquify(ev);
  if (ev->busy) return;
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || l->HiddenOrLocked()) return;
  // At most one of the three is set, so only one undo record is pushed below however many patterns
  // are painted.
  CImageTile<CImage32, 128>* t32 = l->Is32Bpp() ? &l->img32 : nullptr;
  CImageTile<CImage8, 128>* t8 = l->Is8Bpp() ? &l->img8 : nullptr;
  CImageTile<CImage1, 128>* t1 = l->Is1Bpp() ? &l->img1 : nullptr;
  if (t32 == nullptr && t8 == nullptr && t1 == nullptr) return;

  const CDizovSelect* s = e->CurrentSelect();
  const CImageTile<CImage8, 128>* mask = s != nullptr ? &s->mask : nullptr;
  NRECT r = mask != nullptr ? mask->ColoredRect() : NRECT();
  // An empty selection counts as none: the canvas rectangle is used and the mask dropped, so
  // everything is filled, not nothing.
  if (r.IsNull() || r.width <= 0 || r.height <= 0) {
    r = NRECT(0, 0, e->Width(), e->Height());
    mask = nullptr;
  }
  // From canvas to layer pixels: with a layer offset of 30, a selection starting at canvas x 100
  // starts at layer x 70.
  r.Move(-l->OfsX(), -l->OfsY());
  // The pattern is placed in canvas pixels: target pixel + offset.
  info->ofsX = l->OfsX();
  info->ofsY = l->OfsY();

  const int index = e->ActiveIndex();
  const std::string caption = "Fill (Texture)";
  if (t32 != nullptr) ev->Undo()->PushUndoRect(*t32, r, index, caption);
  if (t8 != nullptr) ev->Undo()->PushUndoRect(*t8, r, index, caption);
  if (t1 != nullptr) ev->Undo()->PushUndoRect(*t1, r, index, caption);
  const CDither& dither = e->system->dither;
  if (pattern32 != nullptr) FilterTexture32(t32, t8, t1, r, mask, pattern32, info, dither);
  if (pattern8 != nullptr) FilterTexture8(t32, t8, t1, r, mask, pattern8, info, dither);
  if (pattern1 != nullptr) FilterTexture1(t32, t8, t1, r, mask, pattern1, info, dither);
  CDizovAct::LayerEdit(ev->View(), l, r);
}

}  // namespace kelm::command
