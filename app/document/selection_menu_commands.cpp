// The Select menu's commands that change the whole selection or paint along its edge, and the
// selection from a layer or from the foreground colour.
#include <QCheckBox>
#include <QComboBox>

#include "app/document/canvas_commands.h"
#include "app/dialogs/select_width_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_fill.h"
#include "dizov/command/select_commands.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "platform/up_down.h"

namespace {

// The values index kExtendTitle, so their order must follow it: kExtend is 0 and takes message 34,
// kBlur is 2 and takes 36.
enum TExtendKind { kExtend, kShrink, kBlur };

// The title message of each use of the shared dialog.
constexpr int kExtendTitle[] = {34, 35, 36};

// Null both with no active window and with a window that has no canvas, so callers need just one
// test before using w->ac.
TMDIChild* SelectionWindow() {
  TMDIChild* w = MainForm->AC();
  return w != nullptr && w->ac != nullptr ? w : nullptr;
}

// Extend, shrink and blur share one dialog; kind picks the title and the event that gets the
// entered pixel count.
void ExtendOrBlur(TExtendKind kind) {
  TMDIChild* w = SelectionWindow();
  if (w == nullptr) return;
  TFormSelectExtend* f = FormSelectExtend;
  f->setWindowTitle(QString::fromStdWString(SS(kExtendTitle[kind])));
  f->UpdateCaption();
  // Blur takes no rounding. The box is set on each call, because the shared dialog keeps the state
  // of its last use.
  f->CheckBoxRound->setEnabled(kind != kBlur);
  // Leaving here on cancel comes before BeforeProgress, so no progress is left open and the
  // selection is unchanged.
  if (f->Run() != shim::mrOk) return;
  kelm::CDizovEvent* ev = w->ac->Event();
  const int n = f->UpDownPixel->Position();
  if (kind == kBlur) {
    kelm::BeforeProgress(false);
    kelm::command::EventSelectGauss(ev, n, kelm::DizovCallback());
  } else {
    const bool round = f->CheckBoxRound->isChecked();
    kelm::BeforeProgress(round);
    if (kind == kExtend) {
      kelm::command::EventSelectExtend(ev, n, round, kelm::DizovCallback());
    } else {
      kelm::command::EventSelectShrink(ev, n, round, kelm::DizovCallback());
    }
  }
  // The window is refreshed after the selection has changed and before AfterProgress closes the
  // bracket.
  w->FormResize(w);
  kelm::AfterProgress();
}

}  // namespace

void SelectExtend() { ExtendOrBlur(kExtend); }
void SelectShrink() { ExtendOrBlur(kShrink); }
void SelectBlur() { ExtendOrBlur(kBlur); }

// Paints along the selection's edge on the layer, unlike the commands above, which change the
// selection itself.
void SelectFillBorder() {
  TMDIChild* w = SelectionWindow();
  if (w == nullptr) return;
  TFormSelectBorder* f = FormSelectBorder;
  f->setWindowTitle(QString::fromStdWString(SS(37)));
  f->UpdateCaption();
  if (f->Run() != shim::mrOk) return;
  kelm::BeforeProgress(false);
  const int mode = f->ComboBox->currentIndex();
  const int width = f->UpDownPixel->Position();
  const bool round = f->CheckBoxRound->isChecked();
  // The colour is read once the dialog has been accepted, so a change made before then counts.
  const kelm::TBpp32 color = kelm::AM()->control->Color();
  kelm::command::EventLayerFillBorder(w->ac->Event(), color, mode, width, round, kelm::DizovCallback());
  w->FormResize(w);
  kelm::AfterProgress();
}

void SelectRectize() {
  TMDIChild* w = SelectionWindow();
  if (w == nullptr) return;
  kelm::BeforeProgress(false);
  kelm::command::EventSelectRectize(w->ac->Event());
  w->FormResize(w);
  kelm::AfterProgress();
}

void SelectImportLayer(int index, bool add) {
  TMDIChild* w = SelectionWindow();
  if (w == nullptr) return;
  kelm::BeforeProgress(false);
  kelm::command::EventSelectImportLayer(w->ac->Event(), index, 0, add);
  w->FormResize(w);
  kelm::AfterProgress();
}

void SelectForeColor() {
  TMDIChild* w = SelectionWindow();
  if (w == nullptr) return;
  // This command passes no progress callback and shows the wait cursor instead. The returned
  // handle must reach EndWaitCursor, so don't return early in between.
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::command::EventSelectForeColor(w->ac->Event());
  w->FormResize(w);
  kelm::EndWaitCursor(cursor);
}
