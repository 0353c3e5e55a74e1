// A QPrinter as the core's printer: its page as the driver reports it, and a print job drawing
// on it. The painter's origin is the printable area's top-left corner (a printer's own origin),
// unless the printer is set to full-page mode.
#pragma once

#include <QPainter>

#include "kelm/win/print_out.h"

class QPrinter;

namespace shim {

class CPrinterQt : public kelm::IPrinterInfo, public kelm::IPrintSurface {
 public:
  explicit CPrinterQt(QPrinter& printer) : printer_(printer) {}

  kelm::TPrinterPage Page() const override;
  bool BeginDoc() override;
  void Blit(const kelm::CImage32& image, int x, int y) override;
  void Blit(const kelm::CImage32& image, int x, int y, int width, int height) override;
  void EndDoc() override;

 private:
  QPrinter& printer_;
  QPainter painter_;
};

// The program's one printer: the print settings command changes it and printing uses it.
QPrinter& ProgramPrinter();

}  // namespace shim
