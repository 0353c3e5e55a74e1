/*
 * Fills a list of font names by running an enumeration callback once or twice, each pass handing
 * its names to AddFont. AddFont refuses names already present, so an earlier pass decides a name's
 * place and record. Names and records sit at the same position in two vectors, and a hash map
 * leads from a name to that position.
 */
#include "kelm/win/font_list.h"

#include <algorithm>
#include <atomic>

#include "kelm/text/font.h"

namespace kelm {

namespace {
std::atomic<CFontList::TEnumerate> gEnumerateFonts{&CFontList::EnumerateFontconfig};
}  // namespace

CFontList::TEnumerate CFontList::SetEnumerate(TEnumerate enumerate) { return gEnumerateFonts.exchange(enumerate); }

void CFontList::EnumerateFontconfig(CFontList* list, uint8_t charset) {
  // fontconfig's listing order changes from one run to the next: sorted by the first (usually
  // English) name, the list reads the same every time.
  std::vector<CFontFamilyNames> families = FontFamilies();
  std::stable_sort(families.begin(), families.end(),
                   [](const CFontFamilyNames& a, const CFontFamilyNames& b) { return a.names[0] < b.names[0]; });
  for (const CFontFamilyNames& family : families) {
    // The 128 pass skips families of another character set; other values list everything.
    if (charset == 128 && family.charset != 128) continue;
    for (const std::wstring& name : family.names) list->AddFont(name, TFontRecord{name, uint8_t(family.charset)});
  }
}

void CFontList::ListUpFonts(bool japaneseFirst) {
  // All three are emptied together, since the map's numbers index the two vectors. With no source
  // the list stays empty.
  records_.clear();
  names_.clear();
  index_.clear();
  const TEnumerate enumerate = gEnumerateFonts.load();
  if (enumerate == nullptr) return;
  if (japaneseFirst) enumerate(this, 128);
  enumerate(this, 0);
}

bool CFontList::AddFont(const std::wstring& name, const TFontRecord& record) {
  // FontNum() is read before the name is pushed, so it is the position the name is about to get:
  // with 3 names listed, the new one gets 3.
  if (!index_.emplace(name, FontNum()).second) return false;
  names_.push_back(name);
  records_.push_back(record);
  return true;
}

bool CFontList::FontExists(const std::wstring& name, int* index) const {
  const auto it = index_.find(name);
  if (index != nullptr) *index = it != index_.end() ? it->second : -1;
  return it != index_.end();
}

std::wstring CFontList::FontName(int i) const {
  return i >= 0 && i < FontNum() ? names_[size_t(i)] : std::wstring();
}

const TFontRecord* CFontList::FontEx(int i) const { return i >= 0 && i < FontNum() ? &records_[size_t(i)] : nullptr; }

uint8_t CFontList::Charset(const std::wstring& name) const {
  int i = -1;
  return FontExists(name, &i) ? records_[size_t(i)].charset : uint8_t(0);
}

}  // namespace kelm
