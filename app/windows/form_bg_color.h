// The background colour dialog: a colour picker, a swatch of its colour and the document's
// background colour in red, green and blue. Every mouse release applies the picked colour to the
// active document, so the canvas previews it; the caller keeps the opening colour and restores
// it on Cancel, or records one undo step on OK.
#pragma once

#include <QRect>

#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/ui/color_palette.h"
#include "platform/form_base.h"

class QLabel;
class QPushButton;

class TFormBgColor : public shim::FormBase<QWidget> {
 public:
  explicit TFormBgColor(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;

  // The colour the dialog opens with; the picker takes it.
  void InitColor(kelm::TBpp32 c);
  // The opening colour back into the active document.
  void RevertColor();
  // The swatch from the picker's colour.
  void UpdateColor();
  // The swatch, the labels and the picker, with an active document only.
  void UpdateView();

  // The swatch of w x h: the colour inside two nested one-pixel red frames.
  static void DrawSwatch(kelm::CImage32* image, kelm::TBpp32 colour);

  QRect PaintBoxGradRect() const;
  QRect PaintBoxRect() const;

  kelm::CColorPalette Palette;
  kelm::CImageViewWin32 ImageColor;
  kelm::TBpp32 OpenColor;
  QLabel* LabelColor = nullptr;
  QLabel* LabelR = nullptr;
  QLabel* LabelG = nullptr;
  QLabel* LabelB = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  // Whether UpdateView found a document to draw for.
  bool shown_ = false;
};
extern TFormBgColor* FormBgColor;
