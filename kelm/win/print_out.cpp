/*
 * Turns a printer's page report into pixel, inch and centimetre sizes and prints a picture scaled
 * to the printable area. GetInfo must succeed before PrintMax, which fits the picture into the
 * printPixelW and printPixelH stored there.
 */
#include "kelm/win/print_out.h"

#include "kelm/base/rect.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

// A length in printer pixels as inches and centimetres.
void Lengths(int pixels, int dpi, double* inch, double* cm) {
  *inch = double(pixels) / dpi;
  *cm = *inch * 2.54;
}

}  // namespace

bool CPrintOutInfo::GetInfo(const IPrinterInfo& printer) {
  *this = CPrintOutInfo();
  const TPrinterPage page = printer.Page();
  // Every inch and centimetre divides by the resolution.
  if (page.dpiX <= 0 || page.dpiY <= 0) return false;
  dpiX = page.dpiX;
  dpiY = page.dpiY;
  paperPixelW = page.paperWidth;
  paperPixelH = page.paperHeight;
  marginPixelX = page.offsetX;
  marginPixelY = page.offsetY;
  // Horizontal lengths divide by dpiX and vertical ones by dpiY, as the two may differ. 6000
  // pixels at 600 dpi are 10 inches or 25.4 cm.
  Lengths(paperPixelW, dpiX, &paperInchW, &paperCmW);
  Lengths(paperPixelH, dpiY, &paperInchH, &paperCmH);
  Lengths(marginPixelX, dpiX, &marginInchX, &marginCmX);
  Lengths(marginPixelY, dpiY, &marginInchY, &marginCmY);
  // A paper width of 6000 with a strip of 100 leaves 6000 - 200 = 5800.
  printPixelW = paperPixelW - 2 * marginPixelX;
  printPixelH = paperPixelH - 2 * marginPixelY;
  printInchW = paperInchW - 2 * marginInchX;
  printInchH = paperInchH - 2 * marginInchY;
  printCmW = paperCmW - 2 * marginCmX;
  printCmH = paperCmH - 2 * marginCmY;
  return true;
}

bool CPrintOutInfo::PrintMax(IPrintSurface& printer, const CImage32& image) const {
  const TCursorHandle cursor = BeginWaitCursor();
  if (!printer.BeginDoc()) {
    // The wait cursor is ended on this path too; EndDoc is not called for a job that did not
    // begin.
    EndWaitCursor(cursor);
    return false;
  }
  const NRECT fit = FitRect(printPixelW, printPixelH, image.Width(), image.Height());
  // The surface's origin is already the printable corner.
  printer.Blit(image, 0, 0, fit.width, fit.height);
  EndWaitCursor(cursor);
  printer.EndDoc();
  return true;
}

}  // namespace kelm
