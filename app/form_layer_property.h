// The layer property dialog: one layer's name, opacity, blend mode and emission, draft flag,
// colour, halftone, anti-aliasing and effect. It writes into the active layer while open (the
// caller saves the property block first, puts it back on Cancel and records it as the undo step
// on OK); the halftone and the name are applied by the caller on OK.
#pragma once

#include <QString>

#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_prop.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kelm {
class CDizovLayer;
}

class TFormLayerProperty : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerProperty(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // Loads the controls from the layer; nothing without an active document.
  void Initialize(kelm::CDizovLayer* layer);
  // Writes the controls into the layer; folder selects the folder form of the blend list. The
  // effect fields are written only while their controls are enabled (32-bit layers), so another
  // layer's effect is never touched.
  void ControlToProp(kelm::CDizovLayer* layer, bool folder);
  void UpdateView();
  // The layer colour from the colour controls, when they apply (1- and 8-bit layers).
  void SetActiveColor(kelm::TBpp32 color);
  void UpdateControl();
  // "[ " + (255 - grey) * 100 / 255 + " % ]" for a grey colour, else empty.
  static QString DensityText(kelm::TBpp32 color);
  // The opacity slider was released: the alpha applies and the document follows.
  void AlphaReleased();
  void EffectReleased();
  void ComboBoxModeSelect();
  void ComboBoxAASelect();
  void ComboBoxEffectSelect();
  void CheckBoxHalftoneClick();
  // The colour chooser over the layer colour.
  void PaintBoxClick();

  QLabel* LabelName = nullptr;
  QLineEdit* EditName = nullptr;
  QLabel* LabelTrans = nullptr;
  QLabel* LabelOp = nullptr;
  QSlider* SliderAlpha = nullptr;
  QLabel* LabelAlpha = nullptr;
  QComboBox* ComboBoxMode = nullptr;
  QCheckBox* CheckBoxLumi = nullptr;
  QCheckBox* CheckBoxDraft = nullptr;
  QLabel* LabelAA = nullptr;
  QComboBox* ComboBoxAA = nullptr;
  QLabel* LabelColor = nullptr;
  QLabel* LabelR = nullptr;
  QLabel* LabelG = nullptr;
  QLabel* LabelB = nullptr;
  QLabel* LabelDensity = nullptr;
  QLabel* LabelHalftone = nullptr;
  QCheckBox* CheckBoxHalftone = nullptr;
  QComboBox* ComboBoxHalftoneType = nullptr;
  QComboBox* ComboBoxHalftoneLine = nullptr;
  QLabel* LabelLine = nullptr;
  QLabel* LabelEffect = nullptr;
  QComboBox* ComboBoxEffect = nullptr;
  QSlider* SliderEffect = nullptr;   // width 1..10
  QSlider* SliderEffect2 = nullptr;  // opacity 0..255
  QLabel* LabelEffectValue = nullptr;
  QLabel* LabelEffectValue2 = nullptr;
  QLabel* StatusBar = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  // The values before the dialog, put back on Cancel and recorded as the undo step on OK.
  kelm::CDizovLayerProp SavedProp;
  kelm::CDizovLayerEffect::Property SavedEffect;
};
extern TFormLayerProperty* FormLayerProperty;
