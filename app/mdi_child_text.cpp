// The document window's own texts. Chinese has no wording of its own yet and shows English.
#include <string>

#include "app/main_text.h"
#include "app/mdi_child.h"
#include "dizov/model/message_text.h"

namespace {

// Callers name a text by its first field, so a row may move but must keep its number. The numbers
// have gaps: 3, 7, 10 to 29 and 32 have no row. Row 6 begins with a space in both languages, and
// the lookup hands it back unchanged.
constexpr TTextRow kChildTextRows[] = {
    {0, L"ラスタライズ用のメモリが足りません", L"Insufficient memory to rasterize."},
    {1, L"このファイル形式は上書き保存できません", L"This file format cannot be overwritten."},
    {2, L"レイヤー統合状態で保存されますがよろしいですか？", L"Proceed to save a file with merged layers condition?"},
    {4, L"保存に失敗しました\n\n- ディスク容量が不足している\n- ディスクが書き込み禁止になっている\n- ファイル名が不正である\n\n可能性があります", L"Failed to save.\n\nDisk capacity may be insufficient, a disk may be write-protected, or a file name may be improper."},
    {5, L"閉じる前に保存しますか？", L"Save before closing?"},
    {6, L" (反転)", L" (Invert)"},
    {8, L"タイムラプスの保存", L"Save Timelapse"},
    {9, L"メインメモリが逼迫した状態です。緊急処理でメモリの解放を行いました。再度保存を行ってください。", L"Main memory is under pressure. Memory was released in emergency processing. Please save again."},
    {30, L"画像の変形 (Ctrlキーを押しながら頂点を動かすと自由変形)",
     L"Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)"},
    {31, L"遠近", L"Perspective"},
    {33, L"適用", L"Apply"},
    {34, L"キャンセル", L"Cancel"},
    {35, L"ニアレストネイバー", L"Nearest neighbor"},
    {36, L"バイリニア (滑らか)", L"Bilinear (Smooth)"},
    {37, L"バイキュービック (シャープ)", L"Bicubic (Sharp)"},
    {38, L"列", L"Column"},
    {39, L"行", L"Row"},
    {40, L"移動と回転を固定", L"Locking Movement and Rotation"},
    {41, L"中心を固定", L"Fix Center"},
    {42, L"対角を固定", L"Fix Diagonal"},
    {43, L"左右対称", L"Bilateral Symmetry"},
    {44, L"上下対称", L"Upper and lower symmetry"},
};

}  // namespace

// The array goes to the TextOfRow template, which adds its length. ChildStr(33) gives 適用 in
// Japanese and Apply otherwise, while ChildStr(32) finds no row and gives an empty string.
std::wstring ChildStr(int n) { return TextOfRow(kChildTextRows, n); }
