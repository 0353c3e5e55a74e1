// The installed font families that the text tools offer, each with the character set it was
// found under. The platform layer supplies the enumeration; lists that are never filled (file
// readers that make their own) stay empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CFontList;

struct TFontRecord {
  std::wstring faceName;
  uint8_t charset = 0;  // 128 Shift-JIS, 0 ANSI
};

class CFontList {
 public:
  // Calls AddFont for every family of the character set (128 or 0).
  using TEnumerate = void (*)(CFontList* list, uint8_t charset);
  static TEnumerate SetEnumerate(TEnumerate enumerate);  // returns the one before

  // Refills the list: Japanese families first when asked, then the ANSI ones; a family found
  // under both keeps its first record.
  void ListUpFonts(bool japaneseFirst);
  bool AddFont(const std::wstring& name, const TFontRecord& record);
  bool FontExists(const std::wstring& name, int* index = nullptr) const;
  std::wstring FontName(int i) const;
  const TFontRecord* FontEx(int i) const;
  int FontNum() const { return int(names_.size()); }
  uint8_t Charset(const std::wstring& name) const;

 private:
  std::vector<TFontRecord> records_;
  std::vector<std::wstring> names_;
};

}  // namespace kelm
