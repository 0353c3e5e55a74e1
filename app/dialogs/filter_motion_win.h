// The motion blur dialog: a direction pointed in a round pad (its diameter shows the direction,
// since the blur smears both ways) and a strength in pixels; the blur shows in a panning
// thumbnail at full resolution and, with the preview box checked, on the canvas once the values
// have rested for half a second. OK blurs the active layer (32- or 8-bit) as one undo step.
#pragma once

#include <cstdint>

#include "app/dialogs/filter_dialog.h"
#include "app/dialogs/panning_thumb.h"

class QCheckBox;
class QLabel;
class QSlider;

class TFormFilterMotion : public TFilterDialog {
 public:
  explicit TFormFilterMotion(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void Initialize() { Thumb.Initialize(); }
  // The thumbnail (through the blur when filtered), then the pad.
  void UpdateView(bool filtered);
  // The canvas preview of the active layer's work copy.
  void UpdateChild() override;
  void Filter() override;
  // Radians, 0 to the right, growing clockwise on the screen.
  double Angle() const { return angle_; }
  double Strength() const;
  // Points the direction at the pad pixel (x, y).
  void PointAt(int x, int y);

  TPanningThumb Thumb;
  QLabel* LabelDir = nullptr;
  TThumbBox* PaintBoxDir = nullptr;
  kelm::CImageViewWin32 Pad;
  QLabel* LabelStrength = nullptr;
  QSlider* TrackBarStrength = nullptr;
  QLabel* LabelStrengthValue = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;

  static constexpr int kQuietMs = 500;

 private:
  void DrawPad();

  double angle_ = 0.0;
  uint64_t lastChange_ = 0;
  double lastAngle_ = 0.0;
  int lastStrength_ = 4;
};
extern TFormFilterMotion* FormFilterMotion;

void FilterMotionExecute();
