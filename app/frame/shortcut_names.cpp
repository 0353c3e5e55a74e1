/*
 * Gives the display name of a shortcut command in the current language, from its group and row
 * number. The texts sit in one constant table per group; kScTables turns the group number into a
 * table, and ShortcutCommandName picks the row there and then the text for the language. Both
 * numbers are used directly as array indexes, so the order of the groups and of the rows within
 * them must match the numbers callers pass. Numbers out of range give an empty string.
 */
#include "app/frame/shortcut_names.h"

#include "app/translation/main_text.h"
#include "dizov/model/message_text.h"

namespace {

// Rows in row-number order; a null Chinese text falls back to the English one.
constexpr TTextRow kScFileRows[] = {
    {0, L"新規作成", L"New", L"新建"},
    {1, L"新規プロジェクト", L"New Project", L"新建项目"},
    {2, L"クリップボードから新規作成", L"New via Clipboard", L"从剪贴板新建"},
    {3, L"開く", L"Open", L"打开"},
    {4, L"保存", L"Save", L"保存"},
    {5, L"名前を付けて保存", L"Save As", L"另存为"},
    {6, L"閉じる", L"Close", L"关闭"},
    {7, L"新規作成 (ラスタライズ)", L"New Image (Rasterize)", L"新建图像 (栅格化)"},
    {8, L"クリップボードへ (ラスタライズ)", L"To Clipboard (Rasterize)", L"复制到剪贴板 (栅格化)"},
    {9, L"印刷", L"Print", L"打印"},
    {10, L"環境設定", L"Settings", L"设置"},
    {11, L"タイムラプスの録画を開始", L"Start Timelapse Recording", L"开始录制延时视频"},
    {12, L"タイムラプスの録画を終了", L"End Timelapse Recording", L"结束录制延时视频"},
};

// The lookup goes by position and does not read the leading number, so a row put in the middle
// would shift the names of those after it. Row 18 repeats the English text as its Chinese one and
// so does not need the fallback.
constexpr TTextRow kScEditRows[] = {
    {0, L"元に戻す", L"Undo", L"撤销"},
    {1, L"やり直し", L"Redo", L"重做"},
    {2, L"切り取り", L"Cut", L"剪切"},
    {3, L"コピー", L"Copy", L"复制"},
    {4, L"貼り付け", L"Paste", L"粘贴"},
    {5, L"塗りつぶし", L"Fill", L"填充"},
    {6, L"パターン塗りつぶし", L"Fill Pattern", L"图案填充"},
    {7, L"クリア", L"Clear", L"清除"},
    {8, L"トリミング", L"Crop", L"裁剪"},
    {9, L"画像解像度", L"Image Size", L"图像大小"},
    {10, L"キャンバスサイズ", L"Canvas Size", L"画布大小"},
    {11, L"左90度回転", L"Rotate Left (90 deg)", L"向左旋转 (90度)"},
    {12, L"右90度回転", L"Rotate Right (90 deg)", L"向右旋转 (90度)"},
    {13, L"180度回転", L"Rotate 180 deg", L"旋转180度"},
    {14, L"左右反転", L"Flip Horizontally", L"水平翻转"},
    {15, L"上下反転", L"Flip Vertically", L"垂直翻转"},
    {16, L"レイヤーの統合", L"Merge Layer", L"合并图层"},
    {17, L"下書きレイヤーを全て削除", L"Delete Draft Layer", L"删除草稿图层"},
    {18, L"貫通クリア", L"Clear Through", L"Clear Through"},
};

constexpr TTextRow kScSelectRows[] = {
    {0, L"すべて選択", L"All", L"全选"},
    {1, L"選択解除", L"Deselect", L"取消选择"},
    {2, L"選択範囲の反転", L"Invert", L"反选"},
    {3, L"選択範囲の拡張", L"Expand", L"扩展"},
    {4, L"選択範囲の縮小", L"Contract", L"收缩"},
    {5, L"ガウスぼかし", L"Gaussian", L"高斯模糊"},
    {6, L"最小矩形", L"Minimum Rect", L"最小矩形"},
    {7, L"変形", L"Transform", L"变形"},
    {8, L"メッシュ変形", L"Mesh Transform", L"网格变形"},
    {9, L"境界を描画", L"Draw Border", L"描边"},
};

// The order differs from that of the menu names in RowNames: FilterRetryItem leads the filter rows
// there, while Last Filter is row 19 here, at the end.
constexpr TTextRow kScFilterRows[] = {
    {0, L"レベル補正", L"Levels", L"色阶"},
    {1, L"トーンカーブ", L"Tonecurve", L"色调曲线"},
    {2, L"チャンネル増幅", L"Channel Amplifier", L"通道放大"},
    {3, L"ARGB変換", L"ARGB Transform", L"ARGB变换"},
    {4, L"色相", L"Hue", L"色相"},
    {5, L"カラーバランス", L"Color Balance", L"色彩平衡"},
    {6, L"モノクロ (Y)", L"Monochrome (Y)", L"黑白 (Y)"},
    {7, L"モノクロ (RGB)", L"Monochrome (RGB)", L"黑白 (RGB)"},
    {8, L"ポスタリゼーション", L"Posterization", L"色调分离"},
    {9, L"ガウスぼかし", L"Gaussian Blur", L"高斯模糊"},
    {10, L"モーションブラー", L"Motion Blur", L"动态模糊"},
    {11, L"放射状ブラー", L"Radial Blur", L"径向模糊"},
    {12, L"モザイク", L"Mosaic", L"马赛克"},
    {13, L"ノイズ", L"Noise", L"杂色"},
    {14, L"集中線", L"Radial Lines", L"集中线"},
    {15, L"流線", L"Parallel Lines", L"流线"},
    {16, L"ウニフラッシュ", L"Sea Urchin Lines", L"密集式闪光"},
    {17, L"雲", L"Cloud", L"云彩"},
    {18, L"砂", L"Sand", L"沙子"},
    {19, L"前回のフィルタ", L"Last Filter", L"上次滤镜"},
};

// Of the fixed zooms, 100% alone has a row, so a row number cannot be worked out from the list of
// view commands in RowNames.
constexpr TTextRow kScViewRows[] = {
    {0, L"拡大", L"Zoom In", L"放大"},
    {1, L"縮小", L"Zoom Out", L"缩小"},
    {2, L"画面に合わせる", L"Adjust", L"适应窗口"},
    {3, L"表示倍率設定 100%", L"Set Zoom 100%", L"缩放倍率 100%"},
    {4, L"左回転", L"Rotate Left", L"向左旋转"},
    {5, L"回転・反転の初期化", L"Reset Rotation/Flip", L"重置旋转/翻转"},
    {6, L"右回転", L"Rotate Right", L"向右旋转"},
    {7, L"左右反転", L"Flip (Mirror)", L"水平翻转"},
    {8, L"定規を表示", L"Show Ruler", L"显示标尺"},
    {9, L"グリッドを表示", L"Show Grid", L"显示网格"},
    {10, L"ピクセルグリッドを表示", L"Show Pixel Grid", L"显示像素网格"},
    {11, L"背景を透明に", L"Transparent Background", L"透明背景"},
    {12, L"背景色", L"Background Color", L"背景色"},
    {13, L"アニメーションモード", L"Animation Mode", L"动画模式"},
    {14, L"アクティブレイヤーのみ表示", L"Show only Active Layer", L"仅显示当前图层"},
};

constexpr TTextRow kScSnapRows[] = {
    {0, L"Off", L"Off", L"Off"},
    {1, L"平行線スナップ", L"Parallel", L"平行线尺"},
    {2, L"十字線スナップ", L"Crisscross", L"十字线尺"},
    {3, L"消失点スナップ", L"Vanishing Point", L"消失点尺"},
    {4, L"放射線スナップ", L"Radial", L"放射线尺"},
    {5, L"同心円スナップ", L"Circle", L"同心圆尺"},
    {6, L"曲線スナップ", L"Curve", L"曲线尺"},
    {7, L"3Dパーススナップ", L"3D Perspective", L"3D透视尺"},
    {8, L"グリッド", L"Grid", L"网格"},
    {9, L"cm", L"cm", L"cm"},
    {10, L"mm", L"mm", L"mm"},
    {11, L"曲線を描く", L"Draw Curve", L"绘制曲线"},
    {12, L"曲線を描く (入り抜き)", L"Draw Curve (FadeIn/Out)", L"绘制曲线 (入笔/出笔)"},
    {13, L"ブラシスナップの保存", L"Save", L"保存对齐设置"},
};

constexpr TTextRow kScColorRows[] = {
    {0, L"初期化", L"Initialize", L"初始化"},
    {1, L"前景色と背景色を入れ替え", L"Exchange Fore/BG", L"交换前景色/背景色"},
    {2, L"前景色/背景色", L"Fore/BG", L"前景色/背景色"},
    {3, L"透明色 (ブラシ)", L"Transparent (Brush)", L"透明色 (画笔)"},
    {4, L"前景色/透明色の切り替え", L"Toggle Fore/Transparent", L"切换前景色/透明色"},
};

// Rows 17 and 18 have no Chinese text, so row 17 reads Add (Mask/8bpp) in that language. Null is
// allowed in that column alone: the Japanese and English texts go into a wstring untested, and
// building one from a null pointer is undefined behaviour.
constexpr TTextRow kScLayerRows[] = {
    {0, L"追加 (1bpp)", L"Add (1bpp)", L"添加 (1bpp)"},
    {1, L"追加 (8bpp)", L"Add (8bpp)", L"添加 (8bpp)"},
    {2, L"追加 (32bpp)", L"Add (32bpp)", L"添加 (32bpp)"},
    {3, L"追加 (ベクター)", L"Add (Vector)", L"添加 (矢量)"},
    {4, L"追加 (フォルダ)", L"Add (Folder)", L"添加 (文件夹)"},
    {5, L"複製", L"Duplicate", L"复制"},
    {6, L"ラスタライズ", L"Rasterize", L"栅格化"},
    {7, L"マスク", L"Mask", L"蒙版"},
    {8, L"マスクの反転", L"Invert Mask", L"反转蒙版"},
    {9, L"下のレイヤーに結合", L"Merge Down", L"向下合并"},
    {10, L"フォルダを結合", L"Merge Folder", L"合并文件夹"},
    {11, L"描画色をレイヤーカラーに", L"Fore Color to Layer Color", L"前景色转为图层颜色"},
    {12, L"レイヤーカラーを描画色に", L"Layer Color to Fore Color", L"图层颜色转为前景色"},
    {13, L"透明度を保護 (プロパティ)", L"Lock Alpha (Property)", L"锁定透明度 (属性)"},
    {14, L"クリッピング (プロパティ)", L"Clipping (Property)", L"剪贴蒙版 (属性)"},
    {15, L"ロック (プロパティ)", L"Lock (Property)", L"锁定 (属性)"},
    {16, L"プロパティ", L"Property", L"属性"},
    {17, L"追加・マスク (8bpp)", L"Add (Mask/8bpp)", nullptr},
    {18, L"追加・ステンシル (8bpp)", L"Add (Stencil/8bpp)", nullptr},
};

constexpr TTextRow kScBrushRows[] = {
    {0, L"前のブラシ", L"Prev Brush", L"上一个画笔"},
    {1, L"次のブラシ", L"Next Brush", L"下一个画笔"},
    {2, L"サイズを大きく", L"Large Size", L"增大尺寸"},
    {3, L"サイズを小さく", L"Small Size", L"减小尺寸"},
};

// Pointer and length together let tables of different lengths stand in one array. The struct owns
// nothing; it points at the constant arrays above. A count of 0 marks a group without names here,
// whose rows may then be null.
struct TScTable {
  const TTextRow* rows;
  int count;
};

// N is deduced from the array, so the count follows when a row is added: kScBrushRows gives 4. The
// reference parameter is what keeps the length, which a plain pointer would lose.
template <size_t N>
constexpr TScTable ScTable(const TTextRow (&rows)[N]) {
  return {rows, int(N)};
}

// By group number; the tool group takes the toolbar's names.
constexpr TScTable kScTables[] = {
    ScTable(kScFileRows), ScTable(kScEditRows), ScTable(kScSelectRows), ScTable(kScFilterRows),
    ScTable(kScViewRows), ScTable(kScSnapRows), ScTable(kScColorRows),  {nullptr, 0},
    ScTable(kScLayerRows), ScTable(kScBrushRows),
};

}  // namespace

// Group 1, row 2 leads to the third row of kScEditRows: 切り取り for language 0, 剪切 for 2 and Cut for
// other values.
std::wstring ShortcutCommandName(int group, int row) {
  if (group < 0 || group >= int(std::size(kScTables))) return {};
  const TScTable& table = kScTables[group];
  // Group 7 has a count of 0, so any row number ends here before the null rows pointer is used.
  // Group 9 has rows 0 to 3, so row 4 gives an empty name.
  if (row < 0 || row >= table.count) return {};
  const TTextRow& r = table.rows[row];
  const int language = kelm::SLocale();
  if (language == 0) return r.japanese;
  if (language == 2 && r.chinese != nullptr) return r.chinese;
  return r.english;
}
