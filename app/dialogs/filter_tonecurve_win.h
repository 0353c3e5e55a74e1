// The tone curve dialog: a master and a red, green and blue curve bent with the mouse in a
// 256 x 256 editor drawn on the form, which takes its mouse input. The preview follows each
// release of a button over the form; OK maps the selected layers through the curves as one
// undo step. Every opening starts from identity curves on the master; the channel list is
// offered only for a colour layer.
#pragma once

#include <vector>

#include "app/dialogs/filter_dialog.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/tone_curve_editor.h"

class QComboBox;
class QLabel;
class QStatusBar;

class TFormFilterTonecurve : public TFilterDialog {
 public:
  // Design place and size of the editor.
  static constexpr int kViewLeft = 4, kViewTop = 4, kViewSize = 256;
  static constexpr int kTableSize = 65536;

  explicit TFormFilterTonecurve(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;
  void ComboBoxChSelect();

  // Identity curves on the master, the list enabled only for a colour layer (the entry's set-up).
  void InitParam();
  void UpdateChild() override;
  void Filter() override;

  // The four tables, master, red, green, blue, of the curves as they stand.
  std::vector<std::vector<double>> Tables() const;
  kelm::CToneCurve& Curves() { return curve_; }
  kelm::CImageViewWin32& View() { return view_; }

  QLabel* LabelEdit = nullptr;
  QComboBox* ComboBoxCh = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  // Draws the curves into the editor's surface and schedules the form's repaint of it.
  void Redraw();

  kelm::CToneCurve curve_;
  kelm::CImageViewWin32 view_{kViewSize, kViewSize};
};
extern TFormFilterTonecurve* FormFilterTonecurve;

void FilterTonecurveExecute();
