// How a filter dialog's entry opens it, and the per-layer preview and apply of the dialogs that
// run their kernels themselves.
//
// An entry returns at once without an active document window. Otherwise it prepares the preview
// in one of three forms, lets the dialog set itself up, runs it, on OK applies the filter and
// refreshes the layers window and the navigator, and on every outcome ends the preview: Cancel
// leaves the document as it was, since previews write only into the view's work copies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/filter_dialog.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/filter_frame.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"

class QCheckBox;

enum class TFilterEntry {
  SelectedLayers,  // work copies of the selected raster layers
  ActiveLayer,     // the active layer's work copy alone
  FrontEnd,        // the filter front end builds and ends its own previews
};

// The margin the dialogs ask around the shown area of the work copies.
inline constexpr int kFilterWorkMargin = 32;
// The refresh after an applied filter: the layers window's list and the navigator's view.
inline constexpr int kFilterAppliedRefresh = 33;

void RunFilterEntry(TFilterDialog* form, TFilterEntry entry, const std::function<void()>& setup = {});

// A front-end dialog's preview under the wait cursor: the filter's own while the preview box is
// checked, else the unfiltered layers; then the window repaints. Nothing without a document.
void FrontEndPreview(TFilterDialog* form, const QCheckBox* preview, const std::function<void(kelm::CorvanCanvas*)>& filter);
// A front-end dialog's apply between the progress brackets, timed under the label when it has one.
void FrontEndApply(const std::function<void(kelm::CorvanCanvas*)>& filter, const char* label);

// The milliseconds a per-layer preview spent rebuilding work copies, filtering the last layer it
// filtered, and redrawing the view.
struct TPreviewTimes {
  uint64_t work = 0, filter = 0, view = 0;
};

// Rebuilds the work copies of the selected raster layers and runs the kernel (a
// kelm::filter_frame::On<...> set: depths without an overload stay as they are) on each work
// copy over the shown area; then redraws the view.
template <class K>
TPreviewTimes PreviewPerLayer(const K& kernel) {
  namespace ff = kelm::filter_frame;
  TPreviewTimes t;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return t;
  {
    ff::InputHold hold;
    uint64_t tick = kelm::NTick();
    kelm::CDizovViewFilter* f = d.view->Filter();
    f->WorkUpdate(d.engine->SelectedIndexBitmap(), kFilterWorkMargin);
    t.work = kelm::NTick() - tick;
    for (int i = 0; i < f->WorkNum(); ++i) {
      kelm::CDizovLayer* l = d.engine->LayerAt(f->LayerIndex(i));
      if (l == nullptr) continue;
      kelm::CFilterInfo shown;
      kelm::SetFilterInfoPreview(d.view, l, &shown);
      tick = kelm::NTick();
      ff::RunByDepth(kernel, *l, ff::WorkImages{*f->Entry(i)}, [&](kelm::CFilterInfo& info, auto&) { info = shown; });
      t.filter = kelm::NTick() - tick;
    }
    tick = kelm::NTick();
    d.view->UpdateViewDirty();
    t.view = kelm::NTick() - tick;
  }
  w->CheckRepaint();
  return t;
}

// One undo step under the caption for the selected raster layers; the kernel runs on the own
// tiles of each layer that has a work copy, with the layer's offset, the selection's mask and
// the progress callback, timed under the label (untimed with an empty label).
template <class K>
void ApplyPerLayer(const char* caption, const std::string& label, const K& kernel) {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  kelm::BeforeProgress(false);
  {
    ff::InputHold hold;
    kelm::CDizovSelect* sel = d.engine->CurrentSelect();
    const std::vector<int> list = d.engine->SelectedIndexBitmap();
    kelm::EventFilterBefore(d.event, list, caption);
    const kelm::CDizovViewFilter* f = d.view->Filter();
    for (int i = 0; i < f->WorkNum(); ++i) {
      kelm::CDizovLayer* l = d.engine->LayerAt(f->LayerIndex(i));
      if (l == nullptr) continue;
      if (!label.empty()) FormDebugLog->BeginProc();
      ff::RunByDepth(kernel, *l, ff::LayerImages{*l}, [&](kelm::CFilterInfo& info, auto& image) {
        ff::SetLayerRecord(info, image, *l, sel, kelm::DizovCallback());
      });
      if (!label.empty()) FormDebugLog->EndProc(label);
    }
    kelm::EventFilterAfter(d.event, list);
  }
  kelm::AfterProgress();
}

// One undo step under the caption for the active layer alone, when the kernel takes its depth;
// the kernel runs on the layer's own tiles with the layer's offset, the selection's mask and the
// progress callback, timed under the label of the depth (32- or 8-bit pixels). Other kinds of
// layer are left alone and record no step.
template <class K>
void ApplyActiveLayer(const char* caption, const K& kernel, const char* label32, const char* label8 = "") {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  kelm::BeforeProgress(false);
  {
    ff::InputHold hold;
    kelm::CDizovLayer* l = d.engine->ActiveLayer();
    kelm::CDizovSelect* sel = d.engine->CurrentSelect();
    bool ran = false;
    if (l != nullptr) {
      ff::RunByDepth(kernel, *l, ff::LayerImages{*l}, [&](kelm::CFilterInfo& info, auto& image) {
        kelm::EventFilterBefore(d.event, caption);
        ff::SetLayerRecord(info, image, *l, sel, kelm::DizovCallback());
        FormDebugLog->BeginProc();
        ran = true;
      });
    }
    if (ran) {
      FormDebugLog->EndProc(l->Is32Bpp() ? label32 : label8);
      kelm::EventFilterAfter(d.event);
    }
  }
  kelm::AfterProgress();
}
