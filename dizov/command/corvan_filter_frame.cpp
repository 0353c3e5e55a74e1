/*
 * Gives the filter commands their common ground: resolving a canvas into engine, event and view,
 * testing whether a command may run, and refreshing or clearing the work copies that previews draw
 * on. Work on layers and work copies runs under an InputHold, whose per-thread depth lets one
 * command call another without locking the input mutex twice. A modeless tool starts with
 * BeginModelessPreview and finishes with EndModelessPreview; between them its callback runs
 * through a trampoline that marks the mutex as already held. A canvas that does not resolve makes
 * a command return before it touches anything.
 */
#include <atomic>

#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace filter_frame {

namespace {

// How deep this thread is in code that holds the input mutex for the filters.
int& HoldDepth() {
  // Each thread counts for itself, so the counter needs no lock and a hold on one thread never
  // makes another thread skip locking.
  thread_local int depth = 0;
  return depth;
}

constexpr TDizovString kMsgFilterNoUndo = TDizovString(137);

// The modeless tool's callback. The controller runs the registered callback inside its input
// handling, which holds the input mutex: the previews it makes must not lock it again.
std::atomic<void (*)()> gModelessCallback{nullptr};

void ModelessTrampoline() {
  // The mark must stand before the callback runs: an InputHold inside a preview then sees depth 1,
  // does not own the mutex and leaves it alone.
  InputHeldOutside held;
  // The pointer is loaded once, so the value tested is the value called even if another thread
  // stores null in between.
  if (void (*callback)() = gModelessCallback.load()) callback();
}

}  // namespace

// Only the step from depth 0 to 1 locks. A nested hold finds 1, raises it to 2 and owns nothing.
InputHold::InputHold() : owns_(HoldDepth()++ == 0) {
  if (owns_) CorvanCanvas::InputMutex().lock();
}

// Must run on the thread that made the hold, since the depth is that thread's own. Scoped holds
// end in reverse order, so the owner unlocks last.
InputHold::~InputHold() {
  if (owns_) CorvanCanvas::InputMutex().unlock();
  --HoldDepth();
}

bool InputHeldHere() { return HoldDepth() > 0; }

// Raises the depth without locking. The calling thread must really hold the mutex, because each
// InputHold inside will trust the count.
InputHeldOutside::InputHeldOutside() { ++HoldDepth(); }
InputHeldOutside::~InputHeldOutside() { --HoldDepth(); }

// On false the record may be half filled, so callers must return without using it.
bool Resolve(CorvanCanvas* c, Doc& d) {
  if (c == nullptr) return false;
  d.engine = c->Core();
  d.event = c->Event();
  d.view = c->View();
  return d.engine != nullptr && d.event != nullptr && d.view != nullptr;
}

// Each bit set in the rule adds one condition and all of them must pass; a rule of 0 asks only
// that the canvas resolves.
bool Enabled(CorvanCanvas* c, unsigned rule) {
  Doc d;
  if (!Resolve(c, d)) return false;
  if ((rule & E_ONE) && d.engine->SelectedIndexFilter().size() > 1) return false;
  if ((rule & E_TARGET) && CorvanFilter::OpMask(c)) return false;
  if ((rule & E_ANTS) && CorvanFilter::HasAnts(c)) return false;
  const int depth = d.engine->SelectedMaxBpp();
  // The depth bits are lower bounds: a depth of 8 passes E1 and E8 but fails E32, because 8 <= 31.
  if ((rule & E1) && depth <= 0) return false;
  if ((rule & E8) && depth <= 7) return false;
  if ((rule & E32) && depth <= 31) return false;
  return true;
}

double PreviewScale(const Doc& d) {
  int level = 0;
  double scale = 1.0;
  CDizovViewFilter::Ladder(d.view->Info()->Zoom(), &level, &scale);
  return scale;
}

// Truncates: 5 at scale 0.5 gives 2, and 1 gives 0, so a caller that needs at least 1 must clamp.
// Scales of 1 and above leave the size alone.
int ScaledSize(int size, double scale) { return scale < 1.0 ? int(size * scale) : size; }

void Redraw(CorvanCanvas* c, TRedraw r) {
  if (r == TRedraw::Delayed) {
    CorvanFilter::DelayPreview(c);
  } else {
    c->OnUpdateViewDirty();
  }
}

void WarnStepNotRecorded() { NDialog::Show(nullptr, S(kMsgFilterNoUndo), NDialog::TYPE_WARNING); }

}  // namespace filter_frame

// On an unresolved canvas or a null layer the record stays as it was, callback included. The mask
// pointer is borrowed from the current selection.
void CorvanFilter::SetFilterInfo(CorvanCanvas* c, CFilterInfo& info, CDizovLayer* layer, TCallback callback) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d) || layer == nullptr) return;
  info.callback = callback;
  CDizovSelect* sel = d.engine->CurrentSelect();
  info.mask = sel != nullptr ? sel->GetMask() : nullptr;
  info.ofsX = layer->OpOfsX();
  info.ofsY = layer->OpOfsY();
  if (info.mask == nullptr) {
    info.rect = NRECT(0, 0, layer->OpWidth(), layer->OpHeight());
  } else {
    info.rect = info.mask->ColoredRect();
    // Brings the mask's rectangle into layer coordinates: a left edge at 100 with a layer offset
    // of 30 becomes 70.
    info.rect.Move(-info.ofsX, -info.ofsY);
  }
}

void CorvanFilter::InitLayerMoving(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  // Goes through all layers, selected or not. Vector layers rebuild their buffer after the move is
  // zeroed, so the buffer matches the new position.
  for (int i = 0; i < d.engine->LayerNum(); ++i) {
    CDizovLayer* l = d.engine->LayerAt(i);
    if (l == nullptr) continue;
    l->SetMoving(0, 0);
    if (l->IsVector()) {
      l->UpdateVectorBuffer();
      l->OnUpdate();
    }
  }
}

void CorvanFilter::DelayPreview(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  if (d.engine->system != nullptr && d.engine->system->delayUpdate) {
    d.view->UpdateViewDelay(false);
  } else {
    c->OnUpdateViewDirty();
  }
}

bool CorvanFilter::ManyLayerSelected(CorvanCanvas* c) {
  filter_frame::Doc d;
  return filter_frame::Resolve(c, d) && d.engine->SelectedIndexFilter().size() >= 2;
}

bool CorvanFilter::OpMask(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return false;
  const CDizovLayer* a = d.engine->ActiveLayer();
  return a != nullptr && a->OpMask();
}

bool CorvanFilter::HasAnts(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return false;
  const CDizovSelect* sel = d.engine->CurrentSelect();
  return sel != nullptr && sel->ants.Enabled();
}

int CorvanFilter::MaxBpp(CorvanCanvas* c) {
  filter_frame::Doc d;
  return filter_frame::Resolve(c, d) ? d.engine->SelectedMaxBpp() : 0;
}

void CorvanFilter::Original_Preview(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  d.view->Filter()->WorkUpdate(kPreviewMargin);
  c->OnUpdateViewDirty();
}

bool CorvanFilter::MFG_Enabled(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return false;
  // One unsuitable layer refuses the whole selection; an empty selection passes.
  for (int i : d.engine->SelectedIndexFilter()) {
    const CDizovLayer* l = d.engine->LayerAt(i);
    if (l == nullptr || !(l->Is32Bpp() || l->Is64Bpp()) || l->OpMask()) return false;
  }
  return true;
}

void CorvanFilter::MFG_PreviewInit(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  d.view->Filter()->WorkUpdateFull(d.engine->SelectedIndexFilter());
}

void CorvanFilter::MFG_Preview(CorvanCanvas* c, int layerIndex, CImageTile<CImage64, 128>* image64,
                               CImageTile<CImage32, 128>* image32) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d) || !MFG_Enabled(c)) return;
  filter_frame::InputHold hold;
  CDizovLayer* l = d.engine->LayerAt(layerIndex);
  if (l == nullptr || !l->OpLayer()) return;
  // An image whose size differs from the layer's is dropped without an update.
  auto sameSize = [](const auto& a, const auto& b) { return a.Width() == b.Width() && a.Height() == b.Height(); };
  if (image64 != nullptr && l->Is64Bpp()) {
    if (!sameSize(*image64, l->img64)) return;
    l->OnUpdate(image64);
  }
  if (image32 != nullptr && l->Is32Bpp() && sameSize(*image32, l->img32)) l->OnUpdate(image32);
}

void CorvanFilter::MFG_PreviewDone(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  if (d.engine->system != nullptr && d.engine->system->delayUpdate) {
    d.view->UpdateViewOperating();
  } else {
    c->OnUpdateViewDirty();
  }
}

void CorvanFilter::BeginModelessPreview(CorvanCanvas* c, void (*callback)()) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  d.view->Filter()->WorkUpdate(kPreviewMargin);
  // Setting a mode clears the callback: the mode comes first.
  d.event->SetMode(CDizovEvent::MODE_FILTER);
  // Stored before the trampoline is registered, so the trampoline cannot run with an earlier
  // tool's pointer.
  filter_frame::gModelessCallback.store(callback);
  d.event->SetModeFilterPreviewCallback(callback != nullptr ? filter_frame::ModelessTrampoline : nullptr);
}

void CorvanFilter::EndModelessPreview(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  d.view->Filter()->WorkClear();
  c->OnUpdateViewDirty();
  // Leaving the filter mode also drops the registered callback; the stored pointer is cleared
  // after that, when nothing calls the trampoline any more.
  d.event->SetMode(CDizovEvent::MODE_EDIT);
  filter_frame::gModelessCallback.store(nullptr);
}

// Clears the work copies and redraws as EndModelessPreview does, but leaves the event mode
// untouched.
void CorvanFilter::AfterFilter(CorvanCanvas* c) {
  filter_frame::Doc d;
  if (!filter_frame::Resolve(c, d)) return;
  filter_frame::InputHold hold;
  d.view->Filter()->WorkClear();
  c->OnUpdateViewDirty();
}

}  // namespace kelm
