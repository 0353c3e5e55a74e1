// The project window's web-image and print exports: their dialogs, then the batch of the export
// core; the pages that failed are reported once at the end.
#include <QComboBox>
#include <QCheckBox>
#include <QPrinterInfo>
#include <QSpinBox>

#include <memory>

#include "app/form_project.h"
#include "app/form_project_web.h"
#include "app/forms_stub.h"
#include "app/main_form.h"
#include "app/mdi_child.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/ui/project_export.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/folder_dialog.h"
#include "kelm/win/print_out.h"
#include "platform/printer_qt.h"

namespace {

using D = kelm::NDialog;

// The system's printer, or none when the system lists no printer.
TFormProject::TPrinter SystemPrinter() {
  if (QPrinterInfo::availablePrinters().isEmpty()) return {};
  static shim::CPrinterQt printer(shim::ProgramPrinter());
  return {&printer, &printer};
}

}  // namespace

void TFormProject::ManageExportWebItemClick() {
  const std::wstring folder = kelm::CFolderDialog().GetPath(this);
  if (folder.empty()) return;
  kelm::TProjectExportOptions o;
  o.format = kelm::TProjectExportOptions::kPng;
  o.fourDigits = ExportFourDigits();
  o.exportEmpty = ExportEmpty();
  const int first = projectView->begin, last = projectView->begin + projectView->PageNum() - 1;
  const kelm::CProjectExport exporter(*projectView, MainForm != nullptr ? &MainForm->FontList : nullptr);
  if (exporter.AnyOutputExists(folder, o) &&
      D::Show(this, Str(1), D::TYPE_WARNING, D::BUTTON_OK_CANCEL) != D::RESULT_OK)
    return;
  TFormProjectWeb* form = FormProjectWeb;
  if (form == nullptr) return;
  // The number check keeps what the last export left; it only counts while the project numbers.
  form->CheckBoxNombre->setEnabled(projectView->nombre);
  form->ComboBoxBpp->setCurrentIndex(TFormProjectWeb::kBppGrey);
  form->ComboBoxFormat->setCurrentIndex(TFormProjectWeb::kFormatPng);
  form->UpdateControl();
  for (QSpinBox* b : {form->UpDownBegin, form->UpDownTo}) b->setRange(first, std::max(first, last));
  form->UpDownBegin->setValue(first);
  form->UpDownTo->setValue(last);
  if (form->ShowModal() != shim::mrOk) return;
  bool okW = false, okH = false;
  const int w = form->ComboBoxWidth->currentText().toInt(&okW);
  const int h = form->ComboBoxHeight->currentText().toInt(&okH);
  if (!okW || !okH) return;
  o.limitWidth = kelm::ProjectWebLimit(w);
  o.limitHeight = kelm::ProjectWebLimit(h);
  o.forceColor = form->CheckBoxIgnoreLayercolor->isChecked();
  o.ignoreHalftone = form->CheckBoxIgnoreHalftone->isChecked();
  o.grey = form->ComboBoxBpp->currentIndex() == TFormProjectWeb::kBppGrey;
  o.format = form->ComboBoxFormat->currentIndex() == TFormProjectWeb::kFormatPng ? kelm::TProjectExportOptions::kPng
                                                                                 : kelm::TProjectExportOptions::kJpeg;
  o.trim = form->CheckBoxCut->isChecked();
  o.drawNombre = form->CheckBoxNombre->isChecked();
  o.first = form->UpDownBegin->value();
  o.last = form->UpDownTo->value();
  kelm::BeforeProgress(false);
  const std::vector<int> failed = exporter.Run(folder, o, SaveJpegCallback, kelm::DizovCallback());
  kelm::AfterProgress();
  ExportFailed(failed);
}

void TFormProject::ManageExportPrintItemClick() {
  const TPrinter printer = PrinterSource ? PrinterSource() : SystemPrinter();
  if (printer.info == nullptr || printer.surface == nullptr) {
    D::Show(this, Str(2), D::TYPE_WARNING, D::BUTTON_OK);
    return;
  }
  // Pages print in grey with the colour and halftone choices of the rasterize options; the print
  // dialog is a stand-in whose answer goes on (fitted at the printable corner).
  TFormRasterizeOption* raster = FormRasterizeOption;
  if (raster == nullptr) return;
  raster->ComboBoxBpp->setEnabled(false);
  raster->ComboBoxBpp->setCurrentIndex(1);
  raster->CheckBoxHalftone->setEnabled(true);
  if (raster->Run() != shim::mrOk) return;
  if (FormPrintOut == nullptr || FormPrintOut->ShowModal() != shim::mrOk) return;
  kelm::CPrintOutInfo info;
  info.GetInfo(*printer.info);
  kelm::TProjectExportOptions o;
  o.exportEmpty = ExportEmpty();
  o.forceColor = raster->CheckBoxColor->isChecked();
  o.ignoreHalftone = raster->CheckBoxHalftone->isChecked();
  o.first = projectView->begin;
  o.last = projectView->begin + projectView->PageNum() - 1;
  const kelm::CProjectExport exporter(*projectView, MainForm != nullptr ? &MainForm->FontList : nullptr);
  kelm::BeforeProgress(false);
  const std::vector<int> failed = exporter.Print(o, info, *printer.surface, kelm::DizovCallback());
  kelm::AfterProgress();
  ExportFailed(failed);
}
