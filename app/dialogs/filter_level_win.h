// The levels dialog: the active layer's histogram over an input bar (black, mid and white
// handles, kept in order) and an output bar (black and white, free to cross), all drawn on the
// form, which takes their mouse input. The mid handle gives the gamma; moving black or white
// re-centres it. Every handle movement previews; the handles reset at every opening and the
// histogram is counted once per opening.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "kelm/filter/color_table.h"
#include "kelm/image/histogram_table.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/track_bar.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TFormFilterLevel : public TFilterDialog {
 public:
  // Design places of the histogram and the two bars.
  static constexpr int kLeft = 44, kHistTop = 4, kHistHeight = 100, kInputTop = 108, kOutputTop = 136;
  static constexpr int kBarWidth = 256, kBarHeight = 21;
  // Handles of the input bar and of the output bar.
  enum TInput : int { kBlack = 0, kMid = 1, kWhite = 2 };
  enum TOutput : int { kOutBlack = 0, kOutWhite = 1 };

  explicit TFormFilterLevel(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X, int Y) override;

  // The gamma of the input handles: 0..1 left of the centre, 1..5 right of it, exactly 1 near it.
  static double Gamma(double black, double mid, double white);
  double Gamma() const;
  // The handles as the filter's parameters (each value / 255, and the gamma).
  kelm::CLevelTableInfo Params() const;
  void UpdateControl();
  // Redraws the bars and the histogram into their surfaces and schedules the form's repaint.
  void UpdateView();
  // The active layer's histograms, counted again.
  void UpdateHist();
  // Handles back to 0, 128, 255 and 0, 255.
  void InitParams();
  void UpdateChild() override;
  void Filter() override;
  // A text of the form in the current language.
  static QString NStr(int index);

  kelm::CMultiTrackBar& InputBar() { return input_; }
  kelm::CMultiTrackBar& OutputBar() { return output_; }
  kelm::CImageViewWin32& HistogramView() { return histView_; }
  const kelm::CorvanFilterHistogram& Histogram() const { return hist_; }

  QLabel* LabelInput = nullptr;
  QLabel* LabelOutput = nullptr;
  QLabel* LabelHistogram = nullptr;
  QComboBox* ComboBoxHist = nullptr;
  QLabel* LabelGamma = nullptr;
  QLineEdit* EditLow = nullptr;
  QLineEdit* EditMid = nullptr;
  QLineEdit* EditHigh = nullptr;
  QLineEdit* EditLow2 = nullptr;
  QLineEdit* EditHigh2 = nullptr;

 private:
  // While the black or white input handle moves, the mid handle stays in their middle.
  void CorrectGamma();
  void Refresh();

  kelm::CMultiTrackBar input_, output_;
  kelm::CImageViewWin32 histView_{kBarWidth, kHistHeight};
  kelm::CorvanFilterHistogram hist_;
};
extern TFormFilterLevel* FormFilterLevel;

// channel -1 keeps the histogram display; 0 (combined) or 1 (red, green and blue) chooses it.
void FilterLevelExecute(int channel);
void FilterLevelPreview();
