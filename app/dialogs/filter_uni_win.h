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
class QSlider;

namespace kelm {
class CFilterLineUrchin;
}

class TFormFilterUni : public TLineFilterDialog {
 public:
  explicit TFormFilterUni(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void Filter() override;
  void ButtonResetClick();
  void GetLineInfo(kelm::CFilterLineUrchin& line) const;

  QLabel *LabelOffsetRandom = nullptr, *LabelOffsetRandomValue = nullptr;
  QSlider* TrackBarOffsetRandom = nullptr;
  QCheckBox* CheckBoxOutside = nullptr;
  QCheckBox* CheckBoxInside = nullptr;
  QSlider* TrackBarCenter = nullptr;

  // Canvas pixels, set at each opening.
  double CentreX = 0.0, CentreY = 0.0;

 protected:
  void DrawLines(const TLineJob& job) override;
  std::vector<int> Values() const override;
  void UpdateLabel() override;

 private:
  // The taper centre matters only for lines pointed at both ends.
  void EnableCenter();
};
extern TFormFilterUni* FormFilterUni;

void FilterUniExecute();
