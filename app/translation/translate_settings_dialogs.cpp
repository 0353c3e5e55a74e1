// The environment, export, new image and new project dialogs.
#include <QObject>

#include "app/dialogs/export_win.h"
#include "app/dialogs/new_project_win.h"
#include "app/dialogs/new_win.h"
#include "app/windows/form_env.h"
#include "app/translation/translate_dialogs1.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {
namespace tr_settings {

// Short names for the two kinds of text these tables set: W is the title of the window itself, C
// the caption of a control on it.
constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;

// A row holds an object name, the kind of text to set, the English text and the Chinese text. Rows
// are looked up by object name, so a control renamed in the dialog needs the same change here; the
// compiler does not compare the two. Two controls may share a text, as LabelFolder and
// LabelFolderBackup do, but each needs its own row.
constexpr TTextRow kEnvRows[] = {
    {"FormEnv", W, "Environment Settings", "首选项"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"TabSheetSave", C, "Save", "保存"},
    {"TabSheetGroup", C, "Group Name", "组名称"},
    {"TabSheetLayer", C, "Layer", "图层"},
    {"TabSheetOther", C, "Other", "其他"},
    {"TabSheetOther2", C, "Other 2", "其他 2"},
    {"GroupBoxThumb", C, "Auto Save Thumbnail (when save vlp/vli)", "自动生成缩略图(以 vlp/vli 格式保存时)"},
    {"CheckBoxThumb", C, "Save Thumbnail Auto", "自动生成缩略图"},
    {"CheckBoxThumbFolder", C, "Create Folder", "保存到新建文件夹"},
    {"LabelFolder", C, "Folder Name", "文件夹名称"},
    {"LabelLong", C, "Max Width/Height", "最大宽高"},
    {"GroupBoxText", C, "Auto Save Text (when save vlp/vli)", "自动保存文本( 以vlp/vli 格式保存时)"},
    {"CheckBoxText", C, "Save Text Auto", "将文字对象保存为文本文件"},
    {"GroupBoxBackup", C, "Auto Backup (when save vlp/vli)", "自动备份( 以vlp/vli 格式保存时)"},
    {"CheckBoxBackup", C, "Create Backup File at Save", "保存时创建备份"},
    {"LabelFolderBackup", C, "Folder Name", "文件夹名称"},
    {"GroupBoxAutoSave", C, "Auto Save", "自动保存"},
    {"CheckBoxAutoSave", C, "Enable Auto Save Function", "启用自动保存功能"},
    {"CheckBoxFontCaution", C, "Warning when using fonts that do not exist (VLP File)",
     "使用不存在的字体时发出警告（VLP 文件）"},
    {"LabelPalette", C, "Palette", "调色板"},
    {"ButtonLabelInit", C, "Initialize", "初始化"},
    {"GroupBoxLayer", C, "Layer Name Suggestion", "候选图层名称"},
    {"LabelFrame", C, "Interval of Frame Rect Object (Divide Tool)", "框线对象的间距(分割格子)"},
    {"LabelLeftRight", C, "Left/Light", "左右"},
    {"LabelUpDown", C, "Up/Down", "上下"},
    {"LabelUnit", C, "Unit", "单位"},
    {"CheckBoxSkipGrid", C, "Hide Grid while using  Brush Snap", "画笔对齐时隐藏网格"},
    {"CheckBoxNavi", C, "High quality navigator (High load)", "高品质显示导航器(高负荷)"},
    {"CheckBoxFullPath", C, "Display Full Path (Canvas Window)", "显示完整路径 (画布窗口)"},
    {"CheckBoxLock", C, "Enable file lock system", "启用文件锁定功能"},
    {"LabelLockUser", C, "Lock user name", "锁定用户名"},
    {"LabelTail", C, "Tail Switch", "尾部开关"},
    {"LabelRotDeg", C, "Rotation Angle (View)", "视图旋转角度增量"},
    {"LabelDeg", C, "deg", "度"},
    {"LabelDragZoom", C, "Drag Zoom", "拖动缩放"},
    {"CheckBoxRightSpoit", C, "Right Button Eyedropper", "按右键切换到吸管"},
    {"CheckBoxMultiTouchRot", C, "Rotation operation during multi-touch", "多点触控时的旋转操作"},
    {"CheckBoxSingleTouchPaint", C, "Editing the canvas with finger", "用手指编辑画布"},
    {"CheckBoxLayerUndo", C, "Make layer display operations Undo/Redo as well", "使图层显示操作也撤消/重做"},
    {"CheckBoxWheelDir", C, "Mouse wheel inverted (foreground is zoomed out)", "颠倒的鼠标滚轮操作（前台被放大了）"},
    {"CheckBoxPsdLayerOptimize", C, "Optimize layer bpp when reading PSD files", "优化读取 PSD 文件时的图层 bpp"},
    {"CheckBoxLayerThumbMin", C, "Display the drawn area as a thumbnail", "将绘制的区域显示为缩略图"},
};

// The first row names the form itself and sets its title. BitBtnCancel recurs in all four tables
// here without conflict, because each table is applied to one form.
constexpr TTextRow kExportRows[] = {
    {"FormExport", W, "Export Settings", "导出设置"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"CheckBoxAlpha", C, "Save Transparency (PNG/TGA)", "保存透明信息(PNG/TGA 格式)"},
    {"LabelJpeg", C, "Jpeg Quality", "JPEG 质量"},
};

// TabSheetTemplate, LabelType and LabelTemplateFile share the English "Template" but differ in
// Chinese, so rows cannot be merged by their English text.
constexpr TTextRow kNewRows[] = {
    {"FormNew", W, "New Document", "新建图像"},
    {"TabSheetSize", C, "Size", "尺寸"},
    {"TabSheetTemplate", C, "Template", "模板"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"LabelType", C, "Template", "规格"},
    {"LabelReso", C, "Resolution", "分辨率"},
    {"LabelLayer", C, "Layer", "图层"},
    {"LabelBG", C, "BG", "背景颜色"},
    {"LabelPreview", C, "Preview", "预览"},
    {"LabelStyle", C, "Recent Styles", "最近使用的样式"},
    {"ButtonDelete", C, "Delete Style", "删除样式"},
    {"LabelPreview2", C, "Preview", "预览"},
    {"LabelTemplateFile", C, "Template", "模板文件"},
    {"ButtonTemplate", C, "Open Template Folder", "打开模板文件夹"},
};

// No row has the kind W here, so applying this table leaves the window's title as it was. The size
// and resolution rows repeat those of kNewRows because the two forms are separate objects with
// controls of the same names.
constexpr TTextRow kNewProjectRows[] = {
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"GroupBoxProject", C, "Project Settings", "项目设置"},
    {"LabelPageNum", C, "Page Num", "页数"},
    {"LabelPageBegin", C, "Begin Page", "开始页"},
    {"CheckBoxNombre", C, "Show Nombre", "输出页码"},
    {"GroupBoxPage", C, "Page Settings", "纸张设置"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"LabelType", C, "Template", "规格"},
    {"LabelReso", C, "Resolution", "分辨率"},
    {"LabelLayer", C, "Layer", "图层"},
};

}  // namespace tr_settings
}  // namespace

// The form pointer and the language are both read at the moment of the call, so a call made after
// a language change uses the new language.
TApplied TranslateEnv() { return ApplyTextRows(FormEnv, tr_settings::kEnvRows, kelm::SLocale()); }
TApplied TranslateExport() { return ApplyTextRows(FormExport, tr_settings::kExportRows, kelm::SLocale()); }
TApplied TranslateNew() { return ApplyTextRows(FormNew, tr_settings::kNewRows, kelm::SLocale()); }
TApplied TranslateNewProject() { return ApplyTextRows(FormNewProject, tr_settings::kNewProjectRows, kelm::SLocale()); }

// Lists the four dialogs in one uniform shape, so a caller can go through them without knowing the
// dialog classes.
std::span<const TFormTable> SettingsTables() {
  // The lambdas fetch the global pointer each time they are called. Storing the pointer itself
  // would freeze the value it had when this array was first built. The cast to QObject needs the
  // full class definitions, hence the dialog headers above.
  static const TFormTable tables[] = {
      {"TranslateEnv", TranslateEnv, [] { return static_cast<QObject*>(FormEnv); }, tr_settings::kEnvRows},
      {"TranslateExport", TranslateExport, [] { return static_cast<QObject*>(FormExport); }, tr_settings::kExportRows},
      {"TranslateNew", TranslateNew, [] { return static_cast<QObject*>(FormNew); }, tr_settings::kNewRows},
      {"TranslateNewProject", TranslateNewProject, [] { return static_cast<QObject*>(FormNewProject); }, tr_settings::kNewProjectRows},
  };
  // The span refers to the static array, which outlives the call; a plain local array would leave
  // it dangling.
  return tables;
}

}  // namespace translation
