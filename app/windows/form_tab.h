// The Tab-key settings: which of the twelve tool windows the Tab key hides and shows again.
// The frame fills the check boxes from its own flags, runs the dialog and reads them back on OK.
#pragma once

#include <array>

#include "platform/form_base.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class TFormTab : public shim::FormBase<QWidget> {
 public:
  static constexpr int kWindows = 12;
  explicit TFormTab(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  // The check boxes in the order the frame fills and reads them.
  std::array<QCheckBox*, kWindows> CheckBoxes() const;
  // Shows flags in the check boxes, runs the dialog and writes them back only on OK; true then.
  bool Edit(std::array<bool, kWindows>& flags);

  QGroupBox* GroupBox = nullptr;
  QCheckBox* CheckBoxNavi = nullptr;
  QCheckBox* CheckBoxLayer = nullptr;
  QCheckBox* CheckBoxObject = nullptr;
  QCheckBox* CheckBoxBrush = nullptr;
  QCheckBox* CheckBoxBrushControl = nullptr;
  QCheckBox* CheckBoxColor = nullptr;
  QCheckBox* CheckBoxPalette = nullptr;
  QCheckBox* CheckBoxToolbar = nullptr;
  QCheckBox* CheckBoxControl = nullptr;
  QCheckBox* CheckBoxAlign = nullptr;
  QCheckBox* CheckBoxProject = nullptr;
  QCheckBox* CheckBoxUndo = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormTab* FormTab;
