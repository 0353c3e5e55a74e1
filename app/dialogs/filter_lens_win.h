// The lens blur dialog: a radius (small radii get most of the slider) and a brightness for the
// lens blur engine, which is too slow to preview in one step. Once the sliders have rested for
// 300 ms the engine restarts on the active layer's work copy, and each 100 ms timer tick lets it
// work for about 100 ms and shows the rows done so far, so the blur fills in over a few ticks
// while the dialog stays responsive. OK blurs the active layer (32-bit colour only).
#pragma once

#include <cstdint>

#include "app/dialogs/filter_dialog.h"
#include "kelm/base/math_linearmapper.h"
#include "kelm/filter/lens_blur.h"

class QCheckBox;
class QLabel;
class QSlider;

class TFormFilterLens : public TFilterDialog {
 public:
  explicit TFormFilterLens(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormHide(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  // Restarts the engine on a fresh work copy at the preview radius.
  void InitProgressPreview();
  // One slice of the running preview, shown on the canvas.
  void UpdateChild() override;
  void Filter() override;
  // The radius in pixels of the slider's position, and the brightness 2.0 .. 4.0.
  double Value() const;
  double Bright() const;
  // The preview rounds the scaled radius (halves away from zero); the application truncates.
  int PreviewRadius(double scale) const;
  int AppliedRadius() const;
  bool Running() const { return running_; }

  QLabel* LabelRadius = nullptr;
  QSlider* TrackBarRadius = nullptr;
  QLabel* LabelRadiusValue = nullptr;
  QLabel* LabelBright = nullptr;
  QSlider* TrackBarAdjust = nullptr;
  QLabel* LabelBrightValue = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  static constexpr int kQuietMs = 300;
  static constexpr uint64_t kSliceMs = 100;
  // Restarts of the engine since creation.
  int RestartCount = 0;
  // The radius position of the latest restart, shown again at the next opening.
  int Remembered = 0;

 private:
  kelm::CLinearMapper mapper_;
  kelm::CLensBlur lens_;
  bool running_ = false;
  bool changed_ = false;
  uint64_t lastChange_ = 0;
};
extern TFormFilterLens* FormFilterLens;

void FilterLensExecute();
