// The chromatic aberration dialog: red and blue shifted apart by X and Y offsets of -64..64 on
// the selected colour layers, previewed once the sliders have rested for half a second, at the
// mipmap level the view shows with offsets scaled to it. Both sliders keep their places; at each
// opening X goes back to the last previewed X.
#pragma once

#include "app/dialogs/filter_dialog.h"

class QLabel;
class QSlider;

class TFormFilterChromaticAbe : public TFilterDialog {
 public:
  static constexpr int kQuietMs = 500;
  static constexpr int kLimit = 64;

  explicit TFormFilterChromaticAbe(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void UpdateCaption();
  void UpdateChild() override;
  void Filter() override;

  // The mipmap level shown at the zoom and the offset scale of that level; false when the zoom
  // is too small for any level (nothing is previewed then).
  static bool PreviewLevel(double zoom, int* level, double* scale);
  // An offset at that scale, truncated toward zero.
  static int ScaledOffset(int offset, double scale);

  QLabel* LabelX = nullptr;
  QSlider* TrackBarValueX = nullptr;
  QLabel* LabelPixelX = nullptr;
  QLabel* LabelY = nullptr;
  QSlider* TrackBarValueY = nullptr;
  QLabel* LabelPixelY = nullptr;

 private:
  uint64_t lastChange_ = 0;
  int lastX_ = 0, lastY_ = 0;
};
extern TFormFilterChromaticAbe* FormFilterChromaticAbe;

void FilterChromaticAbeExecute();
