// The installed font families that the text tools offer, each with the character set it was
// found under. By default the list reads fontconfig's scalable fonts, the same fonts the engine
// draws text with, so it fills headless too; a family's localized names are listed as well, so
// that a Japanese family name stored in a document is found. Lists that are never filled (file
// readers that make their own) stay empty.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelm {

class CFontList;

struct TFontRecord {
  std::wstring faceName;
  uint8_t charset = 0;  // 128 ja, 134 zh-cn, 136 zh-tw, 129 ko, else 0
};

class CFontList {
 public:
  // Calls AddFont for every family of one pass: 128 lists only the families covering Japanese,
  // 0 every family. Each record carries the family's own character set.
  using TEnumerate = void (*)(CFontList* list, uint8_t charset);
  // Installs another source (tests); returns the one before. Null installs no source at all.
  static TEnumerate SetEnumerate(TEnumerate enumerate);
  // The fontconfig source, the one installed at start: fonts in the order of their first family
  // name, each font's names in fontconfig's order.
  static void EnumerateFontconfig(CFontList* list, uint8_t charset);

  // Refills the list: Japanese families first when asked, then all; a name found twice keeps its
  // first record.
  void ListUpFonts(bool japaneseFirst);
  // False when the name is listed already.
  bool AddFont(const std::wstring& name, const TFontRecord& record);
  // Exact names: case and length matter. *index is -1 when absent.
  bool FontExists(const std::wstring& name, int* index = nullptr) const;
  std::wstring FontName(int i) const;  // empty out of range
  const TFontRecord* FontEx(int i) const;  // null out of range
  int FontNum() const { return int(names_.size()); }
  // 0 for a name not listed.
  uint8_t Charset(const std::wstring& name) const;

 private:
  std::vector<TFontRecord> records_;
  std::vector<std::wstring> names_;
  std::unordered_map<std::wstring, int> index_;
};

}  // namespace kelm
