#include "platform/printer_qt.h"

#include <QImage>
#include <QPrinter>

namespace shim {

namespace {

// The image's pixels as Qt sees them, without a copy. Printers take no alpha: the colour is
// printed as it is, as a plain copy of the pixels would.
QImage PrintImage(const kelm::CImage32& image) {
  if (!image.HasPixels() || image.Width() <= 0 || image.Height() <= 0) return QImage();
  return QImage(reinterpret_cast<const uchar*>(image.Pixels()), image.Width(), image.Height(), image.BytesPerRow(),
                QImage::Format_RGB32);
}

}  // namespace

kelm::TPrinterPage CPrinterQt::Page() const {
  kelm::TPrinterPage page;
  const int dpi = printer_.resolution();
  page.dpiX = dpi;
  page.dpiY = dpi;
  if (dpi <= 0) return page;
  // Qt's own pixel rectangles: they start from the whole points the PDF page is written with
  // (595 x 842 for A4), so they are the page that comes out.
  const QPageLayout layout = printer_.pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  page.paperWidth = full.width();
  page.paperHeight = full.height();
  page.offsetX = paint.x() - full.x();
  page.offsetY = paint.y() - full.y();
  return page;
}

bool CPrinterQt::BeginDoc() { return painter_.isActive() || painter_.begin(&printer_); }

void CPrinterQt::Blit(const kelm::CImage32& image, int x, int y) {
  Blit(image, x, y, image.Width(), image.Height());
}

void CPrinterQt::Blit(const kelm::CImage32& image, int x, int y, int width, int height) {
  const QImage picture = PrintImage(image);
  if (!painter_.isActive() || picture.isNull() || width <= 0 || height <= 0) return;
  painter_.drawImage(QRect(x, y, width, height), picture);
}

void CPrinterQt::EndDoc() {
  if (painter_.isActive()) painter_.end();
}

QPrinter& ProgramPrinter() {
  // Made at first use, once the application object exists; lives to the end of the process.
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

}  // namespace shim
