// The noise dialog: an amount and, for colour layers, coloured or grey noise, shown only in a
// panning thumbnail at full resolution (the canvas shows no noise before OK); OK adds the noise
// to the selected layers through the filter front end. Each opening draws a new noise pattern,
// which stays fixed to the thumbnail while the layer is dragged beneath it.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "app/dialogs/panning_thumb.h"

class QComboBox;
class QLabel;
class QSlider;

class TFormFilterNoise : public TFilterDialog {
 public:
  explicit TFormFilterNoise(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // A new noise seed, the colour list for the active layer's kind, the thumbnail centred.
  void Initialize();
  void UpdateView(bool filtered) { Thumb.UpdateView(filtered); }
  // The canvas has no preview: the thumbnail is redrawn instead.
  void UpdateChild() override { UpdateView(true); }
  void Filter() override;
  // The slider position / 512.
  double Amount() const;
  // 0 coloured, 1 grey.
  int ColorMode() const;

  TPanningThumb Thumb;
  QLabel* LabelStrength = nullptr;
  QSlider* TrackBar = nullptr;
  QLabel* LabelValue = nullptr;
  QComboBox* ComboBox = nullptr;
};
extern TFormFilterNoise* FormFilterNoise;

void FilterNoiseExecute();
