#include "kelm/win/print_out.h"

#include "kelm/base/rect.h"
#include "kelm/base/sys.h"

namespace kelm {

bool CPrintOutInfo::GetInfo(const IPrinterInfo& printer) {
  *this = CPrintOutInfo();
  const TPrinterPage page = printer.Page();
  // Every inch and centimetre divides by the resolution.
  if (page.dpiX <= 0 || page.dpiY <= 0) return false;
  dpiX = page.dpiX;
  dpiY = page.dpiY;
  paperPixelW = page.paperWidth;
  paperPixelH = page.paperHeight;
  paperInchW = double(paperPixelW) / dpiX;
  paperInchH = double(paperPixelH) / dpiY;
  paperCmW = paperInchW * 2.54;
  paperCmH = paperInchH * 2.54;
  marginPixelX = page.offsetX;
  marginPixelY = page.offsetY;
  marginInchX = double(marginPixelX) / dpiX;
  marginInchY = double(marginPixelY) / dpiY;
  marginCmX = marginInchX * 2.54;
  marginCmY = marginInchY * 2.54;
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
