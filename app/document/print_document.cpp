// Printing a document at its physical size: the printer's resolution over the document's is the
// scale; nothing is fitted to the paper.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_str_p.h"
#include "kelm/win/print_out.h"

namespace {

constexpr int kStripRows = 128;  // same-size prints, one composited strip at a time
constexpr int kBandRows = 256;   // scaled prints, bands of the page width

// Lets both print paths skip blank pieces. The whole 32-bit value is compared, so only opaque
// white counts; an image without pixels counts as white.
bool AllWhite(const kelm::CImage32& image) {
  for (int y = 0; y < image.Height(); ++y) {
    const kelm::TBpp32* row = image.PixelAddress(0, y);
    for (int x = 0; x < image.Width(); ++x) {
      if (row[x].Value() != 0xFFFFFFFFu) return false;
    }
  }
  return true;
}

void ReportCount(int count) {
  if (kelm::TProgressCallback callback = kelm::DizovCallback(); callback != nullptr) {
    kelm::CCallbackInfo info;
    info.SetCount(count);
    callback(info);
  }
}

void PrintStrips(kelm::IPrintSurface& printer, const kelm::CDizovEngine* engine, int x, int y) {
  kelm::CRasterizeOption option;
  option.bgColor = kelm::TBpp32::FromValue(0xFFFFFFFFu);
  option.colorManage = true;
  const kelm::CDizovEngineRaster raster(const_cast<kelm::CDizovEngine*>(engine));
  kelm::CImageTile<kelm::CImage32, 128> strip;
  for (int g = 0; raster.RasterizePrint(&strip, g, &option); ++g) {
    kelm::CImageViewWin32 view;
    strip.Export(&view);
    if (AllWhite(view)) continue;
    // Strip g belongs at kStripRows * g below the start, strip 3 at y + 384. The constant has to
    // equal the height of the strips RasterizePrint delivers, or they would overlap or leave gaps.
    printer.Blit(view, x, y + kStripRows * g);
    ReportCount(g + 1);
  }
}

void PrintBands(kelm::IPrintSurface& printer, kelm::CDizovEngine* engine, const kelm::CPrintOutInfo& info,
                double scale, int x, int y) {
  const int W = engine->Width(), H = engine->Height();
  kelm::CRasterizeOption option;
  option.bgColor = kelm::TBpp32{};
  option.colorManage = true;
  const kelm::CDizovEngineRaster raster(engine);
  kelm::CImageTile<kelm::CImage32, 128> whole;
  whole.Resize(W, H);
  // The whole document is composited once and each band then scales its share out of it, so memory
  // holds the full picture plus one band.
  raster.Rasterize(&whole, &option, 0, H, kelm::DizovCallback());
  kelm::CImageViewWin32 band(info.printPixelW, kBandRows);
  kelm::CBltInfo<kelm::TBpp32> blend;
  blend.type = kelm::BLT_NORMAL;
  // The <= adds a band for the rest of the division: 1000 rows give 1000 / 256 = 3, so bands 0 to
  // 3 run and the last begins at row 768.
  for (int i = 0; i <= info.printPixelH / kBandRows; ++i) {
    band.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
    // Page coordinates become band coordinates by taking off the band's top: a picture at y = 100
    // is drawn at -156 in band 1, so the pieces join without a seam.
    kelm::BltStrP(&blend, &band, x, y - kBandRows * i, W * scale, H * scale, whole, 0, 0, W, H);
    if (AllWhite(band)) continue;
    printer.Blit(band, 0, kBandRows * i);
    ReportCount(i);
  }
}

}  // namespace

bool PrintDocument_Print(kelm::IPrintSurface& printer, kelm::CDizovEngine* engine, const kelm::CPrintOutInfo& info,
                         int position) {
  // A 300 dpi document on a 600 dpi printer gives 2.0, so 1000 pixels become 2000 dots and keep
  // their length on paper. Equal resolutions give exactly 1.0, which selects the unscaled path
  // below.
  const double scale = double(info.dpiX) / engine->Dpi();
  const int W = engine->Width(), H = engine->Height();
  // The printer's origin is the printable area's corner, which the print dialog's preview also
  // shows as the upper left: the picture goes there, not a second margin further in.
  int x = 0, y = 0;
  // Position 1 centres: a 4800 dot page and a 2000 dot picture give 2400 - 1000 = 1400. A picture
  // larger than the page gets a negative start and loses about the same on both sides.
  if (position == 1) {
    x = info.printPixelW / 2 - int(W * scale) / 2;
    y = info.printPixelH / 2 - int(H * scale) / 2;
  }
  kelm::BeforeProgress(false);
  // EndDoc follows only a BeginDoc that succeeded, while AfterProgress runs in either case to
  // match BeforeProgress.
  const bool begun = printer.BeginDoc();
  if (begun) {
    if (scale == 1.0) {
      PrintStrips(printer, engine, x, y);
    } else {
      PrintBands(printer, engine, info, scale, x, y);
    }
    printer.EndDoc();
  }
  kelm::AfterProgress();
  return begun;
}

void PrintDocument() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  TFormPrintOut* f = FormPrintOut;
  if (!f->Initialize(w->ac->Core())) return;
  f->UpDownNum->setValue(1);
  f->UpDownNum->setEnabled(true);
  f->EditNum->setEnabled(true);
  if (f->Run() != shim::mrOk) return;
  // The hook is optional, and the number of copies has to be set before the print job begins.
  if (f->SetCopies) f->SetCopies(f->UpDownNum->value());
  PrintDocument_Print(*f->PrintSurface, w->ac->Core(), f->Info, f->ComboBoxPos->currentIndex());
}
