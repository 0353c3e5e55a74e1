// The hidden "Brush Test" window: times the brush engine on a closed circular stroke laid across a
// fresh off-screen canvas of its own, replayed as mouse events ("Mouse Stroke") or painted as one
// brush polyline ("Fill Brush"), and writes the time, split over three benchmark counters, into
// its caption. No document of the user is touched, and the shared settings a canvas facade
// changes when it is built are put back after every run.
#pragma once

#include <QWidget>

#include <vector>

#include "kelm/base/vector2.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kelm {
class CorvanMobile;
}

class TFormDevBrush : public shim::FormBase<QWidget> {
 public:
  explicit TFormDevBrush(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;

  // Stroke segments of ComboBoxDiv's item: 4, 8, 16, 64, 256, 2560, 25600, any other item 1.
  int GetDiv() const;
  void ButtonStrokeClick();
  void ButtonFillClick();
  // One timed run: mode 0 replays the stroke as mouse events, mode 1 paints it as one polyline.
  void Stroke(int mode, int div);
  // The closed circle of div segments (div + 1 points, starting and ending at the top) for a
  // square canvas of side size, kept clear of the edge by half the current brush size and 10
  // pixels. No points for div <= 0.
  static void SetStroke(int size, std::vector<kelm::CVector2<double>>& points, int div);
  // The points as one left-button drag on the facade's command context, in window coordinates.
  void DrawStroke(kelm::CorvanMobile& mobile, const std::vector<kelm::CVector2<double>>& points);

  QComboBox *ComboBoxCanvas = nullptr, *ComboBoxDiv = nullptr;
  QCheckBox* CheckBoxProcess = nullptr;
  QPushButton *ButtonStroke = nullptr, *ButtonFill = nullptr;
  // The facade view's window area in the last run (the canvas side times the zoom).
  int LastViewWidth = 0, LastViewHeight = 0;
};
extern TFormDevBrush* FormDevBrush;
