// The Colour menu's palette file commands: the shown swatch group read from or written to a
// .vlpal or an .aco file.
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "dizov/file/palette_file.h"
#include "platform/dialogs.h"

namespace {

using TPaletteRead = bool (*)(const std::wstring&, std::vector<kelm::CDizovPalette>&, std::string*);
using TPaletteWrite = bool (*)(const std::wstring&, const std::vector<kelm::CDizovPalette>&);

// The group is emptied before reading, so a file that does not open leaves it empty; neither
// way says anything about a failure.
void ImportPalette(TMainForm* frame, const char* title, const char* filter, TPaletteRead read) {
  if (FormPalette == nullptr) return;
  int filterIndex = 1;
  QString chosen;
  if (!shim::Dialogs::OpenFile(frame, QString::fromUtf8(title), shim::QtFilterFromBars(QString::fromUtf8(filter)),
                               &filterIndex, QString(), &chosen))
    return;
  std::vector<kelm::CDizovPalette>& group = FormPalette->ActivePalette();
  group.clear();
  read(chosen.toStdWString(), group, nullptr);
  FormPalette->UpdateView();
}

void ExportPalette(TMainForm* frame, const char* title, const char* filter, const char* suffix, TPaletteWrite write) {
  if (FormPalette == nullptr) return;
  int filterIndex = 1;
  QString chosen;
  if (!shim::Dialogs::SaveFile(frame, QString::fromUtf8(title), shim::QtFilterFromBars(QString::fromUtf8(filter)),
                               &filterIndex, QString(), &chosen, QString::fromUtf8(suffix), true))
    return;
  write(chosen.toStdWString(), FormPalette->ActivePalette());
}

constexpr const char* kPalFilter = "Velmio Palette (*.vlpal)|*.vlpal";
constexpr const char* kAcoFilter = "Color Swatch (*.aco)|*.aco";

}  // namespace

void TMainForm::ActionColorImportPalExecute(TObject*) {
  ImportPalette(this, "Import (Velmio Palette)", kPalFilter, kelm::OpenPalette);
}

void TMainForm::ActionColorExportPalExecute(TObject*) {
  ExportPalette(this, "Export (Velmio Palette)", kPalFilter, "vlpal", kelm::SavePalette);
}

void TMainForm::ActionColorImportAcoExecute(TObject*) { ImportPalette(this, "Import ACO", kAcoFilter, kelm::OpenACO); }

void TMainForm::ActionColorExportAcoExecute(TObject*) {
  ExportPalette(this, "Export ACO", kAcoFilter, "aco", kelm::SaveACO);
}
