// The brush window's commands that add, edit and exchange brushes: the design dialog for new and
// active brushes, bitmap and script brushes, groups, and brush files written and read.
#include <QLineEdit>
#include <QMenu>
#include <QStringList>

#include <filesystem>
#include <string>

#include "app/dialogs/prompt_wins.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/translation/main_text.h"
#include "app/translation/window_text.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_program.h"
#include "dizov/file/brush_xml.h"
#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/charcode.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/form_base.h"

namespace {

// Tip documents wider or taller than this are refused as tips.
constexpr int kBrushTipMaxSide = 2048;
// Reading a brush element starts by resetting the brush, name included.
constexpr wchar_t kBrushUnread[] = L"\x1\x2 unread";

// The starting name of brushes made from a tip or script file: a path ending in ink.vlp gives
// "ink".
std::wstring BrushFileTitle(const std::wstring& path) { return kelm::ChangeFileExt(kelm::GetFileName(path), L""); }

QString BrushFileFilter() {
  return shim::QtFilterFromBars(QString::fromStdWString(L"velmio+ " + BrushStr(25) + L" (*.vlb)|*.vlb"));
}

// A pointer into the control's brush resource, not a copy, so a brush given it doesn't own the
// material. Both paths that put a brush in the list, NewBrushDialog and ImportVLB, pass it to
// SetMaterial.
kelm::CStrokeMaterialMulti* SharedBrushMaterial() { return &kelm::AM()->control->brushResource.materials[0]; }

// The engine's check of a script brush: empty when it runs, else the engine's message.
bool BrushScriptRuns(kelm::CBrushInfo* brush, std::string* error) {
  // Engine and stroke last just for this check. The error text is written on failure alone, so
  // callers must not read it after a true result.
  kelm::CDizovBrush engine;
  kelm::CBrushStroke stroke;
  stroke.SetInfo(brush);
  if (engine.CheckProgram(&stroke)) return true;
  *error = engine.ProgramParam().error;
  return false;
}

}  // namespace

// Shows the dialog for a brush that isn't in the list yet. The caller's brush merely seeds the
// dialog; on OK a separate brush is built from the dialog's state and inserted. A false return
// means the list is unchanged.
bool TFormBrush::NewBrushDialog(kelm::CBrushInfo& brush) {
  if (FormBrushDesign == nullptr || listView == nullptr) return false;
  FormBrushDesign->GetBrushInfo(&brush);
  // Follows GetBrushInfo because it replaces the size, minimum and opacity just loaded with the
  // defaults of the type. For a script brush it stops before those, so what the caller set stays.
  FormBrushDesign->SetDefaultSetting(brush.Type());
  if (FormBrushDesign->Run() != shim::mrOk) {
    // Needed on cancel too: the dialog's preview has been writing its own brush's textures into
    // the shared brushResource.
    SetCurrentBrush(true);
    return false;
  }
  kelm::CBrushInfo added;
  // Type and property go in before SetBrushInfo, which picks the family of setters by the brush's
  // present type. Left at the default type, a bitmap or script brush would be stored through the
  // pen setters.
  added.SetType(FormBrushDesign->brushInfo.Type());
  added.property = FormBrushDesign->brushInfo.property;
  added.unified.stroke[0].SetMaterial(SharedBrushMaterial());
  FormBrushDesign->SetBrushInfo(&added);
  std::vector<kelm::CBrushInfo>& list = *listView->List();
  const int active = listView->ActiveIndex();
  // Without an active brush the new one goes to the end, in no group.
  const bool after = active >= 0 && active < int(list.size());
  added.group = after ? list[size_t(active)].group : -1;
  // With brush 2 of 5 active the new one lands at 3 and shares brush 2's group; with none active
  // it lands at 5.
  const int at = after ? active + 1 : int(list.size());
  // Inserting can move the whole vector, so pointers to listed brushes taken earlier are no longer
  // valid after this.
  list.insert(list.begin() + at, added);
  listView->SetActiveIndex(at);
  SetCurrentBrush(true);
  listView->UpdateBrushPreview();
  FormResize(this);
  if (at == int(list.size()) - 1) listView->SetEndScrollbar();
  SaveBrushFile();
  return true;
}

// Edits the current brush in place. The dialog works on its own copy until SetBrushInfo, so
// cancelling leaves the listed brush as it was.
bool TFormBrush::PropPopupBrush() {
  kelm::CBrushInfo* brush = CurrentBrush();
  if (FormBrushDesign == nullptr || listView == nullptr || brush == nullptr) return false;
  listView->UpdateSeed();
  FormBrushDesign->GetBrushInfo(brush);
  if (FormBrushDesign->Run() != shim::mrOk) {
    SetCurrentBrush(true);
    return false;
  }
  FormBrushDesign->SetBrushInfo(brush);
  SetCurrentBrush(true);
  // The cached thumbnail still shows the old settings and has to go before the preview is rebuilt.
  listView->ClearThumbCache(brush);
  listView->UpdateBrushPreview();
  UpdateView();
  return true;
}

void TFormBrush::BrushAddItemClick() {
  kelm::CBrushInfo brush;
  // With the eraser tool the brush starts as an eraser, matching the single entry the dialog's
  // style list then offers.
  if (kelm::AM()->tool->IsBrushEraser()) {
    brush.SetEraser();
    brush.name = BrushStr(8);
  }
  NewBrushDialog(brush);
}

// ---- Bitmap and script brushes ----

void TFormBrush::AddBrushBitmap() {
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(QString::fromStdWString(BrushStr(16))),
                               &filterIndex, QString(), &file)) {
    return;
  }
  std::wstring copied;
  // False with a name in copied means the tip was imported but the dialog was cancelled, so the
  // copy belongs to no brush and is deleted. The error_code form keeps a failed delete from
  // throwing.
  if (!AddBrushBitmap(file.toStdWString(), &copied) && !copied.empty()) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(copied), ec);
  }
}

bool TFormBrush::AddBrushBitmap(const std::wstring& path, std::wstring* copied) {
  // Emptied first so that an early return tells the caller there is nothing to delete.
  if (copied != nullptr) copied->clear();
  // Only .vlp files are measured: 2048 x 2048 passes, 2049 x 10 is refused. If the document info
  // can't be read, the check is passed over and the import decides.
  if (kelm::GetFileExtLower(path) == L".vlp") {
    kelm::CVLIDocumentInfo info;
    if (kelm::CDizovFileVLP::OpenDocumentInfo(path, &info) &&
        (info.width > kBrushTipMaxSide || info.height > kBrushTipMaxSide)) {
      kelm::NDialog::Show(this, BrushStr(24), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
      return false;
    }
  }
  std::wstring fileName;
  const std::wstring target = ImportBrushMaterial(path, &fileName);
  // A failed copy adds no brush: it would name a tip that is not there.
  if (target.empty()) return false;
  // Reported before the dialog opens, so the caller can remove the file after a cancel.
  if (copied != nullptr) *copied = target;
  kelm::CBrushInfo brush;
  brush.SetBitmap();
  kelm::AM()->control->brushResource.LoadBrushTipOld(target, brush.Type(), 0);
  brush.name = BrushFileTitle(path);
  brush.unified.stroke[0].tips[0].SetFile(fileName);
  brush.unified.stroke[0].SetMaterial(SharedBrushMaterial());
  return NewBrushDialog(brush);
}

void TFormBrush::AddBrushScript() {
  kelm::CBrushInfo brush;
  brush.SetProgram();
  int filterIndex = 1;
  QString file;
  if (!shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(QString::fromStdWString(BrushStr(15))),
                               &filterIndex, QString(), &file)) {
    return;
  }
  const std::wstring path = file.toStdWString();
  // The full path stays until the dialog's SetBrushType runs; CopyBrushScript then copies the
  // script into the script folder and stores the bare name.
  brush.property.scriptFile = path;
  std::string error;
  if (!BrushScriptRuns(&brush, &error)) {
    ShowErrorBS(error, path);
    return;
  }
  brush.name = BrushFileTitle(path);
  kelm::CDizovBrushProgram::SetParam(&brush, true, true);
  NewBrushDialog(brush);
}

void TFormBrush::DropBrushScript(const std::wstring& path) {
  // A throwaway brush takes the check, so the brush offered in the dialog is set up apart from the
  // engine's run.
  kelm::CBrushInfo check;
  check.SetProgram();
  check.property.scriptFile = path;
  std::string error;
  if (!BrushScriptRuns(&check, &error)) {
    ShowErrorBS(error, kelm::GetFileName(path));
    return;
  }
  kelm::CBrushInfo brush;
  brush.SetProgram();
  brush.property.scriptFile = path;
  // The dialog's SetDefaultSetting returns early for script brushes, so it doesn't put its own
  // size and minimum over these.
  brush.SetSizeMin(0.5);
  brush.SetSize(15, true);
  brush.name = BrushFileTitle(path);
  kelm::CDizovBrushProgram::SetParam(&brush, true, true);
  NewBrushDialog(brush);
}

void TFormBrush::ShowErrorBS(const std::string& error, const std::wstring& text) {
  kelm::NDialog::Show(this, BrushStr(12) + L"\n\n" + text + L"\n\n" + kelm::utf8_to_unicode(error),
                      kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
}

// ---- Brush files ----

void TFormBrush::BrushExportItemClick() {
  kelm::CBrushInfo* brush = CurrentBrush();
  if (brush == nullptr) return;
  int filterIndex = 1;
  QString file = QString::fromStdWString(brush->name);
  if (!shim::Dialogs::SaveFile(this, QString(), BrushFileFilter(), &filterIndex, QString(), &file,
                               QStringLiteral("vlb"), true)) {
    return;
  }
  const std::wstring path = file.toStdWString();
  if (!kelm::CDizovFileVLB::Export(path, brush, BrushBitmapFolder(), BrushTextureFolder())) {
    kelm::NDialog::Show(this, MainStr(46) + L"\n\n" + path, kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
  }
}

void TFormBrush::BrushImportItemClick() {
  if (listView == nullptr) return;
  int filterIndex = 1;
  QStringList files;
  if (!shim::Dialogs::OpenFiles(this, QString(), BrushFileFilter(), &filterIndex, QString(), &files)) return;
  bool any = false;
  // The import stands before the "or": the other way round, the first success would skip the
  // remaining files.
  for (const QString& f : files) any = ImportVLB(f.toStdWString()) || any;
  FormResize(this);
  listView->SetEndScrollbar();
  if (any) SaveBrushFile();
  listView->UpdateBrushPreview();
  FormResize(this);
}

// Appends a placeholder, makes it current and reads the file into it, so a failure has to take
// back both the entry and the selection. Saving is left to the caller, which does it once for the
// whole batch.
bool TFormBrush::ImportVLB(const std::wstring& path) {
  if (listView == nullptr) return false;
  std::vector<kelm::CBrushInfo>& list = *listView->List();
  const int before = listView->ActiveIndex();
  list.emplace_back();
  list.back().unified.stroke[0].SetMaterial(SharedBrushMaterial());
  listView->SetActiveIndex(int(list.size()) - 1);
  SetCurrentBrush(true);
  // Import leaves the brush untouched when the file holds no brush element (any file opens):
  // a name no read brush can keep tells that case apart.
  list.back().name = kBrushUnread;
  const bool read = kelm::CDizovFileVLB::Import(path, &list.back(), BrushBitmapFolder(), BrushTextureFolder());
  if (!read || list.back().name == kBrushUnread) {
    // An unreadable file adds nothing; the brush active before stays active.
    list.pop_back();
    // After the pop the list has its former length, so brush 2 of 5 is active again; in an empty
    // list -1 stays -1.
    listView->SetActiveIndex(before < int(list.size()) ? before : int(list.size()) - 1);
    SetCurrentBrush(true);
    kelm::NDialog::Show(this, BrushStr(20) + L"\n\n" + kelm::GetFileName(path), kelm::NDialog::TYPE_WARNING,
                        kelm::NDialog::BUTTON_OK);
    return false;
  }
  // Set a second time because reading the file reset the brush, and the material given above with
  // it.
  list.back().unified.stroke[0].SetMaterial(SharedBrushMaterial());
  SetCurrentBrush(true);
  return true;
}

// ---- Groups ----

void TFormBrush::BrushAddGroupItemClick() {
  if (FormName == nullptr) return;
  FormName->EditName->setText(QString::fromStdWString(BrushStr(23)));
  if (FormName->ShowModal() != shim::mrOk) return;
  kelm::CBrushListGroup group;
  group.expand = true;
  group.name = FormName->EditName->text().toStdWString();
  // Brushes refer to groups by index, so appending at the end leaves their group numbers valid.
  ShownGroups().push_back(group);
  FormResize(this);
}

void TFormBrush::RenameGroupItemClick() {
  std::vector<kelm::CBrushListGroup>& groups = ShownGroups();
  if (FormName == nullptr || popupGroup < 0 || popupGroup >= int(groups.size())) return;
  FormName->EditName->setText(QString::fromStdWString(groups[size_t(popupGroup)].name));
  if (FormName->ShowModal() != shim::mrOk) return;
  groups[size_t(popupGroup)].name = FormName->EditName->text().toStdWString();
  FormResize(this);
}

void TFormBrush::DeleteGroupItemClick() {
  std::vector<kelm::CBrushListGroup>& groups = ShownGroups();
  if (listView == nullptr || popupGroup < 0 || popupGroup >= int(groups.size())) return;
  // Deleting group 2 turns 3 into 2 and moves the deleted group's own brushes to 1, the group
  // above. Deleting group 0 sends its brushes to -1, no group. No brush is removed.
  for (kelm::CBrushInfo& b : *listView->List()) {
    if (b.group >= popupGroup) --b.group;
  }
  groups.erase(groups.begin() + popupGroup);
  FormResize(this);
}

void TFormBrush::UpperGroupItemClick() {
  if (popupGroup >= 0) InsertGroup(popupGroup - 1, 1, -1);
}

void TFormBrush::LowerGroupItemClick() {
  if (popupGroup >= 0) InsertGroup(popupGroup + 1, -1, 1);
}

// Swaps popupGroup with its neighbour a; b and c are the steps that carry brushes from a to
// popupGroup and back. Moving group 2 up passes (1, 1, -1): brushes in 1 go to 2, those in 2 go to
// 1. Moving the first group up gives a = -1 and does nothing.
void TFormBrush::InsertGroup(int a, int b, int c) {
  std::vector<kelm::CBrushListGroup>& groups = ShownGroups();
  const int g = popupGroup;
  const int n = int(groups.size());
  if (listView == nullptr || a < 0 || a >= n || g < 0 || g >= n) return;
  for (kelm::CBrushInfo& brush : *listView->List()) {
    if (brush.group == a) {
      brush.group = a + b;
    } else if (brush.group == g) {
      brush.group = g + c;
    }
  }
  std::swap(groups[size_t(a)], groups[size_t(g)]);
  FormResize(this);
}
