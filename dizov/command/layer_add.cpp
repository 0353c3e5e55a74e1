// Adding layers of a kind, a folder above the active layer, images as layers (or as image
// objects on a vector layer), and the layer-mask commands with their capability tests.
#include <algorithm>
#include <string>
#include <type_traits>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_context.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/threed/object3d.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm::command {

namespace {

// Kinds 1, 7 and 8 take the caption of their twin: the plain folder, the colour layer of their
// depth, the 8-bit layer.
std::string AddCaption(int kind, bool lc16) {
  // Lists the same kinds as CreateOfKind. EventLayerAdd returns when that yields no layer, so the
  // empty default caption does not reach the undo list from there.
  switch (kind) {
    case LAYER_ADD_FOLDER:
    case LAYER_ADD_FOLDER_NORMAL: return "Layer Add (Folder)";
    case LAYER_ADD_1BPP: return "Layer Add (1bpp)";
    case LAYER_ADD_8BPP:
    case LAYER_ADD_8BPP_PLAIN: return "Layer Add (8bpp)";
    case LAYER_ADD_16BPP: return "Layer Add (16bpp)";
    case LAYER_ADD_32BPP: return "Layer Add (32bpp)";
    case LAYER_ADD_64BPP: return "Layer Add (64bpp)";
    case LAYER_ADD_COLOR: return lc16 ? "Layer Add (64bpp)" : "Layer Add (32bpp)";
    case LAYER_ADD_VECTOR: return "Layer Add (Vector)";
    case LAYER_ADD_3D: return "Layer Add (3D)";
    case LAYER_ADD_TEXT: return "Layer Add (Text)";
    case LAYER_ADD_PEN: return "Layer Add (Pen)";
    case LAYER_ADD_ADJUST: return "Layer Add (Adjust)";
    case LAYER_ADD_MASK: return "Layer Add (Mask)";
    case LAYER_ADD_STENCIL: return "Layer Add (Stencil)";
    default: return "";
  }
}

// Raster layers and folders honour the below flag; the other kinds always go above.
CDizovLayer* CreateOfKind(CDizovEngine& e, int kind, bool below, int* at) {
  switch (kind) {
    case LAYER_ADD_FOLDER: return e.AddLayerFolder(at, true, below);
    case LAYER_ADD_FOLDER_NORMAL: {
      CDizovLayer* f = e.AddLayerFolder(at, true, below);
      // Replaces the mode the engine gives a new folder. This is the sole difference from
      // LAYER_ADD_FOLDER, and a failed creation is passed on as null.
      if (f != nullptr) f->SetMode(BLEND_NORMAL);
      return f;
    }
    case LAYER_ADD_1BPP: return e.AddLayer1(at, true, below);
    case LAYER_ADD_8BPP:
    case LAYER_ADD_8BPP_PLAIN: return e.AddLayer8(at, true, below, 0);
    case LAYER_ADD_16BPP: return e.AddLayer16(at, true, below, 0);
    case LAYER_ADD_32BPP: return e.AddLayer32(at, true, below);
    case LAYER_ADD_64BPP: return e.AddLayer64(at, true, below);
    case LAYER_ADD_COLOR: return e.LC16() ? e.AddLayer64(at, true, below) : e.AddLayer32(at, true, below);
    case LAYER_ADD_VECTOR:
    // A 3D layer is an ordinary vector layer here; EventLayerAdd turns it into a scene afterwards
    // through SetUpScene.
    case LAYER_ADD_3D: return e.AddLayerVector(at, true, false);
    case LAYER_ADD_TEXT: return e.AddLayerText(at, true, false);
    case LAYER_ADD_PEN: return e.AddLayerPen(at, true, false);
    case LAYER_ADD_ADJUST: return e.AddLayerAdjust(at, true, false);
    // Mask and stencil layers are 8-bit layers too. The last argument tells them apart: 0 plain, 1
    // mask, 2 stencil.
    case LAYER_ADD_MASK: return e.AddLayer8(at, true, below, 1);
    case LAYER_ADD_STENCIL: return e.AddLayer8(at, true, below, 2);
    default: return nullptr;
  }
}

// The image point under the centre of the view's client area, in the canvas; the canvas centre
// for a view without a window.
void ClientCentre(CDizovViewBase* base, const CDizovEngine& e, int* x, int* y) {
  // The halves are integer divisions, so a width of 101 gives 50. The values stand unless the view
  // has a window to convert from.
  double ix = e.Width() / 2, iy = e.Height() / 2;
  if (auto* view = dynamic_cast<CDizovView*>(base); view != nullptr && view->View() != nullptr) {
    // The view may be scrolled off the canvas, so the converted point can lie outside it. The
    // clamp below brings an x of -300 back to 0.
    view->ClientToImage(view->View()->Width() / 2, view->View()->Height() / 2, &ix, &iy);
  }
  *x = std::clamp(int(ix), 0, e.Width());
  *y = std::clamp(int(iy), 0, e.Height());
}

// Gives a fresh 3D layer one vector object with a ground stage and a box. If the vector object
// cannot be made the layer stays empty, and a stage or box that cannot be added is left out
// without stopping the rest.
void SetUpScene(CDizovEventBase* ev, CDizovEngine& e, CDizovLayer* layer) {
  CDizovVector* v = e.AddVector(layer, layer->Vector().AddIndex());
  if (v == nullptr) return;
  v->Set3D(L"3D");
  if (CObject3D* stage = v->objects->Add()) {
    stage->name = L"Stage";
    stage->SetPlaneXZ(364, 273, 1, 1);
    stage->color = CObject3D::ColorStage();
    stage->color.a = 255;
    stage->divlong = 4;
    stage->divshort = 3;
    // Stage and box both get their bottom at 0, so the box stands on the stage.
    stage->SetBottom(0);
    stage->stage = true;
  }
  if (CObject3D* box = v->objects->Add()) {
    box->name = L"Box1";
    box->SetBox(100, 100, 100);
    box->color = CObject3D::ColorDefault();
    box->color.a = 255;
    box->SetBottom(0);
  }
  int cx = 0, cy = 0;
  ClientCentre(ev->View(), e, &cx, &cy);
  // A 640 x 480 frame around the visible centre. It is not clipped: with the centre at x = 0 it
  // begins at -320.
  v->rect = NRECT(cx - 320, cy - 240, 640, 480);
  // Runs after the objects and the frame are set, because the 3D update works from both; the layer
  // is notified last.
  v->Update3D();
  layer->OnUpdate();
}

// Grows the tiled image to cover (x + w, y + h), never shrinking it, and puts the image there.
template <class Tiled, class Plain>
void PlaceImage(CDizovEngine& e, CDizovLayer* layer, Tiled& target, Plain* image, int x, int y) {
  // On a target 1000 wide, an image 600 wide at x = 700 needs 1300 and grows it, while the same
  // image at x = -50 needs 550 and the width stays 1000. A negative position does not extend the
  // layer to the left.
  const int w = std::max(target.Width(), x + image->Width());
  const int h = std::max(target.Height(), y + image->Height());
  if (w != target.Width() || h != target.Height()) {
    // The target belongs to this layer, so the resize goes through the layer, and the engine is
    // told before pixels are placed.
    layer->Resize(w, h);
    e.OnLayerResize(layer);
  }
  // The new layer is empty: the normal blend over it (with its alpha) is the image itself.
  CBltInfo<typename Tiled::PixelType> info;
  info.type = std::is_same_v<typename Tiled::PixelType, TBpp32> ? BLT_NORMAL_DA : BLT_COPY;
  BltRect(&info, target, x, y, *image, 0, 0, image->Width(), image->Height());
}

}  // namespace

// Creates the layer first and records the step after it, because the undo entry needs the index
// the engine chose. If creation fails, nothing is recorded and the active layer is not switched.
void EventLayerAdd(CDizovEventBase* ev, int kind, bool below) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const int before = e->ActiveIndex();
  // Read before the new layer exists, while the previous layer is still the active one, and
  // applied to the new layer further down.
  const bool clipping = e->GetAddLayerProp(nullptr);
  const bool folder = kind == LAYER_ADD_FOLDER || kind == LAYER_ADD_FOLDER_NORMAL;
  // With two or more layers selected and the gather setting on, a folder request is passed to the
  // combine command instead, and no empty folder is added here.
  if (folder && e->SelectedCount() >= 2 && e->system->folderAddGather) {
    EventLayerCombineInFolder(ev);
    return;
  }
  int at = 0;
  CDizovLayer* layer = CreateOfKind(*e, kind, below, &at);
  if (layer == nullptr) return;
  // The scene is built before the push, so adding the layer and filling it make one undo step.
  if (kind == LAYER_ADD_3D) SetUpScene(ev, *e, layer);
  e->ApplyAddLayerProp(layer, clipping);
  const CWaitCursor wait;
  ev->Undo()->PushUndoLayerAdd(at, before, AddCaption(kind, e->LC16()));
  e->SetActive(at);
  e->Edit();
}

void EventLayerAddFolderAbove(CDizovEventBase* ev, bool keepThrough) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const CDizovLayer* active = e->ActiveLayer();
  if (active == nullptr) return;
  const int before = e->ActiveIndex();
  // Taken before the folder is added, since adding changes the layer list.
  const int parent = active->ParentID();
  int at = 0;
  CDizovLayer* folder = e->AddLayerFolder(&at, false, false);
  if (folder == nullptr) return;
  // Directly above the active layer, whatever the add-position rules would choose.
  if (at != before + 1) e->layers.insert(before + 1, at);
  // The undo entry and SetActive below both use at, so it must follow the move. With the active
  // layer at 3 and the folder created at 6, the folder moves to 4 and 4 is recorded.
  at = before + 1;
  // The move changes just the order. The parent has to be set as well for the folder to sit at the
  // same nesting level as the active layer.
  folder->SetParentID(parent);
  if (!keepThrough) folder->SetMode(BLEND_NORMAL);
  const CWaitCursor wait;
  ev->Undo()->PushUndoLayerAdd(at, before, "Layer Add Above (Folder)");
  e->SetActive(at);
  e->Edit();
}

bool CanEventLayerAdd(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  return e != nullptr && e->CanAddLayer();
}

// Uses one image, the first non-null of 32, 8 and 1 bit. On a vector layer it becomes an image
// object at (x, y); on other layers it becomes a new layer of the same depth.
void EventLayerAdd(CDizovEventBase* ev, CImage32* i32, CImage8* i8, CImage1* i1, int x, int y,
                   const std::string& caption) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || (i32 == nullptr && i8 == nullptr && i1 == nullptr)) return;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  CDizovLayer* active = e->ActiveLayer();
  if (active == nullptr) return;
  const int a = e->ActiveIndex();
  if (active->IsVector()) {
    // The insert index is taken before the object is added, and the undo entry uses the same one
    // to find the object.
    const int k = active->Vector().AddIndex();
    CDizovVector* v = e->AddVector(active, k);
    if (v == nullptr) return;
    ev->Undo()->PushUndoVectorAdd(a, k, caption);
    if (i32 != nullptr) {
      v->SetImg32(i32, VECTOR_IMAGE);
    } else if (i8 != nullptr) {
      v->SetImg8(i8, VECTOR_IMAGE);
    } else {
      v->SetImg1(i1, VECTOR_IMAGE);
    }
    v->prop.name = S(TDizovString(1));
    v->SetOffset(x, y);
    v->prop.dpi = e->Dpi();
    // The object's after-edit step: the view's cache of the layer, its picture and thumbnails;
    // without it the canvas, the navigator and the layer's thumbnail showed nothing until the
    // object was next changed.
    CDizovAct::VectorEdit(ev, active, v);
  } else {
    const bool clipping = e->GetAddLayerProp(nullptr);
    int at = 0;
    // Depth is chosen in the same order as in the placing step below, so the image always meets a
    // layer with matching pixels.
    CDizovLayer* layer = i32 != nullptr  ? e->AddLayer32(&at, true, false)
                         : i8 != nullptr ? e->AddLayer8(&at, true, false, 0)
                                         : e->AddLayer1(&at, true, false);
    if (layer == nullptr) return;
    e->ApplyAddLayerProp(layer, clipping);
    ev->Undo()->PushUndoLayerAdd(at, a, caption);
    if (i32 != nullptr) {
      PlaceImage(*e, layer, layer->img32, i32, x, y);
    } else if (i8 != nullptr) {
      PlaceImage(*e, layer, layer->img8, i8, x, y);
    } else {
      PlaceImage(*e, layer, layer->img1, i1, x, y);
    }
    CDizovAct::LayerEdit(ev->View(), layer);
  }
  e->SetActive();
}

void EventLayerAdd(CDizovEventBase* ev, CImage32* i32, CImage8* i8, CImage1* i1, const std::string& caption) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  int x = 0, y = 0;
  // The position stays at (0, 0) when there is no system object to ask.
  if (e->system != nullptr) e->system->GetCopyPos(&x, &y, e->Serial());
  EventLayerAdd(ev, i32, i8, i1, x, y, caption);
}

// Shrinks an image that exceeds the canvas in either direction and leaves smaller ones at their
// size. If the reduced copy cannot be allocated, no layer is added.
void EventLayerAddFitCanvas(CDizovEventBase* ev, CImage32* image, bool centre, const std::string& caption,
                            TProgressCallback progress) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || image == nullptr) return;
  // Declared outside the branch because use may point to it until the final call; the caller's
  // image is not altered.
  CImage32 fitted;
  CImage32* use = image;
  if (image->Width() > e->Width() || image->Height() > e->Height()) {
    const NRECT r = FitRect(e->Width(), e->Height(), image->Width(), image->Height());
    if (!fitted.Resize(r.width, r.height)) return;
    Stretch(&fitted, image, 0, 0, r.width, r.height, STRETCH_AREA_COVER, progress);
    use = &fitted;
  }
  int x = 0, y = 0;
  if (centre) {
    // Both halves round down: on a canvas 1000 wide an image 301 wide lands at 500 - 150 = 350.
    x = e->Width() / 2 - use->Width() / 2;
    y = e->Height() / 2 - use->Height() / 2;
  }
  EventLayerAdd(ev, use, nullptr, nullptr, x, y, caption);
}

void EventLayerAddLM(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  // Undoing the step removes the mask: over a mask that was already there it would take that.
  const CDizovLayer* a = e->ActiveLayer();
  if (a == nullptr || a->HasMask()) return;
  ev->Undo()->PushUndoLayerAddLM(e->ActiveIndex(), "Layer Mask");
  e->AddLayerLM();
}

// Expects CanEventLayerApplyLM to have been asked first, as just the active layer is checked here.
// The undo entry is given the layer before the mask is applied, while its old pixels are still
// there.
void EventLayerApplyLM(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const CDizovLayer* a = e->ActiveLayer();
  if (a == nullptr) return;
  ev->Undo()->PushUndoLayer(*a, e->ActiveIndex(), "Apply Mask");
  e->ApplyLayerLM();
}

// Despite its name this is a toggle: a mask that is on is switched off.
void EventLayerEnableLM(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovLayer* a = e->ActiveLayer();
  if (a == nullptr || !a->HasMask()) return;
  ev->Undo()->PushUndoLayerPropLM(*a, e->ActiveIndex(), "Enable LM");
  CDizovLayerMask* m = a->Mask();
  const bool wasEnabled = m->Enabled();
  m->SetEnabled(!wasEnabled);
  // Switching the mask off moves editing back to the layer, so that edits do not go into a mask
  // without effect. Switching it on again does not return editing to the mask.
  if (wasEnabled) a->SetOp(CDizovLayerProp::OP_LAYER);
}

bool CanEventLayerAddLM(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  const CDizovLayer* a = e != nullptr ? e->ActiveLayer() : nullptr;
  // Text layers are refused by this test alone; EventLayerAddLM checks just for a layer without a
  // mask.
  return a != nullptr && !a->HasMask() && !a->IsText();
}

bool CanEventLayerRemoveLM(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  const CDizovLayer* a = e != nullptr ? e->ActiveLayer() : nullptr;
  return a != nullptr && a->HasMask();
}

bool CanEventLayerApplyLM(CDizovEventBase* ev) {
  const CDizovEngine* e = EngineOf(ev);
  const CDizovLayer* a = e != nullptr ? e->ActiveLayer() : nullptr;
  // Applying needs a bitmap layer and a mask that is switched on. HasMask has to stand before the
  // Mask call, which is dereferenced at once.
  return a != nullptr && a->TypeBitmap() && a->HasMask() && a->Mask()->Enabled();
}

// Having a mask is enough, on or off, because the command switches both ways.
bool CanEventLayerEnableLM(CDizovEventBase* ev) { return CanEventLayerRemoveLM(ev); }

}  // namespace kelm::command
