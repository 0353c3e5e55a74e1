// The shared shape of the filter commands: enable rules, the preview over the view's work copies,
// and the applications over the filter list, each recorded as one undo step. A filter names the
// depths it filters by the kernel overloads it passes (On<...>): a depth without an overload is
// left alone, and a 16-bit overload is the layer-mask kernel (no filter here has one for 16-bit
// pixels).
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/filter_undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_snap.h"
#include "kelm/filter/filter_info.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm::filter_frame {

using T64 = CImageTile<CImage64, 128>;
using T32 = CImageTile<CImage32, 128>;
using T16 = CImageTile<CImage16, 128>;
using T8 = CImageTile<CImage8, 128>;
using T1 = CImageTile<CImage1, 128>;

// Holds CorvanCanvas::InputMutex() for a scope, unless this thread's filter code holds it
// already or runs inside the controller's input (InputHeldOutside).
class InputHold {
 public:
  InputHold();
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 private:
  bool owns_;
};

// True while this thread is inside an InputHold or InputHeldOutside scope: code that would wait
// for the input mutex (a canvas repaint) must not run here.
bool InputHeldHere();

// Marks a scope whose caller holds the input mutex, so filter code inside does not lock again.
class InputHeldOutside {
 public:
  InputHeldOutside();
  ~InputHeldOutside();
  InputHeldOutside(const InputHeldOutside&) = delete;
  InputHeldOutside& operator=(const InputHeldOutside&) = delete;
};

// What a filter command reaches through the controller; all set, or Resolve answers false.
struct Doc {
  CDizovEngine* engine = nullptr;
  CDizovEvent* event = nullptr;
  CDizovView* view = nullptr;
};
bool Resolve(CorvanCanvas* c, Doc& d);

// Enable rules, tested in this order; the first failing one answers false.
enum TRule : unsigned {
  E_ONE = 1u,     // the filter list holds at most one layer
  E_TARGET = 2u,  // the active layer's mask is not its edit target
  E_ANTS = 4u,    // the current selection shows no marching ants
  E1 = 8u,        // depth class > 0
  E8 = 16u,       // depth class > 7
  E32 = 32u,      // depth class > 31
};
bool Enabled(CorvanCanvas* c, unsigned rule);

// The scale of the mipmap level the view shows: 1 at full size, 1/2^n at level n.
double PreviewScale(const Doc& d);
int ScaledSize(int size, double scale);

// The kernel for a set of depths: callable only with those tiled images.
template <class F, class... I>
struct DepthKernel {
  F f;
  template <class J, class = std::enable_if_t<(std::is_same_v<J, I> || ...)>>
  void operator()(const CFilterInfo* info, J& image) const {
    f(info, image);
  }
};
template <class... I, class F>
DepthKernel<F, I...> On(F f) {
  return {f};
}
// Several DepthKernels over disjoint depths as one.
template <class... K>
struct Kernels : K... {
  using K::operator()...;
};
template <class... K>
Kernels(K...) -> Kernels<K...>;

template <class K, class I>
constexpr bool kHas = std::is_invocable_v<const K&, const CFilterInfo*, I&>;

// Mosaic and chromatic aberration read an unchanged source while they write: a copy made for
// the one call.
template <class I, class F>
void WithSourceCopy(I& image, F&& f) {
  const I source(&image);
  f(source);
}

// Runs the kernel of the layer's depth on the image the pick gives for that depth, after prep
// fills the record for it. 16-bit pixels never run.
template <class K, class Pick, class Prep>
void RunByDepth(const K& k, const CDizovLayer& l, Pick&& pick, Prep&& prep) {
  auto run = [&](auto* image) {
    using I = std::remove_pointer_t<decltype(image)>;
    if constexpr (kHas<K, I>) {
      if (image == nullptr) return;
      CFilterInfo info;
      prep(info, *image);
      k(&info, *image);
    }
  };
  if (l.Is64Bpp()) {
    run(pick(static_cast<T64*>(nullptr)));
  } else if (l.Is32Bpp()) {
    run(pick(static_cast<T32*>(nullptr)));
  } else if (l.Is8Bpp()) {
    run(pick(static_cast<T8*>(nullptr)));
  } else if (l.Is1Bpp()) {
    run(pick(static_cast<T1*>(nullptr)));
  }
}

// The layer's own image of a depth.
struct LayerImages {
  CDizovLayer& l;
  T64* operator()(T64*) const { return &l.img64; }
  T32* operator()(T32*) const { return &l.img32; }
  T8* operator()(T8*) const { return &l.img8; }
  T1* operator()(T1*) const { return &l.img1; }
};
// A work layer's image of a depth (a 1-bit layer shown at a reduced level has only an 8-bit
// copy, which no 1-bit kernel takes).
struct WorkImages {
  CDizovViewFilter::Data& w;
  T64* operator()(T64*) const { return w.work64.get(); }
  T32* operator()(T32*) const { return w.work32.get(); }
  T8* operator()(T8*) const { return w.work8.get(); }
  T1* operator()(T1*) const { return w.work1.get(); }
};

enum class TRedraw { Dirty, Delayed };
void Redraw(CorvanCanvas* c, TRedraw r);

struct PreviewRow {
  bool activeOnly = false;      // the active layer's work copy alone, else the filter list's
  bool editTargetTest = false;  // pixels only while they are the edit target
  TRedraw redraw = TRedraw::Dirty;
};
inline constexpr PreviewRow kPreviewByTarget{false, true, TRedraw::Dirty};
inline constexpr PreviewRow kPreviewPixels{false, false, TRedraw::Dirty};
inline constexpr PreviewRow kPreviewPixelsDelayed{false, false, TRedraw::Delayed};

// Rebuilds the work copies (so previews never accumulate) and filters them.
template <class K>
void Preview(CorvanCanvas* c, const PreviewRow& row, const K& k) {
  Doc d;
  if (!Resolve(c, d)) return;
  InputHold hold;
  CDizovViewFilter* f = d.view->Filter();
  if (row.activeOnly) {
    f->WorkUpdate(CorvanFilter::kPreviewMargin);
  } else {
    f->WorkUpdate(d.engine->SelectedIndexFilter(), CorvanFilter::kPreviewMargin);
  }
  for (int i = 0; i < f->WorkNum(); ++i) {
    CDizovViewFilter::Data* w = f->Entry(i);
    CDizovLayer* l = d.engine->LayerAt(w->layerIndex);
    if (l == nullptr) continue;
    CFilterInfo shown;
    SetFilterInfoPreview(d.view, l, &shown);
    if (!row.editTargetTest || l->OpLayer()) {
      RunByDepth(k, *l, WorkImages{*w}, [&](CFilterInfo& info, auto&) { info = shown; });
    }
    if constexpr (kHas<K, T16>) {
      if (l->OpMask() && w->workMask != nullptr) k(&shown, *w->workMask);
    }
  }
  Redraw(c, row.redraw);
}

enum class TRefused { Stops, GoesOn };
enum class TApplyForm {
  List,          // the edit target's record; pixels or the mask by the edit target
  ListPixels,    // the edit target's record, but the pixels whatever the edit target
  LayerRecords,  // the layer's own record per depth; the pixels whatever the edit target
};

struct ApplyRow {
  const char* caption = "";
  TApplyForm form = TApplyForm::List;
  TRefused refused = TRefused::Stops;
  bool counts = false;  // tile edit counters end at the old maximum + 1
};

// Tells the user that a filter ran without an undo step (a modal box: not under InputHold).
void WarnStepNotRecorded();

// The layer's own record for an image of its depth: the layer's offset and the current
// selection's mask.
template <class I>
void SetLayerRecord(CFilterInfo& info, const I& image, const CDizovLayer& l, CDizovSelect* sel,
                    TProgressCallback callback) {
  if (sel != nullptr) {
    info.Set(image, l.OfsX(), l.OfsY(), sel->mask, callback);
  } else {
    info.Set(image, callback);
    info.ofsX = l.OfsX();
    info.ofsY = l.OfsY();
  }
}

// One undo step for the filter list, the kernels, the after-step. False only when a Stops row's
// step could not be stored (nothing changed then).
template <class K>
bool Apply(CorvanCanvas* c, const ApplyRow& row, TProgressCallback callback, const K& k) {
  Doc d;
  if (!Resolve(c, d)) return false;
  bool recorded = false;
  {
    InputHold hold;
    const std::vector<int> list = d.engine->SelectedIndexFilter();
    recorded = EventFilterBefore(d.event, list, row.caption);
    if (!recorded && row.refused == TRefused::Stops) return false;
    CDizovSelect* sel = d.engine->CurrentSelect();
    for (int index : list) {
      CDizovLayer* l = d.engine->LayerAt(index);
      if (l == nullptr) continue;
      if (row.form == TApplyForm::LayerRecords) {
        RunByDepth(k, *l, LayerImages{*l},
                   [&](CFilterInfo& info, auto& image) { SetLayerRecord(info, image, *l, sel, callback); });
        continue;
      }
      CFilterInfo record;
      CorvanFilter::SetFilterInfo(c, record, l, callback);
      auto same = [&](CFilterInfo& info, auto&) { info = record; };
      if (row.form == TApplyForm::ListPixels) {
        RunByDepth(k, *l, LayerImages{*l}, same);
        continue;
      }
      if (l->OpLayer()) {
        const unsigned long long count = l->MaxTileEditCount();
        RunByDepth(k, *l, LayerImages{*l}, same);
        if (row.counts) l->SetTileEditCount(count + 1);
      }
      if constexpr (kHas<K, T16>) {
        if (l->OpMask()) k(&record, l->Mask()->image);
      }
    }
    EventFilterAfter(d.event, list);
  }
  // A modal box runs the window's events, whose input handling takes the input mutex: it is
  // shown after the mutex is released.
  if (!recorded) WarnStepNotRecorded();
  return true;
}

}  // namespace kelm::filter_frame
