// The frame's transform commands: the menu command starts a transform of the active layer or,
// chosen again while one is open, applies it; the start opens the fitting panel of the document
// window with the interpolation and anchor the user chose last.
#include <QComboBox>
#include <QFrame>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "app/windows/control/form_control.h"
#include "app/windows/layer/form_layer.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_transform.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/sys.h"

namespace {

// The panels' items are the filters in their own order: nearest, bilinear, bicubic.
kelm::TPixelGetFilter PanelFilter(int index) { return kelm::TPixelGetFilter(std::clamp(index, 0, 2)); }

// The floating-selection timers of the transform start, one line each, then cleared.
void FloatBenchLog() {
  kelm::CDizovBench* bench = kelm::DizovBench();
  if (FormDebugLog != nullptr) {
    static const char* const kNames[] = {"Rect ", "Part ", "Select ", "Mipmap ", "Cut ", "Update ", "Raster "};
    for (int i = 0; i < 7; ++i) {
      FormDebugLog->PushString(kNames[i] + std::to_string(bench->Ms(kelm::BENCH_FLOAT_RECT + i)));
    }
    FormDebugLog->PushString("");
  }
  bench->ClearFloat();
}

}  // namespace

void TMainForm::DoTransform(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || !kelm::CorvanTransform::CanTransform(w->ac)) return;
  const kelm::CDizovViewFloating* floating = w->ac->View()->Floating();
  // An open transform is the one this command confirms: ending the floating selection first
  // would apply it unasked, and its question is not wanted here.
  const bool open = floating != nullptr && floating->TransformMode();
  if (ACI() != nullptr && !open) FormUpdate(w->ac->EndFloating(true) | 0x20);
  if (open) {
    w->ApplyTransform();
  } else if (w->ac->CanBeginTransformLayer()) {
    BeginTransform(kind);
  } else {
    return;
  }
  AfterAction();
}

void TMainForm::BeginTransform(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->View() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const kelm::CDizovLayer* layer = w->ac->Core() != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
  // 1-bit layers are never interpolated.
  const bool filterable = layer == nullptr || !layer->Is1Bpp();
  kelm::CDizovViewFloating* floating = w->ac->View()->Floating();
  const CMainConfig& config = Config();
  if (kind == 0 || kind == 1) {
    if (kind == 0) kelm::CorvanTransform::Begin(w->ac, PanelFilter(config.transformFilter));
    else kelm::CorvanTransform::BeginFree(w->ac, PanelFilter(config.transformFilter));
    w->ShowTransformPanel(false);
    w->ComboBoxFilter->setEnabled(filterable);
    w->ComboBoxFilter->setCurrentIndex(config.transformFilter);
    w->ComboBoxAnchor->setCurrentIndex(config.transformCenter ? 0 : 1);
    floating->SetTransformCenter(config.transformCenter);
    w->BitBtnOk->setEnabled(false);
  } else if (kind == 2) {
    // The mesh starts with the divisions the floating selection keeps (its points less one).
    const int divX = std::clamp(floating->state.meshW - 1, 1, 12);
    int divY = std::clamp(floating->state.meshH - 1, 1, 12);
    if (divX == 1 && divY == 1) divY = 2;  // a 1 x 1 mesh bends nothing
    kelm::CorvanTransform::BeginMesh(w->ac, PanelFilter(config.meshFilter), divX, divY);
    w->ShowTransformPanel(true);
    w->ComboBoxFilter2->setEnabled(filterable);
    w->ComboBoxFilter2->setCurrentIndex(config.meshFilter);
    w->BitBtnOk2->setEnabled(false);
    w->ComboBoxMeshX->setEnabled(true);
    w->ComboBoxMeshY->setEnabled(true);
    w->ComboBoxMeshX->setCurrentIndex(std::clamp(floating->state.meshW - 2, 0, 11));
    w->ComboBoxMeshY->setCurrentIndex(std::clamp(floating->state.meshH - 2, 0, 11));
  }
  w->UpdateDrawFilter();
  w->FormResize(w);
  if (FormLayer != nullptr) FormLayer->UpdateControl();
  if (FormControl != nullptr) FormControl->EnableDisable();
  kelm::EndWaitCursor(cursor);
  FloatBenchLog();
}
