/*
 * Builds two small modal dialogs from the same parts: a count row, a focus step on activation, and
 * a pair of buttons that write ModalResult. The delete dialog also rebuilds its caption and page
 * list from Project whenever the count changes. Neither dialog alters the project; the result is
 * the spin box value together with ModalResult.
 */
#include "app/windows/project/form_project_count.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/translation/window_text.h"
#include "dizov/model/message_text.h"
#include "kelm/ui/project_view.h"

TFormProjectDelete* FormProjectDelete = nullptr;
TFormProjectInsert* FormProjectInsert = nullptr;

namespace {

// The count, 1 to 999, with "ページ" after it, as the first row of the dialog.
void ProjectCountRow(QWidget* form, QVBoxLayout* outer, QSpinBox** upDown, QLabel** label) {
  auto* row = new QHBoxLayout;
  *upDown = new QSpinBox(form);
  (*upDown)->setRange(1, 999);
  (*upDown)->setValue(1);
  *label = new QLabel(QStringLiteral("ページ"), form);
  (*label)->setObjectName(QStringLiteral("LabelPage"));
  row->addWidget(*upDown);
  row->addWidget(*label);
  row->addStretch(1);
  outer->addLayout(row);
}

// Selecting the old count lets the first typed digit replace it.
void ProjectCountFocus(QSpinBox* box) {
  box->setFocus();
  box->selectAll();
}

}  // namespace

void ProjectDialogButtons(shim::FormBase<QWidget>* form, QVBoxLayout* outer, QPushButton** ok,
                         QPushButton** cancel) {
  auto* row = new QHBoxLayout;
  *ok = new QPushButton(QStringLiteral("OK"), form);
  *cancel = new QPushButton(QStringLiteral("キャンセル"), form);
  (*ok)->setObjectName(QStringLiteral("BitBtnOk"));
  (*cancel)->setObjectName(QStringLiteral("BitBtnCancel"));
  row->addStretch(1);
  row->addWidget(*ok);
  row->addWidget(*cancel);
  outer->addLayout(row);
  // The form is the context object of both connections, so they end with it and the captured
  // pointer is not used after its destruction.
  QObject::connect(*ok, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrOk; });
  QObject::connect(*cancel, &QPushButton::clicked, form,
                   [form] { form->ModalResult = shim::mrCancel; });
}

TFormProjectDelete::TFormProjectDelete(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("ページの削除"));
  auto* outer = new QVBoxLayout(this);
  ProjectCountRow(this, outer, &UpDown, &LabelPage);
  LabelTarget = new QLabel(this);
  // Plain text keeps Qt from reading markup into the caption.
  LabelTarget->setTextFormat(Qt::PlainText);
  outer->addWidget(LabelTarget);
  ListBox = new QListWidget(this);
  ListBox->setEnabled(false);
  outer->addWidget(ListBox, 1);
  ProjectDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  setFixedSize(202, 205);
  // valueChanged comes only when the number really changes. After Project is set with the count
  // still at 1, UpdateCaption has to be called directly.
  QObject::connect(UpDown, &QSpinBox::valueChanged, this, [this] { UpdateCaption(); });
}

void TFormProjectDelete::FormActivate(shim::TObject*) { ProjectCountFocus(UpDown); }

std::wstring TFormProjectDelete::Str(int n) { return ProjectDeleteStr(n); }

QString TFormProjectDelete::NStr(int n) { return QString::fromStdWString(Str(n)); }

void TFormProjectDelete::UpdateCaption() {
  ListBox->clear();
  if (Project == nullptr) return;
  const int n = UpDown->value();
  // current is an index from 0 and begin the number of the first page: begin 3 and current 4 give
  // page 7.
  const int first = Project->begin + Project->current;
  kelm::SParam(0, std::to_wstring(first));
  if (n == 1) {
    LabelTarget->setText(NStr(0));
  } else {
    // The range includes both ends: from page 7, a count of 3 ends at 7 + 3 - 1 = 9.
    kelm::SParam(1, std::to_wstring(first + n - 1));
    LabelTarget->setText(NStr(1));
  }
  for (int i = 0; i < n; ++i) {
    const kelm::CDizovPage* page = Project->Page(Project->current + i);
    // The count may reach past the last page; such an index adds no row.
    if (page == nullptr) continue;
    // A page that does not exist keeps its row, with a fixed text in place of the file name.
    ListBox->addItem(page->Exists() ? QString::fromStdWString(page->filename) : NStr(2));
  }
}

TFormProjectInsert::TFormProjectInsert(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("空ページの挿入"));
  auto* outer = new QVBoxLayout(this);
  ProjectCountRow(this, outer, &UpDown, &LabelPage);
  ProjectDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  setFixedSize(209, 73);
}

void TFormProjectInsert::FormActivate(shim::TObject*) { ProjectCountFocus(UpDown); }
