// The print options: the printer's name, paper, non-printable margins and resolution, a preview
// of where the document lands on the paper, the copies and the position. The dialog only asks:
// its callers read Info, the copies and the position back and print. It prints through a
// QPrinter of its own unless a test puts another printer in its place.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app/dialogs/modal_dialog.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/win/print_out.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QStatusBar;

namespace kelm {
class CDizovEngine;
}

class TFormPrintOut : public TModalDialog {
 public:
  explicit TFormPrintOut(QWidget* owner);
  ~TFormPrintOut() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  // Reads the printer into Info and prepares the labels, paper and thumbnail for the document;
  // false (after telling the user) when there is no printer.
  bool Initialize(kelm::CDizovEngine* engine);
  // Draws the paper with the framed thumbnail, centred on the checkered preview.
  void UpdateView();

  kelm::CPrintOutInfo Info;
  kelm::CImageViewWin32 Preview;  // the size of the paint box
  kelm::CImage32 Paper;           // fitted into the preview
  kelm::CImage32 Thumbnail;       // the document at its printed size on the scaled paper
  double PaperScaleX = 0, PaperScaleY = 0;
  // Where the preview last put the thumbnail on the paper, and the paper on the preview.
  int ThumbX = 0, ThumbY = 0, PaperX = 0, PaperY = 0;

  QSpinBox* UpDownNum = nullptr;  // copies 1..1000
  QLineEdit* EditNum = nullptr;
  QComboBox* ComboBoxPos = nullptr;  // 0 upper left, 1 centre
  QWidget* PaintBox = nullptr;
  QLabel* LabelPrinterName = nullptr;
  QLabel* LabelDpi = nullptr;
  QLabel* LabelPaperX = nullptr;
  QLabel* LabelPaperY = nullptr;
  QLabel* LabelMarginX = nullptr;
  QLabel* LabelMarginY = nullptr;
  QStatusBar* StatusBar = nullptr;
  kelm::CDizovEngine* Engine = nullptr;

  // The printer: its page, its jobs, its copies count and its name.
  kelm::IPrinterInfo* PrinterInfo = nullptr;
  kelm::IPrintSurface* PrintSurface = nullptr;
  std::function<void(int)> SetCopies;
  std::function<QString()> PrinterName;
  // Back to the form's own QPrinter.
  void UseSystemPrinter();
  QPrinter* SystemPrinter();

 private:
  struct TQtPrinter;
  std::unique_ptr<TQtPrinter> qtPrinter_;
};
extern TFormPrintOut* FormPrintOut;
