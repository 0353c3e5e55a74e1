// The layer property dialog: one layer's name, opacity, blend mode and emission, draft flag,
// colour, halftone, anti-aliasing and effect. It writes into the active layer while open (the
// caller saves the property block first, puts it back on Cancel and records it as the undo step
// on OK); the halftone and the name are applied by the caller on OK.
//
// The opacity and effect sliders and the colour palette are drawn into the form, whose mouse
// events drive them; the swatch opens the colour chooser and dragging in the layer thumbnail
// moves the document view.
#pragma once

#include <QRect>
#include <QString>

#include <array>

#include "dizov/model/layer_effect.h"
#include "dizov/model/layer_prop.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/color_palette.h"
#include "kelm/ui/track_bar.h"
#include "platform/form_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace velmio {
class SurfaceWidget;
}

namespace kelm {
class CDizovLayer;
}

class TFormLayerProperty : public shim::FormBase<QWidget> {
 public:
  explicit TFormLayerProperty(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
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
  void ComboBoxModeSelect();
  void ComboBoxAASelect();
  void ComboBoxEffectSelect();
  void CheckBoxHalftoneClick();
  // The colour chooser over the layer colour.
  void PaintBoxClick();
  // With the left button held: the document view centred on the canvas point under (x, y) of
  // the thumbnail area.
  void PaintBoxPreviewMouseDown(int x, int y);
  void PaintBoxPreviewMouseMove(int x, int y);
  // The names menu, captioned from the main window's label list, popped up at the pointer.
  void SpeedButtonClick();
  void LayerItemClick(int index);

  // Where the drawn controls sit, in form coordinates.
  QRect PaintBoxAlphaRect() const;
  QRect PaintBoxGradRect() const;
  QRect PaintBoxEffectRect() const;
  QRect PaintBoxEffect2Rect() const;
  // The thumbnail's corner inside the preview area.
  int ThumbLeft() const { return thumbLeft_; }
  int ThumbTop() const { return thumbTop_; }
  const kelm::CImage32& Thumb() const { return thumb_; }

  QLabel* LabelName = nullptr;
  QLabel* LabelTrans = nullptr;
  QLabel* LabelOp = nullptr;
  QLineEdit* EditName = nullptr;
  QToolButton* SpeedButton = nullptr;
  QMenu* PopupMenu = nullptr;
  std::array<QAction*, 14> LayerItem{};
  QLabel* LabelAlpha = nullptr;
  QComboBox* ComboBoxMode = nullptr;
  QCheckBox* CheckBoxLumi = nullptr;
  QCheckBox* CheckBoxDraft = nullptr;
  QLabel* LabelAA = nullptr;
  QComboBox* ComboBoxAA = nullptr;
  QLabel* LabelColor = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
  velmio::SurfaceWidget* PaintBoxPreview = nullptr;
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
  QLabel* LabelEffectValue = nullptr;
  QLabel* LabelEffectValue2 = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QLabel* StatusBar = nullptr;

  kelm::CColorPalette Palette;
  kelm::CMultiTrackBar BarAlpha;    // 0..255, one knob
  kelm::CStepTrackBar BarEffect;    // width 1..10
  kelm::CMultiTrackBar BarEffect2;  // effect opacity 0..255, one knob

  // The values before the dialog, put back on Cancel and recorded as the undo step on OK.
  kelm::CDizovLayerProp SavedProp;
  kelm::CDizovLayerEffect::Property SavedEffect;

 private:
  void DrawPreview();
  void PanTo(int x, int y);
  kelm::CImageViewWin32 swatch_;
  kelm::CImageViewWin32 preview_;
  kelm::CImage32 thumb_;
  int thumbLeft_ = 0, thumbTop_ = 0;
  // Whether the last UpdateView found a document to draw for.
  bool shown_ = false;
};
extern TFormLayerProperty* FormLayerProperty;
