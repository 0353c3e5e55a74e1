// The export settings asked before the canvas is written to a flat image file: whether to keep
// transparency and, for JPEG files, the quality; the status bar shows the document's size.
// TMDIChild::ExportDialog primes, runs and reads it.
#pragma once

#include "app/dialogs/modal_dialog.h"

class QCheckBox;
class QLabel;
class QSlider;
class QStatusBar;

class TFormExport : public TModalDialog {
 public:
  explicit TFormExport(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // The active document's own size into the status bar ("1200 * 800 (32bpp)").
  void UpdateCaption();

  QCheckBox* CheckBoxAlpha = nullptr;
  QLabel* LabelJpeg = nullptr;
  QSlider* TrackBarJpeg = nullptr;
  QLabel* LabelJpegValue = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  void TrackBarJpegChange();
};
extern TFormExport* FormExport;
