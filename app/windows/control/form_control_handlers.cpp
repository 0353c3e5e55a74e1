// The tool options' handlers: only where a touched control must act at once. Everything else
// reaches the editing state at the next tick of the timed update.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/sys.h"
#include "kelm/ui/dizov_ui.h"
#include "platform/control_events.h"
#include "platform/surface_widget.h"

namespace {

// Turns input on the tool options into immediate action. BindHandlers attaches the reactions, and
// the named methods hold the longer ones. A value goes from its control into the shared
// CDizovControl, either directly or through EnableDisable and UpdateTimer, and the controls that
// depend on it are then enabled or redrawn. Path modes and layer moves go on to the active
// document's event when there is one. The control pointers must be set before BindHandlers runs,
// because it dereferences and captures them.
kelm::CDizovControl* HandlerControl() { return kelm::AM()->control; }

// A whole number in the classic form, as the old edits' conversion took it.
bool HandlerWholeNumber(const QLineEdit* edit, int* value) {
  // An empty edit, stray letters, a fraction such as 2.5 and numbers beyond int are refused; the
  // caller's variable is written only on success.
  bool ok = false;
  const int v = edit->text().trimmed().toInt(&ok);
  if (ok) *value = v;
  return ok;
}

}  // namespace

// Rounds to the nearest byte: 50 gives 127.5 and so 128, 1 gives 2.55 and so 3. Nothing is
// clamped, so a percentage over 100 would give more than 255.
int TFormControl::PercentToByte(double percent) { return int(std::lround(percent * 255.0 / 100.0)); }

// Wires a bar whose value takes effect during the drag. The lambdas hold a reference to the bar
// and outlive this call, so the bar has to live as long as the box's handlers.
void TFormControl::BindSlider(kelm::CMultiTrackBar& bar, velmio::SurfaceWidget* box, void (TFormControl::*apply)()) {
  // Each handler redraws the bar, then applies: a press on a disabled bar moves nothing but still
  // shows the grey bar and applies the unchanged value.
  auto after = [this, &bar, box, apply] {
    ShowSlider(bar, box);
    if (apply != nullptr) (this->*apply)();
  };
  shim::OnMouse(box, {[&bar, after](int x, int y) {
                        bar.OnMouseDown(x, y);
                        after();
                      },
                      [&bar, after](int x, int y) {
                        bar.OnMouseMove(x, y);
                        if (bar.Dragging()) after();
                      },
                      [&bar, after](int x, int y) {
                        bar.OnMouseUp(x, y);
                        after();
                      }});
}

// Wires one value shown by a bar, an up-down and an edit. The lambdas copy p, since BindHandlers
// passes a temporary that is gone once the call returns.
void TFormControl::BindPercent(const PercentBar& p) {
  // The percentages reach the editing state and their up-downs only when the drag ends.
  shim::OnMouse(p.box, {[this, p](int x, int y) {
                          p.bar->OnMouseDown(x, y);
                          ShowSlider(*p.bar, p.box);
                        },
                        [this, p](int x, int y) {
                          p.bar->OnMouseMove(x, y);
                          if (p.bar->Dragging()) ShowSlider(*p.bar, p.box);
                        },
                        [this, p](int x, int y) {
                          p.bar->OnMouseUp(x, y);
                          ShowSlider(*p.bar, p.box);
                          PercentBarReleased(p);
                        }});
  shim::OnKeyUp(p.edit, [this, p](uint16_t) {
    int v = 0;
    if (!HandlerWholeNumber(p.edit, &v)) return;
    // The number goes through the up-down and is read back from it, so the bar and the editing
    // state follow the position the up-down really holds.
    p.upDown->SetPosition(v);
    PercentFromUpDown(p);
  });
  p.upDown->OnClick = [this, p](shim::TUDBtnType) { PercentFromUpDown(p); };
}

void TFormControl::PercentBarReleased(const PercentBar& p) {
  const double percent = p.bar->Pos(0);
  p.upDown->SetPosition(int(percent));
  HandlerControl()->*p.field = PercentToByte(percent);
}

void TFormControl::PercentFromUpDown(const PercentBar& p) {
  const int percent = p.upDown->Position();
  p.bar->SetPos(0, percent);
  HandlerControl()->*p.field = PercentToByte(percent);
  ShowSlider(*p.bar, p.box);
}

// The width member gets the new unit's change together with the document's resolution. Entry 0 is
// pixels, the one unit in which UpDownFillWidthClick acts.
void TFormControl::ComboBoxFillWidthSelect() {
  FillWidth.OnSelectUnitX(FillWidthDpi());
  UpDownFillWidth->setEnabled(ComboBoxFillWidth->currentIndex() == 0);
}

void TFormControl::UpDownFillWidthClick(shim::TUDBtnType button) {
  // The up-down is not bound to the edit: only its direction counts, and only in pixels.
  if (ComboBoxFillWidth->currentIndex() != 0) return;
  int v = 0;
  if (!HandlerWholeNumber(EditFillWidth, &v)) return;
  // Steps from the typed number and stops at 1: 5 becomes 6 or 4, while 1 stays 1 on the way down.
  v += button == shim::btNext ? 1 : -1;
  if (v < 1) v = 1;
  EditFillWidth->setText(QString::number(v));
  // setText raises no key event, so the width member is told of the new text here.
  FillWidth.OnWidthKeyUp(FillWidthDpi());
}

void TFormControl::TurnRoundingOn(QCheckBox* box) {
  // Checking runs the box's own click handler when its state changes.
  box->setChecked(true);
  // If the box was on already, setChecked changes nothing and its handler stays silent; this call
  // still brings the editing state up to date.
  EnableDisable();
}

void TFormControl::ComboBoxSpoitTypeSelect() {
  const bool canvas = ComboBoxSpoitType->currentIndex() == 0;
  CheckBoxSpoitIgnore->setEnabled(canvas);
  CheckBoxSpoitDraft->setEnabled(canvas);
}

// Entry 3 is the custom map. Type and spread are greyed out as UpdateGradControl does for that
// entry, and the choice stands even if the editor does not exist.
void TFormControl::PaintBoxGradMouseDown() {
  ComboBoxGradColor->setCurrentIndex(3);
  ComboBoxGradType->setEnabled(false);
  ComboBoxGradSpread->setEnabled(false);
  // The editing state holds the custom source before the editor opens.
  UpdateTimer();
  if (FormGradEdit != nullptr) FormGradEdit->show();
  UpdateView();
}

// The window opens only for mode 1 and only when hidden, but the current brush is set again for
// either mode.
void TFormControl::ComboBoxStampModeSelect() {
  UpdateView();
  if (FormBrush == nullptr) return;
  if (ComboBoxStampMode->currentIndex() == 1 && !FormBrush->isVisible()) {
    FormBrush->show();
    FormBrush->ShownFlag = true;
  }
  FormBrush->SetCurrentBrush();
}

// The mode is stored on the tool first, so it holds even with no document open; the rest only
// refreshes a caption.
void TFormControl::PathModeClick(int mode) {
  kelm::AM()->tool->SetMode(mode);
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr || w->ac->Event() == nullptr) return;
  w->ac->Event()->SetCaptionDefault();
  w->UpdateCaption();
}

// With undoable moves on, a floating move has to end first, and a false from EndFloating cancels
// the click.
void TFormControl::MoveArrowClick(int dx, int dy) {
  if (HandlerControl()->moveUndo && MainForm != nullptr && !MainForm->EndFloating()) return;
  LayerMove1px(dx, dy);
}

// No return stands between BeginWaitCursor and EndWaitCursor; one added there would have to
// restore the cursor itself. A window in w also proves that MainForm is not null, so the later
// calls need no test.
void TFormControl::LayerMove1px(int dx, int dy) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  if (w == nullptr || w->ac == nullptr || w->ac->Event() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  if (HandlerControl()->moveUndo) {
    kelm::EventLayerMoveOffset(w->ac->Event(), dx, dy);
    // Navigator, document window and layers window resize.
    MainForm->FormUpdate(0xA20);
  } else {
    kelm::EventLayerMoveOffsetFloating(w->ac->Event(), dx, dy);
    MainForm->FormUpdate(0x200);
  }
  EnableDisable();
  kelm::EndWaitCursor(cursor);
}

void TFormControl::ButtonLayerDoneClick() {
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove();
  EnableDisable();
}

// Run it once: a second call would connect the arrow buttons again, and one click would move the
// layer twice.
void TFormControl::BindHandlers() {
  BindSlider(BarBucketTole, PaintBoxBucketTole, &TFormControl::ApplyBucketTole);
  BindSlider(BarWandTole, PaintBoxWandTole, &TFormControl::ApplyWandTole);
  BindSlider(BarLiquify, PaintBoxLiquifyStrength, &TFormControl::ApplyLiquify);
  BindSlider(BarFillLassoTole, PaintBoxFillLassoTole, &TFormControl::ApplyFillLassoTole);
  BindPercent({&BarFillAlpha, PaintBoxFillAlpha, UpDownFillAlpha, EditFillAlpha, &kelm::CDizovControl::fillAlpha});
  BindPercent({&BarFillLassoDensity, PaintBoxFillLassoDensity, UpDownFillLassoDensity, EditFillLassoDensity,
               &kelm::CDizovControl::fillLassoDensity});

  shim::OnSelect(ComboBoxFillWidth, [this] { ComboBoxFillWidthSelect(); });
  shim::OnKeyUp(EditFillWidth, [this](uint16_t) { FillWidth.OnWidthKeyUp(FillWidthDpi()); });
  UpDownFillWidth->OnClick = [this](shim::TUDBtnType b) { UpDownFillWidthClick(b); };

  // EnableDisable stores the ticks through UpdateTimer before it derives what is enabled, so one
  // call does both for these boxes.
  for (QCheckBox* box : {CheckBoxFillRound, CheckBoxSelectRound, CheckBoxBucketLeak, CheckBoxWandLeak,
                         CheckBoxLassoLeak, CheckBoxClosed}) {
    shim::OnClick(box, [this] { EnableDisable(); });
  }
  shim::OnSelect(ComboBoxWandType, [this] { EnableDisable(); });
  shim::OnSelect(ComboBoxFillRound, [this] { TurnRoundingOn(CheckBoxFillRound); });
  UpDownFillRound->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) {
    TurnRoundingOn(CheckBoxFillRound);
  };
  shim::OnSelect(ComboBoxSelectRound, [this] { TurnRoundingOn(CheckBoxSelectRound); });
  UpDownSelectRound->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) {
    TurnRoundingOn(CheckBoxSelectRound);
  };
  shim::OnClick(CheckBoxEnvDiv, [this] { UpdateDivControl(); });
  shim::OnSelect(ComboBoxSpoitType, [this] { ComboBoxSpoitTypeSelect(); });

  shim::OnClick(CheckBoxBrushShape, [this] {
    ComboBoxBrushType->setEnabled(CheckBoxBrushShape->isChecked());
    UpdateBrushType();
  });
  shim::OnSelect(ComboBoxBrushType, [this] { UpdateBrushType(); });
  shim::OnClick(CheckBoxBrushSymm, [this] {
    ComboBoxBrushSymm->setEnabled(CheckBoxBrushSymm->isChecked());
    UpdateSymm(true);
  });
  shim::OnSelect(ComboBoxBrushSymm, [this] { UpdateSymm(true); });
  shim::OnClick(CheckBoxFillSymm, [this] {
    ComboBoxFillSymm->setEnabled(CheckBoxFillSymm->isChecked());
    UpdateSymm(true);
  });
  shim::OnSelect(ComboBoxFillSymm, [this] { UpdateSymm(true); });

  shim::OnSelect(ComboBoxGradType, [this] { UpdateView(); });
  shim::OnSelect(ComboBoxGradSpread, [this] { UpdateView(); });
  shim::OnSelect(ComboBoxGradColor, [this] {
    UpdateGradControl();
    UpdateView();
  });
  shim::OnMouse(PaintBoxGrad, {[this](int, int) { PaintBoxGradMouseDown(); }, nullptr, nullptr});
  shim::OnSelect(ComboBoxStampMode, [this] { ComboBoxStampModeSelect(); });

  const std::pair<QRadioButton*, int> modes[] = {
      {RadioButtonVertex, 0}, {RadioButtonVertexAdd, 2}, {RadioButtonVertexDelete, 3}, {RadioButtonVertexPick, 4}};
  for (const auto& [button, mode] : modes) {
    // A radio button's click is its turning on; the one turned off stays silent.
    QObject::connect(button, &QRadioButton::toggled, button, [this, m = mode](bool on) {
      if (on) PathModeClick(m);
    });
  }
  QObject::connect(RadioButtonSelectPen, &QRadioButton::toggled, RadioButtonSelectPen, [](bool on) {
    if (on) kelm::AM()->system->selectPenErase = 0;
  });
  QObject::connect(RadioButtonSelectErase, &QRadioButton::toggled, RadioButtonSelectErase, [](bool on) {
    if (on) kelm::AM()->system->selectPenErase = 1;
  });

  const std::pair<QToolButton*, QPoint> arrows[] = {{SpeedButtonMoveLeft, QPoint(-1, 0)},
                                                    {SpeedButtonMoveUp, QPoint(0, -1)},
                                                    {SpeedButtonMoveDown, QPoint(0, 1)},
                                                    {SpeedButtonMoveRight, QPoint(1, 0)}};
  for (const auto& [button, d] : arrows) {
    QObject::connect(button, &QToolButton::clicked, button, [this, d = d] { MoveArrowClick(d.x(), d.y()); });
  }
  QObject::connect(ButtonLayerDone, &QPushButton::clicked, ButtonLayerDone, [this] { ButtonLayerDoneClick(); });
}
