// Applying one undo or redo record to the document. Lookups are bounded: a record whose index
// names no element (possible only when ring and document drift apart) skips the part that
// needs it, and no reorder ever leaves an empty slot in the layer stack.
#include "dizov/undo/undo_act.h"

#include <cmath>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_raster.h"
#include "dizov/model/select.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/engine_packed.h"
#include "dizov/undo/refresh_flags.h"
#include "dizov/undo/undo.h"
#include "kelm/base/progress_hooks.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

// The hex value at the end of each mask is what its parts add up to, here 0x800 | 0x80 | 0x20 =
// 0x8a0. UndoRedo returns such a mask, so one step can ask for several refreshes at once.
constexpr int kLayers = FORM_UPDATE_LAYER_RESIZE | FORM_UPDATE_OBJECT_RESIZE |
                        FORM_UPDATE_NAVIGATOR_RESIZE;                        // 0x8a0
constexpr int kDocument = kLayers | FORM_UPDATE_DOCUMENT_RESIZE;             // 0xaa0
constexpr int kOrder = FORM_UPDATE_LAYER_RESIZE | FORM_UPDATE_NAVIGATOR_RESIZE;  // 0x820
constexpr int kPixels = FORM_UPDATE_NAVIGATOR | FORM_UPDATE_LAYER;           // 0x11
constexpr int kObjects = FORM_UPDATE_OBJECT_RESIZE | FORM_UPDATE_NAVIGATOR_RESIZE |
                         FORM_UPDATE_LAYER;                                  // 0xa1
constexpr int kMove = FORM_UPDATE_NAVIGATOR_RESIZE | FORM_UPDATE_LAYER;      // 0x21

// The refresh flags of kinds 1..49.
constexpr int kFlags[50] = {
    0,
    kDocument,                                                  // 1 whole document
    FORM_UPDATE_DOCUMENT_RESIZE,                                // 2 dpi
    FORM_UPDATE_DOCUMENT_RESIZE | FORM_UPDATE_NAVIGATOR_RESIZE, // 3 background
    kObjects,                                                   // 4 turn
    FORM_UPDATE_DOCUMENT_RESIZE | FORM_UPDATE_NAVIGATOR_RESIZE, // 5 layer channel
    FORM_UPDATE_DOCUMENT_RESIZE,                                // 6 guides
    kPixels, kPixels, kPixels, kPixels,                         // 7..10 pixel rectangles
    FORM_UPDATE_DOCUMENT,                                       // 11 selection
    kPixels,                                                    // 12 layer-mask rectangle
    kLayers, kLayers, kLayers,                                  // 13..15 whole layers
    kDocument, kDocument, kDocument, kDocument,                 // 16..19 listed layers, liquify
    kLayers, kLayers, kLayers,                                  // 20..22 add, delete, folder
    kOrder, kOrder,                                             // 23, 24 reorders
    kLayers, kLayers,                                           // 25, 26 masks
    kOrder,                                                     // 27 merge
    kDocument, kDocument, kDocument, kDocument, kDocument,      // 28..32 properties
    kMove,                                                      // 33 layer move
    kObjects, kObjects,                                         // 34, 35 moves
    kObjects,                                                   // 36 object
    FORM_UPDATE_OBJECT_RESIZE | FORM_UPDATE_LAYER,              // 37 object add
    FORM_UPDATE_OBJECT_RESIZE | FORM_UPDATE_LAYER,              // 38 object delete
    kObjects, kObjects, kObjects, kObjects,                     // 39..42 objects
    kMove, kMove,                                               // 43, 44 materials
    FORM_UPDATE_NAVIGATOR_RESIZE,                               // 45 material move
    kMove,                                                      // 46 material order
    kPixels, kPixels, kPixels,                                  // 47..49 pen layers
};


// Makes element i current and the only selected one, as the layer and object lists do.
template <class T, int N>
void SelectElement(class_array_sel<T, N>& a, int i) {
  // The list and its selection flags are separate arrays with separate lengths, so each gets its
  // own bound. An index outside the list changes nothing; one outside only the flags still becomes
  // current, but no flag is touched.
  if (i < 0 || i >= a.num) return;
  a.index = i;
  if (i >= a.sel.num) return;
  for (int k = 0; k < a.sel.num; ++k) *a.sel.items[k] = false;
  *a.sel.items[i] = true;
  a.select_adjust();
}

// Runs over the 128-pixel tiles the rectangle covers, clamped to the image. The rectangle must lie
// on the tile grid: x 128 with width 256 gives columns 1 and 2, but x 100 with width 100 would
// give only column 0, since 200 / 128 is 1, and miss the pixels in column 1.
template <class Tiled>
void OptimizeCells(Tiled& img, const NRECT& aligned) {
  const int c0 = std::max(aligned.x / 128, 0);
  const int c1 = std::min((aligned.x + aligned.width) / 128, img.Columns());
  const int r0 = std::max(aligned.y / 128, 0);
  const int r1 = std::min((aligned.y + aligned.height) / 128, img.Rows());
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) img.OptimizeTile(c, r, true);
  }
}

// Every cell flat v: allocated tiles freed; the image counts each change itself.
void FlattenSelect(CImageTile<CImage8, 128>& img, TBpp8 v) {
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, v);
  }
}

// Applies a single record in one direction. UndoRedo builds it on the stack, calls Run once and
// then reads partial. The handlers share nothing but the four fields at the end, and they skip
// what they cannot find instead of reporting failure.
class CApply {
 public:
  CApply(CDizovEngine* e, CDizovViewBase* view, CUndoData* u, bool redo)
      : e_(e), view_(view), u_(u), redo_(redo) {}

  // Set by the handlers that repaint just their own rectangle, PixelRect and MaskRect. UndoRedo
  // then leaves out the repaint of the whole view.
  bool partial = false;

  // Some kinds write the recorded state the same way in both directions, such as dpi, guides or
  // pixel packs. Others hold an operation and use redo_ to run it or reverse it, such as adds,
  // moves and reorders. A new kind needs a case here, an entry in kFlags and a place in UndoRedo's
  // range check.
  void Run() {
    switch (u_->type) {
      case UNDO_ALL: All(); break;
      case UNDO_DPI: e_->SetDpiAndUpdate(u_->index); break;
      case UNDO_BG: Background(); break;
      case UNDO_ROT: Rotate(); break;
      case UNDO_LC:
        // Only 0 and 1 are known depths; any other index leaves the channel format as it is.
        if (u_->index == 0) e_->SetLC(LAYER_CHANNEL_8);
        if (u_->index == 1) e_->SetLC(LAYER_CHANNEL_16);
        break;
      case UNDO_GUIDE: e_->guides = u_->guides; break;
      case UNDO_RECT_64:
      case UNDO_RECT_32:
      case UNDO_RECT_8:
      case UNDO_RECT_1:
      case UNDO_PEN_32:
      case UNDO_PEN_64: PixelRect(); break;
      case UNDO_RECT_S: SelectRect(); break;
      case UNDO_RECT_LM: MaskRect(); break;
      case UNDO_LAYER:
        DecodeLayer(u_->layer.get(), u_->index);
        e_->SetActive();
        break;
      case UNDO_LAYER2:
        DecodeLayer(u_->layer.get(), u_->index);
        DecodeLayer(u_->layer2.get(), u_->index2);
        e_->SetActive();
        break;
      case UNDO_LAYER_SELECT: LayerSelect(); break;
      case UNDO_LAYER_INDEX:
        // The decode is all or nothing: if one listed layer is gone, none of them is restored,
        // because the packed document goes together with the full index list.
        if (u_->document != nullptr && IndexesExist()) u_->document->DecodeIndexed(*e_, u_->indexes);
        e_->SetActive();
        break;
      case UNDO_LAYER_INDEX_RECT:
        if (u_->document != nullptr && IndexesExist()) {
          u_->document->DecodeIndexedRect(*e_, u_->indexes, false);
        }
        e_->SetActive();
        break;
      case UNDO_LAYER_LIQUIFY:
      case UNDO_LAYER_LIQUIFY_DONE: Liquify(); break;
      case UNDO_LAYER_ADD: LayerAdd(); break;
      case UNDO_LAYER_DELETE: LayerDelete(); break;
      case UNDO_LAYER_CANCEL_FOLDER: CancelFolder(); break;
      case UNDO_LAYER_INSERT: LayerInsert(); break;
      case UNDO_LAYER_INSERT_MANY: Reorder(); break;
      case UNDO_LAYER_ADD_LM: AddMask(); break;
      case UNDO_LAYER_REMOVE_LM: RemoveMask(); break;
      case UNDO_LAYER_MERGE: Merge(); break;
      case UNDO_LAYER_PROP: LayerProp(); break;
      case UNDO_LAYER_PROP_MANY:
        // Indexes and properties are paired by position and the shorter list ends the loop, so 3
        // indexes with 2 properties set two layers.
        for (size_t i = 0; i < u_->indexes.size() && i < u_->props.size(); ++i) {
          if (CDizovLayer* l = e_->LayerAt(u_->indexes[i])) l->SetPropW(u_->props[i]);
        }
        break;
      case UNDO_LAYER_PROP_LM:
        // index2 holds the mask's enabled state and index3 the operand. The operand is restored
        // even when the layer has no mask.
        if (CDizovLayer* l = e_->LayerAt(u_->index)) {
          if (l->Mask() != nullptr) l->Mask()->SetEnabled(u_->index2 == 1);
          l->SetOp(CDizovLayerProp::TOperand(u_->index3));
          l->OnUpdate();
        }
        break;
      case UNDO_LAYER_VISIBLES:
        // Here indexes holds one flag for each stack position, not layer numbers: {1, 0, 1} shows
        // layers 0 and 2 and hides layer 1. Layers beyond the end of the list keep their
        // visibility.
        for (int i = 0; i < e_->LayerNum() && size_t(i) < u_->indexes.size(); ++i) {
          e_->LayerAt(i)->SetVisible(u_->indexes[size_t(i)] == 1);
        }
        break;
      case UNDO_LAYER_COMBINE_IN_FOLDER: Combine(); break;
      case UNDO_LAYER_MOVE:
        if (CDizovLayer* l = e_->LayerAt(u_->index)) {
          // The order matters: the move comes first, on undo the recorded layout is then put back,
          // and LayerEdit runs last so that it sees the final size and offset.
          l->Move(Sign(u_->index2), Sign(u_->index3));
          if (!redo_) RestoreLayout(*l);
          CDizovAct::LayerEdit(view_, l);
        }
        break;
      case UNDO_LAYER_MOVE_MANY: MoveMany(); break;
      case UNDO_LAYER_MOVE_EACH: e_->MoveEach(u_->indexes, !redo_); break;
      case UNDO_VECTOR: Vector(); break;
      // Add and delete mirror each other, so one handler serves both: undoing an add and redoing a
      // delete remove the object, the other two cases insert it.
      case UNDO_VECTOR_ADD: VectorAddDelete(!redo_); break;
      case UNDO_VECTOR_DELETE: VectorAddDelete(redo_); break;
      case UNDO_VECTOR_PROP: VectorProp(); break;
      case UNDO_VECTOR_INSERT: VectorInsert(); break;
      case UNDO_VECTOR_MOVES:
      case UNDO_VECTOR_ROTATES: VectorMoves(); break;
      case UNDO_MAT_ADD:
      case UNDO_MAT_DELETE:
      case UNDO_MAT_MOVE:
      case UNDO_MAT_INSERT: Material(); break;
      case UNDO_PEN_MOVE:
        if (CDizovLayer* l = e_->LayerAt(u_->index)) {
          l->Pen().Move(u_->indexes, SignD(u_->value0), SignD(u_->value1));
          l->OnUpdatePenRefresh();
        }
        break;
      default: break;
    }
  }

 private:
  // Records keep offsets in the redo direction. A recorded 5 moves by 5 on redo and by -5 on undo.
  int Sign(int v) const { return redo_ ? v : -v; }
  double SignD(double v) const { return redo_ ? v : -v; }
  // An empty list passes, so a caller with no indexes still goes on to its decode.
  bool IndexesExist() const {
    for (int i : u_->indexes) {
      if (e_->LayerAt(i) == nullptr) return false;
    }
    return true;
  }

  // The image (and mask) back on the layout recorded before the move. A move lays the image
  // out around its content, so moving back can give another size or offset than before, and the
  // layer's older rectangle steps, kept in the old layout, would no longer fit.
  void RestoreLayout(CDizovLayer& l) {
    // An empty rectangle means there is no image layout to put back; the mask below is still
    // looked at.
    const NRECT& to = u_->rect;
    if (to.width > 0 && to.height > 0) {
      layer_raster::With(l, [&](auto& image, auto&, auto&) {
        // Nothing to do when offset and size already match. This return leaves only the lambda, so
        // the mask part still runs.
        if (l.OfsX() == to.x && l.OfsY() == to.y && image.Width() == to.width &&
            image.Height() == to.height) {
          return;
        }
        using Tiled = std::remove_reference_t<decltype(image)>;
        // The pixels are copied out first because the resize below changes the image they would be
        // read from.
        const Tiled old(&image);
        // The shift keeps the content at its place in the document. A layer at x 100 going back to
        // 60 has its pixels copied to 40, and 60 + 40 is 100 again. It has to be worked out before
        // SetOffset overwrites the old offset.
        const int dx = l.OfsX() - to.x, dy = l.OfsY() - to.y;
        l.ResizeImgMipmap(to.width, to.height);
        l.ResizeCopy();
        l.ResizeOthers(to.width, to.height);
        CopyInto(image, old, dx, dy);
        l.SetOffset(to.x, to.y);
        l.OnUpdate();
      });
    }
    CDizovLayerMask* m = l.Mask();
    // An index4 of 1 says that the record also holds a mask layout, stored as x, y, width and
    // height in value0 to value3.
    if (u_->index4 != 1 || m == nullptr) return;
    const NRECT mto(int(u_->value0), int(u_->value1), int(u_->value2), int(u_->value3));
    if (mto.width <= 0 || mto.height <= 0) return;
    if (m->OfsX() == mto.x && m->OfsY() == mto.y && m->Width() == mto.width &&
        m->Height() == mto.height) {
      return;
    }
    // Same scheme as for the image: copy out, resize, copy back shifted, and only then set the new
    // offset.
    const CImageTile<CImage16, 128> old(&m->image);
    const int dx = m->OfsX() - mto.x, dy = m->OfsY() - mto.y;
    m->Resize(mto.width, mto.height);
    CopyInto(m->image, old, dx, dy);
    m->SetOffset(mto.x, mto.y);
    m->OnUpdate();
  }

  // Copies the whole old image into the resized one with its corner at (dx, dy), which may be
  // negative, then optimizes the tiles of the result. The cast only drops const for the BltRect
  // call.
  template <class Tiled>
  static void CopyInto(Tiled& image, const Tiled& old, int dx, int dy) {
    CBltInfo<typename Tiled::PixelType> info;
    info.type = BLT_COPY;
    BltRect(&info, image, dx, dy, const_cast<Tiled&>(old), 0, 0, old.Width(), old.Height());
    layer_raster::OptimizeAll(image);
  }

  void All() {
    // The size is read before the decode because the decode may replace it. The view is centred
    // again only when the size really changed, so other whole-document steps keep the user's
    // scroll position.
    const int w = e_->Width(), h = e_->Height();
    if (u_->document != nullptr) u_->document->Decode(*e_, nullptr);
    e_->Edit();
    if ((e_->Width() != w || e_->Height() != h) && view_ != nullptr) view_->SetViewCenter();
  }

  void Background() {
    // Only an index of 1 turns the checkerboard on. The colour parts are stored as int and cut to
    // 8 bits, so they must lie in 0 to 255; 256 would become 0.
    e_->checkerBG = u_->index == 1;
    e_->bgColor.r = uint8_t(u_->index2);
    e_->bgColor.g = uint8_t(u_->index3);
    e_->bgColor.b = uint8_t(u_->index4);
  }

  void Rotate() {
    // Every case breaks out to AfterProgress below, so the pair stays balanced. Keep it so when
    // adding a case: no early return between the two calls.
    BeforeProgress(false);
    // Quarter turns swap direction on undo: a recorded right turn is undone by a left one. The
    // half turn and both flips are their own inverse, so they ignore redo_.
    switch (u_->rotType) {
      // A cancelled turn's result is not looked at: the step stays undone or redone.
      case UNDO_ROT_RIGHT: e_->Rotate(redo_ ? ROTATE_RIGHT : ROTATE_LEFT, DizovCallback()); break;
      case UNDO_ROT_LEFT: e_->Rotate(redo_ ? ROTATE_LEFT : ROTATE_RIGHT, DizovCallback()); break;
      case UNDO_ROT_180: e_->Rotate(ROTATE_180, DizovCallback()); break;
      case UNDO_ROT_MIRROR: e_->Rotate(ROTATE_MIRROR, DizovCallback()); break;
      case UNDO_ROT_UPSIDE_DOWN: e_->Rotate(ROTATE_UPSIDE_DOWN, DizovCallback()); break;
      default: break;
    }
    AfterProgress();
  }

  // Decodes the pack into the image and then optimizes just the cells under the rectangle, which
  // the caller has aligned to 128. Without a pack the pixels stay as they are.
  template <class Pack, class Tiled>
  void Unpack(const std::unique_ptr<Pack>& pack, Tiled& img, const NRECT& aligned) {
    if (pack != nullptr) pack->Decode(img);
    OptimizeCells(img, aligned);
  }

  void PixelRect() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    NRECT r = u_->rect;
    // OptimizeCells divides by 128 and rounds down, so the rectangle is put on the tile grid
    // first. The aligned one is also used for the edit notice and the repaint.
    r.Align(128);
    // Set before the layer check, so a record whose layer is missing does not cause a full repaint
    // either.
    partial = true;
    if (l == nullptr) return;
    switch (u_->type) {
      case UNDO_RECT_64:
      case UNDO_PEN_64: Unpack(u_->pack64, l->img64, r); break;
      case UNDO_RECT_32:
      case UNDO_PEN_32: Unpack(u_->pack32, l->img32, r); break;
      case UNDO_RECT_8: Unpack(u_->pack8, l->img8, r); break;
      // Run sends only six kinds here, so what is left for the default is the 1-bit rectangle.
      default: Unpack(u_->pack1, l->img1, r); break;
    }
    // A pen step changes pixels and the layer's object list together. The stroke is taken to be
    // the last object: undo drops the last one, redo appends a copy of the recorded one, so pen
    // steps must be applied in history order.
    if (u_->type == UNDO_PEN_32 || u_->type == UNDO_PEN_64) {
      auto& objects = l->Pen().objects;
      if (!redo_) {
        if (!objects.empty()) objects.pop_back();
      } else if (u_->pen != nullptr) {
        objects.push_back(*u_->pen);
      }
    }
    CDizovAct::LayerEdit(view_, l, r);
    if (view_ != nullptr) {
      // The rectangle is in layer coordinates and the view wants document ones: with a layer
      // offset of 50, x 128 is repainted at 178.
      view_->UpdateViewPart(r.x + l->OfsX(), r.y + l->OfsY(), r.width, r.height);
    }
  }

  void MaskRect() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    NRECT r = u_->rect;
    r.Align(128);
    partial = true;
    // A record for a layer that has lost its mask has nothing to restore into.
    if (l != nullptr && l->Mask() != nullptr) {
      CDizovLayerMask* m = l->Mask();
      // The mask has its own offset, apart from the layer's, so the repaint below adds the mask's
      // offset.
      Unpack(u_->pack16, m->image, r);
      CDizovAct::LayerMaskEdit(view_, l, r);
      if (view_ != nullptr) {
        view_->UpdateViewPart(r.x + m->OfsX(), r.y + m->OfsY(), r.width, r.height);
      }
    }
    e_->UpdateCopyLM();
  }

  void SelectRect() {
    // The items are read directly here, not through a checked lookup, so the index has to be
    // tested first.
    if (u_->index < 0 || u_->index >= e_->selects.num) return;
    CDizovSelect* s = e_->selects.items[u_->index];
    s->type = u_->selectType;
    // A full or an empty selection is flat, so no pixels are decoded for it: the mask is filled
    // with 255 or with its clear value, and the type alone is enough to restore it.
    if (s->type == CDizovSelect::TYPE_ALL) {
      FlattenSelect(s->mask, TBpp8{255});
      s->OnUpdateFill();
      s->ants.GetRegionAll(&s->mask);
      e_->UpdateCopySelect();
    } else if (s->type == CDizovSelect::TYPE_NONE) {
      FlattenSelect(s->mask, s->mask.ClearColor());
      s->ants.Clear();
      s->OnUpdateClear();
      e_->UpdateCopySelect();
    } else {
      if (u_->pack8 != nullptr) u_->pack8->Decode(s->mask);
      const NRECT& r = u_->rect;
      // If the record covers the whole mask, the old extent no longer holds, so the coloured area
      // is measured anew and passed on. A smaller rectangle is just reported as changed. Both need
      // the decode above to be finished, as does the outline built afterwards.
      if (r.Same(s->mask.Width(), s->mask.Height())) {
        const NRECT c = s->mask.ColoredRect();
        s->OnUpdateNew(c.x, c.y, c.width, c.height);
      } else {
        s->OnUpdate(r);
      }
      s->ants.GetRegion(&s->mask);
      e_->UpdateCopySelect(r.x, r.y, r.width, r.height);
    }
  }

  // Shared by the whole-layer kinds. A missing layer or pack leaves everything unchanged;
  // otherwise the histogram is updated after the decode, when the new pixels are in place.
  void DecodeLayer(const CDizovLayerPacked* pack, int index) {
    CDizovLayer* l = e_->LayerAt(index);
    if (l == nullptr || pack == nullptr) return;
    pack->Decode(*l, e_);
    l->UpdateHistogram();
  }

  void LayerSelect() {
    DecodeLayer(u_->layer.get(), u_->index);
    // The step covers a layer and the selection mask, and the two are restored independently:
    // without a current selection or a pack, the layer part still counts.
    if (CDizovSelect* s = e_->CurrentSelect(); s != nullptr && u_->pack8 != nullptr) {
      u_->pack8->Decode(s->mask);
      s->ants.GetRegion(&s->mask);
      s->OnUpdate();
    }
    e_->SetActive();
  }

  void Liquify() {
    // There are two kinds of liquify record: a stroke in an open edit, and the finish that ends
    // the edit. Both select the recorded layers first; the finish also restores the layers' packed
    // pixels.
    const bool done = u_->type == UNDO_LAYER_LIQUIFY_DONE;
    if (e_->LayerAt(u_->index) == nullptr) return;
    e_->SetActive(u_->index);
    e_->AddSelected(u_->indexes);
    if (done && u_->document != nullptr && IndexesExist()) {
      u_->document->DecodeIndexedRect(*e_, u_->indexes, true);
    }
    CBrushInfo* brush = e_->control != nullptr ? &e_->control->brushLiquify : nullptr;
    // Redoing the finish closes the edit: the pixels were decoded above, so the displacement field
    // is dropped. The other three cases leave an edit open and need the field rebuilt.
    if (done && redo_) {
      e_->ClearLiquifyBuffer();
      e_->liquifyPending = false;
    } else {
      // Undoing the finish opens the edit again; a layer copy need not show it (copies that
      // held only transparent cells were not kept), and an edit left unended would hand its
      // field to the next liquify stroke on another layer.
      if (done) e_->liquifyPending = true;
      // The recorded field goes into the first buffer and is then copied tile by tile into the
      // second, so both start equal. The second is resized first so that its tile grid matches the
      // one the loop runs over.
      CImageTile<CImage64, 128>& field = e_->density.liquify[0];
      CImageTile<CImage64, 128>& work = e_->density.liquify[1];
      if (u_->pack64 != nullptr) u_->pack64->Decode(field);
      work.Resize(field.Width(), field.Height());
      for (int r = 0; r < field.Rows(); ++r) {
        for (int c = 0; c < field.Columns(); ++c) work.CopyTile(c, r, field);
      }
      // The third argument is true only when a stroke is redone; undoing a stroke and undoing the
      // finish pass false.
      e_->ApplyLiquify(brush, &u_->rect, !done && redo_, true);
    }
    e_->UpdateCopy();
  }

  void LayerAdd() {
    // Undo removes the added layer and activates the one recorded in index2, unless the stack is
    // now empty. Redo brings the layer back from its pack at the same index.
    if (!redo_) {
      e_->layers.erase(u_->index);
      if (e_->LayerNum() > 0) e_->SetActive(u_->index2);
      return;
    }
    CDizovUndoAct::LayerReviveByUndoRedo(e_, u_, u_->index);
    e_->SetActive();
  }

  void LayerDelete() {
    // The reverse of LayerAdd: undo revives, redo erases and activates the next lower index, so
    // deleting layer 3 makes layer 2 active.
    if (!redo_) {
      CDizovUndoAct::LayerReviveByUndoRedo(e_, u_, u_->index);
    } else {
      e_->layers.erase(u_->index);
      if (e_->LayerNum() > 0) e_->SetActive(u_->index - 1);
    }
    e_->SetActive();
  }

  void CancelFolder() {
    if (redo_) {
      e_->CancelFolder(u_->index);
      return;
    }
    // The folder comes back first, because the parent list is matched by stack position and counts
    // it. Setting the parents before that would shift them from the folder's position on.
    CDizovUndoAct::LayerReviveByUndoRedo(e_, u_, u_->index);
    for (size_t i = 0; i < u_->indexes.size(); ++i) {
      if (CDizovLayer* l = e_->LayerAt(int(i))) l->SetParentID(u_->indexes[i]);
    }
    e_->SetActive();
  }

  void SetParents() {
    // Parents are matched by position, so a list of another length would give layers the wrong
    // folder. In that case no parent is changed.
    if (size_t(e_->LayerNum()) != u_->indexes.size()) return;
    for (int i = 0; i < e_->LayerNum(); ++i) e_->LayerAt(i)->SetParentID(u_->indexes[size_t(i)]);
  }

  void LayerInsert() {
    // The target position is the first argument. With index 4 and index2 1, redo moves the layer
    // from 1 to 4 and undo from 4 to 1. Parents follow, since their list describes the resulting
    // order.
    if (!redo_) {
      e_->layers.insert(u_->index2, u_->index);
    } else {
      e_->layers.insert(u_->index, u_->index2);
    }
    SetParents();
    e_->SetActive();
  }

  // Puts the layers back in the order of the recorded IDs, only when the IDs name exactly the
  // layers of the stack.
  void Reorder() {
    const int n = e_->LayerNum();
    if (size_t(n) == u_->ids.size()) {
      std::vector<CDizovLayer*> taken(size_t(n), nullptr);
      std::vector<bool> used(size_t(n), false);
      bool whole = true;
      // Looks up all layers before any slot is changed. Recorded IDs {7, 7} against layers 7 and 9
      // find the same slot twice, used catches it, and the order stays as it was.
      for (int i = 0; i < n && whole; ++i) {
        const int at = e_->FindLayerIndexByID(u_->ids[size_t(i)]);
        whole = at >= 0 && !used[size_t(at)];
        if (whole) {
          used[size_t(at)] = true;
          taken[size_t(i)] = e_->LayerAt(at);
        }
      }
      if (whole) {
        // All slots are emptied before they are refilled, so no layer stands in two slots halfway
        // through.
        for (int i = 0; i < n; ++i) e_->SetLayer(i, nullptr);
        for (int i = 0; i < n; ++i) e_->SetLayer(i, taken[size_t(i)]);
      }
    }
    SetParents();
    e_->SetActive(u_->index);
  }

  void AddMask() {
    // Undo drops the mask and redo creates a new one; this kind takes no mask pixels from its
    // record.
    CDizovLayer* l = e_->LayerAt(u_->index);
    if (l == nullptr) return;
    if (!redo_) {
      l->RemoveMask();
    } else {
      l->CreateMask();
    }
  }

  void RemoveMask() {
    if (CDizovLayer* l = e_->LayerAt(u_->index)) {
      if (!redo_) {
        // Undo builds a new mask, fills it, and then restores its enabled state, offset and the
        // layer's operand, where a nonzero value0 stands for OP_MASK. The settings come back even
        // if there is no pack.
        CDizovLayerMask* m = l->CreateMask();
        if (m != nullptr) {
          if (u_->pack16 != nullptr) {
            // The pack remembers the mask's size; the new mask takes it before the unpack.
            m->Resize(u_->pack16->Width(), u_->pack16->Height());
            u_->pack16->Decode(m->image);
          }
          m->OnUpdate();
          m->SetEnabled(u_->index2 != 0);
          m->SetOffset(u_->index3, u_->index4);
          l->SetOp(u_->value0 != 0 ? CDizovLayerProp::OP_MASK : CDizovLayerProp::OP_LAYER);
        }
      } else {
        l->RemoveMask();
      }
    }
    e_->SetActive();
  }

  void Merge() {
    if (redo_) {
      e_->MergeDownLayer(u_->index);
      return;
    }
    // The lower layer is restored before the upper one is added back, so index2 is looked up in
    // the merged stack, before the insert can shift positions.
    if (CDizovLayer* lower = e_->LayerAt(u_->index2); lower != nullptr && u_->layer2 != nullptr) {
      u_->layer2->Decode(*lower, e_);
      lower->Edit();
    }
    CDizovUndoAct::LayerReviveByUndoRedo(e_, u_, u_->index);
    e_->SetActive(u_->index);
  }

  void LayerProp() {
    if (CDizovLayer* l = e_->LayerAt(u_->index)) {
      // Properties and effect are optional, so a record may carry just one of them. The halftone
      // and update calls follow because they must see the new values.
      if (u_->prop != nullptr) l->SetPropW(*u_->prop);
      if (u_->effect != nullptr) l->Effect().SetProp(*u_->effect);
      l->SetHalftone();
      l->OnUpdate();
    }
    e_->CacheThroughFolderFast(false);
  }

  // The record lists the properties of the whole stack in order, with props[i] belonging to slot
  // i. Redo first creates the missing folder, then both directions rebuild the stack by matching
  // IDs.
  void Combine() {
    const auto& props = u_->props;
    if (redo_) {
      for (const CDizovLayerProp& p : props) {
        // The first recorded ID that no layer has is the folder to create, and the loop stops
        // after it. It goes in at slot 0 for now; the rebuild below moves it to its place by the
        // ID it got from the record.
        if (e_->FindLayerByID(p.id) != nullptr) continue;
        if (CDizovLayer* f = e_->layers.add(0)) {
          f->Initialize(LAYER_FOLDER, e_->Width(), e_->Height(), e_);
          f->SetPropW(p);
        }
        break;
      }
    }
    const int n = e_->LayerNum();
    std::vector<CDizovLayer*> taken;
    for (int i = 0; i < n; ++i) taken.push_back(e_->LayerAt(i));
    // Selection flags belong to slots, not to layers, so after a reorder they would mark other
    // layers. They are cleared with each change, and SetActive at the end chooses anew.
    auto clearFlags = [&] {
      for (int k = 0; k < e_->layers.sel.num; ++k) *e_->layers.sel.items[k] = false;
      e_->layers.select_adjust();
    };
    for (int i = 0; i < n; ++i) {
      e_->SetLayer(i, nullptr);
      clearFlags();
    }
    std::vector<bool> placed(taken.size(), false);
    // With layers 1, 2, 3 and folder 9, undo to the list {1, 2, 3} fills slots 0 to 2, leaves slot
    // 3 empty and folder 9 unplaced. The placed flags keep a repeated ID from putting one layer
    // into two slots.
    for (size_t i = 0; i < props.size() && i < size_t(n); ++i) {
      for (size_t k = 0; k < taken.size(); ++k) {
        if (placed[k] || taken[k]->ID() != props[i].id) continue;
        e_->SetLayer(int(i), taken[k]);
        clearFlags();
        taken[k]->SetPropW(props[i]);
        placed[k] = true;
        break;
      }
    }
    // What the record does not list is the folder the combine made (on undo): it goes, and
    // so do the slots left empty, so the stack never holds a hole.
    for (int i = n - 1; i >= 0; --i) {
      if (e_->LayerAt(i) == nullptr) e_->layers.erase(i);
    }
    // The slots were emptied above, so taken holds the last pointer to an unplaced layer and it
    // has to be deleted here. Placed layers are in the stack again and must not be.
    for (size_t k = 0; k < taken.size(); ++k) {
      if (!placed[k]) delete taken[k];
    }
    e_->SetActive(u_->index);
  }

  void MoveMany() {
    const int dx = Sign(u_->index2), dy = Sign(u_->index3);
    for (int i : u_->indexes) {
      CDizovLayer* l = e_->LayerAt(i);
      if (l == nullptr) continue;
      // What moves depends on the type: brush and text layers as a whole, vector layers through
      // their objects, folders only if they have a mask. The last argument of LayerEdit is true
      // just for the active layer.
      if (l->TypeBrush() || l->IsText()) {
        l->Move(dx, dy);
      } else if (l->IsVector()) {
        l->Vector().MoveOffset(dx, dy);
      } else if (l->IsFolder() && l->HasMask()) {
        l->Move(dx, dy);
        CDizovAct::LayerMaskEdit(view_, l);
      }
      CDizovAct::LayerEdit(view_, l, i == e_->ActiveIndex());
    }
  }

  void Vector() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    CDizovVector* v = e_->VectorAt(u_->index, u_->index2);
    if (l == nullptr || v == nullptr || u_->vector == nullptr) return;
    // The object is copied first, and the thumbnail gets its new size before it is drawn.
    v->Copy(u_->vector.get(), e_);
    v->Update3D();
    v->ResizeThumb();
    v->UpdateThumb();
    l->OnUpdate();
  }

  void VectorAddDelete(bool remove) {
    CDizovLayer* l = e_->LayerAt(u_->index);
    if (l == nullptr) return;
    auto& list = l->Vector().List();
    if (remove) {
      list.erase(u_->index2);
      // The list is already one shorter here. Removing object 2 of 3 leaves 2, the test 2 <= 2
      // holds, and object 1 is selected. After removing object 0 no new selection is made.
      if (list.num > 0 && u_->index2 > 0 && u_->index2 <= list.num) {
        SelectElement(list, u_->index2 - 1);
      }
    } else if (u_->vector != nullptr) {
      if (CDizovVector* v = list.add(u_->index2)) v->Copy(u_->vector.get(), e_);
    }
    l->OnUpdate();
    e_->SetLayerEdit(l);
  }

  void VectorProp() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    CDizovVector* v = e_->VectorAt(u_->index, u_->index2);
    if (l == nullptr || v == nullptr || u_->vectorProp == nullptr) return;
    // Assigned by value, so the record keeps its own copy of the properties.
    v->prop = *u_->vectorProp;
    v->ResizeThumb();
    v->UpdateThumb();
    l->OnUpdate();
  }

  void VectorInsert() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    if (l == nullptr) return;
    auto& list = l->Vector().List();
    // With index2 0 and index3 3, redo moves the object from 3 to 0 and undo from 0 to 3. The
    // moved object is selected at its new position.
    const int to = redo_ ? u_->index2 : u_->index3;
    const int from = redo_ ? u_->index3 : u_->index2;
    list.insert(to, from);
    SelectElement(list, to);
    l->OnUpdate();
    e_->SetLayerEdit(l);
  }

  void VectorMoves() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    if (l == nullptr) return;
    const bool move = u_->type == UNDO_VECTOR_MOVES;
    // Offsets are whole pixels, truncated toward zero.
    const int dx = Sign(int(std::trunc(u_->value0)));
    const int dy = Sign(int(std::trunc(u_->value1)));
    for (int n : u_->indexes) {
      CDizovVector* v = l->Vector().Object(n);
      if (v == nullptr) continue;
      if (move) {
        v->MoveOffset(dx, dy);
      } else {
        // Only the first value changes sign on undo; the other two are the same in both
        // directions.
        v->AddRoting(SignD(u_->value0), u_->value1, u_->value2);
      }
      v->UpdateThumb();
    }
    l->Vector().Select(u_->indexes);
    l->OnUpdate();
  }

  // The material a record holds, rebuilt and added at the position (-1: at the end).
  void AddMaterial(CDizovLayerOverlay& o, int at) {
    // index3 picks the sort of material: 0 an image, 1 a rectangular frame, 2 a polygonal frame.
    // It also decides how value0 to value4 are read; for a polygon only value0 is used, beside the
    // points.
    CDizovLayerOverlayProp p;
    switch (u_->index3) {
      case 0: {
        if (u_->material == nullptr) return;
        CImage32 plain(u_->material->Width(), u_->material->Height());
        CBltInfo<TBpp32> info;
        BltRect(&info, plain, 0, 0, *u_->material, 0, 0, plain.Width(), plain.Height());
        p.SetImg(u_->value0, u_->value1, u_->value2, u_->value3, u_->value4);
        o.AddImg(at, plain, p, true);
        break;
      }
      case 1:
        p.SetFrameRect(u_->value0, u_->value1, u_->value2, u_->value3, int(u_->value4));
        p.color = u_->materialColour;
        o.AddFrame(at, p, true, true);
        break;
      case 2:
        p.SetFramePoly(u_->points, int(u_->value0));
        p.color = u_->materialColour;
        o.AddFrame(at, p, false, true);
        break;
      default: break;
    }
  }

  void Material() {
    CDizovLayer* l = e_->LayerAt(u_->index);
    if (l == nullptr) return;
    CDizovLayerOverlay& o = l->Overlay();
    auto& list = o.materials;
    switch (u_->type) {
      case UNDO_MAT_ADD:
        if (!redo_) {
          list.erase(u_->index2);
        } else {
          // The recorded material is made current before the new one is added at the end. The
          // order counts, because the selection would otherwise be changed after the add.
          if (list.num > 0) SelectElement(list, u_->index2);
          AddMaterial(o, -1);
        }
        break;
      case UNDO_MAT_DELETE:
        if (!redo_) {
          // Unlike a redone add, a revived material goes back to the position it was deleted from.
          AddMaterial(o, u_->index2);
        } else {
          list.erase(u_->index2);
        }
        break;
      case UNDO_MAT_MOVE: {
        SelectElement(list, u_->index2);
        CDizovLayerOverlayData* m = o.Material(list.index);
        if (m == nullptr) break;
        // The recorded position is absolute, not an offset, so undo and redo write it in the same
        // way. index3 has the same meaning as in AddMaterial.
        if (u_->index3 == 0) {
          m->SetImagePos(u_->value0, u_->value1, u_->value2, u_->value3, u_->value4);
        } else if (u_->index3 == 1) {
          m->SetFrameRectPos(u_->value0, u_->value1, u_->value2, u_->value3, int(u_->value4));
          m->color = u_->materialColour;
        } else if (u_->index3 == 2) {
          m->SetFramePolyPos(u_->points, int(u_->value0));
          m->color = u_->materialColour;
        }
        break;
      }
      default: {
        // The fields have the opposite roles to VectorInsert: here redo moves from index2 to
        // index3.
        const int to = redo_ ? u_->index3 : u_->index2;
        const int from = redo_ ? u_->index2 : u_->index3;
        list.insert(to, from);
        SelectElement(list, to);
        break;
      }
    }
    o.Update();
  }

  // The pointers are borrowed for one step. UndoRedo has checked the engine and the record, but
  // the view may be null, so it is tested before its methods are called here.
  CDizovEngine* e_;
  CDizovViewBase* view_;
  CUndoData* u_;
  bool redo_;
};

}  // namespace

int CDizovUndoAct::Undo(CDizovEngine* e, CDizovViewBase* view, CDizovUndo* undo, int* kind) {
  return UndoRedo(0, e, view, undo, kind);
}

int CDizovUndoAct::Redo(CDizovEngine* e, CDizovViewBase* view, CDizovUndo* undo, int* kind) {
  return UndoRedo(1, e, view, undo, kind);
}

int CDizovUndoAct::UndoRedo(int direction, CDizovEngine* e, CDizovViewBase* view,
                            CDizovUndo* undo, int* kind) {
  // Set to -1 first, so the caller can tell that no record was applied. The return value alone
  // does not show this, as 0 also means no refresh flags.
  if (kind != nullptr) *kind = -1;
  if (e == nullptr || undo == nullptr) return 0;
  if (!undo->CanUndo() && !undo->CanRedo()) return 0;
  CUndoData* u = nullptr;
  // Any other direction takes nothing from the history and ends at the null test below.
  if (direction == 0) {
    u = undo->PopUndo(*e);
  } else if (direction == 1) {
    u = undo->PopRedo();
  }
  e->density.ClearDensity(true, false);
  if (u == nullptr) return 0;

  CWaitCursor wait;
  if (kind != nullptr) *kind = u->type;
  const int t = u->type;
  int flags = 0;
  CApply apply(e, view, u, direction == 1);
  // The kind is the index into kFlags, which has 50 entries, so the range check protects the table
  // too. A kind outside it applies nothing and returns 0, but the clean-up and repaint below still
  // run.
  if (t >= 1 && t <= 49) {
    apply.Run();
    flags = kFlags[t];
  }
  // A liquify field is only meaningful with the edit copies it re-renders from: any other kind
  // ends the open edit, field and copies together, so a later stroke or reopened edit never
  // starts from displacement left over from another one.
  if (t != UNDO_LAYER_LIQUIFY && t != UNDO_LAYER_LIQUIFY_DONE) e->ClearLiquifyBuffer();
  // Cut marks name objects of the history's old state: after any step they would point at
  // objects that are no longer what was cut.
  e->InitCutState();
  if (!apply.partial && view != nullptr) {
    view->AddDirty();
    view->UpdateView();
  }
  return flags;
}

void CDizovUndoAct::LayerReviveByUndoRedo(CDizovEngine* e, CUndoData* u, int index) {
  // Used for each step that brings a layer back. If the document can take no more layers, it
  // returns without adding one, and the callers get no sign of it.
  if (e == nullptr || u == nullptr || !e->CanAddLayer()) return;
  // An index past the top appends; a negative one would too, so it is refused.
  if (index < 0) return;
  CDizovLayer* l = e->layers.add(index);
  if (l == nullptr) return;
  // The layer starts as an empty 32-bit one of document size and the packed layer, if there is
  // one, is decoded over it. Choosing the active layer is left to the caller.
  l->Initialize(LAYER_32BPP, e->Width(), e->Height(), e);
  if (u->layer != nullptr) u->layer->Decode(*l, e);
  l->Edit();
}

}  // namespace kelm
