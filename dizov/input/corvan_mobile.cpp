/*
 * Turns a host's plain calls into edits of one canvas. Commands reach the document by two routes:
 * some pass the canvas's event object to the Event functions, others push an undo step and then
 * change the engine themselves. In the second route the step comes first, since it has to capture
 * the state before the change. Undoable layer setters go through PushUndoLayerProp, whose true
 * result also vouches that the layer exists. Filters describe their source in a CFilterInfo and
 * put the pixel change between EventFilterBefore and EventFilterAfter, while the lines preview
 * writes to the view's work image and leaves the layer alone.
 */
#include "dizov/input/corvan_mobile.h"

#include <cmath>

#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/filter_undo.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_navigator.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/sys.h"
#include "kelm/filter/cloud_noise.h"
#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/filter_mono.h"
#include "kelm/filter/table_filters.h"

namespace kelm {

namespace {

// A layer-add kind per command, as the add command numbers them.
enum : int {
  // EventLayerAdd fixes these numbers, so they can't be renumbered to close the gaps.
  kMobileAddFolder = 0,
  kMobileAdd1 = 2,
  kMobileAdd8 = 3,
  kMobileAdd32 = 5,
  kMobileAddText = 11,
  kMobileAddMask = 14,
  kMobileAddStencil = 15,
};

// Whether any cell of a tiled image holds a stored tile or, when flats count, a flat value
// other than 0.
template <class T>
bool CellsHold(const CImageTile<T, 128>& img, bool flatsCount) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) {
      // A stored tile counts without a look at its pixels, so a tile whose pixels are all 0 still
      // reads as held.
      if (img.Tile(c, r) != nullptr) return true;
      if (flatsCount && !(img.Color(c, r) == typename CImageTile<T, 128>::PixelType{})) return true;
    }
  return false;
}

// The filter record over a layer image: the selection's painted area, or the whole image
// without a selection mask.
template <class Tiled>
void SetMobileFilterInfo(CFilterInfo* info, const Tiled& image, CDizovEngine* engine, const CDizovLayer* layer) {
  CDizovSelect* select = engine->CurrentSelect();
  CImageTile<CImage8, 128>* mask = select != nullptr ? select->GetMask() : nullptr;
  // The layer's offset goes along with the mask so that the two can be lined up; without a mask
  // there is nothing to align.
  if (mask != nullptr) {
    info->Set(image, layer->Prop().ofsx, layer->Prop().ofsy, *mask, nullptr);
  } else {
    info->Set(image, nullptr);
  }
}

// Scales slider positions on 0..255 to the 0..1 range of the level record and leaves the output
// range full. Preview and final filter both build their levels here, so the same sliders give the
// same result in both.
CLevelTableInfo LinesLevel(int low, int mid, int high) {
  CLevelTableInfo level;
  level.inLow = low / 255.0;
  level.inMid = mid / 255.0;
  level.inHigh = high / 255.0;
  level.outLow = 0.0;
  level.outHigh = 1.0;
  level.gamma = CorvanMobile::Gamma(low, mid, high);
  return level;
}

}  // namespace

// Uses the manager that AM() returns, the same one the CorvanUtil shortcuts act on.
CorvanMobile::CorvanMobile() : CorvanMobile(AM()) {}

CorvanMobile::CorvanMobile(CorvanManager* manager) {
  // The preset is applied before the canvas exists, so the canvas is created under it.
  manager->SetTabletHostDefault();
  canvas = new CorvanCanvas(manager);
  canvas->Initialize(500, 700, LAYER_32BPP, 350);
  navigator = new CDizovNavigator;
  // The navigator works on the canvas's view, so it can be sized only when there is one;
  // OnResizeNavi repeats the call with the host's own size.
  if (canvas->View() != nullptr) navigator->OnResize(canvas->View(), 128, 128, true, 0, true);
  manager->system->grid.SetEnabled(false);
  manager->system->rulerShow = false;
}

CorvanMobile::~CorvanMobile() {
  // The navigator goes first, because it was given the view that belongs to the canvas.
  delete navigator;
  delete canvas;
}

// The one lookup behind the property methods below. It gives null without an engine, and the
// callers treat null as "no such layer". The pointer stays the engine's; don't keep it across
// commands that add, remove or merge layers.
CDizovLayer* CorvanMobile::LayerAt(int index) const {
  CDizovEngine* engine = canvas->Core();
  return engine != nullptr ? engine->LayerAt(index) : nullptr;
}

// Call it before the change, as it records the layer's present properties together with those of
// its effect. A true result means the layer exists, which is why the setters then use
// LayerAt(index) without another null test.
bool CorvanMobile::PushUndoLayerProp(int index) {
  // The step restores the layer the setter changes, which need not be the active one.
  const CDizovLayer* layer = LayerAt(index);
  if (layer == nullptr) return false;
  canvas->Data()->undo->PushUndoLayerProp(index, layer->Prop(), layer->Effect().Prop(), "");
  return true;
}

// ---- View and display ----

void CorvanMobile::OnResize(int width, int height) { canvas->OnResize(width, height); }

void CorvanMobile::OnResizeNavi(int width, int height) {
  if (canvas->View() != nullptr) navigator->OnResize(canvas->View(), width, height, true, 0, true);
}

void CorvanMobile::OnAnts() {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  CDizovSelect* select = engine->CurrentSelect();
  // Flat cells count here: a large selection may consist of flat values with no stored tile at
  // all, and its outline still has to move.
  if (select == nullptr || !CellsHold(select->mask, true)) return;
  CDizovEvent* ev = canvas->Event();
  // The phase advances only when the outline is really drawn. Flooring keeps the drag offset even
  // across zero: -0.5 becomes -1, where a plain int cast would give 0 for everything between -1
  // and 1.
  canvas->View()->Event()->OnAnts(antsPhase++, int(std::floor(ev->SelectMoveX())),
                                  int(std::floor(ev->SelectMoveY())), ev->Mouse()->selectMoving);
}

// ---- New canvas ----

void CorvanMobile::Reinitialize() {
  // Mirror and rotation belong to the view, not the image, so those of the previous canvas would
  // otherwise carry over to the new one.
  canvas->View()->Info()->SetUseMirror(false);
  canvas->View()->Info()->SetRot(0);
}

void CorvanMobile::CanvasNew(int width, int height, int dpi) {
  if (canvas->Core() == nullptr) return;
  // The recorded steps describe the layers that Initialize is about to replace; replaying one on
  // the new canvas would mix two documents.
  canvas->Data()->undo->Clear();
  canvas->Core()->Initialize(width, height, LAYER_32BPP);
  canvas->Core()->SetDpi(dpi);
  Reinitialize();
}

// Takes no dpi, unlike the 32-bit variant, so the resolution is whatever Initialize leaves.
void CorvanMobile::CanvasNew1(int width, int height) {
  if (canvas->Core() == nullptr) return;
  canvas->Data()->undo->Clear();
  canvas->Core()->Initialize(width, height, LAYER_1BPP);
  Reinitialize();
}

void CorvanMobile::CanvasNew8(int width, int height) {
  if (canvas->Core() == nullptr) return;
  canvas->Data()->undo->Clear();
  canvas->Core()->Initialize(width, height, LAYER_8BPP);
  Reinitialize();
}

// Takes size and content from the image. It also updates the view itself, which the variants that
// take a size do not.
void CorvanMobile::CanvasNew(CImageViewWin32& image) {
  if (canvas->Core() == nullptr) return;
  canvas->Data()->undo->Clear();
  // The cast picks the Initialize overload that takes a picture.
  canvas->Core()->Initialize(static_cast<CImage32*>(&image));
  Reinitialize();
  canvas->View()->UpdateView();
}

// ---- Canvas commands ----

void CorvanMobile::CanvasRotate(int kind) {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr || kind < 0 || kind > 3) return;
  // Indexed by kind, so the order must match the switch below: kind 2 records UNDO_ROT_MIRROR and
  // runs RotateMirror. The range test above keeps the index within the four entries and leaves
  // only kind 3 for the default case.
  static constexpr TUndoRotType kSteps[] = {UNDO_ROT_LEFT, UNDO_ROT_RIGHT, UNDO_ROT_MIRROR,
                                            UNDO_ROT_UPSIDE_DOWN};
  CDizovView* view = canvas->View();
  double cx, cy;
  // Read before the image turns and put back after it, since a left or right turn swaps width and
  // height and would shift the view.
  view->GetViewCenter(&cx, &cy);
  // The step is given the kind of turn and no image.
  canvas->Data()->undo->PushUndoRotate(kSteps[kind], "");
  switch (kind) {
    case 0: engine->RotateLeft(nullptr); break;
    case 1: engine->RotateRight(nullptr); break;
    case 2: engine->RotateMirror(nullptr); break;
    default: engine->RotateUpsideDown(nullptr); break;
  }
  view->SetViewCenter(cx, cy);
}

void CorvanMobile::CanvasCrop() {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  CDizovSelect* select = engine->CurrentSelect();
  // Only stored tiles count here, in contrast to OnAnts: a mask made of flat cells alone doesn't
  // lead to a crop.
  if (select == nullptr || !CellsHold(select->mask, false)) return;
  EventTrim(canvas->Event(), true, nullptr);
}

void CorvanMobile::CanvasResize(int width, int height, int anchor) {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  // The step is handed the whole engine, because a new canvas size concerns the document and not
  // just the active layer.
  canvas->Data()->undo->PushUndoCore(*engine, nullptr, "");
  engine->Resize(width, height, anchor, true, nullptr);
}

void CorvanMobile::CanvasResolution(int width, int height, int dpi) {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  // One step is pushed ahead of both changes, the resampling and the new dpi.
  canvas->Data()->undo->PushUndoCore(*engine, nullptr, "");
  engine->Resample(width, height, RESAMPLE_AREA, nullptr);
  engine->SetDpi(dpi);
}

// EventLayerMergeAll does the whole job; nothing is checked or recorded here.
void CorvanMobile::CanvasMerge() { EventLayerMergeAll(canvas->Event()); }

// ---- Layer commands ----

void CorvanMobile::LayerMergeDown() {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  const int i = engine->ActiveIndex();
  const CDizovLayer* upper = engine->LayerAt(i);
  // With the bottom layer active this asks for index -1, which is why the lookup result and i are
  // both tested before anything is recorded.
  const CDizovLayer* lower = engine->LayerAt(i - 1);
  if (i <= 0 || upper == nullptr || lower == nullptr) return;
  // Both layers are recorded with their indices while they still exist apart. With layer 3 active,
  // the step holds layers 3 and 2, and layer 3 is then merged into 2.
  canvas->Data()->undo->PushUndoLayerMerge(*upper, i, *lower, i - 1, 0, "");
  engine->MergeDownLayer(i);
  canvas->View()->AddDirty();
}

void CorvanMobile::LayerMergeFolder() {
  CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return;
  // A folder can hold several layers, so the step covers the whole engine and not a pair as in
  // LayerMergeDown.
  canvas->Data()->undo->PushUndoCore(*engine, nullptr, "");
  engine->MergeFolder();
}

void CorvanMobile::LayerDuplicate() { EventLayerDuplicate(canvas->Event()); }
void CorvanMobile::DeleteLayer() { EventLayerRemove(canvas->Event()); }
// The second argument is a kind of EventLayerAdd and not a bit depth: a 32-bit layer is kind 5, a
// 1-bit layer kind 2.
void CorvanMobile::AddLayer32() { EventLayerAdd(canvas->Event(), kMobileAdd32); }
void CorvanMobile::AddLayer1() { EventLayerAdd(canvas->Event(), kMobileAdd1); }
void CorvanMobile::AddLayer8() { EventLayerAdd(canvas->Event(), kMobileAdd8); }
void CorvanMobile::AddLayerMask() { EventLayerAdd(canvas->Event(), kMobileAddMask); }
void CorvanMobile::AddLayerStencil() { EventLayerAdd(canvas->Event(), kMobileAddStencil); }
void CorvanMobile::AddLayerFolder() { EventLayerAdd(canvas->Event(), kMobileAddFolder); }
void CorvanMobile::AddLayerText() { EventLayerAdd(canvas->Event(), kMobileAddText); }

bool CorvanMobile::CanLayerMerge() const {
  return canvas->Core() != nullptr && canvas->Core()->CanMergeDownLayer();
}

// ---- Layer properties ----

void CorvanMobile::SetLayerVisible(int index, bool visible) {
  CDizovLayer* l = LayerAt(index);
  if (l == nullptr) return;
  // Visibility changes without an undo step, so only the redraw follows.
  l->Prop().visible = visible;
  canvas->View()->AddDirty();
}
bool CorvanMobile::GetLayerVisible(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr && l->Prop().visible;
}

void CorvanMobile::SetLayerAlpha(int index, int opacity) {
  if (!PushUndoLayerProp(index)) return;
  // Clamped before the cast to 8 bits, which would otherwise wrap: 300 becomes 255 and not 44, -5
  // becomes 0 and not 251.
  LayerAt(index)->Prop().alpha = uint8_t(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
  canvas->View()->AddDirty();
}
int CorvanMobile::GetLayerAlpha(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? l->Prop().alpha : 0;
}

void CorvanMobile::SetLayerBlend(int index, int mode) {
  if (!PushUndoLayerProp(index)) return;
  // The number is cast without a range test, so the caller has to pass a valid TBlendMode value.
  LayerAt(index)->Prop().mode = TBlendMode(mode);
  canvas->View()->AddDirty();
}
int CorvanMobile::GetLayerBlend(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? int(l->Prop().mode) : 0;
}

void CorvanMobile::SetLayerColor(int index, TBpp32 color) {
  if (!PushUndoLayerProp(index)) return;
  LayerAt(index)->Prop().color = color;
}
TBpp32 CorvanMobile::GetLayerColor(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? l->Prop().color : TBpp32{};
}

void CorvanMobile::SetLayerName(int index, const std::wstring& name) {
  if (!PushUndoLayerProp(index)) return;
  // A name isn't part of the picture, so the view needs no redraw.
  LayerAt(index)->Prop().name = name;
}
std::wstring CorvanMobile::GetLayerName(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? l->Prop().name : std::wstring();
}

void CorvanMobile::SetLayerClipping(int index, bool on) {
  if (!PushUndoLayerProp(index)) return;
  LayerAt(index)->Prop().clipping = on;
  canvas->View()->AddDirty();
}
bool CorvanMobile::GetLayerClipping(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr && l->Prop().clipping;
}

void CorvanMobile::SetLayerLockAlpha(int index, bool on) {
  if (!PushUndoLayerProp(index)) return;
  LayerAt(index)->Prop().protectAlpha = on;
}
bool CorvanMobile::GetLayerLockAlpha(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr && l->Prop().protectAlpha;
}

void CorvanMobile::SetLayerEffect(int index, int type, int edgePixels) {
  // The step holds the effect's properties as well as the layer's, so this one push covers both
  // the type and the edge width.
  if (!PushUndoLayerProp(index)) return;
  CDizovLayer* l = LayerAt(index);
  l->Effect().SetType(CDizovLayerEffect::TEffectType(type));
  l->Effect().SetWcPixel(edgePixels);
  // Runs after both values are set, so the layer is updated once, with the pair complete.
  l->OnUpdate();
  canvas->View()->AddDirty();
}
int CorvanMobile::GetLayerEffectType(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? int(l->Effect().Type()) : 0;
}
int CorvanMobile::GetLayerEffectPx(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? l->Effect().WcPixel() : 0;
}

void CorvanMobile::SetFolderOpen(int index, bool open) {
  CDizovLayer* l = LayerAt(index);
  // Folding a folder in the layer list is not an edit of the picture: no undo step and no redraw.
  if (l != nullptr) l->Prop().folderOpen = open;
}
bool CorvanMobile::GetFolderOpen(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr && l->Prop().folderOpen;
}

bool CorvanMobile::GetLayerMasking(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr && l->Prop().masking;
}
int CorvanMobile::GetLayerMaskingType(int index) const {
  const CDizovLayer* l = LayerAt(index);
  return l != nullptr ? l->Prop().maskingType : 0;
}

int CorvanMobile::GetLayerBpp(int index) const {
  const CDizovLayer* l = LayerAt(index);
  if (l == nullptr) return -1;
  switch (l->Type()) {
    case LAYER_1BPP: return 1;
    case LAYER_8BPP: return 8;
    case LAYER_32BPP: return 32;
    case LAYER_FOLDER: return 0;
    // Shares -1 with a missing layer, so a caller can't tell a vector layer from a bad index by
    // this value; a folder gives 0.
    default: return -1;
  }
}

int CorvanMobile::GetLayerIndent(int index) const {
  // A layer found here also proves that the engine exists, so the call on Core() needs no test of
  // its own. LayerClippable relies on the same order.
  return LayerAt(index) != nullptr ? canvas->Core()->GetLevel(index) : 0;
}

bool CorvanMobile::LayerClippable(int index) const {
  return LayerAt(index) != nullptr && canvas->Core()->CanClippingLayer(index);
}

// ---- Filters ----

double CorvanMobile::Gamma(int low, int mid, int high) {
  // The place of mid between low and high. With low 0 and high 255, mid 64 gives 64 / 256 = 0.25.
  // The +1 also keeps the divisor at 1 when low equals high.
  const double g = double(mid - low) / double(high + 1 - low);
  // The upper half climbs more steeply: 0.25 gives 2 * 0.25 = 0.5, while 0.75 gives 0.25 * 8 + 1 =
  // 3. Both branches meet at 1 for g = 0.5.
  double gamma = g < 0.5 ? 2 * g : (g - 0.5) * 8 + 1;
  // Snaps to a neutral gamma near the centre. For 0 and 255 the centre is 128, so mid 127, 128 and
  // 129 all give exactly 1.
  if (std::abs(std::trunc((low + high + 1) * 0.5) - mid) < 2) gamma = 1.0;
  return gamma;
}

void CorvanMobile::FilterLinesPreview(int low, int mid, int high) {
  CDizovEngine* engine = canvas->Core();
  CDizovLayer* layer = engine != nullptr ? engine->ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  CDizovView* view = canvas->View();
  // The work images are refreshed before each preview, so a new slider position starts from the
  // layer and not from the previous preview's result.
  view->Filter()->WorkUpdate(32);
  CFilterInfo info;
  SetFilterInfoPreview(view, layer, &info);
  if (layer->Type() != LAYER_32BPP) return;
  // Work images have an index of their own, so the active layer's index has to be translated by
  // WorkIndex first.
  CDizovViewFilter::Data* work = view->Filter()->Entry(view->Filter()->WorkIndex(engine->ActiveIndex()));
  if (work == nullptr || work->work32 == nullptr) return;
  const CLevelTableInfo level = LinesLevel(low, mid, high);
  // The output goes to the work image. The layer's pixels and the undo ring stay as they were, so
  // dropping the preview needs no restoring.
  FilterExtractingLines(&info, &level, *work->work32);
}

void CorvanMobile::FilterLines(int low, int mid, int high) {
  CDizovEngine* engine = canvas->Core();
  CDizovLayer* layer = engine != nullptr ? engine->ActiveLayer() : nullptr;
  if (layer == nullptr || layer->Type() != LAYER_32BPP) return;
  CFilterInfo info;
  SetMobileFilterInfo(&info, layer->img32, engine, layer);
  // Has to run before the pixels change, and EventFilterAfter once they have; between the two the
  // filter writes straight into the layer's image.
  EventFilterBefore(canvas->Event(), "");
  const CLevelTableInfo level = LinesLevel(low, mid, high);
  FilterExtractingLines(&info, &level, layer->img32);
  EventFilterAfter(canvas->Event());
}

void CorvanMobile::FilterSimple(int kind) {
  CDizovEngine* engine = canvas->Core();
  CDizovLayer* layer = engine != nullptr ? engine->ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  CValueNoiseInfo noise;
  // Seeded from the tick count, so running cloud or sand again gives a different pattern.
  noise.seed = NTick();
  if (kind == 1) noise.SetCloud();
  if (kind == 2) noise.SetSand();
  CFilterInfo info;
  // The depth decides which kinds have an effect: all four on a 32-bit layer, noise and negative
  // on an 8-bit one, negative alone on a 1-bit one. A kind the depth doesn't offer leaves the
  // pixels as they are.
  switch (layer->Type()) {
    case LAYER_32BPP: {
      SetMobileFilterInfo(&info, layer->img32, engine, layer);
      EventFilterBefore(canvas->Event(), "");
      const CDizovControl* control = canvas->manager->control;
      if (kind == 0) FilterMonoY(&info, layer->img32);
      // Noise takes both the foreground and the background colour from the manager's control; the
      // 8-bit case uses their 8-bit counterparts.
      if (kind == 1 || kind == 2) ValueNoise32(&info, layer->img32, control->Color(), control->ColorBG(), &noise);
      if (kind == 3) FilterNegaPosi(&info, layer->img32);
      EventFilterAfter(canvas->Event());
      break;
    }
    case LAYER_8BPP: {
      SetMobileFilterInfo(&info, layer->img8, engine, layer);
      EventFilterBefore(canvas->Event(), "");
      const CDizovControl* control = canvas->manager->control;
      if (kind == 1 || kind == 2) ValueNoise8(&info, layer->img8, TBpp8{control->Color8()}, TBpp8{control->ColorBG8()}, &noise);
      if (kind == 3) FilterNegaPosi(&info, layer->img8);
      EventFilterAfter(canvas->Event());
      break;
    }
    case LAYER_1BPP: {
      SetMobileFilterInfo(&info, layer->img1, engine, layer);
      EventFilterBefore(canvas->Event(), "");
      if (kind == 3) FilterNegaPosi(&info, layer->img1);
      EventFilterAfter(canvas->Event());
      break;
    }
    default:
      break;
  }
}

// ---- Transforms ----

void CorvanMobile::BeginSelectTransform(int kind) {
  CDizovEngine* engine = canvas->Core();
  CDizovLayer* layer = engine != nullptr ? engine->ActiveLayer() : nullptr;
  if (layer == nullptr || kind < 0 || kind > 3) return;
  CDizovViewFloating* floating = canvas->View()->Floating();
  // A running transform is left alone and not restarted, so a second call can't discard what the
  // user has already moved.
  if (floating->TransformMode() || layer->Type() == LAYER_VECTOR) return;
  // An empty raster layer has nothing to lift. Flat cells count as content, so a layer filled with
  // one colour passes. Other types, such as folders, aren't tested for content and go on.
  if ((layer->Type() == LAYER_32BPP && !CellsHold(layer->img32, true)) ||
      (layer->Type() == LAYER_8BPP && !CellsHold(layer->img8, true)) ||
      (layer->Type() == LAYER_1BPP && !CellsHold(layer->img1, true))) {
    return;
  }
  switch (kind) {
    case 0:
      floating->BeginTransform();
      break;
    case 1:
    case 2:
      floating->BeginTransformFree();
      // Set for both kinds, so that a perspective setting from an earlier transform can't linger
      // when kind 1 starts.
      floating->SetPerspective(kind == 2);
      break;
    default:
      floating->BeginTransformMesh();
      break;
  }
  canvas->OnUpdateViewDirty();
}

bool CorvanMobile::CancelSelectTransform() {
  CDizovViewFloating* floating = canvas->View()->Floating();
  if (!floating->TransformMode()) return false;
  // The layers get their content back before the mode ends, the same order as in
  // CorvanTransform::Cancel.
  floating->RestoreFloating();
  floating->EndTransform();
  canvas->OnUpdateViewDirty();
  return true;
}

bool CorvanMobile::DoneSelectTransform(TPixelGetFilter filter) {
  if (!canvas->View()->Floating()->TransformMode()) return false;
  // Reduces the command's flags to a yes or no. False therefore means either that no transform was
  // running or that the command reported nothing to refresh.
  return EventLayerTransform(canvas->Event(), filter, true, nullptr) != 0;
}

// ---- Undo ----

int CorvanMobile::OnUndo() {
  // Undo demands a place for the kind of step it ran; hosts of this interface get only the return
  // value.
  int kind = 0;
  return CDizovUndoAct::Undo(canvas->Core(), canvas->View(), canvas->Data()->undo, &kind);
}

int CorvanMobile::OnRedo() {
  int kind = 0;
  return CDizovUndoAct::Redo(canvas->Core(), canvas->View(), canvas->Data()->undo, &kind);
}

// Data is tested so that a host can ask for the button state while there is no document.
bool CorvanMobile::CanUndo() const { return canvas->Data() != nullptr && canvas->Data()->undo->CanUndo(); }
bool CorvanMobile::CanRedo() const { return canvas->Data() != nullptr && canvas->Data()->undo->CanRedo(); }

// ---- CorvanUtil ----

void CorvanUtil::SetToolBrushPen(CDizovTool* tool) { tool->SetBrushPen(); }
void CorvanUtil::SetToolBrushErase(CDizovTool* tool) { tool->SetBrushEraser(); }
void CorvanUtil::SetToolFillRect(CDizovTool* tool) { tool->SetFillRect(); }
void CorvanUtil::SetToolFillEllipse(CDizovTool* tool) { tool->SetFillEllipse(); }
void CorvanUtil::SetToolGrad(CDizovTool* tool) { tool->SetGrad(); }
void CorvanUtil::SetToolSelectRect(CDizovTool* tool) { tool->SetSelectRect(); }
void CorvanUtil::SetToolSelectEllipse(CDizovTool* tool) { tool->SetSelectEllipse(); }
void CorvanUtil::SetToolSelectLasso(CDizovTool* tool) { tool->SetSelectLasso(); }
void CorvanUtil::SetToolHand(CDizovTool* tool) { tool->SetViewMove(); }
bool CorvanUtil::IsToolBrushPen(const CDizovTool* tool) { return tool->IsBrushPen(); }
bool CorvanUtil::IsToolHand(const CDizovTool* tool) { return tool->IsViewMove(); }
// The colour and brush shortcuts act on the manager from AM(). A CorvanMobile built on another
// manager isn't affected, and its FilterSimple uses that manager's colours.
void CorvanUtil::SetForeColor(TBpp32 color) { AM()->control->SetColor(color); }
void CorvanUtil::SetBGColor(TBpp32 color) { AM()->control->SetColorBG(color); }
TBpp32 CorvanUtil::ForeColor() { return AM()->control->Color(); }
TBpp32 CorvanUtil::BGColor() { return AM()->control->ColorBG(); }
void CorvanUtil::SetBrush(CBrushInfo* brush) { AM()->control->SetBrushInfo(brush); }

}  // namespace kelm
