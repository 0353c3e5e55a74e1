// The image size dialog, also the layer scaling dialog: a new pixel size in pixel, cm, inch or
// percent (both boxes always in the same unit), an aspect lock taken from the canvas or the
// active layer, and the resolution. The image-size command (EditResample) and the layer window's
// scaling fill it and do the work; the dialog changes nothing itself.
#pragma once

#include "app/document/canvas_dialogs.h"

class TFormCanvasReso : public shim::FormBase<QWidget> {
 public:
  // The resolution when the box holds no whole number of at least 1.
  static constexpr int kFallbackDpi = 600;

  explicit TFormCanvasReso(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;

  // The modal result (shim::mrOk to go on).
  int Run();
  void Initialize() {}
  // The resolution box as a whole number, kFallbackDpi when it is none or below 1.
  int Dpi() const;
  void AspectCorrectWidth();
  void AspectCorrectHeight();

  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void EditDpiKeyUp();

  TSizeControls Sizes;
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxX = nullptr;
  QComboBox* ComboBoxY = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
  QLineEdit* EditDpi = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  kelm::CDizovEngine* Engine = nullptr;
  bool AspectLock = false;  // while set (the caller loads the sizes), no aspect correction
  int AspectSource = 0;     // 0 the document's canvas, 1 its active layer

 private:
  // The reference size the aspect comes from; false without one.
  bool AspectSize(double* w, double* h) const;
};
extern TFormCanvasReso* FormCanvasReso;
