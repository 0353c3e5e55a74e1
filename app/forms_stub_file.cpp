/*
 * Builds a small new-project form with an editable page count and copies that count into the
 * project view on request.
 */
#include "app/forms_stub_file.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/forms_stub.h"
#include "kelm/ui/project_view.h"

TFormNewProject* FormNewProject = nullptr;

TFormNewProject::TFormNewProject(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("FormNewProject"));
  LabelPageNum = new QLabel(QString::fromUtf8("ページ数"), this);
  ComboBoxPageNum = new QComboBox(this);
  ComboBoxPageNum->setEditable(true);
  ComboBoxPageNum->setCurrentText(QStringLiteral("8"));
}

void TFormNewProject::InitTemplate() { RecordStubCall("TFormNewProject::InitTemplate"); }

void TFormNewProject::SetSetting(bool pages, kelm::CDizovProjectView* view) {
  // Recorded before the early return, so a call without pages or without a view still shows up.
  RecordStubCall("TFormNewProject::SetSetting");
  if (!pages || view == nullptr) return;
  bool ok = false;
  const int n = ComboBoxPageNum->currentText().toInt(&ok);
  // An entry such as "abc" or an empty one leaves the view's page count alone.
  if (ok) view->SetPageNum(n);
}
