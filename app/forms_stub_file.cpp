#include "app/forms_stub_file.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/forms_stub.h"
#include "kelm/ui/project_view.h"

TFormNewProject* FormNewProject = nullptr;
TFormClipSelect* FormClipSelect = nullptr;
TFormName* FormName = nullptr;
TFormShortcut* FormShortcut = nullptr;

TFormNewProject::TFormNewProject(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("FormNewProject"));
  LabelPageNum = new QLabel(QString::fromUtf8("ページ数"), this);
  ComboBoxPageNum = new QComboBox(this);
  ComboBoxPageNum->setEditable(true);
  ComboBoxPageNum->setCurrentText(QStringLiteral("8"));
}

void TFormNewProject::InitTemplate() { RecordStubCall("TFormNewProject::InitTemplate"); }

void TFormNewProject::SetSetting(bool pages, kelm::CDizovProjectView* view) {
  RecordStubCall("TFormNewProject::SetSetting");
  if (!pages || view == nullptr) return;
  bool ok = false;
  const int n = ComboBoxPageNum->currentText().toInt(&ok);
  if (ok) view->SetPageNum(n);
}

TFormClipSelect::TFormClipSelect(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QString::fromUtf8("クリップボードの選択"));
  RadioButtonOwn = new QRadioButton(QString::fromUtf8("複数レイヤー対応クリップボード"), this);
  RadioButtonSystem = new QRadioButton(QString::fromUtf8("OS標準クリップボード"), this);
  RadioButtonOwn->setChecked(true);
}

int TFormClipSelect::Type() const {
  if (RadioButtonOwn->isChecked()) return 0;
  if (RadioButtonSystem->isChecked()) return 1;
  return -1;
}

TFormName::TFormName(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QString::fromUtf8("名前の指定"));
  EditName = new QLineEdit(this);
}

TFormShortcut::TFormShortcut(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral("FormShortcut")); }

void TFormShortcut::Apply() { RecordStubCall("TFormShortcut::Apply"); }
