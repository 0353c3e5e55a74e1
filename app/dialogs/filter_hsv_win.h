// The hue, saturation and value dialog: a hue shift and two factors in one of four colour models,
// previewed at every change, applied to the selected colour layers as one undo step. The sliders
// start neutral at every opening; the model stays.
#pragma once

#include "app/dialogs/filter_dialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QSlider;

class TFormFilterHSV : public TFilterDialog {
 public:
  enum TModel : int { kStandard = 0, kHSV = 1, kHLS = 2, kHCL = 3 };

  explicit TFormFilterHSV(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void UpdateCaption();
  void UpdateChild() override;
  void Filter() override;
  // The sliders to neutral under the updating flag (the entry's set-up).
  void InitParam();

  // The kernels' values of slider positions.
  static int HueShift(int h) { return h < 180 ? h + 180 : h - 180; }
  static double Factor(int position) { return position / 100.0; }
  // A value label: "+" above 0.
  static QString SignedText(int v);

  int Model() const;
  void SetModel(int model);

  QLabel* LabelHue = nullptr;
  QSlider* TrackBarH = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* LabelSaturation = nullptr;
  QSlider* TrackBarS = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* LabelValue = nullptr;
  QSlider* TrackBarV = nullptr;
  QLabel* Label3 = nullptr;
  QGroupBox* RadioGroup = nullptr;

 private:
  void SliderChange();

  QButtonGroup* items_ = nullptr;
};
extern TFormFilterHSV* FormFilterHSV;

void FilterHSVExecute();
