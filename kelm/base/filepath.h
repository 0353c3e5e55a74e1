// Pure functions on wide-string paths. '/' is the only folder separator; paths that come
// from files written elsewhere are turned to '/' with SlashPath where they are read.
// Nothing touches the disk except NoDuplicatePath.
#pragma once

#include <string>
#include <vector>

namespace kelm {

class CFilePathMisc {
 public:
  static std::wstring FolderString();          // L"/"
  // The functions below applied to fixed samples, as report lines.
  static std::vector<std::wstring> Test();
};

std::wstring GetFileName(std::wstring path);     // after the last '/'; all when none
std::wstring GetFileFolder(std::wstring path);   // up to and including the last '/'
std::wstring GetFileExt(std::wstring path);      // from the last '.' of the name, or empty
std::wstring GetLower(std::wstring text);        // Unicode lower case, locale-independent
std::wstring GetFileExtLower(std::wstring path);
// Replaces the extension of the file name (from its last '.') by ending; unchanged when the
// name is empty or holds no dot.
std::wstring ChangeFileExt(std::wstring path, std::wstring ending);
// False for an empty name or one holding any of \ / : * ? < > |
bool IsGoodFilename(std::wstring name);
// The path itself when free, else folder/name_N.ext with the smallest free N >= 2; the
// empty string when no free variant is found within kNoDuplicateLimit candidates.
inline constexpr int kNoDuplicateLimit = 100000;
std::wstring NoDuplicatePath(std::wstring path);
// The same with another bound on the number of candidates tried.
std::wstring NoDuplicatePath(std::wstring path, int limit);

// Every '\' turned into '/'.
std::wstring SlashPath(std::wstring path);

}  // namespace kelm
