/*
 * Builds the two width dialogs on a common base that owns the edit, its up-down, the millimetre
 * label and the rounding box. Each derived constructor chooses the grid rows and the starting
 * values. Typing goes through the virtual EditKeyUp and stepping through OnClick, and both end in
 * UpdateCaption.
 */
#include "app/dialogs/select_width_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/dialogs/dialog_controls.h"
#include "app/translation/window_text.h"
#include "kelm/base/numeric.h"
#include "platform/control_events.h"
#include "platform/number_text.h"
#include "platform/up_down.h"

TFormSelectBorder* FormSelectBorder = nullptr;
TFormSelectExtend* FormSelectExtend = nullptr;

TSelectWidthDialog::TSelectWidthDialog(QWidget* owner, int width, const char* roundText, bool round)
    : TPromptDialog(owner) {
  Edit = MakeNumberEdit(this, "Edit");
  UpDownPixel = MakeUpDown(this, "UpDownPixel", Edit, 1, 100, width);
  Label1 = MakeLabel(this, "Label1", "pixel");
  LabelMm = MakeLabel(this, "LabelMm", "( xx mm )");
  CheckBoxRound = MakeCheckBox(this, "CheckBoxRound", roundText, round);
  // The virtual call is made when the key is released, after construction has finished, so it
  // reaches the override in TFormSelectExtend.
  shim::OnKeyUp(Edit, [this](uint16_t) { EditKeyUp(); });
  // The label follows the width the press stepped to.
  UpDownPixel->OnClick = [this](shim::TUDBtnType) { UpdateCaption(); };
}

void TSelectWidthDialog::AddWidthRow(int row) {
  auto* line = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{Edit, UpDownPixel, Label1, LabelMm}) line->addWidget(w);
  line->addStretch(1);
  ControlGrid()->addLayout(line, row, 0);
}

void TSelectWidthDialog::FormActivate(shim::TObject*) {
  Edit->setFocus();
  Edit->selectAll();
}

void TSelectWidthDialog::UpdateCaption() {
  if (ActiveCanvas() == nullptr) return;
  // Pixel2Cm gives centimetres, hence the factor 10: 100 pixels at 254 dpi are 1 cm, shown as
  // 10.00 mm.
  const double mm = 10 * kelm::Pixel2Cm(UpDownPixel->Position(), ActiveDocumentDpi(0));
  LabelMm->setText(QStringLiteral("( %1 mm )").arg(mm, 0, 'f', 2));
}

TFormSelectBorder::TFormSelectBorder(QWidget* owner) : TSelectWidthDialog(owner, 2, "角を丸め、線の太さを維持する", true) {
  ComboBox = MakeDropDownList(this, "ComboBox");
  // The item order is the meaning of the index that is read back, so the texts must stay in step
  // with it.
  for (int i = 0; i < 3; ++i) ComboBox->addItem(QString::fromStdWString(SelectBorderStr(i)));
  ComboBox->setCurrentIndex(2);
  ControlGrid()->addWidget(ComboBox, 0, 0, Qt::AlignLeft);
  AddWidthRow(1);
  ControlGrid()->addWidget(CheckBoxRound, 2, 0);
  FitClient(this, 196, 142);
}

TFormSelectExtend::TFormSelectExtend(QWidget* owner) : TSelectWidthDialog(owner, 1, "角を丸める", false) {
  AddWidthRow(0);
  ControlGrid()->addWidget(CheckBoxRound, 1, 0);
  FitClient(this, 199, 111);
}

void TFormSelectExtend::EditKeyUp() {
  int typed = 0;
  // Typing 250 leaves 100, set before the caption is worked out. Other text is not rewritten,
  // which keeps the caret in place while typing.
  if (shim::TextToInt(Edit->text(), &typed) && typed > 100) Edit->setText(QStringLiteral("100"));
  UpdateCaption();
}
