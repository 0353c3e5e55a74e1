// The Edit menu's resolution, canvas size, crop and merge-all commands.
#include <QCheckBox>
#include <QLineEdit>

#include <cmath>
#include <string>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"

void RoundedCanvasSize(double width, double height, int* w, int* h) {
  // std::round goes half away from zero; values beyond int are clamped before the cast.
  const auto whole = [](double v) {
    // Example: 2.5 becomes 3 and 0.4 becomes 0, which the limit below lifts to 1. A value such as
    // 1e12 is cut to 1000000000 first, because casting a double beyond int's range is undefined.
    const double r = std::round(v);
    return r < -1e9 ? -1000000000 : r > 1e9 ? 1000000000 : static_cast<int>(r);
  };
  *w = whole(width);
  *h = whole(height);
  kelm::CDizov::ForceResolution(*w, *h);
}

// The text shows the size in pixels as already rounded and limited, so the user confirms the
// numbers that will be used, not those typed.
bool AskEnlargement(TMDIChild* window, int w, int h) {
  const std::wstring text = SS(40) + L"\n\n" + std::to_wstring(w) + L" px * " + std::to_wstring(h) + L" px";
  return kelm::NDialog::Show(static_cast<QWidget*>(window), text, kelm::NDialog::TYPE_INFORMATION,
                             kelm::NDialog::BUTTON_OK_CANCEL) == kelm::NDialog::RESULT_OK;
}

// Tolerates a null window. With centre false the view keeps its position, which suits changes that
// leave the canvas size alone.
void AfterEditXXX(TMDIChild* window, bool centre) {
  if (window == nullptr || window->ac == nullptr) return;
  if (centre && window->ac->View() != nullptr) window->ac->View()->SetViewCenter();
  window->FormResize(window);
  window->ac->Core()->Edit();
  FormNavi->FormResize(FormNavi);
  FormLayer->UpdateControl();
  FormLayer->FormResize(FormLayer);
  FormObject->FormResize(FormObject);
}

namespace {

// The refresh of the document window, navigator and layer window after a change of size.
void AfterCanvasSize(TMDIChild* w) {
  if (w->ac->View() != nullptr) w->ac->View()->SetViewCenter();
  w->FormResize(w);
  FormNavi->FormResize(FormNavi);
  FormLayer->FormResize(FormLayer);
}

}  // namespace

// Changes pixel size and resolution in one dialog. A new pixel size is resampled with the new
// resolution passed along; with an unchanged size and a new resolution, no pixel is resampled and
// only the dpi value is replaced.
void EditResample() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const int W = e->Width(), H = e->Height(), D = e->Dpi();

  TFormCanvasReso* f = FormCanvasReso;
  // The flag is raised just while Set fills both sizes from the document, and lowered again before
  // the user can type.
  f->AspectLock = true;
  f->Engine = e;
  f->Sizes.Size.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, W, H, D);
  f->AspectLock = false;
  f->AspectSource = 0;
  f->setWindowTitle(QString::fromStdWString(SS(20)));
  f->EditDpi->setText(QString::number(D));
  f->EditDpi->setEnabled(true);
  if (f->Run() != shim::mrOk) return;

  const int dpi = f->Dpi();
  int nw = 0, nh = 0;
  RoundedCanvasSize(f->Sizes.Size.Width(), f->Sizes.Size.Height(), &nw, &nh);
  // The question depends on the area, not on the sides: 1000 x 1000 to 2000 x 400 shrinks from
  // 1000000 to 800000 pixels and is not asked about, although the width doubles.
  const bool proceed = int64_t(nw) * nh > int64_t(W) * H ? AskEnlargement(w, nw, nh) : true;

  kelm::CDizovEvent* ev = w->ac->Event();
  if ((nw != W || nh != H) && proceed) {
    kelm::BeforeProgress(false);
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    unsigned long long undoMs = 0, resampleMs = 0;
    kelm::command::EventCanvasResample(ev, nw, nh, dpi, kelm::TResampleType(0), undoMs, resampleMs,
                                       kelm::DizovCallback());
    FormDebugLog->PushString("Resolution (undo): " + std::to_string(undoMs));
    FormDebugLog->PushString("Resolution (proc): " + std::to_string(resampleMs));
    kelm::EndWaitCursor(cursor);
    kelm::AfterProgress();
    AfterCanvasSize(w);
  } else if (dpi != D) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    // When the window reports a lacking font, the undo step stores the engine's state as a whole;
    // otherwise the old and new dpi values are enough. Either step must be pushed before SetDpi.
    if (MainForm->LackFont(e)) {
      ev->Undo()->PushUndoCore(*e, nullptr, "dpi*");
    } else {
      ev->Undo()->PushUndoDpi(D, dpi, "dpi");
    }
    e->SetDpi(dpi);
    e->AfterDpiChanged();
    kelm::EndWaitCursor(cursor);
    w->FormResize(w);
  }
  e->Edit();
  FormUndo->UpdateControl();
  FormDither->DitherUpdate(e, false);
  FormObject->FormResize(FormObject);
}

// Changes the canvas size around the anchor chosen in the dialog, without resampling. Nothing is
// recorded when the dialog is cancelled, the enlargement is declined or there is nothing to
// change.
void EditResize() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const int W = e->Width(), H = e->Height();

  TFormCanvasSize* f = FormCanvasSize;
  f->setWindowTitle(QString::fromStdWString(SS(19)));
  f->Engine = e;
  f->Sizes.Size.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, W, H, e->Dpi());
  f->Initialize(e);
  if (f->Run() != shim::mrOk) return;

  int nw = 0, nh = 0;
  RoundedCanvasSize(f->Sizes.Size.Width(), f->Sizes.Size.Height(), &nw, &nh);
  const bool declined = int64_t(nw) * nh > int64_t(e->Width()) * e->Height() && !AskEnlargement(w, nw, nh);
  const bool crop = f->CheckBoxCrop->isChecked();
  bool changed = nw != W || nh != H;
  // The same size can still be a change: with the crop box ticked, pixels lying outside the canvas
  // are to be cut off.
  if (e->HasOutsideCanvasPixel() && crop) changed = true;
  if (declined || !changed) return;

  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::BeforeProgress(false);
  // Crop is passed on separately from the size, so layers can keep their pixels beyond the new
  // edge when it is off.
  kelm::command::EventCanvasResize(w->ac->Event(), f->Anchor, nw, nh, crop, kelm::DizovCallback());
  kelm::AfterProgress();
  kelm::EndWaitCursor(cursor);
  if (w->ac->View() != nullptr) w->ac->View()->SetViewCenter();
  w->FormResize(w);
  e->Edit();
  FormNavi->FormResize(FormNavi);
  FormLayer->FormResize(FormLayer);
}

void EditTrim() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  // The answer only decides what happens to the pixels outside; No does not cancel the trim.
  const bool deleteOutside = kelm::NDialog::Show(static_cast<QWidget*>(w), SS(41), kelm::NDialog::TYPE_INFORMATION,
                                                 kelm::NDialog::BUTTON_YES_NO) == kelm::NDialog::RESULT_YES;
  kelm::BeforeProgress(false);
  kelm::CDizovSystem* system = kelm::AM()->system;
  // The selection outline is held back while the canvas changes and until the windows have been
  // refreshed, then switched on again.
  system->antsShown = false;
  kelm::command::EventTrim(w->ac->Event(), deleteOutside, kelm::DizovCallback());
  AfterEditXXX(w, true);
  system->antsShown = true;
  kelm::AfterProgress();
}

void EditMergeAll() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  TFormLayerMerge* f = FormLayerMerge;
  // The background choice is offered only when the document does not show the checker background.
  f->CheckBoxBG->setEnabled(!w->ac->Core()->checkerBG);
  if (f->ShowModal() != shim::mrOk) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The dialog's boxes are copied into info before the merge, so the command needs no knowledge of
  // the form.
  kelm::CLayerMergeInfo info;
  info.keepHidden = f->CheckBoxHidden->isChecked();
  info.keepText = f->CheckBoxText->isChecked();
  info.withBackground = f->CheckBoxBG->isChecked();
  kelm::command::EventLayerMergeAll(w->ac->Event(), info);
  // Merging layers leaves the canvas size as it was, so the view is not centred again.
  AfterEditXXX(w, false);
  kelm::EndWaitCursor(cursor);
}
