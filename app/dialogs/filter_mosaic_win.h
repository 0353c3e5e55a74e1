// The mosaic dialog: cell width and height (2 to 255, kept equal on request), how the cells
// align to a selection (offered only when there is one), a preview once the sizes have rested
// for half a second and differ from the last previewed ones, the mosaic of the selected layers
// on OK. Values stay from one opening to the next.
#pragma once

#include <string>

#include "app/dialogs/filter_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace shim {
class TUpDown;
}

class TFormFilterMosaic : public TFilterDialog {
 public:
  explicit TFormFilterMosaic(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void UpdateChild() override;
  void Filter() override;
  QString NStr(int index) const;
  std::wstring Str(int index) const;

  QLabel* LabelWidth = nullptr;
  QLineEdit* EditX = nullptr;
  shim::TUpDown* UpDownX = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* LabelHeight = nullptr;
  QLineEdit* EditY = nullptr;
  shim::TUpDown* UpDownY = nullptr;
  QLabel* Label4 = nullptr;
  QCheckBox* CheckBoxSync = nullptr;
  QLabel* LabelShape = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  static constexpr int kQuietMs = 500;

 private:
  // A size changed from one side: the other follows when they are kept equal.
  void SizeChanged(shim::TUpDown* from, shim::TUpDown* to);

  uint32_t lastChange_ = 0;
  int lastX_ = 0, lastY_ = 0;
};
extern TFormFilterMosaic* FormFilterMosaic;

void FilterMosaicExecute();
