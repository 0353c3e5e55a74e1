// Run-time texts of the object, 3D object, comic page and text windows and of the project window
// with its page delete, export and web export dialogs.
#include "app/translation/main_text.h"
#include "app/translation/window_text.h"
#include "dizov/model/message_text.h"

namespace {

constexpr TTextRow kObjectRows[] = {
    {0, L"レイヤー情報", L"Layer Information", L"图层信息"},
    {1, L"レイヤー情報 (Bitmap)", L"Layer Information (Bitmap)", L"图层信息(位图)"},
    {2, L"レイヤー情報 (Vector)", L"Layer Information (Vector)", L"图层信息(矢量)"},
    {3, L"拡大縮小", L"Stretch", L"缩放"},
    {4, L"拡大縮小 (位置固定)", L"Stretch (Fixed Pos)", L"缩放(固定位置)"},
    {5, L"ファイルの読み込みに失敗しました", L"Failed to open file", L"未能读取文件"},
};

constexpr TTextRow kObject3DRows[] = {
    {0, L"[オブジェクト選択] クリックで操作対象を選択", L"[Select Object] Select to click an object",
     L"[选择对象] 单击以选择操作的对象"},
    {1, L"[オブジェクトの移動] アクティブなオブジェクトを操作", L"[Move Object] Move an active object",
     L"[移动对象] 移动当前的对象"},
    {2, L"[オブジェクトの回転] 画面内バーをドラッグで回転角を指定 (右クリックで0度に)",
     L"[Rotate Object] Specify a rotation degree by drag a bar in the screen (Right-click to make 0 degree)",
     L"[旋转对象] 拖动屏幕内的栏以指定旋转角度(右键单击为 0 度)"},
    {3, L"非対応のフォーマットです", L"Unsupported file format.", L"不支持的格式"},
    {4, L"回転: ", L"Rotate: ", L"旋转: "},
    {5, L"前後傾き: ", L"Back/Forth Tilt: ", L"前后倾斜: "},
    {6, L"左右傾き: ", L"Left/Right Tilt: ", L"左右倾斜: "},
    {7, L"(右クリックでリセット)", L"(Right-click to reset)", L"(右键单击重置)"},
    {8, L"移動・回転させられません", L"Cannot to move/rotate.", L"无法移动/旋转"},
    {9, L"ステージは移動・回転させられません", L"Cannot move/rotate the stage", L"无法移动/旋转舞台"},
    {10, L"距離: ", L"Distance: ", L"距离: "},
    {11, L"回転角: ", L"Rotate Angle: ", L"旋转角度: "},
    {20, L"カメラ操作: Space+ドラッグで回転, Space+右ドラッグで移動, Space+Ctrl+上下ドラッグで前後",
     L"Camera Op: Space+Drag to Rotate, Space+RightDrag to Move, Space+Ctrl+Up/Down Drag to Zoom",
     L"摄影机操作: 空格+拖动以旋转，空格+右键拖动以移动，空格+Ctrl+上下拖动以缩放"},
    {21, L"オブジェクト操作: ドラッグで水平に移動, 右ドラッグで上下に移動",
     L"Object Op: Drag to move horizontal, RightDrag to move vertical", L"对象操作: 拖动以水平移动，右键拖动以上下移动"},
    {22, L"編集を適用せずに終了しますか？", L"Do you want to exit without applying the editing?",
     L"确定要放弃编辑内容并退出吗?"},
};

// Names the scene gives its stage and new objects, rows 12 to 17: stored in the scene, so one
// text for every language.
constexpr int kObject3DNameFirst = 12;
constexpr const wchar_t* kObject3DNames[] = {L"Stage", L"Box", L"Plane", L"Camera", L"Roof", L"Stairway"};
constexpr int kObject3DNameCount = int(sizeof kObject3DNames / sizeof kObject3DNames[0]);

constexpr TTextRow kObjectTextRows[] = {
    {0, L"左揃え", L"Left", L"左对齐"},
    {1, L"中央揃え", L"Center", L"居中对齐"},
    {2, L"右揃え", L"Right", L"右对齐"},
};

constexpr TTextRow kProjectRows[] = {
    {0, L"ファイルを上書きしてしまいますが、よろしいですか？", L"Proceed to overwrite the file?", L"确定要覆盖文件吗?"},
    {1, L"ファイルを上書きしますが、よろしいですか？", L"Proceed to overwrite the file?", L"确定要覆盖文件吗?"},
    {2, L"プリンタが取得できませんでした", L"The printer could not be obtained.", L"无法获取打印机"},
    {3, L"プロジェクト設定", L"Project Settings", L"项目设置"},
    {4, L"プロジェクトから外しますが、宜しいですか？", L"Proceed to remove from the project?", L"确定要从项目中移除吗?"},
};

// "%0" is the first page to delete, "%1" the last.
constexpr TTextRow kProjectDeleteRows[] = {
    {0, L"削除対象 (%0p のみ)", L"Delete Page (Only p.%0)", L"删除页 (仅 %0p)"},
    {1, L"削除対象 (%0p から %1p まで)", L"Delete Pages (From p.%0 to p.%1)", L"删除页 (从 %0p 到 %1p)"},
    {2, L"未作成", L"Uncreated", L"未创建"},
};

constexpr TTextRow kProjectExportRows[] = {
    {0, L"中央", L"Center", L"中心"},
    {1, L"外側", L"Outside", L"外侧"},
    {2, L"内側", L"Inside", L"内侧"},
    {3, L"隠しノンブル", L"Hidden", L"隐蔽页码"},
};

constexpr TTextRow kProjectWebRows[] = {
    {0, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
};

}  // namespace

std::wstring ObjectStr(int index) { return TextOfRow(kObjectRows, index); }
std::wstring Object3DStr(int index) {
  if (index >= kObject3DNameFirst && index < kObject3DNameFirst + kObject3DNameCount) {
    return kObject3DNames[index - kObject3DNameFirst];
  }
  return TextOfRow(kObject3DRows, index);
}
// The comic page dialog offers the new canvas dialog's templates, rows 10 to 20 there, under its
// own numbers 0 to 10; a negative row must not reach the new canvas dialog's other rows.
std::wstring ObjectComicStr(int index) {
  return index >= 0 && index <= 10 ? NewStr(index + 10) : std::wstring();
}
std::wstring ObjectTextStr(int index) { return TextOfRow(kObjectTextRows, index); }
std::wstring ProjectStr(int index) { return TextOfRow(kProjectRows, index); }
std::wstring ProjectDeleteStr(int index) {
  std::wstring text = TextOfRow(kProjectDeleteRows, index);
  kelm::SReplace(text);
  return text;
}
std::wstring ProjectExportStr(int index) { return TextOfRow(kProjectExportRows, index); }
std::wstring ProjectWebStr(int index) { return TextOfRow(kProjectWebRows, index); }
