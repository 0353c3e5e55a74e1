// The rasterize options, asked before the document is flattened into one image outside itself
// (into a new document, onto the clipboard, onto a project's printed pages): the depth, layer
// colours forced to black or white, halftones ignored and the size the result is fitted into.
// The fit size is stored at every close while both boxes hold whole numbers.
#pragma once

#include "app/dialogs/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStatusBar;

class TFormRasterizeOption : public TModalDialog {
 public:
  explicit TFormRasterizeOption(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormClose(shim::TObject* Sender, shim::TCloseAction& Action) override;
  // The fit-size controls enabled as the resize box is checked.
  void UpdateControl();
  // "Width" and "Height" into the settings when both texts are whole numbers.
  void SaveConfig();

  QLabel* LabelDepth = nullptr;
  QComboBox* ComboBoxBpp = nullptr;  // 0 colour (32 bits), 1 grey (8 bits)
  QCheckBox* CheckBoxColor = nullptr;
  QCheckBox* CheckBoxHalftone = nullptr;
  QCheckBox* CheckBoxResize = nullptr;
  QGroupBox* GroupBox = nullptr;
  QLabel* LabelWidth = nullptr;
  QLineEdit* EditWidth = nullptr;
  QLabel* LabelWidthPx = nullptr;
  QLabel* LabelHeight = nullptr;
  QLineEdit* EditHeight = nullptr;
  QLabel* LabelHeightPx = nullptr;
  QStatusBar* StatusBar = nullptr;
};
extern TFormRasterizeOption* FormRasterizeOption;
