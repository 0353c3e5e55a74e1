/*
 * Turns a window's pointer, wheel, key and timer input into calls on one event object and one
 * view, over document data that the manager creates or shares. The pointers that are down are kept
 * in a list in order of arrival: a lone pointer drives the event's mouse calls, two or more drive
 * the pinch, and a short gesture of two or three can undo or redo. Results are refresh flags,
 * or-ed together along the way. The view and the event are made only when the manager supplied
 * data, so entries test one of these pointers before they use the others.
 */
#include "dizov/input/corvan_canvas.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "kelm/image/view_draw.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_tile_cache.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/tablet.h"

namespace kelm {

namespace {

// Numbers the canvases of the process from 0; atomic, so two canvases made at once still get
// different serials.
std::atomic<int32_t> gSerial{0};
std::atomic<CorvanCanvas::TPackedOpener> gPackedOpener{nullptr};

constexpr int kUndoFlags = 0x100;

}  // namespace

// Returns the opener that was set before, so a caller can put it back. With null set, OpenFile
// answers false.
CorvanCanvas::TPackedOpener CorvanCanvas::SetPackedOpener(TPackedOpener opener) {
  return gPackedOpener.exchange(opener);
}

CorvanCanvas::CorvanCanvas(CorvanManager* m) : manager(m), data(m->CreateData()), serial(gSerial++) {
  InitViewEvent();
}

// Joins a document that another canvas already uses. The destructor hands the data back through
// FreeData for both constructors, so each canvas must take its data from the manager exactly once.
CorvanCanvas::CorvanCanvas(CorvanManager* m, CorvanData* shared)
    : manager(m), data(m->ReferenceData(shared)), serial(gSerial++) {
  InitViewEvent();
}

// Taken down in reverse of the building order: the event was given the view, and both were given
// parts of the data. The manager is called last, so it must outlive its canvases.
CorvanCanvas::~CorvanCanvas() {
  delete event;
  delete view;
  manager->FreeData(data);
}

void CorvanCanvas::InitViewEvent() {
  // Without data the view and the event are not created; the null tests in the entries rest on
  // this.
  if (data == nullptr) return;
  view = new CDizovView(data->engine);
  event = new CDizovEvent(view, data->undo, manager->control, manager->tablet);
  touches.clear();
  pinching = false;
  lastMultiTouchDraw = 0;
  penHovering = false;
  pointerCount = 0;
  lastFingerRelease = lastPenRelease = 0;
  mouseGuard = kMouseGuardMs;
  firstTouchTick = secondTouchTick = thirdTouchTick = 0;
  maxTouches = 0;
  mouseDownCount = brushCancelCount = ignoreMouseCount = 0;
  wheelRemainder = 0;
  InitMtPos();
  pinchCentreX = pinchCentreY = 0;
  viewCache.Free();
  viewSnapshot.Free();
  viewCacheMs = 0;
  viewCacheEditId = -1;
  viewCacheSelect = true;
  viewCacheScale = 1.0;
  sizeCache = 0;
  // No undo position of 0 or more equals -1, so the first UpdateSizeCache computes the size.
  sizeCacheStamp = -1;
}

CDizovEngine* CorvanCanvas::Core() const { return data != nullptr ? data->engine : nullptr; }

// ---- Document ----

void CorvanCanvas::Initialize(int width, int height, TLayerType type, int dpi) {
  if (data == nullptr) return;
  data->engine->Initialize(width, height, type);
  data->engine->SetDpi(dpi);
  data->engine->SetLC(type);
}

void CorvanCanvas::SetCore(CDizovEngine* engine) {
  if (data == nullptr) return;
  // The data and the view are each told of the engine; updating just one would leave them on
  // different documents.
  data->SetCore(engine);
  view->SetCore(engine);
}

// The extension is lower-cased before the comparison and includes its dot: "A.VLP" passes, "vlp"
// without a dot does not.
bool CorvanCanvas::CanOpenFile(const std::wstring& path) const { return GetFileExtLower(path) == L".vlp"; }

bool CorvanCanvas::OpenFile(const std::wstring& path) {
  if (data == nullptr || !CanOpenFile(path)) return false;
  // Loaded once, so the null test and the call use the same pointer even if another opener is set
  // in between.
  const TPackedOpener open = gPackedOpener.load();
  return open != nullptr && open(data->engine, path);
}

uint64_t CorvanCanvas::Size() const {
  if (data == nullptr) return 0;
  uint64_t size = data->engine->Size() + view->SizeView();
  if (view->GPU() != nullptr) size += uint64_t(view->GPU()->CacheMB() * 1024 * 1024);
  // A negative undo size counts as 0; converted to unsigned as it is, it would become an enormous
  // number.
  return size + uint64_t(std::max<int64_t>(0, data->undo->Size()));
}

// The undo position serves as the change stamp: the sum is recomputed only when the position
// differs from the one last seen, and true tells the caller that the cached number is new.
bool CorvanCanvas::UpdateSizeCache() {
  if (data == nullptr || data->undo->position == sizeCacheStamp) return false;
  sizeCache = Size();
  sizeCacheStamp = data->undo->position;
  return true;
}

void CorvanCanvas::HeapSecure() {
  if (data == nullptr) return;
  if (view->GPU() != nullptr) view->GPU()->Clear();
  data->undo->Clear();
}

// ---- Pointers ----

const CorvanCanvas::TouchEvent* CorvanCanvas::GetTouch(int index) const {
  return index >= 0 && index < int(touches.size()) ? &touches[size_t(index)] : nullptr;
}

// The pointer leads into the touches vector, so it is good only until a pointer is added or
// removed. TouchRemove ends the life of what this returned.
CorvanCanvas::TouchEvent* CorvanCanvas::FindTouch(int id) {
  const int i = TouchIndex(id);
  return i < 0 ? nullptr : &touches[size_t(i)];
}

CorvanCanvas::TouchEvent* CorvanCanvas::FindMouse() {
  for (TouchEvent& t : touches) {
    if (IsMouse(t.type)) return &t;
  }
  return nullptr;
}

bool CorvanCanvas::TouchExists(TouchType type) const {
  return std::any_of(touches.begin(), touches.end(), [&](const TouchEvent& t) { return t.type == type; });
}

// Presses append and removals keep the order, so index 0 is the pointer that has been down
// longest; OnTouchMove relies on that for hovering. An id that is not down gives -1.
int CorvanCanvas::TouchIndex(int id) const {
  for (size_t i = 0; i < touches.size(); ++i) {
    if (touches[i].id == id) return int(i);
  }
  return -1;
}

void CorvanCanvas::TouchRemove(int id) {
  const int i = TouchIndex(id);
  if (i >= 0) touches.erase(touches.begin() + i);
}

// Maps a pointer to a mouse button: 1 left, 2 right, 4 middle, 0 none. A finger keeps the starting
// value, 1 when single-touch painting is on and 0 otherwise; an id that is not down gets that
// value too.
int CorvanCanvas::GetButtonType(int id) const {
  int button = manager->GetSingleTouchPaint() ? 1 : 0;
  for (const TouchEvent& t : touches) {
    if (t.id != id) continue;
    switch (t.type) {
      case TOUCH_PEN: case TOUCH_MOUSE_LEFT: button = 1; break;
      case TOUCH_PEN_ALT: case TOUCH_MOUSE_RIGHT: button = 2; break;
      case TOUCH_MOUSE_MIDDLE: button = 4; break;
      default: break;
    }
  }
  return button;
}

bool CorvanCanvas::Brushing() const { return event != nullptr && event->brush->Drawing(); }
bool CorvanCanvas::MouseDown() const { return event != nullptr && event->mouse->MouseDown(); }

int CorvanCanvas::OnTouchPress(double x, double y, const CStylusParam& stylus, int id, TouchType type) {
  if (event == nullptr) return 0;
  const uint64_t now = NTick();
  // The first pointer opens a new gesture. Its time and the largest pointer count since then
  // decide in OnTouchRelease whether the gesture was a tap.
  if (touches.empty()) {
    firstTouchTick = now;
    maxTouches = 0;
  }
  if (type == TOUCH_PEN) penHovering = true;
  CDizovEngine* engine = data->engine;
  // Placed ahead of the early returns below, so a press that is then ignored still passes through
  // here.
  CDizovAct::EndLiquifyBeforeEdit(event);
  if (engine->tool->IsBrushLiquify()) engine->liquifyPending = true;
  double ix = 0, iy = 0;
  view->ClientToImage(x, y, &ix, &iy);
  // Starts the point list over with this press, in image coordinates; OnTouchMove appends to it.
  touchPoints.assign(1, CVector2<double>{ix, iy});

  // Touch screens and pens also send mouse presses of their own.
  if (IsMouse(type) && (now - lastFingerRelease < mouseGuard || now - lastPenRelease < mouseGuard)) return 0;
  // A press for an id that is already down refreshes its entry instead of adding a second one,
  // which would be left behind when the id is released.
  bool isNew = true;
  if (TouchEvent* t = FindTouch(id)) {
    t->x = x;
    t->y = y;
    t->pressure = stylus.pressure;
    t->tick = now;
    isNew = false;
  }
  // The new pointer is not in the list yet, so this finds a pen that went down earlier.
  if (TouchExists(TOUCH_PEN)) return 0;  // a pen that is down owns the canvas
  if (TouchExists(TOUCH_FINGER)) {
    if (IsMouse(type)) {
      ++ignoreMouseCount;
      return 0;
    }
    if (IsStylus(type)) return 0;
    // A stroke begun by the first finger is taken back when a second one arrives.
    if (Brushing()) ++brushCancelCount;
    bool cancelled = false;
    // When the cancelled drag reports that something has to be taken back, one undo step does it,
    // before the new finger joins the list.
    event->OnCancelDrag(cancelled);
    if (cancelled) OnUndo(nullptr);
  }
  if (isNew) {
    // Set from the second pointer on and cleared only when the last one is released, so lifting
    // one of two fingers does not clear it.
    if (!touches.empty()) event->mouse->SetMultiTouch(true);
    touches.push_back({x, y, stylus.pressure, x, y, stylus.pressure, now, id, type});
  }
  int flags = 0;
  if (touches.size() == 1) {
    const int button = GetButtonType(id);
    // With button 0, such as a finger while single-touch painting is off, the pointer is tracked
    // but no mouse press is sent. The counter moves only with a press sent; the release makes the
    // same test.
    if (button != 0) {
      flags = event->OnMouseDown(button, x, y, stylus);
      ++mouseDownCount;
    }
  } else {
    // The pinch begins once, at the second pointer; a third one only updates it.
    if (touches.size() == 2) BeginPinch();
    UpdatePinch();
    pinching = true;
  }
  if (touches.size() == 3) thirdTouchTick = now;
  if (touches.size() == 2) secondTouchTick = now;
  maxTouches = std::max(maxTouches, int32_t(touches.size()));
  return flags;
}

int CorvanCanvas::OnTouchMove(double x, double y, const CStylusParam& stylus, int id, TouchType type) {
  if (event == nullptr) return 0;
  if (type == TOUCH_PEN) penHovering = true;
  // Points are collected only while something is down, so hovering adds none.
  if (!touches.empty()) {
    double ix = 0, iy = 0;
    view->ClientToImage(x, y, &ix, &iy);
    touchPoints.push_back({ix, iy});
  }
  TouchEvent* t = FindTouch(id);
  // A pointer that is not down merely hovers; this is also where moves end up after OnDeactivate
  // has emptied the list.
  if (t == nullptr) return event->OnMouseHover(x, y, false);
  int flags = 0;
  // Only the pointer that has been down longest moves the hover position; with several fingers it
  // would otherwise jump between them.
  if (TouchIndex(id) == 0) flags = event->OnMouseHover(x, y, true);
  t->x = x;
  t->y = y;
  t->pressure = stylus.pressure;
  t->tick = NTick();
  if (touches.size() == 1) {
    flags |= event->OnMouseMove(GetButtonType(id), x, y, stylus);
  } else {
    UpdatePinch();
    // Two fingers moving send a sample each: redraw once per pair.
    if (id == touches.back().id && data->engine->system->pinchDraw) {
      if (manager->GetMipmapTest()) {
        DrawMultiTouchMoveMipmap();
      } else {
        DrawMultiTouchMoveCPU();
      }
      lastMultiTouchDraw = NTick();
    }
  }
  event->CallModeFilterOrigin();
  return flags;
}

int CorvanCanvas::OnTouchRelease(double x, double y, const CStylusParam& stylus, int id, TouchType type) {
  if (event == nullptr) return 0;
  if (type == TOUCH_PEN) penHovering = false;
  const TouchEvent* t = FindTouch(id);
  if (t == nullptr) return 0;
  const uint64_t now = NTick();
  // Uses the type stored at the press, not the argument: OnStylus always releases as TOUCH_PEN,
  // whatever type it pressed with. The two times let OnTouchPress drop mouse presses that follow
  // within mouseGuard.
  if (IsFinger(t->type)) lastFingerRelease = now;
  if (IsStylus(t->type)) lastPenRelease = now;
  int flags = 0;
  // Only the last pointer to leave sends the mouse release; the earlier ones just drop out of the
  // list.
  if (touches.size() <= 1) {
    event->mouse->SetMultiTouch(false);
    const int button = GetButtonType(id);
    if (button != 0) {
      flags = event->OnMouseUp(button, x, y, stylus);
      --mouseDownCount;
    }
  }
  // Three fingers going down to two do not commit; the next release does, as two are still listed
  // then. It has to run before TouchRemove, while the leaving pointer is still in the list.
  if (pinching && touches.size() <= 2) CommitPinch();
  event->CallModeFilterPreview();
  // From here on t points at an erased entry and must not be used.
  TouchRemove(id);
  ViewDrawCommandClear();
  // A tap is timed from the first press to the last release, kTapMs included, and is judged by the
  // most pointers down at once: two undo and three redo, each if its setting is on.
  if (touches.empty() && now - firstTouchTick <= kTapMs) {
    const CDizovSystem* system = data->engine->system;
    if (maxTouches == 2 && system->twoFingerTapUndo) flags |= OnUndo(nullptr);
    if (maxTouches == 3 && system->threeFingerTapRedo) {
      int kind = 0;
      flags |= CDizovUndoAct::Redo(data->engine, view, data->undo, &kind);
    }
  }
  return flags;
}

int CorvanCanvas::OnTouchReleaseAll() {
  // The ids are copied first because each release erases from touches, which would upset a loop
  // over that list.
  std::vector<int> ids;
  for (const TouchEvent& t : touches) ids.push_back(t.id);
  int flags = 0;
  for (int id : ids) {
    const TouchEvent* t = FindTouch(id);
    if (t == nullptr) continue;
    // Copied because OnTouchRelease erases the entry that t points to.
    const TouchEvent copy = *t;
    flags |= OnTouchRelease(copy.x, copy.y, CStylusParam(copy.pressure), copy.id, copy.type);
  }
  return flags;
}

// Derives press, move and release from the pressure alone. Samples of 0, 0.3, 0.5 and 0 give a
// hover, a press, a move and a release. The caller's type counts only for the press, and released
// is set only by the sample that lifts the pen.
int CorvanCanvas::OnStylus(double x, double y, const CStylusParam& stylus, int id, TouchType type,
                           bool* released) {
  if (released != nullptr) *released = false;
  if (event == nullptr) return 0;
  int flags = event->OnMouseHover(x, y, false);
  const bool exists = TouchExists(id);
  if (exists && stylus.pressure == 0) {
    if (released != nullptr) *released = true;
    flags |= OnTouchRelease(x, y, stylus, id, TOUCH_PEN);
  } else if (exists) {
    flags |= OnTouchMove(x, y, stylus, id, TOUCH_PEN);
  } else if (stylus.pressure != 0) {
    CStylusParam start = stylus;
    start.pressure = 0;  // a stroke starts at zero pressure
    flags |= OnTouchPress(x, y, start, id, type);
  }
  return flags;
}

// ---- Other input ----

int CorvanCanvas::OnKeyDown(unsigned short key) { return event != nullptr ? event->OnKeyDown(key) : 0; }
int CorvanCanvas::OnKeyUp(unsigned short key) { return event != nullptr ? event->OnKeyUp(key) : 0; }
int CorvanCanvas::OnDoubleClick() { return event != nullptr ? event->OnMouseDouble() : 0; }
int CorvanCanvas::OnDoubleClick(bool& handled) {
  // Cleared before the null test, so the caller reads a defined value even without an event;
  // OnTimer does the same with its two flags.
  handled = false;
  return event != nullptr ? event->OnMouseDouble(handled) : 0;
}
int CorvanCanvas::OnTimer(bool& longHold, bool& repaint) {
  longHold = repaint = false;
  return event != nullptr ? event->OnTimer(longHold, repaint) : 0;
}
int CorvanCanvas::OnLongHoldCheck() { return event != nullptr ? event->mouse->OnMouseLongHoldCheck() : 0; }
int CorvanCanvas::OnOverlayButton(double x, double y, double r) {
  return event != nullptr ? event->mouse->OnOverlayButton(x, y, r) : 0;
}

// Uses data and event without a test, so callers check the event first. With the wheelDelta
// setting each delta goes straight on; otherwise deltas are collected into whole steps.
int CorvanCanvas::WheelSteps(int delta, bool atPoint, double x, double y) {
  int flags = 0;
  if (data->engine->system->wheelDelta) {
    if (atPoint) {
      CWaitCursor wait;
      flags = event->OnWheelDelta(x, y, delta);
    } else {
      flags = event->OnWheelDelta(delta);
    }
  } else {
    // Small deltas add up across calls: two of half a kWheelStep make one step at the second.
    // Opposite directions cancel out.
    wheelRemainder += delta;
    if (wheelRemainder <= -kWheelStep) {
      CWaitCursor wait;
      flags = atPoint ? event->OnWheelDown(x, y) : event->OnWheelDown();
    } else if (wheelRemainder >= kWheelStep) {
      CWaitCursor wait;
      flags = atPoint ? event->OnWheelUp(x, y) : event->OnWheelUp();
    }
    // Reset, not to the excess: one notch of 240 zooms one step.
    if (std::abs(wheelRemainder) >= kWheelStep) wheelRemainder = 0;
  }
  event->CallModeFilterPreview();
  return flags;
}

int CorvanCanvas::OnMouseWheel(int delta) { return event != nullptr ? WheelSteps(delta, false, 0, 0) : 0; }
int CorvanCanvas::OnMouseWheel(double x, double y, int delta) {
  return event != nullptr ? WheelSteps(delta, true, x, y) : 0;
}
int CorvanCanvas::OnMouseWheelCenter(int delta) {
  // The view is created together with the event, so this one test covers both.
  if (event == nullptr) return 0;
  return OnMouseWheel(double(view->ClientWidth() / 2), double(view->ClientHeight() / 2), delta);
}

// Forgets the pointers without sending a mouse release. A late release for one of them finds no
// entry and answers 0.
void CorvanCanvas::OnDeactivate() {
  if (event == nullptr) return;
  event->mouse->SetMouseDown(false);
  mouseDownCount = 0;
  touches.clear();
}

void CorvanCanvas::OnActivate() {
  // A window activated by a pen must not inherit a half-finished gesture.
  if (manager->tablet != nullptr && manager->tablet->InProximity()) OnDeactivate();
}

void CorvanCanvas::OnResize(int width, int height) {
  if (view == nullptr) return;
  view->Resize(width, height);
  view->UpdateView();
}

// ---- Editing ----

int CorvanCanvas::OnUndo() {
  int kind = 0;
  return OnUndo(&kind);
}

// During a floating transform this steps back through the transform's own states and leaves both
// the undo history and kind alone. Only outside a transform does it reach the document's history.
// A null kind is allowed.
int CorvanCanvas::OnUndo(int* kind) {
  if (data == nullptr) return 0;
  int scratch = 0;
  if (kind == nullptr) kind = &scratch;
  CDizovViewFloating* floating = view->Floating();
  if (floating != nullptr && floating->TransformMode()) {
    bool ended = false;
    floating->Undo(ended);
    if (ended) {
      // Undone past its first state: the lifted layers go back and the transform ends.
      const bool movePart = floating->MovePart();
      floating->RestoreFloating();
      floating->EndTransform();
      if (!movePart) return kUndoFlags;
    }
    view->UpdateViewDirty();
    return kUndoFlags;
  }
  return CDizovUndoAct::Undo(data->engine, view, data->undo, kind);
}

int CorvanCanvas::OnRedo() {
  int kind = 0;
  return OnRedo(&kind);
}

int CorvanCanvas::OnRedo(int* kind) {
  if (data == nullptr) return 0;
  int scratch = 0;
  return CDizovUndoAct::Redo(data->engine, view, data->undo, kind != nullptr ? kind : &scratch);
}

bool CorvanCanvas::CanTransformUndo() const {
  return view != nullptr && view->Floating() != nullptr && view->Floating()->TransformMode();
}

// Without an active layer the answer is false even when the history holds steps. Otherwise a
// history step, a layer being moved or a running transform is enough.
bool CorvanCanvas::CanUndo() const {
  if (data == nullptr) return false;
  const CDizovLayer* active = data->engine->ActiveLayer();
  if (active == nullptr) return false;
  return data->undo->CanUndo() || active->IsMoving() || CanTransformUndo();
}

bool CorvanCanvas::CanRedo() const {
  // While a transform runs, the answer is false even if the history has something to redo.
  if (data == nullptr || CanTransformUndo()) return false;
  return data->undo->CanRedo();
}

int CorvanCanvas::EndFloating() { return EndFloating(true); }

int CorvanCanvas::EndFloating(bool endLiquify) {
  if (event == nullptr) return 0;
  // The anchor record's operation ends with the anchor handling; the layer move is finished here.
  const int flags = event->OnLayerMoveDone();
  if (endLiquify) CDizovAct::EndLiquify(event);
  return flags;
}

void CorvanCanvas::EndLiquify() {
  if (event != nullptr) CDizovAct::EndLiquify(event);
}
void CorvanCanvas::EndLiquifyBeforeEdit() {
  if (event != nullptr) CDizovAct::EndLiquifyBeforeEdit(event);
}

bool CorvanCanvas::CanBeginTransformLayer() const {
  // Points still held in the event's polygon block a transform, even if the engine would allow
  // one.
  return data != nullptr && data->engine->CanBeginTransformLayer() && event->polygon.empty();
}

void CorvanCanvas::BeginFilterMode(void (*callback)()) {
  if (event == nullptr) return;
  // The mode and the preview callback are in place before the work area is asked for. The margin
  // of 32 widens the area beyond what is visible; BeginFilterModeFull covers the whole layers
  // instead.
  event->SetMode(CDizovEvent::MODE_FILTER);
  event->SetModeFilterPreviewCallback(callback);
  ViewFilterWorkUpdate(view, 32);
}

void CorvanCanvas::BeginFilterModeFull(void (*callback)()) {
  if (event == nullptr) return;
  event->SetMode(CDizovEvent::MODE_FILTER);
  event->SetModeFilterPreviewCallback(callback);
  ViewFilterWorkUpdateFull(view);
}

void CorvanCanvas::EndFilterMode() {
  if (event == nullptr) return;
  event->SetMode(CDizovEvent::MODE_EDIT);
  ViewFilterWorkClear(view);
}

void CorvanCanvas::OnReceiveLayer(int layerId, CImage32& image, int x, int y) {
  if (data == nullptr) return;
  CDizovEngine* e = data->engine;
  CDizovLayer* layer = e->FindLayerByID(layerId);
  // An unknown layer id is ignored, and so is the active layer, which keeps incoming pixels out of
  // the layer being edited here.
  if (layer == nullptr || layer == e->ActiveLayer()) return;
  for (int row = 0; row < image.Height(); ++row) {
    // The image's top left corner lands on (x, y): in a 10 x 5 image placed at (100, 50), the last
    // pixel goes to (109, 54).
    for (int col = 0; col < image.Width(); ++col) layer->img32.PixelSet(x + col, y + row, image.PixelGet(col, row));
  }
  // The layer is told of the changed area before the view redraws the same rectangle, so the
  // redraw follows the layer's own update.
  layer->OnUpdate(x, y, image.Width(), image.Height(), true);
  layer->Edit();
  view->AddDirty(x, y, image.Width(), image.Height());
  view->UpdateViewPart(x, y, image.Width(), image.Height());
}

// ---- View ----

void CorvanCanvas::OnUpdateView() {
  if (view != nullptr) view->UpdateView();
}
void CorvanCanvas::OnUpdateViewDirty() {
  if (view != nullptr) view->UpdateViewDirty();
}
void CorvanCanvas::OnDisplay() {
  if (view != nullptr) view->AddDirty();
}

// ---- The manager's canvas forms ----

int CorvanManager::EventCopy(CorvanCanvas* canvas) {
  // Unpacks the canvas and calls the overload that takes an event and data; the cut and paste
  // forms work alike, and a null canvas gives 0.
  return canvas != nullptr ? EventCopy(canvas->Event(), canvas->Data()) : 0;
}
int CorvanManager::EventCut(CorvanCanvas* canvas) {
  return canvas != nullptr ? EventCut(canvas->Event(), canvas->Data()) : 0;
}
int CorvanManager::EventPaste(CorvanCanvas* canvas, int kind) {
  return canvas != nullptr ? EventPaste(canvas->Event(), canvas->Data(), kind) : 0;
}
bool CorvanManager::IgnoreMouseMove(const CorvanCanvas* canvas) {
  // A null canvas counts as not brushing; the overload taking a bool decides.
  return IgnoreMouseMove(canvas != nullptr && canvas->Brushing());
}

}  // namespace kelm
