// The small dialog in which the user renames one object of a 3D scene, picks its colour and types
// its position. Colours apply at once to the 3D window's active object, so its scene shows them;
// name and position are read back by the 3D window after OK, which also puts colour and position
// back otherwise.
#pragma once

#include <QRect>

#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/ui/color_palette.h"
#include "platform/form_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelm {
class CObject3D;
}

class TFormObject3DProperty : public shim::FormBase<QWidget> {
 public:
  explicit TFormObject3DProperty(QWidget* owner);

  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;

  void GetProperty(const kelm::CObject3D* object);
  // The picker's colour into the 3D window's active object (alpha 255), when colour applies.
  void SetActiveColor();
  void UpdateView();
  // OK is enabled exactly while the name is not empty.
  void EditNameKeyUp();
  // Whether colour applies to the object shown (not a camera).
  bool ColorApplies() const;

  QRect PaintBoxRect() const;
  QRect PaintBoxGradRect() const;

  kelm::CColorPalette Palette;
  kelm::TBpp32 Color = kelm::TBpp32::FromValue(0xFF000000u);
  kelm::CImageViewWin32 Swatch;
  QLineEdit* EditName = nullptr;
  QLineEdit *EditBoxX = nullptr, *EditBoxY = nullptr, *EditBoxZ = nullptr;
  QLabel *LabelName = nullptr, *LabelPos = nullptr, *LabelColor = nullptr;
  QLabel *LabelR = nullptr, *LabelG = nullptr, *LabelB = nullptr;
  QPushButton *BitBtnOk = nullptr, *BitBtnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
extern TFormObject3DProperty* FormObject3DProperty;
