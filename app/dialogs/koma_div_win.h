// The division of a comic panel into rows and columns: the two counts, the gaps between the new
// panels in mm or pixels, and a sketch of the division. The gaps start from the environment's
// panel spacing at the first opening and keep what was used after that. The document window's
// division command reads the dialog back (TMDIChild::DivFrameRectN).
#pragma once

#include "app/dialogs/modal_dialog.h"
#include "kelm/image/img_view.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace shim {
class TUpDown;
}

class TFormKomaDiv : public TModalDialog {
 public:
  static constexpr int kSketchWidth = 75, kSketchHeight = 80;

  explicit TFormKomaDiv(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject*) override { UpdateView(); }
  // The environment's panel spacing into the gap controls.
  void InitMargin();
  // The counts changed: the sketch and whether OK may divide (one panel is no division).
  void CountChanged();
  void UpdateView();

  const kelm::CImageViewWin32& Sketch() const { return sketch_; }

  QGroupBox* GroupBoxDiv = nullptr;
  QLabel* LabelRow = nullptr;
  QLineEdit* EditRow = nullptr;
  shim::TUpDown* UpDownRow = nullptr;  // panels stacked top to bottom
  QLabel* LabelColumn = nullptr;
  QLineEdit* EditColumn = nullptr;
  shim::TUpDown* UpDownColumn = nullptr;  // panels side by side
  QGroupBox* GroupBoxInterval = nullptr;
  QLabel* LabelLeftRight = nullptr;
  QLineEdit* EditFrameMarginX = nullptr;
  shim::TUpDown* UpDownFrameMarginX = nullptr;
  QLabel* LabelUpDown = nullptr;
  QLineEdit* EditFrameMarginY = nullptr;
  shim::TUpDown* UpDownFrameMarginY = nullptr;
  QLabel* LabelUnit = nullptr;
  QComboBox* ComboBoxFrameMarginUnit = nullptr;  // 0 mm, 1 pixel
  QPushButton* ButtonInit = nullptr;
  QLabel* PaintBox = nullptr;

 private:
  kelm::CImageViewWin32 sketch_{kSketchWidth, kSketchHeight};
  bool firstActivation_ = true;
};
extern TFormKomaDiv* FormKomaDiv;
