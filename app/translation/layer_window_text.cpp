// Run-time texts of the layer window and its halftone and property dialogs, the palette window and
// the toolbar.
#include "app/translation/main_text.h"
#include "app/translation/window_text.h"

namespace {

// "%0" is the active layer's name, filled by the layer window.
constexpr TTextRow kLayerRows[] = {
    {0, L"%0 を 1bppレイヤーに変換しますか？", L"Convert %0 to 1bpp layer?", L"确定要将 %0 转换为 1bpp 图层吗?"},
    {1, L"%0 を 8bppレイヤーに変換しますか？", L"Convert %0 to 8bpp layer?", L"确定要将 %0 转换为 8bpp 图层吗?"},
    {2, L"レイヤーカラーを透明度に適用しますか？", L"Apply the layer color to the opacity level?",
     L"确定要将透明度应用到图层颜色吗?"},
    {3, L"%0 を 32bppレイヤーに変換しますか？", L"Convert %0 to 32bpp layer?", L"确定要将 %0 转换为 32bpp 图层吗?"},
    {4, L"%0 の透過部分を不透明化しますか？", L"Opacify the transparent area of %0?", L"确定要将 %0 的透明区域不透明化吗?"},
    {5, L"%0 を前景色で主線に変換 (輝度->透明度化) しますか？",
     L"Convert %0 into the foreground color as a main line (brightness->opacity)?",
     L"确定要用前景色将 %0 转换为墨线(亮度->透明度)吗?"},
    {6, L"%0 のハーフトーンを定着させますか？", L"Stabilize the halftone of %0?", L"确定要将网点应用到 %0 吗?"},
    {7, L"レイヤーを削除しますが、よろしいですか？", L"Proceed to delete the layer?", L"确定要删除下列图层吗?"},
    {8, L"このレイヤー位置には追加できません", L"Cannot add to this layer position", L"无法添加到该图层位置"},
    {9, L"全ての画像", L"All Images", L"所有图片"},
    {10, L"カスタム(&C)...", L"&Custom...", L"定制(&C)..."},
};

// These three rows feed two accessors: LayerHalftoneStr reads them directly, and LayerPropertyStr
// passes its numbers 0 to 2 on to it. A changed wording therefore shows through both. A new row 3
// here would be reached through LayerHalftoneStr only, since LayerPropertyStr already gives 3 to
// its own "Disabled" row.
constexpr TTextRow kLayerHalftoneRows[] = {
    {0, L"網点", L"Dot", L"网点"},
    {1, L"横ライン", L"Row Line", L"横线"},
    {2, L"縦ライン", L"Column Line", L"竖线"},
};

// Rows 0 to 2 come from the halftone dialog's table.
constexpr TTextRow kLayerPropertyRows[] = {
    {3, L"なし", L"Disabled", L"禁用"},
    {4, L"水彩境界", L"WaterColor Edge", L"水彩边界"},
    {5, L"水彩境界 (濁り)", L"WaterColor Edge (Dull)", L"水彩边界 (浑浊)"},
};

// Kept as an array even with one row, because the two-argument TextOfRow takes its row count from
// the array type.
constexpr TTextRow kPaletteRows[] = {
    {0, L"パレット", L"Palette", L"调色板"},
};

// Rows 26 and 27 repeat the English wording in the Chinese column. The lookup never falls back to
// another language, so an empty string there would show as an empty text.
constexpr TTextRow kToolbarRows[] = {
    {0, L"ブラシ", L"Brush", L"画笔"},
    {1, L"消しゴム", L"Eraser", L"橡皮擦"},
    {2, L"ドットブラシ", L"Dot", L"点线"},
    {3, L"スタンプ", L"Stamp", L"图章"},
    {4, L"矩形描画", L"Fill Rect", L"矩形填充"},
    {5, L"楕円描画", L"Fill Ellipse", L"椭圆填充"},
    {6, L"多角形描画", L"Fill Polygon", L"多边形填充"},
    {7, L"ライン描画", L"Fill Line", L"折线"},
    {8, L"フレーム描画", L"Fill Frame", L"格子"},
    {9, L"矩形フレーム描画", L"Fill Frame Rect", L"矩形格子"},
    {10, L"オブジェクト操作", L"Object", L"对象操作"},
    {11, L"フレーム分割", L"Divide Frame", L"分割格子"},
    {12, L"塗りつぶし", L"Bucket", L"填充"},
    {13, L"グラデーション", L"Gradient", L"渐变"},
    {14, L"テキスト", L"Text", L"文本"},
    {15, L"移動", L"Move", L"移动"},
    {16, L"矩形選択", L"Select Rect", L"矩形选框"},
    {17, L"楕円選択", L"Select Ellipse", L"椭圆选框"},
    {18, L"多角形選択", L"Select Polygon", L"多边形选框"},
    {19, L"投げなわ選択", L"Lasso", L"套索"},
    {20, L"自動選択", L"Select Auto", L"魔棒"},
    {21, L"選択ペン", L"Select Pen", L"选择笔"},
    {22, L"スポイト", L"Eyedropper", L"吸管"},
    {23, L"定規", L"Ruler", L"标尺"},
    {24, L"手のひら", L"Hand", L"抓手"},
    {25, L"手のひら (回転)", L"Hand (Rotation)", L"抓手(旋转)"},
    {26, L"歪みブラシ", L"Liquify", L"Liquify"},
    {27, L"投げなわ塗り", L"Fill Lasso", L"Fill Lasso"},
};

}  // namespace

// The "%0" comes back still in the text; nothing is filled in here.
std::wstring LayerStr(int index) { return TextOfRow(kLayerRows, index); }
std::wstring LayerHalftoneStr(int index) { return TextOfRow(kLayerHalftoneRows, index); }
// Joins two tables under one numbering. In English, 1 goes to the halftone table and gives "Row
// Line", while 4 goes to kLayerPropertyRows and gives "WaterColor Edge". Numbers such as -1 or 6
// also go to the second table, match no row and come back empty.
std::wstring LayerPropertyStr(int index) {
  return index >= 0 && index <= 2 ? LayerHalftoneStr(index) : TextOfRow(kLayerPropertyRows, index);
}
std::wstring PaletteStr(int index) { return TextOfRow(kPaletteRows, index); }
std::wstring ToolbarStr(int index) { return TextOfRow(kToolbarRows, index); }
