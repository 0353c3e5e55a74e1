#include "app/main_text.h"

#include <QString>

#include "dizov/model/message_text.h"

namespace {

struct TRow {
  int index;
  const char* japanese;
  const char* english;
};

// Simplified Chinese shows the English wording until its texts exist.
constexpr TRow kRows[] = {
    {14, "投稿用", "Pro Comic"},
    {15, "同人誌用", "Doujin Comic"},
    {16, "投稿用 (見開き)", "Pro Comic (2-Page Spread)"},
    {17, "同人誌用 (見開き)", "Doujin Comic (2-Page Spread)"},
    {23, "ペンタブレットは接続されていません (wintab32.dll)", "Pen Tablet is not connected (wintab32.dll)"},
    {28, "変形を適用しますか？", "Apply Transform?"},
    {29, "ウィンドウ位置を初期化しますか？", "Are you sure you want to initialize the window position?"},
    {31, "背景", "Background"},
    {46, "ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)", "Failed to save the file"},
    {47, "言語を切り替えるため、アプリケーションを一旦終了します。終了後、アプリケーションを立ち上げ直してください。",
     "In order to update the language setting, the program will be closed.  Please restart the program after "
     "closing."},
};

}  // namespace

std::wstring MainStr(int index) {
  for (const TRow& row : kRows) {
    if (row.index == index) {
      return QString::fromUtf8(kelm::SLocale() == 0 ? row.japanese : row.english).toStdWString();
    }
  }
  return std::wstring();
}
