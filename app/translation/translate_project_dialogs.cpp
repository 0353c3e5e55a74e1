// The project, page, output and progress dialogs. One table per form, rows in the order they are set.
#include <QWidget>

#include <array>

#include "app/dialogs/print_out_win.h"
#include "app/dialogs/progress_win.h"
#include "app/dialogs/psd_option_win.h"
#include "app/dialogs/rasterize_option_win.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project_count.h"
#include "app/windows/project/form_project_nombre.h"
#include "app/windows/project/form_project_web.h"
#include "app/translation/translate_dialogs2.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace project_rows {

constexpr TSet W = TSet::WindowCaption;
constexpr TSet C = TSet::Caption;

constexpr auto kPageAddRows = std::to_array<TTextRow>({
    {"FormPageAdd", W, "Add Page", "新建页面"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"TabSheetNew", C, "New", "新建"},
    {"TabSheetTemplate", C, "New (from template)", "从模板新建"},
    {"TabSheetFile", C, "New (from file)", "从文件新建"},
    {"CheckBoxProject", C, "Use Project Settings", "使用项目设置"},
    {"GroupBoxPage", C, "Page Settings", "纸张设置"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"LabelType", C, "Template", "规格"},
    {"LabelReso", C, "Resolution", "分辨率"},
    {"LabelLayer", C, "Layer", "图层"},
    {"LabelFilename", C, "Filename", "文件名"},
    {"LabelTemplate", C, "Template", "模板列表"},
    {"LabelVlp", C, "*.vlp files", "*.vlp 格式文件列表"},
});

constexpr auto kProjectDeleteRows = std::to_array<TTextRow>({
    {"FormProjectDelete", W, "Remove Pages", "删除页面"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelPage", C, "Page", "页面"},
});

constexpr auto kProjectExportRows = std::to_array<TTextRow>({
    {"FormProjectExport", W, "Nombre Settings (Project)", "页码设置(项目)"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"GroupBoxNom", C, "Nombre Settings", "页码设置"},
    {"LabelLocation", C, "Location", "位置"},
    {"LabelFont", C, "Font", "字体"},
    {"LabelSize", C, "Font Size", "字体大小"},
    {"CheckBoxEdge", C, "Edge", "白边"},
    {"LabelEdge", C, "Width", "粗细"},
    {"LabelInside", C, "mm locate inside", "mm 缩进到内侧"},
    {"LabelUpper", C, "mm locate upper", "mm 缩进到上侧"},
});

constexpr auto kProjectInsertRows = std::to_array<TTextRow>({
    {"FormProjectInsert", W, "Insert Empty Page", "插入空白页"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelPage", C, "page", "页面"},
});

constexpr auto kProjectWebRows = std::to_array<TTextRow>({
    {"FormProjectWeb", W, "Web Export", "输出项目为 Web 格式"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
    {"LabelWidth2", C, "px (Within)", "pixel 以内"},
    {"LabelHeight2", C, "px (Within)", "pixel 以内"},
    {"CheckBoxAspect", C, "Constrain Proportions", "宽高一致"},
    {"LabelDepth", C, "Color Depth", "色深"},
    {"LabelFormat", C, "File Format", "图像格式"},
    {"GroupBoxRange", C, "Export Range", "输出范围"},
    {"LabelKara", C, "to", "到"},
    {"CheckBoxCut", C, "Export Within Finish Line", "裁切到成品框"},
    {"CheckBoxNombre", C, "Draw Nombre", "输出页码"},
    {"CheckBoxIgnoreHalftone", C, "Ignore Halftone", "忽略网点信息"},
    {"CheckBoxIgnoreLayercolor", C, "Ignore LayerColor", "强制转换图层颜色为黑白"},
});

constexpr auto kPrintOutRows = std::to_array<TTextRow>({
    {"FormPrintOut", W, "Print Option", "打印选项"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelName", C, "Printer Name", "打印机名称"},
    {"LabelReso", C, "Resolution", "纸张分辨率"},
    {"LabelSize", C, "Paper Size", "纸张大小"},
    {"LabelPaperWidth", C, "Width", "宽度"},
    {"LabelPaperHeight", C, "Height", "高度"},
    {"LabelMargin", C, "Margin", "页边距"},
    {"LabelMarginWidth", C, "Width", "宽度"},
    {"LabelMarginHeight", C, "Height", "高度"},
    {"LabelNum", C, "Num", "打印份数"},
    {"LabelPos", C, "Position", "打印位置"},
});

constexpr auto kPSDOptionRows = std::to_array<TTextRow>({
    {"FormPSDOption", W, "PSD Option", "PSD 保存选项"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"CheckBoxCompress", C, "Compression (PackBits)", "压缩(PackBits)"},
    {"CheckBoxCombine", C, "Merge All Layers", "拼合图像后保存"},
    {"LabelDepth", C, "Color Depth", "色深"},
    {"CheckBoxColor", C, "Force Black/White (LayerColor)", "强制转换图层颜色为黑白"},
    {"CheckBoxHalftone", C, "Ignore Halftone", "忽略网点信息"},
    {"CheckBoxIgnoreText", C, "Ignore Text Object", "忽略文本对象"},
    {"GroupBoxRange", C, "Export Range", "输出范围"},
    {"LabelKara", C, "to", "到"},
});

constexpr auto kRasterizeOptionRows = std::to_array<TTextRow>({
    {"FormRasterizeOption", W, "Rasterize Option", "栅格化选项"},
    {"BitBtnCancel", C, "Cancel", "取消"},
    {"LabelDepth", C, "Color Depth", "色深"},
    {"CheckBoxColor", C, "Black or White (Layer Color)", "强制转换图层颜色为黑白"},
    {"CheckBoxHalftone", C, "Ignore Halftone Info", "忽略网点信息"},
    {"CheckBoxResize", C, "Resize after Rasterizing", "栅格化后调整大小"},
    {"GroupBox", C, "Fit in This Size", "调整到此大小"},
    {"LabelWidth", C, "Width", "宽度"},
    {"LabelHeight", C, "Height", "高度"},
});

constexpr auto kProgressRows = std::to_array<TTextRow>({
    {"FormProgress", W, "Processing...", "正在处理..."},
    {"BitBtnCancel", C, "Cancel", "中断"},
});

}  // namespace project_rows

TApplied TranslatePageAdd() { return ApplyTextRows(FormPageAdd, project_rows::kPageAddRows, kelm::SLocale()); }

TApplied TranslateProjectDelete() { return ApplyTextRows(FormProjectDelete, project_rows::kProjectDeleteRows, kelm::SLocale()); }

TApplied TranslateProjectExport() { return ApplyTextRows(FormProjectExport, project_rows::kProjectExportRows, kelm::SLocale()); }

TApplied TranslateProjectInsert() { return ApplyTextRows(FormProjectInsert, project_rows::kProjectInsertRows, kelm::SLocale()); }

TApplied TranslateProjectWeb() { return ApplyTextRows(FormProjectWeb, project_rows::kProjectWebRows, kelm::SLocale()); }

TApplied TranslatePrintOut() { return ApplyTextRows(FormPrintOut, project_rows::kPrintOutRows, kelm::SLocale()); }

TApplied TranslatePSDOption() { return ApplyTextRows(FormPSDOption, project_rows::kPSDOptionRows, kelm::SLocale()); }

TApplied TranslateRasterizeOption() { return ApplyTextRows(FormRasterizeOption, project_rows::kRasterizeOptionRows, kelm::SLocale()); }

TApplied TranslateProgress() { return ApplyTextRows(FormProgress, project_rows::kProgressRows, kelm::SLocale()); }

std::span<const TFormTable> ProjectDialogTables() {
  static const auto tables = std::to_array<TFormTable>({
    {"TranslatePageAdd", TranslatePageAdd, [] { return static_cast<QObject*>(FormPageAdd); }, project_rows::kPageAddRows},
    {"TranslateProjectDelete", TranslateProjectDelete, [] { return static_cast<QObject*>(FormProjectDelete); }, project_rows::kProjectDeleteRows},
    {"TranslateProjectExport", TranslateProjectExport, [] { return static_cast<QObject*>(FormProjectExport); }, project_rows::kProjectExportRows},
    {"TranslateProjectInsert", TranslateProjectInsert, [] { return static_cast<QObject*>(FormProjectInsert); }, project_rows::kProjectInsertRows},
    {"TranslateProjectWeb", TranslateProjectWeb, [] { return static_cast<QObject*>(FormProjectWeb); }, project_rows::kProjectWebRows},
    {"TranslatePrintOut", TranslatePrintOut, [] { return static_cast<QObject*>(FormPrintOut); }, project_rows::kPrintOutRows},
    {"TranslatePSDOption", TranslatePSDOption, [] { return static_cast<QObject*>(FormPSDOption); }, project_rows::kPSDOptionRows},
    {"TranslateRasterizeOption", TranslateRasterizeOption, [] { return static_cast<QObject*>(FormRasterizeOption); }, project_rows::kRasterizeOptionRows},
    {"TranslateProgress", TranslateProgress, [] { return static_cast<QObject*>(FormProgress); }, project_rows::kProgressRows},
  });
  return tables;
}

}  // namespace translation
