// The property dialog of image objects: name, opacity, resolution, one magnification for both
// axes and the repeats across and down, beside a framed picture of the image on a checkerboard
// and its size and depth. A mouse release on the dialog writes the values into the current
// object of the active layer, so the canvas shows them; the caller keeps the properties from
// before the showing, records them on OK and puts them back on Cancel.
#pragma once

#include "app/dialogs/prompt_dialog.h"
#include "dizov/model/vector_prop.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/track_bar.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;

namespace kelm {
class CDizovVector;
}
namespace shim {
class TUpDown;
}
namespace velmio {
class SurfaceWidget;
}

class TFormObjectImg : public TPromptDialog {
 public:
  explicit TFormObjectImg(QWidget* owner);
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState shift, int x, int y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton button, shim::TShiftState shift, int x, int y) override;

  // Name, opacity, resolution, magnification (of x) and repeats from the object.
  void GetStyle(const kelm::CDizovVector* object);
  // Opacity, both magnifications, repeats and the resolution when its text is a whole number.
  void SetStyle(kelm::CDizovVectorProp& prop) const;
  // The object's picture fitted into the preview and its size and depth in the status bar.
  void SetPicture(kelm::CDizovVector* object);
  // Bar, framed picture and the opacity label; nothing without a document window.
  void UpdateView();
  void Translate();

  // "49%" at 127: the bar's value as a truncated percentage.
  static QString AlphaText(double value);

  static constexpr int kPreviewWidth = 150, kPreviewHeight = 181;
  kelm::CImageViewWin32 PreviewView;
  kelm::CImage32 Preview;
  int PreviewX = 0, PreviewY = 0;
  kelm::CMultiTrackBar BarAlpha;
  // The object's properties from before the showing, kept by the caller.
  kelm::CDizovVectorProp SavedProp;

  velmio::SurfaceWidget* PaintBoxPreview = nullptr;
  QWidget* PaintBoxAlpha = nullptr;
  QLabel *LabelName = nullptr, *LabelOpacity = nullptr, *LabelAlpha = nullptr, *LabelReso = nullptr,
         *Label4 = nullptr, *LabelMul = nullptr, *Label6 = nullptr, *LabelRepeat = nullptr, *Label7 = nullptr,
         *Label8 = nullptr;
  QLineEdit *EditName = nullptr, *EditZoom = nullptr, *EditRepeatX = nullptr, *EditRepeatY = nullptr;
  QComboBox* ComboBoxDpi = nullptr;
  shim::TUpDown *UpDownZoom = nullptr, *UpDownRepeatX = nullptr, *UpDownRepeatY = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  void Layout();
};
extern TFormObjectImg* FormObjectImg;
