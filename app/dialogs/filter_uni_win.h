// The sea urchin lines dialog: a burst of lines between the centre of the canvas (or of the
// selection) and an ellipse through its edges, with length, width, density and offset
// randomness, tapers at the outer end, the inner end or both around a movable widest point, and
// waves; quick previews while sliders move, a full one when they rest, the lines filled into the
// active layer on OK. The centre cannot be moved; values and seed stay between openings.
#pragma once

#include <vector>

#include "app/dialogs/line_filter_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kelm {
class CFilterLineUrchin;
}
namespace shim {
class TUpDown;
}

class TFormFilterUni : public TLineFilterDialog {
 public:
  explicit TFormFilterUni(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void Filter() override;
  void ButtonResetClick();
  void GetLineInfo(kelm::CFilterLineUrchin& line) const;

  QLabel *LabelLength = nullptr, *LabelLenValue = nullptr;
  QSlider* TrackBarLen = nullptr;
  QLabel *LabelWidth = nullptr, *LabelWidthValue = nullptr;
  QSlider* TrackBarWidth = nullptr;
  QLabel *LabelDensity = nullptr, *LabelDensityValue = nullptr;
  QSlider* TrackBarDensity = nullptr;
  QLabel *LabelLengthRandom = nullptr, *LabelLenRandomValue = nullptr;
  QSlider* TrackBarLenRandom = nullptr;
  QLabel *LabelWidthRandom = nullptr, *LabelWidthRandomValue = nullptr;
  QSlider* TrackBarWidthRandom = nullptr;
  QLabel *LabelDensityRandom = nullptr, *LabelDensityRandomValue = nullptr;
  QSlider* TrackBarDensityRandom = nullptr;
  QLabel *LabelOffsetRandom = nullptr, *LabelOffsetRandomValue = nullptr;
  QSlider* TrackBarOffsetRandom = nullptr;
  QLabel* LabelWaveNum = nullptr;
  QLineEdit* EditWaveNum = nullptr;
  shim::TUpDown* UpDownWaveNum = nullptr;
  QLabel *LabelWavePower = nullptr, *LabelWavePowerValue = nullptr;
  QSlider* TrackBarWavePower = nullptr;
  QLabel *LabelWavePhase = nullptr, *LabelWavePhaseValue = nullptr;
  QSlider* TrackBarWavePhase = nullptr;
  QCheckBox* CheckBoxOutside = nullptr;
  QCheckBox* CheckBoxInside = nullptr;
  QSlider* TrackBarCenter = nullptr;
  QCheckBox* CheckBoxAADraw = nullptr;
  QPushButton* ButtonReset = nullptr;
  QPushButton* ButtonRnd = nullptr;
  QLabel* StatusBar = nullptr;

  // Canvas pixels, set at each opening.
  double CentreX = 0.0, CentreY = 0.0;

 protected:
  void DrawLines(const TLineJob& job) override;
  std::vector<int> Values() const override;
  void UpdateLabel() override;
  void BeforeTick() override;

 private:
  // The taper centre matters only for lines pointed at both ends.
  void EnableCenter();
};
extern TFormFilterUni* FormFilterUni;

void FilterUniExecute();
