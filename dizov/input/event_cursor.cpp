// The canvas cursor: chosen from the tool, the brush, the active layer, the held keys and
// button, what lies under the pointer and the dispatcher's mode, in stages where later ones win.
#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_anchor.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_type.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/stroke/tablet.h"

namespace kelm {

namespace {

// Cursor numbers handed to the caller. Those missing from this list (22, 24 to 26 and 28 to 42)
// are the selection cursors, written directly in the tables of stage 14.
constexpr TToolCursor kArrow = 0, kNoEntry = 1, kBusy = 2, kSizeKey = 3, kEraser = 4, kMove = 5, kRot = 6,
                      kText = 7, kCross = 8, kBucket = 9, kSpoit = 10, kRuler = 11, kGrad = 12, kFill = 13,
                      kBrush = 14, kBrushStraight = 15, kBrushRuler = 16, kBrushOff = 17, kHandMove = 18,
                      kHandRot = 19, kZoomIn = 20, kZoomOut = 21, kSelectMove = 23, kWand = 27, kStamp = 43,
                      kStampGet = 44, kPattern = 45, kMoveLink = 46, kMoveSelect = 47, kMoveSelectCopy = 48,
                      kPath = 49, kPathMove = 50, kPathPlus = 51, kPathMinus = 52, kPathWidth = 53, kPathLR = 54,
                      kPathUD = 55, kPathMove2 = 56, kPathPlus2 = 57, kPathMinus2 = 58, kLayerActive = 59,
                      kLayerActivePlus = 60, kLayerActiveMinus = 61;

bool CursorHeld(uint16_t vk) { return IsKeydown(vk); }

// The resize cursor of rectangle handle h: 54 across, 55 up and down, 50 for the corners.
TToolCursor HandleCursor(int h) {
  // Odd handles are the middles of the sides: 3 and 7 stretch across, 1 and 5 up and down. Other
  // values fall through to the corner cursor. Stage 16 uses the same numbering.
  if (h == 3 || h == 7) return kPathLR;
  if (h == 1 || h == 5) return kPathUD;
  return kPathMove;
}

}  // namespace

// Runs through all stages with one result r that each may overwrite, so their order is the
// priority: tool, layer checks, floating transform, held keys, on-canvas buttons, modes. Moving a
// stage changes which cursor wins. Some steps test r against kNoEntry first, to keep a refusal
// made earlier. Without an engine or an active layer the result is the arrow.
TToolCursor CDizovEvent::Cursor() {
  CDizovEngine* e = Engine();
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr) return kArrow;
  const CDizovTool* tool = e->tool;
  const CDizovKeyState* ks = keyState;
  const CDizovSystem* sys = e->system;
  CDizovAlign* align = e->align;
  CBrushInfo* info = control->BrushInfo();
  CDizovView* v = view;
  const CVector2<double> image = mouse->imagePos, client = mouse->clientPos;
  const int ix = int(std::floor(image.x)), iy = int(std::floor(image.y));
  const bool shift = CursorHeld(CDizovKeyState::kShift), ctrl = CursorHeld(CDizovKeyState::kCtrl);
  const bool selectPen = sys->selectPenMode;
  TToolCursor r = kArrow;

  // 1, 2: brushes.
  bool brushLike = false;
  if (tool->IsBrush()) {
    brushLike = true;
    r = info != nullptr && info->IsEraser() ? kEraser : kBrush;
    // Stamp and pattern brushes replace the eraser or brush cursor chosen above. A negative tablet
    // altitude replaces these in turn; it is read only while a tablet is present and open.
    if (info != nullptr && info->Type() == BRUSH_STAMP) r = ks->OnStampGet() ? kStampGet : kStamp;
    if (info != nullptr && info->Type() == BRUSH_PATTERN) r = kPattern;
    if (tablet != nullptr && tablet->Opened() && tablet->Altitude() < 0) r = kEraser;
  }
  // Select-pen mode makes whatever tool is active behave like a brush here. Its cursor depends on
  // the mode's own erase setting and not on the brush.
  if (selectPen) {
    brushLike = true;
    r = sys->selectPenErase == 1 ? kEraser : kBrush;
  }
  if (brushLike) {
    if (ks->OnBrushEraser()) r = kBrushStraight;
    const bool throughOrLiquify = info != nullptr && (info->TypeEraseThrough() || info->IsLiquify());
    // True unless the layer has a mask, OpMask() holds and the mask is enabled. A layer that takes
    // no brush strokes is therefore still accepted while its enabled mask is the target, as it is
    // for select-pen mode and for erase-through and liquify brushes.
    const bool maskBlocks = !(layer->HasMask() && layer->OpMask()) || !layer->mask->Enabled();
    if (!selectPen && !layer->TypeBrush() && !throughOrLiquify && maskBlocks) r = kNoEntry;
  }
  // 3: brushes while no ruler is edited.
  if (brushLike && !align->curveEditFlagA && !align->curveEditFlagB) {
    // The right button erases, so it shows the eraser, but not over a refusal. An active ruler on
    // the next line replaces the eraser again.
    if (mouse->MouseDown() && mouse->MouseButton() == 2 && r != kNoEntry) r = kEraser;
    if (!align->BrushNone() && r != kNoEntry) r = kBrushRuler;
    if (layer->Processing()) r = kNoEntry;
    if (!selectPen) {
      if (keyMode == 8 && r != kNoEntry) r = layer->IsVector() ? kNoEntry : kBrushStraight;
      if (control->brushShape != 0) r = layer->IsVector() ? kNoEntry : kBrushStraight;
      // A selection value of 0 under the pointer means a stroke would leave nothing there, so the
      // brush shows as off, not as forbidden.
      if (SelectPixelGet() == 0) r = kBrushOff;
      // With alpha protected, a fully transparent pixel takes no colour. The pointer is first
      // moved into layer coordinates. A point outside the image counts as transparent, and the ||
      // keeps PixelGet from being called for it.
      if (layer->Is32Bpp() && layer->ProtectAlpha()) {
        const int lx = ix - layer->MovingX_Int(), ly = iy - layer->MovingY_Int();
        const bool inside = lx >= 0 && ly >= 0 && lx < layer->img32.Width() && ly < layer->img32.Height();
        if (!inside || layer->img32.PixelGet(lx, ly).a == 0) r = kBrushOff;
      }
    }
    // Asked last in this stage, so a stroke handler that cannot draw overrules the ruler, shape
    // and off cursors.
    if (!brush->Drawable()) r = kNoEntry;
  }
  // 4: view tools.
  if (tool->IsViewMove() || mouse->HandModeMove()) r = kHandMove;
  // Rotation is tested after moving and wins when both apply.
  if (tool->IsViewRot() || mouse->HandModeRot()) r = kHandRot;
  if (tool->IsViewZoomIn()) r = kZoomIn;
  if (tool->IsViewZoomOut()) r = kZoomOut;
  if (tool->IsViewRuler()) r = kRuler;
  if (tool->IsViewSpoit()) r = CanSpoit(ix, iy, shift) ? kSpoit : kNoEntry;
  // 5: move tool.
  if (tool->IsMoveMove()) {
    r = !layer->Movable() ? kNoEntry : layer->IsFolder() ? kMoveLink : kMove;
    if (e->SelectedIndex().size() > 1) r = kMoveLink;
    // On a bitmap layer with a selection, the tool moves the selected pixels and not the layer, or
    // a copy of them while Ctrl is held. This replaces the layer and link cursors above.
    if (layer->TypeBitmap() && SelectPixelExists()) r = ctrl ? kMoveSelectCopy : kMoveSelect;
  } else if (tool->IsMoveRot()) {
    r = layer->Rotable() ? kRot : kNoEntry;
  }
  // 6, 7: fills and gradient.
  if (tool->IsFill()) {
    r = kFill;
    if (tool->IsFillBucket()) {
      r = kBucket;
      // Ctrl lifts the protection check: with it held, a black pixel in the protect image does not
      // refuse the bucket.
      if (control->fillBucketProtect && !ctrl && IsBlack(e->PixelGetBucketProtect(ix, iy))) r = kNoEntry;
      if (layer->IsVector()) r = kNoEntry;
    }
    // Comes after the bucket's own cases, so it can refuse any fill tool.
    if (!e->CanFill() || !RectEllipseEnabled()) r = kNoEntry;
  }
  if (tool->IsGrad()) r = layer->OpMask() || layer->TypeBitmap() ? kGrad : kNoEntry;
  // 8: text.
  int textLayer = -1;
  // Both values outlive this stage: stage 15 passes them to EditableText() to check the layer that
  // holds the text found under the pointer.
  bool textFound = false;
  if (tool->IsText()) {
    int l = -1, o = -1;
    // Text in vector layers is looked for first, and the || skips the search of text layers once
    // that succeeds. A layer index found by the vector search then replaces textLayer.
    textFound = CanEditTextVector(&l, &o, false) || CanEditTextLayer(&textLayer);
    if (l >= 0) textLayer = l;
    r = textFound ? kMove : kText;
  }
  // 9, 10: path tools on a vector layer.
  if (tool->IsPath() && layer->IsVector()) {
    const CDizovLayerVector& vl = layer->Vector();
    const CDizovVector* o = vl.Object(vl.List().index);
    // The cursor for a pointer that touches nothing of the current object, or when there is none.
    // Subtract is asked before add, so it wins when both are held.
    const auto none = [&] { return ks->OnSelectSub(tool) ? kPathMinus : ks->OnSelectAdd(tool) ? kPathPlus : kPath; };
    if (o == nullptr) {
      r = none();
    } else if (anchor.hitBody) {
      // The dispatcher's hit flags are taken in the order body, anchor, outline, and the first one
      // set decides.
      r = kMove;
    } else if (anchor.hitAnchor) {
      // Within this branch later lines win again. A delete over a midpoint leaves r as it was,
      // since no vertex is there to remove. Rectangle kinds refuse having vertices added, deleted
      // or picked. Images and texts come last and refuse at every anchor.
      const bool rectKind = o->prop.TypeRect();
      if (tool->IsPathVertex() || tool->IsPathPick()) r = kPathMove2;
      if (tool->IsPathDelete()) r = !o->prop.TypeVertex() ? kNoEntry : anchor.hitMidpoint ? r : kPathMinus2;
      if (tool->IsPathPick() && o->prop.type != VECTOR_STROKE && o->prop.type != VECTOR_LINE) r = kNoEntry;
      if (ks->OnSelectSub(tool)) r = rectKind ? kNoEntry : kPathMinus2;
      if (o->prop.TypeStroke() && ks->OnBrushSize()) r = kPathWidth;
      if (rectKind && (tool->IsPathAdd() || tool->IsPathDelete() || tool->IsPathPick())) r = kNoEntry;
      if (o->prop.type == VECTOR_IMAGE || o->prop.type == VECTOR_TEXT) r = kNoEntry;
    } else if (anchor.hitOutline) {
      r = tool->IsPathAdd() || ks->OnSelectAdd(tool) ? kPathPlus2 : kPath;
      if (o->prop.TypeRect()) r = kNoEntry;
    } else {
      r = none();
    }
  }
  // Outside the vector block above, so it also refuses the vertex tool on other kinds of layers.
  if (tool->IsPathVertex() && !CanEventPathVertex(this)) r = kNoEntry;
  if (tool->IsPathLayerSelect()) {
    r = ks->OnSelectSub(tool) ? kLayerActiveMinus : ks->OnSelectAdd(tool) ? kLayerActivePlus : kLayerActive;
    if (!CanEventPathLayerSelect(this)) r = kNoEntry;
  }
  // 11: materials.
  if (tool->IsPath() && layer->TypeBitmap() && layer->Overlay().Exists()) {
    // The inside test sets the base cursor, then a handle of the current material replaces it.
    // OnMaterial() gives -1 when no handle is under the pointer.
    r = InsideMaterial() >= 0 ? kMove : kArrow;
    const CDizovLayerOverlay& ov = layer->Overlay();
    const CDizovLayerOverlayData* m = ov.Material(ov.materials.index);
    if (m != nullptr) {
      const int h = CDizovEventAnchor::OnMaterial(this, int(client.x), int(client.y));
      if (h != -1) r = m->type == CDizovLayerOverlayData::TYPE_FRAME_POLY ? kPathMove : HandleCursor(h);
      // During a stretch the grabbed handle decides and not the one under the pointer, so the
      // cursor stays put when the pointer runs ahead of the frame.
      if (anchor.stretchingMaterial) {
        r = m->type == CDizovLayerOverlayData::TYPE_FRAME_POLY ? kPathMove : HandleCursor(anchor.materialAnchor);
      }
    }
  }
  // 12: pen layers.
  if (tool->IsPath() && layer->IsPen()) {
    const CDizovLayerPen& pen = layer->Pen();
    // Transform handles are tested before the body, because they have to win where the two
    // overlap.
    if (pen.AboveTransform(image.x, image.y, v->Info()->Zoom()) != -1) r = kPathMove;
    else r = pen.AboveRect(image.x, image.y) || mouse->PenHover() != -1 ? kMove : kArrow;
  }
  // 13: panel division.
  if (tool->IsDiv()) {
    if (layer->IsVector()) {
      const CDizovLayerVector& vl = layer->Vector();
      const CDizovVector* o = vl.Object(vl.List().index);
      // An empty vector layer has nothing to divide; otherwise the current object itself must be a
      // frame.
      if (vl.Num() == 0) r = kNoEntry;
      else r = o != nullptr && (o->prop.type == VECTOR_FRAME || o->prop.type == VECTOR_FRAME_RECT) ? kCross : kNoEntry;
    } else {
      r = layer->Overlay().ExistsFrame() ? kCross : kNoEntry;
    }
  }
  // 14: selections.
  if (tool->IsSelect()) {
    // The operation is 0 new, 1 add, 2 subtract, 3 intersect. Held keys override the tool's
    // setting, with intersect winning over subtract and subtract over add.
    int op = control->selectOp;
    if (ks->OnSelectAdd(tool)) op = 1;
    if (ks->OnSelectSub(tool)) op = 2;
    if (ks->OnSelectAnd(tool)) op = 3;
    // Values outside 0 to 3 become 0, which keeps the table lookups below in range.
    op = op < 0 || op > 3 ? 0 : op;
    static constexpr TToolCursor kRect[4] = {22, 24, 25, 26}, kEllipse[4] = {39, 40, 41, 42},
                                 kPolygon[4] = {35, 36, 37, 38}, kLasso[4] = {31, 32, 33, 34},
                                 kWandOp[4] = {kWand, 28, 29, 30};
    if (tool->IsSelectRect()) r = kRect[op];
    if (tool->IsSelectEllipse() || tool->IsSelectSuperEllipse()) r = kEllipse[op];
    if (tool->IsSelectPolygon()) r = kPolygon[op];
    if (tool->IsSelectLasso()) r = kLasso[op];
    if (tool->IsSelectWand()) r = CursorIsInsideCanvas() ? kWandOp[op] : kNoEntry;
    // Starting a new selection while one exists offers to move it instead, so this replaces the
    // shape's cursor.
    if (!selectPen && ks->OnSelectNew(tool) && SelectPixelExists()) r = kSelectMove;
  }
  // 15: the layer must take the edit.
  if (tool->TypeEdit()) {
    // Text may go to a different layer than the active one, so it has its own check: the first
    // argument is true when no text was found under the pointer.
    const bool ok = tool->IsText() ? EditableText(!textFound, textLayer) : Editable();
    if (!ok) r = kNoEntry;
  }
  // 16: floating transform.
  const CDizovViewFloating* f = v->Floating();
  // The transform's own hit result replaces everything chosen so far. Only the rotate-and-zoom
  // type shows directions at the side handles. A locked mesh refuses moving and rotating as a
  // whole, while its handles (case 0) stay usable.
  if (f != nullptr && f->TransformMode()) {
    switch (transform.hit) {
      case 0:
        r = kPathMove;
        if (f->TypeRotZoom() && (transform.anchor == 3 || transform.anchor == 7)) r = kPathLR;
        if (f->TypeRotZoom() && (transform.anchor == 1 || transform.anchor == 5)) r = kPathUD;
        break;
      case 1: r = f->TypeMesh() && meshMoveLock ? kNoEntry : kMove; break;
      case 2: r = f->TypeMesh() && meshMoveLock ? kNoEntry : kRot; break;
      default: r = kNoEntry; break;
    }
  }
  // 17: held keys.
  if (ks->OnBrushSize() && !tool->IsPath()) r = kSizeKey;
  // Tested after the brush size key, so picking a layer wins when both are held.
  if (ks->OnActive()) r = kLayerActive;
  if ((ks->OnSpoit() || ks->OnSpoitShift()) && tool->TypeSpoitable()) r = CanSpoit(ix, iy, shift) ? kSpoit : kNoEntry;
  // 18: the curve ruler.
  if (!align->curveEditFlagA && !align->curveEditFlagB && align->BrushCurve()) {
    // Away from the curve, where the nearest subdivision is -1, the brush shows as off. The
    // ruler's bar and, with Ctrl, its vertices are tested afterwards and win over that.
    if (brushLike && brush->NearestSnapCurveSubdiv() == -1) r = kBrushOff;
    if (align->curveBarRect.Inside(int(client.x), int(client.y))) r = kMove;
    if (ctrl && OnSnapCurveVertex() != -1) r = kPathMove2;
  }
  // 19: hand and zoom keys; the middle button is the hand.
  if (ks->OnHandRot()) r = kHandRot;
  // Applies after the tool and ruler stages, so the view can be moved with any tool active.
  if (ks->OnHandMove() || (mouse->MouseDown() && mouse->MouseButton() == 4)) r = kHandMove;
  if (ks->OnZoomIn()) r = kZoomIn;
  if (ks->OnZoomOut()) r = kZoomOut;
  // 20: on-canvas buttons.
  if (v->Aux() != nullptr && v->Aux()->buttons.Inside(int(client.x), int(client.y)) != nullptr) r = kArrow;
  // 21: right-button pick.
  if (mouse->MouseDown() && mouse->MouseButton() == 2 && polygon.empty() && sys->rightSpoit) {
    // The pick is offered only while no polygon is being built; with one under way, the right
    // button keeps the cursor chosen above.
    r = CanSpoit(ix, iy, shift) ? kSpoit : kNoEntry;
  }
  // 22: modes.
  if ((ModeView() || ModeFilter()) && r != kHandMove) r = kNoEntry;
  // Replaces even the hand cursor, which the view and filter modes above let through. Wait mode
  // comes last and wins over busy.
  if (busy) r = kBusy;
  if (ModeWait()) r = kNoEntry;
  return r;
}

}  // namespace kelm
