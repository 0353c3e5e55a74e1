// The windows' run-time text tables: which rows hold text in each language, worked values of every
// table in the three languages, the forwarding and placeholder tables, and texts that must not
// appear (the working name, a tablet interface, carriage returns, untranslated copies).
#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <cwctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/translation/main_text.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/model/message_text.h"

namespace velmio_test {
namespace {

using RunTextFn = std::wstring (*)(int);

// Pairs one table function with the rows it has to fill. The ranges claim absence as much as
// presence: a probed row outside them must come back as an empty string. The tests that walk the
// whole list rely on them, so a new row in a table needs its range widened here as well.
struct RunTextTable {
  const char* name;
  RunTextFn fn;
  std::vector<std::pair<int, int>> rows;  // inclusive ranges of the rows that hold text
};

// Every table with the rows that hold text, in all three languages.
const RunTextTable kRunTextTables[] = {
    {"MainStr", MainStr, {{4, 6}, {12, 48}, {50, 53}, {60, 66}, {90, 95}}},
    {"ChildStr", ChildStr, {{0, 44}}},
    {"ControlStr", ControlStr, {{0, 8}, {10, 16}, {20, 26}, {30, 35}, {40, 42}, {50, 54}, {60, 63}}},
    {"AlignStr", AlignStr, {{0, 0}}},
    {"BrushStr", BrushStr, {{0, 25}, {30, 42}, {50, 54}, {60, 72}}},
    {"BrushControlStr", BrushControlStr, {{0, 5}}},
    {"BrushDesignStr", BrushDesignStr, {{0, 16}, {20, 21}, {30, 33}, {40, 42}, {50, 52}}},
    {"ColorManagementStr", ColorManagementStr, {{0, 3}, {10, 15}}},
    {"LayerStr", LayerStr, {{0, 10}}},
    {"LayerHalftoneStr", LayerHalftoneStr, {{0, 2}}},
    {"LayerPropertyStr", LayerPropertyStr, {{0, 5}}},
    {"PaletteStr", PaletteStr, {{0, 0}}},
    {"ToolbarStr", ToolbarStr, {{0, 27}}},
    {"ObjectStr", ObjectStr, {{0, 5}}},
    {"Object3DStr", Object3DStr, {{0, 17}, {20, 22}}},
    {"ObjectComicStr", ObjectComicStr, {{0, 5}, {9, 10}}},
    {"ObjectTextStr", ObjectTextStr, {{0, 2}}},
    {"ProjectStr", ProjectStr, {{0, 4}}},
    {"ProjectDeleteStr", ProjectDeleteStr, {{0, 2}}},
    {"ProjectExportStr", ProjectExportStr, {{0, 3}}},
    {"ProjectWebStr", ProjectWebStr, {{0, 1}}},
    {"NewStr", NewStr, {{0, 6}, {10, 15}, {19, 20}}},
    {"NewProjectStr", NewProjectStr, {{0, 8}}},
    {"EnvStr", EnvStr, {{0, 9}}},
    {"PrintOutStr", PrintOutStr, {{0, 2}}},
    {"PSDOptionStr", PSDOptionStr, {{0, 1}}},
    {"RasterizeOptionStr", RasterizeOptionStr, {{0, 1}}},
    {"SelectBorderStr", SelectBorderStr, {{0, 2}}},
    {"TextureNameStr", TextureNameStr, {{0, 1}}},
    {"DitherStr", DitherStr, {{0, 4}}},
    {"FilterBalanceStr", FilterBalanceStr, {{0, 2}}},
    {"FilterLevelStr", FilterLevelStr, {{0, 2}}},
    {"FilterMosaicStr", FilterMosaicStr, {{0, 1}}},
    {"WagaraStr", WagaraStr, {{0, 16}}},
    {"GradStr", GradStr, {{0, 2}, {5, 7}, {10, 12}, {15, 17}, {20, 25}, {30, 32}, {100, 109}, {111, 117}, {120, 124}}},
    {"ShortcutStr", ShortcutStr, {{0, 0}}},
    {"ShortcutInputStr", ShortcutInputStr, {{0, 0}}},
    {"ShortcutMenuStr", ShortcutMenuStr, {{0, 9}}},
};

// Rows are looked for well past the last one of any table.
constexpr int kRunTextFirstProbe = -30;
// The highest row listed above is 124, in GradStr, so the scan runs 136 rows past it and 30 below
// zero. A stray text beyond 260 would go unnoticed, apart from the few values near the limits of
// int that are checked separately.
constexpr int kRunTextLastProbe = 260;

// Calls the table once for each of the 291 indices from -30 to 260 and keeps those that give text.
// The result belongs to the language set at the time of the call, so the caller has to call
// SetSLocale first.
std::set<int> RunTextRowsWithText(RunTextFn fn) {
  std::set<int> rows;
  for (int i = kRunTextFirstProbe; i <= kRunTextLastProbe; ++i) {
    if (!fn(i).empty()) rows.insert(i);
  }
  return rows;
}

// Turns the ranges into the same kind of set that the scan returns, so the two can be compared
// directly. Both ends count: {4, 6} gives 4, 5 and 6, and {0, 0} gives the single row 0. Ranges
// that overlap would merge without harm.
std::set<int> RunTextExpand(const std::vector<std::pair<int, int>>& ranges) {
  std::set<int> rows;
  for (auto [first, last] : ranges) {
    for (int i = first; i <= last; ++i) rows.insert(i);
  }
  return rows;
}

// The language and the parameter slots are global state that outlives a test, so the fixture
// cleans up on both sides. SetUp does not choose a language: a test has to call SetSLocale before
// it reads a text.
class WindowText : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value left in a slot by an earlier test would show up in ProjectDeleteStr, which fills its
    // marks from these slots.
    for (int slot = 0; slot < 3; ++slot) kelm::SParam(slot, L"");
  }
  void TearDown() override {
    for (int slot = 0; slot < 3; ++slot) kelm::SParam(slot, L"");
    // Tests that run later in the same process may expect English texts without asking for them.
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  }
};

// Compares whole sets of rows rather than single cells, so a missing text and an unexpected one
// both fail, and the message names the table and the language code.
TEST_F(WindowText, RowsHoldingTextAreTheIndexOfEachTable) {
  // Guards the list itself: a table dropped by accident would otherwise just go untested. Adding a
  // table means raising this number.
  EXPECT_EQ(std::size(kRunTextTables), 38u);
  for (int code : {0, 1, 2}) {
    kelm::SetSLocale(code);
    for (const RunTextTable& t : kRunTextTables) {
      EXPECT_EQ(RunTextRowsWithText(t.fn), RunTextExpand(t.rows)) << t.name << " code " << code;
      // Rows near the limits of int catch index arithmetic that overflows. ObjectComicStr row i
      // matches NewStr row i + 10, for example, and INT_MAX - 5 plus 10 no longer fits in an int.
      for (int far : {INT_MIN, INT_MIN + 5, INT_MAX - 5, INT_MAX}) EXPECT_EQ(t.fn(far), L"") << t.name << " " << far;
    }
  }
  // Another language code finds only the names of the 3D scene's objects, which have no language.
  for (int code : {3, -1, 100}) {
    kelm::SetSLocale(code);
    for (const RunTextTable& t : kRunTextTables) {
      // The table is recognised by its function pointer. Of its rows 0 to 17 and 20 to 22, just 12
      // to 17 survive an unknown language code; for the other tables the expected set is empty.
      const std::set<int> want = t.fn == Object3DStr ? RunTextExpand({{12, 17}}) : std::set<int>{};
      EXPECT_EQ(RunTextRowsWithText(t.fn), want) << t.name << " code " << code;
    }
  }
}

// One expected cell. The code is the number handed to SetSLocale: 0 gives the Japanese texts, 1
// the English and 2 the Chinese. An empty text states that the row must hold nothing, as for
// MainStr row 7, which lies in the gap between 6 and 12.
struct RunTextValue {
  RunTextFn fn;
  int code;
  int row;
  const wchar_t* text;
};

// Worked values: every table in each language, and the edge cases of each window family.
const RunTextValue kRunTextValues[] = {
    // The frame.
    {MainStr, 1, 7, L""},
    {MainStr, 1, -1, L""},
    {MainStr, 1, 67, L""},
    {MainStr, 1, 32, L"File does not exist"},
    {MainStr, 2, 60, L"Color Management could not be done"},
    {MainStr, 1, 4, L"Hide Windows Temporary"},
    {MainStr, 0, 4, L"ウィンドウを一時的に隠す(&T)"},
    {MainStr, 2, 4, L"隐藏面板(&T)"},
    {MainStr, 1, 6, L"The file is locked by other user. \n Continue?"},
    {MainStr, 2, 6, L"文件被其他用户锁定了。\n您确定要继续吗?"},
    {MainStr, 0, 21, L"色情報を無視しますか？ (省メモリ化)\n\n白が透明として扱われます"},
    {MainStr, 1, 14, L"Pro Comic"},
    {MainStr, 1, 17, L"Doujin Comic (2-Page Spread)"},
    {MainStr, 0, 17, L"同人誌用 (見開き)"},
    {MainStr, 1, 23, L"Pen Tablet is not connected"},
    {MainStr, 1, 47,
     L"In order to update the language setting, the program will be closed.  Please restart the program after "
     L"closing."},
    {MainStr, 0, 46, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)"},
    {MainStr, 2, 52, L"已禁用自动保存(内存不足)\n\n应用程序的稳定性会显著下降"},
    {MainStr, 0, 53, L"自動保存されている画像を復旧しますか？"},
    {MainStr, 1, 63, L"Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
    {MainStr, 0, 63, L"「表示」メニューからCMYKソフトプルーフを有効にし、CMYKプレビューを行ってください"},
    {MainStr, 2, 65, L"Layer data is missing"},
    {MainStr, 2, 66, L"检测到该图层的父子关系异常。您想修复图层状态吗？ \n\n（图层位置可能会移动）"},
    {MainStr, 0, 40, L"プロジェクト"},
    {MainStr, 2, 41, L"图像文件"},
    {MainStr, 0, 39, L"未設定"},
    // The document window.
    {ChildStr, 0, 6, L" (反転)"},
    {ChildStr, 1, 6, L" (Invert)"},
    {ChildStr, 2, 6, L" (翻转)"},
    {ChildStr, 2, 3, L"未能备份，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入"},
    {ChildStr, 1, 4,
     L"Failed to save.\n\nDisk capacity may be insufficient, a disk may be write-protected, or a file name may be "
     L"improper."},
    {ChildStr, 0, 5, L"閉じる前に保存しますか？"},
    {ChildStr, 0, 10, L"スナップしない"},
    {ChildStr, 0, 20, L"スナップしない"},
    {ChildStr, 1, 20, L"Snap Off"},
    {ChildStr, 0, 29, L"コマを分割..."},
    {ChildStr, 1, 29, L"Divide Frame..."},
    {ChildStr, 0, 41, L"中央を固定"},
    {ChildStr, 2, 41, L"Fix Center"},
    {ChildStr, 2, 44, L"Upper and lower symmetry"},
    {ChildStr, 1, 45, L""},
    // Tool windows.
    {ControlStr, 2, 0, L"仿制图章"},
    {ControlStr, 0, 33, L" (鏡像)"},
    {ControlStr, 1, 35, L" (Half Drop)"},
    {ControlStr, 2, 35, L" (Half Drop)"},
    {ControlStr, 1, 51, L"contraction"},
    {ControlStr, 0, 63, L"全て"},
    {ControlStr, 1, 9, L""},
    {AlignStr, 0, 0, L"スナップ:"},
    {AlignStr, 1, 0, L"Snap:"},
    {AlignStr, 2, 0, L"对齐:"},
    {BrushStr, 1, 13, L"Overwrite the file?\n\n"},
    {BrushStr, 2, 13, L"要替换它吗?\n\n"},
    {BrushStr, 0, 16, L"ブラシ画像 (*.bmp;*.png;*.jpg;*.vlp)|*.bmp;*.png;*.jpg;*.jpeg;*.vlp"},
    {BrushStr, 1, 15, L"Brush Scrpt (*.bs)|*.bs"},
    {BrushStr, 2, 32, L"手排线"},
    {BrushStr, 0, 51, L"(ソフト)"},
    {BrushStr, 1, 51, L"(Soft)"},
    {BrushStr, 2, 72, L"Star3"},
    {BrushControlStr, 0, 5, L"クリック＆ホールドでサイズ一覧の表示"},
    {BrushControlStr, 1, 3, L"Min Width"},
    {BrushControlStr, 2, 0, L"已经重设大小"},
    {BrushDesignStr, 0, 14, L"ローラー (リボン)"},
    {BrushDesignStr, 1, 33, L"BG Color"},
    {BrushDesignStr, 2, 32, L"固定色"},
    {BrushDesignStr, 2, 52, L"Drawn Lettering"},
    {BrushDesignStr, 0, 17, L""},
    {ColorManagementStr, 2, 0, L"Perceptual"},
    {ColorManagementStr, 0, 10, L"[ RGBプロファイルを選択 ]"},
    {ColorManagementStr, 1, 15,
     L"It is necessary to adjust the color of the display and link the ICC profile to the display"},
    // Layer, palette and toolbar windows.
    {LayerStr, 0, 5, L"%0 を前景色で主線に変換 (輝度->透明度化) しますか？"},
    {LayerStr, 1, 4, L"Opacify the transparent area of %0?"},
    {LayerStr, 2, 10, L"定制(&C)..."},
    {LayerHalftoneStr, 0, 1, L"横ライン"},
    {LayerHalftoneStr, 1, 2, L"Column Line"},
    {LayerHalftoneStr, 2, 0, L"网点"},
    {LayerPropertyStr, 0, 1, L"横ライン"},
    {LayerPropertyStr, 0, 3, L"なし"},
    {LayerPropertyStr, 1, 5, L"WaterColor Edge (Dull)"},
    {LayerPropertyStr, 2, 4, L"水彩边界"},
    {PaletteStr, 0, 0, L"パレット"},
    {PaletteStr, 1, 0, L"Palette"},
    {PaletteStr, 2, 0, L"调色板"},
    {ToolbarStr, 2, 26, L"Liquify"},
    {ToolbarStr, 2, 27, L"Fill Lasso"},
    {ToolbarStr, 0, 25, L"手のひら (回転)"},
    {ToolbarStr, 1, 20, L"Select Auto"},
    // Object and project windows.
    {ObjectStr, 0, 4, L"拡大縮小 (位置固定)"},
    {ObjectStr, 1, 5, L"Failed to open file"},
    {ObjectStr, 2, 1, L"图层信息(位图)"},
    {Object3DStr, 0, 12, L"Stage"},
    {Object3DStr, 2, 17, L"Stairway"},
    {Object3DStr, 3, 12, L"Stage"},
    {Object3DStr, -1, 15, L"Camera"},
    {Object3DStr, 3, 0, L""},
    {Object3DStr, 1, 4, L"Rotate: "},
    {Object3DStr, 0, 10, L"距離: "},
    {Object3DStr, 2, 11, L"旋转角度: "},
    {Object3DStr, 2, 20, L"摄影机操作: 空格+拖动以旋转，空格+右键拖动以移动，空格+Ctrl+上下拖动以缩放"},
    {ObjectComicStr, 2, 0, L"B4 漫画 ( 25.8 x 36.4 cm )"},
    {ObjectComicStr, 1, 0, L"B4 Comic ( 25.8 x 36.4 cm )"},
    {ObjectComicStr, 2, 5, L"A5 漫画 (跨页)"},
    {ObjectComicStr, 2, 6, L""},
    {ObjectComicStr, 1, 9, L"Japanese Letter"},
    {ObjectComicStr, 0, 9, L"はがき ( 10.0 x 14.8 cm )"},
    {ObjectComicStr, 2, 10, L"* Do not Color Management"},
    {ObjectTextStr, 0, 1, L"中央揃え"},
    {ObjectTextStr, 1, 2, L"Right"},
    {ObjectTextStr, 2, 0, L"左对齐"},
    {ProjectStr, 0, 0, L"ファイルを上書きしてしまいますが、よろしいですか？"},
    {ProjectStr, 0, 1, L"ファイルを上書きしますが、よろしいですか？"},
    {ProjectStr, 1, 1, L"Proceed to overwrite the file?"},
    {ProjectStr, 2, 0, L"确定要覆盖文件吗?"},
    {ProjectStr, 2, 1, L"确定要覆盖文件吗?"},
    {ProjectDeleteStr, 0, 2, L"未作成"},
    {ProjectDeleteStr, 1, 2, L"Uncreated"},
    {ProjectDeleteStr, 2, 2, L"未创建"},
    {ProjectExportStr, 0, 3, L"隠しノンブル"},
    {ProjectExportStr, 1, 1, L"Outside"},
    {ProjectExportStr, 2, 2, L"内侧"},
    {ProjectWebStr, 0, 1, L"8bpp (グレースケール)"},
    {ProjectWebStr, 1, 0, L"32bpp (Color)"},
    {ProjectWebStr, 2, 0, L"32bpp (彩色)"},
    // Dialogs and the shortcut editor.
    {NewStr, 0, 3, L"Vector"},
    {NewStr, 2, 3, L"矢量"},
    {NewStr, 1, 6, L"Create new from the .vlp file in the template folder"},
    {NewStr, 1, 13, L"B4 Comic (2-Page Spread)"},
    {NewStr, 2, 13, L"B4 漫画 (跨页)"},
    {NewStr, 0, 13, L"B4 漫画 (見開き)"},
    {NewStr, 2, 11, L"A4 漫画 ( 21.0 x 29.8 cm )"},
    {NewProjectStr, 0, 1, L"左とじ (海外漫画)"},
    {NewProjectStr, 1, 8, L"A5 ( 18.2 x 25.8 cm )"},
    {NewProjectStr, 2, 7, L"矢量"},
    {EnvStr, 0, 2, L"ファイル名_t.png として保存します"},
    {EnvStr, 1, 9, L"Disabled"},
    {EnvStr, 2, 9, L"失能"},
    {PrintOutStr, 0, 0, L"プリンタが取得できませんでした"},
    {PrintOutStr, 1, 1, L"Upper Left"},
    {PrintOutStr, 2, 2, L"中心"},
    {PSDOptionStr, 0, 0, L"24/32 bpp (カラー)"},
    {PSDOptionStr, 1, 1, L"8 bpp (Grayscale)"},
    {PSDOptionStr, 2, 0, L"24/32 bpp (彩色)"},
    {RasterizeOptionStr, 0, 1, L"8bpp (グレースケール)"},
    {RasterizeOptionStr, 1, 0, L"32bpp (Color)"},
    {RasterizeOptionStr, 2, 1, L"8bpp (灰度)"},
    {SelectBorderStr, 0, 2, L"境界線上"},
    {SelectBorderStr, 1, 0, L"Inside"},
    {SelectBorderStr, 2, 1, L"外侧"},
    {TextureNameStr, 0, 1, L"ファイル名が重複しています"},
    {TextureNameStr, 1, 0, L"Invalid file name"},
    {TextureNameStr, 2, 1, L"存在重名文件"},
    {DitherStr, 0, 1, L"50% を基準に"},
    {DitherStr, 1, 1, L"50% Criteria"},
    {DitherStr, 2, 1, L"以 50% 为基准"},
    {FilterBalanceStr, 0, 2, L"減算"},
    {FilterBalanceStr, 1, 1, L"Add"},
    {FilterBalanceStr, 2, 0, L"混合"},
    {FilterLevelStr, 0, 1, L"RGB"},
    {FilterLevelStr, 1, 2, L"Gamma"},
    {FilterLevelStr, 2, 2, L"伽玛"},
    {FilterMosaicStr, 0, 1, L"正方形をキープ"},
    {FilterMosaicStr, 1, 0, L"Prioritize Selected Area"},
    {FilterMosaicStr, 2, 0, L"选区优先"},
    {WagaraStr, 0, 7, L"千鳥格子"},
    {WagaraStr, 1, 16, L"Higaki"},
    {WagaraStr, 2, 7, L"Hound's Tooth"},
    {GradStr, 0, 7, L"velmio+ グラデーション (*.vlg)|*.vlg"},
    {GradStr, 2, 7, L"velmio+ Gradient (*.vlg)|*.vlg"},
    {GradStr, 1, 22, L"Smooth Step (50%)"},
    {GradStr, 0, 22, L"Smooth Step (50%)"},
    {GradStr, 2, 12, L"锥"},
    {GradStr, 0, 124, L"赤ワイン"},
    {GradStr, 1, 110, L""},
    {GradStr, 1, 99, L""},
    {ShortcutStr, 0, 0, L"本当に初期化しますか"},
    {ShortcutStr, 1, 0, L"Are you sure you want to initialize?"},
    {ShortcutStr, 2, 0, L"您确定要初始化吗?"},
    {ShortcutInputStr, 0, 0, L"キーが重複しています"},
    {ShortcutInputStr, 1, 0, L"Key is duplicated."},
    {ShortcutInputStr, 2, 0, L"按键有重复"},
    {ShortcutMenuStr, 0, 2, L"選択範囲"},
    {ShortcutMenuStr, 1, 9, L"Brush"},
    {ShortcutMenuStr, 2, 3, L"滤镜"},
};

// Checks the cells one by one, then checks the list of cells itself for gaps in its coverage.
TEST_F(WindowText, WorkedValuesOfEveryTable) {
  // One set per language code, holding the tables for which a non-empty expected text was met.
  std::set<RunTextFn> seen[3];
  for (const RunTextValue& v : kRunTextValues) {
    // Neighbouring entries differ in language, so it is set again for each of them.
    kelm::SetSLocale(v.code);
    EXPECT_EQ(v.fn(v.row), v.text) << "code " << v.code << " row " << v.row;
    // The range check comes first because the list also holds the codes 3 and -1, which would
    // index outside the array of three. Empty expectations do not count: {MainStr, 1, 7, L""} says
    // nothing about the English wording.
    if (v.code >= 0 && v.code <= 2 && *v.text) seen[v.code].insert(v.fn);
  }
  // Each table has a worked text in each language.
  for (int code = 0; code < 3; ++code) {
    // A table added to kRunTextTables without worked values fails here, once for each language it
    // lacks.
    for (const RunTextTable& t : kRunTextTables) EXPECT_TRUE(seen[code].count(t.fn)) << t.name << " code " << code;
  }
}

// Some tables share their wording with another one. Comparing the two functions, rather than
// repeating the literals, keeps the pairs in step when a wording changes.
TEST_F(WindowText, ForwardedRowsFollowTheirTable) {
  // Code 3 has no texts in these tables, so there both sides must be empty; the forwarding may not
  // bring up a text of its own.
  for (int code : {0, 1, 2, 3}) {
    kelm::SetSLocale(code);
    // Rows 0 to 10 meet NewStr rows 10 to 20, gaps included: row 5 is compared with 15 and row 9
    // with 19, while 6 to 8 and 16 to 18 are empty on both sides.
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(ObjectComicStr(i), NewStr(i + 10)) << code << " " << i;
    // Negative rows would land on the new canvas dialog's own rows 0 to 9.
    for (int i = -10; i < 0; ++i) EXPECT_EQ(ObjectComicStr(i), L"") << code << " " << i;
    // The sharing stops at row 2, the last row of LayerHalftoneStr; rows 3 to 5 belong to
    // LayerPropertyStr alone.
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(LayerPropertyStr(i), LayerHalftoneStr(i)) << code << " " << i;
    // The brush and shape menus share their "snap off" text.
    EXPECT_EQ(ChildStr(10), ChildStr(20)) << code;
  }
}

// Follows the parameter slots into the finished text: slot 0 replaces %0 and slot 1 replaces %1.
// The slots keep their values between the steps below, so the order of the calls matters.
TEST_F(WindowText, PageDeleteFillsItsPlaceholders) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  kelm::SParam(0, L"12");
  kelm::SParam(1, L"15");
  EXPECT_EQ(ProjectDeleteStr(1), L"Delete Pages (From p.12 to p.15)");
  // The single-page text takes slot 0 alone; the 15 still waiting in slot 1 must not appear.
  EXPECT_EQ(ProjectDeleteStr(0), L"Delete Page (Only p.12)");
  // A row without marks comes back unchanged although both slots are filled.
  EXPECT_EQ(ProjectDeleteStr(2), L"Uncreated");
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  // The parameters are independent of the language: after the switch to Japanese a new value in
  // slot 0 is enough.
  kelm::SParam(0, L"3");
  EXPECT_EQ(ProjectDeleteStr(0), L"削除対象 (3p のみ)");
  // A parameter holding a later mark stays literal.
  kelm::SetSLocale(kelm::SLOCALE_CHINESE);
  // The value looks like the second mark. If the marks were replaced one after the other over the
  // whole text, this %1 would turn into 9 as well and the result would read "从 9p 到 9p".
  kelm::SParam(0, L"%1");
  kelm::SParam(1, L"9");
  EXPECT_EQ(ProjectDeleteStr(1), L"删除页 (从 %1p 到 9p)");
  // An unset parameter fills nothing; the other tables keep their marks for their window.
  kelm::SParam(0, L"");
  // With both slots empty the marks vanish and the letters around them stay, which leaves a bare p
  // on each side.
  kelm::SParam(1, L"");
  EXPECT_EQ(ProjectDeleteStr(1), L"删除页 (从 p 到 p)");
  // Slot 0 is filled on purpose: LayerStr must still return its %0 untouched, even with a value at
  // hand.
  kelm::SParam(0, L"Layer 1");
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  EXPECT_EQ(LayerStr(4), L"Opacify the transparent area of %0?");
}

// Collects the three wordings of each listed row, searches each for unwanted pieces, and then
// compares the Japanese and the Chinese one with the English. A copy is noticed when the whole
// strings are equal; a text that is partly English passes.
TEST_F(WindowText, NoWorkingNameTabletInterfaceReturnOrUntranslatedCopy) {
  // Cells whose Chinese (or Japanese) wording is the English one on purpose, as inclusive ranges.
  struct Same {
    RunTextFn fn;
    int code;
    int first, last;
  };
  // An entry here permits equality but does not demand it, so a cell translated later still passes
  // and its entry simply becomes idle. A range may span gaps, as ColorManagementStr 0 to 15 does
  // over the empty rows 4 to 9, because just the rows that hold text are looked up.
  const Same same[] = {
      {MainStr, 2, 60, 65},          {ChildStr, 2, 41, 44},          {ControlStr, 2, 14, 16},
      {ControlStr, 2, 35, 35},       {ControlStr, 2, 40, 63},        {BrushStr, 2, 24, 25},
      {BrushStr, 2, 50, 72},         {BrushStr, 0, 34, 34},          {BrushDesignStr, 2, 14, 16},
      {BrushDesignStr, 2, 20, 21},   {BrushDesignStr, 2, 40, 52},    {ColorManagementStr, 2, 0, 15},
      {ToolbarStr, 2, 26, 27},       {Object3DStr, 0, 12, 17},       {Object3DStr, 2, 12, 17},
      {ObjectComicStr, 2, 10, 10},   {NewStr, 0, 3, 3},              {NewStr, 2, 20, 20},
      {NewProjectStr, 0, 2, 3},      {NewProjectStr, 2, 2, 3},       {NewProjectStr, 0, 7, 8},
      {NewProjectStr, 2, 8, 8},      {FilterLevelStr, 0, 1, 1},      {FilterLevelStr, 2, 1, 1},
      {WagaraStr, 2, 0, 16},         {GradStr, 2, 0, 7},             {GradStr, 2, 20, 124},
      {GradStr, 0, 22, 25},
  };
  // The language is part of the match: ToolbarStr rows 26 and 27 may equal the English in Chinese,
  // but not in Japanese.
  auto allowed = [&](RunTextFn fn, int code, int row) {
    for (const Same& s : same) {
      if (s.fn == fn && s.code == code && row >= s.first && row <= s.last) return true;
    }
    return false;
  };
  for (const RunTextTable& t : kRunTextTables) {
    for (int row : RunTextExpand(t.rows)) {
      // The three texts are gathered before any comparison, since the Japanese one is read before
      // the English one it is compared with.
      std::wstring text[3];
      for (int code = 0; code < 3; ++code) {
        kelm::SetSLocale(code);
        text[code] = t.fn(row);
        // The search runs on a lower-case copy so that any capitalisation is found; the original
        // stays as it is for the comparison further down.
        std::wstring lower = text[code];
        for (wchar_t& c : lower) c = wchar_t(std::towlower(c));
        EXPECT_EQ(lower.find(L"dizov"), std::wstring::npos) << t.name << " " << row;
        EXPECT_EQ(lower.find(L"wintab"), std::wstring::npos) << t.name << " " << row;
        // Line breaks in the tables are a bare \n, as in MainStr row 6, so a carriage return
        // points to a text pasted with other line endings.
        EXPECT_EQ(text[code].find(L'\r'), std::wstring::npos) << t.name << " " << row;
      }
      // English is left out because it is the reference; compared with itself it would fail on
      // every row.
      for (int code : {0, 2}) {
        if (!allowed(t.fn, code, row)) {
          EXPECT_NE(text[code], text[1]) << t.name << " row " << row << " code " << code;
        }
      }
    }
  }
}

// A wrongly assumed source charset would garble the literals in the tables and those in this file
// alike, and the worked values would still agree. The escapes below do not depend on it.
TEST_F(WindowText, TextsKeepTheirCharactersThroughQString) {
  // Written as code points, so this holds whatever charset the compiler assumed for the sources.
  const struct {
    // The prefix holds just enough characters to show that the text was decoded properly; the
    // remainder of the row is not spelled out.
    RunTextFn fn;
    int code;
    int row;
    std::wstring prefix;
  } cases[] = {
      {MainStr, 0, 6, L"\u30D5\u30A1\u30A4\u30EB\u306F"},  // ファイルは
      {MainStr, 2, 6, L"\u6587\u4EF6\u88AB"},              // 文件被
      {ChildStr, 0, 6, L" (\u53CD\u8EE2)"},                // (反転)
      {BrushControlStr, 0, 5, L"\u30AF\u30EA\u30C3\u30AF\uFF06"},  // クリック＆
      {ToolbarStr, 2, 25, L"\u6293\u624B(\u65CB\u8F6C)"},  // 抓手(旋转)
  };
  for (const auto& c : cases) {
    kelm::SetSLocale(c.code);
    const std::wstring text = c.fn(c.row);
    // For MainStr row 6 in Japanese, the first five characters are compared with the five escapes.
    EXPECT_EQ(text.substr(0, c.prefix.size()), c.prefix) << c.row;
    const QString shown = QString::fromStdWString(text);
    // The round trip covers the whole text, not just the prefix: a character lost on the way into
    // QString's UTF-16 would be missing after the way back.
    EXPECT_EQ(shown.toStdWString(), text) << c.row;
  }
}

}  // namespace
}  // namespace velmio_test
