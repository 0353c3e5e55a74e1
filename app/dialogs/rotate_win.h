// The free rotation of a layer: the angle typed in degrees or dragged round the preview's centre,
// a preview of the layer's thumbnail turned on a checkerboard, the direction and quality boxes.
// The dialog only holds the angle; the rotate command turns the layer after OK.
#pragma once

#include "app/dialogs/prompt_dialog.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velmio {
class SurfaceWidget;
}

class TFormRot : public TPromptDialog {
 public:
  explicit TFormRot(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // The typed degrees into the angle; text that is not a number keeps the last angle.
  void UpdateRad();
  // Redraws the preview.
  void UpdateView();
  // A pointer move over the preview; with the left button down it turns the angle by the turn
  // of the pointer round the preview's centre since the last position.
  void PaintBoxMouseMove(bool leftDown, int x, int y);

  kelm::CImage32 Source;  // the layer's thumbnail, filled by the caller
  static constexpr int PreviewWidth = 300, PreviewHeight = 300;
  kelm::CImageViewWin32 Preview{PreviewWidth, PreviewHeight};
  // Radians; positive turns counter-clockwise on the screen.
  double Angle = 0;
  // The pointer's last position over the preview.
  int LastX = 0, LastY = 0;

  QLabel* LabelRot = nullptr;
  QLineEdit* EditDeg = nullptr;
  QLabel* LabelDeg = nullptr;
  QCheckBox* CheckBoxClock = nullptr;
  QCheckBox* CheckBoxAA = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
};
extern TFormRot* FormRot;
