/*
 * Drives the autosave of document windows, from the timer tick to the recovery at the next start.
 * A tick passes the run conditions, then Run steps the window's autosave object until the time
 * budget is spent or the run changes state. A completed run writes its info file, merges the
 * description and binary into a packed copy and puts that copy among the backups. Everything
 * belonging to one document sits in a folder named by its identifier, and recovery reads the
 * identifier back from that name to tie the reopened document to the same folder.
 */
#include "app/frame/autosave_frame.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "app/translation/main_text.h"
#include "app/document/save_companions.h"
#include "dizov/engine/engine.h"
#include "dizov/file/autosave.h"
#include "dizov/file/vli_pack.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "kelm/win/file_enum.h"

namespace {

constexpr wchar_t kDescription[] = L"auto_save.vli";
constexpr wchar_t kBinary[] = L"auto_save.vlibin";
constexpr wchar_t kInfo[] = L"auto_save_path.xml";
constexpr wchar_t kPacked[] = L"auto_save.vlp";

// The names of a folder's files or subfolders, sorted so that "first in the listing" means the
// same on every file system. The folder ends in "/".
std::vector<std::wstring> ListFolder(const std::wstring& folder, bool folders) {
  std::vector<std::wstring> paths;
  if (folders) {
    kelm::CFolderEnum list;
    list.ListUp(folder);
    paths = list.Folders();
  } else {
    kelm::CFileEnum list;
    list.ListUp(folder, false);
    paths = list.Files();
  }
  std::vector<std::wstring> names;
  names.reserve(paths.size());
  // Cutting by length relies on each listed path beginning with exactly the folder string, closing
  // "/" included.
  for (const std::wstring& path : paths) names.push_back(path.substr(folder.size()));
  std::sort(names.begin(), names.end());
  return names;
}

// The whole name as a decimal integer.
std::optional<int64_t> ReadInteger(const std::wstring& name) {
  const std::string s = kelm::unicode_to_utf8(name);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that does not fit, so "12a" parses as 12 but leaves
  // end short of the string's end and is refused.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::wstring Decimal(uint64_t v) { return std::to_wstring(v); }

}  // namespace

// ---- IAutoSaveChild ----

bool IAutoSaveChild::NeedProcess() { return AutoSaveObject().NeedProcess(Engine(), Undo()); }
int IAutoSaveChild::NextLayer() { return AutoSaveObject().NextLayer(); }
int IAutoSaveChild::Process(const std::wstring& description, const std::wstring& binary) {
  // Snappy tiles: the autosave trades file size for a short tick.
  return AutoSaveObject().Process(Engine(), Undo(), description, binary, false);
}
uint64_t IAutoSaveChild::WriteTime() { return AutoSaveObject().WriteTime(); }
uint64_t IAutoSaveChild::RunStartTick() { return AutoSaveObject().PassStartTick(); }
std::string IAutoSaveChild::AutoSaveID() const { return CAutoSaveFrame::AutoSaveID(CreationStamp()); }

// ---- CAutoSaveFrame ----

std::wstring AutoSaveText(int n) { return n >= 50 && n <= 53 ? MainStr(n) : std::wstring(); }

// Keeps a reference to the frame, which must therefore outlive this object. File names are
// appended to the folders without a separator.
CAutoSaveFrame::CAutoSaveFrame(IAutoSaveFrame& frame, std::wstring autosaveFolder, std::wstring backupFolder)
    : frame_(frame), autosaveFolder_(std::move(autosaveFolder)), backupFolder_(std::move(backupFolder)) {}

std::string CAutoSaveFrame::AutoSaveID(int64_t creationStamp) {
  // The cast keeps the low 32 bits and reads them as signed: 4294967301 gives "5" and 4294967295
  // gives "-1". Documents whose stamps agree in those bits share one autosave folder.
  return std::to_string(int32_t(uint32_t(uint64_t(creationStamp))));
}

bool CAutoSaveFrame::ReadIdentifier(const std::wstring& name, int32_t* value) {
  const std::optional<int64_t> v = ReadInteger(name);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return false;
  // "007" or "-0" would name another folder than the one the identifier builds.
  if (kelm::utf8_to_unicode(std::to_string(*v)) != name) return false;
  *value = int32_t(*v);
  return true;
}

// Shared by the timer and AutoSaveNow, so a stroke or transform in progress holds back both. The
// engine is asked last, after the window is known to be initialised and not closing.
bool CAutoSaveFrame::ChildMayRun(IAutoSaveChild& child) {
  if (!child.Initialised() || child.Closing()) return false;
  if (child.WorkerProcessing() || child.MouseDown()) return false;
  if (child.FloatingTransform() || child.FilterPreview()) return false;
  return !child.Engine().Working();
}

bool CAutoSaveFrame::MayRun() const {
  if (!frame_.AutoSaveSwitch()) return false;
  IAutoSaveChild* child = frame_.ActiveChild();
  if (child == nullptr) return false;
  for (uint16_t key : {kKeySpace, kKeyControl, kKeyShift, kKeyAlt}) {
    if (kelm::IsKeydown(key)) return false;
  }
  return ChildMayRun(*child) && !frame_.ProgressVisible();
}

void CAutoSaveFrame::AutoSave() {
  // MayRun has already refused a null active child, which makes the dereference valid.
  if (MayRun()) AutoSave(*frame_.ActiveChild());
}

void CAutoSaveFrame::AutoSave(IAutoSaveChild& child) { Run(child, kTickBudgetMs, true); }

bool CAutoSaveFrame::AutoSaveNow(IAutoSaveChild& child) {
  if (!frame_.AutoSaveSwitch() || !ChildMayRun(child)) return false;
  kelm::CDizovAutoSave& object = child.AutoSaveObject();
  object.SetUrgent(true);
  // A run the timer began at this undo position goes on; any other begins first, then completes.
  int status = kelm::CDizovAutoSave::kStatusIdle;
  // Run returns as soon as a run begins, before any layer is written, so a fresh run needs a
  // second call. Completion, failure or idle ends the loop after the first.
  for (int call = 0; call < 2; ++call) {
    status = Run(child, UINT64_MAX, false);
    if (status != kelm::CDizovAutoSave::kStatusBegun) break;
  }
  // The frame may stay after all (its close question answered Cancel): the usual waits again.
  object.SetUrgent(false);
  return status == kelm::CDizovAutoSave::kStatusComplete;
}

int CAutoSaveFrame::Run(IAutoSaveChild& child, uint64_t budgetMs, bool warn) {
  // Checked before AutoSavePath, which creates the folder, so a tick with nothing to do leaves no
  // empty folder behind.
  if (!child.NeedProcess()) return kelm::CDizovAutoSave::kStatusIdle;
  const std::string id = child.AutoSaveID();
  std::wstring description, binary, info, packed;
  AutoSavePath(id, &description, &binary, &info, &packed);

  uint64_t spent = 0;
  std::wstring steps;
  bool stepped = false, completed = false, failed = false;
  int result = kelm::CDizovAutoSave::kStatusIdle;
  for (;;) {
    // Taken before Process runs, so that the logged time stands beside the layer number that was
    // next when the step started.
    const int layer = child.NextLayer();
    const uint64_t before = kelm::NTick();
    result = child.Process(description, binary);
    const uint64_t elapsed = kelm::NTick() - before;
    if (result == kelm::CDizovAutoSave::kStatusBegun) {
      frame_.PushString(L"[AutoSave] Begin...");
      break;
    }
    if (result == kelm::CDizovAutoSave::kStatusLayer || result == kelm::CDizovAutoSave::kStatusComplete) {
      steps += std::to_wstring(layer) + L" : " + Decimal(elapsed) + L" [ms], ";
      stepped = true;
      if (result == kelm::CDizovAutoSave::kStatusComplete) {
        completed = true;
        break;
      }
      // The budget is tested only after a step, so one step always runs and the last may
      // overshoot: with 100 ms, steps of 60 and 60 stop at 120. UINT64_MAX in effect removes the
      // limit.
      spent += elapsed;
      if (spent >= budgetMs) break;
      continue;
    }
    failed = result == kelm::CDizovAutoSave::kStatusFailed;
    break;
  }

  const std::wstring summary =
      Decimal(child.WriteTime()) + L"/" + Decimal(kelm::NTick() - child.RunStartTick()) + L" [ms]";
  std::wstring status = AutoSaveText(50) + L" " + summary;
  if (stepped) frame_.PushString(steps);
  if (completed) {
    // The info file comes before the merge because recovery discards a folder without one, whereas
    // a missing packed copy can be replaced by the description.
    kelm::CDizovAutoSave::ProcessDone(info, child.Engine().FileName());
    frame_.PushString(L"[AutoSave] Done - " + summary);
    status = AutoSaveText(51);
    const uint64_t mergeStart = kelm::NTick();
    kelm::CDizovAutoSave::Merge(description, binary, packed);
    frame_.PushStringCR(L"[AutoSave] Merge - " + Decimal(kelm::NTick() - mergeStart) + L" [ms]");
    // Must follow Merge, since it copies the packed file.
    AutoSaveBackup(id);
  }
  if (failed) {
    frame_.PushStringCR(L"[AutoSave] Canceled");
    // Only the description and binary go; the info file and packed copy of an earlier completed
    // run stay available to recovery.
    AutoSaveClean(id, false);
    if (warn) {
      kelm::NDialog::Show(frame_.Owner(), AutoSaveText(52), kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
    }
  }
  // A tick that only began a run, or failed on its first step, leaves the status panel as it was.
  if (stepped && !status.empty()) frame_.SetInfoStatus(status);
  return result;
}

void CAutoSaveFrame::AutoSavePath(const std::string& id, std::wstring* description, std::wstring* binary,
                                  std::wstring* info, std::wstring* packed) const {
  const std::wstring folder = autosaveFolder_ + kelm::utf8_to_unicode(id) + L"/";
  if (!kelm::IsFolderExists(folder)) kelm::NCreateDir(folder);
  *description = folder + kDescription;
  *binary = folder + kBinary;
  *info = folder + kInfo;
  *packed = folder + kPacked;
}

void CAutoSaveFrame::AutoSaveBackup(const std::string& id) const {
  const std::wstring name = kelm::utf8_to_unicode(id);
  // The backup is named after the identifier, so each document has one backup that later runs
  // replace, not a growing series.
  CopyFileReplacing(autosaveFolder_ + name + L"/" + kPacked, backupFolder_ + name + L".vlp");

  std::vector<std::wstring> backups;
  for (const std::wstring& file : ListFolder(backupFolder_, false)) {
    if (kelm::GetFileExtLower(file) == L".vlp") backups.push_back(file);
  }
  if (int(backups.size()) <= kMaxBackups) return;
  const std::wstring* oldest = nullptr;
  int64_t smallest = 0;
  for (const std::wstring& file : backups) {
    // Dropping four characters removes ".vlp", which the filter above guarantees. Names compare as
    // numbers, so "9.vlp" ranks below "10.vlp" although it sorts after it as text.
    const std::optional<int64_t> v = ReadInteger(file.substr(0, file.size() - 4));
    if (v && (oldest == nullptr || *v < smallest)) {
      oldest = &file;
      smallest = *v;
    }
  }
  // At most one file goes per call: 31 backups become 30, while 35 become 34. If no name is a
  // number, the first in sorted order is removed.
  kelm::NRemoveFile(backupFolder_ + (oldest != nullptr ? *oldest : backups.front()));
}

void CAutoSaveFrame::AutoSaveClean(const std::string& id, bool all) const {
  const std::wstring folder = autosaveFolder_ + kelm::utf8_to_unicode(id) + L"/";
  if (!kelm::IsFolderExists(folder)) return;
  kelm::NRemoveFile(folder + kDescription);
  kelm::NRemoveFile(folder + kBinary);
  if (!all) return;
  kelm::NRemoveFile(folder + kInfo);
  kelm::NRemoveFile(folder + kPacked);
  kelm::NRemoveDir(folder);
}

void CAutoSaveFrame::AutoSaveRecover() {
  // The names are collected before the loop starts, so removing folders inside it does not disturb
  // the iteration.
  for (const std::wstring& name : ListFolder(autosaveFolder_, true)) {
    int32_t value = 0;
    // Not a folder the autosave made: left alone.
    if (!ReadIdentifier(name, &value)) continue;
    const std::string id = kelm::unicode_to_utf8(name);
    std::wstring description, binary, info, packed;
    AutoSavePath(id, &description, &binary, &info, &packed);
    // The info file is written only when a run completes, so a folder without one holds no
    // finished autosave and is removed without asking.
    if (!kelm::IsFileExists(info)) {
      AutoSaveClean(id, true);
      continue;
    }
    // The info file supplies the document's own path, both for the question and for the name
    // restored below.
    const std::wstring path = kelm::CDizovAutoSave::Fullpath(info);
    const int answer = kelm::NDialog::Show(frame_.Owner(), AutoSaveText(53) + L"\n\n" + path,
                                           kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_YES_NO);
    if (answer != kelm::NDialog::RESULT_YES) {
      AutoSaveClean(id, true);
      continue;
    }
    // A packed copy cut short by a crash is not opened; the description pair of the same run
    // (or of the run under way, which the reader checks itself) stands in for it.
    std::wstring source;
    if (kelm::IsFileExists(packed) && kelm::CDizovFileVLP::IsValidStrict(packed)) {
      source = packed;
    } else if (kelm::IsFileExists(description)) {
      source = description;
    }
    if (source.empty() || !frame_.OpenProject(source)) {
      AutoSaveClean(id, true);
      continue;
    }
    IAutoSaveChild* child = frame_.ActiveChild();
    if (child == nullptr) continue;
    // Restoring the stamp makes AutoSaveID build this folder's name again: "-5" gives stamp -5,
    // whose low 32 bits read back as -5. Later autosaves of the document then continue in the same
    // folder.
    child->SetCreationStamp(int64_t(value));
    // The project was opened from a file in the autosave folder; this gives the document its own
    // path again.
    child->Engine().SetFileName(path);
    child->Engine().EditAllLayer();
    child->SetChangedOutsideUndo();
  }
}
