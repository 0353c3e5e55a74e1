// The radial lines dialog: focus lines from a centre picked on a thumbnail of the document
// towards the edges of the canvas (or of the selection), shaped by ten values and a random seed;
// quick previews while values move, a full one when they rest, and the lines filled into the
// active layer in the drawing colour on OK. Values, anti-aliasing and seed stay from one opening
// to the next; the centre is taken anew at each.
#pragma once

#include <vector>

#include "app/dialogs/line_filter_dialog.h"
#include "kelm/image/img_32.h"

class QLabel;
class QSlider;

namespace kelm {
class CFilterLineRadial;
}

class TFormFilterConcent : public TLineFilterDialog {
 public:
  explicit TFormFilterConcent(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void Filter() override;
  // Redraws the centre picker: the thumbnail with the centre's marker.
  void UpdateView();
  void ButtonResetClick();
  // The settings of the controls.
  void GetLineInfo(kelm::CFilterLineRadial& line) const;
  // Opening: the thumbnail, the anti-aliasing box by the layer and the centre.
  void Prepare(kelm::CorvanCanvas* c);
  // The centre picker's point (x, y) as the centre, then the quick preview.
  void PickCentre(int x, int y);

  TLinePickBox* PaintBox = nullptr;
  QLabel *LabelAspect = nullptr, *LabelAspectValue = nullptr;
  QSlider* TrackBarAspect = nullptr;

  // Canvas pixels.
  double CentreX = 0.0, CentreY = 0.0;
  // Thumbnail pixels per canvas pixel, and the thumbnail's place in the picker.
  double ThumbScale = 1.0;
  int OriginX = 0, OriginY = 0;

 protected:
  void DrawLines(const TLineJob& job) override;
  std::vector<int> Values() const override;
  void UpdateLabel() override;

 private:
  kelm::CImage32 thumb_;
};
extern TFormFilterConcent* FormFilterConcent;

void FilterConcentExecute();
