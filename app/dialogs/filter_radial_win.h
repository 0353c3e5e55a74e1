// The radial blur dialog: a strength and a centre picked by clicking or dragging in a thumbnail
// of the whole active layer, which shows the blur at its reduced scale under a ringed marker; no
// canvas preview. OK blurs the active layer (32- or 8-bit) as one undo step.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "app/dialogs/panning_thumb.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"

class QLabel;
class QSlider;

class TFormFilterRadial : public TFilterDialog {
 public:
  explicit TFormFilterRadial(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // The centre (the selection's middle, else the canvas centre) and the thumbnail of the layer.
  void Initialize();
  // The blurred thumbnail and the centre marker.
  void UpdateView();
  void UpdateChild() override { UpdateView(); }
  void Filter() override;
  // Moves the centre to the layer point under thumbnail pixel (x, y).
  void PickCentre(int x, int y);

  // In layer pixels.
  int CentreX = 0, CentreY = 0;
  // The view position of the thumbnail's top-left corner, and thumbnail pixels per layer pixel.
  int PlaceX = 0, PlaceY = 0;
  double Scale = 1.0;

  kelm::CImageViewWin32 Image;
  TThumbBox* PaintBox = nullptr;
  QLabel* LabelStrength = nullptr;
  QSlider* TrackBarStrength = nullptr;
  QLabel* LabelStrengthValue = nullptr;

 private:
  kelm::CImage64 thumb64_;
  kelm::CImage32 thumb32_;
  kelm::CImage16 thumb16_;
  kelm::CImage8 thumb8_;
};
extern TFormFilterRadial* FormFilterRadial;

void FilterRadialExecute();
