// The gradient-map editor as the gradient-map filter's dialog: the selected 32-bit colour layers
// take, pixel by pixel, the selected map's colour at their luminance.
#include <QPushButton>

#include "app/dialogs/filter_entry.h"
#include "app/dialogs/grad_edit_win.h"
#include "app/translation/window_text.h"
#include "kelm/filter/filter_gradmap.h"

namespace {

constexpr const char* kGradmapCaption = "Filter (Gradient Map)";

// Only 32-bit colour layers: every other depth keeps its pixels.
auto GradmapKernel(const kelm::CGradMapMaker* map) {
  const kelm::TBpp32 fore = TFormGradEdit::ForeColor(), back = TFormGradEdit::BackColor();
  return kelm::filter_frame::On<kelm::filter_frame::T32>(
      [map, fore, back](const kelm::CFilterInfo* info, kelm::filter_frame::T32& image) {
        kelm::FilterGradmap(info, image, map, fore, back);
      });
}

}  // namespace

void TFormGradEdit::SetFilterMode() {
  FilterModeOn = true;
  SetCaption(NStr(1));
  BitBtnOk->show();
  BitBtnCancel->show();
}

void TFormGradEdit::UpdateChild() {
  const kelm::CGradMapMaker* m = Maker();
  if (!FilterModeOn || m == nullptr || ActiveWindow() == nullptr) return;
  ++PreviewCount;
  PreviewPerLayer(GradmapKernel(m));
}

void TFormGradEdit::Filter() {
  const kelm::CGradMapMaker* m = Maker();
  if (m == nullptr) return;
  ApplyPerLayer(kGradmapCaption, std::string(), GradmapKernel(m));
}

void FilterGradmapExecute() {
  TFormGradEdit* f = FormGradEdit;
  if (f == nullptr) return;
  // The two roles exclude each other: the modeless editor goes first (its hiding puts it back
  // into the editor role, which it keeps after the dialog).
  if (f->isVisible()) f->hide();
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->SetFilterMode(); });
}
