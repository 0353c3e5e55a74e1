// The recent files and folders: what is added to them, and reopening a file, opening the chooser
// in a folder or saving the active document into one.
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/file/file_types.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"

void TMainForm::AddRecent(const std::wstring& path) {
  MRUFile.Add(path);
  // A folder entry has no trailing separator, except a root, which is nothing without it.
  std::wstring folder = kelm::GetFileFolder(path);
  if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  MRUFolder.Add(folder);
}

bool TMainForm::OpenMRUFile(int index) {
  if (index < 0 || index >= MRUFile.Num()) return false;
  // A copy: opening the file moves the entries.
  const std::wstring path = MRUFile.Get(index);
  bool opened = false;
  if (IsLoadableExt(kelm::GetFileExtLower(path))) {
    opened = OpenProject(path, true, false);
  } else {
    kelm::NDialog::Show(this, Str(20), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK);
  }
  AfterAction();
  return opened;
}

bool TMainForm::OpenMRUFolder(int index) {
  if (index < 0 || index >= MRUFolder.Num()) return false;
  const std::wstring folder = MRUFolder.Get(index);
  AfterAction();
  return OpenProjectDialog(folder);
}

bool TMainForm::SaveMRUFolder(int index) {
  if (index < 0 || index >= MRUFolder.Num() || AC() == nullptr) return false;
  const std::wstring folder = MRUFolder.Get(index);
  AfterAction();
  return AC()->SaveCanvasFolder(folder);
}
