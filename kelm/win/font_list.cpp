#include "kelm/win/font_list.h"

#include <atomic>

namespace kelm {

namespace {
std::atomic<CFontList::TEnumerate> gEnumerateFonts{nullptr};
}  // namespace

CFontList::TEnumerate CFontList::SetEnumerate(TEnumerate enumerate) { return gEnumerateFonts.exchange(enumerate); }

void CFontList::ListUpFonts(bool japaneseFirst) {
  records_.clear();
  names_.clear();
  const TEnumerate enumerate = gEnumerateFonts.load();
  if (enumerate == nullptr) return;
  if (japaneseFirst) enumerate(this, 128);
  enumerate(this, 0);
}

bool CFontList::AddFont(const std::wstring& name, const TFontRecord& record) {
  if (FontExists(name)) return false;
  names_.push_back(name);
  records_.push_back(record);
  return true;
}

bool CFontList::FontExists(const std::wstring& name, int* index) const {
  if (index != nullptr) *index = -1;
  for (size_t i = 0; i < names_.size(); i++) {
    if (names_[i] == name) {
      if (index != nullptr) *index = int(i);
      return true;
    }
  }
  return false;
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
