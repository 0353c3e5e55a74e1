// The document window's run-time texts.
#include <string>

#include "app/translation/main_text.h"
#include "app/document/mdi_child.h"

namespace {

// Holds the document window's messages and menu wordings in three languages and hands them out by
// number through ChildStr. Each row is the number, then Japanese, English and Chinese. The numbers
// run from 0 to 44 without a gap and callers use them as bare literals, so a row must keep its
// number when its wording changes. Equal wordings may stand under two numbers, as 10 and 20 do,
// and can then be changed separately. Some rows depend on their exact characters: row 6 begins
// with a space, and rows 3 and 4 carry their own line breaks.
constexpr TTextRow kChildTextRows[] = {
    {0, L"ラスタライズ用のメモリが足りません", L"Insufficient memory to rasterize.", L"内存不足，无法栅格化。"},
    {1, L"このファイル形式は上書き保存できません", L"This file format cannot be overwritten.",
     L"无法覆盖保存此文件格式。"},
    {2, L"レイヤー統合状態で保存されますがよろしいですか？", L"Proceed to save a file with merged layers condition?",
     L"将以合并图层的状态保存，确定要继续吗?"},
    {3, L"バックアップに失敗しました\n\n- ディスク容量が不足している\n- ディスクが書き込み禁止になっている\n\n可能性があります",
     L"Failed to backup.\n\nDisk capacity may be insufficient, or a disk may be write-protected.",
     L"未能备份，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入"},
    {4,
     L"保存に失敗しました\n\n- ディスク容量が不足している\n- ディスクが書き込み禁止になっている\n- "
     L"ファイル名が不正である\n\n可能性があります",
     L"Failed to save.\n\nDisk capacity may be insufficient, a disk may be write-protected, or a file name may be "
     L"improper.",
     L"未能保存，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入\n- 文件名错误"},
    {5, L"閉じる前に保存しますか？", L"Save before closing?", L"关闭前要保存吗?"},
    {6, L" (反転)", L" (Invert)", L" (翻转)"},
    {7, L"非表示レイヤーにも適用しますか？", L"Does it apply to hidden layers?", L"也应用到隐藏的图层吗?"},
    {8, L"タイムラプスの保存", L"Save Timelapse", L"保存延时录像"},
    {9, L"メインメモリが逼迫した状態です。緊急処理でメモリの解放を行いました。再度保存を行ってください。",
     L"Main memory is under pressure. Memory was released in emergency processing. Please save again.",
     L"主内存紧张。已通过紧急处理释放了内存。请再次保存。"},
    {10, L"スナップしない", L"Snap Off", L"不对齐"},
    {11, L"平行にスナップ", L"Parallel Snap", L"平行对齐"},
    {12, L"縦横にスナップ", L"Crisscross Snap", L"纵横对齐"},
    {13, L"消失点スナップ", L"Vanishing Point Snap", L"消失点对齐"},
    {14, L"放射状にスナップ", L"Radial Snap", L"放射状对齐"},
    {15, L"同心円にスナップ", L"Circle Snap", L"同心圆对齐"},
    {16, L"曲線にスナップ", L"Curve Snap", L"曲线对齐"},
    {17, L"3Dパースにスナップ", L"3D Snap", L"3D 透视对齐"},
    {18, L"スナップの方向を指定", L"Snap Direction", L"指定对齐方向"},
    {19, L"スナップの中心をここに設定", L"Set Snap Center", L"将对齐中心设在此处"},
    {20, L"スナップしない", L"Snap Off", L"不对齐"},
    {21, L"グリッドでスナップ", L"Grid Snap", L"对齐网格"},
    {22, L"ルーラーでスナップ (cm)", L"Ruler Snap (cm)", L"对齐标尺 (cm)"},
    {23, L"ルーラーでスナップ (mm)", L"Ruler Snap (mm)", L"对齐标尺 (mm)"},
    {24, L"曲線スナップの回転中心をここに設定", L"Set Center of Curve Snap", L"将曲线对齐的旋转中心设在此处"},
    {25, L"曲線スナップの回転中心を解除", L"Clear Center of Curve Snap", L"清除曲线对齐的旋转中心"},
    {26, L"曲線スナップの全長を固定", L"Fix Length of Curve Snap", L"固定曲线对齐的全长"},
    {27, L"コマを横に分割", L"Divide Frame Row", L"横向分割格子"},
    {28, L"コマを縦に分割", L"Divide Frame Column", L"纵向分割格子"},
    {29, L"コマを分割...", L"Divide Frame...", L"分割格子..."},
    {30, L"選択領域の回転・拡縮・移動 (頂点をCtrl ドラッグで自由変形)",
     L"Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)",
     L"旋转・缩放・移动选区 (按住 Ctrl 拖动顶点以自由变换)"},
    {31, L"パース補正", L"Perspective", L"透视校正"},
    {32, L"補間", L"Filtering", L"插值"},
    {33, L"適用", L"Apply", L"应用"},
    {34, L"キャンセル", L"Cancel", L"取消"},
    {35, L"ニアレストネイバー", L"Nearest neighbor", L"最近邻"},
    {36, L"バイリニア (滑らか)", L"Bilinear (Smooth)", L"双线性 (平滑)"},
    {37, L"バイキュービック (シャープ)", L"Bicubic (Sharp)", L"双三次 (锐利)"},
    {38, L"縦分割", L"Column", L"纵向分割"},
    {39, L"横分割", L"Row", L"横向分割"},
    {40, L"移動回転のロック", L"Locking Movement and Rotation", L"锁定移动和旋转"},
    // Rows 41 to 44 have no Chinese wording of their own: Chinese shows the English one.
    {41, L"中央を固定", L"Fix Center", L"Fix Center"},
    {42, L"対角を固定", L"Fix Diagonal", L"Fix Diagonal"},
    {43, L"左右対称", L"Bilateral Symmetry", L"Bilateral Symmetry"},
    {44, L"上下対称", L"Upper and lower symmetry", L"Upper and lower symmetry"},
};

}  // namespace

// The one way from outside to the table above, which is private to this file. TextOfRow picks the
// text, so ChildStr(5) gives "Save before closing?" when English is in use. The result is a string
// of the caller's own: it can be extended with further text without touching the table, but a kept
// copy does not follow a later change of language, so ask again when the text is shown. A new text
// needs a row with the next number, 45, and all three wordings filled in; where a translation is
// lacking, repeat the English one as rows 41 to 44 do.
std::wstring ChildStr(int n) { return TextOfRow(kChildTextRows, n); }
