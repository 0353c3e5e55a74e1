// The property dialog of shapes, frames, strokes and lines: name, opacity, colour,
// anti-aliasing, the line width in pixels, cm or inches, and rounded corners with their ratio.
// Every change is written at once into the current object of the active layer, so the canvas
// shows it while the dialog is open; the caller keeps the object's properties from before the
// showing, records them on OK and puts them back on Cancel.
#pragma once

#include <QRect>

#include <functional>
#include <memory>

#include "app/dialogs/prompt_dialog.h"
#include "dizov/model/vector_prop.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/ui/track_bar.h"
#include "kelm/win/unit_size.h"
#include "platform/up_down.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace kelm {
class CDizovVector;
}
namespace shim {
class CComboBoxQt;
class CEditBoxQt;
}  // namespace shim
namespace velmio {
class SurfaceWidget;
}

// Writes into the current object of the active layer of the active document and shows the
// result on the canvas; false (nothing written) without a document window or a current object.
bool PreviewOnCurrentObject(const std::function<void(kelm::CDizovVectorProp&)>& write);

class TFormObjectProperty : public TPromptDialog {
 public:
  explicit TFormObjectProperty(QWidget* owner);
  ~TFormObjectProperty() override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState shift, int x, int y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;

  // Every control from the object; the width always in pixels.
  void GetStyle(const kelm::CDizovVector* object);
  // Opacity, anti-aliasing and colour; the width where the kind has one; roundness where the
  // round box is enabled. The name is the caller's.
  void SetStyle(kelm::CDizovVectorProp& prop) const;
  // The controls into the current object, shown on the canvas.
  void ApplyStyle();
  // Swatch, bar and the opacity label (written only when its text changes).
  void UpdateView();

  void PaintBoxMouseDown();
  void CheckBoxAAClick();
  void CheckBoxRoundClick();
  void ComboBoxFillRoundSelect();
  void UpDownFillRoundMouseDown();
  void EditLineWidthKeyUp();
  void ComboBoxWidthSelect();
  void UpDownLineWidthClick(shim::TUDBtnType button);
  void Translate();

  // "50%" at 127: the bar's value as a rounded percentage.
  static QString AlphaText(double value);

  kelm::CMultiTrackBar BarAlpha;
  kelm::CImageViewWin32 Swatch;
  kelm::TBpp32 Color = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  kelm::CUnitSizeManager LineWidth;
  // The object's properties from before the showing, kept by the caller.
  kelm::CDizovVectorProp SavedProp;
  // Times the opacity label's text was written since creation.
  int LabelWrites = 0;

  QLabel *LabelName = nullptr, *LabelOpaque = nullptr, *LabelAlpha = nullptr, *LabelColor = nullptr,
         *LabelLineWidth = nullptr, *LabelFillRoundRate = nullptr, *LabelFillRoundRatePercent = nullptr;
  QLineEdit *EditName = nullptr, *EditLineWidth = nullptr;
  QWidget* PaintBoxAlpha = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
  QCheckBox *CheckBoxAA = nullptr, *CheckBoxRound = nullptr;
  QGroupBox* GroupBox = nullptr;
  QComboBox *ComboBoxWidth = nullptr, *ComboBoxFillRound = nullptr;
  shim::TUpDown *UpDownLineWidth = nullptr, *UpDownFillRound = nullptr;

 private:
  // Places the controls for the texts of the current language.
  void Layout();

  std::unique_ptr<shim::CEditBoxQt> widthEdit_;
  std::unique_ptr<shim::CComboBoxQt> widthUnit_;
};
extern TFormObjectProperty* FormObjectProperty;
