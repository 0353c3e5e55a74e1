/*
 * Holds the frame's numbered messages and the lookup that the other windows' text tables share. A
 * number passes from MainStr, or from another window's accessor, to TextOfRow, which finds the row
 * carrying it and picks the column for the language kelm::SLocale reports at that moment. Nothing
 * is cached between calls, so a language change reaches the next lookup but not the strings
 * already handed out. Each result is a separate std::wstring that the caller may alter without
 * touching the table.
 */
#include "app/translation/main_text.h"

#include "dizov/model/message_text.h"

namespace {

// The first field identifies a row, not its place in the array: row 4 is element 0, and there are
// gaps, for example at 7 to 11 and at 49. Rows can be moved freely, but renumbering one changes
// what callers of MainStr get. Keep the numbers unique, because the search stops at the first
// match. Fill in all three texts as well: a column left out becomes a null pointer, and building a
// std::wstring from null is undefined.
constexpr TTextRow kMainRows[] = {
    {4, L"ウィンドウを一時的に隠す(&T)", L"Hide Windows Temporary", L"隐藏面板(&T)"},
    {5, L"隠したウィンドウを戻す(&T)", L"Restore Hidden Windows", L"显示面板(&T)"},
    {6, L"ファイルは他のユーザーにロックされています。\n作業を続けますか？",
     L"The file is locked by other user. \n Continue?", L"文件被其他用户锁定了。\n您确定要继续吗?"},
    {12, L"見つからないページがありますが、続行しますか？", L"There is a page that cannot be found. Proceed anyway?",
     L"有找不到的页面，确定要继续吗?"},
    {13, L"続行するとページのリンクが外されます", L"A link will be removed if you continue.",
     L"继续的话，页面的链接将被移除"},
    {14, L"投稿用", L"Pro Comic", L"投稿漫画"},
    {15, L"同人誌用", L"Doujin Comic", L"同人漫画"},
    {16, L"投稿用 (見開き)", L"Pro Comic (2-Page Spread)", L"投稿漫画 (跨页)"},
    {17, L"同人誌用 (見開き)", L"Doujin Comic (2-Page Spread)", L"同人漫画 (跨页)"},
    {18, L"クリップボードから作成", L"From Clipboard", L"从剪贴板新建"},
    {19, L"未対応の色モードです", L"Unsupported color mode", L"不支持的颜色模式"},
    {20, L"非対応の拡張子です", L"Unsupported filename extension", L"不支持的文件扩展名"},
    {21, L"色情報を無視しますか？ (省メモリ化)\n\n白が透明として扱われます",
     L"Ignore the color information? (memory saving mode)\n\n White will be treated as transparent.",
     L"确定要忽略颜色信息吗?(节省内存模式)\n\n白色将被当初透明"},
    {22, L"タブレットを初期化しました", L"Pen Tablet have been initialized", L"数位板已初始化"},
    // No driver interface is named: Linux has none of its own, the pen comes through Qt.
    {23, L"ペンタブレットは接続されていません", L"Pen Tablet is not connected", L"数位板未连接"},
    {24, L"ペンタブレット情報", L"Pen Tablet Information", L"数位板信息"},
    {25, L"ペンが認識されていません", L"Pen is not recognized", L"无法识别笔"},
    {26, L"変形(&T)", L"&Transform", L"变换(&T)"},
    {27, L"変形の適用(&T)", L"Apply Transform", L"应用变换(&T)"},
    {28, L"変形を適用しますか？", L"Apply Transform?", L"确定要应用变换吗?"},
    {29, L"ウィンドウ位置を初期化しますか？", L"Are you sure you want to initialize the window position?",
     L"确定要初始化窗口位置吗?"},
    {30, L"以下のフォントが存在しません", L"The following font does not exist", L"下列字体不存在"},
    {31, L"背景", L"Background", L"背景"},
    {32, L"ファイルが存在しません", L"File does not exist", L"文件不存在"},
    {33, L"既に開いていますがよろしいですか？", L"It is alreay opened. Proceed?", L"文件已经打开，确定要继续吗?"},
    {34, L"ファイルの読み込みに失敗しました", L"Failed to read the file", L"未能读取文件"},
    {35, L"プロジェクトの新規作成", L"New Project", L"新建项目"},
    {36, L"既存のプロジェクトがあるフォルダには作成できません",
     L"Cannot be created in a folder that contains an existed project.", L"无法在已有项目的文件夹中新建"},
    {37, L"Ctrl+レイヤー", L"Ctrl+Layer", L"Ctrl+图层"},
    {38, L"Ctrl+Shift+レイヤー", L"Ctrl+Shift+Layer", L"Ctrl+Shift+图层"},
    {39, L"未設定", L"No Settings", L"未设置"},
    {40, L"プロジェクト", L"Project", L"项目"},
    {41, L"画像ファイル", L"Image File", L"图像文件"},
    {42, L"XML パートが見つかりません", L"XML part not found", L"找不到 XML 部分"},
    {43, L"BINARY パートが見つかりません", L"BINARY part not found", L"找不到 BINARY 部分"},
    {44, L"広範囲に適用しますが、よろしいですか？", L"Proceed to apply in a large range?", L"确定要在大范围内应用吗?"},
    {45, L"ファイルが既に存在しています", L"File is already exists", L"文件已存在"},
    {46, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)", L"Failed to save the file",
     L"未能保存文件\n\n(可尝试用另存为)"},
    {47, L"言語を切り替えるため、アプリケーションを一旦終了します。終了後、アプリケーションを立ち上げ直してください。",
     L"In order to update the language setting, the program will be closed.  Please restart the program after "
     L"closing.",
     L"为了更新语言设置，程序将会关闭。关闭后请重新启动程序。"},
    {48, L"メッシュ変形(&H)", L"Mes&h Transform", L"网格变换(&H)"},
    {50, L"自動保存中...", L"Auto Saving...", L"正在自动保存..."},
    {51, L"自動保存完了", L"Auto Save Done", L"自动保存完成"},
    {52, L"自動保存を無効にしました (メモリ不足)\n\nアプリケーションの安定性が著しく低下しています",
     L"Auto Save Disabled (Insufficient Memory)\n\nThe stability of the application is significantly reduced",
     L"已禁用自动保存(内存不足)\n\n应用程序的稳定性会显著下降"},
    {53, L"自動保存されている画像を復旧しますか？", L"Recover Auto Saved Image?", L"确定要恢复自动保存的图像吗?"},
    // Rows 60 to 65 have no Chinese wording of their own: Chinese shows the English one.
    {60, L"カラーマネージメントできませんでした", L"Color Management could not be done",
     L"Color Management could not be done"},
    {61, L"- ICCプロファイルが埋め込まれていません", L"- ICC Profile is not embedded", L"- ICC Profile is not embedded"},
    {62, L"- ディスプレイにICCプロファイルが適用されていません", L"- ICC Profile is not applied to display",
     L"- ICC Profile is not applied to display"},
    {63, L"「表示」メニューからCMYKソフトプルーフを有効にし、CMYKプレビューを行ってください",
     L"Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview",
     L"Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
    {64, L"保存に失敗しました (メモリが不足している可能性があります)",
     L"Failed to save (There is a possibility that the memory is insufficient)",
     L"Failed to save (There is a possibility that the memory is insufficient)"},
    {65, L"レイヤーデータが欠落しています", L"Layer data is missing", L"Layer data is missing"},
    {66, L"レイヤーの親子関係の異常を検知しました。レイヤーの状態を修復しますか？\n\n(レイヤーの位置がずれる可能性があります)",
     L"An abnormality in the parent-child relationship of the layer was detected. Do you want to repair the layer "
     L"state? \n\n(Layer position may shift)",
     L"检测到该图层的父子关系异常。您想修复图层状态吗？ \n\n（图层位置可能会移动）"},
    // Rows 90 to 95: why a TIFF file was refused, below the failure text.
    {90, L"このファイルは TIFF ファイルではありません", L"This file is not a TIFF file", L"此文件不是 TIFF 文件"},
    {91, L"この TIFF ファイルは壊れています", L"This TIFF file is damaged", L"此 TIFF 文件已损坏"},
    {92, L"この TIFF ファイルの圧縮形式には対応していません", L"This TIFF file's compression is not supported",
     L"不支持此 TIFF 文件的压缩方式"},
    {93, L"この TIFF ファイルのピクセル形式には対応していません", L"This TIFF file's pixel format is not supported",
     L"不支持此 TIFF 文件的像素格式"},
    {94, L"この TIFF ファイルの画像は大きすぎます", L"This TIFF file's image is too large", L"此 TIFF 文件的图像太大"},
    {95, L"メモリが不足しているため、この TIFF ファイルを読み込めません", L"Not enough memory to read this TIFF file",
     L"内存不足，无法读取此 TIFF 文件"},
};

}  // namespace

// Does the search for both overloads; the array template only supplies the count. It walks the
// rows in order, so the table needs no sorting. For MainStr(12) it passes the rows numbered 4, 5
// and 6 and matches at i = 3. A count of 0 skips the loop and gives an empty text.
std::wstring TextOfRow(const TTextRow* rows, size_t count, int index) {
  // Read once per call, ahead of the loop, so the whole lookup uses a single language code.
  const int language = kelm::SLocale();
  for (size_t i = 0; i < count; ++i) {
    // Compares the stored number instead of using index as a subscript, so a negative or very
    // large index cannot read outside the table; it just matches nothing.
    if (rows[i].index != index) continue;
    // Every branch returns, so no case falls through to the next and the loop never goes on past a
    // matching row.
    switch (language) {
      case kelm::SLOCALE_JAPANESE: return rows[i].japanese;
      case kelm::SLOCALE_ENGLISH: return rows[i].english;
      case kelm::SLOCALE_CHINESE: return rows[i].chinese;
      // The row exists but the language code is none of the three. The caller gets the same empty
      // text as for a missing row and cannot tell the two apart.
      default: return std::wstring();
    }
  }
  // Reached only when no row carries the number, as with MainStr(49).
  return std::wstring();
}

// kMainRows has to be passed as an array here, since a plain pointer would not match the
// two-argument template. The table is local to this source file, so other code gets at its texts
// through this function.
std::wstring MainStr(int index) { return TextOfRow(kMainRows, index); }
