/*
 * Takes wide-string paths apart at the last '/' and puts changed ones together, working on copies
 * and returning new strings. The extension is looked for in the name part only, so dots in folder
 * names do not count. NoDuplicatePath builds on these helpers: it splits a taken path into folder,
 * stem and extension and probes numbered variants through IsFileExists.
 */
#include "kelm/base/filepath.h"

#include <algorithm>
#include <climits>

#include "kelm/base/file.h"
#include "kelm/base/str.h"

namespace kelm {

namespace {
constexpr wchar_t kSep = L'/';
}

std::wstring CFilePathMisc::FolderString() { return std::wstring(1, kSep); }

std::wstring GetFileName(std::wstring path) {
  const size_t p = path.rfind(kSep);
  return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring GetFileFolder(std::wstring path) {
  const size_t p = path.rfind(kSep);
  return p == std::wstring::npos ? std::wstring() : path.substr(0, p + 1);
}

std::wstring GetFileExt(std::wstring path) {
  const std::wstring name = GetFileName(std::move(path));
  const size_t p = name.rfind(L'.');
  // The dot stays in the result: "a.tar.gz" gives ".gz", and a name that starts with its only dot,
  // such as ".abc", is all extension.
  return p == std::wstring::npos ? std::wstring() : name.substr(p);
}

std::wstring GetLower(std::wstring text) {
  ToLower(text);
  return text;
}

std::wstring GetFileExtLower(std::wstring path) { return GetLower(GetFileExt(std::move(path))); }

std::wstring ChangeFileExt(std::wstring path, std::wstring ending) {
  const size_t nameStart = path.rfind(kSep) == std::wstring::npos ? 0 : path.rfind(kSep) + 1;
  if (nameStart == path.size()) return path;
  // Only a dot of the file name starts the extension: a dotted folder name must not make
  // the result land in the folder's parent.
  const size_t dot = path.rfind(L'.');
  // For "/a.b/c" the dot is at 2 and the name starts at 5, so the path comes back whole.
  if (dot == std::wstring::npos || dot < nameStart) return path;
  return path.substr(0, dot) + ending;
}

bool IsGoodFilename(std::wstring name) {
  if (name.empty()) return false;
  return name.find_first_of(L"\\/:*?<>|") == std::wstring::npos;
}

std::wstring NoDuplicatePath(std::wstring path) {
  return NoDuplicatePath(std::move(path), kNoDuplicateLimit);
}

std::wstring NoDuplicatePath(std::wstring path, int limit) {
  // IsFileExists answers for folders too, so a folder of this name also makes the path count as
  // taken.
  if (!IsFileExists(path)) return path;
  const std::wstring folder = GetFileFolder(path);
  const std::wstring name = GetFileName(path);
  const std::wstring ext = GetFileExt(name);
  const std::wstring stem = ChangeFileExt(name, L"");
  // A bound instead of a loop that could run forever on a folder that always answers yes.
  const int last = 1 + std::clamp(limit, 0, INT_MAX - 2);
  for (int n = 2; n <= last; ++n) {
    // "/a/x.png" becomes "/a/x_2.png", then "/a/x_3.png"; without an extension the number simply
    // ends the name.
    std::wstring candidate = folder + stem + L"_" + IntToStringN(n) + ext;
    if (!IsFileExists(candidate)) return candidate;
  }
  return {};
}

std::wstring SlashPath(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', kSep);
  return path;
}

std::vector<std::wstring> CFilePathMisc::Test() {
  static const wchar_t* const samples[] = {
      L"/home/taro/Documents/projects/velmio/build/release/bin/velmio",
      L"/home/taro/Desktop/夏の海と空.PnG",
      L"/home/taro/Desktop/夏の海と空",
      L"X",
  };
  const std::wstring rule(37, L'=');
  std::vector<std::wstring> out;
  // The samples include a mixed-case extension, names without a dot and a path without a folder;
  // results are only listed, not compared with expected values.
  for (const wchar_t* s : samples) {
    const std::wstring path = s;
    out.insert(out.end(), {rule, L"Path ->", path, L"", L"GetFileName ->", GetFileName(path), L"",
                           L"GetFileFolder ->", GetFileFolder(path), L"", L"GetFileExt ->",
                           GetFileExt(path), L""});
  }
  const std::wstring text = L"AbC D 茨城 EFG 心理学 e xYZ .PSD .JPEG";
  out.insert(out.end(), {rule, L"Source String ->", text, L"GetLower ->", GetLower(text)});
  return out;
}

}  // namespace kelm
