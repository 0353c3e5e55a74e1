// The two count dialogs of the project window: how many pages to remove from the current page
// on (showing which pages that means), and how many empty pages to insert there. Each only
// collects the count; the project window applies it and saves the project.
#pragma once

#include <QString>

#include <string>

#include "platform/form_base.h"

class QLabel;
class QVBoxLayout;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kelm {
class CDizovProjectView;
}

// The up-down with its edit is one spin box here: its value is the count, 1 to 999.
class TFormProjectDelete : public shim::FormBase<QWidget> {
 public:
  explicit TFormProjectDelete(QWidget* owner = nullptr);
  void FormActivate(shim::TObject* Sender) override;
  // Shows the range the count asks for and lists the pages of it that exist.
  void UpdateCaption();
  static std::wstring Str(int n);
  static QString NStr(int n);

  QSpinBox* UpDown = nullptr;
  QLabel* LabelPage = nullptr;
  QLabel* LabelTarget = nullptr;
  QListWidget* ListBox = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  // The project window's project (not owned).
  const kelm::CDizovProjectView* Project = nullptr;
};
extern TFormProjectDelete* FormProjectDelete;

class TFormProjectInsert : public shim::FormBase<QWidget> {
 public:
  explicit TFormProjectInsert(QWidget* owner = nullptr);
  void FormActivate(shim::TObject* Sender) override;

  QSpinBox* UpDown = nullptr;
  QLabel* LabelPage = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormProjectInsert* FormProjectInsert;

// OK and Cancel at the foot of a project dialog, each ending its modal run.
void ProjectDialogButtons(shim::FormBase<QWidget>* form, QVBoxLayout* outer, QPushButton** ok, QPushButton** cancel);
