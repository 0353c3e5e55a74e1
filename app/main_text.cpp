/*
 * Looks up the frame's numbered messages: MainStr hands this unit's rows to TextOfRow, which scans
 * for the number and returns the wording for the message language of that moment. TextOfRow knows
 * nothing of the table it gets, so other units' tables go through it too.
 */
#include "app/main_text.h"

#include "dizov/model/message_text.h"

namespace {

// Simplified Chinese shows the English wording until its texts exist.
constexpr TTextRow kRows[] = {
    {12, L"見つからないページがありますが、続行しますか？", L"There is a page that cannot be found. Proceed anyway?"},
    {13, L"続行するとページのリンクが外されます", L"A link will be removed if you continue."},
    {14, L"投稿用", L"Pro Comic"},
    {15, L"同人誌用", L"Doujin Comic"},
    {16, L"投稿用 (見開き)", L"Pro Comic (2-Page Spread)"},
    {17, L"同人誌用 (見開き)", L"Doujin Comic (2-Page Spread)"},
    {23, L"ペンタブレットは接続されていません (wintab32.dll)", L"Pen Tablet is not connected (wintab32.dll)"},
    {28, L"変形を適用しますか？", L"Apply Transform?"},
    {29, L"ウィンドウ位置を初期化しますか？", L"Are you sure you want to initialize the window position?"},
    {30, L"以下のフォントが存在しません", L"The following font does not exist"},
    {31, L"背景", L"Background"},
    {32, L"ファイルが存在しません", L"File does not exist"},
    {33, L"既に開いていますがよろしいですか？", L"It is alreay opened. Proceed?"},
    {34, L"ファイルの読み込みに失敗しました", L"Failed to read the file"},
    {42, L"XML パートが見つかりません", L"XML part not found"},
    {43, L"BINARY パートが見つかりません", L"BINARY part not found"},
    {46, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)", L"Failed to save the file"},
    {47, L"言語を切り替えるため、アプリケーションを一旦終了します。終了後、アプリケーションを立ち上げ直してください。",
     L"In order to update the language setting, the program will be closed.  Please restart the program after "
     L"closing."},
    {60, L"カラーマネージメントできませんでした", L"Color Management could not be done"},
    {61, L"- ICCプロファイルが埋め込まれていません", L"- ICC Profile is not embedded"},
    {62, L"- ディスプレイにICCプロファイルが適用されていません", L"- ICC Profile is not applied to display"},
    {65, L"レイヤーデータが欠落しています", L"Layer data is missing"},
    {66, L"レイヤーの親子関係の異常を検知しました。レイヤーの状態を修復しますか？\n\n(レイヤーの位置がずれる可能性があります)", L"An abnormality in the parent-child relationship of the layer was detected. Do you want to repair the layer state? \n\n(Layer position may shift)"},
};

}  // namespace

// The language is asked once per call, before the scan, so a switch shows at the next lookup
// without any reload.
std::wstring TextOfRow(const TTextRow* rows, size_t count, int index) {
  const bool japanese = kelm::SLocale() == kelm::SLOCALE_JAPANESE;
  for (size_t i = 0; i < count; ++i) {
    // The number is a key, not a position: after row 17 comes 23, so MainStr(23) matches at i = 6.
    // If a number stood twice, the first row would win.
    if (rows[i].index == index) return japanese ? rows[i].japanese : rows[i].english;
  }
  return std::wstring();
}

// Passing the array itself picks the template overload, which takes N from kRows, so a new row
// needs no count.
std::wstring MainStr(int index) { return TextOfRow(kRows, index); }
