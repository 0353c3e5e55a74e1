#include "app/dialogs/prompt_wins.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/dialogs/dialog_controls.h"
#include "app/translation/window_text.h"
#include "platform/control_events.h"
#include "platform/number_text.h"

TFormClipSelect* FormClipSelect = nullptr;
TFormCustomLayer* FormCustomLayer = nullptr;
TFormMoveItem* FormMoveItem = nullptr;
TFormName* FormName = nullptr;
TFormZoom* FormZoom = nullptr;

namespace {

QRadioButton* MakeRadio(QWidget* form, const char* name, const char* text) {
  auto* r = new QRadioButton(QString::fromUtf8(text), form);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

QLineEdit* MakeTextEdit(QWidget* form, const char* name, const char* text) {
  auto* e = new QLineEdit(QString::fromUtf8(text), form);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

void FocusAll(QLineEdit* edit) {
  edit->setFocus();
  edit->selectAll();
}

}  // namespace

TFormClipSelect::TFormClipSelect(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("クリップボードの選択"));
  RadioButtonOwn = MakeRadio(this, "RadioButtonOwn", "複数レイヤー対応クリップボード");
  RadioButtonSys = MakeRadio(this, "RadioButtonSys", "OS標準クリップボード");
  RadioButtonOwn->setChecked(true);
  ControlGrid()->addWidget(RadioButtonOwn, 0, 0);
  ControlGrid()->addWidget(RadioButtonSys, 1, 0);
  FitClient(this, 226, 107);
}

int TFormClipSelect::Type() const {
  if (RadioButtonOwn->isChecked()) return 0;
  if (RadioButtonSys->isChecked()) return 1;
  return -1;
}

TFormCustomLayer::TFormCustomLayer(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("カスタム設定"));
  LabelUpdate = MakeLabel(this, "LabelUpdate", "保存先の指定");
  ComboBox = MakeDropDownList(this, "ComboBox");
  LabelName = MakeLabel(this, "LabelName", "名前");
  EditName = MakeTextEdit(this, "EditName", "");
  StatusBar = MakeLabel(this, "StatusBar", "");
  StatusBar->setFrameShape(QFrame::StyledPanel);
  QGridLayout* grid = ControlGrid();
  grid->addWidget(LabelUpdate, 0, 0);
  grid->addWidget(ComboBox, 0, 1);
  grid->addWidget(LabelName, 1, 0);
  grid->addWidget(EditName, 1, 1);
  layout()->addWidget(StatusBar);
  FitClient(this, 260, 111);
  QObject::connect(EditName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  UpdateOk();
}

void TFormCustomLayer::FormActivate(shim::TObject*) { FocusAll(EditName); }

void TFormCustomLayer::UpdateOk() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }

TFormMoveItem::TFormMoveItem(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("アイテムの移動"));
  LabelDest = MakeLabel(this, "LabelDest", "移動先");
  ComboBox = MakeDropDownList(this, "ComboBox");
  ComboBox->setMinimumWidth(140);
  ControlGrid()->addWidget(LabelDest, 0, 0);
  ControlGrid()->addWidget(ComboBox, 0, 1);
  FitClient(this, 224, 98);
  shim::OnSelect(ComboBox, [this] { UpdateControl(); });
}

void TFormMoveItem::SetItems(const std::vector<std::wstring>& names, int source) {
  SourceIndex = source;
  ComboBox->clear();
  for (const std::wstring& n : names) ComboBox->addItem(QString::fromStdWString(n));
  ComboBox->setCurrentIndex(names.empty() ? -1 : 0);
  UpdateControl();
}

int TFormMoveItem::Destination() const { return ComboBox->currentIndex(); }

void TFormMoveItem::UpdateControl() { BitBtnOk->setEnabled(Destination() >= 0 && Destination() != SourceIndex); }

TFormName::TFormName(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("名前の指定"));
  EditName = MakeTextEdit(this, "EditName", "");
  EditName->setMinimumWidth(200);
  ControlGrid()->addWidget(EditName, 0, 0);
  FitClient(this, 233, 70);
}

void TFormName::FormActivate(shim::TObject*) { FocusAll(EditName); }

TFormZoom::TFormZoom(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("拡大縮小"));
  LabelX = MakeLabel(this, "LabelX", "X");
  EditX = MakeTextEdit(this, "EditX", "100");
  Label1 = MakeLabel(this, "Label1", "%");
  LabelY = MakeLabel(this, "LabelY", "Y");
  EditY = MakeTextEdit(this, "EditY", "100");
  Label2 = MakeLabel(this, "Label2", "%");
  CheckBoxAspect = MakeCheckBox(this, "CheckBoxAspect", "縦横比を合わせる", true);
  QGridLayout* grid = ControlGrid();
  grid->addWidget(LabelX, 0, 0);
  grid->addWidget(EditX, 0, 1);
  grid->addWidget(Label1, 0, 2);
  grid->addWidget(LabelY, 1, 0);
  grid->addWidget(EditY, 1, 1);
  grid->addWidget(Label2, 1, 2);
  grid->addWidget(CheckBoxAspect, 2, 0, 1, 3);
  FitClient(this, 206, 127);
  // The text as it stands, even when it is no number.
  shim::OnKeyUp(EditX, [this](uint16_t) {
    if (CheckBoxAspect->isChecked()) EditY->setText(EditX->text());
  });
  shim::OnKeyUp(EditY, [this](uint16_t) {
    if (CheckBoxAspect->isChecked()) EditX->setText(EditY->text());
  });
}

void TFormZoom::FormActivate(shim::TObject*) { FocusAll(EditX); }

bool AskObjectStretch(bool fixedPosition, double* percentX, double* percentY) {
  TFormZoom* f = FormZoom;
  if (f == nullptr || TFilterDialog::ActiveWindow() == nullptr) return false;
  f->EditX->setText(QStringLiteral("100"));
  f->EditY->setText(QStringLiteral("100"));
  f->setWindowTitle(QString::fromStdWString(ObjectStr(fixedPosition ? 4 : 3)));
  if (f->Run() != shim::mrOk) return false;
  return shim::TextToDouble(f->EditX->text(), percentX) && shim::TextToDouble(f->EditY->text(), percentY);
}
