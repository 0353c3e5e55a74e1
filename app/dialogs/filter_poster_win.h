// The posterize dialog: the number of tone levels per channel (2 to 256) in a number field that
// has the focus on opening, a preview at every change, the posterisation of the selected layers
// on OK. Values stay from one opening to the next.
#pragma once

#include "app/dialogs/filter_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace shim {
class TUpDown;
}

class TFormFilterPoster : public TFilterDialog {
 public:
  explicit TFormFilterPoster(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void UpdateChild() override;
  void Filter() override;
  int Steps() const;

  QLabel* LabelStep = nullptr;
  QLineEdit* EditStep = nullptr;
  shim::TUpDown* UpDownStep = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;
};
extern TFormFilterPoster* FormFilterPoster;

void FilterPosterExecute();
