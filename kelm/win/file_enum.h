// Collectors of a folder's files (by extension, optionally through its subfolders) and of its
// direct subfolders, as full wide paths. The folder text must end with "/": the collectors only
// append names to it, and a folder text without it lists nothing. Each folder's entries come in
// name order, letters compared without case (as the desktop's file lists show them), whatever
// order the file system keeps; nothing is cleared between calls, so listing twice lists twice.
//
// Hidden entries are listed like any other. Names that are not UTF-8 are skipped (no wide path
// could name them again). A link to a folder counts as a folder but is never walked into, so a
// link loop cannot keep the walk going; a folder that cannot be read adds nothing.
#pragma once

#include <string>
#include <vector>

namespace kelm {

// The order of names in a folder listing: compared character by character in upper case, and
// names equal that way by their characters as they are ("a" before "B", "A" before "a").
bool FolderNameLess(const std::wstring& a, const std::wstring& b);

class CFileEnum {
 public:
  // Appends every non-folder entry whose extension passes the filter; with recursive, each
  // subfolder's entries are appended where the subfolder is met (depth first).
  void ListUp(const std::wstring& folder, bool recursive);
  // Extensions with their dot, in lower case (".png"); none means every file passes.
  void ExtractAdd(const std::wstring& extension);
  void ExtractClear() { extensions_.clear(); }
  // The whole extension compared exactly with each filter entry.
  bool ExtractOk(const std::wstring& extension) const;
  // Empty out of range.
  std::wstring Filename(int index) const;
  void Clear() { files_.clear(); }
  int Num() const { return int(files_.size()); }
  const std::vector<std::wstring>& Files() const { return files_; }

 private:
  std::vector<std::wstring> files_;
  std::vector<std::wstring> extensions_;
};

class CFolderEnum {
 public:
  // Appends folder + name, without a trailing "/", for each direct subfolder.
  void ListUp(const std::wstring& folder);
  std::wstring Folder(int index) const;
  void Clear() { folders_.clear(); }
  int Num() const { return int(folders_.size()); }
  const std::vector<std::wstring>& Folders() const { return folders_; }

 private:
  std::vector<std::wstring> folders_;
};

}  // namespace kelm
