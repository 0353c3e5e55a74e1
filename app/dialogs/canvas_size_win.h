// The canvas size dialog: a new canvas size in pixel, cm, inch or percent of the current one, an
// aspect lock taken from the canvas, the anchor that keeps the old picture in place (a 3 x 3
// picker) and a preview of the document with the new canvas's frame. The canvas-size command
// (EditResize) fills it and resizes the canvas from it; the dialog changes nothing itself.
#pragma once

#include "app/document/canvas_dialogs.h"
#include "kelm/image/img_view.h"

class QLabel;

class TFormCanvasSize : public shim::FormBase<QWidget> {
 public:
  static constexpr int kPickerSide = 60;
  static constexpr int kPreviewWidth = 180, kPreviewHeight = 200;

  explicit TFormCanvasSize(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject*) override { UpdateView(); }

  // The modal result (shim::mrOk to go on).
  int Run();
  // Takes the document and builds its thumbnail; the caller has set the sizes.
  void Initialize(kelm::CDizovEngine* engine);
  // Draws the anchor picker and the preview with the new canvas's frame.
  void UpdateView();

  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  // A press at (x, y) in the picker's pixels.
  void PaintBoxMouseDown(int x, int y);

  TSizeControls Sizes;
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxX = nullptr;
  QComboBox* ComboBoxY = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
  QCheckBox* CheckBoxCrop = nullptr;
  QLabel* PaintBox = nullptr;   // the anchor picker
  QLabel* PaintBox2 = nullptr;  // the preview
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  int Anchor = 4;  // column + 3 x row
  kelm::CDizovEngine* Engine = nullptr;
  kelm::CImageViewWin32 AnchorView;
  kelm::CImageViewWin32 Thumb;
  kelm::CImageViewWin32 PreviewView;
  double ScaleX = 1.0, ScaleY = 1.0;
  // Where the thumbnail lies in the preview.
  int ThumbLeft = 0, ThumbTop = 0;

 private:
  int Dpi() const;
};
extern TFormCanvasSize* FormCanvasSize;
