// The unsharp mask dialog: radius and amount, a preview half a second after the last slider
// change (also when a slider came back to the previewed position), the sharpening on OK.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "kelm/base/math_linearmapper.h"

class QCheckBox;
class QLabel;
class QSlider;

class TFormFilterUnsharp : public TFilterDialog {
 public:
  explicit TFormFilterUnsharp(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void UpdateChild() override;
  void Filter() override;
  double Radius() const;
  int Apply() const;

  QLabel* LabelRadius = nullptr;
  QSlider* TrackBarRadius = nullptr;
  QLabel* LabelRadiusValue = nullptr;
  QLabel* LabelApply = nullptr;
  QSlider* TrackBarApply = nullptr;
  QLabel* LabelApplyValue = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  static constexpr int kQuietMs = 500;

 private:
  void Changed();
  void UpdateLabels();

  kelm::CLinearMapper mapper_;
  bool changed_ = false;
  uint64_t lastChange_ = 0;
  int radiusPos_ = 0, applyPos_ = 0;
};
extern TFormFilterUnsharp* FormFilterUnsharp;

void FilterUnsharpMaskExecute();
