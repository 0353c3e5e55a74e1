// Run-time texts of the dialogs: new canvas and project, environment, print, export options,
// selection border, pattern rename, the filter dialogs, the gradient editor and the shortcut editor
// with its key capture.
#include "app/translation/main_text.h"
#include "app/translation/window_text.h"

namespace {

// Rows 10 to 20 are also the comic page dialog's rows 0 to 10.
constexpr TTextRow kNewRows[] = {
    {0, L"1bpp (モノクロ)", L"1bpp (Monochrome)", L"1bpp (黑白)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
    {2, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {3, L"Vector", L"Vector", L"矢量"},
    {4, L"透明", L"Transparent", L"透明"},
    {5, L"カラー指定", L"Color", L"指定色"},
    {6, L"テンプレートフォルダに置いたvlp形式のファイルを元に、新規作成します",
     L"Create new from the .vlp file in the template folder", L"以放置于模板文件夹的 vlp 格式文件为原本，新建图像"},
    {10, L"B4 漫画 ( 25.8 x 36.4 cm )", L"B4 Comic ( 25.8 x 36.4 cm )", L"B4 漫画 ( 25.8 x 36.4 cm )"},
    {11, L"A4 漫画 ( 21.0 x 29.8 cm )", L"A4 Comic ( 21.0 x 29.8 cm )", L"A4 漫画 ( 21.0 x 29.8 cm )"},
    {12, L"A5 漫画 ( 18.2 x 25.8 cm )", L"A5 Comic ( 18.2 x 25.8 cm )", L"A5 漫画 ( 18.2 x 25.8 cm )"},
    {13, L"B4 漫画 (見開き)", L"B4 Comic (2-Page Spread)", L"B4 漫画 (跨页)"},
    {14, L"A4 漫画 (見開き)", L"A4 Comic (2-Page Spread)", L"A4 漫画 (跨页)"},
    {15, L"A5 漫画 (見開き)", L"A5 Comic (2-Page Spread)", L"A5 漫画 (跨页)"},
    {19, L"はがき ( 10.0 x 14.8 cm )", L"Japanese Letter", L"明信片 ( 10.0 x 14.8 cm )"},
    {20, L"* カラーマネジメントしない", L"* Do not Color Management", L"* Do not Color Management"},
};

// The paper sizes are not in one run: B4 and A4 are 2 and 3, but A5 is 8, after the colour modes,
// so no fixed offset leads from a size's place in a list to its row. The colour modes repeat
// kNewRows 0 to 3 four places higher: NewStr(1) and NewProjectStr(5) both stand for 8bpp
// (Grayscale). The two copies are separate, so a new wording goes into both.
constexpr TTextRow kNewProjectRows[] = {
    {0, L"右とじ (日本の漫画)", L"Right Side (Bind)", L"右侧装订(日本漫画)"},
    {1, L"左とじ (海外漫画)", L"Left Side (Bind)", L"左侧装订(中美漫画)"},
    {2, L"B4 ( 25.8 x 36.4 cm )", L"B4 ( 25.8 x 36.4 cm )", L"B4 ( 25.8 x 36.4 cm )"},
    {3, L"A4 ( 21.0 x 29.8 cm )", L"A4 ( 21.0 x 29.8 cm )", L"A4 ( 21.0 x 29.8 cm )"},
    {4, L"1bpp (モノクロ)", L"1bpp (Monochrome)", L"1bpp (黑白)"},
    {5, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
    {6, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {7, L"Vector", L"Vector", L"矢量"},
    {8, L"A5 ( 18.2 x 25.8 cm )", L"A5 ( 18.2 x 25.8 cm )", L"A5 ( 18.2 x 25.8 cm )"},
};

// Texts of several settings share this table, in runs: 0 to 2 on folders and saving, 3 and 4 on
// the eraser, 5 and 6 on zoom, 7 to 9 on dragging, with 9 for none. Row 2 spells out the suffix
// _t.png in each language, so the three texts must change together with it.
constexpr TTextRow kEnvRows[] = {
    {0, L"フォルダ名が不適切です", L"The folder name is inappropriate.", L"不当的文件夹名称"},
    {1, L"フォルダを作成し、そこに保存します", L"Create a folder to save a file.", L"将保存于新建的文件夹内"},
    {2, L"ファイル名_t.png として保存します", L"Save a file as filename_t.png.", L"以文件名_t.png 保存"},
    {3, L"現在のブラシ設定のまま消しゴムモード", L"Eraser (Use current brush setting)",
     L"用当前的画笔设置切换到橡皮擦模式"},
    {4, L"一時的に消しゴムツールに切り替える", L"Switch to the Eraser Tool", L"暂时切换到橡皮擦工具"},
    {5, L"固定ズーム", L"Constant Zoom", L"固定缩放"},
    {6, L"スムーズズーム", L"Smooth Zoom", L"平滑缩放"},
    {7, L"上下にドラッグ", L"Up/Down Drag", L"上下拖动"},
    {8, L"左右にドラッグ", L"Left/Right Drag", L"左右拖动"},
    {9, L"無効", L"Disabled", L"失能"},
};

// Row 0 is an error message, so the positions start at 1: upper left is 1 and centre is 2, and a
// list that counts from 0 has to add one.
constexpr TTextRow kPrintOutRows[] = {
    {0, L"プリンタが取得できませんでした", L"Cannot get printer", L"无法获取打印机"},
    {1, L"左上", L"Upper Left", L"左上"},
    {2, L"中央", L"Center", L"中心"},
};

// Colour is 0 and grey is 1, as in kRasterizeOptionRows but not in kNewRows, where colour is 2. A
// number from one dialog therefore cannot be passed to another's function: NewStr(0) is the
// monochrome text, PSDOptionStr(0) the colour one.
constexpr TTextRow kPSDOptionRows[] = {
    {0, L"24/32 bpp (カラー)", L"24/32 bpp (Color)", L"24/32 bpp (彩色)"},
    {1, L"8 bpp (グレースケール)", L"8 bpp (Grayscale)", L"8 bpp (灰度)"},
};

constexpr TTextRow kRasterizeOptionRows[] = {
    {0, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
};

constexpr TTextRow kSelectBorderRows[] = {
    {0, L"内側", L"Inside", L"内侧"},
    {1, L"外側", L"Outside", L"外侧"},
    {2, L"境界線上", L"Boundary Line", L"边界线上"},
};

// Two separate complaints about a name: 0 when it cannot serve as a file name, 1 when that name is
// already taken.
constexpr TTextRow kTextureNameRows[] = {
    {0, L"不正なファイル名です", L"Invalid file name", L"无效的文件名"},
    {1, L"ファイル名が重複しています", L"The file name exists", L"存在重名文件"},
};

// A new method takes the next free number, 5: renumbering the rows would change the text that an
// existing number stands for.
constexpr TTextRow kDitherRows[] = {
    {0, L"ハーフトーン", L"Halftone", L"网点"},
    {1, L"50% を基準に", L"50% Criteria", L"以 50% 为基准"},
    {2, L"順列 (4x4 ディザ)", L"Order (4x4 Dither)", L"顺序 (4x4 仿色)"},
    {3, L"横ライン (4x4 ディザ)", L"Horizontal Line (4x4 Dither)", L"横线 (4x4 仿色)"},
    {4, L"縦ライン (4x4 ディザ)", L"Vertical Line (4x4 Dither)", L"竖线 (4x4 仿色)"},
};

constexpr TTextRow kFilterBalanceRows[] = {
    {0, L"合成", L"Mix", L"混合"},
    {1, L"加算", L"Add", L"添加"},
    {2, L"減算", L"Sub", L"减去"},
};

// RGB reads the same in the three columns and is still written in each, because a row is filled by
// position: leaving one out would move the next text into the wrong language.
constexpr TTextRow kFilterLevelRows[] = {
    {0, L"標準", L"Default", L"标准"},
    {1, L"RGB", L"RGB", L"RGB"},
    {2, L"ガンマ", L"Gamma", L"伽玛"},
};

constexpr TTextRow kFilterMosaicRows[] = {
    {0, L"選択範囲を優先", L"Prioritize Selected Area", L"选区优先"},
    {1, L"正方形をキープ", L"Keep the Square", L"保持正方形"},
};

// The numbers run from 0 to 16 without a gap. The Chinese column repeats the English wording, so a
// change to an English name is made twice.
constexpr TTextRow kWagaraRows[] = {
    {0, L"青海波", L"Sea (Seigaiha)", L"Sea (Seigaiha)"},
    {1, L"菱青海波", L"Sea (Hishi Seigaiha)", L"Sea (Hishi Seigaiha)"},
    {2, L"七宝", L"Sippou", L"Sippou"},
    {3, L"算木崩し", L"Sanki Kuzushi", L"Sanki Kuzushi"},
    {4, L"矢絣", L"Arrow (Yagasuri)", L"Arrow (Yagasuri)"},
    {5, L"矢絣 2", L"Arrow 2 (Yagasuri)", L"Arrow 2 (Yagasuri)"},
    {6, L"鱗", L"Scale (Uroko)", L"Scale (Uroko)"},
    {7, L"千鳥格子", L"Hound's Tooth", L"Hound's Tooth"},
    {8, L"水玉", L"Polka Dot", L"Polka Dot"},
    {9, L"摺疋田", L"Suri Bitta", L"Suri Bitta"},
    {10, L"亀甲", L"Turtle (Kikkou)", L"Turtle (Kikkou)"},
    {11, L"市松", L"Checker Board", L"Checker Board"},
    {12, L"麻の葉", L"Asanoha", L"Asanoha"},
    {13, L"立湧", L"Tatewaku", L"Tatewaku"},
    {14, L"分銅繋ぎ", L"Hundou Tsunagi", L"Hundou Tsunagi"},
    {15, L"紗綾形", L"Sayagata", L"Sayagata"},
    {16, L"檜垣", L"Higaki", L"Higaki"},
};

// The numbers stand in blocks with room between them: 0 to 2 titles, 5 to 7 the delete question, a
// position label and the file filter, 10 to 12 shapes, 15 to 17 spreading, 20 to 25 the curve
// between points, 30 to 32 failures, and from 100 the names of gradients. 110, 118 and 119 have no
// row, so a loop from 100 to 124 meets numbers without a text. Row 7 is a caption and a file mask
// parted by a bar; the mask stays *.vlg in each language.
constexpr TTextRow kGradRows[] = {
    {0, L"グラデーション編集", L"Gradient Edit", L"Gradient Edit"},
    {1, L"グラデーションマップ", L"Gradient Map", L"Gradient Map"},
    {2, L"グラデーション", L"Gradient", L"Gradient"},
    {5, L"本当に削除しますか？", L"Do you really want to delete this?", L"Do you really want to delete this?"},
    {6, L"制御点の位置", L"Control Position", L"Control Position"},
    {7, L"velmio+ グラデーション (*.vlg)|*.vlg", L"velmio+ Gradient (*.vlg)|*.vlg", L"velmio+ Gradient (*.vlg)|*.vlg"},
    {10, L"線形", L"Linear", L"线性"},
    {11, L"放射状", L"Radial", L"径向"},
    {12, L"円錐", L"Conic", L"锥"},
    {15, L"標準", L"Standard", L"固定"},
    {16, L"繰り返し", L"Repeat", L"重复"},
    {17, L"折り返す", L"Reflect", L"镜像"},
    {20, L"なし (フラット)", L"None (Flat)", L"None (Flat)"},
    {21, L"線形", L"Linear", L"Linear"},
    {22, L"Smooth Step (50%)", L"Smooth Step (50%)", L"Smooth Step (50%)"},
    {23, L"Smooth Step (100%)", L"Smooth Step (100%)", L"Smooth Step (100%)"},
    {24, L"Cubic", L"Cubic", L"Cubic"},
    {25, L"Quint", L"Quint", L"Quint"},
    // Failures of the list file and the gradient files; the path follows on the next line.
    {30, L"グラデーションの一覧を読み込めませんでした。元のファイルは次の名前で残しました:",
     L"The gradient list could not be read. The file was kept as:", L"无法读取渐变列表。原文件已保存为:"},
    {31, L"グラデーションファイルを読み込めませんでした:", L"The gradient file could not be read:",
     L"无法读取渐变文件:"},
    {32, L"グラデーションファイルを書き込めませんでした:", L"The gradient file could not be written:",
     L"无法写入渐变文件:"},
    {100, L"黒～前景色～白", L"Black - Fore - White", L"Black - Fore - White"},
    {101, L"前景色～黒～背景色", L"Fore - Black - BG", L"Fore - Black - BG"},
    {102, L"前景色～白～背景色", L"Fore - White - BG", L"Fore - White - BG"},
    {103, L"サインポール", L"Barber Pole", L"Barber Pole"},
    {104, L"サインポール 2", L"Barber Pole 2", L"Barber Pole 2"},
    {105, L"ストライプ (50:50)", L"Stripe (50:50)", L"Stripe (50:50)"},
    {106, L"ストライプ (34:66)", L"Stripe (34:66)", L"Stripe (34:66)"},
    {107, L"ストライプ (25:75)", L"Stripe (25:75)", L"Stripe (25:75)"},
    {108, L"ストライプ (10:90)", L"Stripe (10:90)", L"Stripe (10:90)"},
    {109, L"透明～前景色～透明", L"Transparent - Fore - Transparent", L"Transparent - Fore - Transparent"},
    {111, L"前景色～背景色", L"Foreground - Background", L"Foreground - Background"},
    {112, L"背景色～前景色", L"Background - Foreground", L"Background - Foreground"},
    {113, L"前景色～透明", L"Foreground - Transparent", L"Foreground - Transparent"},
    {114, L"空", L"Sky", L"Sky"},
    {115, L"パステル ストライプ", L"Pastel Stripe", L"Pastel Stripe"},
    {116, L"ランダム", L"Random", L"Random"},
    {117, L"スペクトル", L"Spectrum", L"Spectrum"},
    {120, L"チョコミント", L"Chocolate Mint", L"Chocolate Mint"},
    {121, L"モンブラン", L"Mont Blanc", L"Mont Blanc"},
    {122, L"抹茶", L"Matcha", L"Matcha"},
    {123, L"オランジェット", L"Orangette", L"Orangette"},
    {124, L"赤ワイン", L"Red Wine", L"Red Wine"},
};

constexpr TTextRow kShortcutRows[] = {
    {0, L"本当に初期化しますか", L"Are you sure you want to initialize?", L"您确定要初始化吗?"},
};

// A number counts within one table only: 0 is the doubled key here and the reset question in
// kShortcutRows.
constexpr TTextRow kShortcutInputRows[] = {
    {0, L"キーが重複しています", L"Key is duplicated.", L"按键有重复"},
};

// The command categories, in the order of the shortcut table's category numbers.
constexpr TTextRow kShortcutMenuRows[] = {
    {0, L"ファイル", L"File", L"文件"},   {1, L"編集", L"Edit", L"编辑"},     {2, L"選択範囲", L"Select", L"选择"},
    {3, L"フィルタ", L"Filter", L"滤镜"}, {4, L"表示", L"View", L"视图"},     {5, L"スナップ", L"Snap", L"对齐"},
    {6, L"カラー", L"Color", L"颜色"},    {7, L"ツール", L"Tool", L"工具"},   {8, L"レイヤー", L"Layer", L"图层"},
    {9, L"ブラシ", L"Brush", L"画笔"},
};

}  // namespace

// These functions are the only way to the tables, which are local to this unit. The array is
// passed without a count, so a new row needs no change here.
std::wstring NewStr(int index) { return TextOfRow(kNewRows, index); }
std::wstring NewProjectStr(int index) { return TextOfRow(kNewProjectRows, index); }
std::wstring EnvStr(int index) { return TextOfRow(kEnvRows, index); }
std::wstring PrintOutStr(int index) { return TextOfRow(kPrintOutRows, index); }
std::wstring PSDOptionStr(int index) { return TextOfRow(kPSDOptionRows, index); }
std::wstring RasterizeOptionStr(int index) { return TextOfRow(kRasterizeOptionRows, index); }
std::wstring SelectBorderStr(int index) { return TextOfRow(kSelectBorderRows, index); }
std::wstring TextureNameStr(int index) { return TextOfRow(kTextureNameRows, index); }
std::wstring DitherStr(int index) { return TextOfRow(kDitherRows, index); }
std::wstring FilterBalanceStr(int index) { return TextOfRow(kFilterBalanceRows, index); }
std::wstring FilterLevelStr(int index) { return TextOfRow(kFilterLevelRows, index); }
std::wstring FilterMosaicStr(int index) { return TextOfRow(kFilterMosaicRows, index); }
std::wstring WagaraStr(int index) { return TextOfRow(kWagaraRows, index); }
// Linear is two rows: number 10 is the shape and has a Chinese wording, number 21 is the curve and
// repeats the English one.
std::wstring GradStr(int index) { return TextOfRow(kGradRows, index); }
std::wstring ShortcutStr(int index) { return TextOfRow(kShortcutRows, index); }
std::wstring ShortcutInputStr(int index) { return TextOfRow(kShortcutInputRows, index); }
// Takes a category number of the shortcut table, from 0 for File to 9 for Brush; a new category
// needs a row with its number.
std::wstring ShortcutMenuStr(int index) { return TextOfRow(kShortcutMenuRows, index); }
