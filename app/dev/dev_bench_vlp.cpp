// The Dev Bench's packed-document tests: a strict check of a file, timed full and edited-only
// saves, the import of an edited-only file into the open document, and the fast save's report.
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QString>

#include <string>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vlp_fast.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/base/charcode.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"

namespace {

TMDIChild* DevVlpChild() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

// Returns false when the dialog is cancelled or gives an empty name. The path is written only on
// success, so callers must not use it otherwise.
bool DevVlpOpenDialog(TFormDevBench& form, std::wstring* path) {
  int index = 1;
  QString name;
  if (!shim::Dialogs::OpenFile(&form, QString(), shim::QtFilterFromBars(QStringLiteral("VLP (*.vlp)|*.vlp")), &index,
                               QString(), &name) ||
      name.isEmpty())
    return false;
  *path = name.toStdWString();
  return true;
}

// The save chooser of the packed tests. The suffix is the bare "vlp": a pattern would put its
// '*' into the name.
bool DevVlpSaveDialog(TFormDevBench& form, const char* bars, std::wstring* path) {
  int index = 1;
  QString name;
  if (!shim::Dialogs::SaveFile(&form, QString(), shim::QtFilterFromBars(QString::fromLatin1(bars)), &index, QString(),
                               &name, QStringLiteral("vlp"), true) ||
      name.isEmpty())
    return false;
  *path = name.toStdWString();
  return true;
}

}  // namespace

// The memo is not cleared, so results of several files collect under one another. Cancelling the
// dialog adds nothing.
void DevBenchValidVlp(TFormDevBench& form) {
  std::wstring path;
  if (!DevVlpOpenDialog(form, &path)) return;
  form.AddMemo(std::string());
  form.AddMemo(kelm::unicode_to_utf8(path));
  form.AddMemo(kelm::CDizovFileVLP::IsValidStrict(path) ? "Valid VLP" : "Invalid VLP");
}

void DevBenchVlpMenu(TFormDevBench& form) {
  // Only the menu: its items run the tests.
  const QPoint at = form.ButtonVlpTest->mapTo(&form, QPoint(0, 0));
  // The point is the button's top left corner in the form's coordinates; the menu needs it in
  // screen coordinates, hence the second mapping.
  shim::Dialogs::Menu(form.PopupMenuVlp, form.mapToGlobal(at));
}

// Serves both the full and the edited-only save, which differ only in the flag handed to the
// saver. The file is chosen before the clock starts, so the time spent in the dialog is not
// counted.
void DevBenchVlpExport(TFormDevBench& form, bool editedOnly) {
  TMDIChild* child = DevVlpChild();
  if (child == nullptr) return;
  std::wstring path;
  if (!DevVlpSaveDialog(form, "test export (*.vlp)|*.vlp", &path)) return;
  // This wait cursor encloses the one BeforeBench takes. The two are released in reverse order:
  // AfterBench ends the inner one, and the last line of the function ends this one.
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  form.BeforeBench();
  kelm::CVLISaveInfo info;
  info.editedOnly = editedOnly;
  kelm::CDizovFileVLP::Save(child->ac->Core(), path, &info);
  form.AfterBench();
  form.AppendTime("Export: ");
  kelm::EndWaitCursor(cursor);
}

// Reads the chosen file into the engine of the document already open, with updateLayers set,
// instead of making a new document.
void DevBenchVlpImportDiff(TFormDevBench& form) {
  TMDIChild* child = DevVlpChild();
  if (child == nullptr) return;
  std::wstring path;
  if (!DevVlpOpenDialog(form, &path)) return;
  kelm::CVLIOpenInfo info;
  info.updateLayers = true;
  kelm::CDizovEngine* core = child->ac->Core();
  // The progress bracket closes right after the read, whether it worked or not, so a failed import
  // does not leave it open.
  kelm::BeforeProgress(false);
  const bool read = kelm::CDizovFileVLP::Open(core, path, &MainForm->FontList, &info, kelm::DizovCallback());
  kelm::AfterProgress();
  // The import changes the document outside the undo history: without the mark a close would
  // drop it without asking.
  if (read) {
    core->Edit();
    child->changedOutsideUndo = true;
  }
  // The forms are refreshed after a failed read too; only the edit marks depend on success.
  MainForm->FormUpdate(0x0A20);
}

// Runs the fast save and prints its own breakdown: total, result, stages, then two lists of layer
// times. The memo is cleared before the dialog, so a cancelled save leaves it empty.
void DevBenchVlpSaveFast(TFormDevBench& form) {
  form.ClearMemo();
  TMDIChild* child = DevVlpChild();
  if (child == nullptr) return;
  // Both working files have fixed names in the settings folder, so each run uses the same two
  // paths whatever target is chosen.
  const std::wstring description = MainForm->SettingFolder + L"save_fast_tmp.vli";
  const std::wstring binary = MainForm->SettingFolder + L"save_fast_tmp.vlibin";
  kelm::CDizovEngine* core = child->ac->Core();
  const std::wstring current = core->FileName();
  std::wstring target;
  if (!DevVlpSaveDialog(form, "VLP (*.vlp)|*.vlp", &target)) return;
  kelm::CDizovFileVLPFast::SaveInfo info;
  form.BeforeBench();
  const bool saved = kelm::CDizovFileVLPFast::Save(core, &info, current, description, binary, target);
  form.AfterBench();
  form.AppendTime("SaveFast: ");
  form.AppendLine(saved ? "Save Success" : "Save Failed");
  form.AppendLine(std::string());
  static const char* const kStages[] = {"Bench (Read Core Info): ", "Bench (Save Edited): ", "Bench (Merge): ",
                                        "Bench (Valid): "};
  // The loop stops at the shorter of the two lists. With two recorded times only the first two
  // labels appear, and times beyond the fourth have no label and are left out. Labels pair with
  // times by position, so their order must follow the saver's.
  for (size_t i = 0; i < info.stepTimes.size() && i < std::size(kStages); ++i)
    form.AppendLine(kStages[i] + DevBenchLow32(info.stepTimes[i]) + " ms");
  form.AppendLine(std::string());
  for (const uint64_t ms : info.layerTimes) form.AppendLine("Bench Layer (Export): " + DevBenchLow32(ms) + " ms");
  form.AppendLine(std::string());
  // These times come from the open info nested in the save info, that is, from reading the
  // document back during the save, and they carry layer names, which the export times above do
  // not.
  for (const kelm::CVLIOpenInfo::LayerInfo& l : info.openInfo.layerTimes)
    form.AppendLine("Bench Layer (Read Core Info): [" + kelm::unicode_to_utf8(l.layerName) + "] " +
                    std::to_string(l.elapsedMs) + " ms");
}
