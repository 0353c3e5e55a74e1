// The run-time texts of the windows: each window has a table of numbered texts in Japanese,
// English and simplified Chinese, chosen by the message language (kelm::SLocale: 0, 1 or 2). A
// number without a row, or another language code, gives an empty text: no other language is shown
// in its place. The frame's table is here; the other windows' tables are in app/translation/window_text.h.
#pragma once

#include <cstddef>
#include <string>

std::wstring MainStr(int index);

// One numbered text in the three languages. The sources are UTF-8 (the build says so to the
// compiler), so the wide literals hold the same characters whatever the build machine's locale.
struct TTextRow {
  int index;
  const wchar_t* japanese;
  const wchar_t* english;
  const wchar_t* chinese;
};
// The row's text in the current language; empty for a missing row or another language code.
std::wstring TextOfRow(const TTextRow* rows, size_t count, int index);
template <size_t N>
std::wstring TextOfRow(const TTextRow (&rows)[N], int index) {
  return TextOfRow(rows, N, index);
}
