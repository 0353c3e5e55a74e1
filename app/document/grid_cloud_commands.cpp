// The View menu's grid settings and the Filter menu's clouds and sand.
#include <QComboBox>
#include <QLineEdit>

#include <string>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/dialogs/grid_set_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "platform/number_text.h"
#include "platform/up_down.h"

// Loads the application-wide grid settings into the dialog and, after OK, writes back only the
// page that is open at that moment. The grid belongs to the system object and not to a document,
// so the command also works with no window open.
void GridSet() {
  kelm::CDizovGrid& grid = kelm::AM()->system->grid;
  TFormGridSet* f = FormGridSet;
  f->UpDownZoom->SetPosition(grid.PixelGridUnit());
  f->EditWidthPixel->setText(QString::number(grid.PixelX()));
  f->EditHeightPixel->setText(QString::number(grid.PixelY()));
  f->EditWidthCm->setText(QString::number(grid.CmX(), 'f', 2));
  f->EditHeightCm->setText(QString::number(grid.CmY(), 'f', 2));
  // List rows count from 0 and divisions from 1, hence the -1 here and the +1 when reading back: a
  // subdivision of 4 is row 3.
  f->ComboBoxDiv->setCurrentIndex(grid.Subdiv() - 1);
  f->ComboBoxWidthDiv->setCurrentIndex(grid.DivX() - 1);
  f->ComboBoxHeightDiv->setCurrentIndex(grid.DivY() - 1);
  // The division mode is tested first, then centimetres; pixels are what remains.
  f->PageControl->setCurrentIndex(grid.UnitDiv()  ? TFormGridSet::kTabDiv
                                  : grid.UnitCm() ? TFormGridSet::kTabCm
                                                  : TFormGridSet::kTabPixel);
  if (f->Run() == shim::mrOk) {
    switch (f->PageControl->currentIndex()) {
      case TFormGridSet::kTabPixel: {
        int x = 0, y = 0;
        // Both numbers must parse. If one does not, the pixel size and the subdivision both keep
        // their old values, so a half-read pair is never stored.
        if (shim::TextToInt(f->EditWidthPixel->text(), &x) && shim::TextToInt(f->EditHeightPixel->text(), &y)) {
          grid.SetGridPixel(x, y);
          grid.SetSubdiv(f->ComboBoxDiv->currentIndex() + 1);
        }
        break;
      }
      case TFormGridSet::kTabCm: {
        // '.' as in every other dialog, whatever the user's locale.
        double x = 0, y = 0;
        if (shim::TextToDouble(f->EditWidthCm->text(), &x) && shim::TextToDouble(f->EditHeightCm->text(), &y))
          grid.SetGridCm(x, y);
        break;
      }
      default:
        grid.SetGridDiv(f->ComboBoxWidthDiv->currentIndex() + 1, f->ComboBoxHeightDiv->currentIndex() + 1);
        break;
    }
    // Stands outside the switch because this setting is shared by the pages: it is stored after OK
    // whichever one is open.
    grid.SetPixelGridUnit(f->UpDownZoom->Position());
  }
  TMDIChild* w = MainForm->AC();
  if (w != nullptr) w->UpdateView();
}

void FilterCloudExecute(int kind) {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  const kelm::CDizovSelect* select = e->CurrentSelect();
  // Without a selection or an active layer the area stays 0, and no question is asked.
  int64_t width = 0, height = 0;
  if (select != nullptr && !kelm::CDizovAct::SelectEmpty(select)) {
    // The size is that of the rectangle around the selected pixels, so a thin diagonal selection
    // can count as a large area.
    const kelm::NRECT r = select->mask.ColoredRectDetail();
    width = r.width, height = r.height;
  } else if (kelm::CDizovLayer* layer = e->ActiveLayer(); layer != nullptr) {
    width = layer->Width(), height = layer->Height();
  }
  constexpr int64_t kAskFrom = 0x400000;  // 2048 x 2048 pixels
  // 2048 x 2048 is 4194304 pixels, exactly the limit, and asks; 2048 x 2047 is 4192256 and does
  // not. The product is formed in 64 bits.
  if (width * height >= kAskFrom) {
    const std::wstring text =
        MainForm->Str(44) + L"\n\n" + std::to_wstring(width) + L" * " + std::to_wstring(height) + L" pixel";
    if (kelm::NDialog::Show(static_cast<QWidget*>(w), text, kelm::NDialog::TYPE_INFORMATION,
                            kelm::NDialog::BUTTON_OK_CANCEL) != kelm::NDialog::RESULT_OK) {
      return;
    }
  }
  kelm::BeforeProgress(false);
  // The value-noise kinds of the generator: 2 clouds, 3 sand.
  if (kind == 0 || kind == 1) kelm::CorvanFilter::Simple(w->ac, kind + 2, kelm::DizovCallback());
  kelm::AfterProgress();
  w->UpdateView();
}

void GetTopLeftPos(kelm::CDizovLayer* layer, int* x, int* y) {
  *x = 0;
  *y = 0;
  if (layer == nullptr) return;
  // A generic lambda, because the three image types differ in their pixel type but share Rows,
  // Columns and Tile.
  const auto first = [x, y](const auto& image) {
    for (int r = 0; r < image.Rows(); ++r) {
      for (int c = 0; c < image.Columns(); ++c) {
        // A null tile is one that is not stored. The first stored tile in column 2 of row 1 gives
        // x = 2 * 128 + 64 = 320 and y = 128 + 64 = 192. The topmost row wins, even if a lower row
        // has a tile further left.
        if (image.Tile(c, r) != nullptr) {
          *x = c * 128 + 64;
          *y = r * 128 + 64;
          // Leaves both loops at once, so later tiles cannot overwrite the position found.
          return;
        }
      }
    }
  };
  switch (layer->Type()) {
    case kelm::LAYER_32BPP: first(layer->img32); break;
    case kelm::LAYER_8BPP: first(layer->img8); break;
    case kelm::LAYER_1BPP: first(layer->img1); break;
    default: break;
  }
}
