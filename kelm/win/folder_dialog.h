// The folder chooser: asks the user for a folder and gives it back as a path ending in "/". The
// platform layer installs the chooser; without one (headless) every request counts as cancelled.
#pragma once

#include <string>

namespace kelm {

// The path itself when it ends in "/", else the path with "/" appended ("" gives "/").
std::wstring AddFolderDelimiter(const std::wstring& path);

class CFolderDialog {
 public:
  // The same title in every interface language.
  static const wchar_t* const kTitle;

  // Shows a chooser of existing folders titled title; true with the folder chosen, false when
  // cancelled. owner is the platform window or null.
  using TChoose = bool (*)(void* owner, const std::wstring& title, std::wstring* folder);
  static TChoose SetChooser(TChoose choose);  // returns the one before

  // The chosen folder with one trailing "/", or "" when cancelled.
  std::wstring GetPath(void* owner);
};

}  // namespace kelm
