// The parallel lines dialog: speed lines all at one angle (typed, picked from the list or dragged
// on the indicator) over the canvas or the selection, with two presets, taper, and on 1-bit
// layers a halftone screen for smooth ends; quick previews while sliders move, a full one when
// they rest, the lines filled into the active layer on OK. Everything, seed included, stays from
// one opening to the next.
#pragma once

#include <vector>

#include "app/dialogs/line_filter_dialog.h"
#include "platform/hook_message.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kelm {
class CFilterLineParallel;
}

class TFormFilterRyusen : public TLineFilterDialog {
 public:
  explicit TFormFilterRyusen(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void Filter() override;
  void InitState() override;
  // The angle indicator: a narrow triangle pointing in the angle's direction.
  void UpdateView();
  // The preset chosen in ComboBoxType, then one full preview.
  void ButtonResetClick();
  // The angle text as whole degrees, in radians; 0 when the text is no whole number.
  double Rad() const;
  void GetLineInfo(kelm::CFilterLineParallel& line) const;
  // The angle from the indicator's centre to (x, y), then the quick preview.
  void DragAngle(int x, int y);
  void CheckBoxHalftoneMouseUp();

  TLinePickBox* PaintBox = nullptr;
  QLabel* LabelAngle = nullptr;
  QComboBox* ComboBoxRad = nullptr;
  QLabel* LabelDeg = nullptr;
  QCheckBox* CheckBoxNuki = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QCheckBox* CheckBoxHalftone = nullptr;

  // The status texts of the halftone box, the same in every language.
  static const char* const kHalftoneOn;
  static const char* const kHalftoneOff;

 protected:
  void DrawLines(const TLineJob& job) override;
  std::vector<int> Values() const override;
  void UpdateLabel() override;

 private:
  // The preset list's wheel turns and keys go to the form: presets change only by picking.
  shim::CHookMessage typeHook_;
};
extern TFormFilterRyusen* FormFilterRyusen;

void FilterRyusenExecute();
