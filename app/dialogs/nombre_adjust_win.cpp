/*
 * Builds two number rows, each an edit with its up-down, and sends typing and arrow clicks alike
 * into one update. That update stores both positions in the page and then has the project window
 * redraw the number of the open child window.
 */
#include "app/dialogs/nombre_adjust_win.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/project/form_project.h"
#include "kelm/ui/project_view.h"
#include "platform/control_events.h"
#include "platform/up_down.h"

TFormNombreAdjust* FormNombreAdjust = nullptr;

TFormNombreAdjust::TFormNombreAdjust(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("ノンブル位置の調整 (ページ補正)"));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  EditInsideMm = MakeNumberEdit(this, "EditInsideMm");
  UpDownInside = MakeUpDown(this, "UpDownInside", EditInsideMm, -kAdjustMax, kAdjustMax, 0);
  LabelInside = MakeLabel(this, "LabelInside", "mm 内側に調整して配置");
  EditUpperMm = MakeNumberEdit(this, "EditUpperMm");
  UpDownUpper = MakeUpDown(this, "UpDownUpper", EditUpperMm, -kAdjustMax, kAdjustMax, 0);
  LabelUpper = MakeLabel(this, "LabelUpper", "mm 上側に調整して配置");
  grid->addWidget(EditInsideMm, 0, 0);
  grid->addWidget(UpDownInside, 0, 1);
  grid->addWidget(LabelInside, 0, 2);
  grid->addWidget(EditUpperMm, 1, 0);
  grid->addWidget(UpDownUpper, 1, 1);
  grid->addWidget(LabelUpper, 1, 2);
  outer->addLayout(grid);
  AddButtons(outer);
  FitClient(this, 241, 94);
  // Each way of changing a value needs its own hook: the edits report on key release, the up-downs
  // on an arrow click.
  for (QLineEdit* e : {EditInsideMm, EditUpperMm}) shim::OnKeyUp(e, [this](uint16_t) { UpdateAdjust(); });
  for (shim::TUpDown* u : {UpDownInside, UpDownUpper}) u->OnClick = [this](shim::TUDBtnType) { UpdateAdjust(); };
}

// Both shifts are written on every change, whichever field was touched. Initialize stores just the
// page pointer, so the up-downs must already hold the page's own values before the first change.
void TFormNombreAdjust::UpdateAdjust() {
  if (Page == nullptr) return;
  Page->nombreAdjustX = UpDownInside->Position();
  Page->nombreAdjustY = UpDownUpper->Position();
  // The page is written by now, so the shift is kept even when there is no window to redraw.
  if (FormProject == nullptr) return;
  if (TMDIChild* child = FormProject->FindChild()) FormProject->UpdateNombre(child);
}
