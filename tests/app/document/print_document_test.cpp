// Printing at physical size on a recording printer: strips of a same-size print (white ones not
// sent), stretched bands of a scaled one, the placement, one job per document; and one real page
// through Qt's PDF printer.
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>

#include <string>
#include <vector>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/translation/window_text.h"
#include "dizov/model/layer.h"
#include "kelm/win/print_out.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using PrintDocumentTest = MdiFixture;

// A printer that keeps what it was sent.
class PrintRecorder : public kelm::IPrinterInfo, public kelm::IPrintSurface {
 public:
  // One blit: its own copy of the image, so it can still be examined after printing has ended, and
  // the printer pixel where its top left corner goes.
  struct Sent {
    kelm::CImage32 image;
    int x, y;
  };
  explicit PrintRecorder(const kelm::TPrinterPage& page) : page_(page) {}
  kelm::TPrinterPage Page() const override { return page_; }
  // Returning true lets the job go on; the count shows whether a document opened more than one.
  bool BeginDoc() override {
    ++begun;
    return true;
  }
  void Blit(const kelm::CImage32& image, int x, int y) override {
    sent.push_back({});
    sent.back().image.Copy(image);
    sent.back().x = x, sent.back().y = y;
  }
  // The stretching form drops its last two numbers and is recorded like the plain one, so the
  // tests see the size of the image handed over, not the size it would take on paper.
  void Blit(const kelm::CImage32& image, int x, int y, int, int) override { Blit(image, x, y); }
  void EndDoc() override { ++ended; }

  // In the order of the calls, which the tests rely on when they index it.
  std::vector<Sent> sent;
  int begun = 0, ended = 0;

 private:
  kelm::TPrinterPage page_;
};

// A 600 dpi printer whose printable area is 4800 x 6800 pixels behind margins of 100 and 120.
kelm::TPrinterPage PrintTestPage() {
  // The printable size is not set here but follows from the paper less a margin on both sides:
  // 5000 - 2 * 100 = 4800 and 7040 - 2 * 120 = 6800.
  kelm::TPrinterPage page;
  page.dpiX = page.dpiY = 600;
  page.paperWidth = 5000;
  page.paperHeight = 7040;
  page.offsetX = 100;
  page.offsetY = 120;
  return page;
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
kelm::CPrintOutInfo PrintTestInfo(const PrintRecorder& printer) {
  kelm::CPrintOutInfo info;
  EXPECT_TRUE(info.GetInfo(printer));
  return info;
}

// Sets one pixel, in document coordinates, straight in the layer's image and then reports the
// change to the layer, since the write goes round the drawing tools.
void PrintTestPaint(kelm::CDizovEngine* e, int x, int y, uint32_t colour) {
  kelm::CDizovLayer* layer = e->ActiveLayer();
  layer->img32.PixelSet(x, y, kelm::TBpp32::FromValue(colour));
  layer->OnUpdate(true);
}

TEST_F(PrintDocumentTest, SameSizeInStripsSkippingWhiteOnes) {
  // 1280 rows, a multiple of 128: the extra strip at row 1280 is asked for and, white, not sent.
  TMDIChild* w = NewDoc(200, 1280, 600);
  kelm::CDizovEngine* e = w->ac->Core();
  PrintTestPaint(e, 5, 7, 0xFFFF0000u);
  PrintTestPaint(e, 150, 2 * 128 + 3, 0xFF0000FFu);
  PrintTestPaint(e, 9, 1279, 0xFF00FF00u);
  PrintRecorder printer(PrintTestPage());
  // At 600 dpi on both sides no scaling is needed, so the strips keep the document's width of 200.
  // The last argument is the position: 0 for upper left, 1 for centred.
  PrintDocument_Print(printer, e, PrintTestInfo(printer), 0);
  EXPECT_EQ(printer.begun, 1);
  EXPECT_EQ(printer.ended, 1);
  ASSERT_EQ(printer.sent.size(), 3u);
  // The strips that hold the three painted pixels: row 7 lies in strip 0, row 259 in the one from
  // 256 (its row 3), and row 1279 in the one from 9 * 128 = 1152 (its row 127, the last).
  const int rows[] = {0, 256, 1152};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(printer.sent[i].x, 0);
    EXPECT_EQ(printer.sent[i].y, rows[i]);
    EXPECT_EQ(printer.sent[i].image.Width(), 200);
    EXPECT_EQ(printer.sent[i].image.Height(), 128);
  }
  EXPECT_EQ(printer.sent[0].image.PixelGet(5, 7).Value(), 0xFFFF0000u);
  // An unpainted neighbour must arrive as opaque white.
  EXPECT_EQ(printer.sent[0].image.PixelGet(6, 7).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(printer.sent[1].image.PixelGet(150, 3).Value(), 0xFF0000FFu);
  EXPECT_EQ(printer.sent[2].image.PixelGet(9, 127).Value(), 0xFF00FF00u);
}

TEST_F(PrintDocumentTest, ScaledInBandsOfThePageWidth) {
  // 350 dpi on 600: 600 / 350 printer pixels a document pixel; a 70-pixel square is 120 wide.
  TMDIChild* w = NewDoc(70, 700, 350);
  kelm::CDizovEngine* e = w->ac->Core();
  // The black square fills the whole width but only the top 70 of 700 rows. Scaled, the picture is
  // 1200 rows high and reaches into five bands of 256, while the black ends at row 120, inside the
  // first.
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 70; ++x) e->ActiveLayer()->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u));
  }
  e->ActiveLayer()->OnUpdate(true);
  PrintRecorder printer(PrintTestPage());
  PrintDocument_Print(printer, e, PrintTestInfo(printer), 0);
  EXPECT_EQ(printer.begun, 1);
  EXPECT_EQ(printer.ended, 1);
  // Only the first band holds anything black; the page-wide white rest is not sent.
  ASSERT_EQ(printer.sent.size(), 1u);
  const kelm::CImage32& band = printer.sent[0].image;
  EXPECT_EQ(printer.sent[0].x, 0);
  EXPECT_EQ(printer.sent[0].y, 0);
  // A band is as wide as the printable area, not as the picture, which covers just 120 of its
  // columns.
  EXPECT_EQ(band.Width(), 4800);
  EXPECT_EQ(band.Height(), 256);
  EXPECT_EQ(band.PixelGet(0, 0).Value(), 0xFF000000u);
  // Probes on either side of the edge at 120; column and row 120 themselves are left unchecked.
  EXPECT_EQ(band.PixelGet(119, 119).Value(), 0xFF000000u);
  EXPECT_EQ(band.PixelGet(121, 60).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(band.PixelGet(60, 121).Value(), 0xFFFFFFFFu);
}

// Centred: half the printable width less half the truncated scaled width, each halving toward
// zero: 4800 / 2 - int(4999 x 0.6 = 2999.4) / 2 = 2400 - 1499 = 901.
TEST_F(PrintDocumentTest, CentredPlacement) {
  TMDIChild* w = NewDoc(4999, 10, 1000);
  kelm::CDizovEngine* e = w->ac->Core();
  // Only the top row is black, so all the ink falls into a single printer row and a single band is
  // sent.
  for (int x = 0; x < 4999; ++x) e->ActiveLayer()->img32.PixelSet(x, 0, kelm::TBpp32::FromValue(0xFF000000u));
  e->ActiveLayer()->OnUpdate(true);
  PrintRecorder printer(PrintTestPage());
  const kelm::CPrintOutInfo info = PrintTestInfo(printer);
  // The expected column 901 rests on this width.
  ASSERT_EQ(info.printPixelW, 4800);
  PrintDocument_Print(printer, e, info, 1);
  // y = 6800 / 2 - int(10 x 0.6) / 2 = 3397: band 13 (from 3328) holds row 69 of it.
  ASSERT_EQ(printer.sent.size(), 1u);
  EXPECT_EQ(printer.sent[0].y, 13 * 256);
  const kelm::CImage32& band = printer.sent[0].image;
  EXPECT_EQ(band.PixelGet(900, 69).Value(), 0xFFFFFFFFu);
  // Shows the order of rounding: halving 2999.4 without truncating it first would give 2400 -
  // 1499.7 = 900.3 and blacken column 900 as well.
  EXPECT_EQ(band.PixelGet(901, 69).Value(), 0xFF000000u);
  EXPECT_EQ(band.PixelGet(901, 68).Value(), 0xFFFFFFFFu);
}

// "Upper Left" puts the picture at the printable area's own corner, where the printer's origin
// already lies, not a margin further in.
TEST_F(PrintDocumentTest, UpperLeftAtTheOriginOfThePrintableArea) {
  // 600 dpi takes the same-size strips and 300 dpi the scaled bands; both must start at 0, 0 and
  // not at the margins of 100 and 120.
  for (const int dpi : {600, 300}) {
    SCOPED_TRACE(dpi);
    TMDIChild* w = NewDoc(20, 20, dpi);
    kelm::CDizovEngine* e = w->ac->Core();
    PrintTestPaint(e, 0, 0, 0xFF000000u);
    PrintRecorder printer(PrintTestPage());
    PrintDocument_Print(printer, e, PrintTestInfo(printer), 0);
    ASSERT_EQ(printer.sent.size(), 1u);
    EXPECT_EQ(printer.sent[0].x, 0);
    EXPECT_EQ(printer.sent[0].y, 0);
    EXPECT_EQ(printer.sent[0].image.PixelGet(0, 0).Value(), 0xFF000000u);
    // At 300 dpi the black pixel doubles to columns and rows 0 and 1, so 2, 2 is the first white
    // one on the diagonal.
    EXPECT_EQ(printer.sent[0].image.PixelGet(2, 2).Value(), 0xFFFFFFFFu);
    CloseAll();
  }
}

TEST_F(PrintDocumentTest, BlankPageIsStillOneJob) {
  // Again one resolution for the strips and one for the bands: with every piece white nothing is
  // sent, yet the job is still begun and ended once.
  for (const int dpi : {600, 350}) {
    SCOPED_TRACE(dpi);
    TMDIChild* w = NewDoc(64, 300, dpi);
    PrintRecorder printer(PrintTestPage());
    PrintDocument_Print(printer, w->ac->Core(), PrintTestInfo(printer), 1);
    EXPECT_EQ(printer.begun, 1);
    EXPECT_EQ(printer.ended, 1);
    EXPECT_TRUE(printer.sent.empty());
    CloseAll();
  }
}

TEST_F(PrintDocumentTest, TheDialogSetsCopiesAndPosition) {
  TMDIChild* w = NewDoc(40, 40, 600);
  PrintTestPaint(w->ac->Core(), 1, 1, 0xFF000000u);
  PrintRecorder printer(PrintTestPage());
  int copies = 0;
  // One recorder plays both roles, describing the page and receiving the picture. The form keeps
  // pointers to this local object, hence the return to the system printer at the end.
  FormPrintOut->PrinterInfo = &printer;
  FormPrintOut->PrintSurface = &printer;
  FormPrintOut->SetCopies = [&copies](int n) { copies = n; };
  // The answer has to be queued before the action is triggered, because the dialog is answered
  // while the trigger runs.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    auto* f = dynamic_cast<TFormPrintOut*>(r.form);
    EXPECT_NE(f, nullptr);
    // A wrong form is answered with a cancel, so the null pointer is never used below.
    if (f == nullptr) return shim::mrCancel;
    EXPECT_EQ(f->Info.printPixelW, 4800);
    f->UpDownNum->setValue(3);
    f->ComboBoxPos->setCurrentIndex(1);
    return shim::mrOk;
  });
  MainForm->ActionFilePrint->trigger();
  EXPECT_EQ(copies, 3);
  ASSERT_EQ(printer.sent.size(), 1u);
  // Index 1 of the position box arrives as centred: half of 4800 less half of 40 gives 2380.
  EXPECT_EQ(printer.sent[0].x, 2400 - 20);
  // Cancel prints nothing.
  shim::Dialogs::PushResult(shim::mrCancel);
  PrintDocument();
  // Still the one job from the first print.
  EXPECT_EQ(printer.begun, 1);
  FormPrintOut->UseSystemPrinter();
}

TEST_F(PrintDocumentTest, NoPrinterIsToldAndPrintsNothing) {
  NewDoc(40, 40, 600);
  // A page left at its defaults stands for having no printer.
  kelm::TPrinterPage none;
  PrintRecorder printer(none);
  FormPrintOut->PrinterInfo = &printer;
  FormPrintOut->PrintSurface = &printer;
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  PrintDocument();
  // The message is the only entry, so the options dialog was never opened.
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].kind, shim::DialogRequest::kMessage);
  EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), PrintOutStr(0));
  EXPECT_EQ(printer.begun, 0);
  FormPrintOut->UseSystemPrinter();
}

TEST_F(PrintDocumentTest, OnePdfPageThroughQtsPrinter) {
  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  if (!velmio::testing_deps::Have("poppler-utils", !pdfinfo.isEmpty())) return;
  TMDIChild* w = NewDoc(300, 200, 150);
  PrintTestPaint(w->ac->Core(), 10, 10, 0xFF000000u);
  const QString path = xdg_->Root() + "/print.pdf";
  QPrinter* qt = FormPrintOut->SystemPrinter();
  // Writing PDF to a file runs the real QPrinter without a device. Format and file name are set
  // before printing starts, as they cannot change during a job.
  qt->setOutputFormat(QPrinter::PdfFormat);
  qt->setOutputFileName(path);
  FormPrintOut->UseSystemPrinter();
  shim::Dialogs::PushResult(shim::mrOk);
  PrintDocument();
  ASSERT_TRUE(QFile::exists(path));
  QProcess info;
  info.start(pdfinfo, {path});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  // The newline after the 1 keeps counts such as 10 or 12 from matching.
  EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\n"))) << out.toStdString();
}

}  // namespace
}  // namespace app_test
