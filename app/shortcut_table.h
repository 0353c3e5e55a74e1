// The frame's table of keyboard shortcuts: one pattern per command that can carry a key
// combination, and the spare copy the shortcut command keeps while the editor is open so that a
// cancelled edit puts every combination back. The command list, its default keys and the file
// come with the shortcut work; until then the table starts empty.
#pragma once

#include <string>
#include <vector>

struct CShortcutPattern {
  CShortcutPattern() = default;
  explicit CShortcutPattern(std::wstring commandId) : id(commandId), name(std::move(commandId)) {}
  CShortcutPattern(std::wstring commandId, bool c, bool s, bool a, std::wstring keyName)
      : id(commandId), name(std::move(commandId)), ctrl(c), shift(s), alt(a), key(std::move(keyName)) {}
  friend bool operator==(const CShortcutPattern&, const CShortcutPattern&) = default;

  std::wstring id;
  std::wstring category;
  std::wstring name;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::wstring key;  // empty: no shortcut
};

class CVelmioShortcut {
 public:
  std::vector<CShortcutPattern> list;
  // A copy of list taken before the editor opens; nothing else reads it.
  std::vector<CShortcutPattern> backup;
};
