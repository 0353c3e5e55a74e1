#include "dizov/model/message_text.h"

#include <atomic>
#include <utility>

namespace kelm {

namespace {

std::atomic<int> g_locale{SLOCALE_JAPANESE};
std::wstring g_params[3];

std::wstring FromTable(const wchar_t* const* table, TDizovString id) {
  const int32_t i = id;
  return i >= 0 && i < kDizovStringCount ? std::wstring(table[i]) : std::wstring();
}

// Message ids of the blend-mode names, by mode; -1 where a mode has no name of its own.
constexpr int16_t kBlendModeId[kBlendModeCount] = {
    -1, 113, 114, 115, -1, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, -1, 127, 128, 129, 130, 131, 132, 133, 134,
};

}  // namespace

std::wstring S_JPN(TDizovString id) { return FromTable(kMessageTextJPN, id); }
std::wstring S_EN(TDizovString id) { return FromTable(kMessageTextEN, id); }
std::wstring S_CH(TDizovString id) { return FromTable(kMessageTextCH, id); }

void SetSLocale(int locale) { g_locale.store(locale, std::memory_order_relaxed); }
int SLocale() { return g_locale.load(std::memory_order_relaxed); }

void SParam(int index, const std::wstring& text) {
  if (index < 0 || index > 2 || &text == &g_params[index]) return;
  g_params[index] = text;
}

void SReplace(std::wstring& text) {
  // The marks are found in the original text and filled in one pass, so a parameter that holds
  // "%1" or "%2" (a layer named "a%1") stays literal and the real mark is still filled. Two marks
  // cannot overlap: each is '%' and a digit.
  static const wchar_t* const kMarks[3] = {L"%0", L"%1", L"%2"};
  std::pair<size_t, int> found[3];
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t at = text.find(kMarks[i]);
    if (at != std::wstring::npos) found[count++] = {at, i};
  }
  if (count == 0) return;
  // At most three marks: an insertion sort (std::sort's unrolled small-range path draws a
  // false out-of-bounds warning from GCC on an array this short).
  for (int k = 1; k < count; ++k)
    for (int j = k; j > 0 && found[j] < found[j - 1]; --j) std::swap(found[j], found[j - 1]);
  std::wstring out;
  size_t from = 0;
  for (int k = 0; k < count; ++k) {
    out.append(text, from, found[k].first - from);
    out += g_params[found[k].second];
    from = found[k].first + 2;
  }
  out.append(text, from, std::wstring::npos);
  text = std::move(out);
}

std::wstring S(TDizovString id) {
  std::wstring text = S_JPN(id);
  const int locale = SLocale();
  if (locale == SLOCALE_ENGLISH) {
    std::wstring en = S_EN(id);
    if (!en.empty()) text = std::move(en);
  } else if (locale == SLOCALE_CHINESE) {
    std::wstring ch = S_CH(id);
    if (!ch.empty()) text = std::move(ch);
  }
  SReplace(text);
  return text;
}

std::wstring S(TBlendMode mode) {
  const int32_t m = mode;
  if (m < 0 || m >= kBlendModeCount || kBlendModeId[m] < 0) return {};
  return S(TDizovString(kBlendModeId[m]));
}

}  // namespace kelm
