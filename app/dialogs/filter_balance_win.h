// The colour balance dialog: three owner-drawn bars of -255..255 (cyan-red, magenta-green,
// yellow-blue) drawn on the form, which takes their mouse input. The numbers follow the drag,
// the preview follows each release; without "multi-channel" only one pair is non-zero at a
// time. The bars start neutral at every opening.
#pragma once

#include <array>

#include "app/dialogs/filter_dialog.h"
#include "kelm/filter/filter_balance.h"
#include "kelm/ui/track_bar.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class TFormFilterBalance : public TFilterDialog {
 public:
  static constexpr int kBars = 3;
  static constexpr int kBarWidth = 201, kBarHeight = 21;

  explicit TFormFilterBalance(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;
  void ButtonResetClick();

  void UpdateControl();
  void UpdateChild() override;
  void Filter() override;
  // The three handles to 0 and the numbers refreshed (the entry's set-up).
  void InitParam();

  // Bar values (cyan-red, magenta-green, yellow-blue) as the filter's six amounts, each
  // truncated toward zero.
  static kelm::TColorBalance Amounts(double cyanRed, double magentaGreen, double yellowBlue);
  kelm::TColorBalance Amounts() const;
  kelm::CMultiTrackBar& Bar(int i) { return bars_[size_t(i)]; }

  std::array<QLabel*, kBars> LabelsLeft{};   // LabelCyan, LabelMazenda, LabelYellow
  std::array<QLabel*, kBars> LabelsRight{};  // LabelRed, LabelGreen, LabelBlue
  std::array<QLineEdit*, kBars> Edits{};     // Edit1, Edit2, Edit3
  QCheckBox* CheckBox = nullptr;
  QPushButton* ButtonReset = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  void RedrawBars();

  std::array<kelm::CMultiTrackBar, kBars> bars_;
};
extern TFormFilterBalance* FormFilterBalance;

void FilterBalanceExecute();
