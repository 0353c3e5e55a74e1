// The merged picture of the active document (or its selected part) as one image: into a new
// document or onto the clipboard.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <string>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_fast.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/rect.h"
#include "kelm/base/run.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/win/util_clipboard.h"
#include "platform/number_text.h"

namespace {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;

// The overloads on the tile type let the templates below be written once for both depths; the
// compiler picks the 32-bit or the 8-bit routine.
bool StretchInto(Tile32* dst, const Tile32* src, int w, int h) {
  return kelm::Stretch32Tile(dst, src, 0, 0, w, h, kelm::STRETCH_AREA_COVER, nullptr);
}
bool StretchInto(Tile8* dst, const Tile8* src, int w, int h) {
  return kelm::Stretch8Tile(dst, src, 0, 0, w, h, kelm::STRETCH_AREA_COVER, nullptr);
}

// RasterizeFast has one output parameter per depth; the one not wanted is passed as null.
void RasterizeWhole(Tile32* out, kelm::CDizovEngine* e, kelm::CRasterizeOption* option) {
  kelm::RasterizeFast(out, nullptr, e, option, kelm::DizovCallback());
}
void RasterizeWhole(Tile8* out, kelm::CDizovEngine* e, kelm::CRasterizeOption* option) {
  kelm::RasterizeFast(nullptr, out, e, option, kelm::DizovCallback());
}

// The selection's cut: alpha (32 bits) or density (8 bits) loses 255 - m.
template <class Tile>
constexpr kelm::TBltType kCutKernel =
    std::is_same_v<Tile, Tile32> ? kelm::BLT_SUB_ALPHA_I : kelm::BLT_SUB_I;

// Fits the image into the typed box, keeping its aspect ratio; text that is not a whole number
// leaves it as it is.
template <class Tile>
void FitToBox(Tile& out, const QString& widthText, const QString& heightText) {
  int boxW = 0, boxH = 0;
  if (!shim::TextToInt(widthText, &boxW) || !shim::TextToInt(heightText, &boxH)) return;
  kelm::CDizov::ForceResolution(boxW, boxH);
  const kelm::NRECT fit = kelm::FitRect(boxW, boxH, out.Width(), out.Height());
  // A very long, thin picture could shrink to nothing on its short side: 3000 x 2 in a 100 wide
  // box would be 0.07 high, so each side is held at 1 or more.
  const int w = std::max(fit.width, 1), h = std::max(fit.height, 1);
  Tile stretched;
  // The scaled picture goes into a second image because the source is still being read. If this
  // step fails, out has not been touched and keeps its original size.
  if (!stretched.Resize(w, h) || !StretchInto(&stretched, &out, w, h)) return;
  if (!out.Resize(w, h)) return;
  // Both images now have the same size and therefore the same tile grid, so the result can be
  // copied back tile by tile.
  for (int r = 0; r < out.Rows(); ++r) {
    for (int c = 0; c < out.Columns(); ++c) out.CopyTile(c, r, stretched);
  }
}

// One depth's image: the selection's box cut by it, or the whole canvas; then the fitting.
template <class Tile>
void RenderDepth(Tile& out, kelm::CDizovEngine* e, kelm::CRasterizeOption* option, bool selectionOnly,
                 const std::string& depth) {
  const kelm::CDizovEngineRaster raster(e);
  const kelm::CDizovSelect* select = e->CurrentSelect();
  // Asking for the selection while there is none, or an empty one, is no error: the whole canvas
  // is rendered instead.
  if (selectionOnly && select != nullptr && !kelm::CDizovAct::SelectEmpty(select)) {
    FormDebugLog->BeginProc();
    const kelm::NRECT r = select->mask.ColoredRectDetail();
    Tile work;
    work.Resize(e->Width(), e->Height());
    // Only the rows the selection covers are composited. The work image still has the full canvas
    // size, so layer, mask and selection coordinates need no conversion.
    raster.Rasterize(&work, option, r.y, r.height, kelm::DizovCallback());
    out.Resize(r.width, r.height);
    kelm::CBltInfo<typename Tile::PixelType> copy;
    copy.type = kelm::BLT_COPY;
    // The negative offset moves the selection's corner to 0,0: with a box at 120,40, canvas pixel
    // 130,45 lands at 10,5. Whatever falls outside out is not part of the result.
    kelm::BltRect(&copy, out, -r.x, -r.y, work, 0, 0, work.Width(), work.Height());
    kelm::CBltInfo<typename Tile::PixelType> cut;
    cut.type = kCutKernel<Tile>;
    auto& mask = const_cast<Tile8&>(select->mask);
    // The same offset keeps the mask aligned with the picture. A mask value of 255 leaves a pixel
    // as it is, 155 takes 100 off its alpha or density, and 0 takes off everything.
    kelm::BltRect(&cut, out, -r.x, -r.y, mask, 0, 0, mask.Width(), mask.Height());
    FormDebugLog->EndProc("Rasterize Part " + depth + ": ");
  } else {
    FormDebugLog->BeginProc();
    out.Resize(e->Width(), e->Height());
    // The fast path is used only with multithreading on; the other composites the rows in this
    // call. The log names the path taken, so their times can be compared.
    if (kelm::NMultiThread()) {
      RasterizeWhole(&out, e, option);
      FormDebugLog->EndProc("Rasterize MT " + depth + ": ");
    } else {
      raster.Rasterize(&out, option, 0, e->Height(), kelm::DizovCallback());
      FormDebugLog->EndProc("Rasterize ST " + depth + ": ");
    }
  }
  TFormRasterizeOption* f = FormRasterizeOption;
  // The fitting reads the option dialog directly, so this function relies on RenderBase having run
  // the dialog beforehand.
  if (f->CheckBoxResize->isChecked()) FitToBox(out, f->EditWidth->text(), f->EditHeight->text());
}

}  // namespace

// Asks for the options and renders into just one of the two images; the return value, 32 or 8,
// tells which. On -1 neither was rendered, because there was no document, the dialog was cancelled
// or no depth was chosen.
int RenderBase(Tile32& out32, Tile8& out8, int* dpi, bool selectionOnly) {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return -1;
  kelm::CDizovEngine* e = w->ac->Core();
  *dpi = e->Dpi();
  TFormRasterizeOption* f = FormRasterizeOption;
  f->ComboBoxBpp->setEnabled(true);
  // The dialog is set up from the document before it is shown: list index 1 stands for 8 bits and
  // 0 for 32, and the same indices are read back below.
  f->ComboBoxBpp->setCurrentIndex(e->UsedColor() == 8 ? 1 : 0);
  f->CheckBoxHalftone->setEnabled(e->IncludeHalftone());
  f->CheckBoxColor->setEnabled(e->IncludeColoredLayer());
  // Cancelling returns ahead of BeforeProgress, so the progress pair stays balanced.
  if (f->Run() != shim::mrOk) return -1;

  kelm::BeforeProgress(false);
  kelm::CRasterizeOption option;
  option.SetBGColor(e);
  option.forceBlackWhite = f->CheckBoxColor->isChecked();
  option.ignoreHalftone = f->CheckBoxHalftone->isChecked();
  int result = -1;
  if (f->ComboBoxBpp->currentIndex() == 0) {
    RenderDepth(out32, e, &option, selectionOnly, "32");
    result = 32;
  } else if (f->ComboBoxBpp->currentIndex() == 1) {
    RenderDepth(out8, e, &option, selectionOnly, "8");
    result = 8;
  }
  kelm::AfterProgress();
  return result;
}

namespace {

// What the two commands hand on: the image of the chosen depth and the resolution.
struct TRendered {
  Tile32 i32;
  Tile8 i8;
  int dpi = -1;
  int depth = -1;  // 32, 8, or -1 for nothing
};

// Both commands ask for the selected part; without a selection that becomes the whole canvas.
bool RenderSelectedPart(TRendered& r) {
  r.depth = RenderBase(r.i32, r.i8, &r.dpi, true);
  return r.depth != -1;
}

}  // namespace

void RenderNew() {
  TRendered r;
  if (!RenderSelectedPart(r)) return;
  // Fetched before the new window is created, since the active window may be a different one
  // afterwards.
  TMDIChild* source = MainForm->AC();
  const kelm::CDizovEngineCMS* cms = source->ac->Core()->CMS();
  // Just one of the two image pointers is set, according to the depth that was rendered.
  TMDIChild* made = MainForm->CreateNewChild(nullptr, r.depth == 32 ? &r.i32 : nullptr,
                                             r.depth == 8 ? &r.i8 : nullptr, nullptr, r.dpi);
  // The new document takes over the source's colour management settings, provided both engines
  // have a CMS object.
  if (made != nullptr && made->ac != nullptr && cms != nullptr && made->ac->Core()->CMS() != nullptr) {
    made->ac->Core()->CMS()->Copy(cms);
  }
  MainForm->RefreshAll();
}

void RenderCopy() {
  TRendered r;
  if (!RenderSelectedPart(r)) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  if (r.depth == 8) {
    kelm::SetClipboard(&r.i8);
  } else {
    kelm::SetClipboard(&r.i32);
  }
  kelm::EndWaitCursor(cursor);
}
