/*
 * Shows how a document will lie on the printer's paper and reports the paper's size, margins and
 * resolution. Initialize reads the page data, fits the paper into the preview and renders the
 * document once into a thumbnail; UpdateView then only composes thumbnail, paper and preview, so
 * changing the position or repainting needs no new rendering. FormCreate must have sized the
 * preview before Initialize fits the paper into it. Printer access goes through replaceable
 * interfaces and callbacks, which by default lead to a printer object the form owns.
 */
#include "app/dialogs/print_out_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/dialogs/dialog_controls.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/sys.h"
#include "kelm/base/rect.h"
#include "platform/printer_qt.h"
#include "platform/surface_widget.h"

TFormPrintOut* FormPrintOut = nullptr;

namespace {

constexpr int kPrintPreviewW = 200, kPrintPreviewH = 256;

// "0.4 cm (100 px)": centimetres with one decimal.
QString PrintCmText(double cm, int pixels) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f cm (%d px)", cm, pixels);
  return QString::fromLatin1(text);
}

// A frame of lines at half opacity, two pixels across at the least.
void PrintFrame(kelm::CImage32& image, int x, int y, int w, int h, kelm::TBpp32 colour) {
  const int right = x + (w < 2 ? 1 : w - 1);
  const int bottom = y + (h < 2 ? 1 : h - 1);
  image.DrawXLine(x, right, y, colour, 128);
  image.DrawXLine(x, right, bottom, colour, 128);
  // The side lines start below the top line and end above the bottom one, because a corner blended
  // twice at half opacity would stand out.
  image.DrawYLine(x, y + 1, bottom - 1, colour, 128);
  image.DrawYLine(right, y + 1, bottom - 1, colour, 128);
}

}  // namespace

// The form's own printer, in the printer's resolution, its origin at the printable area. Making a
// QPrinter loads the print system's plugin, which costs the start noticeably: it is made when
// the dialog first asks the printer something.
struct TFormPrintOut::TQtPrinter : kelm::IPrinterInfo, kelm::IPrintSurface {
  // The order of the members matters: the adapter is constructed from the printer, so the printer
  // must come first, and it is then also destroyed last.
  struct TMade {
    QPrinter printer{QPrinter::HighResolution};
    shim::CPrinterQt adapter{printer};
  };
  // Mutable because Page() is const and may be the first call that needs the printer.
  mutable std::unique_ptr<TMade> made;

  // Each printer call goes through here, so whichever comes first builds the pair and the later
  // ones reuse it.
  TMade& Made() const {
    if (made == nullptr) made = std::make_unique<TMade>();
    return *made;
  }
  QPrinter& Printer() { return Made().printer; }
  kelm::TPrinterPage Page() const override { return Made().adapter.Page(); }
  bool BeginDoc() override { return Made().adapter.BeginDoc(); }
  void Blit(const kelm::CImage32& image, int x, int y) override { Made().adapter.Blit(image, x, y); }
  void Blit(const kelm::CImage32& image, int x, int y, int width, int height) override {
    Made().adapter.Blit(image, x, y, width, height);
  }
  void EndDoc() override { Made().adapter.EndDoc(); }
};

TFormPrintOut::TFormPrintOut(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("印刷オプション"));
  PaintHandler = true;
  // The list boxes below redraw the preview as they are filled, before any document is there:
  // an empty thumbnail, never the block's old bytes.
  Thumbnail.Fill(kelm::TBpp32{});
  PaintBox = new QWidget(this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  PaintBox->setFixedSize(kPrintPreviewW, kPrintPreviewH);
  // The preview is drawn on the form beneath.
  PaintBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelPrinterName = MakeLabel(this, "LabelPrinterName", "LabelPrinterName");
  LabelDpi = MakeLabel(this, "LabelDpi", "LabelDpi");
  LabelPaperX = MakeLabel(this, "LabelPaperX", "LabelPaperX");
  LabelPaperY = MakeLabel(this, "LabelPaperY", "LabelPaperY");
  LabelMarginX = MakeLabel(this, "LabelMarginX", "LabelMarginX");
  LabelMarginY = MakeLabel(this, "LabelMarginY", "LabelMarginY");
  EditNum = MakeNumberEdit(this, "EditNum");
  EditNum->setText(QStringLiteral("1"));
  UpDownNum = new QSpinBox(this);
  UpDownNum->setObjectName(QStringLiteral("UpDownNum"));
  UpDownNum->setRange(1, 1000);
  UpDownNum->setValue(1);
  // The copy runs one way, from the spin box to the edit; nothing here carries typed text back.
  QObject::connect(UpDownNum, &QSpinBox::valueChanged, EditNum, [this](int v) { EditNum->setText(QString::number(v)); });
  UpDownNum->hide();
  ComboBoxPos = MakeDropDownList(this, "ComboBoxPos");
  StatusBar = MakeStatusBar(this, "StatusBar");

  auto* grid = new QGridLayout;
  int row = 0;
  // The label is placed before row advances, so caption and value share a row; the value spans
  // columns 1 and 2.
  const auto caption = [&](const char* name, const char* text, QWidget* value) {
    grid->addWidget(MakeLabel(this, name, text), row, 0);
    grid->addWidget(value, row++, 1, 1, 2);
  };
  caption("LabelName", "プリンタ名", LabelPrinterName);
  caption("LabelReso", "用紙解像度", LabelDpi);
  grid->addWidget(MakeLabel(this, "LabelSize", "用紙サイズ"), row++, 0);
  caption("LabelPaperWidth", "幅", LabelPaperX);
  caption("LabelPaperHeight", "高さ", LabelPaperY);
  grid->addWidget(MakeLabel(this, "LabelMargin", "マージン"), row++, 0);
  caption("LabelMarginWidth", "幅", LabelMarginX);
  caption("LabelMarginHeight", "高さ", LabelMarginY);
  grid->addWidget(MakeLabel(this, "LabelNum", "印刷部数"), row, 0);
  grid->addWidget(EditNum, row++, 1);
  caption("LabelPos", "印刷位置", ComboBoxPos);
  // Column 2 takes the spare width, which keeps the copies field in column 1 narrow, and the empty
  // row after the last takes the spare height.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(row, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(PaintBox, 0, Qt::AlignTop);
  top->addLayout(grid, 1);
  auto* layout = new QVBoxLayout(this);
  // The left and top margins must be 0: FormPaint draws the preview at (0, 0) of the form, and
  // this puts PaintBox, which reserves the room for it, at the same place.
  layout->setContentsMargins(0, 0, 8, 0);
  layout->addLayout(top, 1);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 463, 279);
  QObject::connect(ComboBoxPos, &QComboBox::currentIndexChanged, this, [this] {
    UpdateView();
    update();
  });
  UseSystemPrinter();
}

TFormPrintOut::~TFormPrintOut() = default;

void TFormPrintOut::FormCreate(shim::TObject*) {
  // Filling the list changes the current index and so runs UpdateView. An index of -1, as in an
  // empty list, counts there as placement at the margin.
  ComboBoxPos->clear();
  ComboBoxPos->addItem(QString::fromStdWString(PrintOutStr(1)));
  ComboBoxPos->addItem(QString::fromStdWString(PrintOutStr(2)));
  ComboBoxPos->setCurrentIndex(0);
  Preview.Resize(kPrintPreviewW, kPrintPreviewH);
}

void TFormPrintOut::FormActivate(shim::TObject*) { FocusOk(); }

void TFormPrintOut::FormPaint(shim::TObject*) {
  // The preview is composed anew on each paint, so it follows the current list choice and
  // thumbnail.
  UpdateView();
  QPainter painter(this);
  painter.drawImage(0, 0, velmio::SurfaceImage(Preview));
}

// Only pointers and callbacks are set here and nothing asks the printer yet, so calling this from
// the constructor does not create the QPrinter. The callbacks hold a plain pointer to the object
// in qtPrinter_ and must not outlive it.
void TFormPrintOut::UseSystemPrinter() {
  if (qtPrinter_ == nullptr) qtPrinter_ = std::make_unique<TQtPrinter>();
  PrinterInfo = qtPrinter_.get();
  PrintSurface = qtPrinter_.get();
  TQtPrinter* printer = qtPrinter_.get();
  SetCopies = [printer](int n) { printer->Printer().setCopyCount(n); };
  PrinterName = [printer] { return printer->Printer().printerName(); };
}

// Unlike UseSystemPrinter, this creates the QPrinter at once. The form keeps ownership of it.
QPrinter* TFormPrintOut::SystemPrinter() {
  if (qtPrinter_ == nullptr) qtPrinter_ = std::make_unique<TQtPrinter>();
  return &qtPrinter_->Printer();
}

// Answers false, after a warning, when no page data can be had; the engine is stored by then, but
// the paper, thumbnail and labels keep their former state.
bool TFormPrintOut::Initialize(kelm::CDizovEngine* engine) {
  Engine = engine;
  if (PrinterInfo == nullptr || !Info.GetInfo(*PrinterInfo)) {
    kelm::NDialog::Show(this, PrintOutStr(0), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
    return false;
  }
  const kelm::NRECT fit = kelm::FitRect(Preview.Width(), Preview.Height(), Info.paperPixelW, Info.paperPixelH);
  Paper.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  // Preview pixels per printer pixel, separately for each axis. A paper 4500 printer pixels wide
  // fitted to 180 gives 0.04, so a margin of 100 pixels lands at 4. An axis without a size gets 0
  // rather than a division by zero.
  PaperScaleX = Info.paperPixelW > 0 ? double(fit.width) / Info.paperPixelW : 0;
  PaperScaleY = Info.paperPixelH > 0 ? double(fit.height) / Info.paperPixelH : 0;
  // The resolution and both paper sizes are divisors below. When one is missing, the thumbnail
  // keeps its earlier content.
  if (engine != nullptr && engine->Dpi() > 0 && Info.paperPixelW > 0 && Info.paperPixelH > 0) {
    // The document at the size it has printed at its own resolution.
    const double w = double(fit.width) * (double(Info.dpiX) / engine->Dpi()) * (double(engine->Width()) / Info.paperPixelW);
    // For example, 2400 rows at 300 dpi on a 600 dpi printer cover 4800 of 6400 paper rows; with a
    // fitted height of 256 that is 256 * 2 * 2400 / 6400 = 192.
    const double h =
        double(fit.height) * (double(Info.dpiY) / engine->Dpi()) * (double(engine->Height()) / Info.paperPixelH);
    kelm::CWaitCursor wait;
    // Clamped while still a double, since converting a value outside the range of int is
    // undefined; the lower bound keeps a tiny document at one pixel.
    Thumbnail.Resize(std::max(int(std::clamp(w, 1.0, 1e6)), 1), std::max(int(std::clamp(h, 1.0, 1e6)), 1));
    kelm::CDizovViewMisc::DrawThumbnail(engine, &Thumbnail);
  }
  LabelPrinterName->setText(PrinterName ? PrinterName() : QString());
  LabelPaperX->setText(PrintCmText(Info.paperCmW, Info.paperPixelW));
  LabelPaperY->setText(PrintCmText(Info.paperCmH, Info.paperPixelH));
  // Pixels over dots per inch, times 2.54 cm: 100 pixels at 600 dpi are 0.42 cm, shown as "0.4 cm
  // (100 px)". A resolution of 0 shows 0 cm.
  LabelMarginX->setText(PrintCmText(Info.dpiX != 0 ? Info.marginPixelX * 2.54 / Info.dpiX : 0, Info.marginPixelX));
  LabelMarginY->setText(PrintCmText(Info.dpiY != 0 ? Info.marginPixelY * 2.54 / Info.dpiY : 0, Info.marginPixelY));
  LabelDpi->setText(QStringLiteral("%1 dpi").arg(Info.dpiX));
  UpdateView();
  return true;
}

void TFormPrintOut::UpdateView() {
  Preview.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE8E8E8u), 5, 0, 0);
  Paper.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  // Index 1 centres on the whole paper, not on its printable area: a thumbnail 120 wide on a paper
  // 180 wide starts at 90 - 60 = 30. One 200 wide starts at -10 and overhangs both sides equally.
  if (ComboBoxPos->currentIndex() == 1) {
    ThumbX = Paper.Width() / 2 - Thumbnail.Width() / 2;
    ThumbY = Paper.Height() / 2 - Thumbnail.Height() / 2;
  } else {
    // Any other index puts the top-left corner at the printer's margin, scaled down to the
    // preview's paper.
    ThumbX = int(PaperScaleX * Info.marginPixelX);
    ThumbY = int(PaperScaleY * Info.marginPixelY);
  }
  // Composed from the inside out: the thumbnail and its blue frame go onto the paper first,
  // because the paper is then copied into the preview as a finished picture.
  Paper.Blt(ThumbX, ThumbY, &Thumbnail);
  PrintFrame(Paper, ThumbX, ThumbY, Thumbnail.Width(), Thumbnail.Height(), kelm::TBpp32::FromValue(0xFF0000FFu));
  PaperX = Preview.Width() / 2 - Paper.Width() / 2;
  PaperY = Preview.Height() / 2 - Paper.Height() / 2;
  Preview.Blt(PaperX, PaperY, &Paper);
  // Drawn on the preview after the paper, so the black outline lies over the paper's edge and over
  // anything that reaches it.
  PrintFrame(Preview, PaperX, PaperY, Paper.Width(), Paper.Height(), kelm::TBpp32::FromValue(0xFF000000u));
}
