#include "app/main_text.h"

#include "dizov/model/message_text.h"

namespace {

// Simplified Chinese shows the English wording until its texts exist.
constexpr TTextRow kRows[] = {
    {14, L"投稿用", L"Pro Comic"},
    {15, L"同人誌用", L"Doujin Comic"},
    {16, L"投稿用 (見開き)", L"Pro Comic (2-Page Spread)"},
    {17, L"同人誌用 (見開き)", L"Doujin Comic (2-Page Spread)"},
    {23, L"ペンタブレットは接続されていません (wintab32.dll)", L"Pen Tablet is not connected (wintab32.dll)"},
    {28, L"変形を適用しますか？", L"Apply Transform?"},
    {29, L"ウィンドウ位置を初期化しますか？", L"Are you sure you want to initialize the window position?"},
    {31, L"背景", L"Background"},
    {46, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)", L"Failed to save the file"},
    {47, L"言語を切り替えるため、アプリケーションを一旦終了します。終了後、アプリケーションを立ち上げ直してください。",
     L"In order to update the language setting, the program will be closed.  Please restart the program after "
     L"closing."},
};

}  // namespace

std::wstring TextOfRow(const TTextRow* rows, size_t count, int index) {
  const bool japanese = kelm::SLocale() == kelm::SLOCALE_JAPANESE;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].index == index) return japanese ? rows[i].japanese : rows[i].english;
  }
  return std::wstring();
}

std::wstring MainStr(int index) { return TextOfRow(kRows, index); }
