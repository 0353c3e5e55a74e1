// The stroke handler's start tests, engine set-up and drawing passes.
#include "dizov/input/event_brush.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush_target.h"
#include "dizov/input/event_handlers.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_symmetry.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/win/key_name.h"

namespace kelm {

namespace {

constexpr uint16_t kVkShift = 0x10, kBrushVkCtrl = 0x11, kVkAlt = 0x12, kBrushVkNonConvert = 0x1D,
                   kBrushVkSpace = 0x20, kVkA = 0x41;
constexpr uint64_t kCurveSettleMs = 300;

bool BrushHeld(uint16_t vk) { return IsKeydown(vk); }

}  // namespace

CDizovEventBrush::CDizovEventBrush(CDizovEvent* o) : owner(o) {}

// Gives up stroke ownership on destruction; otherwise the global pointer would keep naming a
// destroyed handler and CanBeginBrush would refuse strokes on the other canvases.
CDizovEventBrush::~CDizovEventBrush() { ReleaseStrokeOwner(this); }

// ---- Start tests ----

int CDizovEventBrush::DrawableType() const {
  // The first reason found wins: an invisible layer reports hidden even if it is also locked, and
  // the brush type is checked last. Draw repeats this test for each incoming point, so a layer
  // that becomes locked or busy in mid-stroke takes no further points.
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return DRAWABLE_HIDDEN;
  const int i = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  if (!e->LayerVisible(i)) return DRAWABLE_HIDDEN;
  if (e->LayerLocked(i)) return DRAWABLE_LOCKED;
  const CDizovLayer* l = e->LayerAt(i);
  if (l != nullptr && l->Processing()) return DRAWABLE_BUSY;
  if (!BrushTypeOK()) return DRAWABLE_TYPE;
  return DRAWABLE_OK;
}

// Answers whether the current brush can draw at the target's depth. Pen mode works at depth 8
// whatever the active layer is; outside it, a tool that is not a brush pen passes without a depth
// test.
bool CDizovEventBrush::BrushTypeOK() const {
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr || owner->control == nullptr) return false;
  const CBrushInfo* info = owner->control->Brush().Info();
  if (info == nullptr) return false;
  int depth = 0;
  if (e->system->selectPenMode) {
    depth = 8;
  } else {
    if (!e->tool->IsBrushPen()) return true;
    if (const CDizovLayer* l = e->ActiveLayer()) {
      // These tests are not exclusive and the last match wins. An 8-bit layer whose mask is being
      // operated on therefore ends with 16, not 8, which matches the Set16 call that Bind uses for
      // masks.
      if (l->Is1Bpp()) depth = 1;
      if (l->Is8Bpp()) depth = 8;
      if (l->Is32Bpp() || l->IsPen32()) depth = 32;
      if (l->Is64Bpp() || l->IsPen64()) depth = 64;
      if (l->OpMask()) depth = 16;
    }
  }
  return CDizovBrush::Drawable(info->Type(), depth);
}

bool CDizovEventBrush::DoSnap() const {
  const CDizovEngine* e = owner->Engine();
  return e != nullptr && e->align->brush != CDizovAlign::BRUSH_NONE && owner->control->brushShape == 0;
}

// The curve ruler adds three silent refusals; only blocking keys leave a text in captionSub. When
// no key blocks, captionSub is left as it was, not emptied.
bool CDizovEventBrush::ValidKeyState() const {
  const CDizovEngine* e = owner->Engine();
  if (e != nullptr && e->align->brush == CDizovAlign::BRUSH_CURVE) {
    if (BrushHeld(kBrushVkCtrl)) return false;
    if (!e->align->curveEditFlagB) return false;
    // With curveEllipseTick at 5000, a stroke tried at 5200 is refused (200 < 300) and one tried
    // at 5300 is accepted.
    if (NTick() - e->align->curveEllipseTick < kCurveSettleMs) return false;
  }
  std::wstring text = HeldKeyHint();
  if (text.empty()) return true;
  owner->captionSub = std::move(text);
  return false;
}

// Names are appended in a fixed order, not in the order pressed. Shift counts only while
// brushShape is 0. Ctrl is not listed, because it blocks only under the curve ruler, where
// ValidKeyState tests it separately.
std::wstring CDizovEventBrush::HeldKeyHint() const {
  std::wstring text;
  for (uint16_t vk : {kBrushVkSpace, kVkAlt, kBrushVkNonConvert}) {
    if (BrushHeld(vk)) text += L"[" + NKString(vk) + L"]";
  }
  if (BrushHeld(kVkA)) text += L"[A]";
  if (owner->control->brushShape == 0 && BrushHeld(kVkShift)) text += L"[" + NKString(kVkShift) + L"]";
  return text;
}

namespace {
// Claimed in Draw at a stroke's first point and given up through ReleaseStrokeOwner. It is atomic
// so that testing for a free engine and claiming it happen in one step.
std::atomic<const CDizovEventBrush*> gStrokeOwner{nullptr};
}  // namespace

const CDizovEventBrush* CDizovEventBrush::StrokeOwner() { return gStrokeOwner.load(); }

// Clears the owner only if it is this handler. Destroying or closing a canvas that does not own
// the open stroke leaves the real owner in place, and calling this twice does nothing more.
void ReleaseStrokeOwner(const CDizovEventBrush* handler) {
  const CDizovEventBrush* expected = handler;
  gStrokeOwner.compare_exchange_strong(expected, nullptr);
}

// Only looks at the stroke owner and claims nothing; the claim is made in Draw, which has to check
// again because another handler may have claimed the engine in between. The key test runs early,
// so captionSub can be set even when a later test would have refused the stroke anyway.
bool CDizovEventBrush::CanBeginBrush() const {
  const CDizovEventBrush* strokeOwner = gStrokeOwner.load();
  if (strokeOwner != nullptr && strokeOwner != this) return false;
  if (!ValidKeyState()) return false;
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return false;
  if (!e->tool->IsBrush() && !e->system->selectPenMode) return false;
  if (owner->control->brushShape != 0) return false;
  const int button = owner->mouse->MouseButton();
  if (e->system->rightSpoit && button == 2) return false;
  if (button == 4 || button == 0) return false;
  const CDizovViewFloating* f = owner->view->Floating();
  if (f != nullptr && f->TransformMode()) return false;
  return owner->Editable();
}

// ---- Set-up ----

void CDizovEventBrush::SetBrushFeeling(CBrushStroke* s) {
  const CDizovEngine* e = owner->Engine();
  const CDizovControl* c = owner->control;
  int level = c->brushBuffer;
  // A brush's own correction replaces the control's level when it is zero or more; a negative
  // value means the brush has none. With brushBuffer 5, a brush value of -1 gives 5 and a brush
  // value of 0 gives 0.
  if (s->Info() != nullptr && s->Info()->correction >= 0) level = s->Info()->correction;
  s->SetSmoothCoord(true);
  s->SetSmoothPressure(true);
  const bool ruler = e != nullptr && e->align->brush != CDizovAlign::BRUSH_NONE;
  // With a ruler active and brushShape 0 the level drops to 0, whatever the brush or the control
  // asked for. Other shapes keep their level even with a ruler.
  s->correction = (!ruler || c->brushShape != 0) ? level : 0;
  if (c->brushBezier == 1) s->catmullRom = true;
  if (c->brushBezier == 0) s->catmullRom = false;
  // Brushes carry no interpolation setting of their own, so the switch decides.
}

// Puts the shared engine into a known state for the new stroke. Pattern, eraser flag and symmetry
// are reset first, since the previous stroke may have come from another canvas or tool. The type
// is then assigned in layers, brush, stamp, eraser, pen mode, and each later step may replace the
// earlier one, so their order matters.
bool CDizovEventBrush::SetDizovBrush(CDizovBrush& b, bool eraser) const {
  const CDizovEngine* e = owner->Engine();
  const CDizovControl* c = owner->control;
  const CBrushInfo* info = c->Brush().Info();
  NRandSeed(NTick() * 10);
  b.SetStampPattern(nullptr, nullptr, nullptr);
  b.SetTmpEraser(false);
  b.SetSymmetry(CDizovControl::g_symmBrush);
  bool wish = c->colorTrans;
  // An eraser is wanted if the control draws transparent, the eraser key state is on, the caller
  // passes eraser (Draw does so for a negative altitude), or the brush's first stroke draws
  // transparent. One of these is enough.
  if (!wish) wish = owner->keyState->OnBrushEraser() || eraser;
  if (info != nullptr && info->unified.stroke[0].DrawColorTrans()) wish = true;
  if (info != nullptr) b.SetType(info->Type());
  if (e->tool->IsBrushStamp()) {
    if (c->brushStampMode == 0) b.SetType(BRUSH_STAMP);
    if (c->brushStampMode == 1) {
      b.SetType(BRUSH_PATTERN);
      b.SetStampPattern(c->stampImage32, c->stampImage8, c->stampImage1);
    }
  }
  if (wish) {
    b.SetTmpEraser(true);
    if (b.TypeTmpEraser()) b.SetType(BRUSH_ERASE);
  }
  if (e->system->selectPenMode) {
    // Restores the brush's own type, undoing a stamp, pattern or BRUSH_ERASE type chosen above.
    // The temporary-eraser flag is not undone, so an eraser wish made above still holds in pen
    // mode.
    if (info != nullptr) b.SetType(info->Type());
    if (e->system->selectPenErase == 1) b.SetTmpEraser(true);
  }
  return true;
}

// Starts from the control's values, lets the brush override them, and lets pen mode override both
// at the end. A null info leaves the size and opacity already in u unchanged.
void CDizovEventBrush::SetDizovBrushUpdateInfo(CDizovBrushUpdateInfo& u, const CBrushInfo* info,
                                               const CDizovControl* c, const CDizovBrush* b) const {
  const CDizovEngine* e = owner->Engine();
  u.colorFore = c->Color();
  u.colorBG = c->ColorBG();
  u.tmpEraser = b->TmpEraser();
  u.pressGamma = 1.0;
  if (info != nullptr) {
    u.size = info->Size();
    u.opacity = info->opacity;
  }
  u.antiAlias = c->brushAA;
  if (info != nullptr && !info->IsUnified()) {
    // Only an explicit on or off replaces the control's setting; another value keeps brushAA.
    const int aa = info->unified.stroke[0].aa;
    if (aa == CBrushUnifiedStroke::AA_ON) u.antiAlias = true;
    if (aa == CBrushUnifiedStroke::AA_OFF) u.antiAlias = false;
  }
  if (info != nullptr && !info->IsUnified() && info->unified.stroke[0].DrawColorSpec()) {
    u.colorFore = info->unified.stroke[0].strokeColorSpec;
  }
  // Has to follow the general size assignment, which it replaces for this one type.
  if (info != nullptr && info->Type() == BRUSH_DOT_AA) u.size = info->property.dotSize;
  if (e != nullptr && e->system->selectPenMode) {
    const bool erase = e->system->selectPenErase == 1 || owner->keyState->OnBrushEraser();
    u.colorFore = TBpp32::FromValue(erase ? 0xFFFFFFFFu : 0xFF000000u);
    u.antiAlias = c->selectPenAA;
  }
}

// ---- Targets and offsets ----

void CDizovEventBrush::DrawBuffer(const CDizovSystem* system, const CDizovLayer* layer,
                                  bool& toLayer, bool& toSelectionPen, bool& toMask) const {
  // Exactly one flag comes out true: pen mode first, then the mask, then the layer. A null layer
  // also ends as toLayer, which is why the offset methods test the layer for null there; toMask
  // already implies a layer with a mask.
  toLayer = toSelectionPen = toMask = false;
  if (system->selectPenMode) {
    toSelectionPen = true;
  } else if (layer != nullptr && layer->HasMask() && layer->OpMask()) {
    toMask = true;
  } else {
    toLayer = true;
  }
}

CDizovEventBrush::TTarget CDizovEventBrush::Target(const CDizovLayer* layer) const {
  const CDizovEngine* e = owner->Engine();
  if (e == nullptr) return TARGET_NONE;
  bool toLayer = false, toSelect = false, toMask = false;
  DrawBuffer(e->system, layer, toLayer, toSelect, toMask);
  return toSelect ? TARGET_SELECT : toMask ? TARGET_MASK : TARGET_LAYER;
}

// Converts an image point to target coordinates in place. With a layer offset of (10, 20), image
// point (15, 50) becomes (5, 30). Selection points stay unchanged, as the selection lies in image
// coordinates.
void CDizovEventBrush::ApplyOffset(const CDizovSystem* system, const CDizovLayer* layer,
                                   CStrokePoint* p) const {
  bool toLayer = false, toSelect = false, toMask = false;
  DrawBuffer(system, layer, toLayer, toSelect, toMask);
  if (toLayer && layer != nullptr) {
    p->x -= layer->OfsX();
    p->y -= layer->OfsY();
  } else if (toMask) {
    p->x -= layer->Mask()->OfsX();
    p->y -= layer->Mask()->OfsY();
  }
}

// The exact inverse of ApplyOffset as long as mode, layer and offsets are the same for both calls.
// Needed wherever stored stroke points have to be measured on screen.
void CDizovEventBrush::RevertOffset(const CDizovSystem* system, const CDizovLayer* layer,
                                    CStrokePoint* p) const {
  bool toLayer = false, toSelect = false, toMask = false;
  DrawBuffer(system, layer, toLayer, toSelect, toMask);
  if (toLayer && layer != nullptr) {
    p->x += layer->OfsX();
    p->y += layer->OfsY();
  } else if (toMask) {
    p->x += layer->Mask()->OfsX();
    p->y += layer->Mask()->OfsY();
  }
}

// Each target is bound together with its own copy image, copySelect or copyLM here, while layers
// are passed on by depth. With withPlacement false, the offset and alpha protection set by an
// earlier call remain in the engine.
bool CDizovEventBrush::Bind(CDizovEngine* e, CDizovLayer* l, TTarget target, int depth,
                            bool withPlacement) {
  CDizovBrush* b = owner->control->dizovBrush.get();
  CBrushInfo* info = owner->control->Brush().Info();
  CDizovSelect* sel = e->CurrentSelect();
  switch (target) {
    case TARGET_SELECT:
      if (sel == nullptr) return false;
      if (withPlacement) {
        b->SetLayerOfs(0, 0);
        b->SetProtectAlpha(false);
      }
      // No selection mask is passed here, unlike the other targets: the selection is itself being
      // drawn and must not limit its own change.
      b->Set8(e, &sel->mask, &e->copySelect, nullptr, &e->density, info);
      return true;
    case TARGET_MASK:
      if (withPlacement) {
        b->SetLayerOfs(l->Mask()->OfsX(), l->Mask()->OfsY());
        b->SetProtectAlpha(false);
      }
      b->Set16(e, &l->Mask()->image, &e->copyLM, sel != nullptr ? sel->GetMask() : nullptr, &e->density,
               info);
      return true;
    case TARGET_LAYER:
      if (withPlacement) {
        b->SetLayerOfs(l->OfsX(), l->OfsY());
        b->SetProtectAlpha(l->ProtectAlpha());
      }
      return BindLayerDepth(b, e, l, depth, sel != nullptr ? sel->GetMask() : nullptr, info);
    default: return false;
  }
}

void CDizovEventBrush::RefreshView(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  // The tiles have to be marked dirty first, because ShowView redraws only what is already marked.
  owner->view->AddDirty(x, y, w, h);
  ShowView(x, y, w, h);
}

void CDizovEventBrush::ShowView(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  DizovBench()->Begin(BENCH_BRUSH_VIEW);
  owner->view->UpdateViewPart(x, y, w, h);
  if (dirtyObserver_ != nullptr) dirtyObserver_(dirtyContext_, NRECT(x, y, w, h));
  DizovBench()->End(BENCH_BRUSH_VIEW);
}

// ---- Point input ----

int CDizovEventBrush::Draw(CStrokePoint p, bool force, bool allowUpdate) {
  // Without force, points that arrive after the button is released are dropped.
  if (!force && !owner->mouse->MouseDown()) return 0;
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  if (e == nullptr || c == nullptr || !c->dizovBrush) return 0;
  CDizovLayer* l = e->ActiveLayer();
  CBrushStroke& stroke = c->Brush();
  CBrushInfo* info = stroke.Info();
  if (l == nullptr || info == nullptr || DrawableType() != DRAWABLE_OK) return 0;
  // Pen mode skips the layer's brush test because it draws into the selection, not the layer.
  if (!e->system->selectPenMode && !e->CanBrush(info->TypeEraseThrough(), info->IsLiquify())) return 0;
  if (info->IsProgram() && info->property.scriptBase && BrushHeld(kBrushVkCtrl)) return 0;
  CDizovBrush& b = *c->dizovBrush.get();
  b.SetAlign(e->align);
  // An empty stroke marks the first point, so all per-stroke state is set up here, once, before
  // anything is added to the stroke.
  if (stroke.Num() == 0) {
    const CDizovEventBrush* expected = nullptr;
    // The exchange succeeds when no stroke is open. If it fails, expected holds the current owner,
    // and the point is refused only when that is another handler.
    if (!gStrokeOwner.compare_exchange_strong(expected, this) && expected != this) return 0;
    delayUpdate = false;
    brushing = true;
    snapRedrawn = false;
    rawInput.Clear();
    refreshCount_ = 0;
    lastPoint = p;
    drawnPoints.clear();
    SetBrushFeeling(&stroke);
    SetDizovBrush(b, p.altitude < 0);
    SetDizovBrushUpdateInfo(updateInfo, info, c, &b);
    owner->ClearDensityInBrush_Begin(e, info);
    b.UpdateSeed();
    // The engine's copy must show the active layer before the first dab; it is renewed only when
    // it still belongs to another layer.
    if (e->copyLayerID != l->ID()) e->UpdateCopy();
    snap.Init(e->align, p.x, p.y, l->OfsX(), l->OfsY());
  }
  // Stored before the pressure scaling and the offset, so rawInput keeps the input exactly as it
  // came.
  rawInput.points.push_back(p);
  // The stroke is still empty here, so this affects the first point only: a pressure of 0.8
  // becomes 0.28.
  if (stroke.Num() == 0 && c->tabletPCPen) p.pressure *= kPointerPenFirstPressure;
  owner->mouse->lastBrushPoint.x = p.x;
  owner->mouse->lastBrushPoint.y = p.y;
  ApplyOffset(e->system, l, &p);
  p.speed = 0;
  if (!drawnPoints.empty()) {
    // Both points go back to image and then client coordinates, so speed follows the hand's
    // movement on screen whatever the zoom. A movement of 15 client pixels gives 0.5, and 30 or
    // more gives 1. The comparison point is the one stroke.Add returned, not the raw input.
    CStrokePoint a = p, z = drawnPoints.back();
    RevertOffset(e->system, l, &a);
    RevertOffset(e->system, l, &z);
    double ax = 0, ay = 0, zx = 0, zy = 0;
    owner->view->ImageToClient(a.x, a.y, &ax, &ay);
    owner->view->ImageToClient(z.x, z.y, &zx, &zy);
    const double d = std::hypot(ax - zx, ay - zy);
    p.speed = std::clamp(d / kSpeedDivisor, 0.0, 1.0);
  }
  snap.Gets(e->align, p, lastPoint, segment_);
  lastPoint = p;
  DrawPoints(segment_, allowUpdate);
  return 0;
}

void CDizovEventBrush::DrawPoints(std::vector<CStrokePoint>& list, bool allowUpdate) {
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  if (list.empty() || e == nullptr || c == nullptr || !c->dizovBrush) return;
  CDizovLayer* l = e->ActiveLayer();
  CBrushStroke& stroke = c->Brush();
  CBrushInfo* info = stroke.Info();
  if (l == nullptr || info == nullptr) return;
  CDizovAlign* align = e->align;
  const int ruler = align->brush;
  // The circle and curve rulers are handled by the snap object, which has already produced the
  // points in the list, so they are not snapped again here.
  const bool precalc = ruler == CDizovAlign::BRUSH_CIRCLE || ruler == CDizovAlign::BRUSH_CURVE;
  if (ruler != CDizovAlign::BRUSH_NONE && !precalc && c->brushShape == 0) {
    // Waits until the stroke has three points and has moved far enough on screen, then calls
    // SnapRedraw once; snapRedrawn blocks a repeat until the next stroke. A movement of 9 across
    // and 12 down is exactly 15 and already counts.
    if (IsRedrawRuler(ruler) && stroke.Num() >= 3 && !snapRedrawn) {
      CStrokePoint first = stroke.points.front(), last = list.back();
      RevertOffset(e->system, l, &first);
      RevertOffset(e->system, l, &last);
      double fx = 0, fy = 0, lx = 0, ly = 0;
      owner->view->ImageToClient(first.x, first.y, &fx, &fy);
      owner->view->ImageToClient(last.x, last.y, &lx, &ly);
      if (std::hypot(lx - fx, ly - fy) >= SNAP_DISTANCE) {
        SnapRedraw();
        snapRedrawn = true;
      }
    }
    Snap(list.back());
  }
  CDizovBrush& b = *c->dizovBrush.get();
  const CDizovViewInfo* vi = owner->view->Info();
  // Set on each call, since the view may have been rotated or zoomed since the last points.
  b.SetCanvas(e->Width(), e->Height(), e->Dpi(), vi->Rot(), vi->Zoom());
  ProgramParamBase(b, info);
  // Points are added to the stroke whether or not this pass draws. With the brush thread on and
  // delayUpdate set, a call 60 ms after the last pass only stores its points, and one after 100 ms
  // draws them all.
  const uint64_t now = NTick();
  const bool update =
      allowUpdate && (!e->system->brushThread || !delayUpdate || now - lastUpdateTick > kThrottleMs);
  for (CStrokePoint& p : list) {
    CStrokePoint out;
    stroke.Add(p, out);
    drawnPoints.push_back(out);
  }
  // A pass held back by the throttle is drawn with the next one: the engine's dabs do not
  // depend on where passes split the stroke, so the pixels never depend on the clock.
  if (!update) return;
  lastUpdateTick = now;
  const TTarget target = Target(l);
  // The dirty grid must match the target's size: the layer, the whole image for a selection, or
  // the mask. The lower limit of 1 keeps an empty target from giving a grid of size zero.
  int w = l->Width(), h = l->Height();
  if (target == TARGET_SELECT) w = e->Width(), h = e->Height();
  if (target == TARGET_MASK) w = l->Mask()->Width(), h = l->Mask()->Height();
  w = std::max(w, 1), h = std::max(h, 1);
  if (!passDirty_) passDirty_ = std::make_unique<CDirtyRect>();
  // Each pass leaves the grid clean (below); it is cleared whole only for a new stroke or a
  // target of another size.
  if (drawnIndex == 0 || passDirty_->Width() != w || passDirty_->Height() != h) {
    passDirty_->Resize(w, h, kDirtyCell, true);
  }
  NRECT r;
  const int depth = LayerDepth(l);
  DizovBench()->Begin(BENCH_BRUSH_DRAW);
  const bool drew =
      Bind(e, l, target, depth, true) && b.UpdateCurrent(&stroke, &updateInfo, drawnIndex, &r, passDirty_.get());
  // Advances even when nothing was drawn, so the next pass begins with the points added after this
  // one and does not repeat earlier dabs.
  drawnIndex = stroke.Num();
  DizovBench()->End(BENCH_BRUSH_DRAW);
  if (refreshTick_ == 0) refreshTick_ = now;  // the stroke's first pass starts the frame clock
  if (drew) {
    // Only the first pass after a refresh sizes and empties the pending grid; later passes add to
    // it until the next refresh takes everything together.
    if (!refreshPending_.load(std::memory_order_relaxed)) {
      if (!pendingDirty_) pendingDirty_ = std::make_unique<CDirtyRect>();
      pendingDirty_->Resize(w, h, kDirtyCell, true);
      pendingRect_.SetNull();
      refreshLayer_ = l->ID();
    }
    pendingRect_.Add(&r);
    HandOverPassCells(*passDirty_, r, *pendingDirty_);
    // Stored after the rectangle and cells are written; the release order pairs with the acquire
    // loads, so whoever sees the flag set also sees those writes.
    refreshPending_.store(true, std::memory_order_release);
    if (passObserver_ != nullptr) passObserver_(passContext_, r);
  } else {
    passDirty_->Clear();
  }
  const uint64_t end = NTick();
  // Throttling stays on for the rest of the stroke once a single pass reaches the limit; Draw
  // turns it off at the next stroke's first point.
  if (end - now >= kSlowPassMs) delayUpdate = true;
  FlushRefreshAt(end, true);
}

void HandOverPassCells(CDirtyRect& pass, const NRECT& r, CDirtyRect& pending) {
  // The engine's drawn rectangle bounds the rectangles of every cell it marked, so the cells
  // under it hold all the pass marked: one walk over them hands them to the pending grid (a pass
  // inside one cell hands its whole rectangle) and leaves the grid clean for the next pass,
  // instead of listing the whole grid's cells and then clearing these. Both grids have 128-pixel
  // cells and each rectangle handed lies in the cell (x, y) (r, of a pass inside one cell, once
  // clipped to it), so it is marked there directly, clipped as Add clips it, instead of through
  // Add's search for the cells under it.
  NRECT cells = r;
  // Turns pixels into cell indices: a rectangle covering pixels 100 to 159 across touches columns
  // 0 and 1.
  cells.AlignDiv(CDizovEventBrush::kDirtyCell);
  const bool one = cells.width == 1 && cells.height == 1;
  if (one) pending.SetDirty(cells.x, cells.y, &r);
  for (int y = cells.y; y < cells.Bottom(); ++y) {
    for (int x = cells.x; x < cells.Right(); ++x) {
      const CDirtyRect::DirtyInfo* cell = pass.Tile(x, y);
      if (cell == nullptr) continue;
      if (!one && cell->dirty && !cell->rect.IsNull()) pending.SetDirty(x, y, &cell->rect);
      pass.ClearTile(x, y);
    }
  }
}

namespace {
std::atomic<uint64_t> gRefreshFrameMs{CDizovEventBrush::kRefreshFrameMs};
}  // namespace

void CDizovEventBrush::SetRefreshFrameMs(uint64_t ms) {
  // Zero restores the default, so a frame length of zero cannot be set.
  gRefreshFrameMs.store(ms == 0 ? kRefreshFrameMs : ms, std::memory_order_relaxed);
}

uint64_t CDizovEventBrush::RefreshFrameMs() { return gRefreshFrameMs.load(std::memory_order_relaxed); }

bool CDizovEventBrush::FlushRefresh(bool dueOnly) {
  // Spares the clock read when nothing waits; FlushRefreshAt tests the flag again because
  // DrawPoints calls it directly.
  if (!refreshPending_.load(std::memory_order_acquire)) return false;
  return FlushRefreshAt(NTick(), dueOnly);
}

bool CDizovEventBrush::FlushRefreshAt(uint64_t now, bool dueOnly) {
  if (!refreshPending_.load(std::memory_order_acquire)) return false;
  // With a 33 ms frame and the last refresh at 1000, a call at 1020 waits and one at 1033
  // refreshes. Without dueOnly the time is ignored.
  if (dueOnly && now - refreshTick_ < RefreshFrameMs()) return false;
  // Cleared before the layer check, so cells of a layer that is no longer active are dropped, not
  // retried, and the next drawing pass starts a new pending grid.
  refreshPending_.store(false, std::memory_order_release);
  CDizovEngine* e = owner->Engine();
  CDizovControl* c = owner->control;
  CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  CBrushInfo* info = c != nullptr ? c->Brush().Info() : nullptr;
  // The cells belong to the layer the passes drew into; another layer now active has no use
  // for them.
  if (l == nullptr || info == nullptr || !c->dizovBrush || l->ID() != refreshLayer_) return false;
  RefreshPass(e, l, Target(l), LayerDepth(l), pendingRect_, info->TypeEraseThrough(), pendingDirty_.get());
  pendingRect_.SetNull();
  refreshTick_ = now;
  ++refreshCount_;
  return true;
}

void CDizovEventBrush::RefreshPass(CDizovEngine* e, CDizovLayer* l, TTarget target, int depth, NRECT r,
                                   bool eraseThrough, CDirtyRect* dirty) {
  CDizovBrush& b = *owner->control->dizovBrush.get();
  if (target == TARGET_SELECT) {
    CDizovSelect* sel = e->CurrentSelect();
    // The selection is in image coordinates, so the rectangle needs no offset for the view. Its
    // own update runs only while the view is zoomed out.
    if (owner->view->Info()->Zoom() < 1.0 && sel != nullptr) sel->OnUpdate(r);
    if (r.width > 0 && r.height > 0) RefreshView(r.x, r.y, r.width, r.height);
    return;
  }
  if (target == TARGET_MASK) {
    CDizovLayerMask* m = l->Mask();
    m->OnUpdate(&r);
    NRECT lr = r;
    lr.Move(-m->OfsX(), -m->OfsY());
    l->OnUpdateBrush(&lr);
    RefreshView(r.x + m->OfsX(), r.y + m->OfsY(), r.width, r.height);
    return;
  }
  if (r.width <= 0 || r.height <= 0) return;
  if (depth == 32 && l->Effect().Type() > 0) {
    const int g = l->Effect().WcPixel();
    r.x -= g, r.y -= g, r.width += 2 * g, r.height += 2 * g;
  }
  // Takes a rectangle in layer coordinates. The layer gets it as it is, while the engine gets it
  // moved into image coordinates. At depth 8 the halftone is then updated over the same area.
  auto levels = [&](const NRECT& q, bool toEngine) {
    DizovBench()->Begin(BENCH_BRUSH_MM);
    if (toEngine) {
      NRECT moved = q;
      moved.Move(l->OfsX(), l->OfsY());
      e->OnUpdateBrush(&moved);
    } else {
      l->OnUpdateBrush(&q);
    }
    DizovBench()->End(BENCH_BRUSH_MM);
    if (depth == 8) {
      DizovBench()->Begin(BENCH_BRUSH_HT);
      l->UpdateHalftone(q);
      DizovBench()->End(BENCH_BRUSH_HT);
    }
  };
  // The grid is used when UseUpdateDirty allows it, so two distant dabs refresh only their own
  // chunks; otherwise the whole bounding rectangle is refreshed at once.
  if (CDizov::UseUpdateDirty(dirty, b.SingleSymm())) {
    dirty->GetRectsMinChunk(chunks_);
    // Levels and view dirt first for every chunk, then the view: a display tile spans several
    // chunks when zoomed out, and redrawn chunk by chunk it was rendered once per chunk, each
    // time undone by the next chunk's dirt. Now each is rendered once, from the final levels.
    for (const NRECT& q : chunks_) {
      levels(q, false);
      owner->view->AddDirty(q.x + l->OfsX(), q.y + l->OfsY(), q.width, q.height);
    }
    for (const NRECT& q : chunks_) ShowView(q.x + l->OfsX(), q.y + l->OfsY(), q.width, q.height);
  } else {
    levels(r, eraseThrough && depth != 1);
    RefreshView(r.x + l->OfsX(), r.y + l->OfsY(), r.width, r.height);
  }
}

}  // namespace kelm
