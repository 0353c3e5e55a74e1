// The PSD save options, asked before a document or a project's pages are written as PSD files:
// compression, merging into one image (its depth and whether texts are left out), layer colours
// forced to black or white, halftones ignored and, for a project, the page range. The dialog only
// asks: its callers prime the controls, run it and read the answers.
//
// Choices, the Range numbers and the Enabled flags mirror the controls: Run fills them from the
// controls before the modal run, a script may change either side, and after the run the controls
// take whatever the script changed in the mirror and the mirror is read back from them.
#pragma once

#include "app/dialogs/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kelm {
class CDizovEngine;
}

namespace shim {
class TUpDown;
}

class TFormPSDOption : public TModalDialog {
 public:
  // The depth box's items.
  enum TDepth : int { kDepthColor = 0, kDepthGrey = 1 };
  struct TChoices {
    bool compress = true;     // PackBits
    bool combine = true;      // merge the layers into one
    int depth = kDepthColor;  // of the merged image
    bool forceColor = false;  // layer colours to black or white
    bool ignoreHalftone = false;
    bool ignoreText = false;  // of the merged image
    bool operator==(const TChoices&) const = default;
  };

  explicit TFormPSDOption(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // The merged state into the settings (when the frame closes).
  void SaveConfig();
  // Enables or disables the page range of a project export.
  void EnableRange(bool on);
  // With the merge checked, the depth follows the document (grey when it uses no colour); the
  // halftone box is enabled when a layer uses halftone. Nothing without a document.
  void UpdateControl(const kelm::CDizovEngine* engine);
  // The modal result (shim::mrOk to go on).
  int Run();

  TChoices Choices;
  bool RangeEnabled = false;
  // A project export's page numbers: the bounds, and the first and last chosen.
  int RangeMin = 1, RangeMax = 1, RangeBegin = 1, RangeTo = 1;
  bool ColorEnabled = true;
  bool CombineEnabled = true;
  bool HalftoneEnabled = true;

  QCheckBox* CheckBoxCompress = nullptr;
  QCheckBox* CheckBoxCombine = nullptr;
  QLabel* LabelDepth = nullptr;
  QComboBox* ComboBoxBpp = nullptr;
  QCheckBox* CheckBoxColor = nullptr;
  QCheckBox* CheckBoxHalftone = nullptr;
  QCheckBox* CheckBoxIgnoreText = nullptr;
  QGroupBox* GroupBoxRange = nullptr;
  QLineEdit* EditBegin = nullptr;
  shim::TUpDown* UpDownBegin = nullptr;
  QLabel* LabelKara = nullptr;
  QLineEdit* EditTo = nullptr;
  shim::TUpDown* UpDownTo = nullptr;

 private:
  void CheckBoxCombineClick();
  // Controls into the mirror, and back.
  void ReadControls();
  void WriteControls();
};
extern TFormPSDOption* FormPSDOption;
