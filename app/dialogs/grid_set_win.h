// The canvas grid's settings: one page per unit (cell size in pixels, in centimetres, or a number
// of divisions of the canvas), each with its reset, and the pixel-grid emphasis step below them.
// The page shown at OK decides the unit; GridSet() fills and reads the dialog.
#pragma once

#include "app/dialogs/modal_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;

namespace shim {
class TUpDown;
}

class TFormGridSet : public TModalDialog {
 public:
  static constexpr int kTabPixel = 0, kTabCm = 1, kTabDiv = 2;

  explicit TFormGridSet(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  void ButtonResetPixelClick();
  // Leaves the subdivisions: they belong to the pixel page.
  void ButtonResetCmClick();

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetPixel = nullptr;
  QLabel* LabelWidthPx = nullptr;
  QLineEdit* EditWidthPixel = nullptr;
  QLabel* LabelHeightPx = nullptr;
  QLineEdit* EditHeightPixel = nullptr;
  QLabel* LabelDiv = nullptr;
  QComboBox* ComboBoxDiv = nullptr;  // item i: i + 1 subdivisions
  QPushButton* ButtonResetPixel = nullptr;
  QWidget* TabSheetCm = nullptr;
  QLabel* LabelWidthCm = nullptr;
  QLineEdit* EditWidthCm = nullptr;
  QLabel* LabelHeightCm = nullptr;
  QLineEdit* EditHeightCm = nullptr;
  QPushButton* ButtonResetCm = nullptr;
  QWidget* TabSheetDiv = nullptr;
  QLabel* LabelWidthDiv = nullptr;
  QComboBox* ComboBoxWidthDiv = nullptr;  // item i: i + 1 divisions
  QLabel* LabelHeightDiv = nullptr;
  QComboBox* ComboBoxHeightDiv = nullptr;
  QLabel* LabelZoom = nullptr;
  QLineEdit* EditZoom = nullptr;
  shim::TUpDown* UpDownZoom = nullptr;  // 2..256
  QLabel* LabelPixel = nullptr;
  QStatusBar* StatusBar = nullptr;
};
extern TFormGridSet* FormGridSet;
