// The small modal dialogs that only ask for values and leave the work to the command that opens
// them: the filter dialogs' frame (OK and Cancel, Enter and Esc, the scripted opening) without a
// filter or a preview of the frame's kind.
#pragma once

#include "app/dialogs/filter_dialog.h"

class QGridLayout;
class QVBoxLayout;

class TPromptDialog : public TFilterDialog {
 public:
  explicit TPromptDialog(QWidget* owner) : TFilterDialog(owner, false) {}
  void Filter() override {}
  void UpdateChild() override {}

 protected:
  // The form's layout: a grid for the controls above the buttons' row.
  QGridLayout* ControlGrid();

 private:
  QVBoxLayout* layout_ = nullptr;
  QGridLayout* grid_ = nullptr;
};

// The active document's resolution, or fallback without a document.
int ActiveDocumentDpi(int fallback);
