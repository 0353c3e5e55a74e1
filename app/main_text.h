// The frame's run-time texts by number, in the message language (0 Japanese, 1 English,
// 2 simplified Chinese). Only the rows the built windows show are here; a number without a row
// gives an empty text.
#pragma once

#include <cstddef>
#include <string>

std::wstring MainStr(int index);

// One numbered text in Japanese and English; Chinese shows the English wording until its texts
// exist. The windows keep their own tables of these rows and look them up here.
struct TTextRow {
  int index;
  const wchar_t* japanese;
  const wchar_t* english;
};
std::wstring TextOfRow(const TTextRow* rows, size_t count, int index);
template <size_t N>
std::wstring TextOfRow(const TTextRow (&rows)[N], int index) {
  return TextOfRow(rows, N, index);
}
