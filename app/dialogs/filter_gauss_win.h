// The Gaussian blur dialog: one radius from a slider that gives small radii most of its travel,
// a preview once the slider has rested for half a second, the blur of the selected layers on OK.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "kelm/base/math_linearmapper.h"

class QCheckBox;
class QLabel;
class QSlider;

class TFormFilterGauss : public TFilterDialog {
 public:
  explicit TFormFilterGauss(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void UpdateChild() override;
  void Filter() override;
  // The radius in pixels of the slider's position.
  double Radius() const;
  // The label of a radius: one decimal below 10, the whole number from 10.
  static QString RadiusText(double radius);

  QLabel* LabelRadius = nullptr;
  QSlider* TrackBarRadius = nullptr;
  QLabel* LabelPixel = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  static constexpr int kQuietMs = 500;

 private:
  kelm::CLinearMapper mapper_;
  uint64_t lastChange_ = 0;
  int lastPreviewed_ = 0;
};
extern TFormFilterGauss* FormFilterGauss;

void FilterGaussExecute();
