/*
 * Turns the active layer over from left to right or from top to bottom, and rotates it by a free
 * angle. FlipLayer chooses the path: each layer inside a folder, the objects of a vector layer, a
 * whole raster image, the bounding rectangle of a selection, or just the pixels a shape selection
 * covers. Along these paths the undo step is pushed while the old content is still in place, and
 * the view is told of the edit last. Selections live in canvas coordinates and layer pixels in the
 * layer's own, so the layer offset is subtracted wherever the two meet.
 */
#include "dizov/command/layer_flip.h"

#include <string>
#include <vector>

#include "dizov/command/command_blit.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "kelm/base/numeric.h"
#include "kelm/image/img_mirror.h"

namespace kelm {

namespace {

// Works in place, with r in the coordinates of the image passed in. A canvas rectangle fits the
// selection mask as it is, but must lose the layer offset before it is used on a layer image.
template <class Img>
void FlipInside(Img& image, const NRECT& r, bool horizontal) {
  if (horizontal) {
    Mirror(&image, &r, nullptr);
  } else {
    UpsideDown(&image, &r, nullptr);
  }
}

// Splits the layer in two: after the first two blits the layer holds the unselected share and the
// copy the selected one. Only the copy is turned, so unselected pixels inside rect keep their
// place.
template <class Img>
void FlipSelectedPixels(Img& layer, const CImageTile<CImage8, 128>& select, const NRECT& rect,
                        int dx, int dy, bool horizontal, TBltType cut, TBltType keep,
                        TBltType paste) {
  // The copy must exist before the cut below, which removes the selected share from the layer.
  Img copy(&layer);
  CommandBlit(layer, select, dx, dy, cut);
  CommandBlit(copy, select, dx, dy, keep);
  // With rect.x 10, width 4 and dx -3, r covers layer columns 7 to 10, so a mirror swaps column 7
  // with 10 and 8 with 9.
  NRECT r = rect;
  r.x += dx;
  r.y += dy;
  FlipInside(copy, r, horizontal);
  // The copy has the layer's own origin, so it goes back without a shift.
  CommandBlit(layer, copy, 0, 0, paste);
}

// The image of a raster layer of the given depth, or null.
template <class F>
bool WithRasterImage(CDizovLayer* l, F&& f) {
  switch (l->Type()) {
    case LAYER_64BPP: f(l->img64); return true;
    case LAYER_32BPP: f(l->img32); return true;
    case LAYER_16BPP: f(l->img16); return true;
    case LAYER_8BPP: f(l->img8); return true;
    case LAYER_1BPP: f(l->img1); return true;
    // For other layer types f is not called. The callers here ignore the answer, so such a layer
    // just stays unturned.
    default: return false;
  }
}

// Turns the objects whether they are selected or not. The thumbnail is renewed after the turn
// because it shows the object's shape.
void FlipVectorObjects(CDizovLayer* l, bool horizontal) {
  CDizovLayerVector& v = l->Vector();
  for (int i = 0; i < v.Num(); ++i) {
    CDizovVector* o = v.Object(i);
    if (o == nullptr) continue;
    if (horizontal) {
      o->Mirror();
    } else {
      o->UpsideDown();
    }
    o->UpdateThumb();
  }
}

int FlipFolder(CDizovEventBase* ev, CDizovEngine* e, int index, bool horizontal) {
  // The same list feeds the undo step and the loop, so the step covers the layers that change.
  const std::vector<int> list = e->BelongLayerIndex(index);
  const std::string caption = horizontal ? "Folder Mirror" : "Folder Upside Down";
  const int result = horizontal ? 0xA20 : 0xB21;
  if (!ev->Undo()->PushUndoLayerIndex(*e, list, false, caption)) return result;
  for (const int i : list) {
    CDizovLayer* l = e->LayerAt(i);
    if (l == nullptr) continue;
    // Read before the flip and written back plus one afterwards: if the highest tile count was 7,
    // the layer gets 8, a value none of its tiles had before.
    const unsigned long long max = l->MaxTileEditCount();
    if (l->IsVector()) {
      FlipVectorObjects(l, horizontal);
    } else {
      WithRasterImage(l, [&](auto& image) {
        FlipInside(image, NRECT(0, 0, image.Width(), image.Height()), horizontal);
      });
    }
    l->SetTileEditCount(max + 1);
    CDizovAct::LayerEdit(ev->View(), l);
  }
  return result;
}

// A pending liquify edit is ended first, so that the undo step and the flip both see the finished
// layer. The answer 0 means that there was no active layer.
int FlipLayer(CDizovEventBase* ev, bool horizontal) {
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->View()->Core();
  const int index = e->ActiveIndex();
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr) return 0;
  if (l->IsFolder()) return FlipFolder(ev, e, index, horizontal);
  CDizovUndo* undo = ev->Undo();
  const std::string caption = horizontal ? "Layer Mirror" : "Layer Upside Down";
  CDizovSelect* sel = e->CurrentSelect();
  const bool selected = sel != nullptr && !CDizovAct::SelectEmpty(sel);
  const NRECT canvasRect = selected ? sel->mask.ColoredRectDetail() : NRECT();
  // A selection starting at canvas x 50 on a layer with offset 30 starts at x 20 in the layer's
  // image.
  NRECT layerRect = canvasRect;
  layerRect.x -= l->OfsX();
  layerRect.y -= l->OfsY();
  bool follow = false;
  // Vector layers pay no heed to the selection: the whole layer is recorded and its objects are
  // turned.
  if (l->IsVector()) {
    undo->PushUndoLayer(*l, index, caption);
    FlipVectorObjects(l, horizontal);
  } else if (l->TypeBitmap()) {
    const unsigned long long max = l->MaxTileEditCount();
    const int dx = -l->OfsX(), dy = -l->OfsY();
    if (l->Type() == LAYER_16BPP || !selected) {
      // A 16-bit layer has no selected-part flip: it turns whole, like inside a folder.
      undo->PushUndoLayer(*l, index, caption);
      WithRasterImage(l, [&](auto& image) {
        FlipInside(image, NRECT(0, 0, image.Width(), image.Height()), horizontal);
      });
    } else if (sel->type == CDizovSelect::TYPE_SHAPE) {
      undo->PushUndoLayerSelect(*l, index, *sel, caption);
      switch (l->Type()) {
        case LAYER_64BPP: MirrorSelected64(l->img64, sel->mask, canvasRect, dx, dy, horizontal); break;
        case LAYER_32BPP: MirrorSelected32(l->img32, sel->mask, canvasRect, dx, dy, horizontal); break;
        case LAYER_8BPP: MirrorSelected8(l->img8, sel->mask, canvasRect, dx, dy, horizontal); break;
        // 16-bit layers went the whole-layer way above, so what is left here is handled as 1-bit.
        default: MirrorSelected1(l->img1, sel->mask, canvasRect, dx, dy, horizontal); break;
      }
      follow = true;
    } else {
      // Other selection types turn their full rectangle without reading the mask. Recording that
      // rectangle is therefore enough, and the mask stays as it is.
      switch (l->Type()) {
        case LAYER_64BPP: undo->PushUndoRect(l->img64, layerRect, index, caption); break;
        case LAYER_32BPP: undo->PushUndoRect(l->img32, layerRect, index, caption); break;
        case LAYER_8BPP: undo->PushUndoRect(l->img8, layerRect, index, caption); break;
        default: undo->PushUndoRect(l->img1, layerRect, index, caption); break;
      }
      WithRasterImage(l, [&](auto& image) { FlipInside(image, layerRect, horizontal); });
    }
    l->SetTileEditCount(max + 1);
  }
  // The mask may turn only after the pixels, since the cut reads it in its old position. The
  // outline is then rebuilt from the turned mask.
  if (follow) {
    FlipInside(sel->mask, canvasRect, horizontal);
    sel->ants.GetRegion(&sel->mask);
    CDizovAct::SelectEdit(ev->View(), sel, &canvasRect);
  }
  CDizovAct::LayerEdit(ev->View(), l);
  return 0x121;
}

}  // namespace

void MirrorSelected64(CImageTile<CImage64, 128>& layer, const CImageTile<CImage8, 128>& select,
                      const NRECT& rect, int dx, int dy, bool horizontal) {
  // The second mode must be the inverse of the first, so that the layer and the copy together make
  // up the original pixels. Swapping the two would turn the unselected part instead.
  FlipSelectedPixels(layer, select, rect, dx, dy, horizontal, BLT_SUB_ALPHA, BLT_SUB_ALPHA_I,
                     BLT_NORMAL_DA);
}

void MirrorSelected32(CImageTile<CImage32, 128>& layer, const CImageTile<CImage8, 128>& select,
                      const NRECT& rect, int dx, int dy, bool horizontal) {
  FlipSelectedPixels(layer, select, rect, dx, dy, horizontal, BLT_SUB_ALPHA, BLT_SUB_ALPHA_I,
                     BLT_NORMAL_DA);
}

void MirrorSelected8(CImageTile<CImage8, 128>& layer, const CImageTile<CImage8, 128>& select,
                     const NRECT& rect, int dx, int dy, bool horizontal) {
  FlipSelectedPixels(layer, select, rect, dx, dy, horizontal, BLT_SUB, BLT_SUB_I, BLT_OR);
}

void MirrorSelected1(CImageTile<CImage1, 128>& layer, const CImageTile<CImage8, 128>& select,
                     const NRECT& rect, int dx, int dy, bool horizontal) {
  FlipSelectedPixels(layer, select, rect, dx, dy, horizontal, BLT_SUB, BLT_SUB_I, BLT_OR);
}

namespace command {

int EventLayerMirror(CDizovEventBase* ev) { return FlipLayer(ev, true); }

int EventLayerUpsideDown(CDizovEventBase* ev) { return FlipLayer(ev, false); }

bool CanEventLayerFlip(CDizovEventBase* ev) {
  CDizovEngine* e = ev->View()->Core();
  // Counted by their own flags: the layers inside a selected folder would make every folder
  // with content count as several layers and never be offered.
  if (e->SelectedCount() > 1) return false;
  const CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr) return false;
  if (l->TypeBitmap() || l->IsVector()) return true;
  // FlipFolder turns whole layers and never looks at a selection, so a folder is offered only when
  // there is none.
  if (l->IsFolder()) return CDizovAct::SelectEmpty(e->CurrentSelect());
  return false;
}

int EventLayerRotateDeg(CDizovEventBase* ev, double degrees, bool antiAlias,
                        TProgressCallback callback) {
  // A pending liquify edit holds an unturned snapshot that would land after the turn.
  CDizovAct::EndLiquify(ev);
  CDizovEngine* e = ev->View()->Core();
  const int index = e->ActiveIndex();
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr) return 0;
  // Rotation ignores the selection and touches the whole layer, so the whole layer is recorded.
  ev->Undo()->PushUndoLayer(*l, index, "Rotate Layer");
  l->Rotate(Rad(degrees), antiAlias ? PGF_Bilinear : PGF_Nearest, callback);
  CDizovAct::LayerEdit(ev->View(), l);
  ev->View()->UpdateVectorCache(index);
  e->Edit();
  return 0x920;
}

}  // namespace command
}  // namespace kelm
