#include "kelm/win/file_enum.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/str.h"

namespace kelm {

namespace {

struct FolderEntry {
  std::wstring name;
  bool folder = false;  // a folder, or a link to one
  bool link = false;
};

// The entries of a folder other than "." and "..", in name order (readdir's order depends on
// the file system: hashed on ext4, newest first on tmpfs). The folder is read whole and closed before the caller walks on, so a deep tree never holds
// more than one folder open.
std::vector<FolderEntry> ReadFolder(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  // Without its "/" the text would be joined to the names into paths of another folder.
  if (folder.empty() || folder.back() != L'/') return entries;
  DIR* dir = opendir(FileSystemPath(folder).c_str());
  if (dir == nullptr) return entries;
  const int fd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    const char* name = d->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (!IsUtf8(name, std::strlen(name))) continue;
    FolderEntry e;
    e.name = utf8_to_unicode(name);
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    e.link = type == DT_LNK;
    if (type == DT_DIR) {
      e.folder = true;
    } else if (e.link) {
      struct stat st;
      e.folder = fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back(std::move(e));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return FolderNameLess(a.name, b.name); });
  return entries;
}

std::wstring EntryAt(const std::vector<std::wstring>& list, int index) {
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : std::wstring();
}

}  // namespace

bool FolderNameLess(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = ToUpperChar(a[i]), y = ToUpperChar(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void CFileEnum::ListUp(const std::wstring& folder, bool recursive) {
  for (const FolderEntry& e : ReadFolder(folder)) {
    if (e.folder) {
      if (recursive && !e.link) ListUp(folder + e.name + L"/", true);
      continue;
    }
    const std::wstring path = folder + e.name;
    if (ExtractOk(GetFileExtLower(path))) files_.push_back(path);
  }
}

void CFileEnum::ExtractAdd(const std::wstring& extension) { extensions_.push_back(extension); }

bool CFileEnum::ExtractOk(const std::wstring& extension) const {
  if (extensions_.empty()) return true;
  for (const std::wstring& e : extensions_) {
    if (e == extension) return true;
  }
  return false;
}

std::wstring CFileEnum::Filename(int index) const { return EntryAt(files_, index); }

void CFolderEnum::ListUp(const std::wstring& folder) {
  for (const FolderEntry& e : ReadFolder(folder)) {
    if (e.folder) folders_.push_back(folder + e.name);
  }
}

std::wstring CFolderEnum::Folder(int index) const { return EntryAt(folders_, index); }

}  // namespace kelm
