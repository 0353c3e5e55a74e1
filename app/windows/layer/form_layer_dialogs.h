// The layer commands' small dialogs: the halftone of an 8-bit layer with its live preview, the
// choices of merging all layers, a custom opacity in percent and the place and size of the layer
// preview. Each is made once and keeps its controls' states between uses.
#pragma once

#include <QString>

#include "kelm/image/img_view.h"
#include "platform/form_base.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace velmio {
class SurfaceWidget;
}

class TFormLayerHalftone : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerHalftone(QWidget* owner = nullptr);
  ~TFormLayerHalftone() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  // The halftone the controls give (0 when unchecked, 1..3 for the type items) and the item a
  // layer's type selects.
  int HalftoneType() const;
  static int TypeItem(int type);
  // Writes the controls' halftone into the active layer at once, without rebuilding its image;
  // a line text that is not a number skips it.
  void UpdateHalftone();
  // Draws the active layer's halftone preview, framed, into PaintBox.
  void UpdateView();
  void ComboBoxHalftoneLineSelect();
  void ComboBoxHalftoneLineKeyUp();
  void CheckBoxHalftoneClick();
  void ComboBoxHalftoneTypeSelect();

  velmio::SurfaceWidget* PaintBox = nullptr;
  QLabel* LabelHalftone = nullptr;
  QCheckBox* CheckBoxHalftone = nullptr;
  QComboBox* ComboBoxHalftoneLine = nullptr;
  QLabel* LabelLine = nullptr;
  QComboBox* ComboBoxHalftoneType = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  kelm::CImageViewWin32 Preview;
};
extern TFormLayerHalftone* FormLayerHalftone;

class TFormLayerMerge : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerMerge(QWidget* owner = nullptr);
  QCheckBox* CheckBoxHidden = nullptr;
  QCheckBox* CheckBoxText = nullptr;
  QCheckBox* CheckBoxBG = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormLayerMerge* FormLayerMerge;

class TFormLayerOpacity : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerOpacity(QWidget* owner = nullptr);
  QLabel* LabelOpacity = nullptr;
  QLineEdit* EditOpacity = nullptr;
  QLabel* LabelPer = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormLayerOpacity* FormLayerOpacity;

class TFormLayerPreview : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerPreview(QWidget* owner = nullptr);
  void FormShow(shim::TObject* Sender) override;
  void TrackBarChange();
  void UpdateCaption();
  // The radio items fill the 3 x 3 map column by column, the stored position numbers it row by
  // row: one transposition converts either way.
  static int PositionRadio(int n);
  int ItemIndex() const;
  void SetItemIndex(int i);

  QButtonGroup* RadioGroup = nullptr;
  QLabel* LabelSize = nullptr;
  QSlider* TrackBar = nullptr;
  QLabel* LabelSizeValue = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormLayerPreview* FormLayerPreview;
