// The project window's web-image and print exports: their dialogs, then the batch of the export
// core; the pages that failed are reported once at the end.
#include <QComboBox>
#include <QCheckBox>
#include <QPrinterInfo>
#include <QSpinBox>

#include <memory>

#include "app/document/canvas_commands.h"
#include "app/dialogs/print_out_win.h"
#include "app/windows/project/form_project.h"
#include "app/windows/project/form_project_web.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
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
  // Pages print in grey with the colour and halftone choices of the rasterize options.
  TFormRasterizeOption* raster = FormRasterizeOption;
  TFormPrintOut* print = FormPrintOut;
  if (raster == nullptr || print == nullptr) return;
  raster->ComboBoxBpp->setEnabled(false);
  raster->ComboBoxBpp->setCurrentIndex(1);
  raster->CheckBoxHalftone->setEnabled(true);
  if (raster->Run() != shim::mrOk) return;
  const kelm::CProjectExport exporter(*projectView, MainForm != nullptr ? &MainForm->FontList : nullptr);
  // The dialog describes and previews the printer the pages go to, with the first page that
  // has a file; it is given back its own printer afterwards.
  kelm::IPrinterInfo* const keptInfo = print->PrinterInfo;
  kelm::IPrintSurface* const keptSurface = print->PrintSurface;
  print->PrinterInfo = printer.info;
  print->PrintSurface = printer.surface;
  {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    kelm::BeforeProgress(false);
    kelm::CDizovEngineParam param;
    kelm::CDizovEngine preview(param);
    if (const kelm::CDizovPage* first = FirstExistPage(); first != nullptr) exporter.LoadPage(*first, &preview);
    print->Initialize(&preview);
    print->Engine = nullptr;  // the preview engine goes now
    kelm::AfterProgress();
    kelm::EndWaitCursor(cursor);
  }
  // One copy: the copies are not the user's to choose here.
  print->UpDownNum->setValue(1);
  print->UpDownNum->setEnabled(false);
  print->EditNum->setEnabled(false);
  const bool ok = print->Run() == shim::mrOk;
  const kelm::CPrintOutInfo info = print->Info;
  const int position = print->ComboBoxPos->currentIndex();
  print->PrinterInfo = keptInfo;
  print->PrintSurface = keptSurface;
  if (!ok) return;
  kelm::TProjectExportOptions o;
  o.exportEmpty = ExportEmpty();
  o.forceColor = raster->CheckBoxColor->isChecked();
  o.ignoreHalftone = raster->CheckBoxHalftone->isChecked();
  o.first = projectView->begin;
  o.last = projectView->begin + projectView->PageNum() - 1;
  kelm::IPrintSurface& surface = *printer.surface;
  // Each page's job shows its own progress.
  const std::vector<int> failed = exporter.Print(
      o, [&](kelm::CDizovEngine* page) { return PrintDocument_Print(surface, page, info, position); },
      kelm::TProgressCallback());
  ExportFailed(failed);
}
