// The frame's table of keyboard shortcuts: one pattern per command that can carry a key
// combination, in a fixed order with fixed ids, and the spare copy the shortcut command keeps
// while the editor is open so that a cancelled edit puts every combination back. The text form of
// a combination ("Ctrl+Shift+N", "Del", "Ctrl+" for a modifier without a key) is what the frame's
// actions are given and what the editor shows.
#pragma once

#include <string>
#include <vector>

struct CShortcutPattern {
  CShortcutPattern() = default;
  explicit CShortcutPattern(std::wstring commandId) : id(commandId), name(std::move(commandId)) {}
  CShortcutPattern(std::wstring commandId, bool c, bool s, bool a, std::wstring keyName)
      : id(commandId), name(std::move(commandId)), ctrl(c), shift(s), alt(a), key(std::move(keyName)) {}
  friend bool operator==(const CShortcutPattern&, const CShortcutPattern&) = default;

  // "Ctrl+", "Shift+", "Alt+" for the flags that are set, then the key name.
  std::wstring Text() const;

  std::wstring id;
  std::wstring category;
  std::wstring name;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::wstring key;  // empty: no shortcut
};

// One command of the fixed list: its id, the group it is shown in (the position of its category
// key), its row in that group's name table, and its default combination (no key: none).
struct TShortcutCommand {
  const wchar_t* id;
  int group;
  int row;
  bool ctrl;
  bool shift;
  bool alt;
  const wchar_t* key;
};
// The table's file in the settings folder.
inline constexpr const wchar_t* kShortcutFileName = L"shortcut.xml";
constexpr int kShortcutCommandCount = 147;
constexpr int kShortcutGroupCount = 10;
extern const TShortcutCommand kShortcutCommands[kShortcutCommandCount];
// The category keys, "File" to "Brush": every id begins with its group's key.
extern const wchar_t* const kShortcutCategoryKeys[kShortcutGroupCount];

class CVelmioShortcut {
 public:
  // The command list with its default keys.
  CVelmioShortcut();

  void PrepareList();
  void SetDefault();
  void ClearKey();
  void Add(const CShortcutPattern* pattern) { Add(*pattern); }
  void Add(const CShortcutPattern& pattern) { list.push_back(pattern); }
  // The first entry with the pattern's id takes its key and flags; its names stay.
  void Overwrite(const CShortcutPattern* pattern);
  // Every entry with the pattern's id loses its combination.
  void Delete(const CShortcutPattern& pattern);
  void Translate(const std::wstring& id, const std::wstring& name, const std::wstring& category);
  // text = text + "+" + part, or part when text is empty.
  static void AddString(std::wstring& text, const std::wstring& part);
  // The text form of the first entry with that id; empty when none has it.
  std::wstring GetShortcut(const std::wstring& id) const;
  // Appends copies of the entries whose id begins with the key; an empty key selects nothing.
  void GetCategory(std::vector<CShortcutPattern>& out, const std::wstring& categoryKey) const;
  // The first entry with the candidate's key and flags, whatever its id (its own included).
  bool IsDuplicate(const CShortcutPattern& candidate, CShortcutPattern& found) const;
  static const char* BoolStr(bool flag) { return flag ? "true" : "false"; }

  // shortcut.xml. Save replaces the file whole or leaves it as it was; Open keeps the table when
  // the file is missing, not XML or has no top-level "Shortcut", and otherwise clears every key
  // first, so that a command the file does not name has none.
  void Save(const std::wstring& path) const;
  void Open(const std::wstring& path);

  std::vector<CShortcutPattern> list;
  // A copy of list taken before the editor opens; nothing else reads it.
  std::vector<CShortcutPattern> backup;

 private:
  CShortcutPattern* Find(const std::wstring& id);
  const CShortcutPattern* Find(const std::wstring& id) const;
};
