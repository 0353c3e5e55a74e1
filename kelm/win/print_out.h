// Printing: what a printer reports of its page, the page kept in pixels, inches and centimetres
// for the print dialog's layout, and a picture printed as large as the printable area allows.
// The platform layer adapts the real printer; tests record through the same interfaces.
#pragma once

#include "kelm/image/img_32.h"

namespace kelm {

// A printer's page as its driver reports it, in printer pixels.
struct TPrinterPage {
  int dpiX = 0, dpiY = 0;           // dots per inch
  int paperWidth = 0, paperHeight = 0;
  int offsetX = 0, offsetY = 0;     // the unprintable strip at the left and top
};

class IPrinterInfo {
 public:
  virtual ~IPrinterInfo() = default;
  virtual TPrinterPage Page() const = 0;
};

// A print job. Coordinates are printer pixels from the printable area's top-left corner, as on
// a printer's drawing surface.
class IPrintSurface {
 public:
  virtual ~IPrintSurface() = default;
  // Starts the job; false when the printer cannot start one.
  virtual bool BeginDoc() = 0;
  // The whole image, one image pixel a printer pixel, its top-left at (x, y).
  virtual void Blit(const CImage32& image, int x, int y) = 0;
  // The whole image stretched to width x height at (x, y).
  virtual void Blit(const CImage32& image, int x, int y, int width, int height) = 0;
  virtual void EndDoc() = 0;
};

class CPrintOutInfo {
 public:
  // Reads the printer's page. The printable area is taken as symmetric: the left and top strips
  // again on the right and bottom. A printer reporting a resolution of 0 or less gives false
  // and every field 0.
  bool GetInfo(const IPrinterInfo& printer);
  // Prints the image once, fitted into the printable area at its top-left corner with its
  // aspect ratio kept (not centred). False when the job could not start.
  bool PrintMax(IPrintSurface& printer, const CImage32& image) const;

  int dpiX = 0, dpiY = 0;
  int paperPixelW = 0, paperPixelH = 0;
  double paperInchW = 0, paperInchH = 0;
  double paperCmW = 0, paperCmH = 0;
  int marginPixelX = 0, marginPixelY = 0;
  double marginInchX = 0, marginInchY = 0;
  double marginCmX = 0, marginCmY = 0;
  int printPixelW = 0, printPixelH = 0;
  double printInchW = 0, printInchH = 0;
  double printCmW = 0, printCmH = 0;
};

}  // namespace kelm
