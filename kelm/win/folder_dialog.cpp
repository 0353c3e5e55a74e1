/*
 * Asks an installed callback for a folder and turns its answer into a path or an empty string. The
 * callback sits in one atomic pointer shared by every CFolderDialog object.
 */
#include "kelm/win/folder_dialog.h"

#include <atomic>

namespace kelm {

namespace {
std::atomic<CFolderDialog::TChoose> gChooseFolder{nullptr};
}  // namespace

const wchar_t* const CFolderDialog::kTitle = L"フォルダを選択してください";

std::wstring AddFolderDelimiter(const std::wstring& path) {
  if (!path.empty() && path.back() == L'/') return path;
  return path + L"/";
}

CFolderDialog::TChoose CFolderDialog::SetChooser(TChoose choose) { return gChooseFolder.exchange(choose); }

std::wstring CFolderDialog::GetPath(void* owner) {
  // Loaded once, so the null test and the call use the same chooser even if SetChooser runs in
  // between.
  const TChoose choose = gChooseFolder.load();
  std::wstring folder;
  // A chooser that confirms nothing is a cancel, never the root "/".
  if (choose == nullptr || !choose(owner, kTitle, &folder) || folder.empty()) return std::wstring();
  return AddFolderDelimiter(folder);
}

}  // namespace kelm
