// The project window's page-number settings (font, size, edge, position and adjustments). Every
// change applies at once to the project and the current page's open document; the window
// restores the values kept before showing it when it is cancelled.
#pragma once

#include <QString>

#include <string>

#include "kelm/image/img_view.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kelm {
class CDizovProjectView;
class CFontList;
}  // namespace kelm

class TFormProjectExport : public shim::FormBase<QWidget> {
 public:
  explicit TFormProjectExport(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;

  // The project the live changes go to; null stops them.
  void Initialize(kelm::CDizovProjectView* project) { Project = project; }
  // Fills the font box from the main window's font list the first time.
  void FirstInit() { UpdateFontList(); }
  void UpdateFontList();
  // Draws the digits in the chosen font and edge (not at the chosen size) into the preview.
  void UpdateView();
  // Writes the controls into the project and refreshes the current page's open document. A size
  // or edge width that is not a number stops there; the fields before it are kept.
  void UpdateAdjust();
  // The edge width only with the edge; the adjustments not for a hidden number.
  void UpdateControl();
  // Puts the project's settings into the controls without writing them back.
  void ShowSettings(const kelm::CDizovProjectView& project);
  static std::wstring Str(int n);

  kelm::CDizovProjectView* Project = nullptr;
  // The font list used when filling (the main window's when null).
  const kelm::CFontList* Fonts = nullptr;
  bool fontListPending = true;
  int fontIndex = 0;
  static constexpr int kPreviewWidth = 281, kPreviewHeight = 69;
  kelm::CImageViewWin32 Preview{kPreviewWidth, kPreviewHeight};

  // The frame of the page-number settings.
  QGroupBox* GroupBoxNom = nullptr;
  QLabel* LabelLocation = nullptr;
  QComboBox* ComboBoxAlign = nullptr;
  QLabel* LabelFont = nullptr;
  QComboBox* ComboBoxFont = nullptr;
  QLabel* LabelSize = nullptr;
  QComboBox* ComboBoxPt = nullptr;
  QLabel* LabelPt = nullptr;
  QCheckBox* CheckBoxEdge = nullptr;
  QLabel* LabelEdge = nullptr;
  QComboBox* ComboBoxEdge = nullptr;
  QLabel* LabelPixel = nullptr;
  QSpinBox* UpDownInside = nullptr;  // the millimetre edit and its up-down are one spin box
  QLabel* LabelInside = nullptr;
  QSpinBox* UpDownUpper = nullptr;
  QLabel* LabelUpper = nullptr;
  QLabel* PaintBox = nullptr;  // shows Preview
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  bool loading_ = false;
};
extern TFormProjectExport* FormProjectExport;
