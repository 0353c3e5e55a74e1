/*
 * Puts the main menu into the current language and drives the translation pass over the rest of
 * the program. The menu's texts are one table of rows, which can be read through MainMenuRows or
 * applied alone through TranslateMainMenu. VelmioMenuTranslate is the full pass: it applies the
 * menu, gathers the steps of two lists, runs them in the order of their entry values and ends with
 * the dialogs that have no table. The one piece of changing state is a counter of passes begun,
 * which other code can read but not alter.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

#include "app/frame/main_form.h"
#include "app/translation/translate.h"
#include "app/translation/translate_untabled.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

// All rows below set a menu caption, so the texts follow Qt's rule that an ampersand marks the
// next character as the shortcut letter. English marks a letter inside the word, while Chinese
// mostly adds one in brackets, before any dots: "&New..." becomes "新建(&N)...". The letters need
// not agree between the languages: "Raster&ize" answers to Z and "栅格化(&I)" to I. When adding a
// row, look at the letters already used in the same menu and the same column. An ampersand meant
// to be seen has to be written twice.
constexpr TSet M = TSet::MenuCaption;

// Items and separators missing here keep their design captions: the recent files and folders,
// the stored rulers, the window list, the zoom steps, the tablet roads, the Help menu's own
// caption, its language and developer submenus and the thread counts.
constexpr auto kMainMenuRows = std::to_array<TTextRow>({
    // File
    {"FileItem", M, "&File", "文件(&F)"},
    {"FileNewItem", M, "&New...", "新建(&N)..."},
    {"FileNewProjectItem", M, "New Project...", "新建项目(&M)..."},
    {"FileNewClipItem", M, "New via Clip&board", "从剪贴板新建(&B)..."},
    {"FileOpenItem", M, "&Open...", "打开(&O)..."},
    {"FileRecentFileItem", M, "Recent Files", "最近打开文件(&F)"},
    {"FileRecentFolderItem", M, "Recent Folders", "最近打开文件夹(&D)"},
    {"FileSaveItem", M, "&Save", "保存(&S)"},
    {"FileSaveAsItem", M, "Save &As...", "另存为(&A)..."},
    {"FileSaveAsFolderItem", M, "Sa&ve As", "另存为(&V)"},
    {"FileCloseItem", M, "&Close", "关闭(&C)"},
    {"FileTimelapseBeginItem", M, "Start Timelapse Recording...", "开始延时录制..."},
    {"FileTimelapseEndItem", M, "End Timelapse Recording", "结束延时录制"},
    {"FileRasterItem", M, "Raster&ize", "栅格化(&I)"},
    {"FileRasterNewItem", M, "&New Image...", "导出为新建图像(&N)..."},
    {"FileRasterClipItem", M, "To &Clipboard...", "拷贝到剪贴板(&C)..."},
    {"FileRasterCMYKItem", M, "Export as &PSD file in CMYK format...", "Export as PSD file in CMYK format(&P)..."},
    {"FileSerialItem", M, "Export Layers...", "输出序列图层..."},
    {"FilePrintItem", M, "&Print...", "打印(&P)..."},
    {"FilePrintSetItem", M, "P&rinter Settings...", "打印设置(&R)..."},
    {"FileTabletItem", M, "Pen Tablet", "数位板设置(&W)"},
    // The tablet rows name no tablet interface, as the interface rows do not.
    {"FileTabletInitItem", M, "Initialize", "初始化数位板 (&I) "},
    {"FileTabletMode0Item", M, "Mapping -> Normal", "映射->标准 (&S)"},
    {"FileTabletMode1Item", M, "Mapping -> Primary Display", "映射->主显示器 (&P)"},
    {"FileTabletHighItem", M, "Use High-precision Coordinates ", "使用高精度坐标 (&H)"},
    {"FileTabletSensitiveItem", M, "Increase the sensitivity of the stylus",
     "Increase the sensitivity of the stylus(&B)"},
    {"FileTabletMouseItem", M, "Use Mouse Coordinate", "使用鼠标坐标(解决绘画位置偏移)(&M)"},
    {"FileEnvItem", M, "S&ettings...", "首选项(&E)..."},
    {"FileShortcutItem", M, "Shortcut S&ettings...", "快捷键设置..."},
    {"FileQuitItem", M, "&Quit", "退出(&Q)"},
    // Edit
    {"EditItem", M, "&Edit", "编辑(&E)"},
    {"EditUndoItem", M, "Undo", "撤销(&Z)"},
    {"EditRedoItem", M, "Redo", "重做(&Y)"},
    {"EditCutItem", M, "Cut", "剪切(&X)"},
    {"EditCopyItem", M, "Copy", "拷贝(&C)"},
    {"EditCopyCombinedItem", M, "Copy Merged", "拷贝(拼合状态)(&B)"},
    {"EditPasteItem", M, "Paste", "粘贴(&V)..."},
    {"EditFillItem", M, "Fill", "填充(&F)"},
    {"EditFillPatternItem", M, "Fill (Pattern)...", "填充图案(&P)..."},
    {"EditClearItem", M, "Clear", "清除(&D)"},
    {"EditClearThroughItem", M, "Clear Through", "Clear Through(&T)"},
    {"EditCropItem", M, "Crop", "裁切选区(&K)"},
    {"EditResampleItem", M, "Image Size...", "更改图像尺寸(&R)..."},
    {"EditResizeItem", M, "Canvas Size...", "更改画布尺寸(&S)..."},
    {"EditRotateItem", M, "Rotate", "旋转图像(&K)"},
    {"EditRotateLeftItem", M, "Rotate Left (90 deg)", "90 度(逆时针)(&L)"},
    {"EditRotateRightItem", M, "Rotate Right (90 deg)", "90 度(顺时针)(&R)"},
    {"EditRotate180Item", M, "Rotate (180 deg)", "180 度(&1)"},
    {"EditRotateMirrorItem", M, "Flip Horizontally", "水平翻转(&M)"},
    {"EditRotateUpsideItem", M, "Flip Vertically", "垂直翻转(&U)"},
    {"EditLayerMergeItem", M, "Merge Layer...", "拼合图像(&L)..."},
    {"EditDraftDeleteItem", M, "Delete Draft Layer", "删除全部草稿图层(&J)"},
    // Select
    {"SelectItem", M, "&Select", "选择(&S)"},
    {"SelectAllItem", M, "&All", "全选(&A)"},
    {"SelectClearItem", M, "&Deselect", "取消选择(&D)"},
    {"SelectInverseItem", M, "&Invert", "反选(&I)"},
    {"SelectExpandItem", M, "&Expand...", "扩展选区(&E)..."},
    {"SelectContractItem", M, "&Contract...", "收缩选区(&S)..."},
    {"SelectGaussItem", M, "&Gaussian Blur...", "高斯模糊(&G)..."},
    {"SelectRectItem", M, "Minimum &Rect", "矩形化(&R)"},
    {"SelectConvertItem", M, "From Layer Image", "从图层载入选区(&L)"},
    {"SelectConvertAddItem", M, "From Layer Image (Add)", "将图层添加到选区(&M)"},
    {"SelectForeItem", M, "Select Foreground Color Range", "选择前景色范围(&F)"},
    {"SelectTransformItem", M, "Transform", "变换选区图像(&T)"},
    {"SelectMeshItem", M, "Mesh Transform", "网格变换(&H)"},
    {"SelectBorderItem", M, "Draw Border...", "选区描边(&B)..."},
    {"SelectAntsItem", M, "Show Ants", "显示选区蚂蚁线(&N)"},
    {"SelectColorItem", M, "Show Color", "显示蒙版范围颜色(&K)"},
    {"SelectSettingItem", M, "Color Settings...", "显示设置(&V)..."},
    // Filter
    {"FilterItem", M, "Fil&ter", "滤镜(&L)"},
    {"FilterRetryItem", M, "Last Filter", "上次滤镜操作"},
    {"FilterColorItem", M, "Color", "色调调整(&C)"},
    {"FilterColorLevelItem", M, "Levels...", "色阶(&L)..."},
    {"FilterColorTonecurveItem", M, "Tonecurve...", "色调曲线(&V)..."},
    {"FilterColorChannelItem", M, "Channel Amplifier...", "通道混合器(&C)..."},
    {"FilterColorARGBItem", M, "Channel Operation...", "Channel Operation..."},
    {"FilterColorHSVItem", M, "Hue...", "色相(&H)..."},
    {"FilterColorBalanceItem", M, "Balance...", "色彩平衡(&B)..."},
    {"FilterColorChromaticAbeItem", M, "Chromatic Aberration...", "Chromatic Aberration(&A)..."},
    {"FilterColorMonoYItem", M, "Monochrome/Brightness", "黑白/亮度(&M)"},
    {"FilterColorMonoRGBItem", M, "Monochrome/RGB", "黑白/RGB 平均(&N)"},
    {"FilterColorNegaItem", M, "Negative-Positive Inversion", "Negative-Positive Inversion"},
    {"FilterColorPosterItem", M, "Posterization...", "色调分离(&P)..."},
    {"FilterColorGradmapItem", M, "Gradient Map...", "Gradient Map(&G)..."},
    {"FilterBlurItem", M, "Blur", "模糊(&B)"},
    {"FilterBlurGaussItem", M, "Gaussian Blur...", "高斯模糊(&G)..."},
    {"FilterBlurMotionItem", M, "Motion Blur...", "动感模糊(&M)..."},
    {"FilterBlurRadialItem", M, "Radial Blur...", "径向模糊(&R)..."},
    {"FilterBlurLensItem", M, "Lens Blur...", "Lens Blur(&L)..."},
    {"FilterSharpItem", M, "Sharp", "Sharp(&S)"},
    {"FilterSharpUnsharpItem", M, "Unsharp Mask...", "Unsharp Mask(&U)..."},
    {"FilterPixelItem", M, "Pixel", "像素化(&P)"},
    {"FilterPixelMosaicItem", M, "Mosaic...", "马赛克(&M)..."},
    {"FilterPixelNoiseItem", M, "Noise...", "杂色(&N)..."},
    {"FilterDrawItem", M, "Draw", "绘图(&D)"},
    {"FilterDrawConcentItem", M, "Radial Lines...", "集中线(&L)..."},
    {"FilterDrawRyusenItem", M, "Parallel Lines...", "流线(&R)..."},
    {"FilterDrawUniItem", M, "Sea Urchin Lines...", "密集式闪光(&U)..."},
    {"FilterDrawCloudItem", M, "Cloud", "云彩(&C)"},
    {"FilterDrawSandItem", M, "Sand", "砂纸(&S)"},
    {"FilterDrawWagaraItem", M, "Japanese Pattern...", "Japanese Pattern(&J)..."},
    // View
    {"ViewItem", M, "&View", "视图(&V)"},
    {"ViewZoomInItem", M, "Zoom &In", "放大(&I)"},
    {"ViewZoomOutItem", M, "Zoom &Out", "缩小(&O)"},
    {"ViewFitWindowItem", M, "Adjust", "适合窗口(&W)"},
    {"ViewConstItem", M, "Zoom", "缩放倍率(&Z)"},
    {"ViewOpenFitItem", M, "Adjust Magnification Value at Open", "打开时调整缩放倍率(&F)"},
    {"ViewLeftItem", M, "Rotate Left", "向左旋转"},
    {"ViewAllEndItem", M, "Reset Rotation/Flip", "重置旋转/翻转(&N)"},
    {"ViewRightItem", M, "Rotate Right", "向右旋转"},
    {"ViewMirrorItem", M, "Flip (Mirror)", "水平翻转(&M)"},
    {"ViewActiveLayerItem", M, "Show only &Active Layer", "仅显示活动层 (&A)"},
    {"ViewCMSItem", M, "Display with Applying Color Profile", "Display with Applying Color Profile(&C)"},
    {"ViewCMSCMYKItem", M, "CMYK Soft Proof", "CMYK Soft Proof(&Y)"},
    {"ViewCMSSettingsItem", M, "Color Management Settings...", "Color Management Settings(&K)..."},
    {"ViewRulerItem", M, "Show Ruler", "显示标尺(&R)"},
    {"ViewBrushSizeItem", M, "Show Brush Size", "显示画笔大小(&W)"},
    {"ViewGridItem", M, "Show Grid", "显示网格(&G)"},
    {"ViewPixelGridItem", M, "Show Pixel Grid", "放大时显示像素网格"},
    {"ViewGridSetItem", M, "Grid Settings...", "网格设置(&S)..."},
    {"ViewLayerPreviewItem", M, "Layer Preview", "预览图层(&P)"},
    {"ViewLayerPreviewSettingsItem", M, "Layer Preview Settings...", "Layer Preview Settings...(&O)"},
    {"ViewCheckerItem", M, "Transparent Background", "透明背景(&T)"},
    {"ViewBGColorItem", M, "Background Color...", "指定背景颜色(&B)..."},
    {"ViewOnionItem", M, "&Animation Mode", "动画模式(&A)"},
    // Snap
    {"SnapItem", M, "S&nap", "对齐(&N)"},
    {"SnapBrushItem", M, "Brush", "画笔"},
    {"SnapBrushParaItem", M, "Parallel", "平行尺"},
    {"SnapBrushXyItem", M, "Crisscross", "纵横尺"},
    {"SnapBrushVanishItem", M, "Vanishing Point", "消失点尺"},
    {"SnapBrushRadialItem", M, "Radial", "放射线尺"},
    {"SnapBrushCircleItem", M, "Circle", "同心圆尺"},
    {"SnapBrushCurveItem", M, "Curve", "曲线尺"},
    {"SnapBrush3DItem", M, "3D Perspective", "3D 尺"},
    {"SnapShapeItem", M, "Shape", "图形"},
    {"SnapShapeGridItem", M, "Grid", "网格"},
    {"SnapShapeCmItem", M, "cm", "cm"},
    {"SnapShapeMmItem", M, "mm", "mm"},
    {"SnapDrawItem", M, "Draw Curve", "描边曲线尺(&C)"},
    {"SnapDrawIriItem", M, "Draw Curve (FadeIn/Out)", "描边曲线尺(出入锋)(&I)"},
    {"SnapAddItem", M, "Save...", "保存对齐设置(&S)..."},
    // Color
    {"ColorItem", M, "&Color", "颜色(&C)"},
    {"ColorInitItem", M, "Initialize", "初始化颜色"},
    {"ColorSwapItem", M, "Exchange Fore/BG", "交换前景色/背景色"},
    {"ColorForeBgItem", M, "Fore/BG", "前景色/背景色"},
    {"ColorTransItem", M, "Transparent (Brush/Shape)", "透明色(画笔/图形)"},
    {"ColorToggleItem", M, "Toggle Fore/Transparent", "切换前景色/背景色和透明色"},
    {"ColorBarItem", M, "Color Bar", "色相立方体"},
    {"ColorWheelItem", M, "Color Wheel", "色相环"},
    {"ColorShowLargeItem", M, "Larger Palette", "更大的调色板"},
    {"ColorLockPaletteItem", M, "Lock Palette", "锁定调色板"},
    {"ColorImportPalItem", M, "Import Palette...", "导入调色板..."},
    {"ColorExportPalItem", M, "Export Palette...", "导出调色板..."},
    {"ColorImportAcoItem", M, "Import Palette (ACO)...", "导入调色板 (ACO)..."},
    {"ColorExportAcoItem", M, "Export Palette (ACO)...", "导出调色板 (ACO)..."},
    // Tool
    {"ToolItem", M, "&Tool", "工具(&T)"},
    {"ToolBrushGroupItem", M, "Brush", "画笔"},
    {"ToolBrushItem", M, "Brush", "画笔"},
    {"ToolEraserItem", M, "Eraser", "橡皮擦"},
    {"ToolDotItem", M, "Dot", "点线"},
    {"ToolStampItem", M, "Stamp", "图章"},
    {"ToolLiquifyItem", M, "Liquify", "Liquify"},
    {"ToolShapeGroupItem", M, "Shape", "图形"},
    {"ToolFillRectItem", M, "Rect", "矩形填充"},
    {"ToolFillEllipseItem", M, "Ellipse", "椭圆填充"},
    {"ToolFillPolygonItem", M, "Polygon", "多边形填充"},
    {"ToolFillLineItem", M, "Line", "折线"},
    {"ToolFrameItem", M, "Frame", "格子"},
    {"ToolFrameRectItem", M, "Frame Rect", "矩形格子"},
    {"ToolFillLassoItem", M, "Lasso", "Fill Lasso"},
    {"ToolObjectItem", M, "Object", "对象操作"},
    {"ToolDivideItem", M, "Divide", "分割格子"},
    {"ToolBucketItem", M, "Bucket", "填充"},
    {"ToolGradItem", M, "Gradient", "渐变"},
    {"ToolTextItem", M, "Text", "文本"},
    {"ToolMoveItem", M, "Move", "移动"},
    {"ToolSelectGroupItem", M, "Select", "选区"},
    {"ToolSelectRectItem", M, "Rect", "矩形选框"},
    {"ToolSelectEllipseItem", M, "Ellipse", "椭圆选框"},
    {"ToolSelectPolygonItem", M, "Polygon", "多边形选框"},
    {"ToolSelectLassoItem", M, "Fill Lasso", "套索"},
    {"ToolSelectMagicItem", M, "Auto", "魔棒"},
    {"ToolSelectPenItem", M, "Pen", "选择笔"},
    {"ToolSpoitItem", M, "Eyedropper", "吸管"},
    {"ToolRulerItem", M, "Ruler", "标尺"},
    {"ToolHandMoveItem", M, "Hand", "抓手"},
    {"ToolHandRotItem", M, "Hand (Rotate)", "抓手(旋转)"},
    // Window
    {"WindowItem", M, "&Window", "窗口(&W)"},
    {"WindowNewViewItem", M, "New View of Canvas...", "画布的新视图..."},
    {"WindowNaviItem", M, "Navigator", "导航器(&N)"},
    {"WindowLayerItem", M, "Layer", "图层(&L)"},
    {"WindowObjectItem", M, "LayerInfo/Object", "图层信息(&O)"},
    {"WindowBrushItem", M, "Brush/Pattern", "画笔/图案(&B)"},
    {"WindowBrushControlItem", M, "Brush Control", "画笔控制(&V)"},
    {"WindowColorItem", M, "Color", "颜色(&C)"},
    {"WindowPaletteItem", M, "Palette", "调色板(&P)..."},
    {"WindowUndoItem", M, "Undo/Redo", "撤销/重做(&U)"},
    {"WindowTabItem", M, "Show/Hide Window", "隐藏面板(&T)"},
    {"WindowTabSettingItem", M, "Show/Hide Settings...", "设置隐藏面板(&H)..."},
    {"WindowInitItem", M, "Initialize...", "初始化位置(&I)..."},
    {"WindowCanvasFixItem", M, "Save Canvas Window Position", "设为画布的默认位置(&F)"},
    {"WindowLightItem", M, "Light UI", "Light UI"},
    {"WindowDarkItem", M, "Dark UI", "Dark UI"},
    // Help
    {"HelpVersionItem", M, "&Version...", "版本信息(&V)..."},
    {"HelpDevItem", M, "Developer", "开发者专用菜单(&D)"},
    {"HelpDebugViewItem", M, "Show Debug Info", "显示调试(&S)"},
    {"HelpMultiThreadItem", M, "&Multi Threading", "&多线程"},
    {"HelpMaxThreadItem", M, "Maximum Number of Threads", "最大线程数"},
    {"HelpThreadAutoItem", M, "Auto", "自动的"},
    {"HelpBrushUpdateDirty", M, "Optimizing brush display updates", "Optimizing brush display updates"},
    {"HelpSaveVLPFastItem", M, "Save VLP &Fast", "Save VLP &Fast"},
    {"HelpEventThreadItem", M, "Make brush drawing a separate thread", "Make &brush drawing a separate thread"},
    {"HelpGammaItem", M, "Gamma Correction (Beta)", "Gamma Correction (Beta)"},
    {"HelpFolderItem", M, "Open Config Folder...", "打开设置文件夹(&C)..."},
});

// Counts the full passes since the program started. VelmioMenuTranslate is the only writer. Being
// atomic, it can be read from another thread without a lock, but it protects nothing else: the
// count says nothing about whether the texts of that pass are in place yet.
std::atomic<int> translateRuns{0};

}  // namespace

// The table has internal linkage, so this is the way for code in other files to read it. The span
// covers the rows with both languages, whatever the current one is, and it stays valid for the
// life of the program because the table is a constant with static storage.
std::span<const TTextRow> MainMenuRows() { return kMainMenuRows; }

// Applies the menu rows alone: no other window is translated and the pass counter does not move.
// The form passed in decides whose item a name means, which matters because SelectItem,
// SelectAllItem and SelectInverseItem are also names in the Object window's table, with other
// texts for the last two. The language is read anew on each call, and the caller gets the count of
// rows set and the names that were missing.
TApplied TranslateMainMenu() { return ApplyTextRows(MainForm, kMainMenuRows, kelm::SLocale()); }

// Runs the whole pass from start to end on the calling thread, so all its steps have returned when
// it does. It may be called again, for instance after a language change, since it keeps nothing
// between calls but the counter. It returns no result: what TranslateMainMenu reports is dropped
// here, so code that needs to know about missing controls has to call that function itself. A step
// must not call back into this function, because nothing here stops the recursion.
void VelmioMenuTranslate() {
  // Counted before any work is done, so code that reads the counter from inside a step already
  // sees the current pass: 1 during the first one, not 0.
  ++translateRuns;
  // The menu is not one of the sorted steps. It comes before all of them, however low their entry
  // values are.
  TranslateMainMenu();
  // A fresh local copy for each call. Sorting it leaves the two source lists in their own order,
  // and steps from both can be mixed freely.
  std::vector<TTranslateStep> steps;
  // The first list goes in first, and this decides ties: where steps of both lists have the same
  // entry value, those from this list run earlier.
  for (const TTranslateStep& s : TranslateSteps1()) steps.push_back(s);
  for (const TTranslateStep& s : TranslateSteps2()) steps.push_back(s);
  // Merges the two lists into one order by entry value. The sort has to be stable so that equal
  // values keep the order in which they were added. With 10 and 30 from the first list and 20 and
  // 30 from the second, the result is 10, 20, 30 of the first list, 30 of the second. The
  // comparison must remain a strict less-than: with <= two equal steps would each come before the
  // other, which the standard sort does not allow.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const TTranslateStep& a, const TTranslateStep& b) { return a.entry < b.entry; });
  // Each call returns before the next begins, so a step with entry 20 can build on what the step
  // with entry 10 has done. An exception from one step would end the pass and leave the later
  // steps and the dialogs below undone.
  for (const TTranslateStep& s : steps) s.fn();
  // Comes after all the sorted steps, so where it touches a control that one of them has also set,
  // its text is the one that stays.
  TranslateUntabledDialogs();
}

// Returns the count at this moment, starting from 0. A caller can compare the values before and
// after an action to tell whether a full pass was begun in between; a direct call of
// TranslateMainMenu does not show up here.
int VelmioMenuTranslateRuns() { return translateRuns.load(); }

}  // namespace translation
