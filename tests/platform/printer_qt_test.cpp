// QPrinter as the core's printer, printing to PDF: an A4 page at 600 dpi read back as pixels,
// inches and centimetres, pdfinfo confirming A4, and the fitted picture rendered back by
// pdftoppm starting at the printable corner with the fitted size.
#include "platform/printer_qt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <string>

#include "qt_app.h"
#include "tests/support/requires.h"

namespace shim {
namespace {

std::string PrinterCommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The dark pixels' bounds in a grey rendering of part of the page, in page pixels.
QRect PrinterInkBounds(const std::string& pdf, int x, int y, int w, int h, const QString& png) {
  const std::string base = png.chopped(4).toStdString();
  const std::string command = "pdftoppm -r 600 -gray -png -singlefile -x " + std::to_string(x) + " -y " +
                              std::to_string(y) + " -W " + std::to_string(w) + " -H " + std::to_string(h) + " '" +
                              pdf + "' '" + base + "'";
  if (std::system(command.c_str()) != 0) return QRect();
  const QImage grey = QImage(png).convertToFormat(QImage::Format_Grayscale8);
  QRect ink;
  for (int j = 0; j < grey.height(); ++j) {
    for (int i = 0; i < grey.width(); ++i) {
      if (grey.constScanLine(j)[i] < 128) ink |= QRect(x + i, y + j, 1, 1);
    }
  }
  return ink;
}

TEST(PrinterQt, PdfA4At600DpiAndTheFittedPicture) {
  velmio::TestApp();
  VELMIO_REQUIRE_PACKAGE("poppler-utils", velmio::testing_deps::HaveProgram("pdftoppm") &&
                                              velmio::testing_deps::HaveProgram("pdfinfo"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setResolution(600);
  ASSERT_TRUE(printer.setPageSize(QPageSize(QPageSize::A4)));
  // Half an inch on every side: 300 printer pixels.
  ASSERT_TRUE(printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));

  CPrinterQt adapter(printer);
  kelm::CPrintOutInfo info;
  ASSERT_TRUE(info.GetInfo(adapter));
  // Qt writes A4 as 595 x 842 points: 4958 x 7017 pixels at 600 dpi (pdfinfo confirms below).
  EXPECT_EQ(info.dpiX, 600);
  EXPECT_EQ(info.dpiY, 600);
  EXPECT_EQ(info.paperPixelW, 4958);
  EXPECT_EQ(info.paperPixelH, 7017);
  EXPECT_EQ(info.marginPixelX, 300);
  EXPECT_EQ(info.marginPixelY, 300);
  EXPECT_EQ(info.printPixelW, 4358);
  EXPECT_EQ(info.printPixelH, 6417);
  EXPECT_NEAR(info.paperCmW, 21.0, 0.02);
  EXPECT_NEAR(info.paperCmH, 29.7, 0.02);

  // A wide black picture: it takes the printable width, 4358 x 3268.
  kelm::CImage32 picture;
  ASSERT_TRUE(picture.Resize(400, 300));
  picture.Fill(kelm::TBpp32::FromValue(0xFF000000u));
  ASSERT_TRUE(info.PrintMax(adapter, picture));

  // pdfinfo's page size in points, as pixels: the paper the adapter reported.
  const std::string pdfPath = pdf.toStdString();
  const std::string pdfInfo = PrinterCommandOutput("pdfinfo '" + pdfPath + "'");
  EXPECT_NE(pdfInfo.find("(A4)"), std::string::npos) << pdfInfo;
  double wPt = 0, hPt = 0;
  const size_t sizeAt = pdfInfo.find("Page size:");
  ASSERT_NE(sizeAt, std::string::npos) << pdfInfo;
  const char* p = pdfInfo.c_str() + sizeAt + std::strlen("Page size:");
  const char* end = pdfInfo.c_str() + pdfInfo.size();
  while (p < end && *p == ' ') ++p;
  p = std::from_chars(p, end, wPt).ptr;
  while (p < end && (*p == ' ' || *p == 'x')) ++p;
  ASSERT_EQ(std::from_chars(p, end, hPt).ec, std::errc()) << pdfInfo;
  EXPECT_EQ(info.paperPixelW, int(std::lround(wPt / 72 * 600)));
  EXPECT_EQ(info.paperPixelH, int(std::lround(hPt / 72 * 600)));
  const QRect topLeft = PrinterInkBounds(pdfPath, 250, 250, 100, 100, dir.filePath(QStringLiteral("tl.png")));
  const QRect bottomRight = PrinterInkBounds(pdfPath, 4610, 3520, 100, 100, dir.filePath(QStringLiteral("br.png")));
  ASSERT_FALSE(topLeft.isNull());
  ASSERT_FALSE(bottomRight.isNull());
  EXPECT_NEAR(topLeft.left(), 300, 1);
  EXPECT_NEAR(topLeft.top(), 300, 1);
  EXPECT_NEAR(bottomRight.right(), 300 + 4358 - 1, 1);
  EXPECT_NEAR(bottomRight.bottom(), 300 + 3268 - 1, 1);
}

TEST(PrinterQt, NoJobDrawsNothing) {
  velmio::TestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
  CPrinterQt adapter(printer);
  kelm::CImage32 picture;
  ASSERT_TRUE(picture.Resize(4, 4));
  // Blits outside a job and an ended job are ignored; ending twice is harmless.
  adapter.Blit(picture, 0, 0);
  adapter.EndDoc();
  ASSERT_TRUE(adapter.BeginDoc());
  adapter.Blit(picture, 0, 0, 0, 10);
  adapter.EndDoc();
  adapter.EndDoc();
  adapter.Blit(picture, 0, 0);
}

}  // namespace
}  // namespace shim
