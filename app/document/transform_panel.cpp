// The document window's transform and mesh panels: rotate by steps, flip, perspective,
// interpolation, anchor and symmetry of an open transform; mesh divisions, lock and symmetry;
// apply and cancel. The controls answer the user only: activated and clicked signals, so that
// the frame setting them when a transform starts changes nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/windows/control/form_control.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_transform.h"
#include "dizov/input/event.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"

namespace {

// Null when the canvas or its view is missing; the handlers test the result, so a click without a
// document does nothing.
kelm::CDizovViewFloating* PanelFloating(TMDIChild* w) {
  return w->ac != nullptr && w->ac->View() != nullptr ? w->ac->View()->Floating() : nullptr;
}

// Runs a view change under the wait cursor and redraws the window with it.
template <class F>
void PanelResize(TMDIChild* w, F change) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // The change runs before DoResize so that the redraw already shows it. Callers that have changed
  // the state themselves pass an empty function and use just the redraw.
  change();
  w->DoResize(true);
  kelm::EndWaitCursor(cursor);
}


}  // namespace

void TMDIChild::ConnectTransformPanel() {
  // The lists are filled once, so item i stands for i + 1 divisions, from 1 to 12. The connections
  // below have no such guard: call this once per window, or each click would run its handler
  // twice.
  if (ComboBoxMeshX->count() == 0) {
    for (QComboBox* c : {ComboBoxMeshX, ComboBoxMeshY}) {
      for (int i = 1; i <= 12; ++i) c->addItem(QString::number(i));
    }
  }
  // setChecked does not emit clicked, so setting the default never reaches CheckBoxPerspClick.
  CheckBoxPersp->setChecked(true);
  QObject::connect(SpeedButtonLeft, &QToolButton::clicked, this, [this] { TransformRot(false); });
  QObject::connect(SpeedButtonRight, &QToolButton::clicked, this, [this] { TransformRot(true); });
  QObject::connect(SpeedButtonFlip, &QToolButton::clicked, this, [this] { SpeedButtonFlipClick(); });
  QObject::connect(CheckBoxPersp, &QCheckBox::clicked, this, [this] { CheckBoxPerspClick(); });
  for (QComboBox* c : {ComboBoxFilter, ComboBoxFilter2}) {
    QObject::connect(c, &QComboBox::activated, this, [this] { ComboBoxFilterSelect(); });
  }
  QObject::connect(ComboBoxAnchor, &QComboBox::activated, this, [this] { ComboBoxAnchorSelect(); });
  QObject::connect(ComboBoxMeshX, &QComboBox::activated, this, [this] { ComboBoxMeshXSelect(); });
  QObject::connect(ComboBoxMeshY, &QComboBox::activated, this, [this] { ComboBoxMeshYSelect(); });
  QObject::connect(CheckBoxLock, &QCheckBox::clicked, this, [this] { CheckBoxLockClick(); });
  QObject::connect(CheckBoxMeshSymmX, &QCheckBox::clicked, this, [this] { CheckBoxMeshSymmXClick(); });
  QObject::connect(CheckBoxMeshSymmY, &QCheckBox::clicked, this, [this] { CheckBoxMeshSymmYClick(); });
  QObject::connect(CheckBoxFreeSymmX, &QCheckBox::clicked, this, [this] { CheckBoxFreeSymmXClick(); });
  QObject::connect(CheckBoxFreeSymmY, &QCheckBox::clicked, this, [this] { CheckBoxFreeSymmYClick(); });
  for (QPushButton* b : {BitBtnOk, BitBtnOk2}) {
    QObject::connect(b, &QPushButton::clicked, this, [this] { ApplyTransform(); });
  }
  for (QPushButton* b : {BitBtnCancel, BitBtnCancel2}) {
    QObject::connect(b, &QPushButton::clicked, this, [this] { CancelTransform(); });
  }
}

// Shows one panel and hides the other. The filter methods later ask whether PanelMesh is visible
// to know which combo box counts, so this choice also decides where a filter is read and stored.
void TMDIChild::ShowTransformPanel(bool mesh) {
  PanelTransform->setVisible(!mesh);
  PanelMesh->setVisible(mesh);
}

// Commits the open transform: asks about hidden layers if needed, runs it with progress or a wait
// cursor, refreshes the other forms with the returned flags and logs the timings. The panels are
// hidden first, even when there is no canvas to work on.
void TMDIChild::ApplyTransform() {
  PanelTransform->hide();
  PanelMesh->hide();
  if (ac == nullptr || ac->Core() == nullptr) return;
  kelm::CDizovEngine* e = ac->Core();
  // Stays true without asking unless the active layer is valid and IncludeHiddenLayer reports a
  // hidden one; then any answer but Yes passes false to Execute.
  bool hidden = true;
  if (e->ActiveIndex() >= 0 && e->IncludeHiddenLayer(e->ActiveIndex())) {
    hidden = kelm::NDialog::Show(this, Str(7), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_YES_NO) ==
             kelm::NDialog::RESULT_YES;
  }
  if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
  int flags = 0;
  // With several threads the work reports through the progress callback; with one it gets a null
  // callback and just the wait cursor is shown.
  if (kelm::NMultiThread()) {
    kelm::BeforeProgress(false);
    flags = kelm::CorvanTransform::Execute(ac, hidden, kelm::DizovCallback());
    kelm::AfterProgress();
  } else {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    flags = kelm::CorvanTransform::Execute(ac, hidden, nullptr);
    kelm::EndWaitCursor(cursor);
  }
  if (FormDebugLog != nullptr) FormDebugLog->EndProc("Transform: ");
  if (MainForm != nullptr) MainForm->FormUpdate(flags);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  if (FormControl != nullptr) FormControl->EnableDisable();
  kelm::CDizovBench* bench = kelm::DizovBench();
  if (FormDebugLog != nullptr) {
    // The names are matched by position to six consecutive counters starting at
    // BENCH_TRANS_RESTORE, so a change in the order or number of either needs the same change in
    // the other.
    static const char* const kNames[] = {"Restore: ", "Undo: ", "Cut: ", "Trans: ", "Move: ", "Edit: "};
    for (int i = 0; i < 6; ++i) {
      FormDebugLog->PushString(kNames[i] + std::to_string(bench->Ms(kelm::BENCH_TRANS_RESTORE + i)));
    }
    FormDebugLog->PushString("");
  }
  // Done with or without a log window, so the timings of one transform are not carried into the
  // next.
  bench->ClearTrans();
}

// The transform is dropped inside PanelResize, so the redraw comes after it. Cancel gives no flags
// here, so the main form gets a fixed set.
void TMDIChild::CancelTransform() {
  PanelTransform->hide();
  PanelMesh->hide();
  if (ac == nullptr) return;
  PanelResize(this, [this] { kelm::CorvanTransform::Cancel(ac); });
  if (MainForm != nullptr) MainForm->FormUpdate(0x23);
  if (FormControl != nullptr) FormControl->EnableDisable();
}

void TMDIChild::HideTransformPanel() {
  // With neither panel showing, nothing in the layout changes and the redraw is skipped.
  if (!PanelTransform->isVisible() && !PanelMesh->isVisible()) return;
  PanelTransform->hide();
  PanelMesh->hide();
  DoResize(true);
}

// Turns the transform by 15 degrees per click. A free transform is rotated by the step itself,
// while the rotate and zoom type stores an absolute angle that has to be kept within one turn.
void TMDIChild::TransformRot(bool right) {
  kelm::CDizovViewFloating* f = PanelFloating(this);
  if (f == nullptr || !f->TransformMode()) return;
  constexpr double kTurn = 2.0 * std::numbers::pi;
  double step = 15.0 * std::numbers::pi / 180.0;
  // A mirrored view reverses the turn seen on screen, so the step is reversed too. The two sign
  // changes cancel out: left in a mirrored view gives +15 degrees.
  if (ac->View()->Info()->UseMirror()) step = -step;
  if (!right) step = -step;
  if (f->TypeFree()) {
    double cx = 0, cy = 0;
    // The centre is asked for on each click, as the shape may have been moved or distorted since
    // the last one.
    f->FreeCenter(&cx, &cy);
    f->FreeRotate(cx, cy, step);
  } else if (f->TypeRotZoom()) {
    double angle = f->TransformRot() + step;
    // One correction is enough because a step is far smaller than a turn: 350 + 15 = 365 becomes
    // 5, and 10 - 15 = -5 becomes 355.
    if (angle > kTurn) angle -= kTurn;
    if (angle < 0) angle += kTurn;
    // Within a degree of no turn is none; steps that add up to a whole turn leave rounding on
    // either side of it, so the degree below a full turn counts as well.
    constexpr double kDegree = std::numbers::pi / 180.0;
    if (std::fabs(angle) < kDegree || angle > kTurn - kDegree) angle = 0;
    f->SetTransformRot(angle);
    // OK follows Transformed(), so turning back to exactly 0 can disable it again if nothing else
    // was changed; this is why the angle is snapped above.
    BitBtnOk->setEnabled(f->Transformed());
  }
  PanelResize(this, [] {});
}

void TMDIChild::SpeedButtonFlipClick() {
  kelm::CDizovViewFloating* f = PanelFloating(this);
  if (f == nullptr || !f->TransformMode()) return;
  // The flip is a toggle: a second click restores the first state, and the OK button is then
  // worked out anew.
  f->SetTransformFlipX(!f->TransformFlipX());
  BitBtnOk->setEnabled(f->Transformed());
  PanelResize(this, [] {});
}

void TMDIChild::CheckBoxPerspClick() {
  kelm::CDizovViewFloating* f = PanelFloating(this);
  // Unlike rotate and flip, this does not ask for TransformMode; a floating view is enough.
  if (f == nullptr) return;
  f->SetPerspective(CheckBoxPersp->isChecked());
  PanelResize(this, [] {});
}

void TMDIChild::UpdateDrawFilter() {
  if (ac == nullptr || ac->View() == nullptr) return;
  const QComboBox* c = PanelMesh->isVisible() ? ComboBoxFilter2 : ComboBoxFilter;
  // The items are the filters in their own order: nearest, bilinear, bicubic.
  kelm::CorvanTransform::SetFilter(ac, kelm::TPixelGetFilter(std::clamp(c->currentIndex(), 0, 2)));
}

// Stores the choice under the visible panel's own setting, so mesh and plain transforms each
// remember their filter, then applies it and redraws.
void TMDIChild::ComboBoxFilterSelect() {
  if (MainForm == nullptr) return;
  const bool mesh = PanelMesh->isVisible();
  const int index = (mesh ? ComboBoxFilter2 : ComboBoxFilter)->currentIndex();
  if (mesh) MainForm->Config().meshFilter = index;
  else MainForm->Config().transformFilter = index;
  PanelResize(this, [this] { UpdateDrawFilter(); });
}

void TMDIChild::ComboBoxMeshXSelect() {
  // A mesh of 1 x 1 is not allowed: choosing 1 for X while Y is 1 raises Y to 2. setCurrentIndex
  // does not emit activated, so the Y handler stays out of it and the mesh is resized once.
  if (ComboBoxMeshX->currentIndex() == 0 && ComboBoxMeshY->currentIndex() == 0) ComboBoxMeshY->setCurrentIndex(1);
  ResizeMesh();
}

void TMDIChild::ComboBoxMeshYSelect() {
  // The same rule from the other side: here X gives way, so the user's choice for Y stands.
  if (ComboBoxMeshX->currentIndex() == 0 && ComboBoxMeshY->currentIndex() == 0) ComboBoxMeshX->setCurrentIndex(1);
  ResizeMesh();
}

void TMDIChild::ResizeMesh() {
  if (ac == nullptr) return;
  // Indices count from 0 and divisions from 1, so index 3 means 4 divisions.
  kelm::CorvanTransform::SetMeshDiv(ac, ComboBoxMeshX->currentIndex() + 1, ComboBoxMeshY->currentIndex() + 1);
  DoResize(true);
}

void TMDIChild::CheckBoxLockClick() {
  // The lock is a flag on the event object and changes nothing drawn, so there is no redraw.
  if (ac != nullptr && ac->Event() != nullptr) ac->Event()->meshMoveLock = CheckBoxLock->isChecked();
}

void TMDIChild::ComboBoxAnchorSelect() {
  // Item 1 alone turns the centre anchor off; an empty selection (-1) counts as centre. The choice
  // is kept in the configuration even when no transform is open.
  const bool center = ComboBoxAnchor->currentIndex() != 1;
  if (kelm::CDizovViewFloating* f = PanelFloating(this)) f->SetTransformCenter(center);
  if (MainForm != nullptr) MainForm->Config().transformCenter = center;
}

void TMDIChild::CheckBoxMeshSymmXClick() {
  if (kelm::CDizovViewFloating* f = PanelFloating(this)) f->SetMeshSymmX(CheckBoxMeshSymmX->isChecked());
}

void TMDIChild::CheckBoxMeshSymmYClick() {
  if (kelm::CDizovViewFloating* f = PanelFloating(this)) f->SetMeshSymmY(CheckBoxMeshSymmY->isChecked());
}

// The free transform mirrors about one axis at a time: checking one box unchecks the other,
// whose handler then turns its symmetry off.
void TMDIChild::CheckBoxFreeSymmXClick() {
  const bool on = CheckBoxFreeSymmX->isChecked();
  if (kelm::CDizovViewFloating* f = PanelFloating(this)) f->SetTransformSymmX(on);
  if (on && CheckBoxFreeSymmY->isChecked()) {
    CheckBoxFreeSymmY->setChecked(false);
    // Called by hand because setChecked does not emit clicked. The calls end there: the Y box is
    // now unchecked, so its handler sees off and does not come back here.
    CheckBoxFreeSymmYClick();
  }
}

void TMDIChild::CheckBoxFreeSymmYClick() {
  // Mirror image of the X handler; the box is read first, so a call from there finds it off and
  // just clears the Y symmetry.
  const bool on = CheckBoxFreeSymmY->isChecked();
  if (kelm::CDizovViewFloating* f = PanelFloating(this)) f->SetTransformSymmY(on);
  if (on && CheckBoxFreeSymmX->isChecked()) {
    CheckBoxFreeSymmX->setChecked(false);
    CheckBoxFreeSymmXClick();
  }
}
