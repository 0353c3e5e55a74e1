/*
 * Turns text into an int or a double in two steps: NumberChars narrows it to ASCII and refuses
 * foreign characters, then from_chars has to consume all of it. Parsing goes into a local, copied
 * to the caller's value only on success.
 */
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace shim {

namespace {

// The text as ASCII without a leading '+' (which from_chars does not take), or empty when a
// character outside the number's alphabet appears.
std::string NumberChars(const std::wstring& text, bool decimal) {
  std::string s;
  s.reserve(text.size());
  for (const wchar_t c : text) {
    const bool digit = c >= L'0' && c <= L'9';
    const bool sign = c == L'+' || c == L'-';
    const bool fraction = decimal && (c == L'.' || c == L'e' || c == L'E');
    // from_chars would accept "inf" and "nan" for a double; their letters already fail here.
    if (!digit && !sign && !fraction) return {};
    s += char(c);
  }
  // "+5" becomes "5", but "+-5" keeps its plus, so from_chars refuses it instead of reading -5.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.erase(0, 1);
  return s;
}

}  // namespace

bool TextToInt(const std::wstring& text, int* value) {
  const std::string s = NumberChars(text, false);
  if (s.empty()) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "12-3" stops at the second sign with 12 read, and "3000000000" overflows a 32-bit int: both
  // fail.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  *value = v;
  return true;
}

bool TextToInt(const QString& text, int* value) { return TextToInt(text.toStdWString(), value); }

bool TextToDouble(const std::wstring& text, double* value) {
  const std::string s = NumberChars(text, true);
  if (s.empty()) return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool TextToDouble(const QString& text, double* value) { return TextToDouble(text.toStdWString(), value); }

}  // namespace shim
